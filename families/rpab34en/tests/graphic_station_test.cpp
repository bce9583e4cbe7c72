// The user settings dialog of the graphic project's phones in the running
// station: the wake-up graphic read from the phone, saved as a .BMP beside
// the .usr file, opened in the desktop's program, and loaded back to the
// phone; a customer's picture the dialog must refuse.
#include "resource.h"
#include "station_fixture.h"

#include <vtest/file_size_limit.h>

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr int kPreview = 1000, kGraphicFile = 1092, kEdit = 1019, kSaveFile = 1016, kLoadFile = 1017;
constexpr std::size_t kBand = 83;

class GraphicStation : public FilesStation {
 protected:
  GraphicStation() { line_args_ = ",project=33"; }
  HWND started() {
    HWND frame = start();
    EXPECT_TRUE(app_->IsPhoneLoaded());
    phone->st.ui_data[1] = "12345";
    phone->st.ui_data[0] = "Operator";
    phone->st.memory_items[{3, 0}] = {"Hello", ""};                              // the wake-up message
    for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(i + 1)};  // the menus
    // Each band a pattern of its own, so a band or column mix-up shows.
    for (std::size_t b = 0; b < 5; ++b) {
      phone->st.wakeup[b].resize(kBand);
      for (std::size_t c = 0; c < kBand; ++c) phone->st.wakeup[b][c] = BYTE(c % 3 == 0 ? 0xFF : (b * 0x11) ^ c);
    }
    return frame;
  }
  std::vector<BYTE> phone_graphic() const {
    std::vector<BYTE> all;
    for (const auto& band : phone->st.wakeup) all.insert(all.end(), band.begin(), band.end());
    return all;
  }
  std::string path(const std::string& name) const { return station_.dir().path() + "/" + name; }
};

