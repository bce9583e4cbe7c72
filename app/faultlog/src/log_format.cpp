/*
 * Defines the text form of the fault log and reads it back. A log is a header line ending in a
 * version, a heading line, and records of fixed-width fields, each followed by a tab, with CR LF
 * at the end. LogReader pulls blocks from a source into one buffer; ReadHeader must succeed before
 * Next, because the version it finds decides which columns a record has and how long it is.
 */
#include <faultlog/log_format.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace faultlog {

bool FieldInVersion(int field, int version) {
  return field >= 0 && field < kFaultLogFields && FaultLogColumns[field].LogVersion() <= version;
}

// Width plus one tab for each column of that version, and 2 for CR LF: columns of 8 and 4 would
// give 9 + 5 + 2 = 16.
int RecordLength(int version) {
  int n = 2;
  for (int i = 0; i < kFaultLogFields; ++i)
    if (FieldInVersion(i, version)) n += FaultLogColumns[i].width + 1;
  return n;
}

std::string VersionText(int version) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "V%02u.%02u", unsigned(version / 100) % 100u, unsigned(version % 100));
  return buf;
}

// Reads the last six characters: V02.03 gives 2 * 100 + 3 = 203. 0 means no version, so a text of
// V00.00 counts as none.
int HeaderVersion(std::string_view line) {
  if (line.size() < 6) return 0;
  std::string_view v = line.substr(line.size() - 6);
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (v[0] != 'V' || !digit(v[1]) || !digit(v[2]) || v[3] != '.' || !digit(v[4]) || !digit(v[5]))
    return 0;
  return ((v[1] - '0') * 10 + (v[2] - '0')) * 100 + (v[4] - '0') * 10 + (v[5] - '0');
}

int HeaderVersion(std::string_view line, std::string_view header) {
  if (line.size() != header.size() + 6 || line.substr(0, header.size()) != header) return 0;
  return HeaderVersion(line);
}

std::string HeadingLine() {
  std::string s;
  for (int i = 0; i < kFaultLogFields; ++i) {
    if (i) s += '\t';
    if (FaultLogColumns[i].heading) s += FaultLogColumns[i].heading;
  }
  s += "\r\n";
  return s;
}

void AppendRecord(const CFaultLogEntry& record, std::string& out) {
  for (int i = 0; i < kFaultLogFields; ++i) {
    const std::size_t w = FaultLogColumns[i].width;
    const char* f = record.fault_log_data[i];
    std::size_t n = strnlen(f, w);
    out.append(f, n);
    out.append(w - n, ' ');
    out += '\t';
  }
  out += "\r\n";
}

// The caller must supply RecordLength(version) readable bytes at p. A line feed inside a field is
// refused, since the bytes would then belong to two lines.
bool IsRecordLine(const char* p, int version) {
  std::size_t off = 0;
  for (int i = 0; i < kFaultLogFields; ++i) {
    if (!FieldInVersion(i, version)) continue;
    off += FaultLogColumns[i].width;
    if (p[off] != '\t') return false;
    ++off;
  }
  if (p[off] != '\r' || p[off + 1] != '\n') return false;
  return std::memchr(p, '\n', off) == nullptr;
}

void ParseRecord(const char* p, int version, CFaultLogEntry& record) {
  std::size_t off = 0;
  for (int i = 0; i < kFaultLogFields; ++i) {
    if (!FieldInVersion(i, version)) {
      record.SetField(static_cast<BYTE>(i), "");
      continue;
    }
    const std::size_t w = FaultLogColumns[i].width;
    record.SetFieldBytes(static_cast<BYTE>(i), p + off, w);
    off += w + 1;
  }
  record.PadFields();
}

