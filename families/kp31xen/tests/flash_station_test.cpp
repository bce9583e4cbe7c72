// The flash dialog in the running station: the simulated phone flashed
// through the programmer stand-in behind the bus box, its user settings
// backed up to a .suc file set before and written back after.
#include "flash_ids.h"
#include "resource.h"
#include "station_fixture.h"

#include <plat/clock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace kp31xen_test;

std::string be32(DWORD v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A one-block package: its header text and version, then one entry and the
// end entry.
std::string package(const std::string& header, const std::string& code, const std::string& name) {
  auto entry = [](const std::string& text, const std::string& entry_name) {
    std::string t = text, n = entry_name;
    t.resize(4, ' ');
    n.resize(8, '\0');
    return be32(0x100) + be32(20) + t + n;
  };
  std::string h = header, version = "0001";
  h.resize(36, '\0');
  const std::string data = std::string("PPM\0", 4) + h + version + entry(code, name) + entry("XXXX", "DUMFILE");
  const std::size_t n = data.size();
  return std::string("\x11\x22\x33\x44\x55", 5) + char(n >> 16) + char(n >> 8) + char(n) + '\x66' + data;
}

// The bus box that flashes phones, of the version without the warning.
constexpr const char* kFlashingBox = "sim:kp31xentest,boxversion=TV 3.01 BUS BOX  JKW-8";

class FlashStation : public Kp31xenStation {
 protected:
  void Prepare() override {
    Kp31xenStation::Prepare();
    WritePrivateProfileString("386Enh", "COM1Line", kFlashingBox, "SYSTEM.INI");
  }
  void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Both files chosen through the dialog's choosers.
  void choose_files(vtest::DialogDriver& d) {
    ui_.answer_file(station_file("PHONE.PPM"));
    d.click(IDC_FLASH_LOAD_PPM);
    ui_.answer_file(station_file("PHONE.FLS"));
    d.click(IDC_FLASH_LOAD_IMAGE);
  }
  // User settings of the phone's own that a backup must bring back.
  void give_the_phone_user_settings() {
    phone->st.ui_codes[1] = "12345";
    phone->st.welcome_text = "Hello";
    phone->st.scm_capacity[2] = 2;
    phone->st.scm[11] = {{0, {"0401111111", "Voice", 1}}};
    phone->st.ui_settings[{0, 1}] = 255;  // a menu setting of its own value
  }
  void prepare_files() {
    write(station_file("PHONE.FLS"), "QLX FLASH IMAGE\r\nVERSION=V 06.00|01-03-98|RTA-5|FLASHED\r\n");
    write(station_file("PHONE.PPM"), package("V 06.00 PACKAGE", "MCU", "V1.0"));
  }
  std::string boxes_text() const {
    std::string text;
    for (const auto& box : ui_.boxes()) text += "[" + box.text + "]\n";
    return text;
  }
};

// In post-programming mode the phone's PPM version and its label, both in
// the fixed-pitch font, show whole.
TEST_F(FlashStation, PostProgrammingShowsThePhoneVersionAndItsLabelWhole) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Post-programmable Memory");
    EXPECT_TRUE(d.visible(IDC_FLASH_PHONE_PPM_LABEL));
    const struct {
      int id;
      std::string text;
    } fields[] = {{IDC_FLASH_PHONE_PPM_LABEL, "ME PPM Version:"},
                  {IDC_FLASH_PHONE_PPM, d.text(IDC_FLASH_PHONE_PPM)},
                  {IDC_FLASH_PACKAGE_LABEL, "PPM Version:"},
                  {IDC_FLASH_PPM_FILE_LABEL, "PPM Image:"}};
    EXPECT_FALSE(fields[1].text.empty()) << "the phone's version was read";
    for (const auto& f : fields) EXPECT_TRUE(plat::win::text_fits(d.item(f.id), f.text)) << f.id << " " << f.text;
    EXPECT_TRUE(d.png(shot("kp31xen_post_programming.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_POST_PROGRAMMING));
  EXPECT_TRUE(ui_.boxes().empty()) << boxes_text();
}

// The LPT port the flash dialog starts with: LptPort of its section of
// vardo.ini, 1 without the key or out of range.
TEST_F(FlashStation, StartsWithTheStoredLptPort) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const struct {
    const char* stored;  // nullptr: no key
    const char* shown;
  } rows[] = {{nullptr, "1"}, {"2", "2"}, {"3", "3"}, {"7", "1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored ? row.stored : "no key");
    WritePrivateProfileString("RTA-5_Flash", "LptPort", row.stored, ".\\vardo.ini");
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.text(IDC_FLASH_LPT), row.shown);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  }
  EXPECT_TRUE(ui_.boxes().empty()) << boxes_text();
}

TEST_F(FlashStation, FlashesThePhoneAndKeepsItsUserSettings) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  give_the_phone_user_settings();
  prepare_files();
  const std::string backup = station_file("flash.suc");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Flash");
    choose_files(d);
    EXPECT_EQ(d.text(IDC_FLASH_CONTENTS), "MCU:V1.0\r\n");  // the code's padding blank is not shown
    EXPECT_TRUE(d.png(shot("kp31xen_flash.png")));
    ui_.answer_box(IDYES);  // save the user settings
    ui_.answer_file(backup);
    ui_.answer_box(IDOK);  // the date set
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  EXPECT_EQ(phone->version_text(), "V 06.00\n01-03-98\nRTA-5\nFLASHED");
  // The flash erased them; the backup brought them back.
  EXPECT_EQ(phone->st.welcome_text, "Hello");
  char security[16] = {};
  GetPrivateProfileString("UserSettings", "SecurityId", "", security, sizeof security, backup.c_str());
  EXPECT_STREQ(security, "12345");
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_TRUE(std::filesystem::exists(backup));
  EXPECT_TRUE(phone->unhandled().empty()) << "every request was answered";
  // The date set is told without an icon.
  const auto date_box = std::find_if(ui_.boxes().begin(), ui_.boxes().end(), [](const vtest::BoxRecord& b) {
    return b.text.rfind("Check date and time set to ME:", 0) == 0;
  });
  ASSERT_NE(date_box, ui_.boxes().end()) << boxes_text();
  EXPECT_EQ(date_box->style & MB_ICONMASK, 0u);
}

// A backup whose picture cannot be saved is no backup: the technician is
// told before the flash, and nothing is restored after it (its wake-up text
// stays as the flash left it).
TEST_F(FlashStation, ABackupThatDoesNotLoadWholeRestoresNothing) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  give_the_phone_user_settings();
  prepare_files();
  const std::string backup = station_file("flash.suc");
  // The picture's name is taken: it can be neither written nor loaded.
  std::filesystem::create_directory(station_file("flash.BMP"));
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    choose_files(d);
    ui_.answer_box(IDYES);  // save the user settings
    ui_.answer_file(backup);
    ui_.answer_box(IDOK);   // the picture could not be saved
    ui_.answer_box(IDYES);  // flash anyway
    ui_.answer_box(IDOK);   // the date set
    ui_.on_dialog([&](vtest::DialogDriver& restore) { restore.click(IDCANCEL); });
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  EXPECT_EQ(phone->version_text(), "V 06.00\n01-03-98\nRTA-5\nFLASHED");
  EXPECT_NE(boxes_text().find("[Failed to save BMP file.]\n[Failed to save some user data. Continue anyway?]"),
            std::string::npos)
      << boxes_text();
  EXPECT_EQ(boxes_text().find("[Failed to write some or all data to phone.]"), std::string::npos) << boxes_text();
  char security[16] = {};
  GetPrivateProfileString("UserSettings", "SecurityId", "", security, sizeof security, backup.c_str());
  EXPECT_STREQ(security, "") << "no backup file without its picture";
  EXPECT_EQ(phone->st.welcome_text, "") << "the flash erased it and nothing was restored";
}

