// What the exported control classes share: the phone data they point into,
// the family's policy values, and small helpers of their operations.
#pragma once

#include "frame/frame.h"
#include "pci/phone_data.h"

#include <fncore/core.h>

namespace rqcls {

// The library's phone data block; null while there is none.
inline RQ_PHONE_DATA* data() { return rq_phone_data; }

// The points where a family built from these sources differs. One
// definition per library (policy.cpp for RPAB34).
struct Policy {
  // Variants whose phones have the extended features ("!" here).
  const char* extended_variants;
  // Self tests 5 (always), and 3 and 12 on extended phones of the extended
  // range, are left out of single runs; test 12 also out of run-all.
  bool self_test_skips;
  // The battery calibration measures two points.
  bool battery_two_points;
  // The network class reads the IMEI and offers the message operations.
  bool network_messages;
  // Service numbers carry a 16-character name.
  bool service_number_names;
  // The last index of the user settings' menu bytes.
  BYTE menu_last_index;
  // The product profile of the extended class leaves its last option out
  // for a GSM phone without the extended range (else: always out).
  bool profile_option_by_range;
};
const Policy& policy();

// True for a phone of an extended variant.
bool extended(const RQ_PHONE_DATA& d);
// True for an extended phone with the extended-range flag 1.
bool extended_range(const RQ_PHONE_DATA& d);

// The traffic channel set to the library's continuous-mode channel for the
// life of the object, and restored afterwards.
class ContinuousChannel {
 public:
  explicit ContinuousChannel(RQ_PHONE_DATA& d) : d_(d), saved_(d.channel) {
    d.channel = rpab34::connection_values().continuous_channel;
  }
  ~ContinuousChannel() { d_.channel = saved_; }
  ContinuousChannel(const ContinuousChannel&) = delete;
  ContinuousChannel& operator=(const ContinuousChannel&) = delete;

 private:
  RQ_PHONE_DATA& d_;
  WORD saved_;
};

// The steps of a settings read: each goes on past a failed item, the
// first failure is the result, and no response from the phone ends it.
class ReadSteps {
 public:
  // False once the phone stopped answering: the read ends.
  bool next(WORD status) {
    if (status != 0 && first_ == 0) first_ = status;
    if (status == fncore::pci::kNoResponse) stopped_ = true;
    return !stopped_;
  }
  bool stopped() const { return stopped_; }
  WORD result() const { return first_; }

 private:
  WORD first_ = 0;
  bool stopped_ = false;
};

// Forgets a running call simulation (the phone it ran on is gone).
void reset_call_simulation();

// Waits on the platform clock.
void wait_ms(unsigned ms);

}  // namespace rqcls
