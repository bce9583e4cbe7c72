// Quick Testing and the Quick Info window of the KP270 phones: the RF state
// without an adjustable AFC, and power level lists without a base level
// (the base level of these phones is their test level).
#include "app.h"
#include "frame.h"
#include "kp270_dialogs.h"
#include "kp270_lists.h"
#include "kp270_texts.h"

#include <uicore/ini_file.h>

#include <plat/window.h>

#include <cstdio>

namespace {

constexpr UINT kQuickTesting = 110;
constexpr int kTxDataType = 1022, kPowerLevel = 1020, kAfcEdit = 1026, kAfcLabel = 1078, kAgc = 1025;
constexpr int kChannel = 1079, kContModeChannel = 1048, kMonitoringChannel = 1024;
constexpr int kChannelFreq = 1059, kContModeFreq = 1058, kMonitoringFreq = 1060;
constexpr int kTx = 1086, kRx = 1087, kBurst = 1088, kContinuous = 1089;
constexpr int kInfoList = 1083;
constexpr const char* kDataTypes[] = {"Rand", "Cont0", "Cont1"};
// A multiple of kAgcStep (27 * 3), so the saving pass of the dialog leaves this default unrounded.
constexpr WORD kDefaultAgc = 81;
constexpr WORD kMaxDataType = 2;
// The AGC steps by 3 dB.
constexpr int kAgcStep = 3;

// Six decimals whatever the size: 890.2 becomes 890.200000. The width of 4 adds no padding, since
// the point and the decimals alone exceed it.
std::string frequency(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%4.6f", mhz);
  return text;
}

// The value is exchanged first and its range tested second, so on saving the test sees what was
// just taken from the control.
void exchange_int(plat::fw::DataExchange& dx, int id, int& value, long min, long max) {
  dx.Text(id, value);
  dx.MinMaxInt(value, min, max);
}

// SaveDefaults and LoadDefaults both take their section name from here; changing it cuts off the
// defaults already stored under the old name.
std::string rf_defaults_section() { return rp258en::rf_section(rp258en::app().Main().GETPHONETYPESTRING()); }

}  // namespace

// ---- Quick Testing ----

C_270QuickTestingDialog::C_270QuickTestingDialog(C_270PCIRF& rf, HWND parent)
    : C_CoreQuickTestingDialog(kQuickTesting, uicore::wrap(rf), parent), m_rf(rf) {
  m_bLocalModeNeeded = 1;
}

// The list position is converted to a power level first, since positions and levels are numbered
// separately.
std::string C_270QuickTestingDialog::GetLevelText(int index) {
  return rp258en::kp270::level_text(m_rf.CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(index)),
                                    m_rf.GETTXPOWERLEVELTEST());
}

// The data types are added before the final UpdateData, so that the selection it makes finds its
// entry. The base call goes straight to C_CorePciBaseDialog and passes over
// C_CoreQuickTestingDialog.
BOOL C_270QuickTestingDialog::OnInitDialog() {
  HWND types = GetDlgItem(kTxDataType);
  if (SendMessage(types, CB_GETCOUNT, 0, 0) == 0)
    for (const char* t : kDataTypes) SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // The common start (local mode on demand); stored defaults are not loaded.
  C_CorePciBaseDialog::OnInitDialog();
  ShowWindow(GetDlgItem(kAfcEdit), SW_HIDE);
  ShowWindow(GetDlgItem(kAfcLabel), SW_HIDE);
  for (int id : {1060, 1059, 1058, 1020, 1022, 1079, 1024, 1048, 1025}) UseFixedFont(id);
  // Has to come before UpdateData, whose loading pass picks the list entry from the level the RF
  // object holds.
  m_rf.SETTXPOWERLEVEL(m_rf.GETTXPOWERLEVELBASE());
  UpdateData(false);
  return TRUE;
}

