// The start-up self tests: which of four tests the phone runs when it is
// switched on.
#include "dialogs.h"
#include "lines.h"

namespace {

constexpr int kList = 1007;
constexpr int kOn = 1014, kOff = 1015;
constexpr int kLines = 4;

}  // namespace

C_WStartUpSelfTestsDialog::C_WStartUpSelfTestsDialog(C_WPCISTUPSTS& tests, HWND parent)
    : C_CoreStartUpSelfTestsDialog(uicore::wrap(tests), parent), m_tests(tests) {}

std::string C_WStartUpSelfTestsDialog::GetItemText(int index) const {
  return rp258en::startup_line(index, m_tests.m_nFlags);
}

// Loading refreshes the list lines and shows the selected line's flag on the radio pair; saving
// stores the pair into that one flag and leaves the other flags as they were.
void C_WStartUpSelfTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  HWND list = GetDlgItem(kList);
  // Read before the list is touched, since deleting the selected line drops the selection that is
  // set again below.
  int s = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  if (!dx.Saving()) {
    if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
      for (int i = 0; i < kLines; ++i) {
        SendMessage(list, LB_DELETESTRING, i, 0);
        SendMessage(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(GetItemText(i).c_str()));
      }
    } else {
      for (int i = 0; i < kLines; ++i)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetItemText(i).c_str()));
      // A list just filled has no selection, so LB_GETCURSEL gave -1; start on the first line.
      s = 0;
    }
    SendMessage(list, LB_SETCURSEL, s, 0);
    const int flag = rp258en::startup_flag_of_line(s);
    // A negative flag index means the line has no flag, and the buttons stay as they are.
    if (flag >= 0) CheckRadioButton(hwnd_, kOn, kOff, m_tests.m_nFlags[flag] ? kOn : kOff);
  }
  C_CoreStartUpSelfTestsDialog::DoDataExchange(dx);
  if (dx.Saving()) {
    const int flag = rp258en::startup_flag_of_line(s);
    if (flag >= 0) m_tests.m_nFlags[flag] = IsDlgButtonChecked(hwnd_, kOn) ? 1 : 0;
  }
}
