// The settings files a save replaces whole: over nothing, over a longer file
// or one of another form, and a save that cannot finish.
#include "files/profile_file.h"
#include "files/user_file.h"

#include <gtest/gtest.h>
#include <vtest/env.h>
#include <vtest/whole_save.h>

#include <cstring>
#include <string>

namespace {

TEST(WholeSave, UserSettingsFile) {
  vtest::TempDir dir;
  char id[6] = "54321";
  char message[53] = "Good morning";
  BYTE menu[3] = {0, 7, 200};
  const rq::files::UserSettings fields{id, message, menu, 2};
  vtest::expect_whole_save({
      dir.path(),
      "default.usr",
      "[UserSettings]\r\nSecurityId=54321\r\nWakeupMessage=Good morning\r\nMenu0=0\r\nMenu1=7\r\nMenu2=200\r\n",
      // Another phone's file with more menus and its master code.
      "[UserSettings]\r\nSecurityId=99999\r\nMasterCode=1234\r\nWakeupMessage=Another phone's long greeting\r\n"
      "Menu0=1\r\nMenu1=1\r\nMenu2=1\r\nMenu3=1\r\nMenu4=1\r\nMenu5=1\r\n",
      "[ProductProfileSettings]\r\nRussian Language......:=1\r\n",
      [&](bool) { return rq::files::save_user_settings(dir.path() + "/default.usr", fields); },
  });
}

TEST(WholeSave, ProductProfileFile) {
  vtest::TempDir dir;
  const std::vector<std::string> labels = {"Russian Language......: ", "Italian Language......: "};
  vtest::expect_whole_save({
      dir.path(),
      "default.pps",
      "[ProductProfileSettings]\r\nRussian Language......:=1\r\nItalian Language......:=0\r\n",
      "[ProductProfileSettings]\r\nRussian Language......:=0\r\nItalian Language......:=1\r\n"
      "Greek Language........:=1\r\nTurkish Language......:=1\r\n",
      "[UserSettings]\r\nSecurityId=12345\r\n",
      [&](bool) { return rq::files::save_profile_file(dir.path() + "/default.pps", labels, {1, 0}); },
  });
}

}  // namespace
