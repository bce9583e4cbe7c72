// The user settings file (.usr): a profile file, section "UserSettings",
// with "SecurityId" (five digits) and "WakeupMessage" (ANSI, at most 30
// characters), so that one phone's settings can be put into another.
//
// The master code is not written: nothing reads it back, and the security
// code the file must carry is secret enough; the file is made readable by
// its owner only. Neither value is ever traced.
#pragma once

#include <rp258/settings.h>

#include <optional>
#include <string>

namespace rp258en {

inline constexpr char kUserSection[] = "UserSettings";

struct UsrSaved {
  bool security_id = false;  // false: the control object's id is not valid
  bool wake_up = false;      // false: the message has characters the phone lacks
  bool file = false;         // false: the file could not be made or written
};

// Writes the control object's security id and `wake_up_ansi` (the dialog's
// text) where each is valid; an invalid one is skipped, the other written.
// No message (none read, loaded or typed) is left out, not saved empty.
UsrSaved save_usr(const std::string& path, C_WPCIUSER& user, const std::optional<std::string>& wake_up_ansi);

struct UsrLoaded {
  bool security_id = false;
  bool wake_up = false;
  bool all() const { return security_id && wake_up; }
  bool any() const { return security_id || wake_up; }
};

// Takes each valid value into the control object (the message converted to
// the phone's OEM characters). A missing "WakeupMessage" is not taken, told
// apart from an empty one, which clears the message.
UsrLoaded load_usr(const std::string& path, C_WPCIUSER& user);

}  // namespace rp258en
