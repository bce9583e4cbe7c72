// The window's commands of the short code memory, the settings files and
// the user settings: each makes its control object and runs its dialog.
#include "app.h"
#include "resource.h"
#include "scm_dialog.h"
#include "scm_user_settings_dialog.h"
#include "user_settings_dialog.h"

#include <kp31x/scm.h>
#include <kp31x/user.h>

void C_31XUiDllWin::AddMemoryCommands() {
  OnCommand(ID_SHORT_CODE_MEMORY, [] {
    C_31XPCISCM scm;
    C_ScmDialog dialog(scm, nullptr);
    dialog.DoModal();
  });
  OnCommand(ID_SCM_USER_SETTINGS, [] {
    C_31XPCIUSER user;
    C_31XPCISCM scm;
    C_ScmUserSettingsDialog dialog(user, scm, nullptr);
    dialog.DoModal();
  });
  OnCommand(ID_USER_SETTINGS, [] {
    C_31XPCIUSER user;
    C_UserSettingsDialog dialog(user, nullptr);
    dialog.DoModal();
  });
}
