// The bus-box driver's entry points and how it programs the PC.
#include "tv_bench.h"

#include <cstring>

namespace travix::test {
namespace {

// Zeros in irq, base and code ask for the defaults: the "ok" case passes with all three at 0. The
// refused cases each spoil one field, so the result code can come from that field alone.
struct StructureCase {
  const char* name;
  BYTE com, irq;
  WORD base;
  BYTE code;
  bool break_tag;
  WORD result;
};

class TvStructure : public TvBench, public ::testing::WithParamInterface<StructureCase> {};

TEST_P(TvStructure, CheckGivesItsCode) {
  const StructureCase& c = GetParam();
  fill_init_structure(&s_, c.com, c.irq, c.base, c.code);
  // The tag is spoilt after the fill, so that everything else in the structure is still valid.
  if (c.break_tag) s_.tag[7] = 'X';
  EXPECT_EQ(tv_init(&s_), c.result);
  // A refused structure must also leave the driver uninitialised, not just return its code.
  EXPECT_EQ(tv_probe().initialised, c.result == TV_OK);
}

// The refused values sit just outside the accepted ranges: COM 0 and 5, IRQ 1 and 16. IRQ 0 passes
// although 1 does not, because 0 means the port's own line.
INSTANTIATE_TEST_SUITE_P(Cases, TvStructure,
                         ::testing::Values(StructureCase{"ok", 1, 0, 0, 0, false, TV_OK},
                                           StructureCase{"tag", 1, 0, 0, 0, true, TV_BAD_TAG},
                                           StructureCase{"port0", 0, 0, 0, 0, false, TV_BAD_COM_PORT},
                                           StructureCase{"port5", 5, 0, 0, 0, false, TV_BAD_COM_PORT},
                                           StructureCase{"irq1", 1, 1, 0, 0, false, TV_BAD_IRQ},
                                           StructureCase{"irq16", 1, 16, 0, 0, false, TV_BAD_IRQ},
                                           StructureCase{"code23", 1, 0, 0, 23, false, TV_BAD_BIT_RATE},
                                           StructureCase{"code35", 1, 0, 0, 35, false, TV_OK}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TvBench, NullStructureGives5) { EXPECT_EQ(tv_init(nullptr), TV_NULL_STRUCTURE); }

// init() leaves IRQ, base and rate at 0, and tv_init fills in what it chose. For COM 2 the base
// bytes are 0xF8 and 0x02, which the test joins low byte first to 0x2F8.
TEST_F(TvBench, PortDefaultsAreWrittenBack) {
  ASSERT_EQ(init(2), TV_OK);
  EXPECT_EQ(s_.Interrupt_Request_Line, 3);
  EXPECT_EQ(s_.Base_IO_Port_Address[0] | s_.Base_IO_Port_Address[1] << 8, 0x2F8);
  EXPECT_EQ(s_.tv_rs232_bit_rate, TV_9600);
}

// The divisor is 115200 over the bit rate, so 12 is 9600 bit/s and 1 is 115200.
struct RateCase {
  BYTE code, divisor;
};
class TvRate : public TvBench, public ::testing::WithParamInterface<RateCase> {};

TEST_P(TvRate, DivisorAndLineFormat) {
  ASSERT_EQ(init(1, GetParam().code), TV_OK);
  EXPECT_EQ(reg(3), 0x03);  // 8 data bits, no parity, 1 stop bit
  // Bit 7 of the line control register turns offsets 0 and 1 into the divisor latch. The low bits
  // stay 3, so the line format is not disturbed.
  outp(0x3FB, 0x83);
  EXPECT_EQ(reg(0), GetParam().divisor);
  EXPECT_EQ(reg(1), 0);
  // The latch bit has to go off again before offset 1 reads as the interrupt enable register.
  outp(0x3FB, 0x03);
  EXPECT_EQ(reg(1), 0x09);  // received data and modem status
  EXPECT_EQ(reg(4), 0x09);  // DTR and OUT2
}

INSTANTIATE_TEST_SUITE_P(Codes, TvRate,
                         ::testing::Values(RateCase{22, 12}, RateCase{24, 6}, RateCase{27, 3},
                                           RateCase{31, 2}, RateCase{35, 1}));

TEST_F(TvBench, SecondInitWithTheSamePortAndCodeChangesNothing) {
  ASSERT_EQ(init(1), TV_OK);
  // RTS is added by hand as a marker: a new set-up would write 0x09 over the 0x0B.
  outp(0x3FC, 0x0B);
  EXPECT_EQ(init(1), TV_OK);
  EXPECT_EQ(reg(4), 0x0B);
  EXPECT_EQ(init(1, TV_19200), TV_OK);  // a new code sets the UART up again
  EXPECT_EQ(reg(4), 0x09);
}

TEST_F(TvBench, PortChangeReleasesTheOldLine) {
  ASSERT_EQ(init(1), TV_OK);
  // IRQ 4 arrives at vector 8 + 4 = 0x0C, and COM 2's IRQ 3 at 0x0B.
  const InterruptHandler handler = _dos_getvect(0x0C);
  ASSERT_EQ(init(2), TV_OK);
  EXPECT_NE(_dos_getvect(0x0C), handler);
  EXPECT_EQ(_dos_getvect(0x0B), handler);
  // A set bit in the controller's mask closes a line: IRQ 4 (0x10) must be closed and IRQ 3 (0x08)
  // open.
  EXPECT_TRUE(inp(0x21) & 0x10);
  EXPECT_FALSE(inp(0x21) & 0x08);
}

// A non-zero argument leaves DTR and OUT2 up, zero drops both. The second init is needed because
// the first exit has already ended the driver's hold on the port.
TEST_F(TvBench, ExitLeavesDtrAsAsked) {
  ASSERT_EQ(init(1), TV_OK);
  EXPECT_EQ(tv_exit(1), TV_OK);
  EXPECT_EQ(reg(4), 0x09);
  EXPECT_EQ(tv_exit(1), TV_NOT_INITIALISED);
  ASSERT_EQ(init(1), TV_OK);
  EXPECT_EQ(tv_exit(0), TV_OK);
  EXPECT_EQ(reg(4), 0x00);
  EXPECT_EQ(reg(1), 0x00);
}

TEST_F(TvBench, Irq10UsesTheSecondController) {
  const InterruptHandler before = _dos_getvect(0x72);
  outp(0xA1, 0xFF);
  // Bit 2 of 0xB8, the cascade to the second controller, is already open, so the first mask must
  // come through unchanged.
  outp(0x21, 0xB8);
  ASSERT_EQ(init(1, 0, 10), TV_OK);
  EXPECT_NE(_dos_getvect(0x72), before);
  EXPECT_EQ(inp(0xA1), 0xFB);  // bit 2 unmasked, nothing else
  EXPECT_EQ(inp(0x21), 0xB8);
  EXPECT_EQ(tv_exit(0), TV_OK);
  EXPECT_EQ(_dos_getvect(0x72), before);
  EXPECT_EQ(inp(0xA1), 0xFF);
}

// Release has to change its own bit in the mask as it stands. Writing back a copy saved at init
// would close IRQ 3 again.
TEST_F(TvBench, ReleaseLeavesOtherLinesAlone) {
  ASSERT_EQ(init(1), TV_OK);  // IRQ 4
  outp(0x21, BYTE(inp(0x21) & ~0x08));  // someone unmasks IRQ 3 meanwhile
  EXPECT_EQ(tv_exit(0), TV_OK);
  EXPECT_EQ(inp(0x21) & 0x18, 0x10);
}

void other_handler() {}

// Putting the old vector back would cut off a handler installed later. The exit reports this but
// still ends the initialised state.
TEST_F(TvBench, VectorTakenOverIsLeftAloneAndGives8) {
  ASSERT_EQ(init(1), TV_OK);
  _dos_setvect(0x0C, other_handler);
  EXPECT_EQ(tv_exit(0), TV_VECTOR_TAKEN);
  EXPECT_EQ(_dos_getvect(0x0C), &other_handler);
  EXPECT_FALSE(tv_probe().initialised);
}

// in_use is 0 when the FIFO works and 1 when it does not. iir_top holds the two top bits of the
// interrupt identification register, which are set while the FIFO is on.
struct FifoCase {
  plat::pc::UartModel model;
  WORD in_use;
  BYTE iir_top;
};
class TvFifo : public TvBench, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(TvFifo, OnlyA16550AWithWorkingFifoCounts) {
  // The model must be in place before init(), which is where the FIFO is switched on.
  plat::pc::set_com_port(1, 0x3F8, 4, GetParam().model);
  ASSERT_EQ(init(1), TV_OK);
  EXPECT_EQ(tv_uart_16550a_in_use_check(), GetParam().in_use);
  EXPECT_EQ(reg(2) & 0xC0, GetParam().iir_top);
}

INSTANTIATE_TEST_SUITE_P(Models, TvFifo,
                         ::testing::Values(FifoCase{plat::pc::UartModel::U16550A, 0, 0xC0},
                                           FifoCase{plat::pc::UartModel::U16450, 1, 0x00},
                                           FifoCase{plat::pc::UartModel::U8250, 1, 0x00}));

TEST_F(TvBench, CallsBeforeInit) {
  const Bytes f = caller_frame(4, 0x18, 0x10, 0x45, {1});
  BYTE buf[kTvReceiveRoom];
  EXPECT_EQ(send(f), TV_NOT_INITIALISED);
  EXPECT_EQ(tv_msg_receive(buf), 0);
  EXPECT_EQ(tv_exit(0), TV_NOT_INITIALISED);
  EXPECT_EQ(tv_registration(), TV_NO_REGISTRATION);
  EXPECT_EQ(tv_return_version_id(), 0x0305);
}

TEST_F(TvBench, BodyLengthLimit) {
  ASSERT_EQ(init(1), TV_OK);
  EXPECT_EQ(tv_msg_send(nullptr, 1), TV_NULL_FRAME);
  // The refused frame must not take a slot, which the queued count of 0 shows.
  EXPECT_EQ(send(caller_frame(4, 0, 0, 0, Bytes(1028, 0))), TV_FRAME_TOO_LONG);
  EXPECT_EQ(tv_probe().queued, 0);
  EXPECT_EQ(send(caller_frame(4, 0, 0, 0, Bytes(1027, 0))), TV_OK);
}

TEST_F(TvBench, TwentySlotsThenNoFreeSlot) {
  ASSERT_EQ(init(1), TV_OK);
  // No time passes between the sends and no ACK comes, so no slot is freed on the way.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(send(caller_frame(4, 0, 0, 0, {BYTE(i)})), TV_OK) << i;
  EXPECT_EQ(send(caller_frame(4, 0, 0, 0, {0})), TV_NO_FREE_SLOT);
}

TEST_F(TvBench, ReinitAfterExitStartsTheTimerAgain) {
  ASSERT_EQ(init(1), TV_OK);
  ASSERT_EQ(tv_exit(1), TV_OK);
  ASSERT_EQ(init(1), TV_OK);
  const Bytes f = caller_frame(4, 0, 0, 0, {0});
  // The wire adds 7 bytes to the caller's frame: two syncs at each end, a 0x01 byte, the message
  // id and the checksum.
  EXPECT_EQ(send(f), TV_OK);
  run_ms(600);  // the timer runs again: no ACK, so the frame went out twice
  EXPECT_EQ(wire().size(), 2 * (f.size() + 7));
}

}  // namespace
}  // namespace travix::test
