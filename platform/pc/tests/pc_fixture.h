// Shared test support: a machine on virtual time and a device that records what the PC sends.
#pragma once

#include <plat/clock.h>
#include <plat/line.h>
#include <plat/pc.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <vector>

namespace pctest {

// A device at the far end that records everything the PC does on the line.
class Recorder : public plat::line::Device {
 public:
  struct Char {
    BYTE value;
    plat::clk::Micros at;
    plat::line::Format fmt;
  };
  std::vector<Char> chars;
  std::vector<Char> taken;  // on_char_taken: handed over to be sent
  std::vector<plat::line::Format> formats;
  std::vector<plat::line::ModemOut> modems;
  std::vector<bool> breaks;
  plat::line::Endpoint* pc() const { return pc_; }

  void on_char(BYTE value, const plat::line::Format& fmt) override {
    chars.push_back({value, plat::clk::peek_us(), fmt});
  }
  void on_char_taken(BYTE value, const plat::line::Format& fmt) override {
    taken.push_back({value, plat::clk::peek_us(), fmt});
  }
  void on_format(const plat::line::Format& f) override { formats.push_back(f); }
  void on_modem(const plat::line::ModemOut& m) override { modems.push_back(m); }
  void on_break(bool b) override { breaks.push_back(b); }
};

// A COM port programmed register by register.
struct Port {
  WORD base;
  void out(int reg, BYTE v) const { outp(static_cast<WORD>(base + reg), v); }
  BYTE in(int reg) const { return inp(static_cast<WORD>(base + reg)); }
  void set_divisor(WORD div, BYTE lcr) const {
    out(3, 0x80);
    out(0, LOBYTE(div));
    out(1, HIBYTE(div));
    out(3, lcr);
  }
};

class Machine : public ::testing::Test {
 protected:
  Machine() { plat::pc::reset(); }
  ~Machine() override { plat::pc::reset(); }
  // Attaches a recorder to COM1 (at the current UART) and returns it.
  Recorder* attach_recorder(int com = 1);
  vtest::VirtualTime vt_;
};

}  // namespace pctest
