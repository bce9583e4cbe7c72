// What a copy of a graphic-project phone's settings keeps beside its user
// settings: the wake-up graphic as a .BMP file next to the settings file,
// and the short code memory in the file's "SCM" section. Both the "SCM &
// User Settings" dialog and Flash Phone's settings file use them.
#pragma once

#include <rpab34/settings.h>

#include <plat/types.h>

#include <optional>
#include <string>
#include <vector>

class C_BitmapBt;
namespace plat {
class ProfileDocument;
}

namespace rpab34en {

// The .BMP file of the object's graphic, through the button's picture;
// nothing when the picture cannot be made.
std::optional<std::vector<BYTE>> graphic_file(C_BitmapBt& button, const C_QPCIUSER& user);
// A .BMP file into the object's graphic, which then holds a value to write;
// false, the graphic unchanged, for a missing or refused file.
bool load_graphic(C_BitmapBt& button, C_QPCIUSER& user, const std::string& bmp_path);

enum class ScmCopy {
  kDone,
  kPhoneFailed,  // the phone gave or took no entry: its status is the SCM object's
  kFileFailed,   // an entry could not be put into the file, or read from it
};

// Entries 0 .. GETNUMBEROFENTRIES - 1, read from the phone, into section
// "SCM" of the document ("<index + 1>=name,number"); ends at the first
// failure. The caller commits the document only when all came.
ScmCopy scm_phone_to_file(C_QPCISCM& scm, plat::ProfileDocument& doc);
// The same entries from the file to the phone; a missing key goes as an
// empty entry. All are read from the file before the first is sent: a value
// without ',' sends nothing (kFileFailed). Ends at the first entry the phone
// refuses (what went before stays written).
ScmCopy scm_file_to_phone(C_QPCISCM& scm, const std::string& path);

}  // namespace rpab34en
