// The short code memory editor's texts and files: the list line of an entry,
// the profile SCM file (written and read: section "SCM", key "<index + 1>",
// value "name,number") and the read-only text form that starts with the line
// AF 25 AF "SCM PHONE".
#pragma once

#include <plat/types.h>

#include <cstdio>
#include <string>

class C_COREINIFILE;
namespace plat {
class ProfileDocument;
}

namespace rq::scm {

inline constexpr std::size_t kNameMax = 16;
inline constexpr std::size_t kNumberMax = 30;
inline constexpr char kSection[] = "SCM";

// The longest name and number the phone keeps (its control object says);
// the list columns are as wide.
struct Limits {
  std::size_t name = kNameMax;
  std::size_t number = kNumberMax;
};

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
// places, the name in `limits.name` (16), a blank and the number in
// `limits.number` (30).
std::string format_line(unsigned index, const std::string& number, const std::string& name,
                        const Limits& limits = {});
// The line back into its two fields, trimmed of blanks; a line without ':'
// gives two empty fields.
Entry parse_line(const std::string& line, const Limits& limits = {});

// One entry of the profile form. A missing key is a valid empty entry; a
// value without ',' is invalid (both fields empty, invalid_format set). The
// value splits at its last ','; each part is cut to its limit.
bool read_profile_entry(C_COREINIFILE& file, unsigned index, Entry& entry, Errors& errors,
                        const Limits& limits = {});
// The entry into a document that a save commits once whole; false when its
// texts would break the file's lines (the document then never commits).
bool write_profile_entry(plat::ProfileDocument& doc, unsigned index, const Entry& entry);
// True when the file holds an "SCM" section: a file without one is not an SCM
// file at all and is refused rather than read as all entries empty.
bool has_scm_section(const std::string& path);

// How a number of the text form ends. kCrOrLf: at CR or line feed. kCr:
// at CR, the rest of its line skipped; a line feed without a CR before it
// is a character of the number (the phones whose files always end their
// lines in CR LF).
enum class NumberEnd { kCrOrLf, kCr };

// The text form, read entry by entry. Texts stay in the phone's character
// set; the editor converts them.
class TextReader {
 public:
  explicit TextReader(const Limits& limits = {}, NumberEnd number_end = NumberEnd::kCrOrLf)
      : limits_(limits), number_end_(number_end) {}
  // False (nothing open) when the file cannot be opened or does not start
  // with the header.
  bool open(const std::string& path);
  bool is_open() const { return file_ != nullptr; }
  // The next entry; false for an invalid one (its fields empty and
  // invalid_format set). Past the last line every entry is valid and empty.
  bool read_entry(Entry& entry, Errors& errors);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

 private:
  int next();  // the next character, EOF at the end or on a read error
  Limits limits_;
  NumberEnd number_end_;
  std::FILE* file_ = nullptr;
  char chunk_[255] = {};
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace rq::scm
