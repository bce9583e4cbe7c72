#include "pc_fixture.h"

using plat::pc::UartModel;
using namespace pctest;

namespace {

const Port com1{0x3F8};

// The bus-box driver's test: scratch keeps 0xAA and the FIFO bits read 11 or 01.
bool busbox_probe_finds_16550a(const Port& p) {
  const BYTE m = p.in(4);
  p.out(4, m & ~0x08);
  p.out(7, 0xAA);
  const BYTE s = p.in(7);
  p.out(2, 1);
  const BYTE i = p.in(2);
  p.out(2, 0);
  p.out(4, m);
  return s == 0xAA && ((i >> 6) == 3 || (i >> 6) == 1);
}

// The phone-bus driver's test: FCR 7, then IIR below 0x40 means no FIFO.
bool phonebus_probe_finds_fifo(const Port& p) {
  p.out(2, 7);
  const bool fifo = p.in(2) >= 0x40;
  if (!fifo) p.out(2, 0);
  return fifo;
}

// The serial library's type test: 0 none, 1 8250, 2 16450, 4 16550, 5 16550A.
int serial_library_type(const Port& p) {
  const BYTE saved = p.in(4);
  p.out(4, 0x10);
  const bool low = (p.in(6) & 0xF0) == 0;
  p.out(4, 0x1F);
  const bool high = (p.in(6) & 0xF0) == 0xF0;
  p.out(4, saved);
  if (!low || !high) return 0;
  p.out(7, 0x55);
  if (p.in(7) != 0x55) return 1;
  p.out(2, 1);
  const int bits = p.in(2) >> 6;
  p.out(2, 0);
  if (bits == 3) return 5;
  if (bits == 2) return 4;
  return 2;
}

struct ProbeCase {
  UartModel model;
  bool busbox_16550a;
  bool phonebus_fifo;
  int library_type;
};

class UartProbes : public Machine, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(UartProbes, AnswerAsTheChipDoes) {
  const ProbeCase& c = GetParam();
  plat::pc::set_com_port(1, 0x3F8, 4, c.model);
  EXPECT_EQ(busbox_probe_finds_16550a(com1), c.busbox_16550a);
  EXPECT_EQ(phonebus_probe_finds_fifo(com1), c.phonebus_fifo);
  EXPECT_EQ(serial_library_type(com1), c.library_type);
}

INSTANTIATE_TEST_SUITE_P(Models, UartProbes,
                         ::testing::Values(ProbeCase{UartModel::U8250, false, false, 1},
                                           ProbeCase{UartModel::U16450, false, false, 2},
                                           ProbeCase{UartModel::U16550, false, true, 4},
                                           ProbeCase{UartModel::U16550A, true, true, 5}));

TEST_F(Machine, AbsentPortIsNoUart) {
  plat::pc::set_com_port(4, 0, 3);
  EXPECT_EQ(serial_library_type(Port{0x2E8}), 0);
  EXPECT_EQ(plat::pc::bios_com_base(3), 0);
  EXPECT_EQ(plat::pc::bios_com_base(0), 0x3F8);
}

struct RateCase {
  WORD divisor;
  BYTE lcr;
  DWORD bit_rate;
  int data_bits;
  plat::line::Parity parity;
  int stop_bits;
  plat::clk::Micros char_us;
};

class DivisorToRate : public Machine, public ::testing::WithParamInterface<RateCase> {};

TEST_P(DivisorToRate, FormatAndCharacterTime) {
  const RateCase& c = GetParam();
  Recorder* rec = attach_recorder();
  com1.set_divisor(c.divisor, c.lcr);
  ASSERT_FALSE(rec->formats.empty());
  const plat::line::Format f = rec->formats.back();
  EXPECT_EQ(f.bit_rate, c.bit_rate);
  EXPECT_EQ(f.data_bits, c.data_bits);
  EXPECT_EQ(f.parity, c.parity);
  EXPECT_EQ(f.stop_bits, c.stop_bits);
  com1.out(0, 0x5A);
  const plat::clk::Micros start = plat::clk::peek_us();  // the write's own time
  plat::clk::advance_us(c.char_us * 3);
  ASSERT_EQ(rec->chars.size(), 1u);
  EXPECT_EQ(rec->chars[0].at - start, c.char_us);
  EXPECT_EQ(rec->chars[0].value, 0x5A & ((1 << c.data_bits) - 1));
}

using P = plat::line::Parity;
INSTANTIATE_TEST_SUITE_P(Table, DivisorToRate,
                         ::testing::Values(RateCase{12, 0x03, 9600, 8, P::None, 1, 1042},
                                           RateCase{6, 0x03, 19200, 8, P::None, 1, 521},
                                           RateCase{3, 0x03, 38400, 8, P::None, 1, 260},
                                           RateCase{2, 0x03, 57600, 8, P::None, 1, 174},
                                           RateCase{1, 0x03, 115200, 8, P::None, 1, 87},
                                           RateCase{24, 0x0B, 4800, 8, P::Odd, 1, 2292},
                                           RateCase{12, 0x0B, 9600, 8, P::Odd, 1, 1146},
                                           RateCase{96, 0x1A, 1200, 7, P::Even, 1, 8333},
                                           RateCase{12, 0x07, 9600, 8, P::None, 2, 1146},
                                           RateCase{12, 0x2B, 9600, 8, P::Mark, 1, 1146},
                                           RateCase{12, 0x3B, 9600, 8, P::Space, 1, 1146}));

// Sets up every interrupt source at once and checks that IIR reports them in
// priority order, each going away as its cause is served.
TEST_F(Machine, IirPriorityOrder) {
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "no FIFO");
    plat::pc::reset();
    Recorder* rec = attach_recorder();
    com1.set_divisor(12, 0x03);
    com1.out(2, fifo ? 0x07 : 0x00);
    const BYTE top = fifo ? 0xC0 : 0x00;
    rec->pc()->send_char('x', rec->pc()->format(), plat::line::kParityError);
    rec->pc()->set_modem({true, false, false, false});
    plat::clk::advance_us(2000);
    com1.out(1, 0x0F);
    struct Step {
      BYTE iir;
      int serve;  // register read that clears it
    };
    for (const Step& s : {Step{0x06, 5}, Step{0x04, 0}, Step{0x02, 2}, Step{0x00, 6}, Step{0x01, -1}}) {
      EXPECT_EQ(com1.in(2), top | s.iir);
      if (s.serve >= 0 && s.serve != 2) com1.in(s.serve);
    }
  }
}

