// The user settings file: which values are written and taken, and the
// character sets on each side.
#include "user_file.h"

#include <gtest/gtest.h>
#include <vtest/env.h>
#include <vtest/whole_save.h>

#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

std::string usr(const std::string& keys) { return "[UserSettings]\r\n" + keys; }

C_WPCIUSER phone_with(const char* id, const char* wake_up) {
  C_WPCIUSER user;
  std::strcpy(user.m_szSecurityId, id);
  std::strcpy(user.m_szMasterCode, "9876543210");
  std::strcpy(user.m_szWakeUpMessage, wake_up);
  return user;
}

struct LoadRow {
  const char* what;
  std::string file;
  bool id_taken, wake_up_taken;
  const char* id;
  const char* wake_up;  // OEM, as the control object holds it
};

TEST(UsrFile, LoadTable) {
  const LoadRow rows[] = {
      {"both", usr("SecurityId=12345\r\nWakeupMessage=Hello\r\n"), true, true, "12345", "Hello"},
      {"a four-digit id: the message only", usr("SecurityId=1234\r\nWakeupMessage=Hi\r\n"), false, true, "00000",
       "Hi"},
      {"letters in the id", usr("SecurityId=12a45\r\nWakeupMessage=Hi\r\n"), false, true, "00000", "Hi"},
      {"an empty message clears it", usr("SecurityId=12345\r\nWakeupMessage=\r\n"), true, true, "12345", ""},
      {"no message key is not taken", usr("SecurityId=12345\r\n"), true, false, "12345", "old"},
      {"a message the phone cannot show", usr("SecurityId=12345\r\nWakeupMessage=a#b\r\n"), true, false, "12345",
       "old"},
      {"31 characters are too many", usr("SecurityId=12345\r\nWakeupMessage=" + std::string(31, 'w') + "\r\n"),
       true, false, "12345", "old"},
      {"the master code is not read", usr("SecurityId=12345\r\nMasterCode=1111111111\r\nWakeupMessage=x\r\n"), true,
       true, "12345", "x"},
      {"Ae goes from ANSI to OEM", usr("SecurityId=12345\r\nWakeupMessage=\xC4pfel\r\n"), true, true, "12345",
       "\x8Epfel"},
      {"another section only", "[Other]\r\nSecurityId=12345\r\nWakeupMessage=x\r\n", false, false, "00000", "old"},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    const std::string path = dir.write("a.usr", row.file);
    C_WPCIUSER user = phone_with("00000", "old");
    const rp258en::UsrLoaded loaded = rp258en::load_usr(path, user);
    EXPECT_EQ(loaded.security_id, row.id_taken) << row.what;
    EXPECT_EQ(loaded.wake_up, row.wake_up_taken) << row.what;
    EXPECT_STREQ(user.m_szSecurityId, row.id) << row.what;
    EXPECT_STREQ(user.m_szWakeUpMessage, row.wake_up) << row.what;
    EXPECT_STREQ(user.m_szMasterCode, "9876543210") << row.what;
  }
}

struct SaveRow {
  const char* what;
  const char* id;
  std::optional<std::string> wake_up_ansi;  // none: no message read, loaded or typed
  bool id_written, wake_up_ok;              // wake_up_ok false: refused for its characters
  std::string file;
};

TEST(UsrFile, SaveTable) {
  const SaveRow rows[] = {
      {"both, no master code", "54321", "Good morning", true, true,
       usr("SecurityId=54321\r\nWakeupMessage=Good morning\r\n")},
      {"an empty message is saved empty", "54321", "", true, true, usr("SecurityId=54321\r\nWakeupMessage=\r\n")},
      {"Ae stays ANSI in the file", "54321", "\xC4pfel", true, true,
       usr("SecurityId=54321\r\nWakeupMessage=\xC4pfel\r\n")},
      {"an invalid id is skipped", "5432", "Hi", false, true, usr("WakeupMessage=Hi\r\n")},
      {"an invalid message is skipped", "54321", "a#b", true, false, usr("SecurityId=54321\r\n")},
      {"no message is left out, not saved empty", "54321", std::nullopt, true, true, usr("SecurityId=54321\r\n")},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    const std::string path = dir.path() + "/default.usr";
    C_WPCIUSER user = phone_with(row.id, "");
    const rp258en::UsrSaved saved = rp258en::save_usr(path, user, row.wake_up_ansi);
    EXPECT_TRUE(saved.file) << row.what;
    EXPECT_EQ(saved.security_id, row.id_written) << row.what;
    EXPECT_EQ(saved.wake_up, row.wake_up_ok) << row.what;
    EXPECT_EQ(dir.read("default.usr"), row.file) << row.what;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << row.what;
  }
}

// A save replaces the file: an id the phone does not hold is left out, never
// taken from the earlier file.
TEST(UsrFile, SaveReplacesTheFileWhole) {
  vtest::TempDir dir;
  C_WPCIUSER user = phone_with("5432", "");
  vtest::expect_whole_save({
      dir.path(),
      "default.usr",
      usr("WakeupMessage=Good morning\r\n"),
      usr("SecurityId=99999\r\nWakeupMessage=Another phone's greeting\r\nMasterCode=1\r\n"),
      "[SCM]\r\n1=Bob,123\r\n",
      [&](bool) { return rp258en::save_usr(dir.path() + "/default.usr", user, "Good morning").file; },
  });
}

TEST(UsrFile, SaveReportsAFileThatCannotBeMade) {
  vtest::TempDir dir;
  C_WPCIUSER user = phone_with("54321", "");
  EXPECT_FALSE(rp258en::save_usr(dir.path() + "/missing/dir/a.usr", user, "Hi").file);
}

// A wake-up message goes into another phone as it was typed: blanks that
// centre it and quotes around it are part of it.
TEST(UsrFile, WakeUpMessageReadsBackAsSaved) {
  const struct {
    const char* ansi;  // typed
    const char* oem;   // what the control object takes from the file
  } rows[] = {
      {"Good morning", "Good morning"},  {"   Centred   ", "   Centred   "}, {" leading", " leading"},
      {"trailing ", "trailing "},        {"\"Quoted\"", "\"Quoted\""},      {"'Single'", "'Single'"},
      {"a \"b\" c", "a \"b\" c"},        {"\xC4 ", "\x8E "},
  };
  for (const auto& row : rows) {
    vtest::TempDir dir;
    const std::string path = dir.path() + "/copy.usr";
    C_WPCIUSER from = phone_with("13579", "");
    ASSERT_TRUE(rp258en::save_usr(path, from, row.ansi).wake_up) << row.ansi;
    C_WPCIUSER to = phone_with("00000", "old");
    EXPECT_TRUE(rp258en::load_usr(path, to).all()) << row.ansi;
    EXPECT_STREQ(to.m_szWakeUpMessage, row.oem);
  }
}

TEST(UsrFile, RoundTripPutsOnePhonesSettingsIntoAnother) {
  vtest::TempDir dir;
  const std::string path = dir.path() + "/copy.usr";
  C_WPCIUSER from = phone_with("13579", "");
  ASSERT_TRUE(rp258en::save_usr(path, from, "\xC4 la carte").file);
  C_WPCIUSER to = phone_with("00000", "old");
  EXPECT_TRUE(rp258en::load_usr(path, to).all());
  EXPECT_STREQ(to.m_szSecurityId, "13579");
  EXPECT_STREQ(to.m_szWakeUpMessage, "\x8E la carte");
}

}  // namespace
