// Flash Phone in the running station: the programmer stand-in QLS8.so
// programs the simulated phone's version, and the user settings survive.
#include "resource.h"
#include "station_fixture.h"

#include <filesystem>
#include <string>

namespace {

constexpr int kIdFileName = 1102, kIdFlash = 1009;

class FlashStation : public FilesStation {
 protected:
  HWND started() {
    HWND frame = start();
    EXPECT_TRUE(app_->IsPhoneLoaded());
    phone->st.ui_data[1] = "12345";
    phone->st.ui_data[0] = "Operator";
    phone->st.memory_items[{3, 0}] = {"Hello", ""};
    for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(i + 1)};
    return frame;
  }
  std::string image(const std::string& version) {
    return station_.write("images/new.img", "VERSION=" + version + "\r\n");
  }
  bool box_says(const std::string& text) const {
    for (const auto& b : ui_.boxes())
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(FlashStation, MissingProgrammerLibrary) {
  HWND frame = started();
  // The library is loaded by the command only.
  ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(programs_.path()) / "QLS8.so"));
  ui_.answer_box(IDOK);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Can't load QLS8.DLL!");
  EXPECT_EQ(ui_.boxes()[0].caption, "Error!");
}

TEST_F(FlashStation, OldProgrammerSoftwareIsRefused) {
  HWND frame = started();
  station_.write("QLS8.INI", "[QLS8]\r\nVersion=V1.49\r\n");
  ui_.answer_box(IDNO);  // no settings file
  ui_.answer_box(IDOK);  // the error
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  EXPECT_TRUE(box_says("Incorrect flasher SW version.")) << (ui_.boxes().empty() ? "" : ui_.boxes().back().text);
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(FlashStation, MissingFlashFileIsAFileError) {
  HWND frame = started();
  ui_.answer_box(IDNO);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(kIdFileName, station_.dir().path() + "/images/none.img");
    d.click(kIdFlash);
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDOK);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  EXPECT_TRUE(box_says("- File handling error")) << (ui_.boxes().empty() ? "" : ui_.boxes().back().text);
  EXPECT_FALSE(box_says("Reflash initial black box ok."));
}

TEST_F(FlashStation, FlashKeepsTheUserSettings) {
  HWND frame = started();
  const std::string file = image("V 7.77|04-11-97|RPA-3");  // '|' separates lines
  ui_.answer_box(IDYES);  // save the settings first
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Flash Phone");
    d.type(kIdFileName, file);
    EXPECT_TRUE(d.png(shot("rpab34en_flash_phone.png")));
    d.click(kIdFlash);
    phone->st.ui_data[1] = "99999";  // what the new software starts with
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDOK);  // turn the phone on
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_EQ(phone->version_text(), "V 7.77\n04-11-97\nRPA-3");
  EXPECT_EQ(phone->st.ui_data[1], "12345");
  EXPECT_TRUE(std::filesystem::exists(station_.dir().path() + "/0001E240.suc"));
  EXPECT_NE(station_.read("vardo.ini").find("LastFileName=" + file), std::string::npos);
  // The question and the reminder, and no error after them.
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[1].text, "Turn phone on and then press Ok button.");
}

TEST_F(FlashStation, PhoneThatDoesNotComeBackIsScannedFor) {
  HWND frame = started();
  const std::string file = image("V 7.77");
  ui_.answer_box(IDNO);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(kIdFileName, file);
    d.click(kIdFlash);
    phone->stay_silent();
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDOK);  // turn the phone on
  ui_.answer_box(IDOK);  // no communication
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  EXPECT_TRUE(box_says("Failed to start phone communications.")) << ui_.boxes().back().text;
  EXPECT_TRUE(box_says("NOTE: factory settings were not send to phone."));
}

}  // namespace
