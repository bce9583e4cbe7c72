#include "warranty.h"

#include "info_forms.h"
#include "info_ids.h"
#include "info_rules.h"

#include <cstring>

namespace {

constexpr const char* kUse = "USE";
constexpr const char* kDefective = "DEFECTIVE";
constexpr int kLastMonth = 12;
constexpr std::size_t kDateChars = 4;

template <std::size_t N>
std::string field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N - 1));
}

// The checked date into the control object's field of the same name.
void store_date(C_CoreDialog& dialog, int control, const std::string& date, char* target) {
  if (!kp31xen::valid_month_year(date, kLastMonth)) kp31xen::refuse_field(dialog, control, IDS_INVALID_DATE);
  std::memcpy(target, date.data(), kDateChars);
  target[kDateChars] = '\0';
}

}  // namespace

C_WarrantyStateDialog::C_WarrantyStateDialog(C_31XPCIWARRANTYSTATE& warranty, HWND parent)
    : C_CorePciBaseDialog(IDD_WARRANTY_STATE, uicore::wrap(warranty), parent), m_warranty(warranty) {
  m_bReadAtStart = 1;
  m_bLocalModeNeeded = 1;
  m_bCloseOnStartFailure = 0;
  for (int id : {IDC_WARRANTY_REPAIR_DATE, IDC_WARRANTY_DATE}) OnNotify(id, EN_CHANGE, [this] { SetModified(1); });
}

BOOL C_WarrantyStateDialog::OnInitDialog() {
  C_CorePciBaseDialog::OnInitDialog();
  return TRUE;
}

void C_WarrantyStateDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    m_strState = field(m_warranty.m_szState);
    m_strWarrantyDate = field(m_warranty.m_szWarrantyDate);
    m_strRepairDate = field(m_warranty.m_szRepairDate);
    EnableWindow(GetDlgItem(IDC_WARRANTY_REPAIR_DATE), m_strState == kUse);
    EnableWindow(GetDlgItem(IDC_WARRANTY_DATE), m_strState == kDefective);
  }
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.Text(IDC_WARRANTY_REPAIR_DATE, m_strRepairDate);
  dx.Text(IDC_WARRANTY_DATE, m_strWarrantyDate);
  dx.Text(IDC_WARRANTY_STATE, m_strState);
  // Loading the edits is no change of the technician's (the framework tells
  // them apart); a failed write leaves the dialog modified.
  if (!dx.Saving()) return;
  SetModified(1);
  if (m_strState == kUse) store_date(*this, IDC_WARRANTY_REPAIR_DATE, m_strRepairDate, m_warranty.m_szRepairDate);
  else if (m_strState == kDefective) store_date(*this, IDC_WARRANTY_DATE, m_strWarrantyDate, m_warranty.m_szWarrantyDate);
}
