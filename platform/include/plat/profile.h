// Profile (ini) files, with the host's profile functions under their usual
// names and argument order.
//
// A bare file name ("SYSTEM.INI", "WIN.INI") means the Windows directory of the
// station; any other name is relative to the working directory. No cache: each
// call reads the file as it is now, and each write replaces it atomically.
#pragma once

#include <plat/types.h>

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                              LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The same on WIN.INI.
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
