// The user settings dialog in the running station: the phone's security
// code, wake-up message and graphic, the .usr file with its .BMP, and the
// graphic opened in the desktop's program.
#include "memory_resource.h"
#include "resource.h"
#include "station_fixture.h"

#include "files/phone_graphic.h"

#include <vtest/whole_save.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace kp31xen_test;

std::vector<BYTE> graphic() {
  std::vector<BYTE> bits(504);
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>((i % 84) < 42 ? 0x0F : 0xF0);
  return bits;
}

std::vector<BYTE> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UserSettingsStation : public Kp31xenStation {
 protected:
  HWND start_with_settings() {
    HWND frame = start();
    phone->st.ui_codes[1] = "12345";
    phone->st.welcome_text = "Hello there";
    // The bitmap item carries (width / 8) x height bytes: all 504 of the graphic.
    phone->st.welcome_w = 168;
    phone->st.welcome_h = 24;
    phone->st.welcome_bitmap = graphic();
    return frame;
  }
};

TEST_F(UserSettingsStation, SavesTheSettingsAndTheGraphicBesideThemAndOpensIt) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("cust.usr");
  ui_.answer_box(IDYES);  // read from the phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "User Settings and Values");
    EXPECT_EQ(d.text(IDC_USER_SECURITY), "12345");
    EXPECT_EQ(d.text(IDC_USER_MESSAGE), "Hello there");
    EXPECT_FALSE(d.visible(IDC_USER_MASTER));
    EXPECT_TRUE(d.png(shot("kp31xen_user_settings.png")));
    ui_.answer_box(IDOK);  // "Failed to start edit..."
    d.click(IDC_USER_EDIT);
    ui_.answer_file(path);
    d.click(1016);
    EXPECT_EQ(d.text(IDC_USER_GRAPHIC_FILE), station_file("cust.BMP"));
    d.click(IDC_USER_EDIT);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[1].text, "Failed to start edit. You should save the user settings before editing is allowed.");
  ASSERT_EQ(ui_.opened().size(), 1u);
  EXPECT_EQ(ui_.opened()[0], station_file("cust.BMP"));
  char value[32] = {};
  GetPrivateProfileString("UserSettings", "SecurityId", "", value, sizeof value, path.c_str());
  EXPECT_STREQ(value, "12345");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds the security code";
  const std::vector<BYTE> bmp = read_all(station_file("cust.BMP"));
  const std::vector<BYTE> bits = graphic();
  EXPECT_EQ(kp31xen::phone_from_bmp(bmp, 84, 48, 504), bits);
}

TEST_F(UserSettingsStation, AFileThatCannotBeWrittenIsSaidSoOnce) {
  HWND frame = start_with_settings();
  ui_.answer_box(IDYES);  // read from the phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(station_file("no such folder/cust.usr"));
    ui_.answer_box(IDOK);  // the file
    d.click(1016);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  // A settings file that cannot be written saves no picture beside it.
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_NE(ui_.boxes()[1].text.find("- File handling error"), std::string::npos) << ui_.boxes()[1].text;
  EXPECT_FALSE(std::filesystem::exists(station_file("no such folder/cust.BMP")));
}

