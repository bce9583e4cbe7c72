/*
 * Provides the shared base of the dialogs: window placement, fonts, and the sequence of phone
 * steps around a control object. A phone dialog starts by entering local mode, then sets test and
 * tuning on and reads as configured; closing it switches test and tuning off again. Each step
 * shows a status text, runs one control operation, reports a failed status and redraws the fields.
 * The modified flag decides whether OK is enabled and whether it writes before closing. A helper
 * holds input during work, and a message window reports progress and collects a cancel request.
 */
#include <uicore/dialog.h>

#include <uicore/app.h>
#include <uicore/ids.h>
#include <uicore/window.h>

#include <plat/module.h>
#include <plat/window.h>

#include <climits>

namespace {

constexpr const char* kReading = "Reading from ME...";
constexpr const char* kWriting = "Writing to ME...";
constexpr const char* kTuningOn = "Setting tuning on...";
constexpr const char* kTestOn = "Set test on...";
constexpr const char* kChanging = "Changing tuning...";
constexpr const char* kTestOff = "Set test off...";
constexpr const char* kTuneOff = "Set tune off...";
// The result of a dialog whose start sequence failed.
constexpr int kStartFailed = 3;

HINSTANCE library() { return GetUiApp() ? GetUiApp()->GetInstance() : nullptr; }

void status(const std::string& title, const std::string& text) {
  if (GetUiApp()) GetUiApp()->SetStatusMessage(title, text);
}

}  // namespace

// ---- C_CoreDialog ----

C_CoreDialog::C_CoreDialog(UINT template_id, HWND parent)
    : plat::fw::Dlg(parent, MAKEINTRESOURCE(template_id), library()) {}

C_CoreDialog::~C_CoreDialog() {
  // A window deleted by its owner (a modeless one) gets no WM_DESTROY of
  // ours: its position is kept here.
  if (m_bKeepsPlacement && IsWindow(hwnd_) && GetUiApp()) GetUiApp()->SaveWindowPlacement(hwnd_, GetTitle());
}

HFONT C_CoreDialog::GetFixedFont() { return GetUiApp() ? GetUiApp()->Font().handle : nullptr; }
HFONT C_CoreDialog::GetFieldFont() { return GetUiApp() ? GetUiApp()->Font().handle : nullptr; }
std::string C_CoreDialog::GetTitle() { return GetCaption(); }
void C_CoreDialog::SetTitle(const std::string& text) {
  SetCaption(text);
  SetMessageCaption(text);
}

void C_CoreDialog::UseFixedFont(int id) {
  SendDlgItemMessage(id, WM_SETFONT, reinterpret_cast<WPARAM>(GetFixedFont()), TRUE);
}
void C_CoreDialog::UseFieldFont(int id) {
  SendDlgItemMessage(id, WM_SETFONT, reinterpret_cast<WPARAM>(GetFieldFont()), TRUE);
}

BOOL C_CoreDialog::OnInitDialog() {
  SetMessageCaption(GetTitle());
  plat::fw::Dlg::OnInitDialog();
  m_pFont = GetFixedFont();
  return TRUE;
}

