// The testing dialogs: ADC and RSSI readings, audio and display tests, call
// simulation.
#include "app.h"
#include "dialogs.h"
#include "files/defaults.h"
#include "resource.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Shows phone readings and test settings in dialogs, with a control object behind each dialog as
// the shared state. DoDataExchange moves the data: when loading, readings or settings go from the
// object to the window, and when saving, the technician's choices go back into the object. The
// RSSI dialog reuses the ADC dialog's exchange and replaces only the title and the text. Call
// simulation adds a profile section of defaults, which is laid over the phone's own values before
// the test is switched on.
constexpr const char* kCallSimKeys[8] = {"Channel",     "MonChannel1", "MonChannel2", "MonChannel3",
                                         "MonChannel4", "MonChannel5", "MonChannel6", "PowerLevel"};
// The index of the power level in kCallSimKeys, Fields() and the control ids of DoDataExchange.
// The three share one order, so a field moved in one must move in the others.
constexpr int kPowerLevelField = 7;

// The values a call simulation field takes on the phone's band: the seven
// channels, then the TX power level.
struct FieldRange {
  long min, max;
};
// Both the saving exchange and LoadDefaults take their limits from here, so a default accepted at
// loading also passes the check at saving.
FieldRange field_range(C_RQPCIRF& rf, int field) {
  if (field == kPowerLevelField) return {rf.GETTXPOWERLEVELMIN(), rf.GETTXPOWERLEVELMAX()};
  return {rf.GETCHANNELMIN(), rf.GETCHANNELMAX()};
}

}  // namespace

// ---- ADC readings ----

C_RQAdcReadingsDialog::C_RQAdcReadingsDialog(C_RQPCIADCREAD& adc, HWND parent)
    : C_CoreAdcReadingsDialog(uicore::wrap(adc), parent), m_pAdc(&adc) {
  m_bLocalModeNeeded = 1;
}

// For a derived dialog with another kind of control object, such as the RSSI one, which makes its
// text without m_pAdc.
C_RQAdcReadingsDialog::C_RQAdcReadingsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent)
    : C_CoreAdcReadingsDialog(std::move(control), parent) {
  m_bLocalModeNeeded = 1;
}

std::string C_RQAdcReadingsDialog::ReadingsText() {
  if (!m_pAdc) return "";
  WORD ad[8] = {};
  // A reading without a pointer counts as 0, so the text still gets eight values.
  for (int i = 0; i < 8; ++i) ad[i] = m_pAdc->m_apnAd[i] ? *m_pAdc->m_apnAd[i] : 0;
  std::string labels[8];
  for (int i = 0; i < 8; ++i) labels[i] = GetUiApp()->LoadText(IDS_ADC_LABEL + i);
  return rpab34en::adc_text(ad, labels, rpab34en::lcd_phone());
}

void C_RQAdcReadingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // The text must be set before the base exchange runs. After a failed read the "no results" text
  // replaces it, so old values are not shown as new.
  if (!dx.Saving()) m_strReadings = LastReadOk() ? ReadingsText() : GetUiApp()->LoadText(IDS_NO_RESULTS);
  C_CoreAdcReadingsDialog::DoDataExchange(dx);
}

// ---- RSSI reading ----

C_RQRssiReadingDialog::C_RQRssiReadingDialog(C_RQPCIRSSIREAD& rssi, HWND parent)
    : C_RQAdcReadingsDialog(uicore::wrap(rssi), parent), m_rssi(rssi) {}

BOOL C_RQRssiReadingDialog::OnInitDialog() {
  SetTitle("RSSI Reading");
  return C_RQAdcReadingsDialog::OnInitDialog();
}

std::string C_RQRssiReadingDialog::ReadingsText() {
  char value[48];
  // Two decimals: -73.456 gives "RSSI Value = -73.46 dBm".
  std::snprintf(value, sizeof value, "%.2f dBm\r\n", static_cast<double>(m_rssi.m_fRssi));
  return std::string("RSSI Value = ") + value;
}

// ---- Audio tests ----

C_RQAudioTestsDialog::C_RQAudioTestsDialog(C_RQPCIAUDIO& audio, HWND parent)
    : C_CoreAudioTestsDialog(IDD_AUDIO, uicore::wrap(audio), parent), m_audio(audio) {
  m_bLocalModeNeeded = 1;
}

void C_RQAudioTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // The object's loop selectors are the input (A) and the output (B), its
  // switch the buzzer volume.
  struct Pair {
    int on, off;
    WORD* value;
  };
  const Pair pairs[] = {{IDC_AUDIO_VOLUME_ON, IDC_AUDIO_VOLUME_OFF, &m_audio.m_nAudioSwitch},
                        {IDC_AUDIO_INPUT_EXTERNAL, IDC_AUDIO_INPUT_INTERNAL, &m_audio.m_nLoopA},
                        {IDC_AUDIO_OUTPUT_EXTERNAL, IDC_AUDIO_OUTPUT_INTERNAL, &m_audio.m_nLoopB},
                        {IDC_AUDIO_LOOP_ON, IDC_AUDIO_LOOP_OFF, &m_audio.m_nLoopEnable}};
  if (!dx.Saving()) {
    for (const Pair& p : pairs) {
      // Any non-zero value checks the "on" button, and saving stores just 1 or 0: a 2 from the
      // object is shown as on and goes back as 1.
      CheckDlgButton(hwnd_, p.on, *p.value ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(hwnd_, p.off, *p.value ? BST_UNCHECKED : BST_CHECKED);
    }
  }
  C_CoreAudioTestsDialog::DoDataExchange(dx);
  if (dx.Saving()) {
    for (const Pair& p : pairs) *p.value = IsDlgButtonChecked(hwnd_, p.on) == BST_CHECKED ? 1 : 0;
  }
}

