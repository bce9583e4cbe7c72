#include "short_code_memory.h"

#include "app.h"
#include "resource.h"

namespace {

constexpr UINT kStrReadScm = 32869, kStrWriteScm = 32870;
constexpr rq::scm::ScmPolicy kPolicy = {
    .invalid_format = 32864,
    .name_too_long = 32865,
    .number_too_long = 32866,
    .bad_number_char = 32868,
    .bad_name_char = 32867,
    // These phones' files end every line in CR LF.
    .number_end = rq::scm::NumberEnd::kCr,
    // A phone that stays in local mode leaves the editor open, its entries
    // empty and unread: a file can still be loaded or saved.
    .close_on_mode_failure = false,
};

}  // namespace

C_WScmDialog::C_WScmDialog(C_WPCISCM& scm, HWND parent) : ScmEditor(scm, parent, kPolicy) {
  m_bCloseOnStartFailure = 0;
  m_nReadConfirmPrompt = kStrReadScm;
  m_nWriteConfirmPrompt = kStrWriteScm;
}

bool C_WScmDialog::PreparePhone() {
  C_270PCIMAIN& main = rp258en::app().Main();
  if (!main.ISLOCALMODE()) return true;
  GetUiApp()->SetStatusMessage(GetTitle(), "Setting normal mode...");
  const bool ok = main.SETNORMALMODETOPHONE() != 0;
  GetUiApp()->SetStatusMessage("", "");
  return ok;
}

namespace rp258en {

void add_scm_command(C_WUiDllWin& window) {
  window.OnCommand(ID_SHORT_CODE_MEMORY, [] {
    rp258en::run_modal<C_270ScmDialog>(nullptr);
  });
}

}  // namespace rp258en
