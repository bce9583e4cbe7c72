// The user settings files (.usr, and the settings copy's same section).
#include "files/user_file.h"

#include <gtest/gtest.h>
#include <vtest/env.h>

#include <array>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

using rq::files::MenuRule;

struct Fields {
  char id[6] = {};
  char message[53] = {};
  BYTE menu[4] = {};
  bool id_known = false, message_known = false;
  bool menu_known[4] = {};
  rq::files::UserSettings view() { return {id, message, menu, 3, &id_known, &message_known, menu_known}; }
  // Every field, as an object read whole from the phone.
  rq::files::UserSettings whole() { return {id, message, menu, 3}; }
  // "iw" for the two texts, then one digit per menu: what the load marked as
  // given by the file ('-' and '0' for not).
  std::string known() const {
    std::string text{id_known ? 'i' : '-', message_known ? 'w' : '-'};
    for (bool k : menu_known) text += k ? '1' : '0';
    return text;
  }
};

std::string usr(const std::string& keys) { return "[UserSettings]\r\n" + keys; }
const std::string kMenus = "Menu0=1\r\nMenu1=2\r\nMenu2=3\r\nMenu3=4\r\n";

struct LoadRow {
  const char* what;
  std::string file;
  MenuRule rule;
  bool ok;
  const char* id;
  const char* message;
  std::array<BYTE, 4> menu;
  const char* known;
};

