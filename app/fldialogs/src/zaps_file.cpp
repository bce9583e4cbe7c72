/*
 * Reads and extends a text log of swap records: a KVRSWAP header line, SWAP lines and an END line
 * with the record count, each field closed by a semicolon. The reader works through one byte
 * string with a position that its calls move forward, while the writer collects its lines in
 * memory. AppendSwapRecord joins the two: it checks the old log, builds the complete new content,
 * writes that to a temporary file and renames it over the log. Failures travel as exceptions.
 */
#include <fldialogs/zaps_file.h>

#include <app/trace.h>
#include <faultlog/hostfs.h>
#include <plat/file.h>
#include <plat/profile.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fl {

// The semicolon and the control characters, line breaks among them, would break up the file's
// structure. Bytes from 0x80 up pass, as the loop compares them unsigned.
bool IsSwapFieldText(const std::string& text) {
  if (text.size() > kZapsFieldMax) return false;
  for (unsigned char c : text)
    if (c == ';' || c < 0x20 || c == 0x7F) return false;
  return true;
}

std::string ZAPSReader::ReadSwapField() {
  if (pos_ >= bytes_.size()) throw ZAPSReadExcept();
  const std::size_t semi = bytes_.find(';', pos_);
  const std::size_t eol = bytes_.find_first_of("\r\n", pos_);
  // The semicolon must come before the line ends: in "AB\r\nEND;2;" the first one lies behind the
  // break, so AB is refused and not joined to the next line.
  if (semi == std::string::npos || (eol != std::string::npos && eol < semi) || semi - pos_ > kZapsFieldMax)
    throw ZAPSFormatExcept();
  std::string field = bytes_.substr(pos_, semi - pos_);
  pos_ = semi + 1;
  return field;
}

