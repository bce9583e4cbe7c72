// The pattern of every dialog command: the control object, the dialog over
// it, run modally, both gone at the end.
#pragma once

#include <plat/types.h>

namespace rpab34en {

template <typename Fn, typename Dialog>
void run_dialog() {
  Fn object;
  Dialog dialog(object, nullptr);
  dialog.DoModal();
}

}  // namespace rpab34en
