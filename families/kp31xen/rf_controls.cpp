/*
 * Lets a technician set the phone's transmitter and receiver by hand and keep the settings as
 * defaults. The RF object holds the state: a loading exchange copies it into the fields and
 * enables those that suit the current mode, and a saving one checks the ranges and passes the
 * fields back. The front end box and the AGC dB field reach the object at once, without waiting
 * for a save. Saving and loading defaults walk one table of keys with getters and setters, so both
 * cover the same values.
 */
#include "rf_controls.h"

#include "app.h"
#include "resource.h"
#include "rf_defaults.h"
#include "tuning_common.h"

#include <uicore/ini_file.h>

#include <plat/window.h>

#include <cstdio>

namespace {

// The absolute AGC is shown with this offset (0 to 1023 for -512 to 511).
constexpr int kAgcAbsOffset = 512;
// The order matters: m_nTxDataType passes between the dialog and the RF object without conversion,
// so a position here is the data type itself.
constexpr const char* kDataTypes[] = {"Rand", "Cont0", "Cont1"};

// Gives six decimals: 902.4 becomes "902.400000".
std::string frequency(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%4.6f", mhz);
  return text;
}

void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

bool dual_band() { return std::string(kp31xen::app().Main().GETPHONEDESIGNATOR()) == kp31xen::kDualBand; }

}  // namespace

C_RfControlsDialog::C_RfControlsDialog(C_31XPCIRF& rf, HWND parent)
    : C_CoreQuickTestingDialog(IDD_RF_CONTROLS, uicore::wrap(rf), parent), m_rf(rf) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
  OnCommand(IDC_RF_FRONT_END, [this] {
    // The new setting goes to the object first, because the reload that follows takes its fields
    // from there.
    m_rf.SETAGCFRONTEND(IsDlgButtonChecked(hwnd_, IDC_RF_FRONT_END) == BST_CHECKED);
    UpdateData(false);
  });
  OnNotify(IDC_RF_AGC_DB, EN_UPDATE, [this] { OnAgcDbChanged(); });
}

