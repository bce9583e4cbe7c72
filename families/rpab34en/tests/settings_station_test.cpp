// The user settings, product profile and hardware settings dialogs in the
// running station against the simulated phone, with their files.
#include "new_phone_user_settings.h"
#include "resource.h"
#include "station_fixture.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kSaveFile = 1016, kLoadFile = 1017;

class SettingsStation : public FilesStation {
 protected:
  std::string path(const std::string& name) const { return station_.dir().path() + "/" + name; }
  std::string file(const std::string& name) const { return station_.read(name); }
  // The phone's security code, wake-up message and menus (menu i holds
  // first + i * step).
  void give_user_settings(const char* code, const char* wake, int first, int step) {
    phone->st.ui_data[1] = code;
    phone->st.memory_items[{3, 0}] = {wake, ""};
    for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(first + i * step)};
  }
  // OK pressed: the dialog writes and closes.
  static void ok_closes(vtest::DialogDriver& d) {
    d.click(IDOK);
    if (d.enabled(IDOK)) {  // the write failed, or left the dialog modified
      ADD_FAILURE() << "still open after OK";
      d.click(IDCANCEL);
    }
  }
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
      if (row.read_question) d.type(1025, "12345");  // something to save, though nothing was read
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

// A read declined leaves the fields unknown: a save holds only what was
// typed, and nothing when nothing was. The file loaded into a second phone
// then changes only what the first technician gave.
struct DeclinedSaveRow {
  const char* name;
  const char* code;  // typed into the security code, or nullptr
  const char* wake;  // typed into the wake-up message, or nullptr
  std::optional<std::string> file;  // what the save wrote (none: refused)
};

TEST_F(SettingsStation, SaveAfterADeclinedReadHoldsOnlyWhatWasTyped) {
  const std::pair<BYTE, BYTE> wake_item{3, 0};
  const DeclinedSaveRow rows[] = {
      {"nothing typed", nullptr, nullptr, std::nullopt},
      {"a security code typed", "11111", nullptr, "[UserSettings]\r\nSecurityId=11111\r\n"},
      {"a message typed", nullptr, "Good day", "[UserSettings]\r\nWakeupMessage=Good day\r\n"},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The first phone: its settings are never read.
    give_user_settings("12345", "Hello", 1, 1);
    std::filesystem::remove(path("declined.usr"));
    ui_.answer_box(IDNO);  // not read
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (row.code) d.type(1025, row.code);
      if (row.wake) d.type(1023, row.wake);
      ui_.answer_file(path("declined.usr"));
      if (!row.file) ui_.answer_box(IDOK);
      const std::size_t mark = ui_.boxes().size();
      d.click(kSaveFile);
      if (!row.file) {
        ASSERT_EQ(ui_.boxes().size(), mark + 1);
        EXPECT_EQ(ui_.boxes().back().text.find("Nothing was saved."), ui_.boxes().back().text.size() - 18)
            << ui_.boxes().back().text;
      }
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    EXPECT_EQ(ui_.pending(), 0u);
    if (!row.file) {
      EXPECT_FALSE(std::filesystem::exists(path("declined.usr")));
      continue;
    }
    ASSERT_EQ(file("declined.usr"), *row.file);

    // The second phone: read, the file loaded (it lacks keys, which is
    // said), a message typed, OK.
    give_user_settings("54321", "Morning", 40, -1);
    const auto menus_before = phone->st.graphics;
    ui_.answer_box(IDYES);  // read
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path("declined.usr"));
      ui_.answer_box(IDOK);  // some data missing
      d.click(kLoadFile);
      d.type(1023, "Evening");
      ok_closes(d);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(phone->st.ui_data[1], row.code ? row.code : "54321");
    EXPECT_EQ(phone->st.memory_items[wake_item].first, "Evening");
    EXPECT_EQ(phone->st.graphics, menus_before);
  }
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

