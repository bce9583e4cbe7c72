// The serial port library on the emulated PC.
#include <drv_peer.h>
#include <gtest/gtest.h>
#include <plat/pc.h>
#include <serial/sio.h>
#include <vtest/env.h>

namespace serial {
namespace {

using drvtest::Bytes;
using plat::pc::UartModel;

// Each test starts and ends with a freshly reset PC. Ports are numbered from 0 in the library and
// from 1 as COM ports, so COM1 is port 0.
class Sio : public ::testing::Test {
 protected:
  Sio() { plat::pc::reset(); }
  ~Sio() override {
    // Closes all four ports so that none stays open in the library for the next test; a port that
    // is not open only returns SIO_NOT_OPEN.
    for (int p = 0; p < 4; ++p) sio_close(p);
    plat::pc::reset();
  }
  void attach(int com = 1) {
    // The port's UART owns the peer, so peer_ is never deleted here. A failed ASSERT leaves only
    // this helper, not the test that called it.
    peer_ = drvtest::attach_peer(com);
    ASSERT_NE(peer_, nullptr);
  }
  SioParams params(BYTE id = 1) {
    SioParams p;
    p.id = id;
    // The tests that fill a ring count on these 100 bytes.
    p.rx_size = 100;
    p.tx_size = 100;
    return p;
  }
  void run_ms(int ms) { plat::clk::advance_us(plat::clk::Micros(ms) * 1000); }

