// The two KP270 twins that show less than their KP381 dialogs: the ADC
// readings without the board temperature, the identity window without the
// manufacturing date.
#include "kp270_classes.h"

#include "kp270_texts.h"

namespace {

// The identity view's fields in the order the KP270 window shows them:
// those of the KP381 window without field 9, the manufacturing date.
constexpr WORD kIdentityFields[rp258en::kp270::kIdentityLines] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 13};

}  // namespace

C_270AdcReadingsDialog::C_270AdcReadingsDialog(C_270PCIADCREAD& adc, HWND parent)
    : Kp270Twin(adc, parent), m_adc(adc) {}

void C_270AdcReadingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    std::optional<std::array<int, rp258en::kp270::kAdcValues>> values;
    if (LastReadOk() && m_adc.ADWORD(0)) {
      auto word = [this](WORD n) { return static_cast<int>(static_cast<short>(*m_adc.ADWORD(n))); };
      // The junction box's reading comes fourth, between the battery
      // temperature and the battery size.
      values = {word(0), word(1), word(2), static_cast<short>(m_adc.m_n262), word(4), word(5)};
    }
    m_strReadings = rp258en::kp270::adc_text(values);
  }
  // The readings are this class's own: the KP381 twin's exchange would
  // write its seven over them.
  C_CoreAdcReadingsDialog::DoDataExchange(dx);
}

C_270PhoneIdInfoDialog::C_270PhoneIdInfoDialog(C_270PCIVIEWPHONEID& view, HWND parent)
    : Kp270Twin(view, parent), m_view(view) {}

void C_270PhoneIdInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    std::array<std::string, rp258en::kp270::kIdentityLines> values;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = m_view.FIELD(kIdentityFields[i]);
    m_strIdentity = rp258en::kp270::identity_text(values);
  }
  C_CorePhoneIdInfoDialog::DoDataExchange(dx);
}
