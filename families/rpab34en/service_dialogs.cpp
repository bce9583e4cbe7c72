// The service dialogs: warranty state, service numbers and the factory
// default settings.
#include "app.h"
#include "dialogs.h"
#include "field_text.h"
#include "resource.h"

#include <plat/clock.h>

#include <cstring>

namespace {

constexpr const char* kDefective = "DEFECTIVE";
constexpr const char* kFailed = "Failed";
// The self tests whose failure offers the full factory set.
constexpr WORD kTuningChecksumTest = 15;
constexpr WORD kImeiTest = 17;

[[noreturn]] void refuse(const std::string& title) {
  GetUiApp()->PromptError(IDS_NOT_VALID_VALUE, title, 0);
  throw plat::fw::ExchangeFailed();
}

}  // namespace

// ---- Warranty state ----

C_RQWarrantyStateDialog::C_RQWarrantyStateDialog(C_RQPCIWARRANTYSTATE& warranty, HWND parent)
    : C_CorePciBaseDialog(IDD_WARRANTY, uicore::wrap(warranty), parent), m_warranty(warranty) {
  m_bReadAtStart = 1;
  OnNotify(IDC_WARRANTY_DATE, EN_CHANGE, [this] { SetModified(1); });
}

BOOL C_RQWarrantyStateDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  UseFieldFont(IDC_WARRANTY_DATE);
  UseFieldFont(IDC_WARRANTY_STATE);
  if (LastReadOk() && m_strState == kDefective) {
    // A defective phone is repaired now: the date becomes this month's.
    const std::tm local = plat::clk::local_time();
    rpab34en::store_text(m_warranty.m_szCode, rpab34en::repair_date(local.tm_mon + 1, local.tm_year + 1900));
    SetModified(1);
    UpdateData(false);
  }
  return result;
}

void C_RQWarrantyStateDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  if (!dx.Saving()) {
    m_strDate = m_warranty.m_szCode;
    m_strState = m_warranty.m_szState;
  }
  dx.Text(IDC_WARRANTY_DATE, m_strDate);
  dx.Text(IDC_WARRANTY_STATE, m_strState);
  if (dx.Saving()) {
    if (!rpab34en::valid_repair_date(m_strDate)) refuse(GetTitle());
    rpab34en::store_text(m_warranty.m_szCode, m_strDate);
  }
  EnableWindow(GetDlgItem(IDC_WARRANTY_DATE), m_strState == kDefective);
}

// ---- Service numbers ----

namespace {
constexpr int kNameIds[3] = {IDC_SERVICE_NAME_1, IDC_SERVICE_NAME_1 + 1, IDC_SERVICE_NAME_1 + 2};
constexpr int kNumberIds[3] = {IDC_SERVICE_NUMBER_1, IDC_SERVICE_NUMBER_1 + 1, IDC_SERVICE_NUMBER_1 + 2};
constexpr std::size_t kNameChars = 16;
constexpr std::size_t kNumberChars = 3;
}  // namespace

C_RQServiceNumbersDialog::C_RQServiceNumbersDialog(C_RQPCISERVICENUMBERS& numbers, HWND parent)
    : C_CorePciBaseDialog(IDD_SERVICE_NUMBERS, uicore::wrap(numbers), parent), m_numbers(numbers) {
  m_bReadAtStart = 1;
  for (int i = 0; i < 3; ++i) {
    if (rpab34en::kTraits.service_number_names) OnNotify(kNameIds[i], EN_CHANGE, [this] { SetModified(1); });
    OnNotify(kNumberIds[i], EN_CHANGE, [this] { SetModified(1); });
  }
}

BOOL C_RQServiceNumbersDialog::OnInitDialog() {
  for (int i = 0; i < 3; ++i) {
    if (rpab34en::kTraits.service_number_names) UseFieldFont(kNameIds[i]);
    UseFieldFont(kNumberIds[i]);
  }
  return C_CorePciBaseDialog::OnInitDialog();
}

void C_RQServiceNumbersDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  // The fourth family's numbers have no names (and its template no edits for them).
  const bool names = rpab34en::kTraits.service_number_names;
  for (int i = 0; i < 3; ++i) {
    if (!dx.Saving()) {
      m_astrName[i] = m_numbers.m_aszName[i];
      m_astrNumber[i] = m_numbers.m_aszNumber[i];
    }
    if (names) {
      dx.Text(kNameIds[i], m_astrName[i]);
      dx.MaxChars(m_astrName[i], kNameChars);
    }
    dx.Text(kNumberIds[i], m_astrNumber[i]);
    dx.MaxChars(m_astrNumber[i], kNumberChars);
  }
  if (!dx.Saving()) return;
  // Numbers are taken in order: the first that is not three digits stops
  // the exchange, those before it already copied.
  for (int i = 0; i < 3; ++i) {
    if (!rpab34en::valid_service_number(m_astrNumber[i])) refuse(GetTitle());
    if (names) rpab34en::store_text(m_numbers.m_aszName[i], m_astrName[i]);
    rpab34en::store_text(m_numbers.m_aszNumber[i], m_astrNumber[i]);
  }
}

// ---- Default settings ----

C_RQDefaultSettingsDialog::C_RQDefaultSettingsDialog(C_RQPCIFACTORY& factory, HWND parent)
    : C_CorePciBaseDialog(IDD_DEFAULT_SETTINGS, uicore::wrap(factory), parent), m_factory(factory) {
  m_bLocalModeNeeded = 1;
}

BOOL C_RQDefaultSettingsDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  UseFixedFont(IDC_DEFAULT_LIST);
  HWND list = GetDlgItem(IDC_DEFAULT_LIST);
  for (const char* entry : {"UI/DEV Factory Set", "Factory Set"}) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  }
  // The full set is for a phone whose tuning values and IMEI both failed
  // their self tests.
  C_RQPCIST tests;
  tests.GETDATAFROMPHONE();
  char result_text[32] = {};
  tests.GETRESULTSTRING(result_text, kTuningChecksumTest);
  if (std::strcmp(result_text, kFailed) == 0) {
    tests.GETRESULTSTRING(result_text, kImeiTest);
    if (std::strcmp(result_text, kFailed) == 0) {
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Full Factory Set"));
    }
  }
  SendMessage(list, LB_SETCURSEL, m_nSelection, 0);
  SetModified(1);
  return result;
}

void C_RQDefaultSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.ListIndex(IDC_DEFAULT_LIST, m_nSelection);
  if (m_nSelection < 0) m_nSelection = 0;
  m_factory.m_nKind = static_cast<WORD>(m_nSelection);
  m_nWriteConfirmPrompt = IDS_CONFIRM_UI_DEV + static_cast<UINT>(m_nSelection);
}

void C_RQDefaultSettingsDialog::OnOK() {
  SetModified(1);
  UpdateData(true);
  C_CorePciBaseDialog::OnOK();
  // Still modified: declined, or the write failed and said so.
  m_bSet = !IsModified();
}

void C_RQDefaultSettingsDialog::OnDestroy() {
  C_CorePciBaseDialog::OnDestroy();
  // With no title: a title makes the status a busy one, with the hourglass.
  if (m_bSet && GetUiApp()) GetUiApp()->SetStatusMessage("", GetTitle() + ": Default values set to phone.");
}
