// The short code memory editor of the third family: the shared editor over
// C_WPCISCM (the KP270 phones' C_270ScmDialog over C_270PCISCM, whose entry
// count depends on the phone type), its entries edited with the phone in
// normal mode.
#pragma once

#include "scm_editor.h"

#include <rp258/settings.h>

class C_WUiDllWin;

class C_WScmDialog : public ScmEditor {
 public:
  C_WScmDialog(C_WPCISCM& scm, HWND parent);

 protected:
  bool PreparePhone() override;
};

namespace rp258en {
// Short Code Memory (32821), over the control class the phone takes.
void add_scm_command(C_WUiDllWin& window);
}  // namespace rp258en