// With a keyword, lines of other kinds are passed over; with null the next line that is not a
// comment is returned. An empty result means the end of the data or, with null, possibly a blank
// line, so callers check the field count.
ZAPSFileField ZAPSReader::ReadSwapLine(const char* keyword) {
  while (pos_ < bytes_.size()) {
    if (bytes_[pos_] == '#') {
      const std::size_t lf = bytes_.find('\n', pos_);
      pos_ = lf == std::string::npos ? bytes_.size() : lf + 1;
      continue;
    }
    ZAPSFileField fields;
    while (pos_ < bytes_.size() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') fields.push_back(ReadSwapField());
    // The position may equal the size here, which compare accepts; a last line without a line
    // break is complete too. A lone carriage return is a format error.
    if (bytes_.compare(pos_, 2, "\r\n") == 0) {
      pos_ += 2;
    } else if (pos_ < bytes_.size() && bytes_[pos_] == '\n') {
      pos_ += 1;
    } else if (pos_ < bytes_.size()) {
      throw ZAPSFormatExcept();
    }
    if (!keyword || (!fields.empty() && fields[0] == keyword)) return fields;
  }
  return {};
}

ZAPSFileHeader ZAPSReader::ReadSwapHeader() {
  const ZAPSFileField f = ReadSwapLine("KVRSWAP");
  ZAPSFileHeader h;
  if (f.size() != 4 || !ParseSwapDate(f[3], h.date)) throw ZAPSFormatExcept();
  h.version = f[1];
  h.centre_id = f[2];
  return h;
}

ZAPSFileDataRecord ZAPSReader::ReadSwapRecord() {
  const ZAPSFileField f = ReadSwapLine("SWAP");
  ZAPSFileDataRecord r;
  if (f.size() != 5 || !ParseSwapDate(f[4], r.date)) throw ZAPSFormatExcept();
  r.first_serial = f[1];
  r.second_serial = f[2];
  r.text = f[3];
  return r;
}

// Moves past the records to reach END, so a caller that wants the records afterwards has to
// rewind.
long ZAPSReader::ReadSwapCount() {
  const ZAPSFileField f = ReadSwapLine("END");
  if (f.size() != 2 || f[1].empty()) throw ZAPSFormatExcept();
  char* end = nullptr;
  const long n = std::strtol(f[1].c_str(), &end, 10);
  if (*end || n < 0) throw ZAPSFormatExcept();
  return n;
}

void ZAPSWriter::WriteSwapField(const std::string& text) {
  if (!IsSwapFieldText(text)) throw ZAPSFormatExcept();
  out_ += text;
  out_ += ';';
}

void ZAPSWriter::WriteSwapLine(const ZAPSFileField& fields) {
  for (const std::string& f : fields) WriteSwapField(f);
  out_ += "\r\n";
}

void ZAPSWriter::WriteSwapHeader(const ZAPSFileHeader& h) {
  WriteSwapLine({"KVRSWAP", h.version, h.centre_id, FormatSwapDate(h.date)});
}

void ZAPSWriter::WriteSwapRecord(const ZAPSFileDataRecord& r) {
  WriteSwapLine({"SWAP", r.first_serial, r.second_serial, r.text, FormatSwapDate(r.date)});
}

void ZAPSWriter::WriteSwapCount(long count) { WriteSwapLine({"END", std::to_string(count)}); }

bool ParseSwapDate(const std::string& text, std::tm& out) {
  DebugTrace("string to date str : %s", text.c_str());
  bool valid = text.size() == 8;
  for (char c : text) valid = valid && c >= '0' && c <= '9';
  int y = 0, m = 0, d = 0;
  if (valid) {
    y = std::atoi(text.substr(0, 4).c_str());
    m = std::atoi(text.substr(4, 2).c_str());
    d = std::atoi(text.substr(6, 2).c_str());
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is tested before it indexes the table. 20240229 passes because the leap year
    // raises 28 to 29; 20230229 fails.
    valid = y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
  }
  DebugTrace("date as str : %s valid : %d", text.c_str(), valid ? 1 : 0);
  if (!valid) return false;
  // Written only for a valid date, so the caller's value survives a failure. Years count from 1900
  // and months from 0.
  out = std::tm{};
  out.tm_year = y - 1900;
  out.tm_mon = m - 1;
  out.tm_mday = d;
  return true;
}

std::string FormatSwapDate(const std::tm& date) {
  char s[16];
  // The remainders bound the width of each part; year 124, month 1, day 29 gives 20240229.
  std::snprintf(s, sizeof s, "%04d%02d%02d", (date.tm_year + 1900) % 10000, (date.tm_mon + 1) % 100,
                date.tm_mday % 100);
  DebugTrace("data to str : %s ", s);
  return s;
}

std::string ReadCentreId() {
  char id[31] = {};
  GetPrivateProfileString("CENTRE", "CentreID", "", id, sizeof id, kZapsIni);
  return id;
}

bool WriteCentreId(const std::string& id) {
  return WritePrivateProfileString("CENTRE", "CentreID", id.c_str(), kZapsIni) != 0;
}

namespace {

// False when there is no log; a log that is there but cannot be read whole
// (too large, no right to read it) is a read error, never replaced by a new one.
bool ReadWhole(const std::string& dos_path, std::string& bytes) {
  std::optional<std::string> whole = plat::file::read_whole(dos_path, kMaxSwapLog);
  if (!whole) {
    if (faultlog::fs::Exists(dos_path)) throw ZAPSReadExcept();
    return false;
  }
  bytes = std::move(*whole);
  return true;
}

}  // namespace

// The names are joined without a separator, so logs_dir has to end in one. The date today goes
// only into the header of a new log.
void AppendSwapRecord(const std::string& logs_dir, const ZAPSFileDataRecord& swap, const std::tm& today) {
  namespace fs = faultlog::fs;
  const std::string log = logs_dir + "zapsswap.log";
  const std::string tmp = logs_dir + "zapsswap.tmp";
  DebugTrace("path : %s", log.c_str());

  std::string old;
  const bool exists = ReadWhole(log, old);
  // Thrown before anything is removed or written, so the content of the temporary file is kept.
  if (!exists && fs::Exists(tmp)) throw ZAPSOrphanTempExcept();

  std::string bytes;
  if (exists) {
    // Every record is checked; the new one goes after the last of them and
    // the END line takes the new count. Every other byte of the log (its
    // header, comments, lines of other kinds) stays as it was.
    ZAPSReader in(old);
    // The first pass only fetches the count; the second starts again at the top and reads that
    // many records.
    const long n = in.ReadSwapCount();
    in.Rewind();
    in.ReadSwapHeader();
    for (long i = 0; i < n; ++i) {
      DebugTrace("reading in records");
      in.ReadSwapRecord();
    }
    const std::size_t after_records = in.Position();
    // The line after them must be the END line that gave the count.
    const ZAPSFileField end = in.ReadSwapLine(nullptr);
    // With a count of 2 and three SWAP lines, the line found here is the third record and the log
    // is refused.
    if (end.size() != 2 || end[0] != "END") throw ZAPSFormatExcept();
    const std::size_t end_ends = in.Position();
    // Steps back over the line break of the END line to its last character, then to the line feed
    // before it; the next byte starts the END line. Comments between the last record and END thus
    // stay in the middle part.
    const std::size_t last = old.find_last_not_of("\r\n", end_ends == 0 ? 0 : end_ends - 1);
    const std::size_t line_start = old.rfind('\n', last);
    const std::size_t end_starts = line_start == std::string::npos ? 0 : line_start + 1;
    ZAPSWriter record, count;
    record.WriteSwapRecord(swap);
    count.WriteSwapCount(n + 1);
    bytes = old.substr(0, after_records) + record.Bytes() + old.substr(after_records, end_starts - after_records) +
            count.Bytes() + old.substr(end_ends);
  } else {
    ZAPSWriter out;
    std::string centre = ReadCentreId();
    if (centre.size() > 29) centre.resize(29);
    if (centre.empty()) throw ZAPSIniFileExcept();
    ZAPSFileHeader header;
    header.version = "V1.0";
    header.centre_id = centre;
    header.date = today;
    out.WriteSwapHeader(header);
    out.WriteSwapRecord(swap);
    out.WriteSwapCount(1);
    bytes = out.Bytes();
  }

  // A leftover tmp beside an existing log is an earlier failed attempt.
  if (fs::Exists(tmp)) fs::Remove(tmp);
  const int fd = fs::CreateExclusive(tmp);
  if (fd < 0) throw ZAPSReadExcept();
  // The data is synced and the file closed before the rename, so the log's name is not given to
  // content still on its way to the disk.
  const bool written = fs::WriteAll(fd, bytes.data(), bytes.size()) && fs::Sync(fd);
  fs::Close(fd);
  if (!written) {
    fs::Remove(tmp);
    throw ZAPSReadExcept();
  }
  // A failed rename leaves the temporary file behind. The next append removes it if a log exists,
  // and otherwise stops at the orphan check above.
  if (!fs::RenameOver(tmp, log)) throw ZAPSWriteExcept();
}

}  // namespace fl
