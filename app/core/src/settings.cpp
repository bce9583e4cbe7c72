/*
 * Moves the station's settings between its INI file and the program, filling in defaults and
 * limiting ranges on the way. Single keys are read straight from the file, while directories and
 * fault-log values pass through tables that pair a key with accessors of C_Configuration. Write
 * goes to the file at once, unless StartWrites has opened a batch; then changes gather in pending_
 * until CommitWrites. Product sections are found by scanning the file itself, with the position
 * kept between calls. The functions at the end convert serial numbers between decimal and
 * hexadecimal text and touch no file.
 */
#include <app/settings.h>

#include <app/configuration.h>
#include <app/file_names.h>
#include <app/trace.h>

#include <plat/path.h>
#include <plat/pc.h>
#include <plat/profile.h>
#include <plat/text.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Passed as the default of a read, so that a missing key can be told from an empty one. A key
// whose value is literally "None" therefore counts as missing too.
constexpr const char* kNone = "None";

bool is_none(const char* text) { return std::strcmp(text, kNone) == 0; }

// The number at the start of a text as the run time's atoi reads it.
int leading_number(const char* text) { return std::atoi(text); }

// Reading and writing walk the same table of these rows, so a new directory needs one row and the
// two directions cannot drift apart.
struct DirectoryKey {
  const char* key;
  const char* (C_Configuration::*get)() const;
  void (C_Configuration::*set)(const char*);
};

const DirectoryKey kDirectories[] = {
    {"Images", &C_Configuration::GetImagesDir, &C_Configuration::SetImagesDir},
    {"Logs", &C_Configuration::GetLogsDir, &C_Configuration::SetLogsDir},
    {"FaultLog", &C_Configuration::GetFaultLogDir, &C_Configuration::SetFaultLogDir},
    {"Validation", &C_Configuration::GetValidationDir, &C_Configuration::SetValidationDir},
    {"Failed", &C_Configuration::GetFailedDir, &C_Configuration::SetFailedDir},
    {"IDData", &C_Configuration::GetIdDataDir, &C_Configuration::SetIdDataDir},
};

// A fault-log switch and its accessors. The file holds the opposite of the value in memory, and
// both the reader and the writer of this table turn it round.
struct Switch {
  const char* key;
  bool (C_Configuration::*get)() const;
  void (C_Configuration::*set)(bool);
};

const Switch kSwitches[] = {
    {"FaultLogActive", &C_Configuration::IsFaultLogActive, &C_Configuration::SetFaultLogActive},
    {"AutoPrompt", &C_Configuration::IsAutoPrompt, &C_Configuration::SetAutoPrompt},
    {"ManualEntry", &C_Configuration::IsManualEntry, &C_Configuration::SetManualEntry},
};

}  // namespace

// ---- C_IniReader ----

int C_IniReader::ReadText(const char* section, const char* key, char* out, std::size_t size) {
  // On kMissing the buffer holds "None", possibly cut to its size, so callers that pass the text
  // on replace it first.
  GetPrivateProfileString(section, key, kNone, out, static_cast<DWORD>(size), kFile);
  return is_none(out) ? kMissing : kFound;
}

int C_IniReader::Write(const char* section, const char* key, const char* value) {
  // Answers 0 for success and 1 for failure, which lets callers collect results with |=. A null
  // value removes the key and a null key the whole section.
  if (pending_) return pending_->set(section, key, value) ? 0 : 1;
  return WritePrivateProfileString(section, key, value, kFile) ? 0 : 1;
}

void C_IniReader::StartWrites() { pending_ = std::make_unique<plat::ProfileDocument>(kFile); }

int C_IniReader::CommitWrites() {
  // Taking the document out of pending_ ends the batch whatever the commit answers, so later
  // writes go directly to the file again. Without a preceding StartWrites the answer is 1.
  std::unique_ptr<plat::ProfileDocument> doc = std::move(pending_);
  return doc && doc->commit() ? 0 : 1;
}