TEST_F(Machine, EnablingThreRaisesItWhileTheTransmitterIsEmpty) {
  attach_recorder();
  EXPECT_EQ(com1.in(2), 0x01);
  com1.out(1, 0x02);
  EXPECT_EQ(com1.in(2), 0x02);
  EXPECT_EQ(com1.in(2), 0x01);  // reading IIR took it
  com1.out(1, 0x00);
  com1.out(1, 0x0B);  // the bus-box driver's kick
  EXPECT_EQ(com1.in(2), 0x02);

  // With a byte waiting in the holding register, the enable raises nothing.
  com1.out(1, 0x00);
  com1.out(0, 'a');  // to the shift register at once
  com1.out(0, 'b');  // waits in the holding register
  EXPECT_EQ(com1.in(5) & 0x60, 0x00);
  com1.out(1, 0x02);
  EXPECT_EQ(com1.in(2), 0x01);
  plat::clk::advance_us(1100);  // 'a' done, 'b' moves on: the holding register is empty
  EXPECT_EQ(com1.in(5) & 0x60, 0x20);
  EXPECT_EQ(com1.in(2), 0x02);
  plat::clk::advance_us(1100);
  EXPECT_EQ(com1.in(5) & 0x60, 0x60);
}

TEST_F(Machine, LoopbackMapsModemControlOntoStatus) {
  Recorder* rec = attach_recorder();
  rec->pc()->set_modem({true, true, true, true});  // ignored in loopback
  struct Case {
    BYTE mcr, msr_high;
  };
  com1.out(4, 0x10);
  com1.in(6);
  for (const Case& c : {Case{0x11, 0x20}, Case{0x12, 0x10}, Case{0x14, 0x40}, Case{0x18, 0x80},
                        Case{0x1F, 0xF0}, Case{0x10, 0x00}}) {
    com1.out(4, c.mcr);
    EXPECT_EQ(com1.in(4), c.mcr);
    EXPECT_EQ(com1.in(6) & 0xF0, c.msr_high) << "MCR " << int(c.mcr);
  }
  // Deltas: DCD rose then fell (bit 3), RI's trailing edge (bit 2).
  com1.out(4, 0x1C);
  com1.in(6);
  com1.out(4, 0x10);
  EXPECT_EQ(com1.in(6), 0x0C);
  EXPECT_EQ(com1.in(6), 0x00);  // cleared on read

  // Transmit goes to receive; the line sees nothing and the modem outputs are off.
  com1.out(0, 0x42);
  plat::clk::advance_us(1100);
  EXPECT_EQ(com1.in(5) & 0x01, 0x01);
  EXPECT_EQ(com1.in(0), 0x42);
  EXPECT_TRUE(rec->chars.empty());
  EXPECT_EQ(rec->pc()->modem_out(), plat::line::ModemOut{});

  // Out of loopback the far end's lines show again.
  com1.out(4, 0x03);
  EXPECT_EQ(com1.in(6) & 0xF0, 0xF0);
  EXPECT_EQ(rec->pc()->modem_out(), (plat::line::ModemOut{true, true}));
  EXPECT_EQ(rec->modems.back(), (plat::line::ModemOut{true, true}));
}

