// The repair centre's exchange log: zapsswap.log in the station's Logs
// directory, and the centre's id in .\zapsswap.ini [CENTRE] CentreID.
//
// Text, CR LF; each field is followed by ';' and holds at most 99 characters
// and no ';'; a line that begins with '#' is a comment:
//   KVRSWAP;V1.0;<centre id>;YYYYMMDD;
//   SWAP;<first serial>;<second serial>;<text>;YYYYMMDD;    (one per exchange)
//   END;<number of SWAP lines>;
// An append rewrites the log through zapsswap.tmp, flushed and renamed over
// the log in one step.
#pragma once

#include <cstddef>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace fl {

inline constexpr const char* kZapsIni = ".\\zapsswap.ini";
inline constexpr std::size_t kZapsFieldMax = 99;

struct ZAPSFileExcept : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ZAPSIniFileExcept : ZAPSFileExcept {
  ZAPSIniFileExcept() : ZAPSFileExcept("ZAPS File Read Error") {}
};
struct ZAPSReadExcept : ZAPSFileExcept {
  ZAPSReadExcept() : ZAPSFileExcept("ZAPS File Read Error") {}
};
struct ZAPSFormatExcept : ZAPSFileExcept {
  ZAPSFormatExcept() : ZAPSFileExcept("ZAPS File Format Error") {}
};
struct ZAPSWriteExcept : ZAPSFileExcept {
  ZAPSWriteExcept() : ZAPSFileExcept("ZAPS Write Read Error") {}
};
// zapsswap.log is missing while zapsswap.tmp exists: the tmp file may be the
// only copy of the log, so nothing is written.
struct ZAPSOrphanTempExcept : ZAPSFileExcept {
  ZAPSOrphanTempExcept() : ZAPSFileExcept("ZAPS Temporary File Left") {}
};

using ZAPSFileField = std::vector<std::string>;

struct ZAPSFileHeader {
  std::string version;
  std::string centre_id;
  std::tm date{};
};

struct ZAPSFileDataRecord {
  std::string first_serial;
  std::string second_serial;
  std::string text;
  std::tm date{};
};

// Whether a text may be a field of the log: at most 99 characters, no ';'
// and no control characters.
bool IsSwapFieldText(const std::string& text);

// Reads a log from its text.
class ZAPSReader {
 public:
  explicit ZAPSReader(std::string bytes) : bytes_(std::move(bytes)) {}
  // The next line whose first field is the keyword (any line without one);
  // empty at the end of the file.
  ZAPSFileField ReadSwapLine(const char* keyword);
  ZAPSFileHeader ReadSwapHeader();
  ZAPSFileDataRecord ReadSwapRecord();
  long ReadSwapCount();
  void Rewind() { pos_ = 0; }
  // Where the next line is read from.
  std::size_t Position() const { return pos_; }

 private:
  std::string ReadSwapField();
  std::string bytes_;
  std::size_t pos_ = 0;
};

class ZAPSWriter {
 public:
  void WriteSwapHeader(const ZAPSFileHeader& header);
  void WriteSwapRecord(const ZAPSFileDataRecord& record);
  void WriteSwapCount(long count);
  void WriteSwapLine(const ZAPSFileField& fields);
  const std::string& Bytes() const { return out_; }

 private:
  void WriteSwapField(const std::string& text);
  std::string out_;
};

// "YYYYMMDD": false when it is not a calendar date.
bool ParseSwapDate(const std::string& text, std::tm& out);
std::string FormatSwapDate(const std::tm& date);

// The centre id of zapsswap.ini (at most 30 characters, "" when missing).
std::string ReadCentreId();
bool WriteCentreId(const std::string& id);

// The exchange log only grows, one line of about 70 bytes per exchange, so
// it may hold far more than other station files: 16 MiB is some 240,000
// exchanges. A longer log is refused as unreadable, never cut.
inline constexpr std::size_t kMaxSwapLog = std::size_t{16} << 20;

// Appends one exchange to <logs_dir>zapsswap.log (logs_dir in DOS form,
// ending with '\'). Raises the ZAPS exceptions; the old log stays as it was
// on any failure.
void AppendSwapRecord(const std::string& logs_dir, const ZAPSFileDataRecord& swap, const std::tm& today);

}  // namespace fl
