// The texts RP258EN's dialogs show, made apart from the dialogs so that
// their tables need no window.
#pragma once

#include <plat/types.h>

#include <string>

namespace rp258en {

// One line of the TX power list: "BASE", "TEST" or the level ("%2d  "),
// then the coefficient; a level the phone does not let the technician
// adjust shows it four columns further right.
std::string tx_power_line(WORD level, WORD base, WORD test, float coefficient, bool adjustable);

}  // namespace rp258en
