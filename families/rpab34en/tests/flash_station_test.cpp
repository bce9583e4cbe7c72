// Flash Phone in the running station: the programmer stand-in QLS8.so
// programs the simulated phone's version, and the user settings survive.
#include "resource.h"
#include "station_fixture.h"

#include <uicore/ids.h>

#include <plat/window.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// The programmer is given [LOGGING] ErrorReportingLevel (0 without the key)
// and [Z2BUS] Port (1 without the key) in its setup bytes 161 and 163.
TEST_F(FlashStation, TheProgrammerIsGivenTheErrorLevelAndThePort) {
  HWND frame = started();
  const std::string file = image("V 7.77|04-11-97|RPA-3");
  const struct {
    const char* level;  // nullptr: no key
    const char* port;
    const char* given;
  } rows[] = {
      {nullptr, nullptr, "setup 161=0 163=1"},
      {"3", nullptr, "setup 161=3 163=1"},
      {nullptr, "1", "setup 161=0 163=1"},
      // The phone is on COM1: programming through COM2 fails, and is said.
      {"2", "2", "setup 161=2 163=2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.level ? row.level : "no level") + ", " + (row.port ? row.port : "no port"));
    WritePrivateProfileString("LOGGING", "ErrorReportingLevel", row.level, ".\\vardo.ini");
    WritePrivateProfileString("Z2BUS", "Port", row.port, ".\\vardo.ini");
    std::filesystem::remove(station_.dir().path() + "/QLS8.LOG");
    ui_.answer_box(IDNO);  // no settings file
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(kIdFileName, file);
      d.click(kIdFlash);
      d.click(IDCANCEL);
    });
    ui_.answer_box(IDOK);  // turn the phone on
    ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
    EXPECT_EQ(ui_.pending(), 0u);
    const std::string log = station_.read("QLS8.LOG");
    EXPECT_NE(log.find("qlx_prog_target_mcu 1 25\n" + std::string(row.given) + "\n"), std::string::npos) << log;
  }
}

// Select File opens in the [DIRECTORIES] Images directory, .\images without
// the key, its trailing backslash left off.
TEST_F(FlashStation, SelectFileOpensInTheImagesDirectory) {
  HWND frame = started();
  const struct {
    const char* images;  // nullptr: no key
    const char* opened;
  } rows[] = {{nullptr, ".\\images"}, {"D:\\IMG\\", "D:\\IMG"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.images ? row.images : "no key");
    WritePrivateProfileString("DIRECTORIES", "Images", row.images, ".\\vardo.ini");
    const std::size_t before = ui_.files().size();
    ui_.answer_box(IDNO);  // no settings file
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.cancel_file();
      d.click(1104);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
    ASSERT_EQ(ui_.files().size(), before + 1);
    EXPECT_EQ(ui_.files().back().initial_dir, row.opened);
  }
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

// What is not a flash file is refused by the programmer's load: the error
// says so, the phone keeps its software, and nothing after it acts as if
// the phone were flashed (no reminder, no factory set, no restore).
TEST_F(FlashStation, WhatIsNotAFlashFileIsRefused) {
  std::string random(64 * 1024, '\0');
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"64 KB of random bytes", random},
      {"a text that names no version", "SOFTWARE=V 7.77\r\nVERSIONS\r\n"},
      {"an empty file", ""},
  };
  HWND frame = started();
  const std::string before = phone->version_text();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string file = station_.write("images/other.img", row.bytes);
    const std::size_t mark = ui_.boxes().size();
    ui_.answer_box(IDNO);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(kIdFileName, file);
      d.click(kIdFlash);
      d.click(IDCANCEL);
    });
    ui_.answer_box(IDOK);  // the error
    ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
    EXPECT_EQ(ui_.pending(), 0u);
    ASSERT_EQ(ui_.boxes().size(), mark + 2);
    EXPECT_EQ(ui_.boxes()[mark + 1].text,
              "Failed to send data to phone.\r\n\r\nReason:\r\nProgramming black box failed.\r\n\r\n(F1 for more help)");
    EXPECT_EQ(phone->version_text(), before);
  }
}

