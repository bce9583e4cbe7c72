// Windows and messages of our own (the windowing layer, platform/win).
// This header holds what modules without a user interface need: posting and
// sending messages, and registered message names. platform/win's own headers
// offer the rest.
#pragma once

#include <plat/types.h>

UINT RegisterWindowMessage(LPCSTR name);
BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL IsWindow(HWND window);
HWND FindWindow(LPCSTR class_name, LPCSTR title);
