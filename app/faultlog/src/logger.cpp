/*
 * Keeps a full and a partial fault log for a station. An entry is built in record_ from the
 * settings, the clock and the phone record, then appended once OpenLog has checked the directory,
 * taken the lock if asked, and upgraded a log of an older version. Changes to existing records go
 * through Rewrite, which copies the log into a temporary file and renames that over it. These
 * steps share path_, kind_, version_, fd_ and lock_, so a log must be open before its records are
 * read or changed. Column headings and some resource texts are shared by all loggers.
 */
#include <faultlog/logger.h>

#include <faultlog/hostfs.h>

#include <plat/clock.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fs = faultlog::fs;
using faultlog::FdSource;
using faultlog::LogReader;

namespace {

// Resource strings of the fault log.
constexpr unsigned kHeadingBase = 30000;
constexpr unsigned kFullHeader = 30087;
constexpr unsigned kPartialHeader = 30088;
constexpr unsigned kDateFormat = 30089;
constexpr unsigned kTimeFormat = 30090;
constexpr unsigned kBlockingFormat = 30091;
constexpr unsigned kNotALog = 30092;
constexpr unsigned kNotWritten = 30093;
constexpr unsigned kTitle = 36;
constexpr unsigned kCannotCreate = 37;
constexpr unsigned kNoDirectory = 38;
constexpr unsigned kLockBusy = 40;
constexpr unsigned kNewerVersion = 85;
constexpr unsigned kHelpCannotCreate = 0x8002;

constexpr char kDefaultDate[] = "%02u%02u%04u";
constexpr char kDefaultTime[] = "%02u%02u";

// Number of loggers alive. The first one loads the shared strings and the last one clears them. It
// is a plain int, so loggers must not be made or destroyed on two threads at once.
int living = 0;
std::vector<std::string>& Strings() {
  static std::vector<std::string> s;
  return s;
}

// The phone record's texts that an entry carries: field, offset, room.
struct PhonePlace {
  BYTE field;
  std::size_t offset, room;
};
// Each text takes room bytes from its offset, without a gap to its neighbour: the serial number at
// 14 with room 18 ends where the PSN begins, at 32.
constexpr PhonePlace kPhonePlaces[] = {
    {kFieldPsn, 32, 10},          {kFieldProductCode, 0, 8},      {kFieldHardwareVersion, 8, 6},
    {kFieldOrderNumber, 54, 8},   {kFieldSoftwareVersion, 42, 12}, {kFieldSerialNumber, 14, 18},
    {kFieldWarrantyStart, 62, 6}, {kFieldWarranty3, 68, 6},       {kFieldWarranty2, 74, 20}};

// Leading blanks are skipped and the first other non-digit ends the number, so text without digits
// gives 0. A NUL ends it too, which keeps a short string from being read past its end.
int Number(const char* text, int n) {
  int i = 0, v = 0;
  while (i < n && text[i] == ' ') ++i;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
  return v;
}

// Days since 1 January 1970. Years are counted from March, which puts the leap day last. For
// 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 -
// 719468 is 0.
long DaysFromCivil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Replaces text instead of calling printf, so other conversions in a resource text stay as they
// are and cannot ask for arguments that were not passed.
std::string Substitute(std::string format, const std::string& name, long age) {
  if (auto p = format.find("%s"); p != std::string::npos) format.replace(p, 2, name);
  if (auto p = format.find("%ld"); p != std::string::npos) format.replace(p, 3, std::to_string(age));
  return format;
}

}  // namespace

// Records written by a rewrite, flushed to its temporary file in large blocks.
// It keeps the end of what it wrote, to check the file once it is in place.
struct C_FaultLogger::Sink {
  static constexpr std::size_t kTail = 4096;
  int fd = -1;
  std::string buf;
  bool ok = true;
  long written = 0;
  std::string tail;
  // Writes once 1 MiB has gathered. The result of Flush can be ignored here: ok stays false after
  // the first failure, and the last Flush in Rewrite reports it.
  void Put(CFaultLogEntry& record) {
    faultlog::AppendRecord(record, buf);
    if (buf.size() >= (1u << 20)) Flush();
  }
  // The next intact record of the old log. The damaged lines in front of it
  // go to the new one as they stand: a rewrite drops only what it means to.
  bool Take(LogReader& in, CFaultLogEntry& record) {
    const bool got = in.Next(record, &buf);
    if (buf.size() >= (1u << 20)) Flush();
    return got;
  }
  bool Flush() {
    ok = ok && fs::WriteAll(fd, buf.data(), buf.size());
    written += static_cast<long>(buf.size());
    tail += buf;
    if (tail.size() > kTail) tail.erase(0, tail.size() - kTail);
    buf.clear();
    return ok;
  }
};

