/*
 * Edits five production records held as fixed character arrays in a control object. Opening the
 * dialog reads them from the phone; a loading exchange copies them into strings and then into the
 * edit fields. A saving exchange goes the other way, with the form check between the fields and
 * the arrays. A change in any field sets the object's dirty flag, which a load has to preserve
 * because it raises the same notices.
 */
#include "production_data.h"

#include "info_forms.h"
#include "info_ids.h"
#include "info_rules.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kEdits[] = {IDC_PROD_MONTH, IDC_PROD_ORDER, IDC_PROD_CODE, IDC_PROD_SERIAL, IDC_PROD_HW};

// Reads at most 200 characters, so an array without a closing zero is not overrun.
std::string record(const char (&text)[201]) { return std::string(text, strnlen(text, sizeof text - 1)); }
// Cuts a longer value to 200 characters and always ends it with a zero.
void store(char (&text)[201], const std::string& value) { std::snprintf(text, sizeof text, "%s", value.c_str()); }

}  // namespace

C_ProductionDataEditDialog::C_ProductionDataEditDialog(C_31XPCIPRODUCTIONDATAEDIT& data, HWND parent)
    : C_CorePciBaseDialog(IDD_PRODUCTION_DATA, uicore::wrap(data), parent), m_data(data) {
  for (int id : kEdits) OnNotify(id, EN_CHANGE, [this] { m_data.SETPRODEDITDIRTY(1); });
}

BOOL C_ProductionDataEditDialog::OnInitDialog() {
  // No phone start sequence: the read below is the dialog's own.
  C_CoreDialog::OnInitDialog();
  for (int id : kEdits) UseFixedFont(id);
  ReadFromPhone();
  // The read above must come first: its status decides whether the dialog starts as modified,
  // which it does only when that status is 0.
  SetModified(m_data.GETSTATUS() == 0 ? 1 : 0);
  // Every record is written, in the control object's order.
  m_data.m_eSaveType = MENU_TYPES(1);
  for (int id : kEdits) EnableWindow(GetDlgItem(id), TRUE);
  return TRUE;
}

void C_ProductionDataEditDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    m_strManufactureMonth = record(m_data.m_szManufactureMonth);
    m_strOrderNumber = record(m_data.m_szOrderNumber);
    m_strProductCode = record(m_data.m_szProductCode);
    m_strSerialNumber = record(m_data.m_szPsn);
    m_strHwVersion = record(m_data.m_szHardwareVersion);
  }
  C_CorePciBaseDialog::DoDataExchange(dx);
  // Loading the edits raises their change notice: the flag the phone's
  // records are written under is kept as it was.
  const WORD changed = m_data.ISPRODEDITDIRTY();
  dx.Text(IDC_PROD_CODE, m_strProductCode);
  dx.Text(IDC_PROD_ORDER, m_strOrderNumber);
  dx.Text(IDC_PROD_SERIAL, m_strSerialNumber);
  dx.Text(IDC_PROD_MONTH, m_strManufactureMonth);
  dx.Text(IDC_PROD_HW, m_strHwVersion);
  if (!dx.Saving()) {
    // Puts back the flag saved before the fields were filled; otherwise merely showing the records
    // would count as an edit.
    m_data.SETPRODEDITDIRTY(changed);
    return;
  }
  int field = 0;
  // The braces fill ProductionRecords by position, with the serial number before the production
  // code. These are all strings, so a swapped pair would compile and be checked against the wrong
  // form.
  const unsigned error = kp31xen::production_form_error(
      {m_strManufactureMonth, m_strOrderNumber, m_strSerialNumber, m_strProductCode, m_strHwVersion}, &field);
  if (error != 0) kp31xen::refuse_field(*this, field, error);
  store(m_data.m_szManufactureMonth, m_strManufactureMonth);
  store(m_data.m_szOrderNumber, m_strOrderNumber);
  store(m_data.m_szPsn, m_strSerialNumber);
  store(m_data.m_szProductCode, m_strProductCode);
  store(m_data.m_szHardwareVersion, m_strHwVersion);
}
