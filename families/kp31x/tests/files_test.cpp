// The files written to the phone: the field scanner, the user-interface
// settings file, the graphic message and the two logo files.
#include "proc_fixture.h"

#include <map>
#include <tuple>

namespace {

// The result counts conversions as sscanf does: 2 for number and separator, 0 when the text does
// not fit, -1 when nothing but white space is left before the end position. A %n is stored but not
// counted.
TEST(FieldScan, Table) {
  struct Row {
    const char* text;
    DWORD position, end;
    const char* format;
    int rc;
    WORD value;  // 99: unchanged
    int extra;   // -5: unchanged
  };
  // In the third row four white-space characters are skipped before 7F. The width limits the
  // digits, so "12345" with %04X stops at 0x1234 and %n gives 4. For "XY" the number stays
  // unchanged yet %n still stores 0, whereas a %c is left alone after a failed number.
  const Row rows[] = {
      {"A5,", 0, 3, "%02X%c", 2, 0xA5, ','},
      {"a5", 0, 2, "%02X%c", 1, 0xA5, -5},
      {" \r\n\t7F;", 0, 7, "%02X%c", 2, 0x7F, ';'},
      {"G1,", 0, 3, "%02X%c", 0, 99, -5},
      {"   ", 0, 3, "%02X%c", -1, 99, -5},
      {"A5,", 0, 1, "%02X%c", 1, 0xA, -5},  // the end position bounds the digits
      {"A5,", 3, 3, "%02X%c", -1, 99, -5},
      {"+5,", 0, 3, "%02X%c", 0, 99, -5},   // no sign
      {"0x5", 0, 3, "%02X%n", 1, 0, 1},     // no prefix: "0" then stop
      {"1234\r\n", 0, 6, "%04X%n", 1, 0x1234, 4},
      {"12345", 0, 5, "%04X%n", 1, 0x1234, 4},
      {"XY", 0, 2, "%02X%n", 0, 99, 0},
      {"", 0, 0, "%02X%n", -1, 99, 0},
      {"12", 0, 2, "%d", 0, 99, -5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // Values no row expects from a conversion, so an untouched output can be told from a written
    // one.
    WORD value = 99;
    int extra = -5;
    EXPECT_EQ(pcic_field_scan(r.text, r.position, r.end, r.format, &value, &extra), r.rc);
    EXPECT_EQ(value, r.value);
    EXPECT_EQ(extra, r.extra);
  }
}

class FilesTest : public ProcTest {
 protected:
  FilesTest() { EXPECT_EQ(start(8), 0); }
  vtest::TempDir dir;
};

// A file holds a count and then three hex fields for each setting: two that name it and its value.
// "02,01,02,03,0a,0B,0c," thus sets 1/2 to 3 and A/B to C. Every field, the last included, needs a
// separator after it.
TEST_F(FilesTest, SettingsFile) {
  struct Row {
    const char* name;
    std::string file;
    WORD rc;
    const char* text;
    std::map<std::pair<BYTE, BYTE>, BYTE> settings;
  };
  const Row rows[] = {
      {"one setting", "01\n05\n02\n07\n", 0, "", {{{5, 2}, 7}}},
      {"CR LF lines", "01\r\n05\r\n02\r\n07\r\n", 0, "", {{{5, 2}, 7}}},
      {"commas", "02,01,02,03,0a,0B,0c,", 0, "", {{{1, 2}, 3}, {{0xA, 0xB}, 0xC}}},
      // A damaged file is found before anything of it is sent.
      {"bad second setting", "02\n01\n02\n03\nG1\n01\n01\n", 19, "pcic_ui_settings_write: 'file error!!!'", {}},
      {"no separator after the last field", "01\n05\n02\n07", 19, "pcic_ui_settings_write: 'file error!!!'", {}},
      {"truncated", "02\n01\n02\n03\n04\n", 19, "pcic_ui_settings_write: 'file error!!!'", {}},
      {"empty", "", 19, "pcic_ui_settings_write: 'file error!!!'", {}},
      {"no settings", "00\n", 0, "", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // the phone has the settings the row writes, with other values, and
    // setting 1/2 of the damaged rows as 9
    phone.st.ui_settings = {{{1, 2}, 9}};
    // One more than the value to be written, so a write that never happens shows: 5/2 starts at 8
    // and must end at 7.
    for (const auto& [setting, value] : r.settings) phone.st.ui_settings[setting] = BYTE(value + 1);
    const std::string path = dir.write("settings.txt", r.file);
    BYTE status = 0;
    EXPECT_EQ(pcic_ui_settings_write(path.c_str(), &status), r.rc);
    EXPECT_EQ(text(), r.text);
    auto expected = r.settings;
    // The insert does nothing if the row itself writes 1/2. In the other rows it demands that the
    // phone's 9 is untouched, which proves that a damaged file changed nothing.
    expected.insert({{1, 2}, 9});
    EXPECT_EQ(phone.st.ui_settings, expected);
  }
  EXPECT_EQ(pcic_ui_settings_write((dir.path() + "/none.txt").c_str(), nullptr), 19);
  EXPECT_EQ(text(), "pcic_ui_settings_write: 'Cannot open file!'");
  // A sound file can still be refused by the phone; the call then returns 130 and passes the
  // phone's own code, 125, out through the status pointer.
  phone.st.unsupported_settings.insert({5, 2});
  const std::string path = dir.write("settings.txt", "01\n05\n02\n07\n");
  BYTE status = 0;
  EXPECT_EQ(pcic_ui_settings_write(path.c_str(), &status), 130);
  EXPECT_EQ(status, 125);
  EXPECT_EQ(text(), "pcic_ui_settings_write: 'status_field!= OK'");
}

std::string picture(char last_separator = '\r') {
  // Builds 504 lower-case fields, six to a line, with the value 7 times the index in its low byte.
  // A last_separator of 0 ends the text right after the final digits.
  std::string text;
  for (int i = 0; i < 504; ++i) {
    char field[3];
    std::snprintf(field, sizeof field, "%02x", (i * 7) & 0xFF);
    text += field;
    if (i == 503) {
      if (last_separator) text += last_separator;
    } else {
      text += i % 6 == 5 ? "\r\n" : ",";
    }
  }
  return text;
}

TEST_F(FilesTest, GraphicMessage) {
  // Takes the text by value, so the good picture stays intact, and returns the changed copy
  // through the comma expression.
  auto with = [](std::string t, std::size_t at, char c) { return t.replace(at, 1, 1, c), t; };
  const std::string good = picture();
  // Field 10 starts at character 30 (line 1 begins after 6 fields and a CR LF).
  struct Row {
    const char* name;
    std::string text;
    WORD rc;
    std::string error;
  };
  const Row rows[] = {
      {"lines of six fields", good, 0, ""},
      {"last field without separator", picture(0), 0, ""},
      {"only commas", [] {
         std::string t;
         for (int i = 0; i < 504; ++i) t += "1F,";
         return t;
       }(), 0, ""},
      {"too short", good.substr(0, 1511), 18, "pcic_graph_disp_msg_write: 'picture too short!'"},
      {"semicolon after field 10", with(good, 33, ';'), 18,
       "pcic_graph_disp_msg_write: wrong file format! col=10, ch=(;), temp_status=2"},
      {"field without digits", with(with(good, 31, 'G'), 32, 'G'), 18,
       "pcic_graph_disp_msg_write: wrong file format! col=10, ch=(,), temp_status=0"},
      {"text ends early", good.substr(0, 1523) + std::string(60, ' '), 18,
       "pcic_graph_disp_msg_write: wrong file format! col=481, ch=(,), temp_status=-1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    phone.clear_requests();
    // Emptied for each row, so no bitmap is carried over from an earlier picture.
    phone.st.welcome_bitmap.clear();
    EXPECT_EQ(pcic_graph_disp_msg_write(r.text.data(), DWORD(r.text.size())), r.rc);
    EXPECT_EQ(text(), r.error);
    EXPECT_EQ(phone.requests().size(), r.rc ? 0u : 1u);
  }
  // Picks the commas row by its index, so the order of the table matters. It is sent again because
  // later rows have cleared the bitmap.
  const std::string commas = rows[2].text;
  EXPECT_EQ(pcic_graph_disp_msg_write(commas.data(), DWORD(commas.size())), 0);
  EXPECT_EQ(phone.st.welcome_bitmap, Bytes(504, 0x1F));
  // The request does reach the phone here, but the changed byte in its answer must turn the result
  // into 19.
  phone.answer_wrongly(5, 0, 24, [](Bytes& r) { r[2] = 0; });
  EXPECT_EQ(pcic_graph_disp_msg_write(good.data(), DWORD(good.size())), 19);
  EXPECT_EQ(text(), "pcic_graph_disp_msg_write: 'write failed'");
}

TEST_F(FilesTest, CliLogos) {
  struct Row {
    const char* name;
    std::string text;
    WORD rc;
    const char* error;
    std::map<BYTE, std::tuple<std::string, BYTE, BYTE, Bytes>> groups;
  };
  // After the group count, each group gives its number, the name length, the name, two position
  // bytes, a four-digit logo size and the logo bytes. Length 0C reads twelve characters but keeps
  // ten, so the following fields still line up. Logo text that simply ends is filled with zeros,
  // AA then 0 and 0, while a field such as Z9 fails the whole file.
  const Row rows[] = {
      {"one group", "01\r\n03\r\n05\r\nHELLO\r\n10\r\n20\r\n0003\r\nAA,BB,CC\r\n", 0, "",
       {{3, {"HELLO", 0x10, 0x20, {0xAA, 0xBB, 0xCC}}}}},
      {"two groups, an empty name",
       "02\r\n01\r\n00\r\n\r\n01\r\n02\r\n0001\r\n0F\r\n02\r\n02\r\nAB\r\n03\r\n04\r\n0002\r\n01,02\r\n", 0, "",
       {{1, {"", 1, 2, {0x0F}}}, {2, {"AB", 3, 4, {1, 2}}}}},
      {"name cut to ten", "01\r\n04\r\n0C\r\nABCDEFGHIJKL\r\n00\r\n00\r\n0001\r\n05\r\n", 0, "",
       {{4, {"ABCDEFGHIJ", 0, 0, {5}}}}},
      {"logo text ends early", "01\r\n03\r\n00\r\n\r\n01\r\n02\r\n0003\r\nAA,", 0, "",
       {{3, {"", 1, 2, {0xAA, 0, 0}}}}},
      {"header ends early", "01\r\n03\r\n", 135, "pcic_cli_logo_write: 'Data could not be read from file!'", {}},
      {"header field without digits", "01\r\nXX\r\n00\r\n\r\n01\r\n02\r\n0001\r\n0F\r\n", 135,
       "pcic_cli_logo_write: 'Data could not be read from file!'", {}},
      {"name runs past the text", "01\r\n03\r\n20\r\nAB", 135,
       "pcic_cli_logo_write: 'Data could not be read from file!'", {}},
      {"bad logo field", "01\r\n03\r\n00\r\n\r\n01\r\n02\r\n0002\r\nZ9,00\r\n", 135,
       "pcic_cli_logo_write: 'Data could not be read from file!'", {}},
      {"second group damaged: the first is not sent either",
       "02\r\n01\r\n00\r\n\r\n01\r\n02\r\n0001\r\n0F\r\n02\r\nZZ\r\nAB\r\n03\r\n04\r\n0002\r\n01,02\r\n", 135,
       "pcic_cli_logo_write: 'Data could not be read from file!'", {}},
      {"second group's logo damaged",
       "02\r\n01\r\n00\r\n\r\n01\r\n02\r\n0001\r\n0F\r\n02\r\n02\r\nAB\r\n03\r\n04\r\n0002\r\n01;Z2\r\n", 135,
       "pcic_cli_logo_write: 'Data could not be read from file!'", {}},
      {"logo too large for one request", "01\r\n03\r\n00\r\n\r\n01\r\n02\r\nFFFF\r\n00,", 135,
       "pcic_cli_logo_write: 'Data could not be read from file!'", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    phone.st.groups.clear();
    EXPECT_EQ(pcic_cli_logo_write(r.text.data(), DWORD(r.text.size())), r.rc);
    EXPECT_EQ(text(), r.error);
    // Must come before the lookups and be fatal: operator[] below would create a missing group and
    // hide that it was never written.
    ASSERT_EQ(phone.st.groups.size(), r.groups.size());
    for (const auto& [group, want] : r.groups) {
      const auto& got = phone.st.groups[group];
      EXPECT_EQ(got.name, std::get<0>(want));
      EXPECT_EQ(got.x, std::get<1>(want));
      EXPECT_EQ(got.y, std::get<2>(want));
      EXPECT_EQ(got.logo, std::get<3>(want));
    }
  }
  // With the text accepted, a refusal by the phone gives 130 instead of the 135 of a damaged text.
  phone.refuse(3, 19, 9);
  const std::string text1 = rows[0].text;
  EXPECT_EQ(pcic_cli_logo_write(text1.data(), DWORD(text1.size())), 130);
  EXPECT_EQ(text(), "pcic_cli_logo_write: 'status_field!= OK'");
}

// The six-digit field becomes three bytes, F2 31 45, followed by the logo size as two bytes, high
// one first, and then the logo itself.
TEST_F(FilesTest, OperatorLogos) {
  const std::string one = "01\r\n02\r\nF23145\r\n0002\r\n12,34\r\n";
  EXPECT_EQ(pcic_operator_logo_write(one.data(), DWORD(one.size())), 0);
  EXPECT_EQ(phone.st.operator_logos[2], (Bytes{0xF2, 0x31, 0x45, 0, 2, 0x12, 0x34}));
  const std::string bad = "01\r\n02\r\nF2Z145\r\n0002\r\n12,34\r\n";
  EXPECT_EQ(pcic_operator_logo_write(bad.data(), DWORD(bad.size())), 135);
  EXPECT_EQ(text(), "pcic_operator_logo_write: 'Data could not be read from file!'");
  // A damaged second logo: the first is not sent either.
  phone.st.operator_logos.clear();
  // Dropping four characters removes the old count "01" with its line end, so the sound first logo
  // can follow a count of two.
  const std::string second_bad = "02\r\n" + one.substr(4) + "03\r\nF2Z145\r\n0002\r\n12,34\r\n";
  EXPECT_EQ(pcic_operator_logo_write(second_bad.data(), DWORD(second_bad.size())), 135);
  EXPECT_TRUE(phone.st.operator_logos.empty());
  // A size of 0x0400 asks for 1024 bytes and is refused, although a logo text that is merely short
  // is filled up in the group logos.
  const std::string big = "01\r\n02\r\nF23145\r\n0400\r\n12,";
  EXPECT_EQ(pcic_operator_logo_write(big.data(), DWORD(big.size())), 135);
  // Ten characters end after "F2", inside the six-digit field, so the header is incomplete.
  const std::string cut = one.substr(0, 10);
  EXPECT_EQ(pcic_operator_logo_write(cut.data(), DWORD(cut.size())), 135);
  phone.refuse(5, 48, 7);
  EXPECT_EQ(pcic_operator_logo_write(one.data(), DWORD(one.size())), 130);
  EXPECT_EQ(text(), "pcic_operator_logo_write: 'status_field!= OK'");
}

}  // namespace
