// File operations of the fault log on DOS-form names (mapped to the host by
// plat::path), with the exclusive creates, flushes and renames that keep the
// shared directory sound.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace faultlog::fs {

std::string Host(std::string_view dos_name);

bool Exists(std::string_view dos_name);
bool IsRegularFile(std::string_view dos_name);
// Whether something other than a regular file has the name (a directory, a
// device); false when nothing has it.
bool IsOtherThanFile(std::string_view dos_name);
// Whether the directory exists and may be both read and written (a directory
// without any write permission bit counts as read-only, also for root).
bool DirReadWrite(std::string_view dos_dir);
// Regular files matching a wildcard pattern, names as on the host.
std::vector<std::string> List(std::string_view dos_pattern);
std::time_t ModifiedTime(std::string_view dos_name);

// Opens with open(2) flags. The open file's size is then asked of the file's
// server (see Size), so that reads are not cut short at a stale one.
int Open(std::string_view dos_name, int flags);
int OpenRead(std::string_view dos_name);
int OpenAppend(std::string_view dos_name);
// O_CREAT | O_EXCL: -1 with errno EEXIST when the name is taken. On a share,
// racing exclusive creates of one name may fail with EPERM (or EACCES):
// that is EEXIST when the name exists afterwards, and when it does not, the
// create is tried again, as after a transient error (EINTR, EAGAIN, EBUSY,
// ESTALE), a few times.
int CreateExclusive(std::string_view dos_name);
// The first free name of base + two digits (from a number of this process),
// created exclusively: its DOS name, "" with fd -1 when none could be made.
std::string CreateNumbered(const std::string& dos_base, int& fd);
bool WriteAll(int fd, const char* data, std::size_t n);
// Cuts the open file back to `size` bytes and flushes it.
bool Truncate(int fd, long size);
bool Sync(int fd);
void Close(int fd);
// The size of an open file as its server has it. A client mount may answer
// a look-up of the name from its cache, and the kernel then keeps that stale
// size for the open file as well, cutting reads short at it; a forced statx
// asks the server again and puts the kernel right.
long Size(int fd);
std::time_t ModifiedTime(int fd);
// Reads n bytes at offset; false on a short read.
bool ReadAt(int fd, long offset, char* buf, std::size_t n);
// Renames over the target in one step and flushes the directory.
bool RenameOver(std::string_view from_dos, std::string_view to_dos);
bool Remove(std::string_view dos_name);

// The directory part of a DOS-form name, with its trailing '\' ("" for none).
std::string DirOf(std::string_view dos_name);

// Test support: the process kills itself at its n-th step that changes a
// file (write, flush, rename, remove); 0 turns it off.
void CrashAtStep(long n);

// Test support: what a client mount of a shared directory may do. The hook
// sees each operation with its host path (a rename: the file renamed) before
// it runs (a write: each write call, with the path of the open file); 0 lets
// it run, an errno value makes it fail with that error instead. An existence check
// answered EEXIST says "exists" without looking (a stale cache), ENOENT
// "missing". An empty hook turns it off.
enum class Op { kCreate, kOpenRead, kRename, kRemove, kExists, kList, kWrite };
using Hook = std::function<int(Op op, const std::string& host_path)>;
void SetHook(Hook hook);

}  // namespace faultlog::fs
