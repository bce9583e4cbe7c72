// The validation lists of the fault log: operator ids, symptom, fault and
// repair-technique codes and a product's module codes, read from the .val
// files of the validation directory.
//
// A file: '#' lines are comments; the first other line is the header, the
// format name directly followed by Version="<major>.<minor>; every further
// line that holds a keyword (MODULE_CODE, SYMPTOM_CODE, FAULT_CODE,
// OPERATOR_ID, TECHNIQUE_CODE, in any case) is a code line:
//   KEYWORD="code","description"
#pragma once

#include <plat/types.h>

#include <cstdio>
#include <memory>
#include <string>

struct ValidationCode {
  std::string code;
  std::string description;  // empty when the line has none
  std::unique_ptr<ValidationCode> next;
};

class C_ValidatorFile {
 public:
  enum List { MODULE_CODE, SYMPTOM_CODE, FAULT_CODE, TECHNIQUE_CODE, OPERATOR_ID, kLists };

  // Empty lists, then the operator ids; the status is 1 when they were read.
  C_ValidatorFile();
  ~C_ValidatorFile();
  C_ValidatorFile(const C_ValidatorFile&) = delete;
  C_ValidatorFile& operator=(const C_ValidatorFile&) = delete;

  BYTE GetStatus() const { return status_; }

  bool LoadOperatorIds();
  // "fault" + language + ".val", else "faultEN.val"; true only when a file
  // was read and the symptom, fault and technique lists are all non-empty
  // (otherwise the three are emptied again).
  bool LoadFaultCodes(const char* language);
  // The product's user-interface library prefix + language + ".val", else
  // with "EN".
  bool LoadModuleCodes(const char* prefix, const char* language);
  void ClearFaultCodes();
  void ClearModuleCodes();

  // Reads a file into the lists; false when it cannot be opened or its
  // header is bad.
  bool ReadValidationFile(const std::string& path, const char* format_name);
  // Skips the comments and checks the header line: major * 100 + minor, 0
  // for a bad header.
  int ReadValidationHeader(std::FILE* file, const char* format_name);

  // The lists, read directly by the entry dialogs, with a cursor each.
  ValidationCode* Head(List list) const { return heads_[list].get(); }
  ValidationCode* cursor[kLists] = {};

 private:
  void Clear(List list);
  void Append(List list, std::string code, std::string description);
  void ReadCodeLine(const std::string& line);
  // The validation directory of the configuration, or "" when none.
  std::string Directory() const;
  bool LoadWithFallback(const std::string& stem, const char* language, const char* format_name);

  BYTE status_ = 1;
  std::unique_ptr<ValidationCode> heads_[kLists];
  ValidationCode* tails_[kLists] = {};
};
