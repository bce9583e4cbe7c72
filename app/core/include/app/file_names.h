// Checks on the parts of file names that come from the settings files.
#pragma once

#include <string_view>

namespace app {

// A language code: exactly two ASCII letters.
bool IsLanguageCode(std::string_view code);
// A part of a library or list file name taken from vardo.ini (a library
// prefix): not empty, without a path separator, drive colon or "..", so that
// the name stays inside the directory it is looked up in.
bool IsPlainNamePart(std::string_view part);
// Whether a module file ("KP31X.DLL", "frmresEN.dll") is in the program
// directory, where the module loader looks for it; a name with a path in it
// is never there.
bool ModuleFileExists(std::string_view dll_name);

}  // namespace app
