// The self tests: the power-up results the phone keeps, the MCU self tests
// run one by one in minimum mode, and the bus errors the phone reports.
#include "self_tests.h"

#include "app.h"
#include "resource.h"
#include "test_ids.h"
#include "test_lines.h"

#include <fncore/core.h>

#include <plat/window.h>

#include <algorithm>

namespace {

constexpr int kStartFailed = 3;  // the dialog's result when the phone cannot go on

// The MCU self tests' flag bytes are the control object's own table.
struct FlagAccess : C_WPCIST {
  static const BYTE* flags(const C_WPCIST& st) { return st.*(&FlagAccess::m_flags); }
};

void status(const std::string& title, const std::string& text) { GetUiApp()->SetStatusMessage(title, text); }

// The control objects copy at most 16 characters and the terminator.
using ResultText = char[32];

}  // namespace

// ---- the choice of the kind of test ----

C_WTestTypeDialog::C_WTestTypeDialog(HWND parent) : C_CoreStartTuningDialog(parent) {}

BOOL C_WTestTypeDialog::OnInitDialog() {
  SetTitle("Test type selection");
  SetHeader("&Test type:");
  // The list sorts its choices: their indexes follow the sorted order.
  std::sort(m_choices.begin(), m_choices.end());
  return C_CoreStartTuningDialog::OnInitDialog();
}

std::string C_WTestTypeDialog::Choice() const {
  return m_nSelected >= 0 && m_nSelected < static_cast<int>(m_choices.size()) ? m_choices[m_nSelected] : "";
}

// ---- power-up results ----

C_WPowerUpSelfTestsDialog::C_WPowerUpSelfTestsDialog(C_WPCIPOWERUPST& tests, HWND parent)
    : C_WPowerUpSelfTestsDialog(tests, IDD_POWER_UP_SELF_TESTS, parent) {}

C_WPowerUpSelfTestsDialog::C_WPowerUpSelfTestsDialog(C_WPCIPOWERUPST& tests, UINT template_id, HWND parent)
    : C_CorePciBaseDialog(template_id, uicore::wrap(tests), parent), m_tests(tests) {
  m_bLocalModeNeeded = 1;
  OnCommand(IDC_ST_BUS_ERRORS, [this] { OnBusErrors(); });
}

BOOL C_WPowerUpSelfTestsDialog::OnInitDialog() {
  C_CorePciBaseDialog::OnInitDialog();
  UseFixedFont(IDC_ST_LIST);
  return TRUE;
}

void C_WPowerUpSelfTestsDialog::InsertLine(WORD index, const std::string& line) {
  HWND list = GetDlgItem(IDC_ST_LIST);
  if (SendMessage(list, LB_GETCOUNT, 0, 0) > index) SendMessage(list, LB_DELETESTRING, index, 0);
  SendMessage(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(line.c_str()));
}

void C_WPowerUpSelfTestsDialog::SelectLine(WORD index) {
  // The MCU list takes several lines: the line joins the selection there.
  HWND list = GetDlgItem(IDC_ST_LIST);
  if (SendMessage(list, LB_SETCURSEL, index, 0) == LB_ERR) SendMessage(list, LB_SETSEL, TRUE, index);
}

void C_WPowerUpSelfTestsDialog::SetLine(WORD index, const std::string& text) {
  InsertLine(index, rp258en::power_up_label(index) + text);
}

void C_WPowerUpSelfTestsDialog::FillList() {
  SendDlgItemMessage(IDC_ST_LIST, LB_RESETCONTENT);
  const WORD n = m_tests.NUMBEROFTESTS();
  ResultText text{};
  for (WORD i = 0; i < n; ++i) {
    WORD result = 0;
    m_tests.SELFTESTRESULTGET(i, &result);
    m_tests.GETSTRESULTSTRING(result, text);
    SetLine(i, text);
  }
  m_tests.GETDSPRESULTSTRING(text);
  SetLine(n, text);
  SelectLine(0);
}

void C_WPowerUpSelfTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  if (dx.Saving()) return;
  FillList();
  EnableWindow(GetDlgItem(IDC_ST_BUS_ERRORS), m_tests.ISBUSERROR() ? TRUE : FALSE);
}

void C_WPowerUpSelfTestsDialog::OnBusErrors() {
  C_WBusTestDialog bus(m_tests, nullptr);
  bus.DoModal();
}

