// The far end of a line that speaks the framing of codec.h: the base of the
// simulated fast-bus and link peers.
#pragma once

#include <serialframe/codec.h>

#include <plat/clock.h>
#include <plat/line.h>

#include <string>
#include <vector>

namespace serialframe {

class Peer : public plat::line::Device {
 public:
  Peer();
  ~Peer() override;
  void on_char(BYTE value, const plat::line::Format& fmt) override;
  void detach() override;

  // Counts, for tests.
  int frames_in = 0;
  std::vector<BYTE> raw_in;

 protected:
  virtual void on_frame(BYTE kind, const std::vector<BYTE>& payload) = 0;
  // Sends a frame to the PC after `delay_us`, in the PC's format.
  void reply(BYTE kind, const std::vector<BYTE>& payload, plat::clk::Micros delay_us = 2000);

 private:
  Parser parser_;
  std::vector<plat::clk::EventId> pending_;
};

// The data of the peer's answer to a request of `type` with `data`: the
// software-version request (0xD1) is answered with a version text; anything
// else is echoed.
// An 8-byte message header followed by the data.
std::vector<BYTE> joined(const BYTE (&head)[8], const std::vector<BYTE>& data);

std::vector<BYTE> answer_data(WORD type, const std::vector<BYTE>& data, const std::string& name);

}  // namespace serialframe
