// Ids the framework shares with every user-interface library: commands to
// and from the main program, the framework's string ids and the control ids
// of its dialog bases.
#pragma once

#include <plat/types.h>

namespace uicore {

// Commands the library sends to the main frame (synchronously, zero lParam).
inline constexpr UINT kCmPhoneScan = 0xE001;       // identify the phone again and load its pair
inline constexpr UINT kCmFlashOnly = 0xE00B;       // the identified phone can only be flashed
inline constexpr UINT kCmUpdateMenu = 0xE015;      // phone initialisation ended: read REQUIREDMENUID
inline constexpr UINT kCmStatusChanged = 0xE017;   // read GETSTATUSMESSAGE
// Commands of the library's own window.
inline constexpr UINT kIdPhoneChanged = 40005;
inline constexpr UINT kIdInitNormalMode = 57376;
inline constexpr UINT kIdInitLocalMode = 57377;
inline constexpr UINT kIdHelpIndex = 57666;
inline constexpr UINT kIdHelpUsing = 57667;
inline constexpr UINT kIdHelpGeneral = 32929;

// Menu resource id before a phone is initialised.
inline constexpr WORD kMenuNoPhone = 2;

// Strings of every user-interface library (its string table).
inline constexpr UINT kStrSetLocalModeFailed = 10002;
inline constexpr UINT kStrTuneFailed = 10006;
inline constexpr UINT kStrTestFailed = 10008;
inline constexpr UINT kStrWriteFailed = 10012;
inline constexpr UINT kStrReadFailed = 10013;
inline constexpr UINT kStrChangeFailed = 10016;
inline constexpr UINT kStrLoadFileFailed = 12504;
inline constexpr UINT kStrSaveFileFailed = 12506;
inline constexpr UINT kStrFileError = 11002;  // "- File handling error"
inline constexpr UINT kStrCalculateFailed = 12505;
inline constexpr UINT kStrSetNormalModeFailed = 13005;
// A status text's recommended actions are the string this far above it.
inline constexpr UINT kRecommendedActionsOffset = 100;

// Dialog templates of the framework.
inline constexpr UINT kDlgMessage = 104;

// Buttons and controls the bases handle.
inline constexpr int kIdRead = 1010;
inline constexpr int kIdWrite = 1009;
inline constexpr int kIdMessageText = 1031;
inline constexpr int kIdSaveFile = 1016;
inline constexpr int kIdLoadFile = 1017;
inline constexpr int kIdHelpButton = 57669;

}  // namespace uicore
