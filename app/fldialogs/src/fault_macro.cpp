/*
 * Keeps named sets of fault-log field values in per-product slots, stores them in one macro file,
 * and copies them to and from the current record. Construction loads the slots of the record's
 * product, first rewriting a file of an older version in the current format. StoreMacro and
 * DeleteMacro change only the slots in memory and set modified_; SaveMacros, run by the destructor
 * if that flag is set, writes them out. Because the file holds other products too, a save reads it
 * again and carries their sections over. Conversion and saving both go through ReplaceFile, which
 * swaps in a complete new file.
 */
#include <fldialogs/fault_macro.h>

#include <app/configuration.h>
#include <app/trace.h>
#include <faultlog/hostfs.h>
#include <plat/file.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fl {
namespace {

constexpr UINT kTextNoDirectory = 43;
constexpr UINT kTextFreeSlot = 8100;
constexpr UINT kTextTitle = 8101;
constexpr UINT kTextChanged = 8102;
constexpr UINT kTextNotSaved = 8103;
constexpr UINT kTextDeleteAsk = 8123;
constexpr UINT kTextNamePrompt = 8140;
constexpr UINT kTextReplaceAsk = 8150;
constexpr UINT kTextUseAsk = 8160;

// The 1.01 block: the flag byte, the name in 46 bytes (45 characters and its
// NUL), then these fields, each NUL-terminated in a buffer one byte longer
// than the field.
constexpr int kBlock101Fields[] = {7,  12, 17, 8,  13, 18, 10, 15, 20, 9,  14, 19, 11, 16,
                                   21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 44, 43, 33};
constexpr std::size_t kBlock101Size = 283;

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Cuts before filling, so width - s.size() cannot wrap below zero. The result is exactly width
// bytes, which the fixed-width rows depend on.
std::string Padded(std::string s, std::size_t width) {
  if (s.size() > width) s.resize(width);
  s.append(width - s.size(), ' ');
  return s;
}

// Without a further LF, pos goes to the end of the data, so callers may ignore the result: their
// next length check fails instead.
bool SkipLine(const std::string& bytes, std::size_t& pos) {
  const std::size_t lf = bytes.find('\n', pos);
  if (lf == std::string::npos) {
    pos = bytes.size();
    return false;
  }
  pos = lf + 1;
  return true;
}

std::string CString(const char* p, std::size_t n) { return std::string(p, strnlen(p, n)); }

bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// A column's MacroVersion is the first file version that carries it, and 0 keeps it out of macros.
// A column marked 102 is thus in 1.02 and 1.03 files but not in 1.01.
bool IsMacroField(int field, int version) {
  if (field < 0 || field >= kFaultLogFields) return false;
  const int v = FaultLogColumns[field].MacroVersion();
  return v != 0 && v <= version;
}

// Ascending field order is also the column order in the file; Header, AppendSection and
// ReadSection must agree on it.
std::vector<int> MacroFields(int version) {
  std::vector<int> out;
  for (int i = 0; i < kFaultLogFields; ++i)
    if (IsMacroField(i, version)) out.push_back(i);
  return out;
}

// Returns the version as major * 100 + minor and leaves pos at the first section, or returns 0
// with pos at 0 if the header is not recognised. "V01.03" gives 1 * 100 + 3 = 103.
int MacroFileFormat::ReadHeader(const std::string& bytes, std::size_t& pos) {
  pos = 0;
  const std::size_t n = std::strlen(kMacroHeader);
  if (bytes.size() < n + 6 || bytes.compare(0, n, kMacroHeader) != 0) return 0;
  const std::string tail = bytes.substr(n, 6);
  const std::size_t v = tail.find('V');
  unsigned major = 0, minor = 0;
  if (v == std::string::npos || std::sscanf(tail.c_str() + v, "V%u.%u", &major, &minor) != 2) return 0;
  const int version = static_cast<int>(major * 100 + minor);
  pos = n + 6;
  // From 1.02 on, two text lines precede the sections. Older files go straight into binary blocks,
  // so only a CRLF directly behind the version is skipped there; searching for an LF could run
  // into the data.
  if (version >= 102) {
    SkipLine(bytes, pos);  // the rest of the header line
    SkipLine(bytes, pos);  // the heading line
  } else if (bytes.compare(pos, 2, "\r\n") == 0) {
    pos += 2;
  }
  return version;
}

// Reads one product's section at pos and moves pos past it. On false, at the end of the data or in
// a truncated section, out may be half filled and must not be used.
bool MacroFileFormat::ReadSection(const std::string& bytes, std::size_t& pos, int version, MacroSection& out,
                                  const std::string& free_name) {
  if (pos + 7 > bytes.size()) return false;
  out.product = bytes.substr(pos, 7);
  pos += 7;
  if (version >= 102) SkipLine(bytes, pos);
  const std::vector<int> fields = MacroFields(version);
  for (FaultMacro& slot : out.slots) {
    slot.record = CFaultLogEntry();
    if (version >= 102) {
      // A row starts with the flag, a separator, 45 name bytes and another separator: 1 + 1 + 45 +
      // 1 = 48. Fields are then found by width alone, so a tab inside a value does no harm.
      if (pos + 2 + 46 > bytes.size()) return false;
      slot.in_use = bytes[pos] == '1' ? 1 : 0;
      slot.name = TrimRight(bytes.substr(pos + 2, 45));
      pos += 48;
      for (int f : fields) {
        const std::size_t w = FaultLogColumns[f].width;
        if (pos + w > bytes.size()) return false;
        slot.record.SetFieldBytes(static_cast<BYTE>(f), bytes.data() + pos, w);
        pos += w + 1;
      }
      // If the data ends right behind the last field, stepping over its separator puts pos one
      // past the end.
      pos = std::min(pos, bytes.size());
      // The last separator was the CR; the LF ends the line.
      if (pos > 0 && bytes[pos - 1] != '\n') SkipLine(bytes, pos);
    } else {
      if (pos + kBlock101Size > bytes.size()) return false;
      const char* p = bytes.data() + pos;
      slot.in_use = (p[0] == 1 || p[0] == '1') ? 1 : 0;
      slot.name = TrimRight(CString(p + 1, kMacroNameLength));
      // The flag byte and the 46-byte name buffer come first, so the fields start at 1 + 46 = 47.
      std::size_t at = 47;
      for (int f : kBlock101Fields) {
        const std::size_t w = FaultLogColumns[f].width + 1u;
        slot.record.SetField(static_cast<BYTE>(f), CString(p + at, w).c_str());
        at += w;
      }
      pos += kBlock101Size;
    }
    // Whatever the file holds for an unused slot is dropped, and its name becomes the caller's
    // free-slot text.
    if (!slot.in_use) {
      slot.record = CFaultLogEntry();
      slot.name = free_name;
    }
    slot.record.PadFields();
  }
  return true;
}

std::string MacroFileFormat::Header() {
  char version[16];
  // Printed as V01.03, which ReadHeader turns into 103. These numbers must stay in step with
  // kMacroVersion, or LoadMacros would take a freshly written file for another version.
  std::snprintf(version, sizeof version, "V%02u.%02u\r\n\t", 1u, 3u);
  std::string out = std::string(kMacroHeader) + version;
  for (int f : MacroFields()) {
    out += '\t';
    if (FaultLogColumns[f].heading) out += FaultLogColumns[f].heading;
  }
  out += "\r\n";
  return out;
}

// Writes the layout that ReadSection expects from 1.02 on: a product line, then one tab-separated
// row for each slot, free ones included.
void MacroFileFormat::AppendSection(const MacroSection& section, std::string& out) {
  out += Padded(section.product, 7) + "\r\n";
  const std::vector<int> fields = MacroFields();
  for (const FaultMacro& slot : section.slots) {
    // Padding is done on a copy because the section is const; full-width fields keep the columns
    // at the offsets the reader computes.
    CFaultLogEntry record(slot.record);
    record.PadFields();
    out += slot.in_use ? '1' : '0';
    out += '\t';
    out += Padded(slot.name, kMacroNameLength);
    for (int f : fields) {
      out += '\t';
      out += record.GetField(static_cast<BYTE>(f));
    }
    out += "\r\n";
  }
}

// Keeps the pointer to the caller's record, which must outlive this object because StoreMacro
// reads it and UseMacro writes it. The slots are freed before loading, so a product without a
// section starts out empty.
C_FaultLogMacro::C_FaultLogMacro(HWND parent, CFaultLogEntry* current, const std::string& file_name,
                                 const Prompts& prompts)
    : parent_(parent), current_(current), file_name_(file_name), prompts_(prompts) {
  title_ = Text(kTextTitle);
  current_->PadFields();
  product_ = current_->GetField(kFieldProductCode);
  for (int i = 0; i < kMacroSlots; ++i) FreeSlot(i);
  if (!LoadMacros()) {
    for (int i = 0; i < kMacroSlots; ++i) FreeSlot(i);
  }
}

// Saving here can still show prompts, and a refused or failed save loses the changes.
C_FaultLogMacro::~C_FaultLogMacro() {
  if (modified_) SaveMacros();
}

std::string C_FaultLogMacro::Text(UINT id) const {
  std::string s = prompts_.String(id);
  if (s.size() > 49) s.resize(49);
  return s;
}

void C_FaultLogMacro::FreeSlot(int slot) {
  slots_[slot].in_use = 0;
  slots_[slot].name = Text(kTextFreeSlot);
  slots_[slot].record = CFaultLogEntry();
  slots_[slot].record.PadFields();
}

bool C_FaultLogMacro::GetMacroDirectory(std::string& dir) {
  const C_Configuration* configuration = StationConfiguration();
  if (!configuration || !*configuration->GetValidationDir()) {
    prompts_.Message(kTemplateQuestion, title_, prompts_.String(kTextNoDirectory), 0x8004);
    return false;
  }
  dir = configuration->GetValidationDir();
  return true;
}

bool C_FaultLogMacro::ReadFile(std::string& bytes) const {
  std::optional<std::string> whole = plat::file::read_whole(path_, plat::file::kMaxWholeFile);
  if (!whole) return false;
  bytes = std::move(*whole);
  return true;
}

// Gives the time and size by which SaveMacros notices that the file was changed since loading. On
// false the stamp is not usable.
bool C_FaultLogMacro::FileStamp(std::time_t& mtime, long long& size) const {
  std::error_code ec;
  const std::string host = faultlog::fs::Host(path_);
  size = static_cast<long long>(std::filesystem::file_size(host, ec));
  if (ec) return false;
  mtime = faultlog::fs::ModifiedTime(path_);
  return true;
}

bool C_FaultLogMacro::LoadMacros() {
  std::string dir;
  if (!GetMacroDirectory(dir)) return false;
  // No separator is added, so the directory or the file name must bring its own. path_ stays set
  // if reading fails, and SaveMacros then uses it to create the file.
  path_ = dir + file_name_;
  std::string bytes;
  if (!ReadFile(bytes)) return false;
  loaded_stamp_ = FileStamp(loaded_mtime_, loaded_size_);
  std::size_t pos = 0;
  int version = MacroFileFormat::ReadHeader(bytes, pos);
  // A file of another kind (version 0) or of a newer version is never rewritten.
  if (version <= 0 || version > kMacroVersion) return false;
  if (version != kMacroVersion) {
    if (!ConvertMacroFile(bytes, version)) return false;
    if (!ReadFile(bytes)) return false;
    // The conversion has just changed the file; without a new stamp the next save would report
    // that as a foreign change.
    loaded_stamp_ = FileStamp(loaded_mtime_, loaded_size_);
    version = MacroFileFormat::ReadHeader(bytes, pos);
  }
  // The product's section (the first one when the record names none).
  MacroSection section;
  const std::string free_name = Text(kTextFreeSlot);
  // A blank product code adopts the product of the first section, and later saves go to that
  // section.
  const bool any = IsBlank(product_);
  while (MacroFileFormat::ReadSection(bytes, pos, version, section, free_name)) {
    if (any || section.product == product_) {
      if (any) product_ = section.product;
      for (int i = 0; i < kMacroSlots; ++i) slots_[i] = section.slots[i];
      break;
    }
  }
  modified_ = false;
  return true;
}

// Writes a temporary file beside the target and renames it over the old one, so a failure before
// the rename leaves the old file intact.
bool C_FaultLogMacro::ReplaceFile(const std::string& content) {
  namespace fs = faultlog::fs;
  int fd = -1;
  std::string temp;
  const std::string stem = path_.substr(0, path_.find_last_of('.') == std::string::npos
                                                ? path_.size()
                                                : path_.find_last_of('.'));
  // Tries the endings .m00 to .m99 in place of the extension. Only a name already taken leads to
  // the next number; any other error ends the search.
  for (int n = 0; n < 100 && fd < 0; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".m%02d", n);
    temp = stem + suffix;
    fd = fs::CreateExclusive(temp);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return false;
  // The data is synced before the rename, so that the new name does not come to stand for content
  // not yet on disk.
  const bool written = fs::WriteAll(fd, content.data(), content.size()) && fs::Sync(fd);
  fs::Close(fd);
  if (!written || !fs::RenameOver(temp, path_)) {
    fs::Remove(temp);
    return false;
  }
  return true;
}

// Reads each section by the old version's layout and appends it in the current one. Columns the
// old version lacked are left to PadFields.
bool C_FaultLogMacro::ConvertMacroFile(const std::string& bytes, int version) {
  if (version <= 0 || version > kMacroVersion) return false;
  DebugTrace("Converting macro file %s from %d", path_.c_str(), version);
  std::size_t pos = 0;
  if (MacroFileFormat::ReadHeader(bytes, pos) != version) return false;
  std::string out = MacroFileFormat::Header();
  MacroSection section;
  const std::string free_name = Text(kTextFreeSlot);
  while (MacroFileFormat::ReadSection(bytes, pos, version, section, free_name))
    MacroFileFormat::AppendSection(section, out);
  return ReplaceFile(out);
}

// Writes this product's section first, then the other sections as they are in the file now, not as
// they were at load time. An older file is brought to the current format on the way.
bool C_FaultLogMacro::SaveMacros() {
  std::string dir;
  if (path_.empty()) {
    if (!GetMacroDirectory(dir)) return false;
    path_ = dir + file_name_;
  }
  std::string old;
  int version = kMacroVersion;
  std::size_t pos = 0;
  const bool exists = ReadFile(old);
  // One that is there but cannot be read whole (too large, no right to read
  // it) holds other products' macros: it is never replaced.
  if (!exists && faultlog::fs::Exists(path_)) {
    prompts_.Message(kTemplateError, title_, prompts_.String(kTextNotSaved), 0);
    return false;
  }
  if (exists) {
    version = MacroFileFormat::ReadHeader(old, pos);
    if (version <= 0 || version > kMacroVersion) {
      // Not a macro file this program can write back: nothing is lost by
      // leaving it, and the technician learns that the macros were not kept.
      prompts_.Message(kTemplateError, title_, prompts_.String(kTextNotSaved), 0);
      return false;
    }
    std::time_t mtime = 0;
    long long size = -1;
    // Asks only if both stamps are known and differ. Answer 1 continues and replaces this
    // product's section whole, including what was changed there meanwhile; any other answer leaves
    // the file alone and modified_ set.
    if (loaded_stamp_ && FileStamp(mtime, size) && (mtime != loaded_mtime_ || size != loaded_size_) &&
        prompts_.Message(kTemplateQuestion, title_, prompts_.String(kTextChanged), 0) != 1) {
      return false;
    }
  }
  MacroSection mine;
  mine.product = product_;
  for (int i = 0; i < kMacroSlots; ++i) mine.slots[i] = slots_[i];
  std::string out = MacroFileFormat::Header();
  MacroFileFormat::AppendSection(mine, out);
  if (exists) {
    MacroSection other;
    const std::string free_name = Text(kTextFreeSlot);
    // Sections read from a file always have a 7-byte product, so product_ is padded to 7 for the
    // comparison. The match is skipped because its new content is already in out.
    while (MacroFileFormat::ReadSection(old, pos, version, other, free_name))
      if (other.product != Padded(product_, 7)) MacroFileFormat::AppendSection(other, out);
  }
  if (!ReplaceFile(out)) {
    prompts_.Message(kTemplateError, title_, prompts_.String(kTextNotSaved), 0);
    return false;
  }
  modified_ = false;
  // Takes the stamp of the file just written, so a second save does not ask about our own change.
  loaded_stamp_ = FileStamp(loaded_mtime_, loaded_size_);
  return true;
}

// Copies the current record into a slot under a name the user enters. Both prompts come before the
// first change, so cancelling either leaves the slot as it was.
bool C_FaultLogMacro::StoreMacro(int slot) {
  if (slot < 0 || slot >= kMacroSlots) return false;
  if (slots_[slot].in_use &&
      prompts_.Message(kTemplateQuestion, title_, prompts_.String(kTextReplaceAsk), 0x8005) != 1)
    return false;
  std::string name;
  if (!prompts_.Input(title_, prompts_.String(kTextNamePrompt), 0x8006, name)) return false;
  if (name.size() > kMacroNameLength) name.resize(kMacroNameLength);
  slots_[slot].in_use = 1;
  slots_[slot].name = name;
  slots_[slot].record.CopyFields(*current_);
  slots_[slot].record.PadFields();
  for (int i = 0; i < kMacroSlots; ++i)
    if (!slots_[i].in_use) FreeSlot(i);
  modified_ = true;
  return true;
}

bool C_FaultLogMacro::DeleteMacro(int slot) {
  if (slot < 0 || slot >= kMacroSlots || !slots_[slot].in_use) return false;
  if (prompts_.Message(kTemplateQuestion, title_, prompts_.String(kTextDeleteAsk), 0x8007) != 1) return false;
  FreeSlot(slot);
  modified_ = true;
  return true;
}

// Overwrites the macro fields of the caller's record with the slot's values, blank ones included;
// its other fields stay. The slots do not change, so modified_ is not touched.
bool C_FaultLogMacro::UseMacro(int slot) {
  if (slot < 0 || slot >= kMacroSlots || !slots_[slot].in_use) return false;
  if (prompts_.Message(kTemplateQuestion, title_, prompts_.String(kTextUseAsk), 0x8008) != 1) return false;
  for (int f : MacroFields()) {
    const BYTE i = static_cast<BYTE>(f);
    current_->SetField(i, slots_[slot].record.GetField(i));
  }
  return true;
}

}  // namespace fl