// Loading copies the RF object into the members, then the base class and exchange_int show them.
// Saving runs the same exchange first and only then copies the members back into the RF object, so
// the setters at the end see the new input.
void C_270QuickTestingDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    HWND levels = GetDlgItem(kPowerLevel);
    if (SendMessage(levels, CB_GETCOUNT, 0, 0) == 0) {
      // Filled once and in index order, so a list position equals the power level index kept in
      // m_nPowerLevel.
      for (WORD i = 0; i < m_rf.GETTXPOWERLEVELCOUNT(); ++i) {
        const std::string text = GetLevelText(i);
        SendMessage(levels, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
    }
    const bool tx = m_rf.ISTX() != 0;
    CheckRadioButton(hwnd_, kTx, kRx, tx ? kTx : kRx);
    CheckRadioButton(hwnd_, kBurst, kContinuous, m_rf.ISCONTMODE() ? kContinuous : kBurst);
    m_nPowerLevel = m_rf.GETTXPOWERLEVELINDEX();
    m_nTxDataType = m_rf.GETTXDATATYPE();
    m_nContModeChannel = m_rf.GETCONTMODECHANNEL();
    m_nChannel = m_rf.GETCHANNEL();
    m_nMonitoringChannel = m_rf.GETMONITORINGCHANNEL();
    // The direction decides for all three fields: while transmitting a channel shows its TX
    // frequency, otherwise its RX frequency.
    auto freq = [this, tx](WORD ch) { return frequency(tx ? m_rf.GETTXFREQUENCY(ch) : m_rf.GETRXFREQUENCY(ch)); };
    m_strChannelFreq = freq(m_rf.GETCHANNEL());
    m_strMonitoringFreq = freq(m_rf.GETMONITORINGCHANNEL());
    m_strContModeFreq = freq(m_rf.GETCONTMODECHANNEL());
    m_nAgc = m_rf.GETAGCDBVALUE();
    if (C_CoreUiDllWin* window = GetUiWnd()) window->RefreshQuickInfo();
  }
  C_CoreQuickTestingDialog::DoDataExchange(dx);
  exchange_int(dx, kAgc, m_nAgc, m_rf.GETAGCDBVALUEMIN(), m_rf.GETAGCDBVALUEMAX());
  for (auto [id, value] : {std::pair{kChannel, &m_nChannel}, std::pair{kContModeChannel, &m_nContModeChannel},
                           std::pair{kMonitoringChannel, &m_nMonitoringChannel}})
    exchange_int(dx, id, *value, m_rf.GETCHANNELMIN(), m_rf.GETCHANNELMAX());
  if (!dx.Saving()) return;

  // The direction is stored first because the choice between burst and continuous mode below
  // depends on ISTX.
  m_rf.SETTX(IsDlgButtonChecked(hwnd_, kTx) == BST_CHECKED);
  m_rf.SETCONTMODE(!m_rf.ISTX());
  // The transmitter always runs in bursts.
  if (m_rf.ISTX()) CheckRadioButton(hwnd_, kBurst, kContinuous, kBurst);
  // While transmitting, the Burst button has just been checked, so this passes false; while
  // receiving, the user's choice decides.
  m_rf.SETCONTMODE(IsDlgButtonChecked(hwnd_, kBurst) != BST_CHECKED);
  EnableWindow(GetDlgItem(kContinuous), !m_rf.ISTX());
  m_rf.SETCHANNEL(static_cast<WORD>(m_nChannel));
  m_rf.SETCONTMODECHANNEL(static_cast<WORD>(m_nContModeChannel));
  m_rf.SETMONITORINGCHANNEL(static_cast<WORD>(m_nMonitoringChannel));
  m_rf.SETAFCVALUE(m_nAfc);
  // Rounds up to a multiple of 3: 40 leaves a remainder of 1, gains 2 and becomes 42, while 42
  // stays as it is.
  if (m_nAgc % kAgcStep != 0) m_nAgc += kAgcStep - m_nAgc % kAgcStep;
  m_rf.SETAGCDBVALUE(static_cast<WORD>(m_nAgc));
  m_rf.SETTXDATATYPE(static_cast<WORD>(m_nTxDataType));
  // m_nPowerLevel is a list position, so it is turned back into a level here, the reverse of
  // GETTXPOWERLEVELINDEX on loading.
  m_rf.SETTXPOWERLEVEL(m_rf.CONVERTINDEXTOTXPOWERLEVEL(static_cast<WORD>(m_nPowerLevel)));
}

void C_270QuickTestingDialog::OnDestroy() {
  C_CorePciBaseDialog::OnDestroy();
  // Closing leaves the phone receiving.
  if (m_rf.ISTX()) {
    // Receiving is chosen through the radio button because the saving pass of DoDataExchange takes
    // the direction from that button and would overwrite one set in the RF object alone.
    CheckRadioButton(hwnd_, kTx, kRx, kRx);
    WriteToPhone();
  }
}

