// Fault macros: ten named sets of repair fields per product, kept for all
// products of one user-interface library in one macro file of the validation
// directory ("<UI prefix>.FL").
//
// Version 1.03 of the file (text, CR LF):
//   "Ardex Fault Macro FileV01.03"
//   TAB, then TAB + heading for each macro field
//   per product: its 7-character code, then ten lines
//     flag TAB name(45) then TAB + field (blank-padded) for each macro field
// Version 1.02 lacks field 53; version 1.01 has no heading line and stores
// each product as its code and ten fixed blocks of 283 bytes. Older files are
// converted to 1.03 when they are first read.
#pragma once

#include <fldialogs/prompts.h>

#include <faultlog/entry.h>

#include <ctime>
#include <string>
#include <vector>

namespace fl {

inline constexpr int kMacroSlots = 10;
inline constexpr int kMacroNameLength = 45;
inline constexpr int kMacroVersion = 103;
inline constexpr const char* kMacroHeader = "Ardex Fault Macro File";

// Whether field i belongs to a macro in a file of this version.
bool IsMacroField(int field, int version = kMacroVersion);
// The macro fields of a version, in field order.
std::vector<int> MacroFields(int version = kMacroVersion);

struct FaultMacro {
  BYTE in_use = 0;
  std::string name;
  CFaultLogEntry record;
};

// One product's section of a macro file.
struct MacroSection {
  std::string product;  // 7 characters
  FaultMacro slots[kMacroSlots];
};

// Parses macro files of versions 1.01 to 1.03 and writes version 1.03.
class MacroFileFormat {
 public:
  // The version of a file's header (major * 100 + minor); 0 when the file
  // does not begin with the header text. `pos` is set after the header (and
  // the heading line from 1.02 on).
  static int ReadHeader(const std::string& bytes, std::size_t& pos);
  // The next section; false at the end or on a short section.
  static bool ReadSection(const std::string& bytes, std::size_t& pos, int version, MacroSection& out,
                          const std::string& free_name);
  static std::string Header();
  static void AppendSection(const MacroSection& section, std::string& out);
};

class C_FaultLogMacro {
 public:
  // Pads the current record, then loads the product's macros (the product
  // is the record's field 4); when that fails every slot is free.
  C_FaultLogMacro(HWND parent, CFaultLogEntry* current, const std::string& file_name, const Prompts& prompts);
  // Saves the file when a macro was stored or deleted.
  ~C_FaultLogMacro();
  C_FaultLogMacro(const C_FaultLogMacro&) = delete;
  C_FaultLogMacro& operator=(const C_FaultLogMacro&) = delete;

  // The validation directory; false (and message 43) when none is configured.
  bool GetMacroDirectory(std::string& dir);
  bool LoadMacros();
  bool SaveMacros();
  bool StoreMacro(int slot);
  bool DeleteMacro(int slot);
  bool UseMacro(int slot);
  const std::string& GetMacroName(int slot) const { return slots_[slot].name; }
  bool IsInUse(int slot) const { return slots_[slot].in_use != 0; }
  bool IsModified() const { return modified_; }
  const std::string& GetMacroPath() const { return path_; }

 private:
  std::string Text(UINT id) const;
  void FreeSlot(int slot);
  bool ConvertMacroFile(const std::string& bytes, int version);
  bool ReplaceFile(const std::string& content);
  bool ReadFile(std::string& bytes) const;
  bool FileStamp(std::time_t& mtime, long long& size) const;

  HWND parent_;
  CFaultLogEntry* current_;
  std::string file_name_;
  const Prompts& prompts_;
  std::string title_;
  std::string path_;
  std::string product_;
  bool modified_ = false;
  bool loaded_stamp_ = false;
  std::time_t loaded_mtime_ = 0;
  long long loaded_size_ = -1;
  FaultMacro slots_[kMacroSlots];
};

}  // namespace fl
