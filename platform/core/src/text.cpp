// Character sets, bounded copies and bounded formatting.
#include <plat/text.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace plat::text {
namespace {

// Windows-1252, bytes 0x80..0x9F (0xA0..0xFF are U+00A0..U+00FF). The five
// undefined bytes stand for the control characters of the same value.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Code page 437, bytes 0x80..0xFF.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The chart of code page 437 shows the pilcrow and the section sign at 0x14
// and 0x15; those two carry them between the sets.
constexpr unsigned char kOemPilcrow = 0x14, kOemSection = 0x15;

// Best fits for characters without an exact counterpart in the other set.
struct Fit {
  // The target byte is plain ASCII, which both sets share, so one table serves both directions.
  char16_t from;
  char to;
};
// Consulted after the exact search has failed, so an entry has no effect where the target set
// holds the character itself. U+0192 needs no entry, for example, because both sets have it.
constexpr Fit kFits[] = {
    // Latin letters: the letter without its accent.
    {0x00C0, 'A'}, {0x00C1, 'A'}, {0x00C2, 'A'}, {0x00C3, 'A'}, {0x00C8, 'E'}, {0x00CA, 'E'},
    {0x00CB, 'E'}, {0x00CC, 'I'}, {0x00CD, 'I'}, {0x00CE, 'I'}, {0x00CF, 'I'}, {0x00D0, 'D'},
    {0x00D2, 'O'}, {0x00D3, 'O'}, {0x00D4, 'O'}, {0x00D5, 'O'}, {0x00D8, 'O'}, {0x00D9, 'U'},
    {0x00DA, 'U'}, {0x00DB, 'U'}, {0x00DD, 'Y'}, {0x00E3, 'a'}, {0x00F0, 'd'}, {0x00F5, 'o'},
    {0x00F8, 'o'}, {0x00FD, 'y'}, {0x0160, 'S'}, {0x0161, 's'}, {0x017D, 'Z'}, {0x017E, 'z'},
    {0x0152, 'O'}, {0x0153, 'o'}, {0x0178, 'Y'},
    // Typographic marks: their plain forms.
    {0x201A, ','}, {0x201E, '"'}, {0x2018, '\''}, {0x2019, '\''}, {0x201C, '"'}, {0x201D, '"'},
    {0x2039, '<'}, {0x203A, '>'}, {0x2013, '-'}, {0x2014, '-'}, {0x02C6, '^'}, {0x02DC, '~'},
    {0x00A6, '|'}, {0x00AD, '-'}, {0x00B4, '\''}, {0x00B8, ','}, {0x00A8, '"'}, {0x00D7, 'x'},
    {0x00B9, '1'}, {0x00B3, '3'}, {0x00A9, 'c'}, {0x00AE, 'r'}, {0x00AF, '-'},
};

// Outside 0x80..0x9F a byte equals its code point: 0xE9 gives U+00E9, while 0x80 goes through the
// table and gives U+20AC.
char32_t unicode_of_ansi(unsigned char b) {
  if (b >= 0x80 && b < 0xA0) return kAnsiHigh[b - 0x80];
  return b;
}

// Bytes below 0x80 other than the two signs equal their code points. As a result no byte of this
// set yields U+0014 or U+0015.
char32_t unicode_of_oem(unsigned char b) {
  if (b >= 0x80) return kOemHigh[b - 0x80];
  if (b == kOemPilcrow) return 0x00B6;
  if (b == kOemSection) return 0x00A7;
  return b;
}

using Table = std::array<unsigned char, 256>;

// The byte of `set` whose code point is u; a best fit; or '?'.
template <typename Of>
unsigned char byte_for(char32_t u, Of of) {
  // The exact match must come before the best fits, or a letter the set does hold would lose its
  // accent. ANSI 0xE9 is U+00E9 and is found at OEM 0x82; ANSI 0xC0 has no OEM byte and falls to
  // 'A'; OEM 0xDB, U+2588, has neither and becomes '?'.
  for (int b = 0; b < 256; ++b)
    if (of(static_cast<unsigned char>(b)) == u) return static_cast<unsigned char>(b);
  for (const Fit& f : kFits)
    if (f.from == u) return static_cast<unsigned char>(f.to);
  return '?';
}

// Built on the first call and kept for the life of the process; the language makes that first
// initialization safe between threads. Later conversions cost one array index.
const Table& ansi_oem_table() {
  static const Table t = [] {
    Table r{};
    for (int b = 0; b < 256; ++b) {
      // The low half is copied without a search, because byte_for would find no OEM byte for
      // U+0014 and U+0015 and turn them into '?'.
      r[b] = b < 0x80 ? static_cast<unsigned char>(b)
                      : byte_for(unicode_of_ansi(static_cast<unsigned char>(b)), unicode_of_oem);
    }
    return r;
  }();
  return t;
}

const Table& oem_ansi_table() {
  static const Table t = [] {
    Table r{};
    for (int b = 0; b < 256; ++b) {
      // The two signs leave the straight copy, so OEM 0x14 becomes ANSI 0xB6. The low half
      // therefore does not round-trip for them: ANSI 0x14 stays 0x14 in OEM and comes back as
      // 0xB6.
      bool plain = b < 0x80 && b != kOemPilcrow && b != kOemSection;
      r[b] = plain ? static_cast<unsigned char>(b)
                   : byte_for(unicode_of_oem(static_cast<unsigned char>(b)), unicode_of_ansi);
    }
    return r;
  }();
  return t;
}

// Does not check for surrogates or values above U+10FFFF; the caller must pass a valid code point.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void put_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xF0 | (u >> 18));
    out += char(0x80 | ((u >> 12) & 0x3F));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

// Decodes one well-formed UTF-8 character at s[i]; advances i. Returns
// U+FFFFFFFF for a malformed sequence (i then moves past one byte).
char32_t next_utf8(std::string_view s, size_t& i) {
  constexpr char32_t kBad = 0xFFFFFFFF;
  // The caller must ensure i < s.size(). Stepping past the lead byte before any check means that a
  // loop over bad input still moves forward.
  unsigned char b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int more;
  char32_t u, min;
  // The lead byte fixes how many continuation bytes follow, and min is the smallest code point
  // that needs that length.
  if ((b & 0xE0) == 0xC0) {
    more = 1, u = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    more = 2, u = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    more = 3, u = b & 0x07, min = 0x10000;
  } else {
    // A continuation byte without a lead (0x80..0xBF) and the bytes 0xF8..0xFF end here.
    return kBad;
  }
  // Reading ahead with j leaves i just after the lead byte on failure, so E2 41 gives one bad
  // result and then 'A' instead of swallowing the letter.
  size_t j = i;
  for (int k = 0; k < more; ++k, ++j) {
    if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) return kBad;
    u = (u << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
  }
  // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past the end of Unicode, and
  // surrogates.
  if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return kBad;
  i = j;
  return u;
}

// The attribute lets the compiler check literal formats against their arguments.
void append_bounded(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void append_bounded(std::string& out, const char* fmt, ...) {
  std::va_list args, again;
  va_start(args, fmt);
  // The measuring pass uses up args, so the writing pass needs its own copy, taken before the
  // first call.
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (n > 0) {
    size_t at = out.size();
    // vsnprintf also writes a terminating zero, so the string is grown by one extra byte and cut
    // back afterwards. A negative n, an error, appends nothing.
    out.resize(at + size_t(n) + 1);
    std::vsnprintf(out.data() + at, size_t(n) + 1, fmt, again);
    out.resize(at + size_t(n));
  }
  va_end(again);
}

// The whole formatted text. Each conversion is handed to the C library with
// an argument of the width the 16-bit run time meant.
std::string format_all(const char* fmt, std::va_list args) {
  // Reads args in format order and leaves the list used up; a caller that needs it again must pass
  // a copy. A null format gives an empty text.
  std::string out;
  if (!fmt) return out;
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    // "%", the flags, the width and the precision, as the C library reads them.
    std::string head = "%";
    while (*p && std::strchr("-+ #0", *p)) head += *p++;
    if (*p == '*') {
      // The width is taken here because it comes before the value in the argument list. A negative
      // one works too: -5 makes the head "%-5", which the C library reads as left-aligned in five
      // columns.
      head += std::to_string(va_arg(args, int));
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') head += *p++;
    }
    if (*p == '.') {
      head += *p++;
      if (*p == '*') {
        head += std::to_string(va_arg(args, int));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') head += *p++;
      }
    }
    char size = 0;
    if (*p == 'h' || *p == 'l' || *p == 'L') size = *p++;
    if (size == 'l' && *p == 'l') ++p;  // a 64-bit run time's "ll": still 32 bits here
    // A format that ends inside a conversion gives conv 0, and p stays on the terminator.
    char conv = *p ? *p++ : 0;
    switch (conv) {
      case 'd':
      case 'i': {
        long v = size == 'l' ? va_arg(args, long) : va_arg(args, int);
        // Cuts the value to 16 or 32 bits, then widens it to long so that one "l" format fits
        // both. "%hd" with 40000 prints -25536.
        long w = size == 'h' ? long(std::int16_t(v)) : long(std::int32_t(v));
        append_bounded(out, (head + "l" + conv).c_str(), w);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        unsigned long v = size == 'l' ? va_arg(args, unsigned long) : va_arg(args, unsigned);
        // Same cut without a sign: "%hx" with -1 prints ffff, not ffffffff.
        unsigned long w = size == 'h' ? (unsigned long)std::uint16_t(v) : (unsigned long)std::uint32_t(v);
        append_bounded(out, (head + "l" + conv).c_str(), w);
        break;
      }
      case 'c':
        append_bounded(out, (head + "c").c_str(), va_arg(args, int));
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        // Handing a null pointer to "%s" is undefined in the C library, so a fixed text takes its
        // place.
        append_bounded(out, (head + "s").c_str(), s ? s : "(null)");
        break;
      }
      case 'p':
        append_bounded(out, (head + "p").c_str(), va_arg(args, void*));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        // A long double may be passed differently from a double, so the 'L' decides which type is
        // read; the wrong one would also upset the arguments after it.
        if (size == 'L') {
          append_bounded(out, (head + "L" + conv).c_str(), va_arg(args, long double));
        } else {
          append_bounded(out, (head + conv).c_str(), va_arg(args, double));
        }
        break;
      // The pointer is still taken from the list, which keeps the following conversions matched to
      // their arguments.
      case 'n':
        (void)va_arg(args, void*);  // never written through
        break;
      default:
        // Not a conversion: the text stands as written.
        out.append(start, size_t(p - start));
        if (!conv) return out;
        break;
    }
  }
  return out;
}

}  // namespace