C_FaultLogger::C_FaultLogger(HWND parent, const FaultLogEnv& env, char* phone_record)
    : phone_(phone_record), parent_(parent), env_(env) {
  if (living++ == 0) {
    auto& s = Strings();
    s.clear();
    for (unsigned id = kHeadingBase; id <= kTimeFormat; ++id) s.push_back(LoadText(id));
    // Set after the last push_back, because the headings point into the shared strings and a
    // growing vector would move them.
    for (int i = 0; i < kFaultLogFields; ++i) FaultLogColumns[i].heading = s[i].c_str();
  }
  full_header_ = Strings()[kFullHeader - kHeadingBase];
  partial_header_ = Strings()[kPartialHeader - kHeadingBase];
  title_ = LoadText(kTitle);
}

C_FaultLogger::~C_FaultLogger() {
  CloseLog(true);
  if (--living == 0) {
    for (auto& c : FaultLogColumns) c.heading = nullptr;
    Strings().clear();
  }
}

std::string C_FaultLogger::LoadText(unsigned id) const {
  std::string s = env_.String(id);
  if (s.size() > 255) s.resize(255);
  return s;
}

// While hold_messages_ is set the text is queued, so that a box waiting for the user does not keep
// the lock from other stations. CompleteEntry shows the queue after it has let its lock go.
void C_FaultLogger::Message(unsigned text_id, unsigned help_topic, const std::string& detail) {
  std::string text = LoadText(text_id);
  if (!detail.empty()) text += "\n" + detail;
  if (hold_messages_) {
    held_messages_.push_back({std::move(text), help_topic});
  } else if (env_.message) {
    env_.message(parent_, title_, text, help_topic);
  }
}

void C_FaultLogger::ShowHeldMessages() {
  hold_messages_ = false;
  std::vector<HeldMessage> held;
  // Swapped out first, so that a handler which leads to another message does not change the list
  // being walked.
  held.swap(held_messages_);
  for (auto& m : held)
    if (env_.message) env_.message(parent_, title_, m.text, m.help_topic);
}

void C_FaultLogger::ReportDamaged(long offset, long length) {
  ++damaged_;
  char line[96];
  std::snprintf(line, sizeof line, ": damaged line at byte %ld (%ld bytes), not read as a record", offset, length);
  env_.Trace("Fault log " + path_ + line);
}

// The id becomes part of file names and of the pattern by which leftover temporaries are deleted,
// so separators, wildcards and dots are refused. Its length must be 1 to 3.
bool C_FaultLogger::ValidStationId() const {
  const std::string& id = env_.settings.station_id;
  if (id.empty() || id.size() > 3) return false;
  for (unsigned char c : id)
    if (c < ' ' || std::strchr("\\/:*?\"<>|.", c)) return false;
  return true;
}

// ---- Paths and opening ----

std::string C_FaultLogger::LogPath(Kind kind) const {
  return env_.settings.fault_log_dir + "fl" + char(kind) + "_" + env_.settings.station_id + ".log";
}

std::string C_FaultLogger::NewTempPath(Kind kind, int& fd) {
  return fs::CreateNumbered(env_.settings.fault_log_dir + "fl" + char(kind) + "_" + env_.settings.station_id + ".t",
                            fd);
}

// AcquireLock calls this right after it gets the lock, when no other holder can be in a rewrite,
// so a temporary still there comes from one that did not finish. The pattern takes in both kinds
// of log of this station.
void C_FaultLogger::RemoveLeftoverTemps() {
  const std::string& dir = env_.settings.fault_log_dir;
  for (auto& name : fs::List(dir + "fl?_" + env_.settings.station_id + ".t??")) {
    if (fs::Remove(dir + name)) env_.Trace("Fault log: removed unfinished rewrite " + dir + name);
  }
}

