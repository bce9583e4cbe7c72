// The user settings, product profile and hardware settings dialogs in the
// running station against the simulated phone, with their files.
#include "resource.h"
#include "station_fixture.h"

#include <sys/stat.h>

#include <string>

namespace {

constexpr int kSaveFile = 1016, kLoadFile = 1017;

class SettingsStation : public FilesStation {
 protected:
  std::string path(const std::string& name) const { return station_.dir().path() + "/" + name; }
  std::string file(const std::string& name) const { return station_.read(name); }
};

// A settings file that cannot be written is said so once, not taken for saved.
TEST_F(SettingsStation, AFileThatCannotBeWrittenIsSaidSoOnce) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const struct {
    UINT command;
    bool read_question;
  } rows[] = {{ID_USER_SETTINGS, true}, {ID_PRODUCT_PROFILE, false}};
  for (const auto& row : rows) {
    const std::size_t before = ui_.boxes().size();
    if (row.read_question) ui_.answer_box(IDNO);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_box(IDOK);
      d.click(kSaveFile);
      d.click(IDCANCEL);
    });
    ui_.answer_file(path("no such folder/phone.set"));
    ASSERT_TRUE(vtest::choose_menu(frame, row.command));
    const std::size_t boxes = ui_.boxes().size() - before - (row.read_question ? 1 : 0);
    ASSERT_EQ(boxes, 1u) << row.command;
    EXPECT_NE(ui_.boxes().back().text.find("- File handling error"), std::string::npos) << ui_.boxes().back().text;
  }
}

TEST_F(SettingsStation, UserSettingsToAFileAndBack) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.ui_data[1] = "12345";         // the security code
  phone->st.ui_data[0] = "Operator";      // the master code
  phone->st.memory_items[{3, 0}] = {"Hello", ""};  // the wake-up message
  for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(i + 1)};  // the menus
  ui_.answer_box(IDYES);  // read from the phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_TRUE(d.png(shot("rpab34en_user_settings.png")));
    d.click(kSaveFile);
    d.type(1023, "Good morning");
    d.click(kLoadFile);  // the file as saved: the typed message goes
    EXPECT_EQ(d.text(1023), "Hello");
    EXPECT_EQ(d.text(1025), "12345");
    d.click(IDCANCEL);
  });
  ui_.answer_file(path("phone1.usr"));
  ui_.answer_file(path("phone1.usr"));
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  EXPECT_EQ(ui_.pending(), 0u);
  const std::string usr = file("phone1.usr");
  EXPECT_EQ(usr.rfind("[UserSettings]\r\nSecurityId=", 0), 0u) << usr;
  EXPECT_EQ(usr.find("MasterCode"), std::string::npos);
  EXPECT_NE(usr.find("Menu38=39\r\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path("phone1.usr").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_GE(ui_.files().size(), 2u);
  EXPECT_EQ(ui_.files()[0].default_ext, "usr");
}

TEST_F(SettingsStation, UserSettingsFileWithoutSecurityIdIsReported) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  station_.write("bad.usr", "[UserSettings]\r\nWakeupMessage=Hi\r\n");
  ui_.answer_box(IDNO);  // not read
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(kLoadFile);
    EXPECT_EQ(d.text(1023), "Hi");  // what was there is loaded
    d.click(IDCANCEL);
  });
  ui_.answer_file(path("bad.usr"));
  ui_.answer_box(IDOK);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  ASSERT_FALSE(ui_.boxes().empty());
  EXPECT_NE(ui_.boxes().back().text.find("Failed to load some or all data from file."), std::string::npos);
}

TEST_F(SettingsStation, ProductProfileListsOptionsAndSavesThem) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Product Profile");
    ASSERT_GT(d.count(1002), 4);
    EXPECT_EQ(d.item_text(1002, 0).rfind("Russian Language......: ", 0), 0u);
    d.choose(1002, 4);
    EXPECT_EQ(d.count(1003), 3);
    EXPECT_EQ(d.item_text(1003, 2), "OEM Design");
    d.choose(1003, 2);
    EXPECT_EQ(d.item_text(1002, 4), "Keypad Type...........: OEM Design");
    EXPECT_TRUE(d.png(shot("rpab34en_product_profile.png")));
    d.click(kSaveFile);
    d.click(IDCANCEL);
  });
  ui_.answer_file(path("default.pps"));
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  EXPECT_NE(file("default.pps").find("Keypad Type...........:=2"), std::string::npos) << file("default.pps");
}

TEST_F(SettingsStation, HwSettings) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "HW Settings");
    ASSERT_EQ(d.count(1002), 1);
    EXPECT_EQ(d.item_text(1002, 0).rfind("Display Driver........: ", 0), 0u);
    EXPECT_EQ(d.count(1003), 2);
    EXPECT_TRUE(d.png(shot("rpab34en_hw_settings.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_HW_SETTINGS));
}

}  // namespace
