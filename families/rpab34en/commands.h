// The pattern of every dialog command: the control object, the dialog over
// it, run modally, both gone at the end.
#pragma once

#include <plat/types.h>

class C_RQUiDllWin;

namespace rpab34en {

// The commands of the features only one family's library has; each
// library defines it in a source of its own.
void add_family_commands(C_RQUiDllWin& window);

template <typename Fn, typename Dialog>
void run_dialog() {
  Fn object;
  Dialog dialog(object, nullptr);
  dialog.DoModal();
}

}  // namespace rpab34en
