// What makes the shared sources RPAB67EN, the fourth family's library: its
// traits. Its phones have no short code memory, no SCM and user settings
// file and no flash from this library, so it adds no commands of its own.
#include "commands.h"
#include "traits.h"

namespace rpab34en {

const UiTraits& kTraits = kRpab67enTraits;

void add_family_commands(C_RQUiDllWin&) {}

}  // namespace rpab34en