BOOL C_CoreDialog::InitDialogHook() {
  // The init runs before the title is used, since it may change the caption, and the title is the
  // key under which the placement is stored.
  const BOOL result = OnInitDialog();
  // A dialog ended by its own start (EndDialog in the init) is never shown.
  if (IsWindow(hwnd_) && GetUiApp()) {
    const std::string title = GetTitle();
    if (!m_bKeepsPlacement || !GetUiApp()->RestoreWindowPlacement(hwnd_, title)) {
      // Centred on its parent, or on the screen without one.
      RECT r{}, p{};
      GetWindowRect(hwnd_, &r);
      HWND parent = GetParentWindow();
      if (!parent || !GetWindowRect(parent, &p)) {
        p = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      }
      const int w = r.right - r.left, h = r.bottom - r.top;
      // Half the spare room goes on each side: a 300 wide dialog over a parent from 100 to 900
      // starts at 100 + (800 - 300) / 2 = 350.
      SetWindowPos(hwnd_, nullptr, p.left + ((p.right - p.left) - w) / 2, p.top + ((p.bottom - p.top) - h) / 2, 0,
                   0, SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  return result;
}

void C_CoreDialog::OnDestroy() {
  if (m_bKeepsPlacement && GetUiApp()) GetUiApp()->SaveWindowPlacement(hwnd_, GetTitle());
}

// ---- C_CorePciBaseDialog ----

C_CorePciBaseDialog::C_CorePciBaseDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control,
                                         HWND parent)
    : C_CoreDialog(template_id, parent),
      m_pControl(std::move(control)),
      m_nReadPrompt(uicore::kStrReadFailed),
      m_nWritePrompt(uicore::kStrWriteFailed),
      m_nTunePrompt(uicore::kStrTuneFailed),
      m_nTestPrompt(uicore::kStrTestFailed),
      m_nChangePrompt(uicore::kStrChangeFailed),
      m_bTuningNeeded(m_pControl->NeedsTune() ? 1 : 0),
      m_bTestNeeded(m_pControl->NeedsTest() ? 1 : 0) {
  // The control must not be null, as the initializers above already ask it what it needs. They
  // also rely on m_pControl being declared before the two flags, because members are initialized
  // in declaration order.
  OnCommand(uicore::kIdRead, [this] { ReadFromPhone(); });
  OnCommand(uicore::kIdWrite, [this] { WriteToPhone(); });
}

C_CorePciBaseDialog::~C_CorePciBaseDialog() = default;

// Runs the start sequence in a fixed order, each step only while m_bOk holds: local mode, quick
// info, test on, tuning on, read. The first failure therefore skips the rest.
BOOL C_CorePciBaseDialog::OnInitDialog() {
  C_CoreDialog::OnInitDialog();
  // OK stays disabled until the dialog holds values to write.
  SetModified(m_bModified);
  C_CoreUiDllApp* app = GetUiApp();
  C_CoreUiDllWin* window = GetUiWnd();
  if (m_bLocalModeNeeded && app && app->FnMain() && !app->FnMain()->IsLocalMode()) {
    // Synchronous: the mode change and its status texts end before we go on.
    if (window) SendMessage(window->GetHandle(), WM_COMMAND, uicore::kIdInitLocalMode, 0);
    m_bOk = app->FnMain()->Status() == 0 ? 1 : 0;
  }
  if (m_bOk && m_bRefreshQuickInfo && window) window->ShowQuickInfo();
  if (m_bOk && m_bTestNeeded) m_bOk = SetTestOn() ? 1 : 0;
  if (m_bOk && m_bTuningNeeded) m_bOk = SetTuneOn() ? 1 : 0;
  if (m_bOk && m_bReadAtStart) {
    // Refusing the prompt skips the read but leaves m_bOk set, so the dialog stays open.
    if (m_nReadConfirmPrompt == 0 || (app && app->PromptYesNo(m_nReadConfirmPrompt, GetTitle()))) {
      ReadFromPhone();
      m_bOk = m_pControl->Status() == 0 ? 1 : 0;
    }
  }
  if (m_bCloseOnStartFailure && !m_bOk) EndDialog(kStartFailed);
  return TRUE;
}

BOOL C_CorePciBaseDialog::CheckPciError(UINT prompt_id) {
  if (m_pControl->Status() == 0) return FALSE;
  if (GetUiApp()) GetUiApp()->PromptError(prompt_id, GetTitle(), m_pControl->StatusIndex());
  return TRUE;
}

// Runs one control operation and returns TRUE on success. The status text is cleared before the
// error prompt appears, and the fields are redrawn in both cases, so they show what the control
// holds after a failure too.
BOOL C_CorePciBaseDialog::Step(const char* action, BOOL (uicore::PciObject::*op)(), UINT prompt_id) {
  status(GetTitle(), action);
  ((*m_pControl).*op)();
  status("", "");
  const BOOL error = CheckPciError(prompt_id);
  UpdateData(false);
  return !error;
}

BOOL C_CorePciBaseDialog::SetTuneOn() { return Step(kTuningOn, &uicore::PciObject::SetTuneOn, m_nTunePrompt); }
BOOL C_CorePciBaseDialog::SetTestOn() { return Step(kTestOn, &uicore::PciObject::SetTestOn, m_nTestPrompt); }
BOOL C_CorePciBaseDialog::ChangeTune() {
  return Step(kChanging, &uicore::PciObject::ChangeTune, m_nChangePrompt);
}

void C_CorePciBaseDialog::ReadFromPhone() { Read(true); }
void C_CorePciBaseDialog::WriteToPhone() { Write(true); }

void C_CorePciBaseDialog::Read(bool with_status) {
  if (with_status) status(GetTitle(), kReading);
  m_pControl->GetDataFromPhone();
  if (with_status) status("", "");
  const BOOL error = CheckPciError(m_nReadPrompt);
  m_bLastReadOk = error ? 0 : 1;
  // A failed read leaves the dialog modified; a good one clears the flag
  // unless the class marks fresh data as modified.
  SetModified(!error && m_bModifiedAfterRead ? 1 : static_cast<WORD>(error));
  UpdateData(false);
}

void C_CorePciBaseDialog::Write(bool with_status) {
  // When a field fails its check, nothing is sent and the modified flag stays as it was.
  if (!UpdateData(true)) return;
  if (with_status) status(GetTitle(), kWriting);
  m_pControl->SetDataToPhone();
  if (with_status) status("", "");
  // A failed write keeps the dialog modified, so OK stays enabled for another try.
  SetModified(static_cast<WORD>(CheckPciError(m_nWritePrompt)));
  UpdateData(false);
}

void C_CorePciBaseDialog::OnOK() {
  if (m_bModified) {
    const bool declined = m_nWriteConfirmPrompt != 0 && GetUiApp() &&
                          !GetUiApp()->PromptYesNo(m_nWriteConfirmPrompt, GetTitle());
    if (!declined) WriteToPhone();
  }
  // The flag is tested again because WriteToPhone clears it only on success. A refused prompt, a
  // bad field or a failed write leaves it set and the dialog open.
  if (!m_bModified) EndDialog(IDOK);
}

void C_CorePciBaseDialog::OnDestroy() {
  // Test and tuning are switched off only if they are on. Their result is not checked, since the
  // window goes in any case.
  if (m_pControl->IsTestOn()) {
    status(GetTitle(), kTestOff);
    m_pControl->SetTestOff();
    status("", "");
  }
  if (m_pControl->IsTuneOn()) {
    status(GetTitle(), kTuneOff);
    m_pControl->SetTuneOff();
    status("", "");
  }
  if (C_CoreUiDllWin* window = GetUiWnd()) {
    window->RefreshQuickInfo();
    if (window->GetHandle()) SetFocus(window->GetHandle());
  }
  C_CoreDialog::OnDestroy();
}

void C_CorePciBaseDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    C_CoreUiDllWin* window = GetUiWnd();
    // A redraw here may mean new phone data, so the quick info window follows; it must not be
    // asked to refresh from its own redraw.
    if (window && window->QuickInfo() && window->QuickInfo() != this) window->RefreshQuickInfo();
  }
}

