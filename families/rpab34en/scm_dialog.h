// The short code memory editor of the graphic project's phones: the shared
// editor over C_QPCISCM, its entries edited with the phone in local mode and
// their number asked of the phone.
#pragma once

#include "scm_editor.h"

#include <rpab34/settings.h>

class C_RQUiDllWin;

class C_QScmDialog : public ScmEditor {
 public:
  C_QScmDialog(C_QPCISCM& scm, HWND parent);

 protected:
  bool PreparePhone() override;

 private:
  C_QPCISCM& m_scm;
};

namespace rpab34en {
// The short code memory command.
void add_scm_command(C_RQUiDllWin& window);
}  // namespace rpab34en
