// vrc: the resource compiler of the build.
//
// Reads resource scripts (after the C preprocessor) into one set of
// resources and writes them as a C++ file defining the module's
// plat::res::Table. Runs on the build machine: it uses nothing of the
// platform layer.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrc {

struct Loc {
  std::string file;
  int line = 0;
  std::string str() const { return file + ":" + std::to_string(line); }
};

// A fault in the input; what() reads "file:line: message".
class Error : public std::runtime_error {
 public:
  Error(const Loc& loc, const std::string& message)
      : std::runtime_error(loc.str() + ": " + message), loc_(loc), message_(message) {}
  const Loc& loc() const { return loc_; }
  const std::string& message() const { return message_; }

 private:
  Loc loc_;
  std::string message_;
};

// A resource is named by a number or by a text.
struct ResId {
  int number = -1;
  std::string name;
  bool same(const ResId& o) const;
  std::string str() const;
};

// The bits the tables store, as the platform's resource header defines them.
namespace flag {
inline constexpr unsigned kMenuGrayed = 0x0001, kMenuDisabled = 0x0002, kMenuChecked = 0x0008,
                          kMenuPopup = 0x0010, kMenuBarBreak = 0x0020, kMenuBreak = 0x0040,
                          kMenuSeparator = 0x0800, kMenuHelp = 0x4000;
inline constexpr unsigned kAccelVirtKey = 0x01, kAccelNoInvert = 0x02, kAccelShift = 0x04,
                          kAccelControl = 0x08, kAccelAlt = 0x10;
}  // namespace flag

struct StringEntry {
  unsigned id = 0;
  std::string text;
  Loc loc;
};

struct MenuItem {
  std::string text;
  unsigned id = 0;
  unsigned flags = 0;
  std::vector<MenuItem> children;
};

struct Menu {
  ResId id;
  std::vector<MenuItem> items;
  Loc loc;
};

struct Accel {
  unsigned flags = 0;
  unsigned key = 0;
  unsigned cmd = 0;
};

struct AccelTable {
  ResId id;
  std::vector<Accel> entries;
  Loc loc;
};

struct Control {
  std::string class_name;
  unsigned id = 0;
  std::string text;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
  ResId id;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::optional<std::string> font_name;
  unsigned font_size = 0;
  std::optional<std::string> class_name;
  std::optional<std::string> menu;
  std::vector<Control> controls;
  Loc loc;
};

struct Blob {
  ResId id;
  std::string file;  // the host path it was read from
  std::vector<unsigned char> data;
  Loc loc;
};

struct VersionBlock {
  std::uint32_t translation = 0;  // language * 65536 + code page
  std::vector<std::pair<std::string, std::string>> values;
};

struct Version {
  std::uint16_t file_version[4] = {0, 0, 0, 0};
  std::uint16_t product_version[4] = {0, 0, 0, 0};
  // As stored: language in the low word, code page in the high word.
  std::vector<std::uint32_t> translations;
  std::vector<VersionBlock> blocks;
  Loc loc;
};

struct Resources {
  std::vector<StringEntry> strings;
  std::vector<Menu> menus;
  std::vector<AccelTable> accels;
  std::vector<Dialog> dialogs;
  std::vector<Blob> bitmaps;
  std::vector<Blob> icons;
  std::optional<Version> version;
  std::vector<std::string> inputs;  // every file read (scripts, headers, images)
};

// Parses one preprocessed script (with the preprocessor's line markers) into
// `out`; ids already in `out` are duplicates. Image files are looked up beside
// the file naming them, then in `include_dirs`. Throws Error.
void parse(std::string_view text, const std::string& file, const std::vector<std::string>& include_dirs,
           Resources& out);

// The C++ source defining vardo_resource_table.
std::string emit(const Resources& res, const std::vector<std::string>& scripts);

// Runs the C preprocessor ("cpp -xc", RC_INVOKED defined) on a script and
// returns its output, line markers included. The preprocessor reports its
// own faults on stderr; then this throws std::runtime_error.
std::string preprocess(const std::string& script, const std::vector<std::string>& include_dirs);

}  // namespace vrc
