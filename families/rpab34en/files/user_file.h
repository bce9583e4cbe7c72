// The user settings files: a .usr file, and the "UserSettings" section of a
// settings copy (.suc). Both are profile files, section "UserSettings":
// "SecurityId", "WakeupMessage" (the phone's character set, as it stands)
// and "Menu0" .. "Menu<n>" (each menu byte in decimal).
//
// The master code is not written: nothing reads it back, and the security
// code the files must carry is secret enough; the files are made readable
// by their owner only.
#pragma once

#include <plat/types.h>

#include <string>

namespace rq::files {

inline constexpr char kUserSection[] = "UserSettings";

// A view of the control object's fields the files carry.
struct UserSettings {
  char* security_id;  // 5 characters and the terminator
  char* wake_up;      // 52 characters and the terminator
  BYTE* menu;         // menu_last + 1 bytes
  WORD menu_last;
  // Where given, a load sets the flag of each field the file holds a value
  // for (menu_known: menu_last + 1 flags) and leaves the others as they are.
  bool* security_id_known = nullptr;
  bool* wake_up_known = nullptr;
  bool* menu_known = nullptr;
};

// What a missing "Menu%u" key does. A stored value of 255 counts as missing.
enum class MenuRule {
  kMissingFails,  // .usr: the menu byte becomes 0 and the load fails
  kMissingIs255,  // .suc: the byte becomes 255 and the load goes on
};

// False when the file cannot be created or a key cannot be written.
bool save_user_settings(const std::string& path, const UserSettings& fields);
// True when "SecurityId" was present and not empty and, under kMissingFails,
// every menu key was present. What was present is loaded either way.
bool load_user_settings(const std::string& path, UserSettings& fields, MenuRule rule);

}  // namespace rq::files
