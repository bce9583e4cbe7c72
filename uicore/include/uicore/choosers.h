// The settings file choosers: the platform's open or save dialog with the
// kind, default extension, default name, flags and filter of each chooser.
// The common dialogs' Save File and Load File buttons use them, and the
// family dialogs that keep a file name in their profile section
// (`choose_and_remember`).
#pragma once

#include <plat/types.h>

#include <string>

namespace uicore {

struct Chooser {
  bool save;
  const char* extension;  // nullptr: none
  const char* file_name;  // nullptr: none
  DWORD flags;
  const char* filter;  // '|' separates the texts, as the framework's file dialog takes them
};

// Flags: hide read-only 0x0004, keep the current directory 0x0008, ask
// before overwriting 0x0002, path must exist 0x0800, file must exist 0x1000.
inline constexpr const char* kFilterUser = "User Files (*.usr) | *.usr |All Files (*.*) | *.* ||";
inline constexpr const char* kFilterScmSave = "Tarvels Files (*.scm) | *.scm |All Files (*.*) | *.* ||";
inline constexpr const char* kFilterScmLoad = "User Files (*.scm) | *.scm |All Files (*.*) | *.* ||";
inline constexpr const char* kFilterProfile = "Tarvels Files (*.pps) | *.pps |All Files (*.*) | *.* ||";
inline constexpr const char* kFilterAll = "All Files (*.*) | *.* ||";
inline constexpr const char* kFilterSettings = "Tarvels Files (*.suc) | *.suc |All Files (*.*) | *.* ||";

inline constexpr Chooser kUserSettingsSave{true, "usr", "default.usr", 0x000C, kFilterUser};
inline constexpr Chooser kUserSettingsLoad{false, "usr", "default.usr", 0x100C, kFilterUser};
inline constexpr Chooser kScmSave{true, "scm", "default.scm", 0x000E, kFilterScmSave};
inline constexpr Chooser kScmLoad{false, "scm", "default.scm", 0x100C, kFilterScmLoad};
inline constexpr Chooser kProfileSave{true, "pps", "default.pps", 0x000C, kFilterProfile};
inline constexpr Chooser kProfileLoad{false, "pps", "default.pps", 0x100C, kFilterProfile};
inline constexpr Chooser kPpmFile{false, nullptr, nullptr, 0x100C, kFilterAll};
inline constexpr Chooser kFlashFile{false, nullptr, nullptr, 0x1008, kFilterAll};
// Its default name is the dialog's last file name ("default.suc" when empty).
inline constexpr Chooser kSettingsFile{false, "suc", "default.suc", 0x080C, kFilterSettings};

// Runs the chooser over `owner`; true with the full path when it ended with
// OK. `file_name` ("": the chooser's own) and `initial_dir` ("": none) seed it.
bool choose_file(HWND owner, const Chooser& chooser, std::string* path, const std::string& file_name = "",
                 const std::string& initial_dir = "");

// Runs the chooser; on OK stores the path in *member and writes it as `key`
// into `section` of the profile file `ini`. True on OK.
bool choose_and_remember(HWND owner, const Chooser& chooser, std::string* member, const std::string& ini,
                         const std::string& section, const char* key, const std::string& file_name = "",
                         const std::string& initial_dir = "");

// The settings-copy dialogs' file check: the file opened (created empty when
// `create`) and closed again, and the name replaced by its full path. False,
// the name unchanged, when it is empty or cannot be opened.
bool check_file_name(std::string* name, bool create);

}  // namespace uicore
