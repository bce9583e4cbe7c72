// The short code memory part of a settings copy (the "SCM" section), apart
// from the graphic's: only a library whose phones have the short code
// memory builds it.
#include "settings_copy.h"

#include "files/scm_file.h"

#include <plat/profile.h>
#include <uicore/ini_file.h>

#include <algorithm>
#include <vector>

namespace rpab34en {
namespace {

// Copies at most `limit` characters and the terminator into a field.
void store(char* field, const std::string& text, std::size_t limit) {
  const std::size_t n = std::min(text.size(), limit);
  std::copy_n(text.data(), n, field);
  field[n] = '\0';
}

}  // namespace

ScmCopy scm_phone_to_file(C_QPCISCM& scm, plat::ProfileDocument& doc) {
  for (WORD i = 0; i < scm.GETNUMBEROFENTRIES(); ++i) {
    scm.m_nIndex = i;
    if (!scm.GETDATAFROMPHONE()) return ScmCopy::kPhoneFailed;
    if (!rq::scm::write_profile_entry(doc, i, {scm.m_szName, scm.m_szNumber})) return ScmCopy::kFileFailed;
  }
  return ScmCopy::kDone;
}

ScmCopy scm_file_to_phone(C_QPCISCM& scm, const std::string& path) {
  C_COREINIFILE file(path.c_str());
  std::vector<rq::scm::Entry> entries(scm.GETNUMBEROFENTRIES());
  rq::scm::Errors errors;
  for (WORD i = 0; i < entries.size(); ++i)
    if (!rq::scm::read_profile_entry(file, i, entries[i], errors)) return ScmCopy::kFileFailed;
  for (WORD i = 0; i < entries.size(); ++i) {
    scm.m_nIndex = i;
    const rq::scm::Entry& entry = entries[i];
    store(scm.m_szNumber, entry.number, std::min<std::size_t>(scm.GETSCMNUMBERMAXLEN(), sizeof scm.m_szNumber - 1));
    store(scm.m_szName, entry.name, std::min<std::size_t>(scm.GETSCMNAMEMAXLEN(), sizeof scm.m_szName - 1));
    if (!scm.SETDATATOPHONE()) return ScmCopy::kPhoneFailed;
  }
  return ScmCopy::kDone;
}

}  // namespace rpab34en