BOOL C_RfControlsDialog::OnInitDialog() {
  // The entries are added before the base starts up, so that a selection made during its start
  // finds them.
  for (const char* t : kDataTypes) SendDlgItemMessage(IDC_RF_DATA_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  const BOOL result = C_CoreQuickTestingDialog::OnInitDialog();
  UseFixedFont(IDC_RF_AGC_ABS);
  return result;
}

// The phone is left receiving before the test ends, as the write passes the
// list's power level to the record again and the test's end must have the
// last word on it.
void C_RfControlsDialog::OnDestroy() {
  LeaveReceiving([this] { return m_rf.ISTX() != 0; }, [this] { m_rf.SETTX(0); });
  C_CoreQuickTestingDialog::OnDestroy();
}

// The base level is tested first, so a level that is both base and test is named "BASE". Other
// levels are padded to two places, level 5 giving " 5"; the buffer has room for the five digits of
// the largest WORD.
std::string C_RfControlsDialog::PowerLevelName(WORD index) {
  const WORD level = m_rf.CONVERTINDEXTOTXPOWERLEVEL(index);
  if (level == m_rf.GETTXPOWERLEVELBASE()) return "BASE";
  if (level == m_rf.GETTXPOWERLEVELTEST()) return "TEST";
  char text[8];
  std::snprintf(text, sizeof text, "%2d", level);
  return text;
}

void C_RfControlsDialog::LoadFromRf() {
  HWND levels = GetDlgItem(IDC_RF_POWER_LEVEL);
  // This runs at each loading exchange, so the list is filled only while it is empty; otherwise
  // its entries would be repeated.
  if (SendMessage(levels, CB_GETCOUNT, 0, 0) == 0) {
    for (WORD i = 0; i < m_rf.GETTXPOWERLEVELCOUNT(); ++i) {
      const std::string name = PowerLevelName(i);
      SendMessage(levels, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
  }
  const bool tx = m_rf.ISTX() != 0;
  check(hwnd_, IDC_RF_TX, tx);
  check(hwnd_, IDC_RF_RX, !tx);
  // The transmitter always bursts, whatever the stored continuous flag.
  const bool continuous = !tx && m_rf.ISCONTMODE();
  check(hwnd_, IDC_RF_CONTINUOUS, continuous);
  check(hwnd_, IDC_RF_BURST, !continuous);
  // The field holds a position in the list, not a level. PassToRf converts it back with
  // CONVERTINDEXTOTXPOWERLEVEL.
  m_nPowerLevel = m_rf.GETTXPOWERLEVELINDEX(m_rf.GETTXPOWERLEVEL());
  m_nTxDataType = m_rf.GETTXDATATYPE();
  m_nContChannel = m_rf.GETCONTMODECHANNEL();
  m_nChannel = m_rf.GETCHANNEL();
  m_nMonChannel = m_rf.GETMONITORINGCHANNEL();
  // The three frequencies follow the current direction, so the same channel number shows another
  // value after a switch between transmitting and receiving.
  auto freq = [this, tx](WORD channel) {
    return frequency(tx ? m_rf.GETTXFREQUENCY(channel) : m_rf.GETRXFREQUENCY(channel));
  };
  m_strChannelFreq = freq(static_cast<WORD>(m_nChannel));
  m_strMonitoringFreq = freq(static_cast<WORD>(m_nMonChannel));
  m_strContModeFreq = freq(static_cast<WORD>(m_nContChannel));
  m_nAgcDb = m_rf.GETAGCDBVALUE();
  m_nAgcAbs = m_rf.GETAGCABSVALUE();
  m_bFrontEnd = m_rf.GETAGCFRONTEND() ? 1 : 0;
  // The cast reads the value as signed sixteen bits, so 65535 is shown as -1.
  m_nAfc = static_cast<short>(m_rf.GETAFCVALUE());
}

// A row gives a field's state for transmitting, receiving continuously and receiving in bursts,
// and one column applies at a time. The channel field, for instance, is open while transmitting or
// receiving in bursts, but closed in continuous reception. The continuous channel is the exception
// while transmitting: it follows the stored continuous flag, although the box itself then shows
// burst.
void C_RfControlsDialog::EnableByState() {
  const bool tx = m_rf.ISTX() != 0;
  const bool continuous = m_rf.ISCONTMODE() != 0;
  struct Row {
    int id;
    bool tx, rx_continuous, rx_burst;
  } rows[] = {
      {IDC_RF_DATA_TYPE, true, false, false},  {IDC_RF_POWER_LEVEL, true, false, false},
      {IDC_RF_CHANNEL, true, false, true},     {IDC_RF_CONT_CHANNEL, continuous, true, false},
      {IDC_RF_CONTINUOUS, false, true, true},  {IDC_RF_MON_CHANNEL, false, false, true},
      {IDC_RF_AGC_ABS, false, true, false},    {IDC_RF_AGC_DB, false, true, false},
      {IDC_RF_AFC, false, true, false},        {IDC_RF_FRONT_END, false, true, false},
  };
  for (const Row& r : rows) {
    const bool on = tx ? r.tx : (continuous ? r.rx_continuous : r.rx_burst);
    EnableWindow(GetDlgItem(r.id), on ? TRUE : FALSE);
  }
}

// The fields are loaded before the base exchange and enabled after it. On saving, PassToRf comes
// last, once the values have been read from the controls and gone through their range checks.
void C_RfControlsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) LoadFromRf();
  C_CoreQuickTestingDialog::DoDataExchange(dx);
  if (!dx.Saving()) EnableByState();
  dx.Check(IDC_RF_FRONT_END, m_bFrontEnd);
  dx.Text(IDC_RF_AFC, m_nAfc);
  dx.MinMaxInt(m_nAfc, m_rf.GETAFCVALUEMIN(), m_rf.GETAFCVALUEMAX());
  dx.Text(IDC_RF_AGC_ABS, m_nAgcAbs);
  // Only the limits are shifted here: -512 + 512 gives 0 and 511 + 512 gives 1023. The value
  // itself is taken from the RF object and passed back as it is shown.
  dx.MinMaxInt(m_nAgcAbs, m_rf.GETAGCABSVALUEMIN() + kAgcAbsOffset, m_rf.GETAGCABSVALUEMAX() + kAgcAbsOffset);
  dx.Text(IDC_RF_AGC_DB, m_nAgcDb);
  dx.MinMaxInt(m_nAgcDb, m_rf.GETAGCDBVALUEMIN(), m_rf.GETAGCDBVALUEMAX());
  // The pairs hold pointers so that a saving exchange writes into the members themselves; the
  // three channels share the same limits.
  for (auto [id, value] : {std::pair{IDC_RF_CHANNEL, &m_nChannel}, std::pair{IDC_RF_CONT_CHANNEL, &m_nContChannel},
                           std::pair{IDC_RF_MON_CHANNEL, &m_nMonChannel}}) {
    dx.Text(id, *value);
    dx.MinMaxInt(static_cast<long>(*value), m_rf.GETCHANNELMIN(), m_rf.GETCHANNELMAX());
  }
  if (dx.Saving()) PassToRf();
}

void C_RfControlsDialog::PassToRf() {
  m_rf.SETTX(IsDlgButtonChecked(hwnd_, IDC_RF_TX) == BST_CHECKED);
  m_rf.SETCONTMODE(IsDlgButtonChecked(hwnd_, IDC_RF_CONTINUOUS) == BST_CHECKED);
  m_rf.SETCHANNEL(static_cast<WORD>(m_nChannel));
  m_rf.SETCONTMODECHANNEL(static_cast<WORD>(m_nContChannel));
  m_rf.SETMONITORINGCHANNEL(static_cast<WORD>(m_nMonChannel));
  // Setting the dB value can change the absolute one, which is why OnAgcDbChanged reads it back.
  // The absolute value is therefore set afterwards, so that the one in its field is what remains.
  m_rf.SETAGCDBVALUE(static_cast<short>(m_nAgcDb));
  m_rf.SETAGCABSVALUE(static_cast<WORD>(m_nAgcAbs));
  m_rf.SETAFCVALUE(static_cast<WORD>(m_nAfc));
  m_rf.SETTXDATATYPE(static_cast<WORD>(m_nTxDataType));
  m_rf.SETTXPOWERLEVEL(m_rf.CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nPowerLevel)));
}