// The dialog stays open after a failed read; OK then writes what was read
// or typed, and leaves alone what the phone would not give.
struct FailedReadRow {
  const char* name;
  std::function<void(sim::RpabPhone&)> fault;
  const char* typed;  // into the wake-up message, or nullptr
  std::optional<std::string> wake_up;  // the phone's message after OK (none: never written)
  std::vector<BYTE> menu5;             // the phone's menu 5 after OK
};

TEST_F(SettingsStation, OkAfterAFailedReadWritesOnlyWhatWasRead) {
  const std::pair<BYTE, BYTE> wake_item{3, 0}, menu5{1, 5};
  const FailedReadRow rows[] = {
      {"no wake-up message", [&](sim::RpabPhone& p) { p.st.memory_items.erase(wake_item); }, nullptr,
       std::nullopt, {6}},
      {"a message typed where none was read", [&](sim::RpabPhone& p) { p.st.memory_items.erase(wake_item); },
       "Good day", "Good day", {6}},
      {"menu 5 unreadable", [&](sim::RpabPhone& p) { p.st.graphics.erase(menu5); }, nullptr, "Hello", {}},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    give_user_settings("12345", "Hello", 1, 1);
    row.fault(*phone);
    const std::size_t mark = ui_.boxes().size();
    ui_.answer_box(IDYES);  // read from the phone
    ui_.answer_box(IDOK);   // the read failed
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (row.typed) d.type(1023, row.typed);
      ok_closes(d);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.boxes().size(), mark + 2);  // the question and the failed read, no failed write
    const auto wake = phone->st.memory_items.find(wake_item);
    EXPECT_EQ(wake == phone->st.memory_items.end() ? std::nullopt : std::optional(wake->second.first), row.wake_up);
    EXPECT_EQ(phone->st.graphics[menu5], row.menu5);
    EXPECT_EQ(phone->st.ui_data[1], "12345");
  }
}

// An accented wake-up message is shown as read, and OK writes what the
// technician changed (the phone keeps a-umlaut as its code 228).
TEST_F(SettingsStation, AccentedWakeUpMessageShownAndWritten) {
  const std::pair<BYTE, BYTE> wake_item{3, 0};
  const struct {
    const char* name;
    const char* code;   // typed into the security code
    const char* typed;  // typed into the wake-up message, or nullptr
    const char* held;   // the phone's message after OK
  } rows[] = {
      {"only the security code changed", "54321", nullptr, "Hyv\xE4\xE4 huomenta"},
      {"a new accented message", "12345", "Hyv\xE4\xE4 p\xE4iv\xE4\xE4", "Hyv\xE4\xE4 p\xE4iv\xE4\xE4"},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    phone->st.ui_data[1] = "12345";
    phone->st.ui_data[0] = "Operator";
    phone->st.memory_items[wake_item] = {"Hyv\xE4\xE4 huomenta", ""};
    for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(i + 1)};
    const std::size_t mark = ui_.boxes().size();
    ui_.answer_box(IDYES);  // read from the phone
    std::string shown;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      shown = d.text(1023);
      d.type(1025, row.code);
      if (row.typed) d.type(1023, row.typed);
      ok_closes(d);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.boxes().size(), mark + 1);  // the question only
    EXPECT_EQ(shown, "Hyv\xE4\xE4 huomenta");
    EXPECT_EQ(phone->st.ui_data[1], row.code);
    EXPECT_EQ(phone->st.memory_items[wake_item].first, row.held);
  }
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

// A hand-edited profile file with a value an option does not have is
// refused whole (the load's failure prompt) and OK sends nothing; a file
// within the options' values is taken and written.
struct ProfileLoadRow {
  const char* name;
  const char* from;  // the key and value in the saved file ...
  const char* to;    // ... and what they were edited to
  bool taken;
  BYTE low;  // the phone's low profile byte after OK
};

