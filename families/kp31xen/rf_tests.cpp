/*
 * Connects two core test dialogs to the phone library's call simulation and noise sensitivity
 * objects. The call simulation moves eight words between the edits, the library object and
 * VARDO.INI, all through Value(), which gives the place of each word. The noise dialog asks for
 * the signal generator to be set before it starts, then turns the measured values into text on
 * each loading exchange. Both look up the RF object through the window when they need it, and both
 * have a fallback when there is none.
 */
#include "rf_tests.h"

#include "rf_rules.h"
#include "tuning_common.h"
#include "tuning_ids.h"

#include <plat/window.h>

namespace {

constexpr const char* kCallSimSection = "CALLSIM";
constexpr const char* kCallSimKeys[] = {"Channel",     "MonChannel1", "MonChannel2", "MonChannel3",
                                        "MonChannel4", "MonChannel5", "MonChannel6", "PowerLevel"};

C_31XPCIRF* rf_object() { return kp31xen::window() ? kp31xen::window()->Rf() : nullptr; }

}  // namespace

// ---- Call simulation ----

C_CallSimDialog::C_CallSimDialog(C_31XPCICALLSIM& call, HWND parent)
    : C_CoreCallSimDialog(uicore::wrap(call), parent), m_call(call) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
}

// Key 0 is the channel, 7 the power level and 1 to 6 the monitoring channels, so key 3 gives
// m_nMonitoring[2]. The channel and power level are pointers held by the call object and may be
// null, which callers must check.
WORD* C_CallSimDialog::Value(int key) {
  if (key == 0) return m_call.m_pnChannel;
  if (key == 7) return m_call.m_pnPowerLevel;
  return &m_call.m_nMonitoring[key - 1];
}

void C_CallSimDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // The dialog's values in the edit order: power level, channel, monitoring 1 to 6.
  unsigned* values[] = {&m_nTxPowerLevel, &m_nChannel,  &m_nChannel1, &m_nChannel2,
                        &m_nChannel3,     &m_nChannel4, &m_nChannel5, &m_nChannel6};
  // Edit order differs from key order: the power level is key 7 but comes first here. This array,
  // values and kEdits must stay in step, since one index runs through all three.
  WORD* fn[] = {Value(7), Value(0), Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)};
  if (!dx.Saving()) {
    for (int i = 0; i < 8; ++i) *values[i] = fn[i] ? *fn[i] : 0;
  }
  C_CoreCallSimDialog::DoDataExchange(dx);
  // The RF object's limits when the window holds one; without it each value
  // still has to fit the library's 16 bits, so that nothing typed reaches
  // the phone cut to another value.
  constexpr int kEdits[] = {IDC_CS_POWER_LEVEL, IDC_CS_CHANNEL, IDC_CS_MON_1, IDC_CS_MON_2,
                            IDC_CS_MON_3,       IDC_CS_MON_4,   IDC_CS_MON_5, IDC_CS_MON_6};
  C_31XPCIRF* rf = rf_object();
  for (int i = 0; i < 8; ++i) {
    dx.Control(kEdits[i]);
    if (!rf) dx.MinMaxInt(*values[i], 0, 0xFFFF);
    else if (i == 0) dx.MinMaxInt(*values[i], rf->GETTXPOWERLEVELMIN(), rf->GETTXPOWERLEVELMAX());
    else dx.MinMaxInt(*values[i], rf->GETCHANNELMIN(), rf->GETCHANNELMAX());
  }
  // The words are written only after all eight range checks have run, so the casts cannot cut a
  // value that passed them.
  if (dx.Saving()) {
    for (int i = 0; i < 8; ++i) {
      if (fn[i]) *fn[i] = static_cast<WORD>(*values[i]);
    }
  }
}

BOOL C_CallSimDialog::SetTestOn() {
  C_CoreMessageDialog message(hwnd_, "Call Simulation", "Starting call simulation.");
  // Reloads the stored values into the call object before the base class starts the test; a key
  // missing from the file leaves its word as it is.
  LoadDefaults();
  const BOOL result = C_CoreCallSimDialog::SetTestOn();
  DestroyWindow(message.GetHandle());
  return result;
}

void C_CallSimDialog::SaveDefaults() {
  kp31xen::IntKeys keys;
  for (int k = 0; k < 8; ++k) {
    // Words are stored as signed numbers, so 65535 is written as -1. LoadDefaults casts back to
    // WORD, which restores 65535.
    if (WORD* v = Value(k)) keys.emplace_back(kCallSimKeys[k], static_cast<short>(*v));
  }
  kp31xen::save_defaults(kp31xen::phone_section(kCallSimSection), keys, GetTitle());
}

void C_CallSimDialog::LoadDefaults() {
  C_COREINIFILE ini = kp31xen::vardo_ini();
  const std::string section = kp31xen::phone_section(kCallSimSection);
  for (int k = 0; k < 8; ++k) {
    if (WORD* v = Value(k)) {
      *v = static_cast<WORD>(ini.GETPROFILEINT(section.c_str(), kCallSimKeys[k], static_cast<short>(*v)));
    }
  }
}

// ---- Noise sensitivity ----

C_NoiseSensDialog::C_NoiseSensDialog(C_31XPCINOISESENS& noise, HWND parent)
    : C_CoreNoiseSensDialog(IDD_NOISE_SENSITIVITY, uicore::wrap(noise), parent), m_noise(noise) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
}

BOOL C_NoiseSensDialog::SetTestOn() {
  C_31XUiDllApp& app = kp31xen::app();
  const float level =
      kp31xen::vardo_ini().GETPROFILEFLOAT(kp31xen::phone_section("LEVELS").c_str(), "NoiseSensitivity", -92.0f);
  // Without an RF object the prompt shows a frequency of 0, and the test can still be started.
  C_31XPCIRF* rf = rf_object();
  const double frequency = rf ? kp31xen::generator_frequency(*rf) : 0.0;
  const std::string prompt = kp31xen::text_f(kp31xen::text_of(IDS_NOISE_PROMPT).c_str(), frequency, level);
  // Cancel leaves before the base class is called, so the test does not start.
  if (app.ShowMessageBox(prompt.c_str(), GetTitle().c_str(), MB_OKCANCEL, IDS_NOISE_PROMPT) != IDOK) return FALSE;
  return C_CoreNoiseSensDialog::SetTestOn();
}

std::string C_NoiseSensDialog::MeasurementsText() {
  // A null result pointer counts as 0; whether a line shows its number is decided by the two valid
  // flags alone.
  auto value = [](float* v) { return v ? *v : 0.0f; };
  kp31xen::NoiseMeasurements m;
  m.signal_valid = m_bSignalValid != 0;
  m.noise_valid = m_bNoiseValid != 0;
  m.signal = value(m_noise.m_pSignal);
  m.snr = value(m_noise.m_pSnr);
  m.sensitivity = value(m_noise.m_pSensitivity);
  m.iq = value(m_noise.m_pIqBalance);
  return kp31xen::noise_measurements_text(m);
}

std::string C_NoiseSensDialog::RangesText() { return kp31xen::noise_ranges_text(); }

void C_NoiseSensDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    // The texts are made before the base exchange, so that it finds the current ones.
    m_strSignal = MeasurementsText();
    m_strNoise = RangesText();
  }
  C_CoreNoiseSensDialog::DoDataExchange(dx);
  if (dx.Saving()) m_noise.m_nSelector = IsDlgButtonChecked(hwnd_, IDC_NS_NOISE) == BST_CHECKED ? 1 : 0;
}
