// The graphic project's short code memory editor.
#include "scm_dialog.h"

#include "app.h"
#include "commands.h"
#include "resource.h"

namespace {

constexpr UINT kStrReadScm = 32299;
constexpr rq::scm::ScmPolicy kPolicy = {
    .invalid_format = 32294,
    .name_too_long = 32295,
    .number_too_long = 32296,
    .bad_number_char = 32298,
    .bad_name_char = 32297,
    .number_end = rq::scm::NumberEnd::kCrOrLf,
    .close_on_mode_failure = true,
};

}  // namespace

C_QScmDialog::C_QScmDialog(C_QPCISCM& scm, HWND parent) : ScmEditor(scm, parent, kPolicy), m_scm(scm) {
  m_nReadConfirmPrompt = kStrReadScm;
}

// True means the phone is in local mode, either already or after the request here; a failed
// request gives false, and the entry count is then not asked for. The answer does not depend on
// whether that count could be read.
bool C_QScmDialog::PreparePhone() {
  C_RQPCIMAIN& main = rpab34en::app().Main();
  bool ok = true;
  if (!main.ISLOCALMODE()) {
    GetUiApp()->SetStatusMessage(GetTitle(), "Setting local mode...");
    ok = main.SETLOCALMODETOPHONE() != 0;
    // The message is taken down before the outcome is looked at, so it does not stay after a
    // failure.
    GetUiApp()->SetStatusMessage("", "");
  }
  // These phones tell how many entries they keep.
  if (ok) m_scm.GETNUMBEROFENTRIESFROMPHONE();
  return ok;
}

namespace rpab34en {

void add_scm_command(C_RQUiDllWin& window) {
  window.OnCommand(ID_SHORT_CODE_MEMORY, [] { run_dialog<C_QPCISCM, C_QScmDialog>(); });
}

}  // namespace rpab34en
