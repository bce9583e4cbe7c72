// A stand-in for the transfer interface under the message layer: a request
// goes straight to a phone model, whose replies arrive on virtual time, one
// every 20 ms after the request; a wait that finds nothing runs to its
// time-out on the clock.
#pragma once

#include <ktx/ktx.h>
#include <sim/phone.h>

#include <vector>

namespace fake_ktx {

void reset(sim::PhoneModel* phone);
void set_format(WORD format);       // what KTX_MSG_FORMAT_GET answers
int sends();                        // requests sent since reset
std::vector<BYTE> last_data();      // the last request's data bytes
const KTX_MESSAGE& last_request();  // the last request's record as sent
BYTE last_timeout();                // seconds, of the last exchange or wait

}  // namespace fake_ktx