// Save File replaces the .usr file and the picture beside it whole; a save
// cut short leaves both as they were.
TEST_F(UserSettingsStation, SaveReplacesTheFileAndItsPictureWhole) {
  HWND frame = start_with_settings();
  const std::string path = station_file("cust.usr");
  auto save = [&](bool cut) {
    const std::size_t before = ui_.boxes().size();
    ui_.answer_box(IDYES);  // read from the phone
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path);
      if (cut) ui_.answer_box(IDOK);  // the file could not be written
      d.click(1016);
      d.click(IDCANCEL);
    });
    EXPECT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    EXPECT_EQ(ui_.pending(), 0u);
    return ui_.boxes().size() == before + 1;  // only the question whether to read
  };
  ASSERT_TRUE(save(false));
  const std::string expected = vtest::read_bytes(path);
  const std::string picture = vtest::read_bytes(station_file("cust.BMP"));
  EXPECT_EQ(expected, "[UserSettings]\r\nSecurityId=12345\r\nWakeupMessage=Hello there\r\n");
  vtest::expect_whole_save({
      plat::path::station_dir(),
      "cust.usr",
      expected,
      "[UserSettings]\r\nSecurityId=99999\r\nWakeupMessage=Another phone's longer greeting\r\nAlarm=1\r\n",
      "[SCM]\r\n1=Eve,1;1\r\n",
      save,
  });
  EXPECT_EQ(vtest::read_bytes(station_file("cust.BMP")), picture);
  // A picture that cannot be written whole leaves the one saved before, and
  // the settings file saved before it: another phone's texts never stand
  // beside this picture.
  const std::string old_picture = "BM an earlier picture";
  vtest::write_bytes(station_file("cust.BMP"), old_picture);
  const std::string old_settings = vtest::read_bytes(path);
  phone->st.ui_codes[1] = "99999";
  phone->st.welcome_text = "Another phone";
  {
    FileSizeLimit limit(picture.size() - 1);
    ui_.answer_box(IDYES);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path);
      ui_.answer_box(IDOK);  // the picture could not be written
      ui_.answer_box(IDOK);  // so the file set was not saved
      d.click(1016);
      d.click(IDCANCEL);
    });
    EXPECT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  }
  ASSERT_GE(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[ui_.boxes().size() - 2].text, "Failed to save BMP file.");
  EXPECT_EQ(ui_.boxes().back().text.rfind("Failed to save some or all data to file.", 0), 0u) << ui_.boxes().back().text;
  EXPECT_EQ(vtest::read_bytes(station_file("cust.BMP")), old_picture);
  EXPECT_EQ(vtest::read_bytes(path), old_settings);
}

TEST_F(UserSettingsStation, LoadsAFileAndOkWritesItToThePhone) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("other.usr");
  {
    std::ofstream out(path);
    out << "[UserSettings]\r\nSecurityId=54321\r\nWakeupMessage=Welcome back\r\n";
    std::vector<BYTE> bits(504, 0xAA);
    const std::vector<BYTE> bmp = kp31xen::bmp_from_phone(bits.data(), 84, 48);
    std::ofstream(station_file("other.BMP"), std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  }
  ui_.answer_box(IDNO);  // not read: the object's empty values
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_USER_SECURITY), "");
    ui_.answer_file(path);
    d.click(1017);
    EXPECT_EQ(d.text(IDC_USER_SECURITY), "54321");
    EXPECT_EQ(d.text(IDC_USER_MESSAGE), "Welcome back");
    EXPECT_TRUE(d.enabled(IDOK)) << "the loaded values are to be written";
    EXPECT_TRUE(d.png(shot("kp31xen_user_settings_loaded.png")));
    d.click(IDOK);
    if (IsWindow(d.handle())) d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  ASSERT_EQ(ui_.boxes().size(), 1u) << ui_.boxes().back().text;
  EXPECT_EQ(phone->st.ui_codes[1], "54321");
  EXPECT_EQ(phone->st.welcome_text, "Welcome back");
}

// A loaded file's wake-up message replaces the phone's, an empty one too;
// only a file without the key leaves the message read from the phone.
TEST_F(UserSettingsStation, ALoadedMessageReplacesThePhonesEvenWhenEmpty) {
  struct Row {
    const char* name;
    const char* message_line;
    const char* expected;
  };
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const Row& row : {Row{"a message", "WakeupMessage=Welcome back\r\n", "Welcome back"},
                         Row{"an empty message", "WakeupMessage=\r\n", ""},
                         Row{"no message key", "", "Hello there"}}) {
    SCOPED_TRACE(row.name);
    phone->st.welcome_text = "Hello there";
    const std::string path = station_file("texts.usr");
    std::ofstream(path) << "[UserSettings]\r\nSecurityId=54321\r\n" << row.message_line;
    std::vector<BYTE> bits(504, 0xAA);
    const std::vector<BYTE> bmp = kp31xen::bmp_from_phone(bits.data(), 84, 48);
    std::ofstream(station_file("texts.BMP"), std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    ui_.answer_box(IDYES);  // read from the phone first
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.text(IDC_USER_MESSAGE), "Hello there");
      ui_.answer_file(path);
      d.click(1017);
      EXPECT_EQ(d.text(IDC_USER_MESSAGE), row.expected);
      d.click(IDOK);
      if (IsWindow(d.handle())) d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    EXPECT_EQ(phone->st.ui_codes[1], "54321");
    EXPECT_EQ(phone->st.welcome_text, row.expected);
  }
}