// The long programming shows its window from the start to the end of it.
TEST_F(FlashStation, FlashingShowsItsWindowWhileThePhoneIsProgrammed) {
  HWND frame = started();
  const std::string file = image("V 7.77");
  HWND dialog = nullptr;
  std::vector<std::string> shown;  // the visible windows besides the frame and the dialog
  phone->answer_wrongly(0, 201, [&](std::vector<sim::Message>&) {
    for (HWND w : plat::win::top_level_windows()) {
      if (w == frame || w == dialog || !IsWindowVisible(w)) continue;
      vtest::DialogDriver progress(w);
      shown.push_back(progress.caption() + ": " + progress.text(uicore::kIdMessageText));
      EXPECT_TRUE(progress.png(shot("rpab34en_flashing_phone.png")));
    }
  }, 1);
  ui_.answer_box(IDNO);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    dialog = d.handle();
    d.type(kIdFileName, file);
    d.click(kIdFlash);
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDOK);  // turn the phone on
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  EXPECT_EQ(phone->version_text(), "V 7.77");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Flash Phone: Flashing phone.\r\n This can take upto 7 minutes");
}

// Flash Phone opens centred on the screen as the other phone dialogs do,
// and where the technician left it the next time; the progress windows it
// shows (the settings being read, the flash) never move it.
TEST_F(FlashStation, OpensCentredAndWhereItWasLeft) {
  HWND frame = started();
  const std::string file = image("V 7.77");
  std::vector<RECT> opened;
  auto flash = [&](bool move) {
    ui_.answer_box(IDYES);  // the settings read with a progress window
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      RECT r{};
      GetWindowRect(d.handle(), &r);
      opened.push_back(r);
      if (opened.size() == 1) EXPECT_TRUE(d.png(shot("rpab34en_flash_phone_placed.png")));
      d.type(kIdFileName, file);
      d.click(kIdFlash);
      if (move) SetWindowPos(d.handle(), nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      d.click(IDCANCEL);
    });
    ui_.answer_box(IDOK);  // turn the phone on
    ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
    EXPECT_EQ(ui_.pending(), 0u);
  };
  flash(false);
  flash(true);
  flash(false);
  ASSERT_EQ(opened.size(), 3u);
  const int w = opened[0].right - opened[0].left, h = opened[0].bottom - opened[0].top;
  EXPECT_EQ(opened[0].left, (GetSystemMetrics(SM_CXSCREEN) - w) / 2);
  EXPECT_EQ(opened[0].top, (GetSystemMetrics(SM_CYSCREEN) - h) / 2);
  EXPECT_EQ(opened[1].left, opened[0].left);
  EXPECT_EQ(opened[1].top, opened[0].top);
  EXPECT_EQ(opened[2].left, 100);
  EXPECT_EQ(opened[2].top, 120);
}

// ---- The graphic project: the graphic and the short code memory kept too ----

constexpr BYTE kScmLocation = 1;
constexpr BYTE kEntries = 4;
constexpr std::size_t kBand = 83;
constexpr const char* kSettingsFile = "0001E240";  // the phone's serial number, in hexadecimal

class GraphicFlashStation : public FlashStation {
 protected:
  // The extended phones tell how many short code memory entries they keep.
  GraphicFlashStation() { line_args_ = ",project=33,revision=1"; }
  HWND started() {
    HWND frame = FlashStation::started();
    fill_phone();
    return frame;
  }
  void fill_phone() {
    phone->clear_faults();
    phone->st.ui_data[1] = "12345";
    for (std::size_t b = 0; b < 5; ++b) phone->st.wakeup[b].assign(kBand, BYTE(0x0F << b));
    phone->st.counts[0] = kEntries;
    for (BYTE i = 1; i <= kEntries; ++i) entry(i) = {"", ""};
    entry(1) = {"Bob", "123"};
    entry(3) = {"Ann Lee", "+35840555"};
    kept_wakeup_ = phone->st.wakeup;
  }
  std::pair<std::string, std::string>& entry(BYTE location) {
    return phone->st.memory_items[{kScmLocation, location}];
  }
  // What the new software starts with: no entries, no graphic, another code.
  void forget_settings() {
    entry(1) = entry(3) = {"", ""};
    for (auto& band : phone->st.wakeup) band.assign(kBand, 0);
    phone->st.ui_data[1] = "99999";
  }
  // Flash with the settings saved first; `after` runs once the phone holds
  // the new software, before the dialog closes. Boxes besides the question
  // and the reminder are answered: `before` of them come before the dialog.
  void flash(HWND frame, const std::function<void()>& after, std::size_t before = 0, std::size_t later = 0) {
    const std::string file = image("V 7.77|04-11-97|RPA-3");
    ui_.answer_box(IDYES);  // save the settings first
    for (std::size_t i = 0; i < before; ++i) ui_.answer_box(IDOK);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(kIdFileName, file);
      d.click(kIdFlash);
      forget_settings();
      after();
      d.click(IDCANCEL);
    });
    for (std::size_t i = 0; i < later + 1; ++i) ui_.answer_box(IDOK);  // "turn the phone on" and the errors
    ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
    EXPECT_EQ(ui_.pending(), 0u);
  }
  bool restored() {
    return entry(1) == std::pair<std::string, std::string>{"Bob", "123"} &&
           entry(3) == std::pair<std::string, std::string>{"Ann Lee", "+35840555"} &&
           phone->st.wakeup == kept_wakeup_ && phone->st.ui_data[1] == "12345";
  }
  std::array<std::vector<BYTE>, 5> kept_wakeup_;
};

