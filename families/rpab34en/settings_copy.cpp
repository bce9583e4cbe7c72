#include "settings_copy.h"

#include "files/scm_file.h"
#include "files/wakeup_graphic.h"
#include "graphic_button.h"

#include <uicore/ini_file.h>

#include <algorithm>

namespace rpab34en {
namespace {

constexpr std::size_t kGraphicLength = rq::graphic::kPhoneSize;

// Copies at most `limit` characters and the terminator into a field.
void store(char* field, const std::string& text, std::size_t limit) {
  const std::size_t n = std::min(text.size(), limit);
  std::copy_n(text.data(), n, field);
  field[n] = '\0';
}

}  // namespace

bool save_graphic(C_BitmapBt& button, const C_QPCIUSER& user, const std::string& bmp_path) {
  button.SetBits(user.m_abBlocks, kGraphicLength);
  return button.BitmapFromBits() && button.SaveBmpFile(bmp_path);
}

bool load_graphic(C_BitmapBt& button, C_QPCIUSER& user, const std::string& bmp_path) {
  if (!button.LoadBmpFile(bmp_path, kGraphicLength)) return false;
  std::copy_n(button.Bits().begin(), kGraphicLength, user.m_abBlocks);
  user.m_bGraphicKnown = true;
  return true;
}

ScmCopy scm_phone_to_file(C_QPCISCM& scm, const std::string& path) {
  C_COREINIFILE file(path.c_str());
  for (WORD i = 0; i < scm.GETNUMBEROFENTRIES(); ++i) {
    scm.m_nIndex = i;
    if (!scm.GETDATAFROMPHONE()) return ScmCopy::kPhoneFailed;
    if (!rq::scm::write_profile_entry(file, i, {scm.m_szName, scm.m_szNumber})) return ScmCopy::kFileFailed;
  }
  return ScmCopy::kDone;
}

ScmCopy scm_file_to_phone(C_QPCISCM& scm, const std::string& path) {
  C_COREINIFILE file(path.c_str());
  for (WORD i = 0; i < scm.GETNUMBEROFENTRIES(); ++i) {
    scm.m_nIndex = i;
    rq::scm::Entry entry;
    rq::scm::Errors errors;
    rq::scm::read_profile_entry(file, i, entry, errors);
    store(scm.m_szNumber, entry.number, std::min<std::size_t>(scm.GETSCMNUMBERMAXLEN(), sizeof scm.m_szNumber - 1));
    store(scm.m_szName, entry.name, std::min<std::size_t>(scm.GETSCMNAMEMAXLEN(), sizeof scm.m_szName - 1));
    if (!scm.SETDATATOPHONE()) return ScmCopy::kPhoneFailed;
  }
  return ScmCopy::kDone;
}

}  // namespace rpab34en