bool C_FaultLogger::CheckLogDirectory() {
  if (!env_.settings.fault_log_dir.empty() && ValidStationId()) {
    int fd;
    std::string temp = NewTempPath(kPartial, fd);
    if (!temp.empty()) {
      fs::Close(fd);
      fs::Remove(temp);
      return true;
    }
  }
  Message(kNoDirectory);
  return false;
}

bool C_FaultLogger::OpenLog(Kind kind, Mode mode, bool lock) {
  if (!CheckLogDirectory()) return false;
  return OpenLogFile(LogPath(kind), kind, mode, lock);
}

// A missing log is created for appending and writing, but fails without a message for reading and
// updating. On failure the log is closed, and the lock is released only if this call took it, so a
// caller that already held it keeps it.
bool C_FaultLogger::OpenLogFile(const std::string& path, Kind kind, Mode mode, bool lock) {
  CloseLog(false);
  const bool acquired_here = lock && !lock_;
  if (lock && !AcquireLock()) return false;
  auto fail = [&] {
    CloseLog(false);
    if (acquired_here) ReleaseLock();
    return false;
  };
  path_ = path;
  kind_ = kind;
  bool missing = !fs::Exists(path);
  if (!missing) {
    // A client mount may still list a log that was deleted on the server.
    // A log that the open (which asks the server) does not find is opened
    // once more, and when it is still not there it is missing, to be made
    // anew, not a file that is "not a log".
    version_ = ReadVersion(path, kind, &missing);
    if (missing) version_ = ReadVersion(path, kind, &missing);
  }
  if (missing) {
    if (mode == kRead || mode == kUpdate) return fail();
    if (!WriteHeader(path, kind)) return fail();
    version_ = ReadVersion(path, kind);
  }
  if (version_ > kFaultLogVersion) {
    // Done before the message, so that a lock taken here is not held while the box is open.
    fail();
    Message(kNewerVersion);
    return false;
  }
  if (version_ == 0) {
    // Not a log of any known form (or another program's file): left as it is.
    fail();
    Message(kNotALog, 0, path);
    return false;
  }
  if (version_ < kFaultLogVersion) {
    // Rewrite needs an open log, so it is opened for reading first. The upgrade leaves it that
    // way, and the call below changes to the wanted mode.
    if (!OpenCurrent(kRead) || !UpgradeLog(kind)) return fail();
  }
  if (!OpenCurrent(mode)) return fail();
  return true;
}

bool C_FaultLogger::OpenCurrent(Mode mode) {
  CloseLog(false);
  switch (mode) {
    case kRead: fd_ = fs::OpenRead(path_); break;
    case kUpdate: fd_ = fs::Open(path_, O_RDWR); break;
    case kAppend: fd_ = fs::OpenAppend(path_); break;
    case kWrite: fd_ = fs::Open(path_, O_WRONLY | O_TRUNC); break;
  }
  if (fd_ < 0) return false;
  mode_ = mode;
  if (mode == kRead || mode == kUpdate) {
    source_ = std::make_unique<FdSource>(fd_);
    reader_ = std::make_unique<LogReader>(*source_);
    reader_->on_damaged = [this](long o, long n) { ReportDamaged(o, n); };
    // Leaves the reader at the first record. The append and write modes have no reader, so
    // ReadRecord returns false there.
    version_ = ReadHeader(*reader_, kind_);
  }
  return true;
}

void C_FaultLogger::CloseLog(bool release) {
  // The reader refers to the source and the source to the descriptor, so they go in this order.
  reader_.reset();
  source_.reset();
  if (fd_ >= 0) fs::Close(fd_);
  fd_ = -1;
  if (release) ReleaseLock();
}

std::string C_FaultLogger::HeaderBytes(Kind kind) const {
  return (kind == kFull ? full_header_ : partial_header_) + faultlog::VersionText(kFaultLogVersion) +
         "\r\n" + faultlog::HeadingLine();
}

bool C_FaultLogger::WriteHeader(const std::string& path, Kind kind) {
  // Made complete under a temporary name, then put in place in one step.
  int fd;
  std::string temp = NewTempPath(kind, fd);
  if (!temp.empty()) {
    std::string h = HeaderBytes(kind);
    // Synced before the rename, so that after a crash the log's name does not stand for a file
    // whose bytes had not reached the disk.
    bool ok = fs::WriteAll(fd, h.data(), h.size()) && fs::Sync(fd);
    fs::Close(fd);
    if (ok && fs::RenameOver(temp, path)) return true;
    fs::Remove(temp);
  }
  Message(kCannotCreate, kHelpCannotCreate);
  return false;
}

