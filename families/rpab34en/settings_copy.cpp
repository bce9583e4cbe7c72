#include "settings_copy.h"

#include "files/wakeup_graphic.h"
#include "graphic_button.h"

#include <algorithm>

namespace rpab34en {
namespace {

constexpr std::size_t kGraphicLength = rq::graphic::kPhoneSize;

}  // namespace

std::optional<std::vector<BYTE>> graphic_file(C_BitmapBt& button, const C_QPCIUSER& user) {
  button.SetBits(user.m_abBlocks, kGraphicLength);
  if (!button.BitmapFromBits()) return std::nullopt;
  return button.BmpFile();
}

bool load_graphic(C_BitmapBt& button, C_QPCIUSER& user, const std::string& bmp_path) {
  if (!button.LoadBmpFile(bmp_path, kGraphicLength)) return false;
  std::copy_n(button.Bits().begin(), kGraphicLength, user.m_abBlocks);
  user.m_bGraphicKnown = true;
  return true;
}

}  // namespace rpab34en
