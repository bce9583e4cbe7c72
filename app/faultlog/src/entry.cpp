/*
 * Holds the table that fixes the width of each field and the storage of one record built from it.
 * A record is a single block in which every field has a slot of its width plus one byte for a NUL,
 * so a field can be used as a C string and never runs into the next. Setting a field cleans the
 * text and leaves the rest of the slot NUL; PadFields later turns that rest into blanks.
 * Constructor, setters and copying all take the widths from the table, so these must not change
 * while a record exists.
 */
#include <faultlog/entry.h>

#include <cstring>

// Rows: heading, width, log version, macro version, flag.
FaultLogColumn FaultLogColumns[kFaultLogFields] = {
    {nullptr, 1, 1, 0, 0, 0, 0},   // 0 entry kind
    {nullptr, 8, 1, 0, 0, 0, 0},   // 1 date
    {nullptr, 4, 1, 0, 0, 0, 0},   // 2 time
    {nullptr, 8, 1, 0, 0, 0, 0},   // 3 product serial number
    {nullptr, 7, 1, 0, 0, 0, 0},   // 4 product code
    {nullptr, 4, 1, 0, 0, 0, 0},   // 5
    {nullptr, 10, 1, 30, 0, 0, 1},  // 6
    // Fault groups 1 to 3, row 1: module, position, seven-digit, fault, symptom.
    {nullptr, 10, 1, 0, 1, 1, 1}, {nullptr, 10, 1, 0, 1, 1, 1}, {nullptr, 7, 1, 0, 1, 1, 1}, {nullptr, 3, 1, 0, 1, 1, 1},
    {nullptr, 4, 1, 0, 1, 1, 1},  // 7-11
    {nullptr, 10, 1, 0, 1, 1, 1}, {nullptr, 10, 1, 0, 1, 1, 1}, {nullptr, 7, 1, 0, 1, 1, 1}, {nullptr, 3, 1, 0, 1, 1, 1},
    {nullptr, 4, 1, 0, 1, 1, 1},  // 12-16
    {nullptr, 10, 1, 0, 1, 1, 1}, {nullptr, 10, 1, 0, 1, 1, 1}, {nullptr, 7, 1, 0, 1, 1, 1}, {nullptr, 3, 1, 0, 1, 1, 1},
    {nullptr, 4, 1, 0, 1, 1, 1},  // 17-21
    {nullptr, 7, 1, 0, 1, 1, 1}, {nullptr, 7, 1, 0, 1, 1, 1}, {nullptr, 7, 1, 0, 1, 1, 1}, {nullptr, 7, 1, 0, 1, 1, 1},
    {nullptr, 7, 1, 0, 1, 1, 1}, {nullptr, 7, 1, 0, 1, 1, 1},  // 22-27 seven-digit codes 1-6
    {nullptr, 7, 1, 30, 1, 1, 1}, {nullptr, 7, 1, 30, 1, 1, 1}, {nullptr, 7, 1, 30, 1, 1, 1},
    {nullptr, 7, 1, 30, 1, 1, 1},    // 28-31 seven-digit codes 7-10
    {nullptr, 3, 1, 0, 0, 0, 0},    // 32 repair time
    {nullptr, 20, 1, 0, 1, 1, 1},   // 33 free text
    {nullptr, 3, 1, 0, 0, 0, 0},    // 34 operator id
    {nullptr, 3, 1, 0, 0, 0, 0},    // 35 station id
    {nullptr, 7, 1, 0, 0, 0, 0},    // 36
    {nullptr, 10, 1, 0, 0, 0, 0},   // 37 software version
    {nullptr, 16, 1, 0, 0, 0, 0},   // 38 serial number
    {nullptr, 10, 1, 0, 0, 0, 0},   // 39 countries and service centre
    {nullptr, 4, 1, 0, 0, 0, 0},    // 40 warranty start
    {nullptr, 4, 1, 0, 0, 0, 0},    // 41
    {nullptr, 2, 1, 0, 0, 0, 0},    // 42 within warranty
    {nullptr, 8, 1, 30, 1, 1, 1},    // 43 first amount
    {nullptr, 8, 1, 30, 1, 1, 1},    // 44 second amount
    {nullptr, 9, 1, 30, 0, 0, 0},    // 45 sum
    {nullptr, 10, 2, 0, 0, 0, 1},   // 46
    {nullptr, 20, 2, 0, 0, 0, 1}, {nullptr, 20, 2, 0, 0, 0, 1}, {nullptr, 20, 2, 0, 0, 0, 1}, {nullptr, 20, 2, 0, 0, 0, 1},
    {nullptr, 20, 2, 0, 0, 0, 1},   // 47-51 customer lines
    {nullptr, 4, 2, 0, 0, 0, 1},    // 52
    {nullptr, 2, 2, 0, 1, 3, 1},    // 53 repair technique
    {nullptr, 20, 2, 0, 1, 2, 1},   // 54 free text
    {nullptr, 10, 2, 0, 0, 0, 1},   // 55
    {nullptr, 2, 2, 0, 0, 0, 1},    // 56
    {nullptr, 7, 2, 0, 1, 2, 1}, {nullptr, 7, 2, 0, 1, 2, 1}, {nullptr, 7, 2, 0, 1, 2, 1},  // 57-59
    {nullptr, 7, 2, 0, 1, 2, 1}, {nullptr, 7, 2, 0, 1, 2, 1}, {nullptr, 7, 2, 0, 1, 2, 1},  // 60-62
    {nullptr, 7, 2, 0, 1, 2, 1}, {nullptr, 7, 2, 0, 1, 2, 1}, {nullptr, 7, 2, 0, 1, 2, 1},  // 63-65
    {nullptr, 10, 2, 0, 1, 2, 1}, {nullptr, 10, 2, 0, 1, 2, 1}, {nullptr, 10, 2, 0, 1, 2, 1},  // 66-68
    {nullptr, 10, 2, 0, 1, 2, 1}, {nullptr, 10, 2, 0, 1, 2, 1}, {nullptr, 10, 2, 0, 1, 2, 1},  // 69-71
    {nullptr, 10, 2, 0, 1, 2, 1}, {nullptr, 10, 2, 0, 1, 2, 1}, {nullptr, 10, 2, 0, 1, 2, 1},  // 72-74
    {nullptr, 1, 2, 0, 1, 2, 1}, {nullptr, 1, 2, 0, 1, 2, 1}, {nullptr, 1, 2, 0, 1, 2, 1}, {nullptr, 1, 2, 0, 1, 2, 1},
    {nullptr, 1, 2, 0, 1, 2, 1}, {nullptr, 1, 2, 0, 1, 2, 1}, {nullptr, 1, 2, 0, 1, 2, 1}, {nullptr, 1, 2, 0, 1, 2, 1},
    {nullptr, 1, 2, 0, 1, 2, 1}, {nullptr, 1, 2, 0, 1, 2, 1}, {nullptr, 1, 2, 0, 1, 2, 1},
    {nullptr, 1, 2, 0, 1, 2, 1},  // 75-86 row flags
};


