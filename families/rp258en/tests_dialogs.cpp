// The small testing dialogs: the ADC readings, noise sensitivity and the
// display's test patterns.
#include "dialogs.h"
#include "lines.h"

namespace {

constexpr int kNoiseRadio = 1011;
constexpr int kFirstPatternRadio = 1012;
constexpr WORD kNoiseMeasurement = 1, kSignalMeasurement = 0;

// The phone's noise values by their number.
enum : WORD { kSnr = 1, kSensitivity = 2, kClipping = 4, kSiSq = 5 };

}  // namespace

C_WAdcReadingsDialog::C_WAdcReadingsDialog(C_WPCIADCREAD& adc, HWND parent)
    : C_CoreAdcReadingsDialog(uicore::wrap(adc), parent), m_adc(adc) {}

void C_WAdcReadingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    short values[7] = {};
    const bool ok = LastReadOk() != 0 && m_adc.ADWORD(0);
    if (ok) {
      // The junction box's reading comes fifth on the screen.
      static constexpr int kWord[7] = {0, 1, 2, 3, -1, 4, 5};
      for (int i = 0; i < 7; ++i)
        values[i] = static_cast<short>(kWord[i] < 0 ? m_adc.m_n262 : *m_adc.ADWORD(static_cast<WORD>(kWord[i])));
    }
    m_strReadings = rp258en::adc_readings_text(ok, values);
  }
  C_CoreAdcReadingsDialog::DoDataExchange(dx);
}

C_WNoiseSensDialog::C_WNoiseSensDialog(C_WPCINOISESENS& noise, HWND parent)
    : C_CoreNoiseSensDialog(115, uicore::wrap(noise), parent), m_noise(noise) {
  m_bLocalModeNeeded = 1;
}

void C_WNoiseSensDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    rp258en::NoiseResult r{m_bSignalValid != 0, m_bNoiseValid != 0, 0, 0, 0, 0};
    if (m_noise.NOISEVALUE(1)) {
      r.clipping = *m_noise.NOISEVALUE(kClipping);
      r.snr = *m_noise.NOISEVALUE(kSnr);
      r.sensitivity = *m_noise.NOISEVALUE(kSensitivity);
      r.si_sq = *m_noise.NOISEVALUE(kSiSq);
    } else {
      r.signal_valid = r.noise_valid = false;
    }
    m_strSignal = rp258en::noise_text(r);
    m_strNoise = rp258en::noise_ranges_text();
  }
  C_CoreNoiseSensDialog::DoDataExchange(dx);
  if (dx.Saving())
    m_noise.m_nMode = IsDlgButtonChecked(hwnd_, kNoiseRadio) ? kNoiseMeasurement : kSignalMeasurement;
}

C_WDisplayTestsDialog::C_WDisplayTestsDialog(C_WPCIDISPLAY& display, HWND parent)
    : C_CoreDisplayTestsDialog(uicore::wrap(display), parent), m_display(display) {}

void C_WDisplayTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreDisplayTestsDialog::DoDataExchange(dx);
  if (dx.Saving()) m_display.m_nPattern = IsDlgButtonChecked(hwnd_, kFirstPatternRadio) ? 0 : 1;
}
