// The phone identity window: the view's fields under their labels.
#include "identity.h"

namespace {

struct IdentityLine {
  const char* label;
  WORD field;  // of C_WPCIVIEWPHONEID
};

// The labels are all 29 characters, so the values start in one column in
// the field font. Fields 8, 10 and 14 are not shown.
constexpr IdentityLine kLines[] = {
    {"MCU INT SW.................: ", 1},  {"MCU EXT SW.................: ", 2},
    {"DSP Internal SW............: ", 3},  {"DSP External SW............: ", 4},
    {"ASIC.......................: ", 5},  {"HW.........................: ", 6},
    {"IMEI.......................: ", 7},  {"Manufactured (MM YY).......: ", 9},
    {"Order Number...............: ", 11}, {"Product Code...............: ", 12},
    {"Production Serial Number...: ", 13},
};

}  // namespace

std::string rp258en::phone_id_text(const C_WPCIVIEWPHONEID& view) {
  std::string text;
  for (const IdentityLine& line : kLines) {
    text += line.label;
    text += view.FIELD(line.field);
    text += "\r\n";
  }
  return text;
}

C_WPhoneIdInfoDialog::C_WPhoneIdInfoDialog(C_WPCIVIEWPHONEID& view, HWND parent)
    : C_CorePhoneIdInfoDialog(uicore::wrap(view), parent), m_view(view) {}

void C_WPhoneIdInfoDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) m_strIdentity = rp258en::phone_id_text(m_view);
  C_CorePhoneIdInfoDialog::DoDataExchange(dx);
}
