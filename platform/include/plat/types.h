// Basic types of the station's host interface.
//
// The system was written for a 16-bit host: its records hold 16-bit words and
// its window messages carry a 16-bit wParam and a 32-bit lParam. Records that
// cross module boundaries use the fixed-width types below explicitly; handles
// and message parameters are wide enough to carry a pointer in this process.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using COLORREF = DWORD;

using LPSTR = char*;
using LPCSTR = const char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Opaque handles. Each kind is a distinct pointer type so they cannot be mixed.
#define VARDO_DECLARE_HANDLE(name) \
  struct name##__ { int unused; }; \
  using name = name##__*
VARDO_DECLARE_HANDLE(HWND);
VARDO_DECLARE_HANDLE(HINSTANCE);
VARDO_DECLARE_HANDLE(HMENU);
VARDO_DECLARE_HANDLE(HACCEL);
VARDO_DECLARE_HANDLE(HBITMAP);
VARDO_DECLARE_HANDLE(HICON);
VARDO_DECLARE_HANDLE(HCURSOR);
VARDO_DECLARE_HANDLE(HDC);
VARDO_DECLARE_HANDLE(HBRUSH);
VARDO_DECLARE_HANDLE(HFONT);
#undef VARDO_DECLARE_HANDLE
using HMODULE = HINSTANCE;

inline constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
inline constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
inline constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
inline constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo | (WORD(hi) << 8)); }
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return DWORD(r) | (DWORD(g) << 8) | (DWORD(b) << 16); }
inline constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
inline constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
inline constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }

// Marks a function or class that a module exports to other modules by name.
#define VARDO_EXPORT __attribute__((visibility("default")))
