// The library's entry points: the main program binds them by ordinal from
// the module's export table; a user-interface library linking the library
// may call them by name.
#pragma once

#include <kp31x/core.h>

#include <phonelib/fault_log_phone_data.h>

extern "C" {
KP31X_API void* CREATEFNHANDLER(HWND main_frame, HWND fn_window);
KP31X_API WORD DESTROYFNHANDLER();
KP31X_API WORD SETUIWINDOW(void* window_object);
// Lengths arrive as 16-bit values of which only the low byte counts.
KP31X_API void READFNDLLDESCRIPTION(LPSTR buffer, WORD length);
KP31X_API void READFNDLLVERSION(LPSTR buffer, WORD length);
KP31X_API WORD READFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record);
KP31X_API WORD VALIDATEFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record);
KP31X_API BYTE PHONECHANGED(LPCSTR psn);
KP31X_API WORD GETPHONEVERSION(LPSTR buffer, WORD length);
KP31X_API WORD DLLINTERFACEVERSION();
}
