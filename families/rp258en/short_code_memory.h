// The short code memory editor of the third family: the shared editor over
// C_WPCISCM (or the KP270 phones' C_270PCISCM, whose entry count depends on
// the phone type), its entries edited with the phone in normal mode.
#pragma once

#include "kp270_classes.h"
#include "scm_editor.h"

#include <rp258/settings.h>

class C_WUiDllWin;

class C_WScmDialog : public ScmEditor {
 public:
  C_WScmDialog(C_WPCISCM& scm, HWND parent);

 protected:
  bool PreparePhone() override;
};

// The KP270 phones' editor: its KP381 twin over the KP270 class, whose
// entry count depends on the phone type.
class C_270ScmDialog : public rp258en::Kp270Twin<C_WScmDialog, C_WPCISCM, C_270PCISCM> {
  using Kp270Twin::Kp270Twin;
};

namespace rp258en {
// Short Code Memory (32821), over the control class the phone takes.
void add_scm_command(C_WUiDllWin& window);
}  // namespace rp258en