int C_IniReader::ReadLanguage(char* code) {
  // The caller's buffer needs room for three characters: two letters and the terminator. A longer
  // value is cut before the check, so "ENG" is judged as "EN".
  GetPrivateProfileString("CONFIGURATION", "Language", "EN", code, 3, kFile);
  if (!app::IsLanguageCode(code)) {
    DebugTrace("Language '%s' is not a language code, EN used\n", code);
    lstrcpyn(code, "EN", 3);
  }
  return kFound;
}

int C_IniReader::WriteLanguage(const char* code) {
  return WritePrivateProfileString("CONFIGURATION", "Language", code, kFile) ? 1 : 0;
}

bool C_IniReader::IniFileExists() {
  std::FILE* f = plat::path::fopen(kFile, "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool C_IniReader::IsSimulation() {
  std::vector<char> names(65536);
  // With no section given, the call lists the section names, each closed by its own terminator.
  // The loop steps over one name at a time: "GPIB" takes five bytes. Only the presence of the
  // section counts, not its keys.
  const DWORD n = GetPrivateProfileString(nullptr, nullptr, "", names.data(),
                                          static_cast<DWORD>(names.size()), kFile);
  for (const char* p = names.data(); p < names.data() + n && *p; p += std::strlen(p) + 1) {
    if (plat::path::same_name(p, "SIMULATION")) return true;
  }
  return false;
}

void C_IniReader::ReadDirectory(const char* key, char* out, std::size_t size) {
  char value[81];  // 79 characters, the backslash and the terminator
  GetPrivateProfileString("DIRECTORIES", key, ".\\", value, 80, kFile);
  const std::size_t n = std::strlen(value);
  // The validator joins directory and file name without adding a separator, so the backslash must
  // be there. "C:\Logs" becomes "C:\Logs\", and a value that already ends in one is left alone.
  if (n == 0 || value[n - 1] != '\\') {
    value[n] = '\\';
    value[n + 1] = '\0';
  }
  lstrcpyn(out, value, static_cast<int>(size));
}

void C_IniReader::ReadDirectories(C_Configuration& configuration) {
  for (const DirectoryKey& d : kDirectories) {
    char dir[81];
    ReadDirectory(d.key, dir, sizeof dir);
    (configuration.*d.set)(dir);
  }
}

int C_IniReader::ReadUserInterface(const char* section, char* out, std::size_t size) {
  char value[80];
  const int r = ReadText(section, "UserInterface", value, sizeof value);
  // The caller gets an empty text for a missing key, not the "None" marker.
  lstrcpyn(out, r == kFound ? value : "", static_cast<int>(size));
  return r;
}

int C_IniReader::ReadFunctionality(const char* section, char* out, std::size_t size) {
  char value[80];
  const int r = ReadText(section, "Functionality", value, sizeof value);
  lstrcpyn(out, r == kFound ? value : "", static_cast<int>(size));
  return r;
}

// Collects the names from "Products", "Products1", "Products2" and so on, in file order, up to the
// first missing key; a gap in the numbering hides the keys after it. The caller owns the chain
// through the returned head, which is null when no name was found.
std::unique_ptr<ProductNode> C_IniReader::ReadProducts(const char* section, int* count) {
  std::unique_ptr<ProductNode> head;
  // Points at the empty link where the next node belongs, first head and then the last node's
  // next, so appending needs neither a walk nor a special case for the first node.
  std::unique_ptr<ProductNode>* tail = &head;
  int n = 0;
  for (unsigned index = 0;; ++index) {
    char key[32];
    if (index == 0) {
      lstrcpy(key, "Products");
    } else {
      wsprintf(key, "%s%u", "Products", index);
    }
    char value[512];
    if (ReadText(section, key, value, sizeof value) != kFound) break;
    // strtok treats a run of commas as one, so "A,,B" gives two products. Blanks around a name
    // stay part of it.
    for (char* name = std::strtok(value, ","); name; name = std::strtok(nullptr, ",")) {
      auto node = std::make_unique<ProductNode>();
      lstrcpy(node->name, name);
      *tail = std::move(node);
      tail = &(*tail)->next;
      ++n;
    }
  }
  for (ProductNode* p = head.get(); p; p = p->next.get()) {
    if (ReadSystemType(p->name, p->system_type) != kFound) lstrcpy(p->system_type, kNone);
  }
  if (count) *count = n;
  return head;
}

int C_IniReader::ReadSystemType(const char* section, char* out) {
  // Nine is eight characters and the terminator; the caller's buffer must be at least that large.
  return ReadText(section, "SystemType", out, 9);
}

int C_IniReader::ReadZ2BusPort() {
  const UINT port = GetPrivateProfileInt("Z2BUS", "Port", 1, kFile);
  return (port == 0 || port > 4) ? 1 : static_cast<int>(port);
}

int C_IniReader::WriteZ2BusPort(int port) {
  // An invalid port is refused here and the file stays as it was, whereas ReadZ2BusPort replaces
  // one with 1.
  if (port < 1 || port > 4) return 1;
  char value[8];
  wsprintf(value, "%d", port);
  return Write("Z2BUS", "Port", value);
}

int C_IniReader::ReadKwx6() { return static_cast<int>(GetPrivateProfileInt("Z2BUS", "KWX6", 0, kFile)); }

int C_IniReader::WriteKwx6(bool on) { return Write("Z2BUS", "KWX6", on ? "1" : "0"); }

// The machine reads the same keys by the same rule, so the station never
// sees a port other than the one the PC was set up with.
WORD C_IniReader::ReadComBase(int port) { return plat::pc::com_settings(port).base; }

BYTE C_IniReader::ReadComIrq(int port) {
  const int irq = plat::pc::com_settings(port).irq;
  // A negative number does not fit a BYTE; -1 would come out as 255, so it is reported as 0.
  return static_cast<BYTE>(irq < 0 ? 0 : irq);
}

// Reads up to three numbers separated by commas and leaves the preset value for each one not
// given. Slot 3 looks up "GPIB03": "7,2,5" gives 7, 2 and 5, while "7" gives 7, 0 and -1. An empty
// value is still kFound, with all three presets kept.
int C_IniReader::ReadGpibEntry(int slot, int* a, int* b, int* c) {
  *a = -1;
  *b = 0;
  *c = -1;
  char key[16];
  wsprintf(key, "GPIB%02d", slot);
  char value[64];
  if (ReadText("GPIB", key, value, sizeof value) != kFound) return kMissing;
  if (value[0] != '\0') *a = leading_number(value);
  const char* first = std::strchr(value, ',');
  if (first) {
    *b = leading_number(first + 1);
    const char* second = std::strchr(first + 1, ',');
    if (second) *c = leading_number(second + 1);
  }
  return kFound;
}

bool C_IniReader::IsPsnInHex() {
  // The fault-log configuration writes "1" and "0"; both forms are read.
  char value[8];
  // Looks at the first character only. Texts such as "True" and "False" fall through to ReadFlag,
  // where a missing key gives false.
  GetPrivateProfileString("CONFIGURATION", "PSN_in_Hex", "", value, sizeof value, kFile);
  if (value[0] == '1') return true;
  if (value[0] == '0') return false;
  return ReadFlag("CONFIGURATION", "PSN_in_Hex", 0) == 1;
}

int C_IniReader::ReadFlag(const char* section, const char* key, int def) {
  char value[8];
  GetPrivateProfileString(section, key, "", value, sizeof value, kFile);
  // Only the first letter decides, in either case, so "true" and "T" are both 1. Digits are not
  // understood: "1" gives def, just like a missing key.
  switch (std::toupper(static_cast<unsigned char>(value[0]))) {
    case 'T':
      return 1;
    case 'F':
      return 0;
    default:
      return def;
  }
}

int C_IniReader::WriteFlag(const char* section, const char* key, int flag) {
  // Exactly 1 means true; another non-zero number is written as "False".
  return Write(section, key, flag == 1 ? "True" : "False");
}

// ---- C_StationSettings ----

C_StationSettings::~C_StationSettings() {
  // The file is still open here when a caller stopped before NextProductSection answered null.
  if (file_) std::fclose(file_);
}

bool C_StationSettings::HasProductKeys(const char* section) {
  char value[80];
  // Only the presence of both keys matters, so the second read may overwrite the first value.
  return ReadText(section, "UserInterface", value, sizeof value) == kFound &&
         ReadText(section, "Functionality", value, sizeof value) == kFound;
}

// Call repeatedly until it answers null; that closes the file, and the following call starts again
// from the top. The returned text lives in section_ and is overwritten by the next call, so copy a
// name that must last.
const char* C_StationSettings::NextProductSection() {
  if (!file_) {
    file_ = plat::path::fopen(kFile, "r");
    if (!file_) return nullptr;
    line_start_ = true;
  }
  for (;;) {
    // Find a '[' that is the first non-blank character of a line.
    int ch;
    for (;;) {
      ch = std::fgetc(file_);
      if (ch == EOF) break;
      if (ch == '\n' || ch == '\r') {
        line_start_ = true;
      } else if (ch == '[' && line_start_) {
        break;
      } else if (ch != ' ' && ch != '\t') {
        // Blanks and tabs leave line_start_ alone, so an indented section still counts, but a '['
        // after other text on the line does not.
        line_start_ = false;
      }
    }
    if (ch == EOF) break;
    // The name runs to ']' on the same line; a line break ends it unfinished.
    std::size_t n = 0;
    bool complete = false;
    for (;;) {
      ch = std::fgetc(file_);
      if (ch == EOF || ch == '\n' || ch == '\r') break;
      if (ch == ']') {
        complete = true;
        break;
      }
      // An overlong name is cut to the buffer but still read up to its ']', so the scan goes on
      // behind it.
      if (n < sizeof section_ - 1) section_[n++] = static_cast<char>(ch);
    }
    section_[n] = '\0';
    line_start_ = false;
    // The line break goes back so that the outer search sees it and sets line_start_ again. After
    // an unfinished "[AB", a "[CD]" on the next line is thus still found.
    if (ch == '\n' || ch == '\r') std::ungetc(ch, file_);
    if (ch == EOF && !complete) break;
    if (!complete || n == 0) continue;
    if (HasProductKeys(section_)) return section_;
  }
  std::fclose(file_);
  file_ = nullptr;
  return nullptr;
}

void C_StationSettings::ReadFixedWidth(const char* section, const char* key, const char* def,
                                       char* out, int width) {
  // The size counts the terminator, so at most width characters are read and shorter values are
  // filled with blanks: "CR" stays "CR", and a ServiceCentre of "12" gets four blanks.
  GetPrivateProfileString(section, key, def, out, static_cast<DWORD>(width + 1), kFile);
  PadString(out, width, ' ');
}

void C_StationSettings::ReadFaultLogGroup(C_Configuration& configuration) {
  char text[8];
  ReadFixedWidth("FAULTLOG", "StationID", kNone, text, 3);
  configuration.SetStationId(text);
  // Room for two characters and the terminator. Unlike the neighbouring fields this one is not
  // padded, so a missing country stays empty.
  GetPrivateProfileString("FAULTLOG", "CountryOfRepair", "", text, 3, kFile);
  configuration.SetCountryOfRepair(text);
  GetPrivateProfileString("FAULTLOG", "CountryOfOrigin", "", text, 3, kFile);
  configuration.SetCountryOfOrigin(text);
  ReadFixedWidth("FAULTLOG", "RepairTechnique", "CR", text, 2);
  configuration.SetRepairTechnique(text);
  ReadFixedWidth("FAULTLOG", "ServiceCentre", "000000", text, 6);
  configuration.SetServiceCentre(text);
  for (const Switch& s : kSwitches) {
    // Inverted: "F..." sets the switch, "T...", a missing key or any other text clears it.
    (configuration.*s.set)(ReadFlag("FAULTLOG", s.key, 1) == 0);
  }
}

int C_StationSettings::WriteFaultLogGroup(C_Configuration& configuration) {
  // When the caller already has a batch open, the values join it and the commit is left to the
  // caller. Reading back would then fetch old values from the file, so it happens only for a batch
  // started here.
  const bool own = !WritesStarted();
  if (own) StartWrites();
  int failed = 0;
  failed |= Write("FAULTLOG", "StationID", configuration.GetStationId());
  failed |= Write("FAULTLOG", "CountryOfRepair", configuration.GetCountryOfRepair());
  failed |= Write("FAULTLOG", "CountryOfOrigin", configuration.GetCountryOfOrigin());
  failed |= Write("FAULTLOG", "RepairTechnique", configuration.GetRepairTechnique());
  failed |= Write("FAULTLOG", "ServiceCentre", configuration.GetServiceCentre());
  for (const Switch& s : kSwitches) {
    // The reverse of the reading rule: a switch that is on is written as "False", which
    // ReadFaultLogGroup turns into on again.
    failed |= WriteFlag("FAULTLOG", s.key, (configuration.*s.get)() ? 0 : 1);
  }
  if (!own) return failed ? 1 : 0;
  failed |= CommitWrites();
  // What the file holds now, the old values when the write failed.
  ReadFaultLogGroup(configuration);
  return failed ? 1 : 0;
}

int C_StationSettings::WriteDirectories(const C_Configuration& configuration) {
  // Joins an open batch or makes its own, as WriteFaultLogGroup does, but does not read the result
  // back.
  const bool own = !WritesStarted();
  if (own) StartWrites();
  int failed = 0;
  for (const DirectoryKey& d : kDirectories) failed |= Write("DIRECTORIES", d.key, (configuration.*d.get)());
  if (own) failed |= CommitWrites();
  return failed ? 1 : 0;
}

bool C_StationSettings::ReadRescanState() {
  char value[16];
  GetPrivateProfileString("CONFIGURATION", "RescanState", kNone, value, sizeof value, kFile);
  // Only the exact text "0" means off. A missing key arrives as "None" and so counts as on.
  return std::strcmp(value, "0") != 0;
}

int C_StationSettings::WriteRescanState(bool on) { return Write("CONFIGURATION", "RescanState", on ? "1" : "0"); }

int C_StationSettings::ReadLockStaleMinutes() {
  constexpr UINT kDefault = 10;
  const UINT minutes = GetPrivateProfileInt("FAULTLOG", "LockStaleMinutes", kDefault, kFile);
  // 0 would take every lock for a crashed one; a day is as long as it gets.
  return static_cast<int>(minutes < 1 || minutes > 24 * 60 ? kDefault : minutes);
}

WORD C_StationSettings::ReadRescanPeriod() {
  const UINT seconds = GetPrivateProfileInt("CONFIGURATION", "RescanPeriod", 10, kFile);
  // Values out of range fall back to 10 here, while WriteRescanPeriod moves them to the nearest
  // limit: a 4 in the file reads as 10, but writing 4 stores 5.
  return (seconds < 5 || seconds >= 10000) ? 10 : static_cast<WORD>(seconds);
}

int C_StationSettings::WriteRescanPeriod(int seconds) {
  if (seconds < 5) seconds = 5;
  if (seconds >= 10000) seconds = 9999;
  char value[8];
  wsprintf(value, "%d", seconds);
  return Write("CONFIGURATION", "RescanPeriod", value);
}

int C_StationSettings::WritePsnInHex(bool on) { return WriteFlag("CONFIGURATION", "PSN_in_Hex", on ? 1 : 0); }

int C_StationSettings::ReadWarrantyPeriod(const char* section, char* out, std::size_t size) {
  // A null section would make the profile call list section names instead of reading a value.
  if (!section || !*section) return kMissing;
  GetPrivateProfileString(section, "WarrantyPeriod", "12", out, static_cast<DWORD>(size), kFile);
  return is_none(out) ? kMissing : kFound;
}

// Removes a key and then, if it was the last one, its section, so that settings returned to their
// default leave no empty headings behind.
int C_StationSettings::DeleteKeyAndEmptySection(const char* section, const char* key) {
  if (Write(section, key, nullptr) != 0) return 1;
  char keys[4];
  // During a batch the file still holds the key just removed, so the pending document has to be
  // asked. Otherwise the tiny buffer is enough, since only a length of zero matters.
  const bool empty = pending_ ? pending_->keys(section).empty()
                              : GetPrivateProfileString(section, nullptr, "", keys, sizeof keys, kFile) == 0;
  return empty ? Write(section, nullptr, nullptr) : 0;
}

int C_StationSettings::WriteWarrantyPeriod(const char* section, const char* text) {
  if (!section || !*section || !text) return 1;
  // The default is stored as absence, and ReadWarrantyPeriod supplies "12" again. The comparison
  // is on the exact text, so "012" would be written.
  if (std::strcmp(text, "12") == 0) return DeleteKeyAndEmptySection(section, "WarrantyPeriod");
  return Write(section, "WarrantyPeriod", text);
}

int C_StationSettings::ReadMaxTimeToRepair(const char* section, char* out, std::size_t size) {
  if (!section || !*section) return kMissing;
  const int minutes = static_cast<int>(GetPrivateProfileInt(section, "MaxTimeToRepair", 60, kFile));
  plat::text::format(out, size, "%d", minutes);
  return kFound;
}

int C_StationSettings::WriteMaxTimeToRepair(const char* section, const char* text) {
  if (!section || !*section || !text) return 1;
  // Compared as a number, unlike the warranty period: "060" also counts as the default and removes
  // the key.
  if (leading_number(text) == 60) return DeleteKeyAndEmptySection(section, "MaxTimeToRepair");
  return Write(section, "MaxTimeToRepair", text);
}

int C_StationSettings::ClearGpib() { return Write("GPIB", nullptr, nullptr); }

int C_StationSettings::WriteGpibEntry(int slot, int a, int b, int c) {
  char key[16];
  wsprintf(key, "gpib%02d", slot);
  char value[48] = "";
  // b is written only together with c, so 7, 2, -1 is stored as "7" and reads back with b as 0. An
  // a of -1 stores an empty value, which ReadGpibEntry turns into its presets.
  if (a != -1) {
    if (c != -1) {
      wsprintf(value, "%d,%d,%d", a, b, c);
    } else {
      wsprintf(value, "%d", a);
    }
  }
  return Write("GPIB", key, value);
}

int C_StationSettings::ReadModuleInfo(int n, char* out, std::size_t size) {
  char key[16];
  wsprintf(key, "Module%d", n);
  GetPrivateProfileString("MODULEINFO", key, "", out, static_cast<DWORD>(size), kFile);
  // A key with an empty value is treated like an absent one.
  return out[0] ? kFound : kMissing;
}

// ---- Product serial numbers ----

void PadString(char* text, int length, char fill) {
  // The buffer must hold length characters and the terminator. A text already that long or longer
  // is left unchanged.
  int n = static_cast<int>(std::strlen(text));
  while (n < length) text[n++] = fill;
  text[n] = '\0';
}

void PsnDecimalToHex(char* out, std::size_t size, const char* text, int spaced) {
  const auto value = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
  // Prints the four bytes from the highest down: "16909060" becomes "01 02 03 04" when spaced is
  // 1, otherwise "01020304".
  plat::text::format(out, size, spaced == 1 ? "%02X %02X %02X %02X" : "%02X%02X%02X%02X",
                     (value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

void PsnHexToDecimal(char* out, std::size_t size, const char* text, int spaced) {
  const std::size_t len = std::strlen(text);
  // Distance from one pair of digits to the next, with or without the blank between them.
  const std::size_t step = spaced == 1 ? 3 : 2;
  std::uint32_t value = 0;
  // A text too short for this gives 0, printed as "000000000".
  if (len >= (spaced == 1 ? 9u : 6u)) {
    for (std::size_t group = 0; group < 4; ++group) {
      unsigned byte = 0;
      const std::size_t at = group * step;
      if (at < len) {
        char pair[3] = {text[at], at + 1 < len ? text[at + 1] : '\0', '\0'};
        // A pair that is not hexadecimal counts as 0, as does a group beyond the end of the text,
        // so "010203" is taken as 01020300.
        if (std::sscanf(pair, "%2x", &byte) != 1) byte = 0;
      }
      value = (value << 8) | (byte & 0xFF);
    }
  }
  // At least nine digits: "01020304" gives "016909060". Values from 1000000000 up need ten, so the
  // buffer should hold eleven characters.
  plat::text::format(out, size, "%09lu", static_cast<unsigned long>(value));
}
