// The SCM & user settings dialog in the running station: a customer's
// settings from the simulated phone to a .suc file set and back.
#include "memory_resource.h"
#include "resource.h"
#include "station_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace kp31xen_test;
using Entry = sim::Kp31xPhone::ScmEntry;

constexpr BYTE kMs = 2, kVoiceBox = 11;

class SucStation : public Kp31xenStation {
 protected:
  HWND start_with_settings() {
    HWND frame = start();
    phone->st.ui_codes[1] = "12345";
    phone->st.welcome_text = "Hello";
    phone->st.scm_capacity[kMs] = 3;
    phone->st.scm[kVoiceBox] = {{0, {"0401111111", "Voice", 1}}};
    // Every menu setting a value of its own.
    for (auto& [setting, value] : phone->st.ui_settings) value = BYTE(0x40 + setting.first * 16 + setting.second);
    phone->st.scm[kMs] = {{1, {"0401234567", "Anna", 7}}, {2, {"555", "Smith, John", 255}}, {3, {"", "", 255}}};
    return frame;
  }
  std::string value(const std::string& path, const char* section, const char* key) {
    char text[128] = {};
    GetPrivateProfileString(section, key, "<none>", text, sizeof text, path.c_str());
    return text;
  }
};

TEST_F(SucStation, ReadsThePhoneToAFileSetAndWritesItBack) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("customer.suc");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "SCM & User Settings");
    EXPECT_EQ(d.text(IDC_SUC_FILE), "default.suc");
    d.type(IDC_SUC_FILE, path);
    EXPECT_TRUE(d.png(shot("kp31xen_scm_user_settings.png")));
    d.click(1010);
    // Another phone: other settings, an empty memory.
    phone->st.ui_codes[1] = "99999";
    for (auto& [location, entry] : phone->st.scm[kMs]) entry = {"", "", 255};
    d.click(1009);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  EXPECT_TRUE(phone->unhandled().empty()) << "every request was answered";
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_EQ(value(path, "UserSettings", "SecurityId"), "12345");
  EXPECT_EQ(value(path, "UserSettings", "WakeupMessage"), "Hello");
  EXPECT_EQ(value(path, "SCM", "1"), "Anna,0401234567;7");
  EXPECT_EQ(value(path, "SCM", "3"), ",;255");
  EXPECT_TRUE(std::filesystem::exists(station_file("customer.BMP")));
  EXPECT_TRUE(std::filesystem::exists(station_file("customer.BIN")));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds the security code";
  EXPECT_EQ(value(".\\vardo.ini", "RTA-5Suck&Blow", "LastFileName"), path);
  // Written back.
  EXPECT_EQ(phone->st.ui_codes[1], "12345");
  EXPECT_EQ(phone->st.scm[kMs][1], (Entry{"0401234567", "Anna", 7}));
  EXPECT_EQ(phone->st.scm[kMs][2], (Entry{"555", "Smith, John", 255}));
}

// The menu settings and the voice mailbox go to the file and come back; a
// gap in the menu keys ends the records taken.
TEST_F(SucStation, MenuSettingsUpToAGapAndTheVoiceMailboxComeBack) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("menus.suc");
  auto run = [&](int button) {
    ui_.on_dialog([&, button](vtest::DialogDriver& d) {
      d.type(IDC_SUC_FILE, path);
      d.click(button);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  };
  run(1010);
  EXPECT_EQ(value(path, "UserSettings", "VoiceMailBox"), "0401111111,1,Voice");
  const std::string menu2 = value(path, "UserSettings", "Menu2");
  ASSERT_NE(menu2, "<none>");
  WritePrivateProfileString("UserSettings", "Menu2", nullptr, path.c_str());
  phone->clear_requests();
  phone->st.scm[kVoiceBox].clear();
  run(1009);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_EQ(phone->st.scm[kVoiceBox][0], (Entry{"0401111111", "Voice", 1}));
  int menu_writes = 0;
  for (const sim::Message& m : phone->requests())
    if (m.type == 5 && m.data.size() > 1 && m.data[1] == 16) ++menu_writes;
  EXPECT_EQ(menu_writes, 2) << "records 0 and 1 only";
}

// Files a customer brings: what is missing or malformed stops the transfer
// and Write Phone says so.
struct BadSucRow {
  const char* name;
  const char* suc;
};

class SucBadFile : public SucStation, public ::testing::WithParamInterface<BadSucRow> {};

TEST_P(SucBadFile, StopsBeforeTheShortCodeMemoryAndSaysSo) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("bad.suc");
  std::ofstream(path) << GetParam().suc;
  std::ofstream(station_file("bad.BIN")) << "";
  std::ofstream(station_file("bad.BMP")) << "BM not a picture";
  const auto before = phone->st.scm;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_SUC_FILE, path);
    ui_.answer_box(IDOK);
    ui_.answer_box(IDOK);
    d.click(1009);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  ASSERT_FALSE(ui_.boxes().empty());
  EXPECT_EQ(ui_.boxes().back().text, "Failed to write some or all data to phone.");
  EXPECT_EQ(phone->st.scm[kMs], before.at(kMs));
}

INSTANTIATE_TEST_SUITE_P(Files, SucBadFile,
                         ::testing::Values(BadSucRow{"NoSecurityId", "[UserSettings]\nWakeupMessage=x\n[SCM]\n1=A,1;1\n"},
                                           BadSucRow{"BadGraphic", "[UserSettings]\nSecurityId=1\n[SCM]\n1=A,1;1\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