// Where char is signed, 0xE9 is negative; the cast to unsigned char keeps it from becoming an
// index outside the table.
char ansi_to_oem(char c) { return char(ansi_oem_table()[static_cast<unsigned char>(c)]); }
char oem_to_ansi(char c) { return char(oem_ansi_table()[static_cast<unsigned char>(c)]); }
char32_t ansi_to_unicode(char c) { return unicode_of_ansi(static_cast<unsigned char>(c)); }
char32_t oem_to_unicode(char c) { return unicode_of_oem(static_cast<unsigned char>(c)); }

std::string ansi_to_utf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) put_utf8(out, ansi_to_unicode(c));
  return out;
}

// Matches exactly, without the best fits: U+0100 becomes the replacement, not 'A'. A malformed
// sequence gives one replacement for each byte that fails to decode, so a lone E2 82 gives two.
std::string utf8_to_ansi(std::string_view utf8, char replacement) {
  static const auto inverse = [] {
    // Only 0x80..0x9F differ from their code points.
    std::array<std::pair<char32_t, char>, 32> r{};
    for (int b = 0x80; b < 0xA0; ++b) r[b - 0x80] = {kAnsiHigh[b - 0x80], char(b)};
    return r;
  }();
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t u = next_utf8(utf8, i);
    // U+0080..U+009F must go through the table: U+0081 is found there as byte 0x81, but U+0080 is
    // not, since byte 0x80 is the euro sign.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out += char(u);
      continue;
    }
    char c = replacement;
    for (const auto& [cp, b] : inverse)
      if (cp == u) c = b;
    out += c;
  }
  return out;
}

