// What makes the shared sources RPAB67EN, the fourth family's library: its
// traits. Its phones have no short code memory, no SCM and user settings
// file, no flash from this library and no Brisk Messages: of the commands
// whose form differs it adds only the network settings, without buttons.
#include "commands.h"
#include "network_dialog.h"
#include "traits.h"

namespace rpab34en {

const UiTraits& kTraits = kRpab67enTraits;

void add_family_commands(C_RQUiDllWin& window) { add_network_command(window); }

}  // namespace rpab34en
