// The station's file names and the host's.
//
// The system's own texts keep DOS form ('\' separators, ".\" prefixes, names in
// any case). At the boundary to the host they are mapped: '\' becomes '/', and
// each component is matched without regard to case against what exists. A new
// file keeps the case it was given.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plat::path {

// Maps a DOS-form name to the host path of the file it means (whether or not it exists).
std::string to_host(std::string_view dos_name);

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
bool remove_file(std::string_view dos_name);
bool rename_file(std::string_view from_dos, std::string_view to_dos);

// Wildcard listing ('*' and '?', matched without regard to case) of one directory.
// Returns the names as they are on the host, without directory.
std::vector<std::string> list(std::string_view dos_pattern);

// fopen with the old run time's modes: "t" (or no "b") translates CR LF to LF
// on read and LF to CR LF on write; "b" does not. The name is mapped as above.
std::FILE* fopen(std::string_view dos_name, const char* mode);

// Creates a new file exclusively in dos_dir with a name made from prefix and a
// counter; returns the DOS-form name, or "" when none could be made.
std::string create_unique(std::string_view dos_dir, std::string_view prefix,
                          std::string_view extension);

}  // namespace plat::path
