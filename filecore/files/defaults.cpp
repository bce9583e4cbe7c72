/*
 * Collects the values as keys of one section in a ProfileDocument; nothing is written before the
 * commit, whose answer is returned.
 */
#include "files/defaults.h"

#include <plat/profile.h>

namespace rq::files {

bool save_defaults(const char* profile, const std::string& section, const std::vector<DefaultValue>& values) {
  plat::ProfileDocument doc(profile);
  for (const DefaultValue& v : values) doc.set(section.c_str(), v.key, long(v.value));
  return doc.commit();
}

}  // namespace rq::files
