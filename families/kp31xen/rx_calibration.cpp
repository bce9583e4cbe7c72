/*
 * Guides the technician through calibrating the received signal strength and shows the resulting
 * table. ReadFromPhone first runs Calibrate, which prompts for a generator level and sets the
 * matching reference in the phone, high and then low. Only when both succeed does the base class
 * read the values that DoDataExchange puts into the list and the AFC text. Any cancel or failure
 * closes the dialog with kCancelled instead.
 */
#include "rx_calibration.h"

#include "tuning_common.h"
#include "tuning_ids.h"

#include <uicore/ids.h>

#include <plat/window.h>

namespace {

constexpr const char* kSection = "LEVELS";
constexpr int kTableLines = 20;
constexpr int kDacOffset = 512;
constexpr double kVoltsPerDac = 0.002099609375, kVoltsAtZero = 0.15;
constexpr WORD kDualBandType = 13;
constexpr const char* kOutOfLimits = "OUT OF LIMITS";

}  // namespace

C_RxCalibrationDialog::C_RxCalibrationDialog(C_31XPCIRSSI& rssi, HWND parent)
    : C_CoreRssiCalibrationDialog(IDD_RX_CALIBRATION, uicore::wrap(rssi), parent), m_rssi(rssi) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
  m_bModifiedAfterRead = 1;
}

BOOL C_RxCalibrationDialog::OnInitDialog() {
  const BOOL result = C_CoreRssiCalibrationDialog::OnInitDialog();
  UseFieldFont(IDC_RX_AFC_TEXT);
  return result;
}

// The stored word is relative to kDacOffset: -512 gives DAC 0 and 0.15 V, while 488 gives DAC 1000
// and 1000 * 0.002099609375 + 0.15, shown as 2.25 V. Index 2 is the 6 dB line.
std::string C_RxCalibrationDialog::TableLine(int index, short dac_word) {
  const unsigned dac = static_cast<unsigned short>(dac_word + kDacOffset);
  return kp31xen::text_f("%3d dB %5u   %1.2f V", 3 * index, dac, dac * kVoltsPerDac + kVoltsAtZero);
}

std::string C_RxCalibrationDialog::AfcText() {
  C_31XPCIAFC& afc = m_rssi.m_Afc;
  // The slope limits do not apply on the dual-band type nor on the PCN band.
  C_31XUiDllWin* window = kp31xen::window();
  // Without a window the band cannot be asked, so the cellular type alone decides.
  const bool check_slopes = kp31xen::app().Main().GETCELLULARTYPE() != kDualBandType &&
                            (!window || window->BandObject().GETBAND() != kp31xen::kBandPcn);
  std::string mark = afc.ISAFCINITVALUEFAILED() ? kOutOfLimits : "";
  std::string text = kp31xen::text_of(IDS_AFC_INIT_VALUE) + kp31xen::text_f(" %5.0f  %s\r\n", afc.GETAFCINITVALUE(), mark.c_str());
  if (check_slopes) mark = afc.ISAFCSLOPEFAILED() ? kOutOfLimits : "";
  // GETAFCSLOPE gives the slope already scaled by 8192.
  text += kp31xen::text_of(IDS_AFC_SLOPE) + kp31xen::text_f(" %5.0f  %s\r\n", afc.GETAFCSLOPE(), mark.c_str());
  if (check_slopes) mark = afc.ISPSWSLOPEFAILED() ? kOutOfLimits : "";
  text += kp31xen::text_of(IDS_PSW_SLOPE) + kp31xen::text_f(" %5.0f  %s\r\n", afc.GETPSWSLOPE(), mark.c_str());
  return text;
}

void C_RxCalibrationDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreRssiCalibrationDialog::DoDataExchange(dx);
  SetDlgItemText(hwnd_, IDC_LIST_HEADER, "  &AGC    DAC   Voltage");
  // After a failed read the list and the AFC text keep what they showed; only the header has been
  // set by then.
  if (dx.Saving() || !m_bLastReadOk) return;
  SetDlgItemText(hwnd_, IDC_RX_AFC_TEXT, AfcText().c_str());
  HWND list = GetDlgItem(IDC_LEVEL_LIST);
  // The list is emptied first, as each loading exchange would otherwise add another 20 lines.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < kTableLines; ++i) {
    // Without gain codes every line is built from word 0, which shows as DAC 512.
    const std::string line = TableLine(i, m_rssi.m_pnGainCodes ? m_rssi.m_pnGainCodes[i] : 0);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

bool C_RxCalibrationDialog::Calibrate() {
  C_31XUiDllApp& app = kp31xen::app();
  C_COREINIFILE ini = kp31xen::vardo_ini();
  const std::string section = kp31xen::phone_section(kSection);
  const float low = ini.GETPROFILEFLOAT(section.c_str(), "RSSILow", -80.0f);
  const float high = ini.GETPROFILEFLOAT(section.c_str(), "RSSIHigh", -55.0f);
  C_31XPCIRF* rf = kp31xen::window() ? kp31xen::window()->Rf() : nullptr;
  // The prompts need the generator frequency, which comes from the RF object, so its absence ends
  // the calibration before the technician is asked anything.
  if (!rf) {
    app.PromptError(uicore::kStrTuneFailed, GetTitle(), m_rssi.GETSTATUSINDEX());
    return false;
  }
  const double frequency = kp31xen::generator_frequency(*rf);
  struct Reference {
    UINT prompt;
    float level;
    const char* action;
    BOOL (C_31XPCIRSSI::*set)(float);
    UINT failed;
  };
  // The order of the rows is the order of the steps. Each row pairs its prompt and level with the
  // library call that sets that reference and the message for its failure.
  const Reference references[] = {
      {IDS_RSSI_HIGH_PROMPT, high, "Setting RSSI high ref...", &C_31XPCIRSSI::SETHIGHREFTOPHONE, IDS_RSSI_HIGH_FAILED},
      {IDS_RSSI_LOW_PROMPT, low, "Setting RSSI low ref...", &C_31XPCIRSSI::SETLOWREFTOPHONE, IDS_RSSI_LOW_FAILED},
  };
  for (const Reference& r : references) {
    const std::string prompt = kp31xen::text_f(kp31xen::text_of(r.prompt).c_str(), frequency, r.level);
    // The prompt comes before the reference is set, because the generator must already supply the
    // level when the phone takes it. Cancelling at the second prompt leaves the high reference
    // set.
    if (app.ShowMessageBox(prompt.c_str(), GetTitle().c_str(), MB_OKCANCEL, r.prompt) != IDOK) return false;
    kp31xen::status(GetTitle(), r.action);
    const BOOL ok = (m_rssi.*r.set)(r.level);
    // Cleared before the result is looked at, so the status text does not stay behind on failure.
    kp31xen::status_clear();
    if (!ok) {
      app.PromptError(r.failed, GetTitle(), m_rssi.GETSTATUSINDEX());
      return false;
    }
  }
  return true;
}

void C_RxCalibrationDialog::ReadFromPhone() {
  if (Calibrate()) {
    C_CoreRssiCalibrationDialog::ReadFromPhone();
    return;
  }
  // The phone keeps whatever reference was already set.
  m_bLastReadOk = 0;
  SetModified(0);
  EndDialog(kCancelled);
}
