// Whole files: read at once, and replaced at once.
//
// Names are the station's (DOS form or host paths, mapped through plat/path.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::file {

// The station's own files read whole stay far below this; a larger one is
// none of ours and is not read.
inline constexpr std::size_t kMaxWholeFile = 1 << 20;

// The file's bytes, or nothing when it cannot be opened or read, or holds more
// than max_size bytes (nothing more than that is read).
std::optional<std::string> read_whole(std::string_view dos_name, std::size_t max_size);

// Replaces the file with `bytes`. They go to a hidden temporary file beside it,
// which is synced and then renamed over the file, so that a reader sees the old
// file or the new one and nothing in between. False when the bytes cannot be
// written whole (a full disk, a quota, a file-size limit, no such directory):
// the file is then as it was before (none where there was none) and no
// temporary is left. A link stays a link: the file it names is replaced (a link to
// nothing is not written through). The
// new file keeps the old file's rights (the usual ones for a new file);
// `owner_only` makes it readable and writable by its owner alone.
bool write_whole(std::string_view dos_name, std::string_view bytes, bool owner_only = false);

// Files a save replaces one after another that must stand or fall together
// (a settings file and the picture beside it): each is taken as it is when
// the rollback is made, and its destructor puts them back (a file that was
// not there is removed again) unless keep() was called. A file that cannot
// be read whole (or holds more than kMaxWholeFile bytes) is not put back.
class Rollback {
 public:
  explicit Rollback(std::vector<std::string> dos_names);
  ~Rollback();
  Rollback(const Rollback&) = delete;
  Rollback& operator=(const Rollback&) = delete;
  // The new files stay.
  void keep() { files_.clear(); }

 private:
  // Each name with its earlier bytes; nothing: there was no such file.
  std::vector<std::pair<std::string, std::optional<std::string>>> files_;
};

}  // namespace plat::file