// Tries the header text of the current language, then those of the others, which are loaded once
// when first needed. A failed try consumes nothing, so the second starts at the same bytes.
int C_FaultLogger::ReadHeader(LogReader& reader, Kind kind) {
  if (int v = reader.ReadHeader({kind == kFull ? full_header_ : partial_header_})) return v;
  if (!env_.other_languages) return 0;
  if (!other_headers_loaded_) {
    other_headers_loaded_ = true;
    const std::vector<std::string> full = env_.other_languages(kFullHeader);
    const std::vector<std::string> partial = env_.other_languages(kPartialHeader);
    auto add = [](std::vector<std::string>& to, const std::vector<std::string>& texts,
                  const std::vector<std::string>& other_kind, const std::string& own_other) {
      for (const std::string& t : texts) {
        // A text that is also a header of the other kind is left out, as it could make a partial
        // log pass for a full one, or the reverse.
        if (t.empty() || t == own_other || std::find(other_kind.begin(), other_kind.end(), t) != other_kind.end())
          continue;
        if (std::find(to.begin(), to.end(), t) == to.end()) to.push_back(t);
      }
    };
    add(other_full_headers_, full, partial, partial_header_);
    add(other_partial_headers_, partial, full, full_header_);
  }
  return reader.ReadHeader(kind == kFull ? other_full_headers_ : other_partial_headers_);
}

int C_FaultLogger::ReadVersion(const std::string& path, Kind kind, bool* missing) {
  int fd = fs::OpenRead(path);
  // Only ENOENT counts as missing. A log that cannot be opened for another reason gives version 0
  // with missing false, so OpenLogFile does not put a new file over it.
  if (missing) *missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return 0;
  FdSource src(fd);
  LogReader r(src);
  int v = ReadHeader(r, kind);
  fs::Close(fd);
  return v;
}

// ---- Records ----

bool C_FaultLogger::ReadRecord(CFaultLogEntry& record) { return reader_ && reader_->Next(record); }

bool C_FaultLogger::WriteRecord(const CFaultLogEntry& record) {
  if (fd_ < 0) return false;
  std::string s;
  faultlog::AppendRecord(record, s);
  return fs::WriteAll(fd_, s.data(), s.size());
}

// The reader takes the file in large blocks, so the descriptor's own offset runs ahead. The
// reader's position is the offset just after the last record returned, which is the value
// ReplaceFullRecord expects.
long C_FaultLogger::GetFilePosition() const {
  if (reader_) return reader_->Position();
  return fd_ >= 0 ? static_cast<long>(::lseek(fd_, 0, SEEK_CUR)) : 0;
}

bool C_FaultLogger::EnsureLineEnd(int fd) {
  long size = fs::Size(fd);
  char end[2];
  return size < 2 || (fs::ReadAt(fd, size - 2, end, 2) && end[0] == '\r' && end[1] == '\n');
}

bool C_FaultLogger::AppendCurrent(Kind kind, CFaultLogEntry& record) {
  (void)kind;
  // The caller should hold the lock: the cut back to old_size below would also remove a record
  // that another station had added in the meantime.
  if (fd_ < 0 || mode_ != kAppend) return false;
  record.PadFields();
  const long old_size = fs::Size(fd_);
  std::string s;
  if (!EnsureLineEnd(fd_)) {
    env_.Trace("Fault log " + path_ + ": last line had no CR LF");
    // Ends the broken line, so that the new record starts on a line of its own and readers pass
    // over the broken one as damaged.
    s = "\r\n";
  }
  faultlog::AppendRecord(record, s);
  if (old_size >= 0 && fs::WriteAll(fd_, s.data(), s.size())) return true;  // one write: no torn interleaving
  // A full disk, a quota or a short write: what got in is cut off again, so
  // that the log is as it was.
  const bool restored = old_size >= 0 && fs::Truncate(fd_, old_size);
  env_.Trace("Fault log " + path_ + (restored ? ": append failed, log cut back to its old size"
                                              : ": append failed, log could not be cut back"));
  Message(kNotWritten, 0, path_);
  return false;
}

