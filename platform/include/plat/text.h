// Texts: the two character sets of the station, bounded copies and bounded
// printf-style formatting.
//
// "ANSI" is Windows-1252, the set of every text the station stores and shows;
// "OEM" is code page 437, the set of texts to and from the phones. UTF-8 is
// used only where text reaches the windowing toolkit.
#pragma once

#include <plat/types.h>

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace plat::text {

// One character between the two sets. A character with an exact counterpart
// maps to it (both ways, so such text survives a round trip); an accented
// letter without one maps to its letter without the accent, typographic quotes
// and dashes to their plain forms; anything else becomes '?'. Bytes below
// 0x80 are the same in both sets.
char ansi_to_oem(char c);
char oem_to_ansi(char c);

// The Unicode code point of an ANSI or OEM byte. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// control characters of the same value, so every byte has a code point.
char32_t ansi_to_unicode(char c);
char32_t oem_to_unicode(char c);

// ANSI text to UTF-8 and back. A character that ANSI cannot hold, and a byte
// that is not part of well-formed UTF-8, becomes `replacement`.
std::string ansi_to_utf8(std::string_view ansi);
std::string utf8_to_ansi(std::string_view utf8, char replacement = '?');

// Bounded printf-style formatting: writes at most size-1 characters and a
// terminator (nothing when size is 0) and returns the number of characters
// written. The formats are those of the 16-bit run time: 'l' marks a 32-bit
// value (a long or a 32-bit integer may be passed), 'h' a 16-bit one, no
// size a plain int; %s of a null pointer gives "(null)"; %n writes nothing.
int format(char* out, std::size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int vformat(char* out, std::size_t size, const char* fmt, std::va_list args);
// The same into a string, unbounded.
std::string formats(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat::text

// The host's conversions under their usual names. The plain forms convert a
// terminated text (in place when both pointers are the same); the Buff forms
// convert exactly len bytes. They return TRUE (the Buff forms nothing).
BOOL AnsiToOem(LPCSTR ansi, LPSTR oem);
BOOL OemToAnsi(LPCSTR oem, LPSTR ansi);
void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT len);
void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT len);

// lstrcpyn: at most n-1 characters and a terminator (nothing when n is 0).
// A null source copies "".
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int n);
// Appends src to the text in dst, keeping the whole within size bytes.
LPSTR lstrcatn(LPSTR dst, LPCSTR src, int size);
// lstrcpy and lstrcat on an array: bounded by the array.
template <std::size_t N>
LPSTR lstrcpy(char (&dst)[N], LPCSTR src) {
  return lstrcpyn(dst, src, int(N));
}
template <std::size_t N>
LPSTR lstrcat(char (&dst)[N], LPCSTR src) {
  return lstrcatn(dst, src, int(N));
}
int lstrlen(LPCSTR s);  // 0 for null
// Ordinal comparisons (byte values; lstrcmpi folds the letters of
// Windows-1252). A null text sorts before every other. Result -1, 0 or 1.
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);

// wsprintf on an array, bounded by the array; wvsprintf with an explicit size.
// Both return the number of characters written.
template <std::size_t N>
__attribute__((format(printf, 2, 3))) int wsprintf(char (&out)[N], LPCSTR fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  int n = plat::text::vformat(out, N, fmt, args);
  va_end(args);
  return n;
}
int wvsprintf(LPSTR out, std::size_t size, LPCSTR fmt, std::va_list args);
