// The layout of the fault-log files, apart from any file: record lengths by
// version, the header line, one record line, and a reader that checks every
// line and steps over damaged ones.
#pragma once

#include <faultlog/entry.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace faultlog {

// Whether field i is present in a log of this version (major * 100 + minor).
bool FieldInVersion(int field, int version);
// Bytes of one record line of this version, CR LF included.
int RecordLength(int version);
// "V02.00" for 200.
std::string VersionText(int version);
// The version that a header line (without its CR LF) ends with, "Vmm.nn";
// 0 when it has none.
int HeaderVersion(std::string_view line);
// The version of a header line that is the header text followed directly by
// "Vmm.nn"; 0 for any other line.
int HeaderVersion(std::string_view line, std::string_view header);
// The heading line: the headings TAB-separated, CR LF.
std::string HeadingLine();

// Appends one record in the current layout: each field blank-padded to its
// width and a TAB, then CR LF.
void AppendRecord(const CFaultLogEntry& record, std::string& out);
// Whether p (RecordLength(version) bytes) is an intact record line: a TAB
// after every field, CR LF at its end and no line end before.
bool IsRecordLine(const char* p, int version);
// Fills the record from an intact line; fields the version lacks are empty,
// and every field is padded.
void ParseRecord(const char* p, int version, CFaultLogEntry& record);

// A sequential source of bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes; 0 at the end or on an error.
  virtual std::size_t Read(char* buf, std::size_t n) = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buf, std::size_t n) override;

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t Read(char* buf, std::size_t n) override;

 private:
  int fd_;
};

// Reads a log from its first byte.
class LogReader {
 public:
  explicit LogReader(ByteSource& source) : source_(source) {}

  // Reads the header and heading lines; the version, 0 (and nothing read)
  // when the first line is not one of the header texts followed by a version.
  int ReadHeader(const std::vector<std::string>& headers);
  int version() const { return version_; }
  // The header and heading lines as they stand in the file.
  const std::string& header_lines() const { return header_lines_; }
  // The next intact record. A damaged line is skipped up to and including
  // the next CR LF and reported to on_damaged; false at the end. With
  // `skipped`, the bytes of the damaged lines stepped over before the record
  // (or before the end) are appended to it.
  bool Next(CFaultLogEntry& record, std::string* skipped = nullptr);
  // Offset just after what was read (the end of the last record).
  long Position() const { return position_; }
  int damaged_lines() const { return damaged_; }

  std::function<void(long offset, long length)> on_damaged;

 private:
  bool Fill(std::size_t n);  // true when n bytes are buffered
  bool SkipLine(std::string* kept);  // consumes through the next LF; false when none came
  void Consume(std::size_t n, std::string* kept = nullptr);

  ByteSource& source_;
  std::vector<char> buf_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  int version_ = 0;
  std::string header_lines_;
  long position_ = 0;
  int damaged_ = 0;
};

// Checked date and time formats: a format from the resource module is used
// only when it holds exactly `conversions` conversions of the forms %u, %Nu,
// %0Nu (and %% and plain text); otherwise the fallback.
std::string CheckedFormat(const std::string& format, int conversions, const char* fallback);

}  // namespace faultlog