TEST_F(GraphicStation, SavedBesideTheSettingsOpenedAndLoadedBack) {
  HWND frame = started();
  const std::vector<BYTE> original = phone_graphic();
  ui_.answer_box(IDYES);  // read from the phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "User Settings and Values");
    EXPECT_EQ(d.text(1025), "12345");
    EXPECT_TRUE(d.png(shot("rpab34en_graphic_user_settings.png")));
    ui_.answer_box(IDOK);  // editing before a save
    d.click(kEdit);
    ui_.answer_file(path("cust.usr"));
    d.click(kSaveFile);
    EXPECT_EQ(d.text(kGraphicFile), path("cust.BMP"));
    d.click(kEdit);
    EXPECT_TRUE(d.png(shot("rpab34en_graphic_user_settings_saved.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[1].text, "Failed to start edit. You should save the user settings before editing is allowed.");
  ASSERT_EQ(ui_.opened().size(), 1u);
  EXPECT_EQ(ui_.opened()[0], path("cust.BMP"));
  const std::string bmp = station_.read("cust.BMP");
  ASSERT_EQ(bmp.size(), 542u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");

  // Cleared in the phone, then loaded from the file and written back.
  for (auto& band : phone->st.wakeup) band.assign(kBand, 0);
  ui_.answer_box(IDNO);  // not read
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(path("cust.usr"));
    d.click(kLoadFile);
    EXPECT_EQ(d.text(kGraphicFile), path("cust.BMP"));
    EXPECT_TRUE(d.png(shot("rpab34en_graphic_user_settings_loaded.png")));
    d.click(IDOK);
    if (IsWindow(d.handle())) d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  EXPECT_EQ(phone_graphic(), original);
  EXPECT_EQ(phone->st.ui_data[1], "12345");
}

// Pictures a customer brings: each is refused with its prompt, the settings
// beside it still load, and the phone's graphic is not touched.
struct BadPictureRow {
  const char* name;
  std::vector<BYTE> bmp;  // empty: no picture beside the file
};

// A two-colour .BMP of 542 bytes with the given size in its header.
std::vector<BYTE> picture(int width, int height) {
  std::vector<BYTE> file(542, 0x55);
  std::fill(file.begin(), file.begin() + 62, 0);
  file[0] = 'B';
  file[1] = 'M';
  file[2] = 0x1E, file[3] = 0x02;  // 542
  file[10] = 62;
  file[14] = 40;
  file[18] = BYTE(width);
  file[22] = BYTE(height);
  file[26] = 1;
  file[28] = 1;
  file[34] = 0xE0, file[35] = 0x01;  // 480
  file[58] = file[59] = file[60] = 255;
  return file;
}

// A settings file that cannot be written saves no picture beside it.
TEST_F(GraphicStation, AFileThatCannotBeWrittenSavesNoPicture) {
  HWND frame = started();
  ASSERT_EQ(::mkdir(path("cust.usr").c_str(), 0700), 0);  // the name is taken
  ui_.answer_box(IDYES);  // read from the phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(path("cust.usr"));
    ui_.answer_box(IDOK);  // the file
    d.click(kSaveFile);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_NE(ui_.boxes()[1].text.find("- File handling error"), std::string::npos) << ui_.boxes()[1].text;
  std::FILE* picture = std::fopen(path("cust.BMP").c_str(), "rb");
  EXPECT_EQ(picture, nullptr) << "a picture beside a settings file that was not saved";
  if (picture) std::fclose(picture);
}

// The settings and the picture beside them are one copy of a phone: a
// picture that cannot be written, or that the phone did not give, leaves the
// earlier pair as it was, never this phone's settings beside another
// phone's picture (or a blank one), and says so.
struct PairRow {
  const char* name;
  bool refuse_picture;  // the phone refuses the picture's read
  rlim_t room;          // what a file may grow to during the save (0: no limit)
};

TEST_F(GraphicStation, APictureThatCannotBeSavedKeepsTheEarlierPair) {
  const PairRow rows[] = {
      // Room for the settings, not for the 542 bytes of the picture.
      {"the picture cannot be written", false, 541},
      {"the phone did not give its picture", true, 0},
  };
  HWND frame = started();
  const std::string earlier_usr = "[UserSettings]\r\nSecurityId=99999\r\nWakeupMessage=Another phone\r\n";
  const std::vector<BYTE> earlier_bmp = picture(83, 40);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    station_.write("cust.usr", earlier_usr);
    station_.write("cust.BMP", std::string(earlier_bmp.begin(), earlier_bmp.end()));
    if (row.refuse_picture) phone->refuse(135, 0);
    const std::size_t mark = ui_.boxes().size();
    ui_.answer_box(IDYES);  // read from the phone
    if (row.refuse_picture) ui_.answer_box(IDOK);  // the read failed
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path("cust.usr"));
      ui_.answer_box(IDOK);  // the picture
      ui_.answer_box(IDOK);  // the file
      {
        std::optional<FileSizeLimit> limit;
        if (row.room) limit.emplace(row.room);
        d.click(kSaveFile);
      }
      EXPECT_EQ(d.text(kGraphicFile), "");
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    phone->clear_faults();
    EXPECT_EQ(station_.read("cust.usr"), earlier_usr);
    EXPECT_EQ(station_.read("cust.BMP"), std::string(earlier_bmp.begin(), earlier_bmp.end()));
    const std::size_t at = mark + (row.refuse_picture ? 2 : 1);
    ASSERT_EQ(ui_.boxes().size(), at + 2);
    EXPECT_EQ(ui_.boxes()[at].text.find("Failed to save BMP file."), 0u) << ui_.boxes()[at].text;
    EXPECT_NE(ui_.boxes()[at + 1].text.find("- File handling error"), std::string::npos) << ui_.boxes()[at + 1].text;
    EXPECT_EQ(ui_.pending(), 0u);
  }

  // With room for both and the picture given, both are this phone's.
  ui_.answer_box(IDYES);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(path("cust.usr"));
    d.click(kSaveFile);
    EXPECT_EQ(d.text(kGraphicFile), path("cust.BMP"));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  EXPECT_NE(station_.read("cust.usr").find("SecurityId=12345\r\n"), std::string::npos);
  const std::string bmp = station_.read("cust.BMP");
  EXPECT_EQ(bmp.size(), 542u);
  EXPECT_NE(bmp, std::string(earlier_bmp.begin(), earlier_bmp.end()));
}

TEST_F(GraphicStation, RefusedPicturesLeaveThePhoneAlone) {
  std::vector<BYTE> four_bit = picture(83, 40);
  four_bit[28] = 4;
  std::vector<BYTE> short_file = picture(83, 40);
  short_file.resize(541);
  const BadPictureRow rows[] = {
      {"missing", {}},
      {"first family's 84 x 48", picture(84, 48)},
      {"four bits a pixel", four_bit},
      {"one byte short", short_file},
  };
  HWND frame = started();
  const std::vector<BYTE> original = phone_graphic();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    station_.write("bad.usr", "[UserSettings]\r\nSecurityId=54321\r\n");
    std::remove(path("bad.BMP").c_str());
    if (!row.bmp.empty()) station_.write("bad.BMP", std::string(row.bmp.begin(), row.bmp.end()));
    ui_.answer_box(IDNO);  // not read
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path("bad.usr"));
      ui_.answer_box(IDOK);  // the picture refused
      ui_.answer_box(IDOK);  // some data not loaded
      d.click(kLoadFile);
      EXPECT_EQ(d.text(1025), "54321");
      EXPECT_EQ(d.text(kGraphicFile), "");
      d.click(IDCANCEL);
    });
    const std::size_t before = ui_.boxes().size();
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    ASSERT_GE(ui_.boxes().size(), before);
    bool told = false;
    for (const auto& box : ui_.boxes()) told = told || box.text.find("Failed to load BMP file.") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(phone_graphic(), original);
    EXPECT_EQ(ui_.pending(), 0u);
  }
}

}  // namespace
