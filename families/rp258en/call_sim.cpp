// Call simulation: the phone in a simulated call on a traffic channel and
// six monitoring channels, with per-phone-type defaults in VARDO.INI.
#include "app.h"
#include "dialogs.h"
#include "files/defaults.h"
#include "frame.h"

#include <uicore/dialog.h>
#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <string>
#include <vector>

namespace {

constexpr int kApply = 1009;
// Indexed by monitoring channel, from 0. The ids do not run in order: index 0 is edit 1021, index
// 1 is 1016 and index 5 is 1020.
constexpr int kMonitoringEdits[6] = {1021, 1016, 1017, 1018, 1019, 1020};

}  // namespace

C_WCallSimDialog::C_WCallSimDialog(C_WPCICALLSIM& call, C_WPCIRF& rf, HWND parent)
    : C_CoreCallSimDialog(uicore::wrap(call), parent), m_call(call), m_rf(rf) {
  m_bLocalModeNeeded = 1;
  OnCommand(kApply, [this] { WriteToPhone(); });
}

// SaveDefaults and LoadDefaults both go through this name, so values stored for one phone type are
// read back for that type only.
std::string C_WCallSimDialog::Section() const {
  return std::string(rp258en::app().Main().GETPHONETYPESTRING()) + "CALLSIM";
}

void C_WCallSimDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // Pointers to the six separate members let the loops below use the same index k for the member,
  // the edit and the control object's channel.
  unsigned* monitoring[6] = {&m_nChannel1, &m_nChannel2, &m_nChannel3, &m_nChannel4, &m_nChannel5, &m_nChannel6};
  if (!dx.Saving()) {
    m_nTxPowerLevel = m_rf.GETTXPOWERLEVEL();
    m_nChannel = m_rf.GETCHANNEL();
    for (WORD k = 0; k < 6; ++k) *monitoring[k] = m_call.GETMONITORINGCHANNEL(k);
  }
  C_CoreCallSimDialog::DoDataExchange(dx);
  // Only the range of the levels is typed in: the base and test levels are
  // not offered here.
  dx.Text(1013, m_nTxPowerLevel);
  dx.MinMaxInt(m_nTxPowerLevel, m_rf.GETTXPOWERLEVELMIN(), m_rf.GETTXPOWERLEVELMAX());
  // The traffic channel and the monitoring channels share one pair of limits, taken from the RF
  // object.
  const long low = m_rf.GETCHANNELMIN(), high = m_rf.GETCHANNELMAX();
  dx.Text(1023, m_nChannel);
  dx.MinMaxInt(m_nChannel, low, high);
  for (int k = 0; k < 6; ++k) {
    dx.Text(kMonitoringEdits[k], *monitoring[k]);
    dx.MinMaxInt(*monitoring[k], low, high);
  }
  // The setters wait until all eight edits have been exchanged and given their ranges.
  if (dx.Saving()) {
    m_rf.SETTXPOWERLEVEL(static_cast<WORD>(m_nTxPowerLevel));
    m_rf.SETCHANNEL(static_cast<WORD>(m_nChannel));
    for (WORD k = 0; k < 6; ++k) m_call.SETMONITORINGCHANNEL(k, static_cast<WORD>(*monitoring[k]));
  }
}

void C_WCallSimDialog::SaveDefaults() {
  static constexpr const char* kMonitoring[6] = {"MonChannel1", "MonChannel2", "MonChannel3",
                                                 "MonChannel4", "MonChannel5", "MonChannel6"};
  // The values come from the control objects, not from the edits. A channel above 32767 turns
  // negative as a short, and the loader's cast to WORD turns it back: 40000 is stored as -25536.
  std::vector<rq::files::DefaultValue> values = {{"Channel", static_cast<short>(m_rf.GETCHANNEL())}};
  for (WORD k = 0; k < 6; ++k) values.push_back({kMonitoring[k], static_cast<short>(m_call.GETMONITORINGCHANNEL(k))});
  values.push_back({"PowerLevel", static_cast<short>(m_rf.GETTXPOWERLEVEL())});
  if (!rq::files::save_defaults(GetUiApp()->ProfileName().c_str(), Section(), values))
    GetUiApp()->PromptError(uicore::kStrSaveFileFailed, GetTitle(), uicore::kStrFileError);
}

// Fills the control objects only; the edits show the values at the next exchange that loads.
void C_WCallSimDialog::LoadDefaults() {
  C_COREINIFILE vardo(GetUiApp()->ProfileName().c_str());
  const std::string section = Section();
  // The loader tests each key against m_rf's limits and puts a start value in place of a bad one,
  // so the results go to the setters without another test.
  const rp258en::CallSimValues v = rp258en::load_call_sim_defaults(
      m_rf, rp258en::rf_start(rp258en::app().Main().GETCELLULARTYPE()),
      [&](const char* key, short def) { return vardo.GETPROFILEINT(section.c_str(), key, def); });
  m_rf.SETCHANNEL(v.channel);
  for (WORD k = 0; k < 6; ++k) m_call.SETMONITORINGCHANNEL(k, v.monitoring[k]);
  m_rf.SETTXPOWERLEVEL(v.power_level);
}

// The defaults must be loaded before the level is compared, since the loader accepts the test
// level as a valid PowerLevel. Channels and level set earlier in the objects are overwritten here.
BOOL C_WCallSimDialog::SetTestOn() {
  C_CoreMessageDialog starting(hwnd_, "Call Simulation", "Starting call simulation.");
  LoadDefaults();
  // The call cannot start on the test level: it starts at the lowest one.
  if (m_rf.GETTXPOWERLEVEL() == m_rf.GETTXPOWERLEVELTEST()) m_rf.SETTXPOWERLEVEL(m_rf.GETTXPOWERLEVELMIN());
  return C_CoreCallSimDialog::SetTestOn();
}