// ---- Display tests ----

C_RQDisplayTestsDialog::C_RQDisplayTestsDialog(C_RQPCIDISPLAY& display, HWND parent)
    : C_CoreDisplayTestsDialog(uicore::wrap(display), parent, IDD_DISPLAY), m_display(display) {}

void C_RQDisplayTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreDisplayTestsDialog::DoDataExchange(dx);
  // Pattern 1 is stored as 0; any other state of the buttons gives 1.
  if (dx.Saving()) m_display.m_nPattern = IsDlgButtonChecked(hwnd_, IDC_DISPLAY_PATTERN_1) == BST_CHECKED ? 0 : 1;
}

// ---- Call simulation ----

C_RQCallSimDialog::C_RQCallSimDialog(C_RQPCICALLSIM& callsim, HWND parent)
    : C_CoreCallSimDialog(uicore::wrap(callsim), parent, IDD_CALL_SIM), m_callsim(callsim) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
  OnCommand(IDC_CALL_APPLY, [this] { WriteToPhone(); });
}

std::array<unsigned*, 8> C_RQCallSimDialog::Fields() {
  return {&m_nChannel, &m_nChannel1, &m_nChannel2, &m_nChannel3,
          &m_nChannel4, &m_nChannel5, &m_nChannel6, &m_nTxPowerLevel};
}

void C_RQCallSimDialog::FromObject() {
  auto f = Fields();
  *f[0] = m_callsim.m_pnChannel ? *m_callsim.m_pnChannel : 0;
  // Monitoring entries 0 to 5 fill fields 1 to 6. The fields hold the shown form of a channel, and
  // ToObject turns it back with the same m_bGsm flag.
  for (int i = 0; i < 6; ++i) *f[1 + i] = rpab34en::shown_channel(m_callsim.m_anMonitoring[i], m_callsim.m_bGsm);
  *f[7] = m_callsim.m_pnPowerLevel ? *m_callsim.m_pnPowerLevel : 0;
}

void C_RQCallSimDialog::ToObject() {
  auto f = Fields();
  if (m_callsim.m_pnChannel) *m_callsim.m_pnChannel = static_cast<WORD>(*f[0]);
  for (int i = 0; i < 6; ++i) m_callsim.m_anMonitoring[i] = rpab34en::held_channel(*f[1 + i], m_callsim.m_bGsm);
  if (m_callsim.m_pnPowerLevel) *m_callsim.m_pnPowerLevel = static_cast<WORD>(*f[7]);
}

void C_RQCallSimDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) FromObject();
  C_CoreCallSimDialog::DoDataExchange(dx);
  C_RQPCIRF& rf = rpab34en::window()->RfObject();
  if (dx.Saving()) {
    const auto f = Fields();
    const int ids[8] = {IDC_CALL_CHANNEL, 1021, 1016, 1017, 1018, 1019, 1020, IDC_CALL_POWER_LEVEL};
    // The power level is checked first, then the channels in order. ToObject follows the whole
    // loop, so the object is filled from checked fields.
    for (int i : {kPowerLevelField, 0, 1, 2, 3, 4, 5, 6}) {
      dx.Control(ids[i]);
      const FieldRange range = field_range(rf, i);
      dx.MinMaxInt(*f[i], range.min, range.max);
    }
    ToObject();
  }
}

BOOL C_RQCallSimDialog::SetTestOn() {
  C_CoreMessageDialog message(hwnd_, "Call Simulation", "Starting call simulation.");
  // The defaults must be in the object before the base class switches the test on.
  LoadDefaults();
  return C_CorePciBaseDialog::SetTestOn();
}

void C_RQCallSimDialog::SaveDefaults() {
  const auto f = Fields();
  std::vector<rq::files::DefaultValue> values;
  // Channels are saved in their shown form, the one LoadDefaults compares with the range.
  for (int i = 0; i < 8; ++i) values.push_back({kCallSimKeys[i], static_cast<short>(*f[i])});
  if (!rq::files::save_defaults(GetUiApp()->ProfileName().c_str(), rpab34en::phone_section("CALLSIM"), values))
    GetUiApp()->PromptError(uicore::kStrSaveFileFailed, GetTitle(), uicore::kStrFileError);
}

void C_RQCallSimDialog::LoadDefaults() {
  C_COREINIFILE vardo(GetUiApp()->ProfileName().c_str());
  const std::string section = rpab34en::phone_section("CALLSIM");
  // Starts from the phone's values, so a key missing from the profile leaves its field unchanged.
  FromObject();
  // A default the phone's band does not take is left out, as the saving
  // exchange would refuse it: the field keeps the phone's own value.
  C_RQPCIRF& rf = rpab34en::window()->RfObject();
  const auto f = Fields();
  for (int i = 0; i < 8; ++i) {
    const std::string text = vardo.GETPROFILESTRING(section.c_str(), kCallSimKeys[i], "");
    if (text.empty()) continue;
    const long value = std::atol(text.c_str());
    const FieldRange range = field_range(rf, i);
    // With a range of 1 to 124, a stored 200 is skipped. Text that is not a number reads as 0 and
    // is skipped there too.
    if (value >= range.min && value <= range.max) *f[i] = static_cast<unsigned>(value);
  }
  ToObject();
}
