#include "network_dialog.h"

#include "app.h"
#include "field_text.h"
#include "resource.h"

#include <uicore/ids.h>

#include <plat/window.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kNetworkTemplate = 300;
constexpr int kMinTime = 1089, kMaxTime = 1090, kControl = 1091, kOperatorName = 1014, kCountryCode = 1092,
              kNetworkCode = 1093;
constexpr std::size_t kCodeChars = 3;
constexpr int kBriskLabel = 1147, kBriskSave = 1145, kBriskLoad = 1146;
// The phone revision whose Brisk Messages can be saved and restored.
constexpr WORD kBriskRevision = 1;

}  // namespace

C_RQNetworkSettingsDialog::C_RQNetworkSettingsDialog(C_RQPCINETWORK& network, HWND parent)
    : C_CorePciBaseDialog(kNetworkTemplate, uicore::wrap(network), parent), m_network(network) {
  m_bReadAtStart = 1;
  // The fields stay, empty, when the read fails: the technician sees what
  // the phone did not give.
  m_bCloseOnStartFailure = 0;
  for (int id : {kMinTime, kMaxTime, kOperatorName, kCountryCode, kNetworkCode})
    OnNotify(id, EN_CHANGE, [this] { SetModified(1); });
  OnNotify(kControl, CBN_SELCHANGE, [this] { SetModified(1); });
}

BOOL C_RQNetworkSettingsDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  if (rpab34en::kTraits.brisk_messages && rpab34en::revision() != kBriskRevision) {
    for (int id : {kBriskLabel, kBriskSave, kBriskLoad}) EnableWindow(GetDlgItem(id), FALSE);
  }
  for (int id : {kMaxTime, kMinTime, kControl, kNetworkCode, kCountryCode, kOperatorName}) UseFieldFont(id);
  return result;
}

void C_RQNetworkSettingsDialog::ReadFromPhone() {
  // The read fills the search times and the control first, the operator
  // second, and stops at the first failure; marks no field can hold after
  // a good read tell afterwards which of the two came.
  m_network.m_nControl = 0;
  m_network.m_szCountryCode[0] = '\0';
  C_CorePciBaseDialog::ReadFromPhone();
  m_bNspsRead = rpab34en::control_index(m_network.m_nControl) >= 0;
  m_bOperatorRead = m_network.m_szCountryCode[0] != '\0';
}

void C_RQNetworkSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  if (!dx.Saving()) {
    HWND list = GetDlgItem(kControl);
    if (!m_bListFilled) {
      for (const char* text : rpab34en::kKeyControls) SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      m_bListFilled = true;
    }
    m_nControl = rpab34en::control_index(m_network.m_nControl);
    m_nMinTime = m_network.m_nMinTime;
    m_nMaxTime = m_network.m_nMaxTime;
    m_strOperatorName = m_network.m_szOperatorName;
    m_strCountryCode = m_network.m_szCountryCode;
    m_strNetworkCode = m_network.m_szNetworkCode;
  }
  dx.ComboIndex(kControl, m_nControl);
  dx.Text(kMaxTime, m_nMaxTime);
  dx.MinMaxInt(m_nMaxTime, rpab34en::kMaxTimeLow, rpab34en::kMaxTimeHigh);
  dx.Text(kMinTime, m_nMinTime);
  dx.MinMaxInt(m_nMinTime, 0, static_cast<long>(m_nMaxTime) - 1);
  // The codes' fields hold three characters: more is not cut silently.
  dx.Text(kCountryCode, m_strCountryCode);
  dx.MaxChars(m_strCountryCode, kCodeChars);
  dx.Text(kNetworkCode, m_strNetworkCode);
  dx.MaxChars(m_strNetworkCode, kCodeChars);
  dx.Text(kOperatorName, m_strOperatorName);
  const WORD name_max = m_network.GETOPERATORNAMEMAXLEN();
  dx.MaxChars(m_strOperatorName, name_max);
  if (dx.Saving()) {
    m_network.m_nMinTime = static_cast<WORD>(m_nMinTime);
    m_network.m_nMaxTime = static_cast<WORD>(m_nMaxTime);
    m_network.m_nControl = static_cast<WORD>(rpab34en::kKeyControlFirst + std::max(m_nControl, 0));
    rpab34en::store_text(m_network.m_szOperatorName, m_strOperatorName, name_max);
    rpab34en::store_text(m_network.m_szCountryCode, m_strCountryCode, kCodeChars);
    rpab34en::store_text(m_network.m_szNetworkCode, m_strNetworkCode, kCodeChars);
  }
}

void C_RQNetworkSettingsDialog::WriteToPhone() {
  // A write sends the search times and the operator together: after a read
  // that did not give both, it would put fields never read on the phone.
  if (!m_bNspsRead || !m_bOperatorRead) {
    GetUiApp()->PromptError(uicore::kStrWriteFailed, GetTitle(), uicore::kStrReadFailed);
    return;
  }
  C_CorePciBaseDialog::WriteToPhone();
}

namespace rpab34en {

void add_network_command(C_RQUiDllWin& window, NetworkDialogRows rows) {
  window.OnCommand(ID_NETWORK_SETTINGS, [rows] {
    C_RQPCINETWORK network;
    C_RQNetworkSettingsDialog dialog(network, nullptr);
    if (rows) rows(dialog);
    dialog.DoModal();
  });
}

}  // namespace rpab34en