TEST(UserSettingsFile, LoadTable) {
  const std::string sixty(60, 'w');
  const std::string fifty_two(52, 'w');
  const LoadRow rows[] = {
      {"everything", usr("SecurityId=12345\r\nWakeupMessage=Hello\r\n" + kMenus), MenuRule::kMissingFails,
       true, "12345", "Hello", {1, 2, 3, 4}, "iw1111"},
      {"no master code is needed", usr("SecurityId=12345\r\nMasterCode=9\r\n" + kMenus),
       MenuRule::kMissingFails, true, "12345", "old", {1, 2, 3, 4}, "i-1111"},
      // A present but empty message is a message; only a missing key keeps the old one.
      {"an empty message", usr("SecurityId=1\r\nWakeupMessage=\r\n" + kMenus), MenuRule::kMissingFails, true,
       "1", "", {1, 2, 3, 4}, "iw1111"},
      {"an empty quoted message", usr("SecurityId=1\r\nWakeupMessage=\"\"\r\n" + kMenus),
       MenuRule::kMissingFails, true, "1", "", {1, 2, 3, 4}, "iw1111"},
      {"no message key", usr("SecurityId=1\r\n" + kMenus), MenuRule::kMissingFails, true, "1", "old",
       {1, 2, 3, 4}, "i-1111"},
      {"missing security id", usr("WakeupMessage=Hi\r\n" + kMenus), MenuRule::kMissingFails, false, "old",
       "Hi", {1, 2, 3, 4}, "-w1111"},
      {"empty security id", usr("SecurityId=\r\n" + kMenus), MenuRule::kMissingFails, false, "old", "old",
       {1, 2, 3, 4}, "--1111"},
      {"a long security id is cut", usr("SecurityId=1234567\r\n" + kMenus), MenuRule::kMissingFails, true,
       "12345", "old", {1, 2, 3, 4}, "i-1111"},
      {"a 60-character message is cut to 52", usr("SecurityId=1\r\nWakeupMessage=" + sixty + "\r\n" + kMenus),
       MenuRule::kMissingFails, true, "1", fifty_two.c_str(), {1, 2, 3, 4}, "iw1111"},
      {"missing menu key", usr("SecurityId=1\r\nMenu0=1\r\nMenu1=2\r\nMenu2=3\r\n"), MenuRule::kMissingFails,
       false, "1", "old", {1, 2, 3, 0}, "i-1110"},
      {"a stored 255 counts as missing", usr("SecurityId=1\r\nMenu0=1\r\nMenu1=255\r\nMenu2=3\r\nMenu3=4\r\n"),
       MenuRule::kMissingFails, false, "1", "old", {1, 0, 3, 4}, "i-1011"},
      {"settings copy: a missing menu is 255", usr("SecurityId=1\r\nMenu0=1\r\nMenu1=2\r\nMenu2=3\r\n"),
       MenuRule::kMissingIs255, true, "1", "old", {1, 2, 3, 255}, "i-1110"},
      {"settings copy: no security id", usr(kMenus), MenuRule::kMissingIs255, false, "old", "old",
       {1, 2, 3, 4}, "--1111"},
      {"another section only", "[Other]\r\nSecurityId=1\r\n", MenuRule::kMissingFails, false, "old", "old",
       {0, 0, 0, 0}, "--0000"},
      // A menu value no byte can hold is a malformed file, and the menu keeps its value.
      {"a menu value of 256", usr("SecurityId=1\r\nMenu0=1\r\nMenu1=256\r\nMenu2=3\r\nMenu3=4\r\n"),
       MenuRule::kMissingFails, false, "1", "old", {1, 9, 3, 4}, "i-1011"},
      {"a menu value of 300", usr("SecurityId=1\r\nMenu0=300\r\nMenu1=2\r\nMenu2=3\r\nMenu3=4\r\n"),
       MenuRule::kMissingFails, false, "1", "old", {9, 2, 3, 4}, "i-0111"},
      {"a menu value of -1", usr("SecurityId=1\r\nMenu0=1\r\nMenu1=2\r\nMenu2=-1\r\nMenu3=4\r\n"),
       MenuRule::kMissingFails, false, "1", "old", {1, 2, 9, 4}, "i-1101"},
      {"a menu value past any number",
       usr("SecurityId=1\r\nMenu0=1\r\nMenu1=2\r\nMenu2=3\r\nMenu3=99999999999999999999\r\n"),
       MenuRule::kMissingFails, false, "1", "old", {1, 2, 3, 9}, "i-1110"},
      {"settings copy: a menu value of 70000", usr("SecurityId=1\r\nMenu0=1\r\nMenu1=70000\r\nMenu2=3\r\n"),
       MenuRule::kMissingIs255, false, "1", "old", {1, 9, 3, 255}, "i-1010"},
      {"the largest byte that is not missing", usr("SecurityId=1\r\nMenu0=254\r\nMenu1=0\r\nMenu2=3\r\nMenu3=4\r\n"),
       MenuRule::kMissingFails, true, "1", "old", {254, 0, 3, 4}, "i-1111"},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    const std::string path = dir.write("a.usr", row.file);
    Fields f;
    std::strcpy(f.id, "old");
    std::strcpy(f.message, "old");
    std::memset(f.menu, 9, sizeof f.menu);
    auto view = f.view();
    EXPECT_EQ(rq::files::load_user_settings(path, view, row.rule), row.ok) << row.what;
    EXPECT_STREQ(f.id, row.id) << row.what;
    EXPECT_STREQ(f.message, row.message) << row.what;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(f.menu[i], row.menu[i]) << row.what << " menu " << i;
    EXPECT_EQ(f.known(), row.known) << row.what;
  }
}

