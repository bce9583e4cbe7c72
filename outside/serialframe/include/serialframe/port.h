// A COM port of the emulated PC driven at interrupt time: received bytes go
// into a ring from the UART interrupt, frames are collected from it when the
// driver asks, and bytes are written as the transmitter takes them.
#pragma once

#include <serialframe/codec.h>

#include <deque>

namespace serialframe {

struct Frame {
  BYTE kind;
  std::vector<BYTE> payload;
};

class Port {
 public:
  // The port of COM `com` (1..4).
  static Port& of(int com);
  // The driver's exit: every open port released.
  static void close_all() {
    for (int com = 1; com <= 4; ++com) of(com).close();
  }

  // base 0 / irq 0: the port's defaults. False for an unusable setting or a
  // port already open.
  bool open(int com, WORD base, int irq, DWORD bit_rate);
  void close();
  bool is_open() const { return open_; }

  void write(const BYTE* bytes, size_t n);
  void send(BYTE kind, const std::vector<BYTE>& payload) {
    auto f = encode(kind, payload.data(), payload.size());
    write(f.data(), f.size());
  }
  // The oldest complete frame of that kind; false when none has arrived.
  bool take(BYTE kind, Frame* out);
  // Raw line bytes outside frames, at most n; the count.
  size_t read_raw(BYTE* out, size_t n);

  void service();  // the interrupt handler's work

 private:
  Port();
  void collect();

  bool open_ = false;
  int com_ = 0;
  WORD base_ = 0;
  int irq_ = 0;
  unsigned vector_ = 0;
  void (*old_vector_)() = nullptr;
  void (*handler_)() = nullptr;
  std::deque<BYTE> ring_;  // filled at interrupt time
  std::deque<Frame> frames_;
  std::deque<BYTE> raw_;
  Parser parser_;
};

}  // namespace serialframe