bool C_CorePciBaseDialog::EvCommand(UINT id, HWND control, UINT code) {
  // Setting an edit's text from the program clears its modify flag, while typing sets it. An
  // EN_CHANGE with the flag clear therefore comes from a fill, and a modified mark its handler
  // adds is taken back below, unless the dialog was modified before.
  const bool own_text = control && code == EN_CHANGE && plat::win::class_of(control) == "EDIT" &&
                        !SendMessage(control, EM_GETMODIFY, 0, 0);
  const WORD before = m_bModified;
  const bool handled = C_CoreDialog::EvCommand(id, control, code);
  if (own_text && !before && m_bModified) SetModified(0);
  return handled;
}

void C_CorePciBaseDialog::SetModified(WORD flag) {
  m_bModified = flag;
  HWND ok = GetDlgItem(IDOK);
  if (!ok) return;
  // The focus leaves OK before it is disabled; a disabled button holding the focus would leave the
  // keyboard without effect.
  if (!flag && GetFocus() == ok) SetFocus(hwnd_);
  EnableWindow(ok, flag ? TRUE : FALSE);
}

// ---- uicore::InputHeld ----

namespace uicore {

InputHeld::InputHeld(HWND dialog) : dialog_(dialog), was_enabled_(IsWindowEnabled(dialog) != FALSE) {
  // A dialog that was already disabled is left alone here and in the destructor, so nested holds
  // end with the outermost one.
  if (was_enabled_) EnableWindow(dialog_, FALSE);
}

InputHeld::~InputHeld() {
  if (!was_enabled_ || !IsWindow(dialog_)) return;
  // Waiting input is handled while the dialog is still disabled, so clicks made during the work do
  // not act on it afterwards.
  plat::win::pump_waiting();
  EnableWindow(dialog_, TRUE);
}

}  // namespace uicore

// ---- C_CoreMessageDialog ----

WORD C_CoreMessageDialog::s_bCancel = 0;

C_CoreMessageDialog::C_CoreMessageDialog(HWND parent, const std::string& caption)
    : C_CoreDialog(uicore::kDlgMessage, parent) {
  // The flag is shared by all message windows, so opening one discards a cancel request made in an
  // earlier one.
  s_bCancel = 0;
  // Must precede CreateModeless, whose init hook reads it to choose between the stored placement
  // and centring.
  m_bKeepsPlacement = false;
  CreateModeless();
  SetTitle(caption);
}

BOOL C_CoreMessageDialog::InitDialogHook() {
  const BOOL result = C_CoreDialog::InitDialogHook();
  // The work it tells of runs right after, without a pass of the message
  // loop: the window is shown and painted now.
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  return result;
}

C_CoreMessageDialog::C_CoreMessageDialog(HWND parent, const std::string& caption, const std::string& text)
    : C_CoreMessageDialog(parent, caption) {
  SetText(text);
}

C_CoreMessageDialog::~C_CoreMessageDialog() = default;

void C_CoreMessageDialog::SetText(const std::string& text) {
  m_message = text;
  UpdateData(false);
  // Painted now: the step it names may not let messages through.
  UpdateWindow(hwnd_);
}

void C_CoreMessageDialog::DoDataExchange(plat::fw::DataExchange& dx) { dx.Text(uicore::kIdMessageText, m_message); }

// Only notes the request and leaves the window up; the running work learns of it through
// CheckCancel.
void C_CoreMessageDialog::OnCancel() { s_bCancel = 1; }

BOOL C_CoreMessageDialog::CheckCancel() {
  while (!s_bCancel) {
    // INT_MIN marks that no quit code came back, which separates an empty queue from a quit
    // request when no message was handled.
    int quit = INT_MIN;
    if (plat::win::pump_one(false, &quit)) continue;
    if (quit == INT_MIN) break;  // nothing was waiting
    // The program is quitting: the main loop must still see it.
    PostQuitMessage(quit);
    return TRUE;
  }
  return s_bCancel;
}
