// The rules of the information and settings dialogs that need no window:
// the forms typed into them, the phone texts allowed to name paths, the
// product profile file of a market and the Quick Info lines.
#include "info_ids.h"
#include "info_rules.h"

#include <gtest/gtest.h>

namespace {

using kp31xen::ProductionRecords;

// One form with the prompt and the control expected for it; field has no meaning in a row whose
// prompt is 0.
struct ProductionRow {
  const char* name;
  ProductionRecords records;
  unsigned prompt;  // 0: accepted
  int field;
};

// The records a phone gives that pass every check; each row spoils one.
ProductionRecords good(void (*change)(ProductionRecords&)) {
  // Each call starts from a fresh set, so a row's change cannot leak into another. The lambdas
  // passed in must capture nothing, or they would not convert to this function pointer.
  ProductionRecords r{"0599", "0701234", "SN1234567", "0501234", "0512"};
  change(r);
  return r;
}

class ProductionForm : public ::testing::TestWithParam<ProductionRow> {};

TEST_P(ProductionForm, NamesTheFirstRecordOfAWrongForm) {
  int field = 0;
  EXPECT_EQ(kp31xen::production_form_error(GetParam().records, &field), GetParam().prompt);
  // An accepted form leaves open what field holds, so it is compared only when a prompt is
  // expected.
  if (GetParam().prompt != 0) EXPECT_EQ(field, GetParam().field);
}

// The month is the first two digits, so "1299" passes and "1312" does not, while 00 is let
// through. Order, code and serial may be empty, but month and hw may not. The limits lie between
// neighbouring cases: seven order digits pass and eight fail, nine serial characters pass and ten
// fail. Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, ProductionForm,
    ::testing::Values(
        ProductionRow{"AllGood", good([](ProductionRecords&) {}), 0, 0},
        ProductionRow{"Month00", good([](ProductionRecords& r) { r.month = "0012"; }), 0, 0},
        ProductionRow{"Month12", good([](ProductionRecords& r) { r.month = "1299"; }), 0, 0},
        ProductionRow{"Month13", good([](ProductionRecords& r) { r.month = "1312"; }), IDS_PROD_MONTH_INVALID, IDC_PROD_MONTH},
        ProductionRow{"MonthShort", good([](ProductionRecords& r) { r.month = "112"; }), IDS_PROD_MONTH_INVALID, IDC_PROD_MONTH},
        ProductionRow{"MonthLetter", good([](ProductionRecords& r) { r.month = "12A9"; }), IDS_PROD_MONTH_INVALID, IDC_PROD_MONTH},
        ProductionRow{"MonthEmpty", good([](ProductionRecords& r) { r.month = ""; }), IDS_PROD_MONTH_INVALID, IDC_PROD_MONTH},
        ProductionRow{"MonthUnread", good([](ProductionRecords& r) { r.month = "Not read"; }), IDS_PROD_MONTH_INVALID, IDC_PROD_MONTH},
        ProductionRow{"EmptyTexts", good([](ProductionRecords& r) { r.order = r.code = r.serial = ""; }), 0, 0},
        ProductionRow{"OrderTooLong", good([](ProductionRecords& r) { r.order = "12345678"; }), IDS_PROD_ORDER_INVALID, IDC_PROD_ORDER},
        ProductionRow{"OrderLetter", good([](ProductionRecords& r) { r.order = "12A"; }), IDS_PROD_ORDER_INVALID, IDC_PROD_ORDER},
        ProductionRow{"SerialSmall", good([](ProductionRecords& r) { r.serial = "sn1"; }), IDS_PROD_SERIAL_INVALID, IDC_PROD_SERIAL},
        ProductionRow{"SerialTooLong", good([](ProductionRecords& r) { r.serial = "ABCDE12345"; }), IDS_PROD_SERIAL_INVALID, IDC_PROD_SERIAL},
        ProductionRow{"CodeError", good([](ProductionRecords& r) { r.code = "Error"; }), IDS_PROD_CODE_INVALID, IDC_PROD_CODE},
        ProductionRow{"HwThreeDigits", good([](ProductionRecords& r) { r.hw = "512"; }), IDS_PROD_HW_INVALID, IDC_PROD_HW},
        ProductionRow{"HwEmpty", good([](ProductionRecords& r) { r.hw = ""; }), IDS_PROD_HW_INVALID, IDC_PROD_HW},
        // Only the first wrong record is named: the order comes before the code.
        ProductionRow{"FirstOfTwo", good([](ProductionRecords& r) { r.code = "x"; r.order = "y"; }), IDS_PROD_ORDER_INVALID, IDC_PROD_ORDER}),
    [](const auto& info) { return std::string(info.param.name); });