// A message with blanks or quotes at its ends is saved in one more pair of
// quotes, and loading the file gives the phone that very message again.
TEST_F(UserSettingsStation, AMessageWithEdgeBlanksOrQuotesComesBackAsSaved) {
  struct Row {
    const char* message;
    const char* line;  // in the file
  };
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("edges.usr");
  for (const Row& row : {Row{"  Hello  ", "WakeupMessage=\"  Hello  \""}, Row{"\"Hi\"", "WakeupMessage=\"\"Hi\"\""},
                         Row{"'Hi'", "WakeupMessage=\"'Hi'\""}, Row{"Hi \"you\"", "WakeupMessage=Hi \"you\""}}) {
    SCOPED_TRACE(row.message);
    phone->st.welcome_text = row.message;
    ui_.answer_box(IDYES);  // read from the phone
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path);
      d.click(1016);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    EXPECT_NE(vtest::read_bytes(path).find(std::string("\r\n") + row.line + "\r\n"), std::string::npos)
        << vtest::read_bytes(path);
    phone->st.welcome_text = "Other";
    ui_.answer_box(IDNO);  // not read
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path);
      d.click(1017);
      EXPECT_EQ(d.text(IDC_USER_MESSAGE), row.message);
      d.click(IDOK);
      if (IsWindow(d.handle())) d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    EXPECT_EQ(phone->st.welcome_text, row.message);
  }
}

// Files a customer brings: the texts still load, the graphic does not, and
// the technician is told.
struct BadUsrRow {
  const char* name;
  const char* usr;
  int bmp_bytes;  // of a good .BMP, cut or padded with zeros to this size; -1 none
  std::vector<std::string> boxes;
};

class UserSettingsBadFile : public UserSettingsStation, public ::testing::WithParamInterface<BadUsrRow> {};

TEST_P(UserSettingsBadFile, SaysWhatDidNotLoad) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("bad.usr");
  std::ofstream(path) << GetParam().usr;
  if (GetParam().bmp_bytes >= 0) {
    std::vector<BYTE> bits(504, 0x55);
    std::vector<BYTE> bmp = kp31xen::bmp_from_phone(bits.data(), 84, 48);
    bmp.resize(static_cast<std::size_t>(GetParam().bmp_bytes));
    std::ofstream(station_file("bad.BMP"), std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  }
  ui_.answer_box(IDNO);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(path);
    for (std::size_t i = 0; i < GetParam().boxes.size(); ++i) ui_.answer_box(IDOK);
    d.click(1017);
    EXPECT_EQ(d.text(IDC_USER_MESSAGE), "Kept");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  ASSERT_EQ(ui_.boxes().size(), GetParam().boxes.size() + 1);
  for (std::size_t i = 0; i < GetParam().boxes.size(); ++i) {
    EXPECT_EQ(ui_.boxes()[i + 1].text, GetParam().boxes[i]) << i;
  }
  EXPECT_EQ(phone->st.ui_codes[1], "12345") << "nothing reached the phone";
}

INSTANTIATE_TEST_SUITE_P(
    Files, UserSettingsBadFile,
    ::testing::Values(
        BadUsrRow{"TruncatedBmp", "[UserSettings]\nSecurityId=1\nWakeupMessage=Kept\n", 62 + 12 * 47,
                  {"Failed to load BMP file.", "Failed to load some or all data from file."}},
        BadUsrRow{"LargerBmp", "[UserSettings]\nSecurityId=1\nWakeupMessage=Kept\n", 1 << 20,
                  {"Failed to load BMP file.", "Failed to load some or all data from file."}},
        BadUsrRow{"NoBmp", "[UserSettings]\nSecurityId=1\nWakeupMessage=Kept\n", -1,
                  {"Failed to load BMP file.", "Failed to load some or all data from file."}},
        BadUsrRow{"NoSecurityId", "[UserSettings]\nWakeupMessage=Kept\n", 62 + 12 * 48,
                  {"Failed to load some or all data from file."}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