// Returns the number of characters stored, not the length the full text would have had as
// vsnprintf does, so the result cannot reveal a cut. A null or zero-sized buffer gives 0 and is
// not touched.
int vformat(char* out, std::size_t size, const char* fmt, std::va_list args) {
  if (!out || size == 0) return 0;
  std::va_list copy;
  // Formatting from a copy leaves the caller's list at its position.
  va_copy(copy, args);
  std::string s = format_all(fmt, copy);
  va_end(copy);
  // One byte is held back for the terminator: "hello" into size 4 stores "hel" and returns 3.
  size_t n = std::min(s.size(), size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return int(n);
}

int format(char* out, std::size_t size, const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  int n = vformat(out, size, fmt, args);
  va_end(args);
  return n;
}

std::string formats(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::string s = format_all(fmt, args);
  va_end(args);
  return s;
}

}  // namespace plat::text

namespace {

// Converts exactly len bytes and does not stop at a zero. Since each byte is read before its own
// place is written, from and to may be the same buffer.
template <typename Convert>
void convert_buffer(LPCSTR from, LPSTR to, UINT len, Convert conv) {
  if (!from || !to) return;
  for (UINT i = 0; i < len; ++i) to[i] = conv(from[i]);
}

// Folds by Windows-1252 values, whatever the C locale. 0xD7, the multiplication sign, sits among
// the capitals but has no small form, and 0xDF is already a small letter.
unsigned char fold_ansi(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
      // These three have their small forms 0x10 higher, as 0x8A goes to 0x9A; 0x9F has its partner
      // at 0xFF.
      return c + 0x10;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

// Orders by unsigned byte value after folding, so accented letters sort after 'z'. A null pointer
// sorts before any string, even an empty one, and equals another null.
template <typename Fold>
int compare(LPCSTR a, LPCSTR b, Fold fold) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (;; ++a, ++b) {
    unsigned char x = fold(static_cast<unsigned char>(*a));
    unsigned char y = fold(static_cast<unsigned char>(*b));
    if (x != y) return x < y ? -1 : 1;
    // Reached with x equal to y, so a zero here means both strings ended together.
    if (!x) return 0;
  }
}

}  // namespace

