// The fault-log files of a station: the partial log (started entries) and the
// full log (completed repairs), "<dir>fl<p|f>_<station>.log".
//
// Every change goes under the directory lock. A rewrite (upgrade, purge,
// replacement) writes a temporary file of this station next to the log,
// flushes it and renames it over the log in one step, so the log is always
// either the old or the new one.
#pragma once

#include <faultlog/entry.h>
#include <faultlog/env.h>
#include <faultlog/file_lock.h>
#include <faultlog/log_format.h>

#include <ctime>
#include <memory>
#include <string>

// The phone record of a repair (94 bytes of texts at fixed offsets).
inline constexpr std::size_t kFaultLogPhoneDataSize = 94;

class C_FaultLogger {
 public:
  enum Kind : char { kPartial = 'p', kFull = 'f' };
  enum Mode { kRead, kWrite, kUpdate, kAppend };
  static constexpr int kAutomaticEntry = 16;
  static constexpr int kManualEntry = 32;

  // phone_record: the 94-byte phone record, not owned; may be null.
  C_FaultLogger(HWND parent, const FaultLogEnv& env, char* phone_record);
  // Closes the log and releases the lock if the caller did not.
  ~C_FaultLogger();
  C_FaultLogger(const C_FaultLogger&) = delete;
  C_FaultLogger& operator=(const C_FaultLogger&) = delete;

  CFaultLogEntry* GetRecord() { return &record_; }
  const std::string& GetLogPath() const { return path_; }
  int GetVersion() const { return version_; }
  // The status of the last lock refused (0 when none was).
  WORD GetLockStatus() const { return lock_status_; }
  // Damaged lines stepped over since the object was made.
  int GetDamagedLines() const { return damaged_; }

  // Opening.
  std::string LogPath(Kind kind) const;
  bool OpenLog(Kind kind, Mode mode, bool lock);
  bool OpenLogFile(const std::string& path, Kind kind, Mode mode, bool lock);
  void CloseLog(bool release);
  bool CheckLogDirectory();
  bool WriteHeader(const std::string& path, Kind kind);
  // The version of a log of this kind: 0 when the file is not one (its first
  // line is not a header text of the kind, in the station's language or in
  // another language it has, followed by the version) or cannot be read;
  // *missing tells whether it is not there at all.
  int ReadVersion(const std::string& path, Kind kind, bool* missing = nullptr);

  // Records.
  bool ReadRecord(CFaultLogEntry& record);
  bool WriteRecord(const CFaultLogEntry& record);
  long GetFilePosition() const;

  // Entries.
  bool NewEntry(int kind);
  void StampDateTime();
  bool CopyFromPhoneData();
  bool CopyToPhoneData();
  bool AddPartialEntry();
  bool CompleteEntry(CFaultLogEntry& record);
  bool GetLastPartialPsn(std::string& out);
  bool FindPartialEntry(const char* psn, CFaultLogEntry& record);

  // Rewrites (the log of the kind open).
  bool UpgradeLog(Kind kind);
  bool PurgePartialLog(const char* psn);
  // Replaces the record that ends at `position` (GetFilePosition after it was
  // read) when it still holds the serial number and date shown (by default
  // those of the new record); false, log unchanged, when none was replaced.
  bool ReplaceFullRecord(CFaultLogEntry& record, long position);
  bool ReplaceFullRecord(CFaultLogEntry& record, long position, const char* shown_psn,
                         const char* shown_date);

  // Repair time and warranty.
  void FinishRepairTimes(int warranty_months);
  static std::tm ParseDate(const char* text);
  static void ParseTime(const char* text, int& hour, int& minute);

  // Lock.
  bool AcquireLock();
  void ReleaseLock();

  std::string LoadText(unsigned id) const;

 private:
  bool OpenCurrent(Mode mode);
  struct Sink;
  bool IsAsWritten(const Sink& sink);
  bool Rewrite(const std::function<bool(faultlog::LogReader& in, Sink& out)>& body);
  std::string HeaderBytes(Kind kind) const;
  int ReadHeader(faultlog::LogReader& reader, Kind kind);
  bool FindLastRecord(CFaultLogEntry& record);
  std::string NewTempPath(Kind kind, int& fd);
  void RemoveLeftoverTemps();
  bool EnsureLineEnd(int fd);
  bool AppendCurrent(Kind kind, CFaultLogEntry& record);
  void Message(unsigned text_id, unsigned help_topic = 0, const std::string& detail = {});
  std::string DateText(const std::tm& t) const;
  std::string TimeText(const std::tm& t) const;
  void ReportDamaged(long offset, long length);
  bool ValidStationId() const;

  CFaultLogEntry record_;
  char* phone_;
  int fd_ = -1;
  Mode mode_ = kRead;
  std::unique_ptr<faultlog::FdSource> source_;
  std::unique_ptr<faultlog::LogReader> reader_;
  HWND parent_;
  const FaultLogEnv& env_;
  int version_ = 0;
  std::unique_ptr<C_file_lock> lock_;
  WORD lock_status_ = 0;
  // While an operation holds a lock it took itself, its messages wait here
  // and are shown once the lock is released.
  bool hold_messages_ = false;
  struct HeldMessage {
    std::string text;
    unsigned help_topic;
  };
  std::vector<HeldMessage> held_messages_;
  void ShowHeldMessages();
  std::string full_header_;
  std::string partial_header_;
  // The header texts of the station's other languages that a log of each
  // kind may begin with (those that are not also a header text of the other
  // kind), loaded when a log does not begin with the station's own.
  std::vector<std::string> other_full_headers_, other_partial_headers_;
  bool other_headers_loaded_ = false;
  std::string path_;
  Kind kind_ = kPartial;
  std::string title_;
  int damaged_ = 0;
};
