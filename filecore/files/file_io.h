// Whole-file reads and writes for the settings files a technician saves and
// loads. Names are the station's (DOS form or host paths).
#pragma once

#include <plat/file.h>
#include <plat/profile.h>
#include <plat/types.h>

#include <optional>
#include <string>
#include <vector>

namespace rq::files {

// Larger files are none of ours: the biggest (.bkm) stays far below this.
inline constexpr std::size_t kMaxFileSize = plat::file::kMaxWholeFile;

// The file's bytes, or nothing when it cannot be opened or read, or is larger
// than `max_size` (it is then read no further than one byte past it).
std::optional<std::vector<BYTE>> read_whole(const std::string& path, std::size_t max_size = kMaxFileSize);

// Replaces the file with `bytes`; false when it cannot be written whole,
// the file then as it was before (none where there was none).
// `owner_only` creates it readable and writable by its owner alone (files
// that carry the phone's security code).
bool write_whole(const std::string& path, const std::vector<BYTE>& bytes, bool owner_only);

// A text as the value of a profile key, so that it reads back as it stands.
using plat::profile_value;

// Makes sure the file exists and only its owner may read or write it, before
// profile writes fill it. False when it cannot be created.
bool make_owner_only(const std::string& path);

}  // namespace rq::files