TEST_F(Machine, ScratchRegisterOnlyFrom16450) {
  for (UartModel m : {UartModel::U8250, UartModel::U16450, UartModel::U16550, UartModel::U16550A}) {
    plat::pc::set_com_port(1, 0x3F8, 4, m);
    com1.out(7, 0x3C);
    EXPECT_EQ(com1.in(7) == 0x3C, m != UartModel::U8250);
  }
}

TEST_F(Machine, LineStatusErrorsGoWithTheirByte) {
  Recorder* rec = attach_recorder();
  com1.set_divisor(12, 0x03);
  com1.out(2, 0x07);
  const plat::line::Format f = rec->pc()->format();
  rec->pc()->send_char('a', f);
  rec->pc()->send_char('b', f, plat::line::kParityError);
  rec->pc()->send_char(0, f, plat::line::kBreak);
  rec->pc()->send_char('c', f);
  plat::clk::advance_us(5000);
  struct Expect {
    BYTE lsr_errors;  // LSR & 0x1E as the byte reaches the top
    bool fifo_error;  // LSR bit 7: an errored byte is still in the FIFO
    BYTE value;
  };
  for (const Expect& e : {Expect{0x00, true, 'a'}, Expect{0x04, true, 'b'}, Expect{0x10, true, 0},
                          Expect{0x00, false, 'c'}}) {
    const BYTE lsr = com1.in(5);
    EXPECT_EQ(lsr & 0x1F, e.lsr_errors | 0x01) << "byte " << int(e.value);
    EXPECT_EQ((lsr & 0x80) != 0, e.fifo_error) << "byte " << int(e.value);
    EXPECT_EQ(com1.in(0), e.value);
  }
  EXPECT_EQ(com1.in(5) & 0x1F, 0x00);
}

TEST_F(Machine, OverrunKeepsTheFifoAndLosesTheNewByte) {
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "FIFO" : "no FIFO");
    plat::pc::reset();
    Recorder* rec = attach_recorder();
    com1.set_divisor(1, 0x03);
    com1.out(2, fifo ? 0x07 : 0x00);
    for (int i = 0; i < 18; ++i) rec->pc()->send_char(static_cast<BYTE>(i), rec->pc()->format());
    plat::clk::advance_us(5000);
    EXPECT_EQ(com1.in(5) & 0x03, 0x03);  // data and overrun
    // Without a FIFO the last byte overwrote the holding register; with one the first 16 stay.
    EXPECT_EQ(com1.in(0), fifo ? 0 : 17);
    EXPECT_EQ(com1.in(5) & 0x02, 0x00);
  }
}

TEST_F(Machine, FifoTriggerAndCharacterTimeout) {
  Recorder* rec = attach_recorder();
  com1.set_divisor(12, 0x03);
  com1.out(2, 0x81);  // FIFO, trigger at 8 bytes
  com1.out(1, 0x01);
  for (int i = 0; i < 3; ++i) rec->pc()->send_char(static_cast<BYTE>(i), rec->pc()->format());
  plat::clk::advance_us(3 * 1042 + 3 * 1042);  // three bytes and three character times
  EXPECT_EQ(com1.in(2), 0xC1);
  plat::clk::advance_us(1042);  // four character times of quiet: the time-out
  EXPECT_EQ(com1.in(2), 0xCC);
  com1.in(0);
  EXPECT_EQ(com1.in(2), 0xC1);  // a read starts the time-out again
  for (int i = 0; i < 8; ++i) rec->pc()->send_char(static_cast<BYTE>(i), rec->pc()->format());
  plat::clk::advance_us(5 * 1042 + 100);
  EXPECT_EQ(com1.in(2), 0xC1);  // 2 + 5 bytes: not yet at the trigger
  plat::clk::advance_us(1042);
  EXPECT_EQ(com1.in(2), 0xC4);
}

