/*
 * Builds four lines of text from constants of this library and from the version fields of the
 * about object, then puts them into the dialog's controls. The formatting is kept in a function
 * that needs no window; the dialog only passes its object in and copies the lines out on each data
 * exchange.
 */
#include "about.h"

#include "info_ids.h"

#include <plat/window.h>

#include <cstring>

namespace {
// This library's version (as READUIDLLVERSION gives it) and build date.
constexpr const char* kUiVersion = "01.75.50";
constexpr const char* kUiDate = "Mar  9 1998";
constexpr const char* kTitle = "About RTC/A/B/D-2/5 SW";

// The fields are fixed-size character arrays that may fill their whole length without a
// terminator, so the scan stops at the given size.
std::string field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }
}  // namespace

kp31xen::AboutLines kp31xen::about_lines(const C_31XPCIABOUT& about) {
  return {std::string("RTC/A/B/D-2/5 SW V") + " " + kUiVersion, kUiDate,
          "PCI Version  " + field(about.m_szVersion, 7) + " " + field(about.m_szDate, 8),
          "KTX Version V " + field(about.m_szKtxVersion, sizeof about.m_szKtxVersion)};
}

// Only a reference is kept, so the about object has to outlive the dialog.
C_AboutDialog::C_AboutDialog(C_31XPCIABOUT& about, HWND parent)
    : C_CorePciBaseDialog(IDD_ABOUT, uicore::wrap(about), parent), m_about(about) {}

BOOL C_AboutDialog::OnInitDialog() {
  C_CorePciBaseDialog::OnInitDialog();
  SetTitle(kTitle);
  // Nothing is ever written: OK only closes.
  EnableWindow(GetDlgItem(IDOK), TRUE);
  return TRUE;
}

void C_AboutDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  const kp31xen::AboutLines lines = kp31xen::about_lines(m_about);
  SetDlgItemText(hwnd_, IDC_ABOUT_UI_VERSION, lines.ui_version.c_str());
  SetDlgItemText(hwnd_, IDC_ABOUT_UI_DATE, lines.ui_date.c_str());
  SetDlgItemText(hwnd_, IDC_ABOUT_PCI_VERSION, lines.pci_version.c_str());
  SetDlgItemText(hwnd_, IDC_ABOUT_KTX_VERSION, lines.ktx_version.c_str());
}
