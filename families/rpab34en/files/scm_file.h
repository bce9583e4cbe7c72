// The short code memory editor's texts and files: the list line of an entry,
// the profile SCM file (written and read: section "SCM", key "<index + 1>",
// value "name,number") and the read-only text form that starts with the line
// AF 25 AF "SCM PHONE".
#pragma once

#include <plat/types.h>

#include <cstdio>
#include <string>

class C_COREINIFILE;

namespace rq::scm {

inline constexpr std::size_t kNameMax = 16;
inline constexpr std::size_t kNumberMax = 30;
inline constexpr char kSection[] = "SCM";

// What went wrong while entries were loaded or stored; the editor shows one
// box for each (the file format alone when that is set).
struct Errors {
  bool invalid_format = false;     // "Invalid file format"
  bool name_too_long = false;      // "Name too long"
  bool number_too_long = false;    // "Number too long"
  bool invalid_number_char = false;  // "Invalid number character"
  bool invalid_name_char = false;    // "Invalid name character"
  bool any() const {
    return invalid_format || name_too_long || number_too_long || invalid_number_char ||
           invalid_name_char;
  }
};

struct Entry {
  std::string name;
  std::string number;
};

// "  5: Bob              123      ...": the location (index + 1) in three
// places, the name in 16, a blank and the number in 30.
std::string format_line(unsigned index, const std::string& number, const std::string& name);
// The line back into its two fields, trimmed of blanks; a line without ':'
// gives two empty fields.
Entry parse_line(const std::string& line);

// One entry of the profile form. A missing key is a valid empty entry; a
// value without ',' is invalid (both fields empty, invalid_format set). The
// value splits at its last ','.
bool read_profile_entry(C_COREINIFILE& file, unsigned index, Entry& entry, Errors& errors);
bool write_profile_entry(C_COREINIFILE& file, unsigned index, const Entry& entry);
// True when the file holds an "SCM" section: a file without one is not an SCM
// file at all and is refused rather than read as all entries empty.
bool has_scm_section(const std::string& path);

// The text form, read entry by entry. Texts stay in the phone's character
// set; the editor converts them.
class TextReader {
 public:
  // False (nothing open) when the file cannot be opened or does not start
  // with the header.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  // The next entry; false for an invalid one (its fields empty and
  // invalid_format set). Past the last line every entry is valid and empty.
  bool read_entry(Entry& entry, Errors& errors);
  ~TextReader();
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

 private:
  int next();  // the next character, EOF at the end or on a read error
  std::FILE* file_ = nullptr;
  char chunk_[255] = {};
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace rq::scm