// The second argument is the highest month allowed. There is no lowest one, so "0000" is valid,
// and the year digits are not limited. "05-9" has the right length and fails on its hyphen.
TEST(WarrantyDate, IsFourDigitsWithAMonthUpToTwelve) {
  const struct {
    const char* date;
    bool valid;
  } rows[] = {{"0599", true}, {"0000", true}, {"1299", true}, {"1399", false}, {"599", false},
              {"05999", false}, {"05-9", false}, {"", false}, {"LOCKED", false}};
  for (const auto& r : rows) EXPECT_EQ(kp31xen::valid_month_year(r.date, 12), r.valid) << r.date;
}

struct NameRow {
  const char* text;
  bool name, number;
};

// A name may hold letters, digits and a hyphen; a number only digits, so "-26" is a name but not a
// number. Dots, slashes and backslashes are refused because in a path they could lead to another
// directory, and an empty text is refused by both checks.
TEST(PhoneTexts, OnlyPlainNamesAndNumbersMayNamePaths) {
  const NameRow rows[] = {
      {"RTA-5", true, false},   {"2600", true, true},      {"", false, false},        {"..\\", false, false},
      {"..", false, false},     {"RT/A", false, false},    {"RTA\\5", false, false},  {"RT A", false, false},
      {"RT_A", false, false},   {"RTA-5\n", false, false}, {"26.0", false, false},    {"-26", true, false},
  };
  for (const NameRow& r : rows) {
    // The quotes in the message make an empty text or a line break at its end visible when a row
    // fails.
    EXPECT_EQ(kp31xen::safe_name(r.text), r.name) << '"' << r.text << '"';
    EXPECT_EQ(kp31xen::safe_number(r.text), r.number) << '"' << r.text << '"';
  }
}

struct ProfileRow {
  const char* name;
  const char* product_number;
  std::vector<std::string> files;
  const char* chosen;
};

// For product 2600 the file numbered 2504 is taken, since 2610 is above it; for 2610 the equal
// number wins. When no file qualifies, or the product number is empty or not all digits, the
// result is the market's file without a number. The "0000" row shows that 0 is a real match, so it
// cannot double as the mark for nothing found.
TEST(ProductProfileSearch, TakesTheLargestNumberNotAboveTheProduct) {
  // The directory must end in its separator, because the file name is appended directly to it.
  const std::string dir = "C:\\VARDO\\RTA-5\\";
  const ProfileRow rows[] = {
      {"below and above", "2600", {"2504EURO.PP", "2610EURO.PP"}, "2504EURO.pp"},
      {"equal wins", "2610", {"2504EURO.PP", "2610EURO.PP"}, "2610EURO.pp"},
      {"none qualifies", "2000", {"2504EURO.PP", "2610EURO.PP"}, "EURO.pp"},
      {"no files", "2600", {}, "EURO.pp"},
      {"not four digits", "2600", {"25A4EURO.PP", "250EURO.PP"}, "EURO.pp"},
      {"other market", "2600", {"2504ASIA.PP"}, "EURO.pp"},
      {"unknown product number", "26x0", {"2504EURO.PP"}, "EURO.pp"},
      {"empty product number", "", {"2504EURO.PP"}, "EURO.pp"},
      {"zero numbered file", "0", {"0000EURO.pp"}, "0000EURO.pp"},
  };
  for (const ProfileRow& r : rows) {
    // The listing is passed in, so no disk is searched. A file listed as .PP comes back as .pp,
    // which names the same file on Windows, where case does not count.
    EXPECT_EQ(kp31xen::find_product_profile(dir, "EURO", r.product_number, r.files), dir + r.chosen) << r.name;
  }
  // Without a market the name is the directory and the extension.
  EXPECT_EQ(kp31xen::find_product_profile(dir, "", "2600", {}), dir + ".pp");
}

// Puts the highlight into the text as "* " or two blanks, so one comparison covers the wording,
// the order and the marks. Those first two characters of an expected line are not part of the
// line's own text.
std::string joined(const std::vector<kp31xen::InfoLine>& lines) {
  std::string text;
  for (const auto& l : lines) text += (l.highlighted ? "* " : "  ") + l.text + "\n";
  return text;
}