// Without a backup nothing is restored: the restore defaults dialog is
// offered instead, with its usual parts checked; closing the dialog has the
// phone identified again.
TEST_F(FlashStation, WithoutABackupOffersTheRestoreDefaultsDialog) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.welcome_text = "Hello";
  prepare_files();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    choose_files(d);
    ui_.answer_box(IDNO);  // no backup
    ui_.answer_box(IDOK);  // the date set
    ui_.on_dialog([&](vtest::DialogDriver& restore) {
      EXPECT_EQ(restore.checked(1185), 1u) << "welcome graphic";
      EXPECT_EQ(restore.checked(1188), 1u) << "user settings";
      EXPECT_EQ(restore.checked(1189), 0u) << "operator logo";
      EXPECT_TRUE(restore.png(shot("kp31xen_flash_restore.png")));
      restore.click(IDCANCEL);
    });
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  EXPECT_EQ(ui_.pending(), 0u) << boxes_text();
  EXPECT_EQ(phone->st.welcome_text, "") << "nothing was restored";
  EXPECT_TRUE(app_->IsPhoneLoaded()) << "found again after the flash";
}

// The "Flashing..." window the flash shows (none: null).
HWND flashing_window() {
  for (HWND h : plat::win::top_level_windows())
    if (GetDlgItem(h, IDC_FLASH_STATUS_TEXT)) return h;
  return nullptr;
}