// Follows the typing in the dB field: the object converts the value and the absolute field shows
// the result. Only that other field is rewritten, so the text being typed is left alone.
// GetDlgItemInt gives 0 for an empty or non-numeric text, which is then the value used.
void C_RfControlsDialog::OnAgcDbChanged() {
  BOOL translated = FALSE;
  m_nAgcDb = static_cast<int>(GetDlgItemInt(hwnd_, IDC_RF_AGC_DB, &translated, TRUE));
  m_rf.SETAGCDBVALUE(static_cast<short>(m_nAgcDb));
  m_nAgcAbs = m_rf.GETAGCABSVALUE();
  SetDlgItemInt(hwnd_, IDC_RF_AGC_ABS, static_cast<UINT>(m_nAgcAbs), TRUE);
}

// Runs `use` over the defaults of the phone's section that apply to it;
// nothing for a dual-band phone on another band.
template <typename F>
void for_each_default(F use) {
  std::string section;
  if (!kp31xen::rf_section(&section)) return;
  C_COREINIFILE vardo(GetUiApp()->ProfileName().c_str());
  const bool rtd2 = dual_band();
  for (const kp31xen::RfDefault& d : kp31xen::kRfDefaults) {
    // Entries marked for dual-band phones are skipped on other phones, both when saving and when
    // loading.
    if (!d.dual_band_only || rtd2) use(vardo, section.c_str(), d);
  }
}

void C_RfControlsDialog::SaveDefaults() {
  std::string section;
  kp31xen::IntKeys keys;
  for_each_default([&](C_COREINIFILE&, const char* name, const kp31xen::RfDefault& d) {
    // The section name is copied because its characters belong to a string inside
    // for_each_default, which is gone by the time save_defaults is called.
    section = name;
    keys.emplace_back(d.key, static_cast<short>(d.get(m_rf)));
  });
  // No keys were collected if no section applies, and then nothing is written.
  if (!keys.empty()) kp31xen::save_defaults(section, keys, GetTitle());
}

// Each key with the RF object's value as its default: nothing goes to the
// phone, the fields show the values at the next exchange.
void C_RfControlsDialog::LoadDefaults() {
  for_each_default([this](C_COREINIFILE& vardo, const char* section, const kp31xen::RfDefault& d) {
    // A missing key yields the object's current value, which is set again, so a partly filled
    // section changes only the settings it names.
    d.set(m_rf, vardo.GETPROFILEINT(section, d.key, static_cast<short>(d.get(m_rf))));
  });
}
