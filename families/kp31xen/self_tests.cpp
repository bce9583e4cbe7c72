/*
 * Shows the phone's self tests as list lines and runs one of them, or a whole set, through the
 * control object. One index serves as list line, row of the object's table and offset of the name
 * string, so the three must keep the same order. Both kinds of run mark their lines as running,
 * see to local mode, call the object and then rebuild lines from the results it holds.
 */
#include "self_tests.h"

#include "tuning_common.h"
#include "tuning_ids.h"

#include <plat/window.h>

namespace {

// The table is the control object's own; these read it without copying it.
struct TableAccess : C_31XPCIST {
  // Named through the derived struct, the member gives a pointer typed for the base, so it applies
  // to a plain C_31XPCIST without a cast.
  static WORD count(const C_31XPCIST& t) { return t.*(&TableAccess::m_nCount); }
  static WORD flags(const C_31XPCIST& t, WORD i) {
    WORD (*table)[3] = t.*(&TableAccess::m_pTable);
    // Without a table, or past its end, the flags are 0: such a test gets no "(p):" and Run
    // refuses it.
    return table && i < count(t) ? table[i][2] : 0;
  }
};

constexpr const char* kRunning = "RUNNING...";

}  // namespace

C_McuSelfTestsDialog::C_McuSelfTestsDialog(C_31XPCIST& tests, HWND parent)
    : C_CoreMcuSelfTestsDialog(uicore::wrap(tests), parent, IDD_MCU_SELF_TESTS), m_tests(tests) {
  m_bReadAtStart = 1;
  OnNotify(IDC_ST_LIST, LBN_SELCHANGE, [this] { OnSelectionChange(); });
  OnNotify(IDC_ST_LIST, LBN_DBLCLK, [this] { Run(); });
  OnCommand(IDC_ST_RUN, [this] { Run(); });
  OnCommand(IDC_ST_RUN_ALL, [this] { RunAll(); });
}

WORD C_McuSelfTestsDialog::TestCount() const { return TableAccess::count(m_tests); }
WORD C_McuSelfTestsDialog::Flags(WORD index) const { return TableAccess::flags(m_tests, index); }

BOOL C_McuSelfTestsDialog::OnInitDialog() {
  const BOOL result = C_CoreMcuSelfTestsDialog::OnInitDialog();
  UseFixedFont(IDC_ST_HIDDEN);
  return result;
}

std::string C_McuSelfTestsDialog::Result(WORD index) {
  // The object copies at most 25 characters and the terminator.
  char text[26] = {};
  m_tests.GETRESULTSTRING(text, index);
  text[sizeof text - 1] = '\0';
  return text;
}

// Replaces a line by deleting and inserting it. While the list is being filled, index equals the
// line count, so nothing is deleted and the line is appended; filling must therefore go upwards
// from 0. Deleting the selected line loses the selection, which is why Run sets it again
// afterwards.
void C_McuSelfTestsDialog::SetLine(WORD index, const std::string& result) {
  const std::string line = kp31xen::text_of(IDS_SELF_TEST_NAME_FIRST + index) +
                           ((Flags(index) & kMarked) ? "(p):" : "...:") + result;
  HWND list = GetDlgItem(IDC_ST_LIST);
  if (SendMessage(list, LB_GETCOUNT, 0, 0) > index) SendMessage(list, LB_DELETESTRING, index, 0);
  SendMessage(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(line.c_str()));
}

void C_McuSelfTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    SendDlgItemMessage(IDC_ST_LIST, LB_RESETCONTENT);
    for (WORD i = 0; i < TestCount(); ++i) SetLine(i, Result(i));
    m_nSelection = 0;
  }
  C_CoreMcuSelfTestsDialog::DoDataExchange(dx);
}

void C_McuSelfTestsDialog::OnSelectionChange() {
  UpdateData(true);
  // No selection is -1, which the cast would turn into index 65535, so the sign is tested first.
  const bool alone = m_nSelection >= 0 && (Flags(static_cast<WORD>(m_nSelection)) & kAlone);
  EnableWindow(GetDlgItem(IDC_ST_RUN), alone ? TRUE : FALSE);
}

void C_McuSelfTestsDialog::EnsureLocalMode() {
  C_31XPCIMAIN& main = kp31xen::app().Main();
  if (main.ISLOCALMODE()) return;
  kp31xen::status(GetTitle(), "Setting local mode...");
  main.SETLOCALMODETOPHONE();
  kp31xen::status_clear();
}

void C_McuSelfTestsDialog::Run() {
  UpdateData(true);
  if (m_nSelection < 0) return;
  const WORD s = static_cast<WORD>(m_nSelection);
  // A double click gets here even while the Run button is disabled, so the flag is checked again.
  if (!(Flags(s) & kAlone)) {
    kp31xen::app().PromptError(IDS_SELF_TEST_ALONE, GetTitle(), 0);
    return;
  }
  HWND list = GetDlgItem(IDC_ST_LIST);
  SetLine(s, kRunning);
  SendMessage(list, LB_SETCURSEL, s, 0);
  UpdateWindow(hwnd_);
  EnsureLocalMode();
  kp31xen::status(GetTitle(), "Running...");
  const BOOL ok = m_tests.RUN(s);
  kp31xen::status_clear();
  if (!ok) kp31xen::app().PromptError(IDS_SELF_TEST_FAILED, GetTitle(), m_tests.GETSTATUSINDEX());
  // Read back after a failure too, so the running mark does not stay.
  SetLine(s, Result(s));
  SendMessage(list, LB_SETCURSEL, s, 0);
  UpdateWindow(hwnd_);
}

void C_McuSelfTestsDialog::RunAll() {
  HWND list = GetDlgItem(IDC_ST_LIST);
  for (WORD i = 0; i < TestCount(); ++i) {
    if (!(Flags(i) & kInRunAll)) continue;
    SetLine(i, kRunning);
    SendMessage(list, LB_SETCURSEL, i, 0);
  }
  UpdateWindow(hwnd_);
  EnsureLocalMode();
  kp31xen::status(GetTitle(), "Running all...");
  const BOOL ok = m_tests.RUNALL();
  kp31xen::status_clear();
  if (!ok) kp31xen::app().PromptError(IDS_SELF_TESTS_FAILED, GetTitle(), m_tests.GETSTATUSINDEX());
  // Rebuilds every line, which also removes the running marks after a failed run.
  UpdateData(false);
  // Results the same as the last ones change no line: the status line says
  // the tests ran. (With no title: a title makes the status a busy one.)
  if (ok) kp31xen::status("", GetTitle() + ": All self-tests run; the results are shown.");
}
