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

// The fields the station itself fills or reads, by number. Fields 3, 4, 5,
// 36, 37, 38, 40, 41 and 52 come from the phone's fault-log record.
enum FaultLogField : BYTE {
  kFieldKind = 0,  // "A" automatic, "M" manual
  kFieldDate = 1,
  kFieldTime = 2,
  kFieldPsn = 3,  // product serial number, hexadecimal
  kFieldProductCode = 4,
  kFieldHardwareVersion = 5,
  kFieldCodeFirst = 22,  // the first of ten seven-digit codes
  kFieldRepairTime = 32,
  kFieldText1 = 33,
  kFieldOperatorId = 34,
  kFieldStationId = 35,
  kFieldOrderNumber = 36,
  kFieldSoftwareVersion = 37,
  kFieldSerialNumber = 38,
  kFieldServiceCentre = 39,  // countries of repair and service centre
  kFieldWarrantyStart = 40,
  kFieldWarranty3 = 41,
  kFieldWithinWarranty = 42,
  kFieldAmount1 = 43,
  kFieldAmount2 = 44,
  kFieldSum = 45,
  kFieldCustomer = 47,  // the first of five customer lines
  kFieldWarranty2 = 52,
  kFieldRepairTechnique = 53,
  kFieldText2 = 54,
};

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
