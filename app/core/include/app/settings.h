// The station's settings in vardo.ini (always ".\vardo.ini" in the working
// directory), the read-only look-ups in system.ini, and the text helpers for
// product serial numbers.
//
// Readers answer kFound (2) or kMissing (3); a stored value "None" counts as
// missing. Writers answer 0 on success and 1 when the profile write failed
// (WriteLanguage alone answers 1 on success). Nothing is cached: every call
// reads or writes the file as it is now, except that the writes of a group
// (StartWrites to CommitWrites) go to the file at once, as one.
#pragma once

#include <plat/profile.h>
#include <plat/types.h>

#include <cstddef>
#include <cstdio>
#include <memory>

class C_Configuration;

inline constexpr int kFound = 2;
inline constexpr int kMissing = 3;

// One product of a product family (ReadProducts). The list is the caller's.
struct ProductNode {
  char name[9] = {};         // at most 8 characters
  char system_type[9] = {};  // SystemType of the section named like the product, "None" when missing
  std::unique_ptr<ProductNode> next;
};

class C_IniReader {
 public:
  static constexpr const char* kFile = ".\\vardo.ini";

  // The station's language: two letters and a terminator into code (3
  // bytes). A value that is not two letters reads as "EN".
  int ReadLanguage(char* code);
  int WriteLanguage(const char* code);  // 1 on success, 0 on failure

  bool IniFileExists();
  bool IsSimulation();

  // Until CommitWrites, the writes go to a document of the file held here;
  // CommitWrites then replaces the file with it in one step: 0, or 1 when a
  // write was refused or the file could not be written (it is then as it
  // was). A group's writers start and commit their own unless one is open.
  void StartWrites();
  int CommitWrites();
  bool WritesStarted() const { return pending_ != nullptr; }

  void ReadDirectories(C_Configuration& configuration);
  // One DIRECTORIES key (at most 79 characters; default ".\"), with a
  // backslash appended when it is empty or does not end in one.
  void ReadDirectory(const char* key, char* out, std::size_t size);

  int ReadUserInterface(const char* section, char* out, std::size_t size);
  int ReadFunctionality(const char* section, char* out, std::size_t size);
  std::unique_ptr<ProductNode> ReadProducts(const char* section, int* count);
  int ReadSystemType(const char* section, char* out /* 9 bytes */);

  int ReadZ2BusPort();
  int WriteZ2BusPort(int port);
  int ReadKwx6();
  int WriteKwx6(bool on);

  // system.ini [386Enh], by the machine's rule (plat::pc::com_settings): a
  // port that is not there has base 0, one without interrupt line irq 0.
  WORD ReadComBase(int port);
  BYTE ReadComIrq(int port);

  int ReadGpibEntry(int slot, int* a, int* b, int* c);

  bool IsPsnInHex();

  // The "True"/"False" codec: the first letter, upper-cased, decides: "T"
  // gives 1, "F" gives 0, anything else (missing included) the default.
  int ReadFlag(const char* section, const char* key, int def);
  int WriteFlag(const char* section, const char* key, int flag);

 protected:
  // A text value with "None" as the default: kFound, or kMissing for a
  // missing key and for the value "None".
  int ReadText(const char* section, const char* key, char* out, std::size_t size);
  int Write(const char* section, const char* key, const char* value);

  std::unique_ptr<plat::ProfileDocument> pending_;
};

class C_StationSettings : public C_IniReader {
 public:
  C_StationSettings() = default;
  ~C_StationSettings();
  C_StationSettings(const C_StationSettings&) = delete;
  C_StationSettings& operator=(const C_StationSettings&) = delete;

  // The next product section of the file (one with both a UserInterface and
  // a Functionality value), or nullptr at the end; the next call then starts
  // again at the beginning.
  const char* NextProductSection();

  void ReadFaultLogGroup(C_Configuration& configuration);
  int WriteFaultLogGroup(C_Configuration& configuration);
  int WriteDirectories(const C_Configuration& configuration);

  bool ReadRescanState();
  int WriteRescanState(bool on);
  WORD ReadRescanPeriod();
  int WriteRescanPeriod(int seconds);
  int WritePsnInHex(bool on);
  // FAULTLOG LockStaleMinutes: after how many minutes a lock file left in the
  // fault-log directory counts as left by a crash (10 when missing or unusable).
  int ReadLockStaleMinutes();

  int ReadWarrantyPeriod(const char* section, char* out, std::size_t size);
  int WriteWarrantyPeriod(const char* section, const char* text);
  int ReadMaxTimeToRepair(const char* section, char* out, std::size_t size);
  int WriteMaxTimeToRepair(const char* section, const char* text);

  int ClearGpib();
  int WriteGpibEntry(int slot, int a, int b, int c);
  int ReadModuleInfo(int n, char* out, std::size_t size);

  // At most width characters of the value, padded with blanks to exactly
  // width and terminated (out holds width + 1 bytes).
  void ReadFixedWidth(const char* section, const char* key, const char* def, char* out, int width);

 private:
  bool HasProductKeys(const char* section);
  // Deletes the section when it has no keys left.
  int DeleteKeyAndEmptySection(const char* section, const char* key);

  std::FILE* file_ = nullptr;
  bool line_start_ = true;
  char section_[64] = {};
};

// Product serial numbers. Each output is bounded by its size and terminated.
// PadString: appends fill until text is length characters long (text holds
// length + 1 bytes); a longer text is left as it is.
void PadString(char* text, int length, char fill);
// The decimal text as four bytes in hexadecimal, most significant first:
// "%02X%02X%02X%02X", or with a blank between the bytes when spaced is 1.
void PsnDecimalToHex(char* out, std::size_t size, const char* text, int spaced);
// Four pairs of hexadecimal digits (one separator after each pair when spaced
// is 1) as a nine-digit decimal number; a text shorter than 6 characters (9
// when spaced) gives "000000000", a missing pair counts as 0.
void PsnHexToDecimal(char* out, std::size_t size, const char* text, int spaced);