namespace {

// With the widths above this is 634 bytes of text plus 87 terminators, 721 in all.
std::size_t TotalStorage() {
  std::size_t n = 0;
  for (const auto& c : FaultLogColumns) n += c.width + 1u;
  return n;
}

// TAB, CR and LF delimit fields and lines in the log, so inside a field they would break the
// record line; a NUL would end the text early for strlen in PadFields.
char Clean(char c) { return (c == '\t' || c == '\r' || c == '\n' || c == '\0') ? ' ' : c; }

}  // namespace

// The trailing () zeroes the block, so every field of a new record is an empty string.
CFaultLogEntry::CFaultLogEntry() : storage_(new char[TotalStorage()]()) {
  char* p = storage_.get();
  for (int i = 0; i < kFaultLogFields; ++i) {
    fault_log_data[i] = p;
    // The first slots start at offsets 0, 2, 11 and 16, from the widths 1, 8 and 4.
    p += FaultLogColumns[i].width + 1;
  }
}

CFaultLogEntry::~CFaultLogEntry() = default;

// Delegating first gives the copy its own block and pointers; only the bytes are then taken over.
CFaultLogEntry::CFaultLogEntry(const CFaultLogEntry& other) : CFaultLogEntry() { CopyFields(other); }

CFaultLogEntry& CFaultLogEntry::operator=(const CFaultLogEntry& other) {
  // Copying onto itself would hand memcpy overlapping ranges, which is undefined.
  if (this != &other) CopyFields(other);
  return *this;
}

void CFaultLogEntry::PadFields() {
  for (int i = 0; i < kFaultLogFields; ++i) {
    const int w = FaultLogColumns[i].width;
    char* f = fault_log_data[i];
    std::size_t n = std::strlen(f);
    // A text "12" in a field of width 4 becomes "12" and two blanks; a full field stays as it is,
    // so padding twice does no harm.
    if (n < static_cast<std::size_t>(w)) std::memset(f + n, ' ', w - n);
    f[w] = '\0';
  }
}

int CFaultLogEntry::SetField(BYTE index, const char* text) {
  if (index >= count) return 0;
  const std::size_t w = FaultLogColumns[index].width;
  std::size_t n = 0;
  // A null text leaves n at 0 and so empties the field. At most w bytes are looked at, so a longer
  // text is cut and one of w bytes needs no terminator.
  if (text)
    while (n < w && text[n]) ++n;
  return SetFieldBytes(index, text, n);
}

int CFaultLogEntry::SetFieldBytes(BYTE index, const char* data, std::size_t length) {
  if (index >= count) return 0;
  const std::size_t w = FaultLogColumns[index].width;
  if (length > w) length = w;
  char* f = fault_log_data[index];
  for (std::size_t i = 0; i < length; ++i) f[i] = Clean(data[i]);
  // Clears what a longer earlier value left behind and sets the terminator: with width 4 and
  // length 2, three NULs follow. The cut above keeps this count at 1 or more.
  std::memset(f + length, 0, w + 1 - length);
  return 1;
}

// The pointer leads into the record's own storage and is writable even from a const record; it is
// valid only as long as the record lives.
char* CFaultLogEntry::GetField(BYTE index) const {
  return index < count ? fault_log_data[index] : nullptr;
}

BYTE CFaultLogEntry::GetWidth(BYTE index) const {
  return index < count ? FaultLogColumns[index].width : 0;
}

void CFaultLogEntry::TruncateField(BYTE index) {
  // Ends the text at the column width after a caller has written through the pointer from
  // GetField; a shorter text is unaffected.
  if (index < count) fault_log_data[index][FaultLogColumns[index].width] = '\0';
}

// Copies whole slots, terminators included, for all 87 fields whatever count says; both records
// share one layout, so the slots match in size.
void CFaultLogEntry::CopyFields(const CFaultLogEntry& other) {
  for (int i = 0; i < kFaultLogFields; ++i)
    std::memcpy(fault_log_data[i], other.fault_log_data[i], FaultLogColumns[i].width + 1u);
}
