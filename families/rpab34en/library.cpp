// What makes these sources RPAB34EN, the second family's library: its
// traits, and the commands only it has (the short code memory editor, the
// SCM and user settings file, Flash Phone, and the network settings with
// the Brisk Messages buttons).
#include "commands.h"
#include "flash_dialog.h"
#include "network_dialog.h"
#include "scm_dialog.h"
#include "suc_dialog.h"
#include "traits.h"

namespace rpab34en {

const UiTraits& kTraits = kRpab34enTraits;

void add_family_commands(C_RQUiDllWin& window) {
  add_flash_command(window);
  add_scm_command(window);
  add_suc_command(window);
  add_network_command(window, add_brisk_buttons);
}

}  // namespace rpab34en
