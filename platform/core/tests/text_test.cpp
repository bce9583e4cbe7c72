/*
 * Checks the code-page conversions, the bounded string functions and the printf-style formatter of
 * plat::text against fixed expected bytes. Most tests walk a local table of inputs and wanted
 * results. The code-page tables are also compared with the C library's iconv where it has the
 * converters, through two helpers that bring both sides to UTF-8. No state is shared between
 * tests, so they can run in any order.
 */
#include <plat/text.h>

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>

namespace {

using plat::text::ansi_to_oem;
using plat::text::oem_to_ansi;

// Where char is signed, '\x82' would compare as -126 and not as 0x82, so results pass through here
// before they meet an unsigned value.
unsigned char u8(char c) { return static_cast<unsigned char>(c); }

// A character with no OEM counterpart falls back to a look-alike where there is one (0xC0 gives
// 'A', 0x93 a plain quote) and otherwise to '?', as 0x80 does.
TEST(CodePage, AnsiToOem) {
  struct Case {
    unsigned char ansi, oem;
  } cases[] = {
      {'A', 'A'},   {'\n', '\n'}, {0x7F, 0x7F}, {0xE9, 0x82}, {0xC4, 0x8E}, {0xB0, 0xF8},
      {0xA7, 0x15}, {0xB6, 0x14}, {0xDF, 0xE1}, {0xB5, 0xE6}, {0xA0, 0xFF}, {0x83, 0x9F},
      {0xA3, 0x9C}, {0xF7, 0xF6}, {0xB1, 0xF1}, {0xAA, 0xA6}, {0xFF, 0x98}, {0xD1, 0xA5},
      {0xC0, 'A'},  {0xF5, 'o'},  {0x93, '"'},  {0x96, '-'},  {0x8A, 'S'},  {0x80, '?'},
      {0x81, '?'},  {0xA4, '?'},  {0xBE, '?'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(u8(ansi_to_oem(char(c.ansi))), c.oem) << std::hex << int(c.ansi);
}

TEST(CodePage, OemToAnsi) {
  struct Case {
    unsigned char oem, ansi;
  } cases[] = {
      {'z', 'z'},   {0x0A, 0x0A}, {0x82, 0xE9}, {0x8E, 0xC4}, {0xF8, 0xB0}, {0xE1, 0xDF},
      {0xE6, 0xB5}, {0x15, 0xA7}, {0x14, 0xB6}, {0xFF, 0xA0}, {0x9B, 0xA2}, {0xFD, 0xB2},
      {0xAE, 0xAB}, {0x9E, '?'},  {0xB3, '?'},  {0xE0, '?'},  {0xC4, '?'},  {0xDB, '?'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(u8(oem_to_ansi(char(c.oem))), c.ansi) << std::hex << int(c.oem);
}

// Starts from the OEM side, since the other direction folds several ANSI characters into one OEM
// byte and cannot be undone.
TEST(CodePage, ExactCounterpartsSurviveARoundTrip) {
  int exact = 0;
  for (int b = 0; b < 256; ++b) {
    char a = oem_to_ansi(char(b));
    // Equal code points mean an exact conversion. OEM 0xB3 becomes '?', whose code point differs,
    // so it is skipped, while a real '?' (0x3F) still counts.
    if (plat::text::ansi_to_unicode(a) != plat::text::oem_to_unicode(char(b))) continue;
    ++exact;
    EXPECT_EQ(u8(ansi_to_oem(a)), b) << std::hex << b;
  }
  // ASCII (0x14 and 0x15 being the pilcrow and the section sign in both) and
  // the 54 characters the two upper halves share.
  EXPECT_EQ(exact, 128 + 54);
}

// The tables against the C library's own converters, where it has them.
std::string iconv_to_utf8(const char* set, unsigned char b) {
  // The target set comes first, the source set second. Failure is the value -1, not null, and is
  // reported as "skip" to tell a missing converter from an unmapped byte.
  iconv_t cd = iconv_open("UTF-8", set);
  if (cd == iconv_t(-1)) return "skip";
  char in[1] = {char(b)};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  // iconv moves op past what it writes, so op - out is the length of the result. The descriptor is
  // closed before the result is tested, so the "none" path does not leak it.
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == size_t(-1)) return "none";
  return std::string(out, size_t(op - out));
}

// Three bytes are the most this writes, so it holds for code points up to 0xFFFF only. For example
// 0x20AC gives E2 82 AC.
std::string utf8_of(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += char(u);
  } else if (u < 0x800) {
    s += char(0xC0 | (u >> 6));
    s += char(0x80 | (u & 0x3F));
  } else {
    s += char(0xE0 | (u >> 12));
    s += char(0x80 | ((u >> 6) & 0x3F));
    s += char(0x80 | (u & 0x3F));
  }
  return s;
}

TEST(CodePage, TablesAgreeWithTheCharts) {
  // The probe byte is arbitrary: "skip" depends only on whether the converter opens.
  if (iconv_to_utf8("CP437", 0x80) == "skip" || iconv_to_utf8("CP1252", 0x80) == "skip")
    GTEST_SKIP() << "no code-page converters on this host";
  for (int b = 0x80; b < 0x100; ++b) {
    EXPECT_EQ(utf8_of(plat::text::oem_to_unicode(char(b))), iconv_to_utf8("CP437", u8(char(b))))
        << "OEM " << std::hex << b;
    std::string want = iconv_to_utf8("CP1252", u8(char(b)));
    // Bytes the C library leaves unmapped in CP1252 are not compared here; the Conversions test
    // pins one of them, 0x81, to U+0081.
    if (want != "none") {
      EXPECT_EQ(utf8_of(plat::text::ansi_to_unicode(char(b))), want) << "ANSI " << std::hex << b;
    }
  }
}

TEST(CodePage, HostFunctions) {
  // The literal is split because a hex escape takes every hex digit that follows, and 'C' is one.
  char text[] = "Caf\xE9 \xB0" "C";
  AnsiToOem(text, text);
  EXPECT_STREQ(text, "Caf\x82 \xF8" "C");
  char back[16];
  OemToAnsi(text, back);
  EXPECT_STREQ(back, "Caf\xE9 \xB0" "C");
  // The Buff forms convert exactly len bytes, terminators included.
  char buf[4] = {'\x82', 0, '\x82', 'x'};
  // The zero at index 1 does not end the conversion: the 0x82 behind it becomes 0xE9 as well.
  OemToAnsiBuff(buf, buf, 3);
  EXPECT_EQ(std::string(buf, 4), std::string("\xE9\0\xE9x", 4));
  AnsiToOemBuff(buf, buf, 1);
  EXPECT_EQ(buf[0], '\x82');
}

TEST(Utf8, Conversions) {
  struct Case {
    std::string ansi, utf8;
  } both[] = {
      {"plain", "plain"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x80", "\xE2\x82\xAC"},
      {"\xB0" "C", "\xC2\xB0" "C"},
      {"\x81", "\xC2\x81"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : both) {
    EXPECT_EQ(plat::text::ansi_to_utf8(c.ansi), c.utf8);
    EXPECT_EQ(plat::text::utf8_to_ansi(c.utf8), c.ansi);
  }
  // Malformed input costs one '?' per byte, so the three-byte surrogate gives three, but a valid
  // character ANSI lacks gives a single one whatever its length.
  struct OneWay {
    std::string utf8, ansi;
  } to_ansi[] = {
      {"\xC5\x82", "?"},              // a letter ANSI lacks
      {"\xE2\x86\x92x", "?x"},        // an arrow
      {"\xF0\x9F\x98\x80", "?"},      // outside the basic plane
      {"\xC3", "?"},                  // cut short
      {"\xC0\xAF", "??"},             // overlong
      {"\xED\xA0\x80", "???"},        // a surrogate
      {"\xA9", "?"},                  // a stray continuation byte
  };
  for (const auto& c : to_ansi) EXPECT_EQ(plat::text::utf8_to_ansi(c.utf8), c.ansi);
  EXPECT_EQ(plat::text::utf8_to_ansi("\xC5\x82", '_'), "_");

  std::string all;
  // All 256 bytes must survive the trip, the zero byte and those unassigned in ANSI included.
  for (int b = 0; b < 256; ++b) all += char(b);
  EXPECT_EQ(plat::text::utf8_to_ansi(plat::text::ansi_to_utf8(all)), all);
}

// The limit counts the terminator: with n = 3, "hello" is stored as "he" and a NUL.
TEST(Strings, BoundedCopies) {
  struct Case {
    const char* src;
    int n;
    const char* want;
  } cases[] = {
      {"hello", 3, "he"}, {"hello", 6, "hello"}, {"hello", 1, ""}, {nullptr, 4, ""}, {"", 4, ""},
  };
  for (const auto& c : cases) {
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(lstrcpyn(buf, c.src, c.n), buf);
    EXPECT_STREQ(buf, c.want);
    // The byte just past the limit must keep its fill. The largest n is 6, so the index stays
    // inside the 8 bytes.
    EXPECT_EQ(buf[c.n], '#');
  }
  char untouched[2] = {'#', '#'};
  lstrcpyn(untouched, "x", 0);
  EXPECT_EQ(untouched[0], '#');

  char small[5];
  // No size is passed, yet the copy is cut to the array's 5 bytes.
  lstrcpy(small, "abcdefgh");
  EXPECT_STREQ(small, "abcd");
  char cat[6] = "ab";
  lstrcat(cat, "cdefgh");
  EXPECT_STREQ(cat, "abcde");
  // The 6 is the size of the whole buffer, not the room left; "abcde" and its NUL fill it, so
  // nothing is added.
  lstrcatn(cat, "x", 6);
  EXPECT_STREQ(cat, "abcde");
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrlen("abc"), 3);
}

// Results must be exactly -1, 0 or 1. Bytes compare as unsigned (0xE9 sorts after 'a'), case
// folding covers accented ANSI letters, and null sorts before the empty string.
TEST(Strings, Comparisons) {
  struct Case {
    const char *a, *b;
    int cmp, cmpi;
  } cases[] = {
      {"abc", "abc", 0, 0},           {"ABC", "abc", -1, 0},        {"a", "b", -1, -1},
      {"b", "A", 1, 1},               {"ab", "abc", -1, -1},        {"\xE9", "a", 1, 1},
      {"\xC4" "bc", "\xE4" "BC", -1, 0}, {"\x8A", "\x9A", -1, 0},    {nullptr, "", -1, -1},
      {nullptr, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
    EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
  }
}

TEST(Format, TheStationsFormats) {
  using plat::text::formats;
  struct Case {
    std::string got, want;
  } cases[] = {
      {formats("%02X%02X%02X%02X", 0x00, 0x12, 0xD6, 0x87), "0012D687"},
      {formats("%02X %02X %02X %02X", 0x00, 0x12, 0xD6, 0x87), "00 12 D6 87"},
      {formats("%09lu", 1234567UL), "001234567"},
      {formats("%09lu", 0UL), "000000000"},
      {formats("%d,%d,%d", 6, 1, 31), "6,1,31"},
      {formats("%-16.16s\t%s\t%s", "KTX.DLL", "1.00", "x"), "KTX.DLL         \t1.00\tx"},
      {formats("%-16.16s|", "ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMNOP|"},
      {formats("%02d ", 7), "07 "},
      {formats("COM%d", 1), "COM1"},
      {formats("%s\n%s", "a", "b"), "a\nb"},
      {formats("%f", 1.5), "1.500000"},
      {formats("%3.1f", -80.0), "-80.0"},
      {formats("%.3f", 0.5), "0.500"},
      {formats("% .1f", 2.5), " 2.5"},
      {formats("%2.2f", 3.14159), "3.14"},
      {formats("%4.6f", 1.0), "1.000000"},
      {formats("% 4.6f ", 1.0), " 1.000000 "},
      {formats("% -5d  ", 12), " 12    "},
      {formats("% d ", 5), " 5 "},
      {formats("%5.0f  %s\r\n", 42.0, "mV"), "   42  mV\r\n"},
      {formats("%4.0lf", 12.0), "  12"},
      {formats("%-4ld\t\t%4ld mV\r\n", 12L, 3400L), "12  \t\t3400 mV\r\n"},
      {formats("%3d dB %5u   %1.2f V", -3, 500u, 1.25), " -3 dB   500   1.25 V"},
      {formats("%2u.%2u.%4u %02u:%02u", 1u, 2u, 1998u, 8u, 5u), " 1. 2.1998 08:05"},
      {formats("%%%dd: %%-%ds %%-%ds %%-%du", 3, 10, 12, 5), "%3d: %-10s %-12s %-5u"},
      {formats("Assertion failed: %s, file %s, line %d", "result == true", "GPIBIF", 555),
       "Assertion failed: result == true, file GPIBIF, line 555"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, SixteenAndThirtyTwoBitSizes) {
  using plat::text::formats;
  // The argument has 33 bits set, and only the low 32 are printed.
  EXPECT_EQ(formats("%lu", 0x1FFFFFFFFUL), "4294967295");  // a long is 32 bits
  EXPECT_EQ(formats("%ld", -1L), "-1");
  EXPECT_EQ(formats("%lX", 0x12345678UL), "12345678");
  // 70000 - 65536 = 4464.
  EXPECT_EQ(formats("%hd", 70000), "4464");
  EXPECT_EQ(formats("%hu", -1), "65535");
  EXPECT_EQ(formats("%u", -1), "4294967295");
}

TEST(Format, OddFormats) {
  using plat::text::formats;
  int n = 7;
  // Being volatile, the pointer is read at run time, so the compiler cannot treat the argument as
  // a known null.
  const char* volatile none = nullptr;
  EXPECT_EQ(formats("%s|", none), "(null)|");
  // %n prints nothing and stores nothing, so n keeps its 7.
  EXPECT_EQ(formats("a%nb", &n), "ab");
  EXPECT_EQ(n, 7);
  EXPECT_EQ(formats("%*d|%-*d|", 5, 42, 3, 1), "   42|1  |");
  EXPECT_EQ(formats("%.*s", 2, "abc"), "ab");
  EXPECT_EQ(formats("%c%c", 'o', 'k'), "ok");
  EXPECT_EQ(formats("100%%"), "100%");
}

TEST(Format, BoundedByTheBuffer) {
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  // The return value is the number of characters stored, 4, not the 9 that "abcdef-12" would need.
  EXPECT_EQ(plat::text::format(buf, 5, "%s-%d", "abcdef", 12), 4);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(buf[5], '#');
  // With size 0 not even a terminator is written, so the earlier 'a' remains.
  EXPECT_EQ(plat::text::format(buf, 0, "%s", "x"), 0);
  EXPECT_EQ(buf[0], 'a');
  char arr[6];
  // The limit comes from the array itself: 5 characters and the NUL.
  EXPECT_EQ(wsprintf(arr, "COM%d:%s", 3, "overlong"), 5);
  EXPECT_STREQ(arr, "COM3:");
  std::string huge(5000, 'x');
  char big[300];
  EXPECT_EQ(plat::text::format(big, sizeof big, "%s", huge.c_str()), 299);
}

}  // namespace