TEST_F(Machine, FormatMismatchIsAFramingError) {
  Recorder* rec = attach_recorder();
  com1.set_divisor(12, 0x03);
  plat::line::Format other = rec->pc()->format();
  other.bit_rate = 19200;
  rec->pc()->send_char('a', other);
  plat::clk::advance_us(2000);
  EXPECT_EQ(com1.in(5) & 0x09, 0x09);
  EXPECT_NE(com1.in(0), 'a');
}

TEST_F(Machine, ModemStatusDeltasAndBreak) {
  Recorder* rec = attach_recorder();
  rec->pc()->set_modem({true, true, false, false});
  EXPECT_EQ(com1.in(6), 0x33);
  EXPECT_EQ(com1.in(6), 0x30);
  rec->pc()->set_modem({true, false, true, true});
  EXPECT_EQ(com1.in(6), 0xDA);
  rec->pc()->set_modem({true, false, false, true});
  EXPECT_EQ(com1.in(6), 0x94);  // RI's trailing edge
  com1.out(3, 0x43);
  com1.out(3, 0x03);
  EXPECT_EQ(rec->breaks, (std::vector<bool>{true, false}));
}

}  // namespace

// What the UART hands its device to send, and when: a byte written into the
// FIFO at once, a byte in the holding register only when it moves on into the
// shift register (until then the next write overwrites it), nothing while in
// loopback. The characters still complete one character time apart.
TEST_F(Machine, CharactersAreHandedOverWhenTheUartTakesThem) {
  struct At {
    BYTE value;
    int chars;  // character times after the first write
    bool operator==(const At&) const = default;
  };
  struct Case {
    const char* name;
    UartModel model;
    BYTE fcr;
    BYTE mcr;
    std::vector<BYTE> writes;
    std::vector<At> taken;
    std::vector<At> complete;
  };
  const Case cases[] = {
      {"a frame into the FIFO", UartModel::U16550A, 0x07, 0x0A, {0x01, 0xE9, 0x7F, 0x0E, 0x99},
       {{0x01, 0}, {0xE9, 0}, {0x7F, 0}, {0x0E, 0}, {0x99, 0}},
       {{0x01, 1}, {0xE9, 2}, {0x7F, 3}, {0x0E, 4}, {0x99, 5}}},
      {"holding register, FIFO off", UartModel::U16550A, 0x00, 0x0A, {0x41, 0x42, 0x43},
       {{0x41, 0}, {0x43, 1}}, {{0x41, 1}, {0x43, 2}}},
      {"holding register of the 8250", UartModel::U8250, 0x07, 0x0A, {0x41, 0x42, 0x43},
       {{0x41, 0}, {0x43, 1}}, {{0x41, 1}, {0x43, 2}}},
      {"loopback", UartModel::U16550A, 0x07, 0x1A, {0x01, 0x02}, {}, {}},
  };
  constexpr plat::clk::Micros kChar = 1042;  // 9600 8N1
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::pc::set_com_port(1, 0x3F8, 4, c.model);
    Recorder* rec = attach_recorder();
    com1.set_divisor(12, 0x03);
    com1.out(2, c.fcr);
    com1.out(4, c.mcr);
    const plat::clk::Micros t0 = plat::clk::peek_us();
    for (BYTE b : c.writes) com1.out(0, b);
    plat::clk::advance_us(10 * kChar);
    const auto times = [&](const std::vector<Recorder::Char>& got) {
      std::vector<At> out;
      for (const Recorder::Char& ch : got)
        out.push_back({ch.value, static_cast<int>((ch.at - t0 + kChar / 2) / kChar)});
      return out;
    };
    EXPECT_EQ(times(rec->taken), c.taken);
    EXPECT_EQ(times(rec->chars), c.complete);
  }
}

// Besides the byte in the shift register the transmit FIFO holds 16: all 16
// written at once go out, a 17th is lost.
TEST_F(Machine, TransmitFifoHoldsSixteenBytes) {
  struct Row {
    int written;
    int sent;
  };
  for (const Row& row : {Row{16, 16}, Row{17, 16}}) {
    SCOPED_TRACE(row.written);
    plat::pc::set_com_port(1, 0x3F8, 4);
    Recorder* rec = attach_recorder();
    com1.set_divisor(12, 0x03);
    com1.out(2, 0x07);
    com1.out(0, 0xA0);  // straight into the shift register
    for (int i = 1; i <= row.written; ++i) com1.out(0, static_cast<BYTE>(0xA0 + i));
    plat::clk::advance_us(30 * 1042);
    ASSERT_EQ(rec->chars.size(), std::size_t(row.sent) + 1);
    for (int i = 0; i <= row.sent; ++i) EXPECT_EQ(rec->chars[std::size_t(i)].value, 0xA0 + i);
  }
}
