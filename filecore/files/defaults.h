// A dialog's defaults in the station profile (VARDO.INI): a group of
// integer keys in one section, stored together.
#pragma once

#include <string>
#include <vector>

namespace rq::files {

struct DefaultValue {
  const char* key;
  short value;  // written as its decimal text
};

// The keys into `section` of `profile` in one write: the file then holds all
// of them, its other sections and keys as they were; false, the file left as
// it was, when it cannot be written whole.
bool save_defaults(const char* profile, const std::string& section, const std::vector<DefaultValue>& values);

}  // namespace rq::files
