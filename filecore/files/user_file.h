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

namespace plat {
class ProfileDocument;
}

namespace rq::files {

inline constexpr char kUserSection[] = "UserSettings";

// A view of the control object's fields the files carry.
struct UserSettings {
  char* security_id;  // 5 characters and the terminator
  char* wake_up;      // 52 characters and the terminator
  BYTE* menu;         // menu_last + 1 bytes
  WORD menu_last;
  // Where given, a load sets the flag of each field the file holds a value
  // for (menu_known: menu_last + 1 flags) and leaves the others as they are;
  // a save writes only the fields whose flag is set.
  bool* security_id_known = nullptr;
  bool* wake_up_known = nullptr;
  bool* menu_known = nullptr;
};

// What a missing "Menu%u" key does. A stored value of 255 counts as missing.
enum class MenuRule {
  kMissingFails,  // .usr: the menu byte becomes 0, not known, and the load fails
  kMissingIs255,  // .suc: the byte becomes 255, not known, and the load goes on
};

// The section's keys into a document (a settings copy adds its own sections).
void compose_user_settings(plat::ProfileDocument& doc, const UserSettings& fields);
// The file replaced whole by the user settings, readable by its owner only;
// false, the file as it was, when it cannot be written whole.
bool save_user_settings(const std::string& path, const UserSettings& fields);
// True when "SecurityId" was present and not empty, no menu value lies
// outside 0..255 and, under kMissingFails, every menu key was present. What
// was present and sound is loaded either way.
bool load_user_settings(const std::string& path, UserSettings& fields, MenuRule rule);

}  // namespace rq::files
