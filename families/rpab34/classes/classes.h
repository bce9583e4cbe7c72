// What the exported control classes share: the phone data they point into,
// the family's policy values, and small helpers of their operations.
#pragma once

#include "frame/frame.h"
#include "pci/family.h"
#include "pci/phone_data.h"

#include <fncore/core.h>

namespace rqcls {

// The library's phone data block; null while there is none.
inline RQ_PHONE_DATA* data() { return rq_phone_data; }

// The family's traits, as the classes read them.
using Policy = rqfam::Traits;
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
