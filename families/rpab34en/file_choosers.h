// The settings file choosers of this library's dialogs: the framework's
// names, extensions and filters, but none keeps the process's current
// directory, which follows the chosen file (the settings file of a flash
// is made there, beside the customer's other files).
#pragma once

#include <uicore/choosers.h>

namespace rpab34en {

inline constexpr uicore::Chooser kUserFileSave{true, "usr", "default.usr", 0x0004, uicore::kFilterUser};
inline constexpr uicore::Chooser kUserFileLoad{false, "usr", "default.usr", 0x1004, uicore::kFilterUser};
inline constexpr uicore::Chooser kProfileFileSave{true, "pps", "default.pps", 0x0004, uicore::kFilterProfile};
inline constexpr uicore::Chooser kProfileFileLoad{false, "pps", "default.pps", 0x1004, uicore::kFilterProfile};
inline constexpr uicore::Chooser kScmFileSave{true, "scm", "default.scm", 0x0006, uicore::kFilterScmSave};
inline constexpr uicore::Chooser kScmFileLoad{false, "scm", "default.scm", 0x1004, uicore::kFilterScmLoad};

}  // namespace rpab34en
