// The fault-log record: 87 fixed-width text fields, and the column table.
#pragma once

#include <plat/types.h>

#include <memory>

struct FaultLogColumn {
  const char* heading;  // string 30000 + index, loaded by the first C_FaultLogger
  BYTE width;
  WORD log_major, log_minor;      // the log-file version from which the field exists
  WORD macro_major, macro_minor;  // the macro-file version from which it is part of a macro
  BYTE flag;

  int LogVersion() const { return log_major * 100 + log_minor; }
  int MacroVersion() const { return macro_major * 100 + macro_minor; }
};

inline constexpr int kFaultLogFields = 87;
inline constexpr int kFaultLogVersion = 200;  // V02.00

extern FaultLogColumn FaultLogColumns[kFaultLogFields];

class CFaultLogEntry {
 public:
  CFaultLogEntry();
  ~CFaultLogEntry();
  CFaultLogEntry(const CFaultLogEntry& other);
  CFaultLogEntry& operator=(const CFaultLogEntry& other);

  // Blank-pads every field to its width.
  void PadFields();
  // Copies at most width(index) bytes of text; TAB, CR and LF become blanks.
  // Returns 1, or 0 for an index beyond the record.
  int SetField(BYTE index, const char* text);
  // The same from a counted text, in which a NUL also becomes a blank.
  int SetFieldBytes(BYTE index, const char* data, std::size_t length);
  // The field's text; nullptr for an index at or beyond the count.
  char* GetField(BYTE index) const;
  BYTE GetWidth(BYTE index) const;
  void TruncateField(BYTE index);
  void CopyFields(const CFaultLogEntry& other);

  BYTE count = kFaultLogFields;
  char* fault_log_data[kFaultLogFields];

 private:
  std::unique_ptr<char[]> storage_;
};
