// MCU self tests: one line per test with its result; one test run alone or
// all run together. A run leaves local mode, so the phone is put back.
#include "app.h"
#include "dialogs.h"
#include "resource.h"

namespace {

constexpr const char* kRunning = "RUNNING...";
constexpr WORD kFlagSeparate = 2;  // the test may run alone

}  // namespace

C_RQMcuSelfTestsDialog::C_RQMcuSelfTestsDialog(C_RQPCIST& st, HWND parent)
    : C_CoreMcuSelfTestsDialog(uicore::wrap(st), parent, IDD_MCU_SELF_TESTS), m_st(st) {
  OnCommand(IDC_ST_RUN, [this] { OnRun(); });
  OnCommand(IDC_ST_RUN_ALL, [this] { OnRunAll(); });
  m_bReadAtStart = 1;
}

std::string C_RQMcuSelfTestsDialog::Result(WORD index) {
  char text[32] = {};
  m_st.GETRESULTSTRING(text, index);
  return text;
}

void C_RQMcuSelfTestsDialog::SetTestLine(WORD index, const std::string& result) {
  const WORD flags = index < m_st.m_nTests && m_st.m_pTests ? m_st.m_pTests[index].flags : 0;
  const std::string line = rpab34en::self_test_line(rpab34en::kTraits, GetUiApp()->LoadText(IDS_SELF_TEST_LABEL + index), flags, index,
                                                    rpab34en::revision(), result);
  HWND list = GetDlgItem(IDC_ST_LIST);
  if (static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)) > index) SendMessage(list, LB_DELETESTRING, index, 0);
  SendMessage(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(line.c_str()));
}

void C_RQMcuSelfTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreMcuSelfTestsDialog::DoDataExchange(dx);
  if (dx.Saving()) return;
  SendDlgItemMessage(IDC_ST_LIST, LB_RESETCONTENT);
  for (WORD i = 0; i < m_st.m_nTests; ++i) SetTestLine(i, Result(i));
  m_nSelection = 0;
  SendDlgItemMessage(IDC_ST_LIST, LB_SETCURSEL, 0);
}

void C_RQMcuSelfTestsDialog::ShowRunning(WORD index) {
  SetTestLine(index, kRunning);
  SendDlgItemMessage(IDC_ST_LIST, LB_SETCURSEL, index);
  UpdateWindow(GetDlgItem(IDC_ST_LIST));
}

void C_RQMcuSelfTestsDialog::BackToLocalMode() {
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(GetTitle(), "Setting local mode...");
  rpab34en::app().Main().SETLOCALMODETOPHONE();
  app->SetStatusMessage("", "");
}

void C_RQMcuSelfTestsDialog::OnRun() {
  const int selected = static_cast<int>(SendDlgItemMessage(IDC_ST_LIST, LB_GETCURSEL));
  if (selected < 0 || selected >= m_st.m_nTests || !m_st.m_pTests) return;
  const WORD index = static_cast<WORD>(selected);
  C_CoreUiDllApp* app = GetUiApp();
  if (!(m_st.m_pTests[index].flags & kFlagSeparate)) {
    app->PromptError(IDS_TEST_NOT_SEPARATE, GetTitle(), 0);
    return;
  }
  ShowRunning(index);
  app->SetStatusMessage(GetTitle(), "Running...");
  const BOOL ok = m_st.RUN(index);
  app->SetStatusMessage("", "");
  if (!ok) app->PromptError(IDS_RUN_FAILED, GetTitle(), m_st.GETSTATUSINDEX());
  SetTestLine(index, Result(index));
  SendDlgItemMessage(IDC_ST_LIST, LB_SETCURSEL, index);
  m_nSelection = index;
  BackToLocalMode();
}

void C_RQMcuSelfTestsDialog::OnRunAll() {
  for (WORD i = 0; i < m_st.m_nTests; ++i) ShowRunning(i);
  C_CoreUiDllApp* app = GetUiApp();
  app->SetStatusMessage(GetTitle(), "Running all...");
  const BOOL ok = m_st.RUNALL();
  app->SetStatusMessage("", "");
  if (!ok) app->PromptError(IDS_RUN_ALL_FAILED, GetTitle(), m_st.GETSTATUSINDEX());
  UpdateData(false);
  BackToLocalMode();
  // Results the same as the last ones change no line: the status line says
  // the tests ran. (With no title: a title makes the status a busy one.)
  if (ok) app->SetStatusMessage("", GetTitle() + ": All self-tests run; the results are shown.");
}