// ---- Entries ----

// A date or time format of the resource module, when it has the conversions
// the log needs.
static std::string CheckedFormatString(unsigned id, int conversions, const char* fallback) {
  const auto& s = Strings();
  // An empty text has no conversions, so it leads to the fallback as well.
  return faultlog::CheckedFormat(s.size() > id - kHeadingBase ? s[id - kHeadingBase] : std::string(),
                                 conversions, fallback);
}

std::string C_FaultLogger::DateText(const std::tm& t) const {
  const std::string f = CheckedFormatString(kDateFormat, 3, kDefaultDate);
  char buf[64];
  std::snprintf(buf, sizeof buf, f.c_str(), unsigned(t.tm_mday), unsigned(t.tm_mon + 1),
                unsigned(t.tm_year + 1900));
  return buf;
}

std::string C_FaultLogger::TimeText(const std::tm& t) const {
  const std::string f = CheckedFormatString(kTimeFormat, 2, kDefaultTime);
  char buf[64];
  std::snprintf(buf, sizeof buf, f.c_str(), unsigned(t.tm_hour), unsigned(t.tm_min));
  return buf;
}

void C_FaultLogger::StampDateTime() {
  std::tm now = plat::clk::local_time();
  record_.SetField(kFieldDate, DateText(now).c_str());
  record_.SetField(kFieldTime, TimeText(now).c_str());
}

bool C_FaultLogger::NewEntry(int kind) {
  // Clock and settings go in before the phone data, so a false result for a missing phone record
  // still leaves these fields filled.
  record_.SetField(kFieldKind, kind == kAutomaticEntry ? "A" : "M");
  StampDateTime();
  record_.SetField(kFieldOperatorId, env_.settings.user_id.c_str());
  record_.SetField(kFieldStationId, env_.settings.station_id.c_str());
  return CopyFromPhoneData();
}

bool C_FaultLogger::CopyFromPhoneData() {
  if (!phone_) return false;
  for (const auto& p : kPhonePlaces) {
    const char* text = phone_ + p.offset;
    record_.SetFieldBytes(p.field, text, strnlen(text, p.room));
  }
  return true;
}

bool C_FaultLogger::CopyToPhoneData() {
  if (!phone_) return false;
  for (const auto& p : kPhonePlaces) {
    const char* f = record_.GetField(p.field);
    // One byte of the room is kept for the NUL, so a PSN gets at most 9 of its 10 bytes. A longer
    // copy would run into the next text.
    std::size_t n = std::min(std::strlen(f), p.room - 1);
    std::memcpy(phone_ + p.offset, f, n);
    phone_[p.offset + n] = '\0';
  }
  return true;
}

bool C_FaultLogger::AddPartialEntry() {
  if (!OpenLog(kPartial, kAppend, true)) return false;
  bool ok = AppendCurrent(kPartial, record_);
  CloseLog(true);
  return ok;
}

// The full log is written first and the partial one purged after, under one lock, so a stop in
// between leaves the entry in both logs and not in neither. False can therefore also mean that the
// entry was added but the purge failed.
bool C_FaultLogger::CompleteEntry(CFaultLogEntry& record) {
  const bool had_lock = lock_ != nullptr;
  if (!CheckLogDirectory() || !AcquireLock()) return false;
  hold_messages_ = !had_lock;
  bool ok = OpenLog(kFull, kAppend, false) && AppendCurrent(kFull, record);
  CloseLog(false);
  if (ok) {
    std::string psn = record.GetField(kFieldPsn);
    ok = OpenLog(kPartial, kRead, false) && PurgePartialLog(psn.c_str());
    CloseLog(false);
  }
  if (!had_lock) ReleaseLock();
  ShowHeldMessages();
  return ok;
}