TEST_F(SettingsStation, ProductProfileFileWithAValueNoOptionHasIsRefused) {
  const ProfileLoadRow rows[] = {
      {"the keypad's last design", "Keypad Type...........:=0", "Keypad Type...........:=2", true, 0x21},
      {"one past the keypad's designs", "Keypad Type...........:=0", "Keypad Type...........:=3", false, 0x01},
      {"far past the keypad's designs", "Keypad Type...........:=0", "Keypad Type...........:=7", false, 0x01},
      {"below the keypad's first design", "Keypad Type...........:=0", "Keypad Type...........:=-2", false, 0x01},
      {"Russian switched off", "Russian Language......:=1", "Russian Language......:=0", true, 0x00},
      {"one past Russian's on", "Russian Language......:=1", "Russian Language......:=2", false, 0x01},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.profile[0] = 0x01;  // Russian on, the first keypad design
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(kSaveFile);
    d.click(IDCANCEL);
  });
  ui_.answer_file(path("saved.pps"));
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  const std::string saved = file("saved.pps");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    phone->st.profile[0] = 0x01;
    const auto before = phone->st.profile;
    std::string edited = saved;
    const std::size_t at = edited.find(row.from);
    ASSERT_NE(at, std::string::npos) << saved;
    edited.replace(at, std::strlen(row.from), row.to);
    station_.write("edited.pps", edited);
    const std::size_t mark = ui_.boxes().size();
    std::string keypad;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path("edited.pps"));
      if (!row.taken) ui_.answer_box(IDOK);
      d.click(kLoadFile);
      keypad = d.item_text(1002, 4);
      // OK is there to press only when the dialog holds values to send.
      EXPECT_EQ(d.enabled(IDOK), row.taken);
      d.click(d.enabled(IDOK) ? IDOK : IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
    EXPECT_EQ(ui_.pending(), 0u);
    if (row.taken) {
      EXPECT_EQ(ui_.boxes().size(), mark) << ui_.boxes().back().text;
    } else {
      ASSERT_EQ(ui_.boxes().size(), mark + 1);
      EXPECT_NE(ui_.boxes().back().text.find("Failed to load some or all data from file."), std::string::npos);
      EXPECT_EQ(keypad, "Keypad Type...........: Ardex Design 1");
      EXPECT_EQ(phone->st.profile, before);
    }
    EXPECT_EQ(phone->st.profile[0], row.low);
    EXPECT_EQ(phone->st.profile[1], before[1]);
  }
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

// The settings files' choosers keep the program in the station's directory:
// the station's own directories (fault log, logs, images) are named from
// it, and a customer's folder chosen for a file must not take their place.
struct ChooserRow {
  const char* name;
  UINT command;
  bool answer_read;  // the dialog asks to read the phone first
  const char* file;
  DWORD flags;
};

TEST_F(SettingsStation, FileChoosersKeepTheStationDirectory) {
  const ChooserRow rows[] = {
      {"user settings", ID_USER_SETTINGS, true, "customers/phone1.usr", 0x000C},
      {"product profile", ID_PRODUCT_PROFILE, false, "profiles/phone1.pps", 0x000C},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::filesystem::path before = std::filesystem::current_path();
  for (const ChooserRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::filesystem::path chosen = path(row.file);
    std::filesystem::create_directories(chosen.parent_path());
    if (row.answer_read) ui_.answer_box(IDYES);  // read: something to save
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.click(kSaveFile);
      d.click(IDCANCEL);
    });
    ui_.answer_file(chosen.string());
    ASSERT_TRUE(vtest::choose_menu(frame, row.command));
    EXPECT_EQ(ui_.pending(), 0u);
    ASSERT_FALSE(ui_.files().empty());
    EXPECT_EQ(ui_.files().back().flags & 0xFFFF, row.flags);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(std::filesystem::current_path(), before);
    std::filesystem::current_path(before);
  }
}

// A phone as it leaves the factory: the test stores nothing on it.
TEST_F(SettingsStation, UserSettingsOfANewPhoneReadAndWritten) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  new_phone::expect_read_and_written(ui_, frame);
}

}  // namespace