// ---- MCU self tests ----

C_WMcuSelfTestsDialog::C_WMcuSelfTestsDialog(C_WPCIST& tests, HWND parent)
    : C_WPowerUpSelfTestsDialog(tests, IDD_MCU_SELF_TESTS, parent), m_st(tests) {
  // The tests run in minimum mode, which the dialog sets itself.
  m_bLocalModeNeeded = 0;
  OnCommand(IDC_ST_RUN, [this] { Run(); });
  OnNotify(IDC_ST_LIST, LBN_DBLCLK, [this] { Run(); });
}

BOOL C_WMcuSelfTestsDialog::OnInitDialog() {
  C_270PCIMAIN& main = rp258en::app().Main();
  status(GetTitle(), "Setting minimum mode...");
  m_bOk = main.SETMINIMUMMODETOPHONE() ? 1 : 0;
  status("", "");
  if (!m_bOk) GetUiApp()->PromptError(IDS_MINIMUM_MODE_FAILED, GetTitle(), main.GETSTATUSINDEX());
  // Without minimum mode the start goes no further and the dialog closes.
  return C_WPowerUpSelfTestsDialog::OnInitDialog();
}

void C_WMcuSelfTestsDialog::SetLine(WORD index, const std::string& text) {
  InsertLine(index, rp258en::mcu_test_label(index) + text);
}

void C_WMcuSelfTestsDialog::FillList() {
  SendDlgItemMessage(IDC_ST_LIST, LB_RESETCONTENT);
  const WORD n = m_st.NUMBEROFTESTS();
  bool fetching = true;
  std::string text;
  for (WORD i = 0; i + 1 < n; ++i) {
    if (fetching) {
      ResultText result{};
      const BOOL ok = m_st.GETRESULTSTRING(result, i);
      text = result;
      // A phone that does not answer is told once; the lines after it
      // repeat the last text.
      if (!ok && m_st.GETSTATUS() == fncore::pci::kNoResponse) {
        GetUiApp()->PromptError(IDS_RESULTS_FAILED, GetTitle(), m_st.GETSTATUSINDEX());
        fetching = false;
      }
    }
    SetLine(i, text);
  }
  // The power-off test has no stored result: its label only.
  if (n > 0) SetLine(n - 1, "");
  SelectLine(0);
}

void C_WMcuSelfTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_WPowerUpSelfTestsDialog::DoDataExchange(dx);
  int selection = m_nSelection;
  dx.ListIndex(IDC_ST_LIST, selection);
  m_nSelection = static_cast<short>(selection);
}