// Stores what the RF object holds, not what the fields show: input that no saving pass has taken
// over yet is not included. PowerLevel is stored as a level, not as a list position. The key names
// must match those in LoadDefaults.
void C_270QuickTestingDialog::SaveDefaults() {
  C_COREINIFILE vardo(GetUiApp()->ProfileName().c_str());
  const std::string section = rf_defaults_section();
  const std::pair<const char*, WORD> keys[] = {
      {"Channel", m_rf.GETCHANNEL()},    {"ContModeChannel", m_rf.GETCONTMODECHANNEL()},
      {"MonitoringChannel", m_rf.GETMONITORINGCHANNEL()}, {"AGC", m_rf.GETAGCDBVALUE()},
      {"DataType", m_rf.GETTXDATATYPE()}, {"PowerLevel", m_rf.GETTXPOWERLEVEL()},
  };
  for (const auto& [key, value] : keys) vardo.SETPROFILEINT(section.c_str(), key, static_cast<short>(value));
}

// Fills only the RF object; the fields show the result after the next loading pass. Stored values
// are checked before use, because the profile can hold numbers that do not suit this phone type.
void C_270QuickTestingDialog::LoadDefaults() {
  C_COREINIFILE vardo(GetUiApp()->ProfileName().c_str());
  const std::string section = rf_defaults_section();
  const bool gsm = rp258en::app().Main().GETCELLULARTYPE() == 1;
  const rp258en::RfStart start = rp258en::rf_start(rp258en::app().Main().GETCELLULARTYPE());
  const WORD channel = start.channel;
  // The value passes through short and back to WORD without loss: 40000 is handled as -25536 and
  // returns as 40000.
  auto read = [&](const char* key, WORD def) {
    return static_cast<WORD>(vardo.GETPROFILEINT(section.c_str(), key, static_cast<short>(def)));
  };
  auto in_channels = [&](WORD v) { return v >= m_rf.GETCHANNELMIN() && v <= m_rf.GETCHANNELMAX() ? v : channel; };
  m_rf.SETCHANNEL(in_channels(read("Channel", channel)));
  m_rf.SETCONTMODECHANNEL(in_channels(read("ContModeChannel", channel)));
  m_rf.SETMONITORINGCHANNEL(in_channels(read("MonitoringChannel", channel)));
  // Two fallbacks: a missing key gives 81, while a value outside the limits leaves the AGC the RF
  // object already has.
  const WORD agc = read("AGC", kDefaultAgc);
  m_rf.SETAGCDBVALUE(agc >= m_rf.GETAGCDBVALUEMIN() && agc <= m_rf.GETAGCDBVALUEMAX() ? agc : m_rf.GETAGCDBVALUE());
  const WORD type = read("DataType", m_rf.GETTXDATATYPE());
  m_rf.SETTXDATATYPE(type <= kMaxDataType ? type : m_rf.GETTXDATATYPE());
  // Read as a short without the cast to WORD, so a negative entry reaches stored_power_level as
  // negative and not as a large level.
  const short level = vardo.GETPROFILEINT(section.c_str(), "PowerLevel", static_cast<short>(start.power_level));
  m_rf.SETTXPOWERLEVEL(rp258en::kp270::stored_power_level(level, m_rf.GETTXPOWERLEVELMIN(),
                                                          m_rf.GETTXPOWERLEVELMAX(), m_rf.GETTXPOWERLEVELTEST(),
                                                          gsm));
}

// ---- Quick Info ----

C_270QuickInfoDialog::C_270QuickInfoDialog(C_270PCIRF& rf, HWND parent) : C_CoreQuickInfoDialog(parent), m_rf(rf) {}

// Each loading pass rebuilds the title and the list, so the window follows a change of local mode
// at its next refresh. In local mode the lines come from the RF object, otherwise from the main
// object.
void C_270QuickInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    C_270PCIMAIN& main = rp258en::app().Main();
    const bool local = main.ISLOCALMODE() != 0;
    SetWindowText(hwnd_, local ? "RF Information" : "Quick Info");
    HWND list = dx.Control(kInfoList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const auto& line : local ? rp258en::kp270::rf_information(m_rf) : rp258en::kp270::phone_summary(main)) {
      const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text.c_str()));
      // LB_SETSEL works on multiple-selection lists only, so the list in the template must be one;
      // several lines can then be marked at once.
      if (line.marked) SendMessage(list, LB_SETSEL, TRUE, at);
    }
  }
  C_CoreQuickInfoDialog::DoDataExchange(dx);
}
