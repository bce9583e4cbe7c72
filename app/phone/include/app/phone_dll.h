// The entry points of a phone family's library pair, as the main program
// calls them, and the fault-log record that crosses from the functionality
// library to the main program.
//
// Every family has a functionality library (it talks to the phone) and a
// user-interface library per language (menu and dialogs). Both export their
// entry points by name and by ordinal; DLLINTERFACEVERSION is looked up by
// name only. Lengths of text buffers are 8-bit counts: a library uses only the
// low byte.
#pragma once

#include <plat/types.h>

#include <cstddef>

#include <phonelib/fault_log_phone_data.h>

namespace phonedll {

// User-interface library.
using DestroyUiHandler = WORD (*)();
// (main frame window, host window UIWindow) -> the library's UI window object; null: failure.
using CreateUiHandler = void* (*)(HWND main_frame, HWND host);
using SetFnWindow = WORD (*)(void* fn_handle);
using ReadUiDllVersion = void (*)(LPSTR buffer, WORD length);
using ReadUiDllDescription = void (*)(LPSTR buffer, WORD length);
using RequiredMenuId = WORD (*)();
using GetStatusMessage = void (*)(LPSTR buffer, WORD length);
// A cursor of the system's set: a name, or an id made with MAKEINTRESOURCE.
using GetCursorStyle = LPCSTR (*)();

// Functionality library.
// (main frame window, FNWindow) -> a handle for the user-interface library; null: failure.
using CreateFnHandler = void* (*)(HWND main_frame, HWND fn_window);
using DestroyFnHandler = WORD (*)();
using SetUiWindow = WORD (*)(void* ui_window_object);
using ReadFnDllVersion = void (*)(LPSTR buffer, WORD length);
using ReadFnDllDescription = void (*)(LPSTR buffer, WORD length);
// The PSN as eight hexadecimal digits, as the caller saw it last -> 1 when the
// connected phone is another one.
using PhoneChanged = BYTE (*)(LPCSTR psn);
// -> 0 with the phone's software version text in the buffer, else a status.
using GetPhoneVersion = WORD (*)(LPSTR buffer, WORD length);
using ReadFaultLogData = WORD (*)(FAULT_LOG_PHONE_DATA* record);      // 0: filled
using ValidateFaultLogData = WORD (*)(FAULT_LOG_PHONE_DATA* record);  // 0: valid, 3: invalid

// Both libraries; looked up by name. A library without it has version 30.
using DllInterfaceVersion = WORD (*)();

// Ordinals of the exports.
enum : WORD {
  kOrdCreateHandler = 3,
  kOrdDestroyHandler = 4,
  kOrdSetWindow = 5,
  kOrdReadDescription = 6,
  kOrdReadVersion = 7,
  kOrdReadFaultLogData = 9,     // FN
  kOrdRequiredMenuId = 9,       // UI
  kOrdValidateFaultLogData = 10,  // FN
  kOrdGetStatusMessage = 10,    // UI
  kOrdPhoneChanged = 11,        // FN
  kOrdGetPhoneVersion = 12,     // FN
  kOrdGetCursorStyle = 12,      // UI
};

// From this interface version on the entries are bound by ordinal.
inline constexpr WORD kBindByOrdinalFrom = 36;
inline constexpr WORD kDefaultInterfaceVersion = 30;

// Command of the user-interface library's window: the phone changed.
inline constexpr UINT kIdPhoneChanged = 40005;

}  // namespace phonedll
