// The keys the .usr and .suc files share: the security code and the
// wake-up message of section "UserSettings", and the graphic's bytes.
#pragma once

#include "bitmap_button.h"

#include <uicore/ini_file.h>

#include <kp31x/user.h>

namespace plat {
class ProfileDocument;
}

namespace kp31xen {

inline constexpr const char* kUserSection = "UserSettings";

// Copies the two texts that are there into the user object (cut to the
// phone's lengths; an empty message is a message too); false when the
// security code is missing.
bool load_user_texts(C_COREINIFILE& file, C_31XPCIUSER& user);
// Both into a document that the save commits once whole; false when the
// document refused them.
bool save_user_texts(plat::ProfileDocument& doc, C_31XPCIUSER& user);
// The button's phone bytes into the user object's graphic buffer.
void copy_graphic(const C_BitmapBt& button, C_31XPCIUSER& user);

}  // namespace kp31xen