bool C_FaultLogger::FindLastRecord(CFaultLogEntry& record) {
  // Fixed-length lines: the last one is found from the end of the file.
  const long first = reader_->Position();
  const long size = fs::Size(fd_);
  const long len = faultlog::RecordLength(version_);
  // Sixteen record lengths leave room for some damaged lines at the end. With a length of 200 and
  // a size of 10000 the search begins at 6800, or at the first record if that is later.
  const long from = std::max(first, size - 16 * len);
  std::string chunk(static_cast<std::size_t>(size - from), '\0');
  if (size > from && !fs::ReadAt(fd_, from, chunk.data(), chunk.size())) return false;
  // Tries each CR LF, from the end backwards, as the end of a record. The start must follow
  // another CR LF or be the first record, so the tail of a longer damaged line is not taken for a
  // record.
  for (long e = static_cast<long>(chunk.size()); e >= len; --e) {
    if (chunk[e - 1] != '\n' || chunk[e - 2] != '\r') continue;
    const long s = e - len;
    const bool line_start = (from + s == first) || (s >= 2 && chunk[s - 1] == '\n' && chunk[s - 2] == '\r');
    if (line_start && faultlog::IsRecordLine(chunk.data() + s, version_)) {
      faultlog::ParseRecord(chunk.data() + s, version_, record);
      return true;
    }
  }
  // The chunk held all the records, so there is nothing more to search. Otherwise the reader still
  // stands at the first record, because ReadAt uses pread and does not move the file offset.
  if (from == first) return false;
  // Nothing intact near the end: read the whole log.
  bool any = false;
  while (ReadRecord(record)) any = true;
  return any;
}

bool C_FaultLogger::GetLastPartialPsn(std::string& out) {
  // True means that the log could be opened; out stays empty when it holds no intact record.
  out.clear();
  if (!OpenLog(kPartial, kRead, true)) return false;
  CFaultLogEntry last;
  if (FindLastRecord(last)) out = last.GetField(kFieldPsn);
  CloseLog(true);
  return true;
}

bool C_FaultLogger::FindPartialEntry(const char* psn, CFaultLogEntry& record) {
  if (!OpenLog(kPartial, kRead, true)) return false;
  // The first match from the start of the log wins. record serves as the working buffer, so it is
  // overwritten even when nothing matches.
  bool found = false;
  while (!found && ReadRecord(record)) found = std::strcmp(record.GetField(kFieldPsn), psn ? psn : "") == 0;
  CloseLog(true);
  return found;
}

// ---- Rewrites ----

bool C_FaultLogger::Rewrite(const std::function<bool(LogReader& in, Sink& out)>& body) {
  // Copies the open log through body into a temporary file and puts that in its place. If body
  // returns false, or a write or the rename fails, the temporary is removed and the log keeps its
  // old contents. On success the log is open for reading at its first record; after most failures
  // it is closed.
  if (fd_ < 0) return false;
  const bool had_lock = lock_ != nullptr;
  if (!had_lock && !AcquireLock()) return false;
  bool ok = false;
  int in_fd = fs::OpenRead(path_);
  int out_fd = -1;
  std::string temp = in_fd >= 0 ? NewTempPath(kind_, out_fd) : std::string();
  if (!temp.empty()) {
    Sink sink;
    sink.fd = out_fd;
    {
      FdSource src(in_fd);
      LogReader in(src);
      in.on_damaged = [this](long o, long n) { ReportDamaged(o, n); };
      ok = ReadHeader(in, kind_) != 0;
      // A log of this version keeps its header lines as they stand (in the
      // language it was written in); an upgrade writes the new ones.
      if (ok) sink.buf = in.version() == kFaultLogVersion ? in.header_lines() : HeaderBytes(kind_);
      ok = ok && body(in, sink) && sink.Flush() && fs::Sync(out_fd);
    }
    fs::Close(out_fd);
    // Every handle on the log is closed before the new file goes over it: a
    // client mount that keeps an open file alive when it is replaced does the
    // rename in two steps on the server (the old file first moved to a
    // hidden name), and for a moment the log would not be there at all.
    fs::Close(in_fd);
    // Makes the Close at the end do nothing; by then the number could belong to another file.
    in_fd = -1;
    CloseLog(false);
    ok = ok && fs::RenameOver(temp, path_);
    if (!ok) {
      fs::Remove(temp);
    } else if (!(ok = OpenCurrent(kRead) && IsAsWritten(sink))) {
      env_.Trace("Fault log " + path_ + ": not as written after the rewrite");
      CloseLog(false);
    }
  } else if (in_fd >= 0) {
    Message(kCannotCreate, kHelpCannotCreate);
  }
  fs::Close(in_fd);
  if (!had_lock) ReleaseLock();
  return ok;
}