std::size_t MemorySource::Read(char* buf, std::size_t n) {
  n = std::min(n, bytes_.size() - pos_);
  std::memcpy(buf, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

// A read error ends the data just as end of file does; callers cannot tell them apart.
std::size_t FdSource::Read(char* buf, std::size_t n) {
  for (;;) {
    ssize_t r = ::read(fd_, buf, n);
    if (r >= 0) return static_cast<std::size_t>(r);
    if (errno != EINTR) return 0;
  }
}

namespace {
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kMaxHeaderLine = 1024;
}  // namespace

// Tries to have n unread bytes in the buffer and tells whether it has. Unread bytes may be moved
// to the front or the buffer may grow, so pointers into it taken before the call are no longer
// valid.
bool LogReader::Fill(std::size_t n) {
  while (end_ - begin_ < n && !eof_) {
    if (begin_ > 0 && begin_ == end_) begin_ = end_ = 0;
    if (buf_.size() - end_ < kChunk) {
      if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
      }
      if (buf_.size() - end_ < kChunk) buf_.resize(end_ + std::max(kChunk, n));
    }
    std::size_t r = source_.Read(buf_.data() + end_, buf_.size() - end_);
    if (r == 0) eof_ = true;
    end_ += r;
  }
  return end_ - begin_ >= n;
}

void LogReader::Consume(std::size_t n, std::string* kept) {
  if (kept) kept->append(buf_.data() + begin_, n);
  begin_ += n;
  position_ += static_cast<long>(n);
}

bool LogReader::SkipLine(std::string* kept) {
  for (;;) {
    const char* b = buf_.data() + begin_;
    std::size_t n = end_ - begin_;
    if (const void* lf = n ? std::memchr(b, '\n', n) : nullptr) {
      Consume(static_cast<const char*>(lf) - b + 1, kept);
      return true;
    }
    Consume(n, kept);
    if (!Fill(1)) return false;
  }
}

// Matches the first line against each header text. Without a match nothing is consumed, so the
// caller can try again with other texts on the same reader. The line must end within the first
// 1024 bytes.
int LogReader::ReadHeader(const std::vector<std::string>& headers) {
  version_ = 0;
  header_lines_.clear();
  Fill(kMaxHeaderLine);
  const char* b = buf_.data() + begin_;
  std::size_t n = std::min(end_ - begin_, kMaxHeaderLine);
  const void* lf = n ? std::memchr(b, '\n', n) : nullptr;
  if (!lf) return 0;
  std::size_t len = static_cast<const char*>(lf) - b;
  std::string_view line(b, len);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  int v = 0;
  for (const std::string& h : headers)
    if ((v = HeaderVersion(line, h)) != 0) break;
  if (v == 0) return 0;
  Consume(len + 1, &header_lines_);
  SkipLine(&header_lines_);  // the heading line
  version_ = v;
  return v;
}

// Returns the next intact record. Damaged stretches before it are counted, reported with offset
// and length, and added to skipped when that is given. A short piece at the end of the file is
// damaged as well.
bool LogReader::Next(CFaultLogEntry& record, std::string* skipped) {
  if (version_ == 0) return false;
  const std::size_t len = static_cast<std::size_t>(RecordLength(version_));
  for (;;) {
    bool full = Fill(len);
    if (begin_ == end_) return false;
    if (full && IsRecordLine(buf_.data() + begin_, version_)) {
      ParseRecord(buf_.data() + begin_, version_, record);
      Consume(len);
      return true;
    }
    // A damaged line: step over it to the next CR LF.
    const long start = position_;
    bool found = false;
    for (;;) {
      const char* b = buf_.data() + begin_;
      std::size_t n = end_ - begin_;
      std::size_t i = 0;
      for (; i + 1 < n; ++i)
        if (b[i] == '\r' && b[i + 1] == '\n') break;
      if (i + 1 < n) {
        Consume(i + 2, skipped);
        found = true;
        break;
      }
      // A CR at the end of the buffer may have its LF in the next block, so it is held back and
      // one more byte is asked for.
      std::size_t keep = (n > 0 && b[n - 1] == '\r') ? 1 : 0;
      Consume(n - keep, skipped);
      if (!Fill(keep + 1)) {
        Consume(end_ - begin_, skipped);
        break;
      }
    }
    ++damaged_;
    if (on_damaged) on_damaged(start, position_ - start);
    if (!found) return false;
  }
}

// Accepts only %% and %u with an optional width of digits, and only the expected number of
// conversions, because the result goes to printf and scanf style calls whose arguments must match.
std::string CheckedFormat(const std::string& format, int conversions, const char* fallback) {
  int seen = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i >= format.size() || format[i] != 'u') return fallback;
    ++seen;
  }
  return seen == conversions ? format : std::string(fallback);
}

}  // namespace faultlog
