// Profile (ini) files, with the host's profile functions under their usual
// names and argument order.
//
// A bare file name ("SYSTEM.INI", "WIN.INI") means the Windows directory of the
// station; any other name is relative to the working directory (both mapped
// through plat/path.h). No cache: each call reads the file as it is now, and
// each write replaces it atomically (a temporary file in the same directory,
// renamed over the old one), so a reader never sees a torn file.
//
// The files hold ANSI bytes; nothing is converted. Reads and listings take
// time linear in the file's size.
//  - A line ends at CR LF, LF or a CR alone.
//  - Section and key names compare without regard to case; blanks (spaces,
//    tabs, vertical tabs, form feeds) around section names, keys and values
//    are dropped.
//  - A value wrapped in one pair of matching double or single quotes is
//    returned without them.
//  - A line whose first non-blank character is ';' is a comment. The first '='
//    ends the key; everything after it is the value (',', ';', '=' included).
//  - When a section name stands twice in a file, only the first of them is
//    read and written to; of a key standing twice, the first.
//  - Missing file, section or key: the default without its trailing spaces
//    (tabs stay; a null default is ""). A key with an empty value gives "".
//  - Results are copied with at most size-1 characters and terminated; the
//    count copied is returned.
//  - A null key lists the section's keys, a null section lists the file's
//    sections: each name terminated, the list terminated once more, in file
//    order, a name that stands twice listed twice. A list cut short by size
//    returns size-2.
//  - A null value deletes the key (in every section of the name), a null key
//    deletes the section (every one of the name). A section without keys
//    still exists.
//  - A write keeps every other line as it was (order, comments, blank lines,
//    lines it does not understand) and ends every line with CR LF. A write that
//    cannot be done returns 0 and changes nothing; so does a write whose texts
//    would change the file's structure (a line break anywhere, ']' in a
//    section name, '=' in a key, a key beginning with '[' or ';').
#pragma once

#include <plat/types.h>

#include <optional>
#include <string>
#include <vector>

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                              LPCSTR file);
// Leading blanks, an optional sign, then decimal digits up to the first other
// character ("12abc" is 12, no digits is 0; "-1" is UINT(-1)). A missing key
// gives def.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The same on WIN.INI.
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

namespace plat {

// A text as the value of a profile key, so that it reads back as it stands:
// the profile functions drop the blanks around a value and one pair of
// matching quotes around it, so a text with either goes in one pair of double
// quotes more (which every reader of the file drops again).
std::string profile_value(const std::string& text);

// A profile file changed as a whole: read once, changed key by key in memory
// with the rules above, and written once with commit(), atomically. A file a
// technician saves is composed this way, so that a save that cannot finish
// leaves the file as it was, and one over an existing file (started fresh)
// replaces it instead of merging into it.
class ProfileDocument {
 public:
  // The file as it is now (a missing file is empty); with `fresh`, nothing of
  // what the file holds: the commit then replaces it.
  explicit ProfileDocument(LPCSTR file, bool fresh = false);

  // False when the file exists but could not be read, or a set was refused:
  // commit() then writes nothing.
  bool ok() const { return ok_; }

  // The key's value (without its quotes), or nothing when it is missing.
  std::optional<std::string> get(LPCSTR section, LPCSTR key) const;
  // The names of the file's sections, or of a section's keys, in file order.
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(LPCSTR section) const;

  // As WritePrivateProfileString, on the document: a null value deletes the
  // key, a null key the section. A text that would change the file's
  // structure is refused (FALSE), and the document then never commits.
  BOOL set(LPCSTR section, LPCSTR key, LPCSTR value);
  BOOL set(LPCSTR section, LPCSTR key, long value);

  // Writes the document in place of the file (plat/file.h write_whole; with
  // `owner_only` readable by its owner alone). False when ok() is false or the
  // write fails: the file is then as it was.
  bool commit(bool owner_only = false);

  // The bytes commit() writes.
  std::string text() const;

 private:
  std::string host_;
  std::vector<std::string> lines_;
  bool ok_ = true;
};

}  // namespace plat
