// The station's file names and the host's.
//
// The system's own texts keep DOS form ('\' separators, ".\" prefixes, names in
// any case). At the boundary to the host they are mapped: '\' becomes '/', and
// each component is matched without regard to case against what exists. A new
// file keeps the case it was given. A name may also be a host path ('/'
// separators, absolute or relative): both separators are accepted everywhere.
// Drive letters mean nothing on the host: "C:" is an ordinary component, so a
// name like "C:\LOGS\X" is simply not found (unless such a directory exists).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plat::path {

// Maps a DOS-form name to the host path of the file it means (whether or not it exists).
// Components that exist are replaced by their spelling on the host; the first
// component that does not exist and everything after it keep the case given.
std::string to_host(std::string_view dos_name);

// True when the two names are equal without regard to case (ASCII letters).
bool same_name(std::string_view a, std::string_view b);
// Wildcard match of one name: '*' any run of characters, '?' any one
// character, without regard to case. "*.*" matches every name.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The station directory (VARDO_HOME, else the program directory) and its
// Windows directory (windows/ in it).
std::string station_dir();
std::string windows_dir();
// Tests and start-up may set the station directory explicitly.
void set_station_dir(const std::string& host_dir);

// The directory of the running program (where the modules are found).
std::string program_dir();
void set_program_dir(const std::string& host_dir);

bool exists(std::string_view dos_name);
bool is_directory(std::string_view dos_name);
// Removes a file (not a directory).
bool remove_file(std::string_view dos_name);
// Renames a file. As with the old run time, it fails when the new name exists.
bool rename_file(std::string_view from_dos, std::string_view to_dos);

// Wildcard listing ('*' and '?', matched without regard to case) of one directory.
// Returns the names of the regular files as they are on the host, without
// directory, sorted.
std::vector<std::string> list(std::string_view dos_pattern);

// fopen with the old run time's modes: "t" (or no "b") translates CR LF to LF
// on read and LF to CR LF on write; "b" does not. The name is mapped as above.
// In text mode a stream position is the file's byte offset after a seek
// (SEEK_SET or SEEK_END), as the old run time gave it.
std::FILE* fopen(std::string_view dos_name, const char* mode);

// Creates a new empty file exclusively in dos_dir with a name made from prefix,
// a counter and extension (".$$$" or "TMP"; the dot is added when missing); a
// name that exists is never taken. Returns the DOS-form name (dos_dir joined
// with the new name by '\'), or "" when none could be made.
std::string create_unique(std::string_view dos_dir, std::string_view prefix,
                          std::string_view extension);

}  // namespace plat::path
