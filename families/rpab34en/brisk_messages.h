// The phone's Brisk Messages moved between the network settings object and
// the content of a .bkm file, in the order the file keeps them. No window:
// the dialog's buttons show the progress and the outcome.
#pragma once

#include "files/bkm_file.h"

#include <rpab34/settings.h>

namespace rpab34en::brisk {

enum class Outcome {
  kDone,
  kPhoneFailed,   // a request failed: the object's status says why
  kPhoneRefused,  // the phone answered that it did not store an entry
};

// Everything the phone keeps, into `content` (its IMEI excepted): the
// over-the-air messages of each group up to the first missing one, the VAS
// settings, ringing tones and topics up to the first missing one each.
Outcome read_from_phone(C_RQPCINETWORK& network, rq::bkm::Content& content);

// The content sent to the phone, entry by entry, stopping at the first one
// that fails; what was sent before it stays in the phone. A topic whose
// two texts are both empty ends the topics.
Outcome write_to_phone(C_RQPCINETWORK& network, const rq::bkm::Content& content);

}  // namespace rpab34en::brisk