std::vector<WORD> C_WMcuSelfTestsDialog::SelectedTests() {
  HWND list = GetDlgItem(IDC_ST_LIST);
  auto count = static_cast<int>(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  if (count == LB_ERR) count = 1;  // a single-selection list
  std::vector<int> indexes(static_cast<std::size_t>(std::max(count, 0)));
  auto got = count > 0 ? static_cast<int>(SendMessage(list, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(indexes.data())))
                       : 0;
  if (got == LB_ERR) {
    UpdateData(true);
    indexes.assign(1, m_nSelection);
    got = m_nSelection >= 0 ? 1 : 0;
  }
  std::vector<WORD> tests;
  for (int k = 0; k < got; ++k) tests.push_back(static_cast<WORD>(indexes[static_cast<std::size_t>(k)]));
  return tests;
}

std::string C_WMcuSelfTestsDialog::LastResult() {
  ResultText text{};
  m_st.GETRESULTSTRING(text);
  return text;
}

void C_WMcuSelfTestsDialog::Run() {
  const rp258en::RunPlan plan = rp258en::run_plan(SelectedTests(), FlagAccess::flags(m_st), m_st.NUMBEROFTESTS());
  for (WORD t : plan.tests)
    if (!RunOne(t)) return;
  if (plan.refused) GetUiApp()->PromptError(IDS_NOT_ALONE, GetTitle(), 0);
}

BOOL C_WMcuSelfTestsDialog::RunOne(WORD test) {
  C_CoreUiDllApp* app = GetUiApp();
  SetLine(test, "RUNNING...");
  SelectLine(test);
  UpdateWindow(hwnd_);
  status(GetTitle(), "Running...");
  const BOOL ok = m_st.RUN(test);
  status("", "");
  if (test + 1 == m_st.NUMBEROFTESTS()) {
    // The power-off test switches the phone off: no answer is what success
    // looks like. Once the technician has reset the phone it goes back
    // through normal mode into minimum mode, and every result is read anew.
    if (m_st.GETSTATUS() == fncore::pci::kNoResponse) {
      app->PromptOkCancel(IDS_POWER_OFF_SHUT_DOWN, GetTitle(), FALSE);
    } else {
      app->PromptError(IDS_POWER_OFF_FAILED, GetTitle(), 0);
    }
    C_270PCIMAIN& main = rp258en::app().Main();
    const BOOL normal = main.SETNORMALMODETOPHONE();
    const BOOL minimum = main.SETMINIMUMMODETOPHONE();
    if (!normal || !minimum) {
      EndDialog(kStartFailed);
      return FALSE;
    }
    ReadFromPhone();
  } else {
    if (!ok) app->PromptError(IDS_RUN_FAILED, GetTitle(), m_st.GETSTATUSINDEX());
    SetLine(test, LastResult());
  }
  SelectLine(test);
  UpdateWindow(hwnd_);
  return TRUE;
}

// ---- the BUS errors window ----

C_WBusTestDialog::C_WBusTestDialog(C_WPCIPOWERUPST& tests, HWND parent)
    : C_CorePciBaseDialog(IDD_BUS_TEST, uicore::wrap(tests), parent), m_tests(tests) {
  // The window borrows the test mode of the dialog that opened it: it never
  // switches test mode on or off (off would restart the phone under the
  // MCU self tests).
  m_bTestNeeded = 0;
  m_bTuningNeeded = 0;
}

BOOL C_WBusTestDialog::OnInitDialog() {
  C_CoreUiDllApp* app = GetUiApp();
  if (!m_tests.ISBUSERROR()) {
    app->PromptOkCancel(IDS_NO_BUS_ERRORS, GetTitle(), FALSE);
    EndDialog(kStartFailed);
    return TRUE;
  }
  C_CorePciBaseDialog::OnInitDialog();
  // Its Close is button 1, which the base keeps for writes.
  EnableWindow(GetDlgItem(IDOK), TRUE);
  UseFixedFont(IDC_BUS_TABLE);
  // The errors are fetched from the phone first (it runs the bus tests
  // again); the entries are then read one by one.
  status(GetTitle(), "Reading bus errors info...");
  const BOOL fetched = m_tests.GETBUSERRORSFROMPHONE();
  std::vector<rp258en::BusError> errors;
  WORD test = 0xFFFF;  // no entry: the test is not known
  for (WORD i = 0; fetched; ++i) {
    rp258en::BusError e{};
    if (!m_tests.GETBUSERROR(i, &test, &e.address, &e.written, &e.read)) break;
    errors.push_back(e);
  }
  status("", "");
  if (!fetched) {
    CheckPciError(m_nReadPrompt);
    EndDialog(kStartFailed);
    return TRUE;
  }
  m_strTable = rp258en::bus_error_table(errors);
  m_strTitle = rp258en::bus_test_title(test);
  UpdateData(false);
  return TRUE;
}

void C_WBusTestDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  if (dx.Saving()) return;
  // The table scrolls in an edit, whose lines end in CR LF.
  std::string shown;
  for (char c : m_strTable) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
  dx.Text(IDC_BUS_TABLE, shown);
  dx.Text(IDC_BUS_TITLE, m_strTitle);
}

void C_WBusTestDialog::OnDestroy() {
  // Not the phone dialog's end: the test mode stays with the dialog that
  // opened this window.
  C_CoreDialog::OnDestroy();
}

namespace rp258en {

void add_self_test_commands(C_WUiDllWin& window) {
  window.OnCommand(ID_SELF_TESTS, [] {
    C_WTestTypeDialog choice(nullptr);
    choice.AddChoice(kMinimumModeTests);
    choice.AddChoice(kPowerUpResults);
    if (choice.DoModal() != IDOK) return;
    if (choice.Choice() == kPowerUpResults) {
      run_modal<C_270PowerUpSelfTestsDialog>(nullptr);
    } else if (choice.Choice() == kMinimumModeTests) {
      run_modal<C_270McuSelfTestsDialog>(nullptr);
    }
  });
}

}  // namespace rp258en