TEST(QuickInfo, IdentityViewOfADualBandPhoneWithSimLocks) {
  kp31xen::QuickInfoFacts f;
  f.dual_band = true;
  f.band = 2001;
  // The line break in the version must come out as a blank, as the view gives it a single line.
  f.phone_version = "V 5.12\n30-01-98";
  f.serial_number = "357001234567890";
  f.sim_lock = true;
  EXPECT_EQ(kp31xen::quick_info_title(f), "Quick Info");
  EXPECT_EQ(joined(kp31xen::quick_info_lines(f)),
            "  Phone Mode:\n"
            "      NORMAL\n"
            "  Phone Version:\n"
            "     V 5.12 30-01-98\n"
            "  Serial Number:\n"
            "     357001234567890\n"
            "  Cellular Type:\n"
            "     PCN\n"
            "* *** SIM LOCKS ACTIVE ***\n");
}

TEST(QuickInfo, RfViewWhileReceivingContinuously) {
  kp31xen::QuickInfoFacts f;
  f.rf_view = true;
  f.dual_band = true;
  f.band = 2002;
  f.continuous = true;
  // With tx left unset this level must not appear: the line reads "( Off )" instead of 7.
  f.power_level = 7;
  f.power_level_base = 20;
  f.power_level_test = 21;
  f.data_type = 1;
  f.cont_channel = 60;
  f.cont_mhz = 947.0;
  f.channel = 62;
  f.channel_mhz = 947.4;
  f.monitoring_channel = 1;
  f.monitoring_mhz = 935.2;
  // A negative value takes the place of the blank before a positive one, so -12 and 300 start one
  // column apart.
  f.afc = -12;
  f.agc_abs = 300;
  f.agc_db = 45;
  f.front_end = 1;
  EXPECT_EQ(kp31xen::quick_info_title(f), "RF Information");
  // With continuous set, the marks fall on the continuous channel and the receiver's values, while
  // the ordinary channel stays plain. Band 2002 is shown as PCS, where 2001 is PCN.
  EXPECT_EQ(joined(kp31xen::quick_info_lines(f)),
            "  Band................:  PCS\n"
            "* Active Unit.........:  RX\n"
            "  TX Power Level......: ( Off )\n"
            "* Operation Mode......:  Cont.\n"
            "* TX Data Type........:  Cont0 \n"
            "* Cont. Mode Channel..:  60     947.000000 \n"
            "  Channel.............:  62     947.400000 \n"
            "  Monitoring Channel..:  1      935.200000 \n"
            "* AFC.................: -12 \n"
            "* AGC Absolute Value..:  300 \n"
            "* AGC.................:  45 dB \n"
            "* Front End...........:  On\n");
}

TEST(QuickInfo, RfViewWhileTransmittingNamesTheBaseAndTestLevels) {
  kp31xen::QuickInfoFacts f;
  f.rf_view = true;
  f.tx = true;
  f.power_level_base = 20;
  f.power_level_test = 21;
  const struct {
    unsigned level;
    const char* line;
  } rows[] = {{20, "TX Power Level......:  BASE"}, {21, "TX Power Level......:  TEST"}, {5, "TX Power Level......:  5"}};
  // The level is named when it equals the base or test level set above, so 20 reads BASE and 21
  // reads TEST; 5 matches neither and is printed as a number.
  for (const auto& r : rows) {
    f.power_level = r.level;
    const auto lines = kp31xen::quick_info_lines(f);
    ASSERT_GE(lines.size(), 2u);
    // Index 1 is the power level only because dual_band is unset here: that leaves out the band
    // line, which would otherwise come first and push this one to index 2.
    EXPECT_EQ(lines[1].text, r.line);
    EXPECT_TRUE(lines[1].highlighted);
  }
  // Transmitting highlights the channel and not the receiver's fields.
  const auto lines = kp31xen::quick_info_lines(f);
  // Skips the active unit, power level, operation mode, data type and continuous channel, so the
  // comparison starts at the channel line. The facts not set by this test print as 0 or Off.
  EXPECT_EQ(joined({lines.begin() + 5, lines.end()}),
            "* Channel.............:  0      0.000000 \n"
            "  Monitoring Channel..:  0      0.000000 \n"
            "  AFC.................:  0 \n"
            "  AGC Absolute Value..:  0 \n"
            "  AGC.................:  0 dB \n"
            "  Front End...........:  Off\n");
}

}  // namespace
