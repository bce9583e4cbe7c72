// Quick Testing: the technician sets the unit, the mode, the power level,
// the channels, AGC, AFC and the antenna path; each radio click and each
// Apply sends the whole RF state, and closing leaves the phone receiving.
#include "quick_testing.h"

#include "app.h"
#include "quick_testing_ids.h"
#include "resource.h"
#include "rf_defaults.h"

#include <uicore/ids.h>

#include <plat/window.h>

namespace {

void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

template <std::size_t N>
void fill(HWND combo, const char* const (&entries)[N]) {
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (const char* entry : entries) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
}

}  // namespace

C_RQQuickTestingDialog::C_RQQuickTestingDialog(C_RQPCIRF& rf, HWND parent)
    : C_CoreQuickTestingDialog(IDD_QUICK_TESTING, uicore::wrap(rf), parent), m_rf(rf) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
}

bool C_RQQuickTestingDialog::HasAgc() const { return rpab34en::project() != rpab34en::kTraits.no_agc_project; }

std::string C_RQQuickTestingDialog::GetLevelText(WORD index) {
  return rpab34en::power_level_text(m_rf.CONVERTINDEXTOTXPOWERLEVEL(index), m_rf.GETTXPOWERLEVELBASE(),
                                    m_rf.GETTXPOWERLEVELTEST());
}

BOOL C_RQQuickTestingDialog::OnInitDialog() {
  // The lists hold their entries before the first exchange selects one.
  fill(GetDlgItem(IDC_QT_DATA_TYPE), rpab34en::kTxDataTypes);
  fill(GetDlgItem(IDC_QT_ANTENNA_PATH), rpab34en::kAntennaPaths);
  const BOOL result = C_CoreQuickTestingDialog::OnInitDialog();
  UseFixedFont(IDC_QT_ANTENNA_PATH);
  if (!HasAgc()) {
    // The exchange leaves the AGC edit alone on these phones.
    EnableWindow(GetDlgItem(IDC_QT_AGC_LABEL), FALSE);
    SetDlgItemText(hwnd_, IDC_QT_AGC, "---");
    EnableWindow(GetDlgItem(IDC_QT_AGC), FALSE);
  }
  return result;
}

void C_RQQuickTestingDialog::OnDestroy() {
  C_CoreQuickTestingDialog::OnDestroy();
  LeaveReceiving([this] { return m_rf.ISTX() != 0; }, [this] { m_rf.SETTX(0); });
}

void C_RQQuickTestingDialog::LoadFromRf() {
  ShowRf(m_rf, [this](WORD index) { return GetLevelText(index); });
  m_nContChannel = m_rf.GETCONTMODECHANNEL();
  m_nChannel = m_rf.GETCHANNEL();
  m_nMonChannel = m_rf.GETMONITORINGCHANNEL();
  m_nAgc = m_rf.GETAGCDBVALUE();
  m_nAfc = m_rf.GETAFCVALUE();
  m_nAntennaPath = m_rf.GETANTENNAPATH();
}

void C_RQQuickTestingDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) LoadFromRf();
  C_CoreQuickTestingDialog::DoDataExchange(dx);
  dx.ComboIndex(IDC_QT_ANTENNA_PATH, m_nAntennaPath);
  dx.Text(IDC_QT_AFC, m_nAfc);
  dx.MinMaxInt(m_nAfc, m_rf.GETAFCVALUEMIN(), m_rf.GETAFCVALUEMAX());
  if (HasAgc()) {
    dx.Text(IDC_QT_AGC, m_nAgc);
    const rpab34en::AgcRange range =
        rpab34en::agc_range(rpab34en::kTraits, m_rf.GETAGCDBVALUEMIN(), m_rf.GETAGCDBVALUEMAX());
    dx.MinMaxInt(m_nAgc, range.min, range.max);
    // The RF object refuses a value past its band's readings; saying so
    // here keeps the entry from being dropped without a word.
    dx.MinMaxInt(m_nAgc, m_rf.GETAGCDBVALUEMIN(), m_rf.GETAGCDBVALUEMAX());
  }
  for (auto [id, value] : {std::pair{IDC_QT_CHANNEL, &m_nChannel}, std::pair{IDC_QT_CONT_CHANNEL, &m_nContChannel},
                           std::pair{IDC_QT_MON_CHANNEL, &m_nMonChannel}}) {
    dx.Text(id, *value);
    dx.MinMaxInt(static_cast<long>(*value), m_rf.GETCHANNELMIN(), m_rf.GETCHANNELMAX());
  }
  if (dx.Saving()) PassToRf();
  EnableWindow(GetDlgItem(IDC_QT_ANTENNA_PATH), rpab34en::has_antenna_path(rpab34en::project()) ? TRUE : FALSE);
}

void C_RQQuickTestingDialog::PassToRf() {
  const rpab34en::RadioChoice choice =
      rpab34en::radio_choice(checked(hwnd_, IDC_QT_TX), checked(hwnd_, IDC_QT_BURST));
  m_rf.SETTX(choice.tx);
  if (choice.tx) {
    check(hwnd_, IDC_QT_BURST, true);
    check(hwnd_, IDC_QT_CONTINUOUS, false);
  }
  m_rf.SETCONTMODE(choice.cont);
  EnableWindow(GetDlgItem(IDC_QT_CONTINUOUS), m_rf.ISTX() ? FALSE : TRUE);
  m_rf.SETCHANNEL(static_cast<WORD>(m_nChannel));
  m_rf.SETCONTMODECHANNEL(static_cast<WORD>(m_nContChannel));
  m_rf.SETMONITORINGCHANNEL(static_cast<WORD>(m_nMonChannel));
  m_rf.SETAFCVALUE(static_cast<short>(m_nAfc));
  m_rf.SETAGCDBVALUE(static_cast<WORD>(m_nAgc));
  if (m_nTxDataType >= 0) m_rf.SETTXDATATYPE(static_cast<WORD>(m_nTxDataType));
  // No entry chosen (a stored level the list does not hold): the level
  // stays, rather than one made from index -1.
  if (m_nPowerLevel >= 0) m_rf.SETTXPOWERLEVEL(m_rf.CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nPowerLevel)));
  if (m_nAntennaPath >= 0) m_rf.SETANTENNAPATH(static_cast<WORD>(m_nAntennaPath));
}

void C_RQQuickTestingDialog::SaveDefaults() {
  if (!rpab34en::save_rf_defaults(m_rf, GetUiApp()->ProfileName().c_str()))
    GetUiApp()->PromptError(uicore::kStrSaveFileFailed, GetTitle(), uicore::kStrFileError);
}

// Nothing goes to the phone: the fields show the values at the next exchange.
void C_RQQuickTestingDialog::LoadDefaults() {
  rpab34en::load_rf_defaults(m_rf, GetUiApp()->ProfileName().c_str());
}

namespace rpab34en {

void add_quick_testing_command(C_RQUiDllWin& window) {
  window.OnCommand(ID_QUICK_TESTING, [&window] {
    C_RQQuickTestingDialog dialog(window.RfObject(), nullptr);
    dialog.DoModal();
  });
}

}  // namespace rpab34en
