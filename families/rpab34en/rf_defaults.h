// The RF values kept in VARDO.INI under the phone's section + "RF": read
// by the local-mode start and (with Quick Testing) written back.
#pragma once

#include <rpab34/rf.h>

namespace rpab34en {

struct RfDefault {
  const char* key;
  int (*get)(C_RQPCIRF&);
  void (*set)(C_RQPCIRF&, int);
  bool antenna_only;  // only for the projects with an antenna path
};

extern const RfDefault kRfDefaults[8];

// Each key's value (the object's own as the default) into the object.
void load_rf_defaults(C_RQPCIRF& rf, const char* profile);
// The object's values under the keys, in the same order, in one write;
// false, the file as it was, when it cannot be written whole.
bool save_rf_defaults(C_RQPCIRF& rf, const char* profile);

}  // namespace rpab34en
