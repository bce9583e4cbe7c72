/*
 * Lists two start-up tests with their on/off states, loads the selected one's state from the tests
 * object into a pair of buttons and, on saving, writes back that one item only.
 */
#include "startup_tests.h"

#include "info_forms.h"
#include "info_ids.h"

#include <plat/window.h>

namespace {
constexpr int kItems = 2;
constexpr int kPpmValidity = 0;
constexpr int kAdConverter = 1;
}  // namespace

C_StartUpSelfTestsDialog::C_StartUpSelfTestsDialog(C_31XPCISTUPSTS& tests, HWND parent)
    : C_CoreStartUpSelfTestsDialog(uicore::wrap(tests), parent), m_tests(tests) {}

std::string C_StartUpSelfTestsDialog::GetItemText(int item) {
  auto state = [](BOOL on) { return on ? "On" : "Off"; };
  if (item == kPpmValidity) return std::string("PPM Validity........: ") + state(m_tests.ISPPMVALIDITY());
  if (item == kAdConverter) return std::string("A/D Converter.......: ") + state(m_tests.ISADCONVERTER());
  return "";
}

void C_StartUpSelfTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  HWND list = GetDlgItem(IDC_STARTUP_TESTS);
  // Read before the refill below, which takes it by address and may change it. With no line
  // selected it is -1, which matches neither item.
  m_nItem = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  if (!dx.Saving()) {
    kp31xen::fill_item_lines(list, kItems, [this](int i) { return GetItemText(i); }, &m_nItem);
    if (m_nItem == kPpmValidity || m_nItem == kAdConverter) {
      const bool on = (m_nItem == kPpmValidity ? m_tests.ISPPMVALIDITY() : m_tests.ISADCONVERTER()) != 0;
      CheckDlgButton(hwnd_, IDC_STARTUP_ON, on ? BST_CHECKED : BST_UNCHECKED);
      // CheckDlgButton changes one button only, so both are set to keep them opposite.
      CheckDlgButton(hwnd_, IDC_STARTUP_OFF, on ? BST_UNCHECKED : BST_CHECKED);
    }
  }
  C_CoreStartUpSelfTestsDialog::DoDataExchange(dx);
  if (dx.Saving() && (m_nItem == kPpmValidity || m_nItem == kAdConverter)) {
    // Only the On button is asked: with neither button checked the item is stored as off.
    const BOOL on = IsDlgButtonChecked(hwnd_, IDC_STARTUP_ON) == BST_CHECKED;
    if (m_nItem == kPpmValidity) m_tests.SETPPMVALIDITY(on);
    else m_tests.SETADCONVERTER(on);
  }
}