TEST(UserSettingsFile, SaveWritesTheKeysInOrderOwnerOnly) {
  vtest::TempDir dir;
  const std::string path = dir.path() + "/default.usr";
  Fields f;
  std::strcpy(f.id, "54321");
  std::strcpy(f.message, "Good morning");
  const BYTE menu[4] = {0, 7, 200, 1};
  std::memcpy(f.menu, menu, 4);
  auto view = f.whole();
  ASSERT_TRUE(rq::files::save_user_settings(path, view));
  EXPECT_EQ(dir.read("default.usr"),
            "[UserSettings]\r\nSecurityId=54321\r\nWakeupMessage=Good morning\r\n"
            "Menu0=0\r\nMenu1=7\r\nMenu2=200\r\nMenu3=1\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Fields back;
  auto back_view = back.view();
  EXPECT_TRUE(rq::files::load_user_settings(path, back_view, MenuRule::kMissingFails));
  EXPECT_STREQ(back.id, "54321");
  EXPECT_EQ(std::memcmp(back.menu, menu, 4), 0);
}

// A wake-up message is saved as typed and loads back the same, blanks that
// centre it and quotes around it included; the file stays readable by any
// station on the same files (one pair of quotes more, where it needs them).
TEST(UserSettingsFile, WakeUpMessageReadsBackAsSaved) {
  const struct {
    const char* message;
    const char* line;  // as it stands in the file
  } rows[] = {
      {"Good morning", "WakeupMessage=Good morning"},
      {"", "WakeupMessage="},  // saved empty, loads as empty over an older message
      {"   Centred   ", "WakeupMessage=\"   Centred   \""},
      {" leading", "WakeupMessage=\" leading\""},
      {"trailing ", "WakeupMessage=\"trailing \""},
      {"\"Quoted\"", "WakeupMessage=\"\"Quoted\"\""},
      {"'Single'", "WakeupMessage=\"'Single'\""},
      {"a \"b\" c", "WakeupMessage=a \"b\" c"},
      {"\"", "WakeupMessage=\""},
      {"Hyv\x84\x84 y\x94t\x84", "WakeupMessage=Hyv\x84\x84 y\x94t\x84"},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    const std::string path = dir.path() + "/a.usr";
    Fields f;
    std::strcpy(f.id, "54321");
    std::strcpy(f.message, row.message);
    auto view = f.whole();
    ASSERT_TRUE(rq::files::save_user_settings(path, view)) << row.message;
    EXPECT_NE(dir.read("a.usr").find(std::string("\r\n") + row.line + "\r\n"), std::string::npos)
        << row.message << "\n" << dir.read("a.usr");
    Fields back;
    std::strcpy(back.message, "old");
    auto back_view = back.view();
    EXPECT_TRUE(rq::files::load_user_settings(path, back_view, MenuRule::kMissingFails)) << row.message;
    EXPECT_STREQ(back.message, row.message);
  }
}

// A phone that gave only part of its settings gives a file of only that
// part: a value it never gave is left out, not saved as an empty text or a
// menu byte of 0 that a load would then put into another phone.
TEST(UserSettingsFile, SaveHoldsOnlyWhatThePhoneGave) {
  const struct {
    const char* what;
    bool id, message;
    std::array<bool, 4> menus;
    const char* keys;
  } rows[] = {
      {"all given", true, true, {true, true, true, true},
       "SecurityId=54321\r\nWakeupMessage=Hi\r\nMenu0=1\r\nMenu1=2\r\nMenu2=3\r\nMenu3=4\r\n"},
      {"no message", true, false, {true, true, true, true},
       "SecurityId=54321\r\nMenu0=1\r\nMenu1=2\r\nMenu2=3\r\nMenu3=4\r\n"},
      {"no security code", false, true, {true, true, true, true},
       "WakeupMessage=Hi\r\nMenu0=1\r\nMenu1=2\r\nMenu2=3\r\nMenu3=4\r\n"},
      {"menu 1 not given", true, true, {true, false, true, true},
       "SecurityId=54321\r\nWakeupMessage=Hi\r\nMenu0=1\r\nMenu2=3\r\nMenu3=4\r\n"},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    Fields f;
    std::strcpy(f.id, row.id ? "54321" : "");
    std::strcpy(f.message, row.message ? "Hi" : "");
    const BYTE menu[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) f.menu[i] = row.menus[i] ? menu[i] : 0;
    f.id_known = row.id;
    f.message_known = row.message;
    std::copy(row.menus.begin(), row.menus.end(), f.menu_known);
    auto view = f.view();
    ASSERT_TRUE(rq::files::save_user_settings(dir.path() + "/a.usr", view)) << row.what;
    EXPECT_EQ(dir.read("a.usr"), usr(row.keys)) << row.what;
  }
}

TEST(UserSettingsFile, SaveReportsAFileThatCannotBeMade) {
  vtest::TempDir dir;
  Fields f;
  auto view = f.view();
  EXPECT_FALSE(rq::files::save_user_settings(dir.path() + "/missing/dir/a.usr", view));
}

}  // namespace