// While the programmer runs, the "Flashing..." window is on screen, centred,
// and painted with each progress text the programmer gives; it is gone when
// the flash has ended.
TEST_F(FlashStation, TheFlashingWindowShowsTheProgrammersProgress) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  prepare_files();
  WritePrivateProfileString("QLX", "Steps", "4", ".\\QLX.INI");
  HWND seen = nullptr;
  bool visible = false, centred = false, shot_taken = false;
  std::vector<std::string> painted;
  const plat::clk::HookId hook = plat::clk::add_interrupt_point_hook([&] {
    HWND window = flashing_window();
    if (!window) return;
    if (!seen) {
      seen = window;
      visible = IsWindowVisible(window);
      RECT r{};
      GetWindowRect(window, &r);
      const int dx = (r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
      const int dy = (r.top + r.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
      centred = std::abs(dx) <= 2 && std::abs(dy) <= 2;
      plat::win::watch_paints(window, [&painted, window] {
        painted.push_back(vtest::DialogDriver(window).text(IDC_FLASH_STATUS_TEXT));
      });
    }
    if (!shot_taken && !painted.empty() && painted.back() == "Programming 100%") {
      shot_taken = true;
      EXPECT_TRUE(vtest::DialogDriver(window).png(shot("kp31xen_flashing.png")));
    }
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    choose_files(d);
    ui_.answer_box(IDNO);  // no backup
    ui_.answer_box(IDOK);  // the date set
    ui_.on_dialog([&](vtest::DialogDriver& restore) { restore.click(IDCANCEL); });
    d.click(IDOK);
    EXPECT_EQ(flashing_window(), nullptr) << "gone once the flash ended";
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  plat::clk::remove_interrupt_point_hook(hook);
  ASSERT_NE(seen, nullptr) << "a Flashing... window was made";
  EXPECT_TRUE(visible);
  EXPECT_TRUE(centred);
  EXPECT_TRUE(shot_taken);
  for (const char* step : {"Programming 25%", "Programming 50%", "Programming 75%", "Programming 100%"})
    EXPECT_NE(std::find(painted.begin(), painted.end(), step), painted.end()) << step << " painted";
  EXPECT_EQ(phone->version_text(), "V 06.00\n01-03-98\nRTA-5\nFLASHED");
  EXPECT_EQ(ui_.pending(), 0u) << boxes_text();
}

// A programming run that fails at any step shows the programmer's own
// error, still brings the phone back and writes no defaults over it.
struct FailedStepRow {
  const char* step;
};

class FlashFailedStep : public FlashStation, public ::testing::WithParamInterface<FailedStepRow> {};

TEST_P(FlashFailedStep, ShowsTheProgrammersErrorAndReconnects) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  prepare_files();
  WritePrivateProfileString("QLX", "Fail", GetParam().step, ".\\QLX.INI");
  WritePrivateProfileString("QLX", "Error", "PROGRAMMER SAYS NO", ".\\QLX.INI");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    choose_files(d);
    ui_.answer_box(IDNO);  // no backup
    ui_.answer_box(IDOK);  // the programmer's error
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  ASSERT_EQ(ui_.boxes().size(), 2u) << boxes_text();
  EXPECT_EQ(ui_.boxes()[1].text, "There was an error during flashing.\nPROGRAMMER SAYS NO");
  EXPECT_EQ(phone->version_text().find("FLASHED"), std::string::npos);
  EXPECT_TRUE(app_->IsPhoneLoaded()) << "found again after the failed flash";
}

INSTANTIATE_TEST_SUITE_P(Steps, FlashFailedStep,
                         ::testing::Values(FailedStepRow{"init"}, FailedStepRow{"define"}, FailedStepRow{"program"}),
                         [](const auto& info) { return std::string(info.param.step); });

}  // namespace