  // Being a member, it is built before the constructor's reset and destroyed after the
  // destructor's.
  vtest::VirtualTime vt_;
  drvtest::Peer* peer_ = nullptr;
};

// One sio_open call and its result: the port index on success, a negative code on failure. The
// name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct OpenCase {
  const char* name;
  BYTE id, irq;
  int data_bits, parity, stop_bits;
  DWORD rate;
  int result;
};

class SioOpen : public Sio, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(SioOpen, Result) {
  const OpenCase& c = GetParam();
  SioParams p = params(c.id);
  p.irq = c.irq;
  p.data_bits = c.data_bits;
  p.parity = c.parity;
  p.stop_bits = c.stop_bits;
  p.bit_rate = c.rate;
  // Line control as it was before the call, to show that a refused open has not programmed the
  // format.
  const BYTE lcr = inp(0x3FB);
  EXPECT_EQ(sio_open(p), c.result);
  if (c.result < 0 && c.result != SIO_NO_UART) {
    EXPECT_EQ(inp(0x3FB), lcr);  // hardware untouched
  }
}

// Stop code 2 is accepted with five data bits and refused with six; 14400 is refused as a rate.
INSTANTIATE_TEST_SUITE_P(
    Cases, SioOpen,
    ::testing::Values(OpenCase{"com1", 1, 0, 8, 0, 0, 9600, 0},
                      OpenCase{"com2", 2, 0, 7, 1, 1, 115200, 1},
                      OpenCase{"no_such_id", 9, 0, 8, 0, 0, 9600, SIO_NO_UART},
                      OpenCase{"irq6_not_served", 1, 6, 8, 0, 0, 9600, SIO_NO_VECTOR},
                      OpenCase{"irq10_not_served", 1, 10, 8, 0, 0, 9600, SIO_NO_VECTOR},
                      OpenCase{"five_bits_one_stop", 1, 0, 5, 0, 0, 9600, SIO_BAD_FORMAT},
                      OpenCase{"five_bits_one_and_half", 1, 0, 5, 0, 2, 9600, 0},
                      OpenCase{"six_bits_code2", 1, 0, 6, 0, 2, 9600, SIO_BAD_FORMAT},
                      OpenCase{"eight_bits_parity", 1, 0, 8, 1, 0, 9600, SIO_BAD_FORMAT},
                      OpenCase{"odd_rate", 1, 0, 8, 0, 0, 14400, SIO_BAD_FORMAT}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(Sio, OpenProgramsTheUart) {
  SioParams p = params();
  p.bit_rate = 19200;
  p.data_bits = 7;
  p.parity = 3;  // even
  ASSERT_EQ(sio_open(p), 0);
  // 0x1A is binary 11010: 7 data bits (10), one stop bit (0), parity on (1), even (1).
  EXPECT_EQ(inp(0x3FB), 0x1A);
  // DTR, RTS, OUT1 and OUT2.
  EXPECT_EQ(inp(0x3FC), 0x0F);
  // Received data, transmitter empty and line status; modem status, bit 3, stays off without flow
  // control.
  EXPECT_EQ(inp(0x3F9), 0x07);
  EXPECT_EQ(inp(0x3FA) & 0xC0, 0xC0);  // FIFO on
  // IRQ 4 is bit 4 of the first mask register, and a clear bit means the line is open.
  EXPECT_FALSE(inp(0x21) & 0x10);
  SioInfo info{};
  ASSERT_GE(sio_status_get(0, &info), 0);
  EXPECT_EQ(info.bit_rate, 19200u);
  EXPECT_EQ(info.data_bits, 7);
  EXPECT_EQ(info.base, 0x3F8);
  EXPECT_EQ(info.irq, 4);
  EXPECT_EQ(info.rx_size, 100);
}

TEST_F(Sio, FlowControlEnablesModemInterrupts) {
  SioParams p = params();
  p.flow = 1;
  p.fifo = false;
  ASSERT_EQ(sio_open(p), 0);
  EXPECT_EQ(inp(0x3F9), 0x0F);
  EXPECT_EQ(inp(0x3FA) & 0xC0, 0x00);
}

TEST_F(Sio, SecondOpenKeepsTheFirstSettings) {
  ASSERT_EQ(sio_open(params()), 0);
  // Differs in rate, base and ring size, so a setting taken over from the second call would show.
  SioParams again = params();
  again.bit_rate = 1200;
  again.base = 0x2F8;
  again.rx_size = 500;
  EXPECT_EQ(sio_open(again), SIO_ALREADY_OPEN);
  SioInfo info{};
  ASSERT_GE(sio_status_get(0, &info), 0);
  EXPECT_EQ(info.bit_rate, 9600u);
  EXPECT_EQ(info.base, 0x3F8);
  EXPECT_EQ(info.rx_size, 100);
}

TEST_F(Sio, ScratchRegisterMustKeepItsValue) {
  // The 8250 has no scratch register, so a value written there does not come back.
  plat::pc::set_com_port(1, 0x3F8, 4, UartModel::U8250);
  EXPECT_EQ(sio_open(params()), SIO_NO_UART);
}

TEST_F(Sio, CloseRestoresTheLine) {
  // IRQ 4 arrives at vector 8 + 4 = 0x0C.
  const InterruptHandler before = _dos_getvect(0x0C);
  ASSERT_EQ(sio_open(params()), 0);
  EXPECT_NE(_dos_getvect(0x0C), before);
  EXPECT_EQ(sio_close(0), 0);
  EXPECT_EQ(_dos_getvect(0x0C), before);
  EXPECT_TRUE(inp(0x21) & 0x10);
  EXPECT_EQ(inp(0x3FC), 0);
  EXPECT_EQ(sio_close(0), SIO_NOT_OPEN);
  EXPECT_EQ(sio_close(4), SIO_BAD_PORT);
}

// COM1 and COM3 share IRQ 4. Closing the first must leave the handler hooked for the second, and
// only the last close puts the old vector back.
TEST_F(Sio, TwoPortsOnOneLine) {
  const InterruptHandler before = _dos_getvect(0x0C);
  attach(3);
  ASSERT_EQ(sio_open(params(1)), 0);
  ASSERT_EQ(sio_open(params(3)), 2);
  ASSERT_EQ(sio_close(0), 0);
  peer_->send({0x41, 0x42});
  run_ms(10);
  BYTE buf[4];
  EXPECT_EQ(sio_read(2, buf, 4), 2);
  ASSERT_EQ(sio_close(2), 0);
  EXPECT_EQ(_dos_getvect(0x0C), before);
}

TEST_F(Sio, WriteAndRead) {
  attach();
  ASSERT_EQ(sio_open(params()), 0);
  const Bytes out{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  EXPECT_EQ(sio_write(0, out.data(), int(out.size())), 20);
  run_ms(5);
  EXPECT_EQ(peer_->got, out);
  peer_->send({0x55, 0xAA, 0x01});
  run_ms(10);
  EXPECT_TRUE(sio_status_get(0, nullptr) & SIO_RX_AVAILABLE);
  BYTE buf[8] = {};
  // Takes two of the three bytes; the next read returns the one left, and a read of an empty ring
  // returns 0.
  EXPECT_EQ(sio_read(0, buf, 2), 2);
  EXPECT_EQ(buf[0], 0x55);
  EXPECT_EQ(sio_read(0, buf, 8), 1);
  EXPECT_EQ(buf[0], 0x01);
  EXPECT_EQ(sio_read(0, buf, 8), 0);
  EXPECT_EQ(sio_read(0, nullptr, 8), SIO_NULL_BUFFER);
  EXPECT_EQ(sio_read(1, buf, 8), SIO_NOT_OPEN);
}

TEST_F(Sio, WriteBeyondTheFreeRoomWritesNothing) {
  attach();
  ASSERT_EQ(sio_open(params()), 0);
  // One byte more than the ring holds: the write is refused whole, with no part of it sent.
  const Bytes big(101, 0x33);
  EXPECT_EQ(sio_write(0, big.data(), int(big.size())), 0);
  run_ms(50);
  EXPECT_TRUE(peer_->got.empty());
}

TEST_F(Sio, FlowControlHoldsWritesWhileCtsIsOff) {
  attach();
  SioParams p = params();
  p.flow = 1;
  ASSERT_EQ(sio_open(p), 0);
  // Drops all the modem inputs, CTS among them.
  peer_->set_modem({});
  const Bytes b{1, 2};
  EXPECT_EQ(sio_write(0, b.data(), 2), 0);
  peer_->set_modem({.cts = true, .dsr = true});
  EXPECT_EQ(sio_write(0, b.data(), 2), 2);
  EXPECT_TRUE(sio_status_get(0, nullptr) & SIO_CTS);
}

TEST_F(Sio, RtsDropsWhenTheReceiveRingFillsAndRisesWhenRead) {
  attach();
  SioParams p = params();
  p.flow = 1;
  p.rts_off = 20;
  p.rts_on = 10;
  ASSERT_EQ(sio_open(p), 0);
  // After 85 bytes RTS, MCR bit 1, falls: 0x0F becomes 0x0D. Reading 80 leaves 5 in the ring and
  // RTS rises again.
  peer_->send(Bytes(85, 0x11));
  run_ms(100);
  EXPECT_EQ(inp(0x3FC), 0x0D);
  BYTE buf[100];
  EXPECT_EQ(sio_read(0, buf, 80), 80);
  EXPECT_EQ(inp(0x3FC), 0x0F);
}

TEST_F(Sio, OverrunIsReportedOnceThenByStatus) {
  attach();
  ASSERT_EQ(sio_open(params()), 0);
  // 20 bytes more than the ring holds. The first read gives its count as a negative number to
  // report the loss, yet still returns 50 bytes; the second gets the other 50.
  peer_->send(Bytes(120, 0x22));
  run_ms(200);
  BYTE buf[200];
  EXPECT_EQ(sio_read(0, buf, 50), -50);
  EXPECT_EQ(sio_read(0, buf, 200), 50);
  const int st = sio_status_get(0, nullptr);
  // The overrun shows once in the status, and reading the status clears it.
  EXPECT_EQ(st & 0xFF, 0x01);
  EXPECT_EQ(sio_status_get(0, nullptr) & 0xFF, 0);
}

TEST_F(Sio, LineErrorsAreReported) {
  attach();
  SioParams p = params();
  ASSERT_EQ(sio_open(p), 0);
  peer_->send({0x10}, plat::line::kParityError);
  run_ms(10);
  BYTE buf[4];
  EXPECT_EQ(sio_read(0, buf, 4), -1);
  // The mask keeps bits 1 to 4, the line errors; parity is 0x04.
  EXPECT_EQ(sio_status_get(0, nullptr) & 0x1E, 0x04);  // parity (and, from the FIFO, bit 7)
}

struct TypeCase {
  UartModel model;
  int type;
};
class SioType : public Sio, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(SioType, Probe) {
  // The probe needs only a base address, so no port is opened first.
  plat::pc::set_com_port(1, 0x3F8, 4, GetParam().model);
  EXPECT_EQ(sio_uart_type_get(0x3F8), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Models, SioType,
                         ::testing::Values(TypeCase{UartModel::U8250, SIO_UART_8250},
                                           TypeCase{UartModel::U16450, SIO_UART_16450},
                                           TypeCase{UartModel::U16550, SIO_UART_16550},
                                           TypeCase{UartModel::U16550A, SIO_UART_16550A}));

TEST_F(Sio, NoUartAnswers) { EXPECT_EQ(sio_uart_type_get(0x280), SIO_UART_NONE); }

}  // namespace
}  // namespace serial
