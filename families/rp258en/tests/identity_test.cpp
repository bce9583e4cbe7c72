// The identity window's text: eleven labelled lines from the view's fields,
// whatever the phone gave for each.
#include "identity.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using rp258en_test::text_lines;

// Each field gets a different text, so two fields swapped in the output would fail the comparison.
// The whole text is compared at once, which also fixes the order of the lines and the CR LF after
// the last one.
TEST(Rp258enIdentity, ReadViewGivesElevenLinesInOrder) {
  C_WPCIVIEWPHONEID view;
  std::strcpy(view.m_szVersion, "V 4.10 07-11-96 RPA-8");
  std::strcpy(view.m_szIdentity, "V 4.10 RPA-8");
  std::strcpy(view.m_szItem278, "DSP 1.2");
  std::strcpy(view.m_szItem279, "DSP 2.0");
  std::strcpy(view.m_szItem281, "ASIC 3");
  std::strcpy(view.m_szProductCode, "HW 0A");
  std::strcpy(view.m_szSerial, "440123/45/678901/2");
  // Four digits fill this field, which holds four characters and the terminator.
  std::strcpy(view.m_szFactoryDigits, "0796");
  std::strcpy(view.m_szCode258, "0502345");
  std::strcpy(view.m_szCode257, "0501");
  std::strcpy(view.m_szPsn, "1234567");
  EXPECT_EQ(rp258en::phone_id_text(view),
            "MCU INT SW.................: V 4.10 07-11-96 RPA-8\r\n"
            "MCU EXT SW.................: V 4.10 RPA-8\r\n"
            "DSP Internal SW............: DSP 1.2\r\n"
            "DSP External SW............: DSP 2.0\r\n"
            "ASIC.......................: ASIC 3\r\n"
            "HW.........................: HW 0A\r\n"
            "IMEI.......................: 440123/45/678901/2\r\n"
            "Manufactured (MM YY).......: 0796\r\n"
            "Order Number...............: 0502345\r\n"
            "Product Code...............: 0501\r\n"
            "Production Serial Number...: 1234567\r\n");
}

// One change to a fresh view and the line it should show. The setter is a plain function pointer,
// so the lambdas in the table cannot capture anything.
struct PlaceholderRow {
  const char* what;
  void (*set)(C_WPCIVIEWPHONEID&);
  int line;  // 0-based
  const char* shown;
};

TEST(Rp258enIdentity, UnreadAndFailedFieldsShowTheirPlaceholder) {
  const PlaceholderRow rows[] = {
      {"a fresh view", [](C_WPCIVIEWPHONEID&) {}, 0, "MCU INT SW.................: Not read"},
      {"a failed item", [](C_WPCIVIEWPHONEID& v) { std::strcpy(v.m_szItem281, "Error"); }, 4,
       "ASIC.......................: Error"},
      {"a failed serial number", [](C_WPCIVIEWPHONEID& v) { std::strcpy(v.m_szSerial, "Error"); }, 6,
       "IMEI.......................: Error"},
      // The factory digits' field holds four characters: its placeholder fits.
      {"unread factory digits", [](C_WPCIVIEWPHONEID&) {}, 7, "Manufactured (MM YY).......: ----"},
      {"a failed serial", [](C_WPCIVIEWPHONEID& v) { std::strcpy(v.m_szPsn, "Error"); }, 10,
       "Production Serial Number...: Error"},
  };
  for (const PlaceholderRow& r : rows) {
    // A new view for each row keeps one row's "Error" out of the next.
    C_WPCIVIEWPHONEID view;
    r.set(view);
    const std::vector<std::string> lines = text_lines(rp258en::phone_id_text(view));
    // Must be an ASSERT: the next line indexes up to 10 and would read past the end of a shorter
    // list.
    ASSERT_EQ(lines.size(), 11u) << r.what;
    EXPECT_EQ(lines[r.line], r.shown) << r.what;
  }
}

// Labels are padded with dots to 27 characters, the separator takes positions 27 and 28, and the
// value starts at 29.
TEST(Rp258enIdentity, ValuesStartInOneColumn) {
  C_WPCIVIEWPHONEID view;
  for (const std::string& line : text_lines(rp258en::phone_id_text(view))) {
    // Stops before the substr calls below, which throw when they start past the end of the line.
    ASSERT_GE(line.size(), 29u) << line;
    EXPECT_EQ(line.substr(27, 2), ": ") << line;
    // Only the line that starts with "Manufactured" expects the short placeholder; the others show
    // "Not read".
    EXPECT_EQ(line.substr(29), line.find("Manufactured") == 0 ? "----" : "Not read") << line;
  }
}

}  // namespace
