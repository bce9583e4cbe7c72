// A stand-in for the phone-bus driver HLB_MMT under the transfer layer:
// each frame sent goes to a phone model, whose replies arrive as received
// frames on virtual time, 20 ms apart after the request. Every driver call
// is logged, and a test can set the driver's answers.
#pragma once

#include "ktx/rq_ktx.h"

#include <sim/phone.h>

#include <plat/types.h>

#include <string>
#include <vector>

namespace fake_hlb {

struct Answers {
  WORD unit_set = 0, rate_set = 0, registration = 0, rate_change = 0, rate_wait = 0, send = 0;
  bool bus_busy = false;  // _HB_BUS_ACTIVITY_CHECK keeps answering 1
};

struct Call {
  std::string what;
  std::vector<int> args;
};

void reset(sim::PhoneModel* phone);
Answers& answers();
const std::vector<Call>& calls();
std::vector<std::string> call_names();
void clear_calls();

// The frames handed to the driver, as given (address byte, length, type, data).
const std::vector<std::vector<BYTE>>& sent();
// A frame as the driver delivers it (target, address, length, type, data),
// due after `delay_ms` on the clock.
void deliver(std::vector<BYTE> frame, unsigned delay_ms = 0);
// Frames still waiting to be received.
std::size_t pending();
// How often the receive queue was asked for a frame (the polls of a wait).
std::size_t receive_polls();

// The phone-bus connection record the library opens: COM 2 at its standard
// settings, unit 29, address byte 1, time-outs of 3 s.
RQ_KTX_CONNECTION phone_bus_record(WORD type = 1, WORD mode = 0, BYTE rate = 2);

}  // namespace fake_hlb