BOOL AnsiToOem(LPCSTR ansi, LPSTR oem) {
  // The added one carries the terminator across, as zero maps to zero. The null test must stay
  // ahead of strlen.
  if (ansi && oem) convert_buffer(ansi, oem, UINT(std::strlen(ansi) + 1), plat::text::ansi_to_oem);
  return TRUE;
}

BOOL OemToAnsi(LPCSTR oem, LPSTR ansi) {
  if (ansi && oem) convert_buffer(oem, ansi, UINT(std::strlen(oem) + 1), plat::text::oem_to_ansi);
  return TRUE;
}

// len counts bytes, so embedded zeros are converted like the rest and no terminator is added.
void AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT len) {
  convert_buffer(ansi, oem, len, plat::text::ansi_to_oem);
}

void OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT len) {
  convert_buffer(oem, ansi, len, plat::text::oem_to_ansi);
}

// n is the whole size of dst, terminator included: n of 4 stores "hel" from "hello". A null src
// leaves an empty string.
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int n) {
  if (!dst || n <= 0) return dst;
  int i = 0;
  if (src)
    for (; i < n - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

// size is the whole of dst, not the room left as in strncat. With size 8, "abcde" and "xyz" give
// "abcdexy".
LPSTR lstrcatn(LPSTR dst, LPCSTR src, int size) {
  if (!dst || size <= 0) return dst;
  int len = 0;
  while (len < size && dst[len]) ++len;
  if (len == size) {  // not terminated within size: terminate it there
    dst[size - 1] = 0;
    return dst;
  }
  // len is below size here, so at least one byte remains and lstrcpyn can write the terminator.
  lstrcpyn(dst + len, src, size - len);
  return dst;
}

int lstrlen(LPCSTR s) { return s ? int(std::strlen(s)) : 0; }

int lstrcmp(LPCSTR a, LPCSTR b) {
  return compare(a, b, [](unsigned char c) { return c; });
}

int lstrcmpi(LPCSTR a, LPCSTR b) { return compare(a, b, fold_ansi); }

int wvsprintf(LPSTR out, std::size_t size, LPCSTR fmt, std::va_list args) {
  return plat::text::vformat(out, size, fmt, args);
}