// The log, opened anew after its rewrite, holds what the rewrite wrote: its
// size, and the bytes at its end.
bool C_FaultLogger::IsAsWritten(const Sink& sink) {
  // Size and at most the last 4096 bytes are compared, which costs little and shows a file that
  // was cut short.
  if (fs::Size(fd_) != sink.written) return false;
  std::string end(sink.tail.size(), '\0');
  return fs::ReadAt(fd_, sink.written - static_cast<long>(end.size()), end.data(), end.size()) && end == sink.tail;
}

bool C_FaultLogger::UpgradeLog(Kind kind) {
  kind_ = kind;
  char line[96];
  std::snprintf(line, sizeof line, ": upgrading from version %d", version_);
  env_.Trace("Fault log " + path_ + line);
  // Take reads by the columns of the old version and sets the newer fields to empty text, while
  // Put writes all columns, so plain copying is the whole conversion.
  return Rewrite([](LogReader& in, Sink& out) {
    CFaultLogEntry r;
    while (out.Take(in, r)) out.Put(r);
    return true;
  });
}

// Keeps the records of this month and the last, except those of psn. In January 2024 a record of
// December 2023 gives 12 + 1 - 12 = 1 and stays; one of November gives 2 and goes.
bool C_FaultLogger::PurgePartialLog(const char* psn) {
  const std::tm now = plat::clk::local_time();
  const long this_year = now.tm_year + 1900, this_month = now.tm_mon + 1;
  const std::string fmt = CheckedFormatString(kDateFormat, 3, kDefaultDate);
  const std::string key = psn ? psn : "";
  return Rewrite([&](LogReader& in, Sink& out) {
    CFaultLogEntry r;
    while (out.Take(in, r)) {
      if (std::strncmp(r.GetField(kFieldPsn), key.c_str(), 8) == 0) continue;
      unsigned d = 0, m = 0, y = 0;
      // A date that does not parse becomes year 0 and month 0, thousands of months back, so its
      // record is dropped. A date in a later month gives a negative number and is dropped too.
      if (std::sscanf(r.GetField(kFieldDate), fmt.c_str(), &d, &m, &y) != 3) d = m = y = 0;
      const long months = (this_year - long(y)) * 12 + this_month - long(m);
      if (months == 0 || months == 1) out.Put(r);
    }
    return true;
  });
}

bool C_FaultLogger::ReplaceFullRecord(CFaultLogEntry& record, long position) {
  const std::string psn = record.GetField(kFieldPsn), date = record.GetField(kFieldDate);
  return ReplaceFullRecord(record, position, psn.c_str(), date.c_str());
}

bool C_FaultLogger::ReplaceFullRecord(CFaultLogEntry& record, long position, const char* shown_psn,
                                      const char* shown_date) {
  // position is the offset just after the record, as GetFilePosition gives it once the record is
  // read. The shown PSN and date are compared with what stands there now, trailing blanks aside,
  // so that a log changed in the meantime is left alone.
  if (kind_ != kFull || fd_ < 0) return false;
  CFaultLogEntry replacement(record);  // the caller's record may be this object's own
  replacement.PadFields();
  const std::string psn = Trimmed(shown_psn), date = Trimmed(shown_date);
  bool replaced = false;
  bool ok = Rewrite([&](LogReader& in, Sink& out) {
    CFaultLogEntry r;
    while (out.Take(in, r)) {
      if (!replaced && in.Position() == position) {
        if (Trimmed(r.GetField(kFieldPsn)) != psn || Trimmed(r.GetField(kFieldDate)) != date) {
          env_.Trace("Fault log " + path_ + ": record to replace has changed");
          return false;
        }
        out.Put(replacement);
        replaced = true;
      } else {
        out.Put(r);
      }
    }
    // False when no record ended at position, which makes Rewrite discard the copy.
    return replaced;
  });
  return ok && replaced;
}

// ---- Repair time and warranty ----