TEST_F(GraphicFlashStation, FlashKeepsTheGraphicAndTheShortCodeMemory) {
  HWND frame = started();
  ui_.answer_box(IDNO);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Flash Phone");
    EXPECT_TRUE(d.png(shot("rpab34en_flash_phone_graphic.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FLASH_PHONE));
  const std::size_t mark = ui_.boxes().size();

  flash(frame, [] {});
  EXPECT_EQ(phone->version_text(), "V 7.77\n04-11-97\nRPA-3");
  EXPECT_TRUE(restored());
  const std::string settings = station_.read(std::string(kSettingsFile) + ".suc");
  EXPECT_NE(settings.find("[SCM]\r\n1=Bob,123\r\n2=,\r\n3=Ann Lee,+35840555\r\n4=,\r\n"), std::string::npos)
      << settings;
  EXPECT_EQ(station_.read(std::string(kSettingsFile) + ".BMP").size(), 542u);
  // Only the question and the reminder: no error.
  ASSERT_EQ(ui_.boxes().size(), mark + 2);
  EXPECT_EQ(ui_.boxes().back().text, "Turn phone on and then press Ok button.");
}

// Each failure on either side of the flash is said, and what could not be
// saved or read back whole is not restored.
struct FlashFailureRow {
  const char* name;
  std::function<void(sim::RpabPhone&)> before;                         // before the settings are saved
  std::function<void(sim::RpabPhone&, const std::string& dir)> after;  // after the flash
  std::vector<const char*> said_before, said_after;                    // what the boxes say
};

TEST_F(GraphicFlashStation, FailuresAreSaidAndNothingHalfRestored) {
  const auto nothing = [](sim::RpabPhone&) {};
  const auto nothing_after = [](sim::RpabPhone&, const std::string&) {};
  const FlashFailureRow rows[] = {
      {"an entry that cannot be read before the flash",
       [](sim::RpabPhone& p) { p.st.memory_items.erase({kScmLocation, 2}); }, nothing_after,
       {"Failed to read some or all data from phone."}, {}},
      {"the picture gone before the restore", nothing,
       [](sim::RpabPhone&, const std::string& dir) {
         std::filesystem::remove(dir + "/" + kSettingsFile + ".BMP");
       },
       {}, {"Failed to load BMP file.", "Failed to load some or all data from file."}},
      {"an entry the new software refuses", nothing,
       [](sim::RpabPhone& p, const std::string&) {
         // The entry write's result byte says "not stored".
         p.answer_wrongly(0, 108, [](std::vector<sim::Message>& replies) { replies[0].data[5] = 0; }, 1);
       },
       {}, {"Failed to send data to phone."}},
  };
  HWND frame = started();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fill_phone();
    row.before(*phone);
    const std::size_t mark = ui_.boxes().size();
    flash(frame, [&] { row.after(*phone, station_.dir().path()); }, row.said_before.size(), row.said_after.size());
    // The question, the boxes before the dialog, the reminder, the boxes after.
    std::vector<std::string> said;
    for (std::size_t i = mark + 1; i < ui_.boxes().size(); ++i) said.push_back(ui_.boxes()[i].text);
    ASSERT_EQ(said.size(), row.said_before.size() + 1 + row.said_after.size());
    for (std::size_t i = 0; i < row.said_before.size(); ++i)
      EXPECT_NE(said[i].find(row.said_before[i]), std::string::npos) << said[i];
    EXPECT_EQ(said[row.said_before.size()], "Turn phone on and then press Ok button.");
    for (std::size_t i = 0; i < row.said_after.size(); ++i) {
      const std::string& text = said[row.said_before.size() + 1 + i];
      EXPECT_NE(text.find(row.said_after[i]), std::string::npos) << text;
    }
    // The user settings never follow a failed part: the phone keeps what
    // the new software gave it.
    EXPECT_EQ(phone->st.ui_data[1], "99999");
    EXPECT_FALSE(restored());
  }
}

}  // namespace