std::tm C_FaultLogger::ParseDate(const char* text) {
  // Reads DDMMYYYY or MMYY, told apart by length. Other lengths, or a needed part that reads as 0,
  // give today. Members other than day, month and year stay those of the present moment.
  std::tm t = plat::clk::local_time();
  const std::size_t len = text ? std::strlen(text) : 0;
  if (len == 8) {
    int d = Number(text, 2), m = Number(text + 2, 2), y = Number(text + 4, 4);
    if (d && m && y) {
      t.tm_mday = d;
      t.tm_mon = m - 1;
      t.tm_year = y - 1900;
    }
  } else if (len == 4) {
    int m = Number(text, 2), yy = Number(text + 2, 2);
    if (m) {
      t.tm_mday = 1;
      t.tm_mon = m - 1;
      // Years from 90 up belong to the 1900s, the rest to the 2000s: 0495 gives 1 April 1995 and
      // 0412 gives 1 April 2012.
      t.tm_year = (yy > 89 ? 1900 + yy : 2000 + yy) - 1900;
    }
  }
  return t;
}

void C_FaultLogger::ParseTime(const char* text, int& hour, int& minute) {
  hour = Number(text, 2);
  // The length test keeps text + 2 inside a shorter string; 0930 gives 9 and 30.
  minute = std::strlen(text) >= 2 ? Number(text + 2, 2) : 0;
}

void C_FaultLogger::FinishRepairTimes(int warranty_months) {
  // The date and time in record_ are the start of the repair. StampDateTime writes the end into
  // the same fields, so the start is copied out first and put back below.
  const std::string start_date = record_.GetField(kFieldDate), start_time = record_.GetField(kFieldTime);
  StampDateTime();
  const std::string end_date = record_.GetField(kFieldDate), end_time = record_.GetField(kFieldTime);
  env_.Trace("Start : " + start_date + " " + start_time);
  env_.Trace("End   : " + end_date + " " + end_time);
  auto seconds = [](const std::string& date, const std::string& time) {
    std::tm d = ParseDate(date.c_str());
    int h, m;
    ParseTime(time.c_str(), h, m);
    return DaysFromCivil(d.tm_year + 1900, unsigned(d.tm_mon + 1), unsigned(d.tm_mday)) * 86400L +
           h * 3600L + m * 60L;
  };
  // From 05032024 2350 to 06032024 0010 is 1200 seconds, so 20 minutes.
  long minutes = static_cast<long>(static_cast<int32_t>(seconds(end_date, end_time) - seconds(start_date, start_time)) / 60);
  char line[48];
  std::snprintf(line, sizeof line, "Diff = %ld", minutes);
  env_.Trace(line);
  if (minutes > 999) minutes = 0;
  std::snprintf(line, sizeof line, "%ld", minutes);
  record_.SetField(kFieldRepairTime, line);
  record_.SetField(kFieldDate, start_date.c_str());
  record_.SetField(kFieldTime, start_time.c_str());

  const std::tm now = plat::clk::local_time();
  const std::tm w = ParseDate(record_.GetField(kFieldWarrantyStart));
  // Calendar months, with the days left out: March 2023 to March 2025 is 24, which a warranty of
  // 24 months no longer covers. A start one month ahead gives -1, masked to 65535, and so counts
  // as outside the usual terms.
  const WORD months = static_cast<WORD>(((now.tm_year - w.tm_year) * 12 + now.tm_mon - w.tm_mon) & 0xFFFF);
  record_.SetField(kFieldWithinWarranty, warranty_months >= 0 && warranty_months > months ? "Y" : "N");
}

// ---- Lock ----

bool C_FaultLogger::AcquireLock() {
  // There is no count of holders: one ReleaseLock ends the lock for all. Callers therefore note
  // beforehand whether they had it and release only what they took themselves.
  if (lock_) return true;
  lock_status_ = 0;
  auto lock = std::make_unique<C_file_lock>(env_.settings.fault_log_dir.c_str(), env_);
  lock_status_ = lock->GetStatus();
  switch (lock_status_) {
    case C_file_lock::kHeld:
      lock_ = std::move(lock);
      RemoveLeftoverTemps();
      return true;
    case C_file_lock::kBusy: {
      std::string detail;
      if (!lock->GetBlockingFile().empty())
        detail = Substitute(LoadText(kBlockingFormat), lock->GetBlockingFile(), lock->GetBlockingAge());
      Message(kLockBusy, 0, detail);
      return false;
    }
    default:
      // Each other status selects its own text, counted on from kLockBusy: status 3 gives text 42.
      Message(kLockBusy + lock_status_ - 1);
      return false;
  }
}

void C_FaultLogger::ReleaseLock() { lock_.reset(); }
