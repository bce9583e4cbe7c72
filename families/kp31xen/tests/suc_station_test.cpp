// The SCM & user settings dialog in the running station: a customer's
// settings from the simulated phone to a .suc file set and back.
#include "memory_resource.h"
#include "resource.h"
#include "station_fixture.h"

#include <vtest/whole_save.h>

#include <plat/clock.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <tuple>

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
  // Read Phone into the file, with `boxes` prompts answered.
  void read_phone(HWND frame, const std::string& path, int boxes = 0) {
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(IDC_SUC_FILE, path);
      for (int i = 0; i < boxes; ++i) ui_.answer_box(IDOK);
      d.click(1010);
      d.click(IDCANCEL);
    });
    EXPECT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
    EXPECT_EQ(ui_.pending(), 0u);
  }
  // The file named in the dialog, then one button (1010 Read Phone, 1009
  // Write Phone), then Cancel.
  void press(HWND frame, int button, const std::string& path) {
    ui_.on_dialog([&, button](vtest::DialogDriver& d) {
      d.type(IDC_SUC_FILE, path);
      d.click(button);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  }
  // The bytes of the file set cust.suc, cust.BMP and cust.BIN.
  struct FileSet {
    std::string suc, bmp, bin;
    bool operator==(const FileSet&) const = default;
  };
  FileSet cust_files() {
    return {vtest::read_bytes(station_file("cust.suc")), vtest::read_bytes(station_file("cust.BMP")),
            vtest::read_bytes(station_file("cust.BIN"))};
  }
  // The file set of a first read, and another phone (another security code
  // and wake-up text) for the next.
  FileSet first_set_then_another_phone(HWND frame, const std::string& path) {
    read_phone(frame, path);
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
    const FileSet set = cust_files();
    phone->st.ui_codes[1] = "99999";
    phone->st.welcome_text = "Other";
    return set;
  }
  // The requests of a whole read into the file (the first read of a run
  // asks more than a later one: a later one is counted).
  std::size_t requests_of_a_read(HWND frame, const std::string& path) {
    read_phone(frame, path);
    phone->clear_requests();
    read_phone(frame, path);
    return phone->requests().size();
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

// A wake-up message and names with blanks or quotes at their ends go to the
// file in one more pair of quotes and come back to the phone as they were.
TEST_F(SucStation, EdgeBlanksAndQuotesComeBackAsTheyWere) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const struct {
    const char* message;
    const char* name;
    const char* message_line;  // in the file
    const char* scm_line;
  } rows[] = {
      {"  Hello  ", "  Anna", "WakeupMessage=\"  Hello  \"", "1=\"  Anna,0401234567;7\""},
      {"\"Hi\"", "'Bo", "WakeupMessage=\"\"Hi\"\"", "1='Bo,0401234567;7"},
  };
  const std::string path = station_file("edges.suc");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.message);
    phone->st.welcome_text = r.message;
    phone->st.scm[kMs][1] = {"0401234567", r.name, 7};
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(IDC_SUC_FILE, path);
      d.click(1010);
      phone->st.welcome_text = "Other";
      phone->st.scm[kMs][1] = {"", "", 255};
      d.click(1009);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
    const std::string file = vtest::read_bytes(path);
    EXPECT_NE(file.find(std::string("\r\n") + r.message_line + "\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find(std::string("\r\n") + r.scm_line + "\r\n"), std::string::npos) << file;
    EXPECT_EQ(phone->st.welcome_text, r.message);
    EXPECT_EQ(phone->st.scm[kMs][1], (Entry{"0401234567", r.name, 7}));
  }
}

// Accented names read into a .suc file come back to a cleared phone as the
// phone's own codes, whether the file is written back by Write Phone or
// loaded into the short code memory dialog: each path converts them once.
TEST_F(SucStation, AccentedNamesComeBackThroughBothPaths) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.scm[kMs][1] = {"040", "J\xF6rg \xE9t\xE4", 3};
  phone->st.scm[kMs][2] = {"5", "\xC5sa \xDC", 0};
  const auto first = phone->st.scm[kMs];
  const std::string path = station_file("accents.suc");
  read_phone(frame, path);
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  const struct {
    const char* name;
    UINT command;
  } paths[] = {{"Write Phone", ID_SCM_USER_SETTINGS}, {"short code memory Load File", ID_SHORT_CODE_MEMORY}};
  for (const auto& p : paths) {
    SCOPED_TRACE(p.name);
    for (auto& [location, entry] : phone->st.scm[kMs]) entry = {"", "", 255};
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (p.command == ID_SCM_USER_SETTINGS) {
        d.type(IDC_SUC_FILE, path);
      } else {
        ui_.answer_file(path);
        d.click(1017);
      }
      d.click(1009);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, p.command));
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
    EXPECT_EQ(phone->st.scm[kMs], first);
  }
}

// The menu settings and the voice mailbox go to the file and come back; a
// gap in the menu keys ends the records taken.
TEST_F(SucStation, MenuSettingsUpToAGapAndTheVoiceMailboxComeBack) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("menus.suc");
  auto run = [&](int button) { press(frame, button, path); };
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

// A file whose alarm is on without its hour or minute gives the phone 8
// and 0 for them.
TEST_F(SucStation, AnAlarmWithoutItsTimeIsAtEight) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("alarm.suc");
  auto run = [&](int button) { press(frame, button, path); };
  run(1010);
  const struct {
    const char* hour;    // nullptr: no key
    const char* minute;  // nullptr: no key
    BYTE t1, t2;
  } rows[] = {{nullptr, nullptr, 8, 0}, {nullptr, "30", 8, 30}, {"6", nullptr, 6, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.hour ? row.hour : "-") + ":" + (row.minute ? row.minute : "-"));
    WritePrivateProfileString("UserSettings", "Alarm", "1", path.c_str());
    WritePrivateProfileString("UserSettings", "AlarmHour", row.hour, path.c_str());
    WritePrivateProfileString("UserSettings", "AlarmMinute", row.minute, path.c_str());
    phone->st.alarm_t1 = 99;
    phone->st.alarm_t2 = 99;
    run(1009);
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
    EXPECT_EQ(phone->st.alarm_t1, row.t1);
    EXPECT_EQ(phone->st.alarm_t2, row.t2);
  }
}

// One phone's menu settings, read into a .suc file and written to another
// phone, arrive value for value; the file read back from the second phone is
// the same file.
TEST_F(SucStation, MenuSettingsMoveToAnotherPhoneValueForValue) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.ui_settings[{0, 0}] = 3;
  phone->st.ui_settings[{1, 0}] = 7;
  phone->st.ui_settings[{2, 0}] = 200;
  const auto settings = phone->st.ui_settings;
  auto run = [&](int button, const std::string& path) { press(frame, button, path); };
  run(1010, station_file("a.suc"));
  // Another phone: the same settings, every value 0.
  for (auto& [key, value] : phone->st.ui_settings) value = 0;
  run(1009, station_file("a.suc"));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  for (const auto& [key, value] : settings)
    EXPECT_EQ(phone->st.ui_settings[key], value) << int(key.first) << "/" << int(key.second);
  run(1010, station_file("b.suc"));
  EXPECT_EQ(vtest::read_bytes(station_file("b.suc")), vtest::read_bytes(station_file("a.suc")));
}

// Every item a .suc file set carries, read from one phone and written to
// another, arrives as the first phone held it: the wake-up text with its
// accented letters (the phone's own codes), the picture, the alarm, the
// caller groups and speed keys of the list settings, the voice mailbox and
// the short code memory.
TEST_F(SucStation, EveryItemMovesToAnotherPhoneThroughTheFiles) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  auto& st = phone->st;
  st.welcome_text = "Hyv\xE4\xE4 \xF6 \xE9t\xC5!";
  st.welcome_w = 168;
  st.welcome_h = 24;
  for (std::size_t i = 0; i < 504; ++i) st.welcome_bitmap.push_back(BYTE(i * 7 + 1));
  st.welcome_bitmap.resize(504);
  st.alarm_state = 0, st.alarm_t1 = 6, st.alarm_t2 = 45;
  st.groups[0] = {"Family", 1, 2, {0xAA, 0xBB, 0xCC}};
  st.groups[1] = {"Work", 3, 7, {0x55}};
  st.speed_keys[2] = {2, 1};
  st.speed_keys[9] = {3, 2};
  const sim::Kp31xPhone::State first = st;
  const std::string path = station_file("move.suc");
  read_phone(frame, path);
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;

  // Another phone, every item blank.
  st.ui_codes[1] = "00000";
  st.welcome_text.clear();
  st.welcome_bitmap.assign(504, 0);
  st.alarm_state = 1, st.alarm_t1 = 0, st.alarm_t2 = 0;
  st.groups.clear();
  st.speed_keys.clear();
  for (auto& [key, value] : st.ui_settings) value = 0;
  for (auto& [location, entry] : st.scm[kMs]) entry = {"", "", 255};
  st.scm[kVoiceBox] = {{0, {"", "", 0}}};
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_SUC_FILE, path);
    d.click(1009);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_EQ(st.ui_codes[1], first.ui_codes.at(1));
  EXPECT_EQ(st.welcome_text, first.welcome_text);
  EXPECT_EQ(st.welcome_bitmap, first.welcome_bitmap);
  EXPECT_EQ(std::make_tuple(st.alarm_state, st.alarm_t1, st.alarm_t2),
            std::make_tuple(first.alarm_state, first.alarm_t1, first.alarm_t2));
  ASSERT_EQ(st.groups.size(), first.groups.size());
  for (const auto& [index, group] : first.groups) {
    EXPECT_EQ(st.groups[index].name, group.name) << int(index);
    EXPECT_EQ(std::make_pair(st.groups[index].x, st.groups[index].y), std::make_pair(group.x, group.y));
    EXPECT_EQ(st.groups[index].logo, group.logo) << int(index);
  }
  EXPECT_EQ(st.speed_keys, first.speed_keys);
  EXPECT_EQ(st.ui_settings, first.ui_settings);
  EXPECT_EQ(st.scm[kMs], first.scm.at(kMs));
  EXPECT_EQ(st.scm[kVoiceBox], first.scm.at(kVoiceBox));
}

// Write Phone sends the file's settings and nothing of a phone read before
// in the same dialog: a file with fewer menu records and an empty wake-up
// message leaves the second phone as the file alone would.
TEST_F(SucStation, WritePhoneSendsNothingOfThePhoneReadBefore) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The customer's file: two menu records and no wake-up message.
  const std::string customer = station_file("customer.suc");
  for (auto& [key, value] : phone->st.ui_settings) value = 0x11;
  read_phone(frame, customer);
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  ASSERT_NE(value(customer, "UserSettings", "Menu2"), "<none>");
  for (int i = 2; value(customer, "UserSettings", ("Menu" + std::to_string(i)).c_str()) != "<none>"; ++i)
    WritePrivateProfileString("UserSettings", ("Menu" + std::to_string(i)).c_str(), nullptr, customer.c_str());
  WritePrivateProfileString("UserSettings", "WakeupMessage", "", customer.c_str());
  auto another_phone = [&] {
    for (auto& [key, value] : phone->st.ui_settings) value = 0;
    phone->st.welcome_text = "Other";
  };
  auto write_customer = [&](vtest::DialogDriver& d) {
    another_phone();
    d.type(IDC_SUC_FILE, customer);
    d.click(1009);
  };

  // The file alone, in a dialog of its own.
  another_phone();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    write_customer(d);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  const auto settings = phone->st.ui_settings;
  EXPECT_EQ(phone->st.welcome_text, "");
  EXPECT_EQ(settings.at({0, 0}), 0x11);
  EXPECT_EQ(settings.at({0, 2}), 0) << "a record the file does not hold";

  // The same after another phone was read in the dialog.
  for (auto& [key, value] : phone->st.ui_settings) value = BYTE(0x40 + key.first * 16 + key.second);
  phone->st.welcome_text = "Hello";
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_SUC_FILE, station_file("first.suc"));
    d.click(1010);
    write_customer(d);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_EQ(phone->st.welcome_text, "");
  EXPECT_EQ(phone->st.ui_settings, settings);
}

// Read Phone replaces the .suc file whole; one cut short leaves it.
TEST_F(SucStation, ReadPhoneReplacesTheFileWhole) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  read_phone(frame, station_file("expected.suc"));
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  const std::string expected = vtest::read_bytes(station_file("expected.suc"));
  vtest::expect_whole_save({
      plat::path::station_dir(),
      "cust.suc",
      expected,
      expected.substr(0, expected.find("[SCM]")) + "Menu900=1,2,3\r\n[SCM]\r\n1=Eve,1;1\r\n2=Eve,2;1\r\n"
          "3=Eve,3;1\r\n4=Eve,4;1\r\n5=Eve,5;1\r\n",
      "[ProductProfileSettings]\r\nLanguage......: =1\r\n",
      [&](bool cut) {
        const std::size_t before = ui_.boxes().size();
        // The list settings that cannot be written, and the read prompt.
        read_phone(frame, station_file("cust.suc"), cut ? 1 : 0);
        return ui_.boxes().size() == before;
      },
  });
}

// A phone that stops answering half-way through its short code memory
// leaves the earlier file set as it was.
TEST_F(SucStation, ReadPhoneCutShortLeavesTheEarlierFiles) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("cust.suc");
  const FileSet before = first_set_then_another_phone(frame, path);
  ASSERT_TRUE(ui_.boxes().empty());

  // The other phone is silent from its second entry on.
  phone->st.scm[kMs][1] = {"111", "Eve", 1};
  phone->answer_wrongly(3, -1, 1, [](std::vector<BYTE>&) {}, 1);  // the first entry as it is
  phone->stay_silent(3, -1, 1);
  read_phone(frame, path, 1);
  phone->clear_faults();
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to read data from phone.", 0), 0u) << ui_.boxes()[0].text;
  EXPECT_EQ(ui_.boxes()[0].text.find("PCI OK"), std::string::npos) << "the entry's status is told";
  EXPECT_EQ(cust_files(), before);
}

// A .suc file that cannot be written whole (a full disk) leaves the whole
// set as it was: the picture and the list settings written before it go
// back too.
TEST_F(SucStation, ReadPhoneThatCannotWriteTheFileLeavesTheSet) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("cust.suc");
  read_phone(frame, path);
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  const std::string suc = vtest::read_bytes(path);
  const std::string bmp = vtest::read_bytes(station_file("cust.BMP"));
  const std::string bin = vtest::read_bytes(station_file("cust.BIN"));
  ASSERT_GT(suc.size(), bmp.size());
  ASSERT_GT(suc.size(), bin.size());

  // Another phone with another picture; room for everything but the .suc.
  phone->st.ui_codes[1] = "99999";
  phone->st.welcome_w = 168;
  phone->st.welcome_h = 24;
  phone->st.welcome_bitmap.assign(504, 0x5A);
  {
    FileSizeLimit full_disk(suc.size() - 1);
    read_phone(frame, path, 1);
  }
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(vtest::read_bytes(path), suc);
  EXPECT_EQ(vtest::read_bytes(station_file("cust.BMP")), bmp);
  EXPECT_EQ(vtest::read_bytes(station_file("cust.BIN")), bin);
  const auto names = vtest::names_in(plat::path::station_dir());
  for (const auto& name : names) EXPECT_NE(name.rfind(".cust", 0), 0u) << "a temporary left behind: " << name;
}

// A graphic that cannot be saved leaves the whole earlier set: the .suc
// and .BIN of another phone never stand beside the graphic saved before.
TEST_F(SucStation, ReadPhoneThatCannotSaveTheGraphicLeavesTheSet) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.ui_settings.clear();  // a short .suc file
  const std::string path = station_file("cust.suc");
  const FileSet before = first_set_then_another_phone(frame, path);
  ASSERT_TRUE(ui_.boxes().empty());

  // The other phone's graphic; room for the list settings and the .suc, not
  // the graphic.
  phone->st.welcome_w = 168;
  phone->st.welcome_h = 24;
  phone->st.welcome_bitmap.assign(504, 0x5A);
  ASSERT_LT(before.bin.size(), before.bmp.size());
  ASSERT_LT(before.suc.size() + 20, before.bmp.size());
  {
    FileSizeLimit no_room_for_the_graphic(before.bmp.size() - 1);
    read_phone(frame, path, 2);
  }
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[0].text, "Failed to save BMP file.");
  EXPECT_EQ(ui_.boxes()[1].text.rfind("Failed to read data from phone.", 0), 0u) << ui_.boxes()[1].text;
  EXPECT_EQ(cust_files(), before);
}

using vtest::progress_window;

// What a technician does while the read is under way: the action runs once,
// `after` requests into the read, and the requests the phone had then are
// kept.
class DuringRead {
 public:
  DuringRead(std::size_t after, std::function<void(HWND progress)> action)
      : during_(
            [this, after] {
              if (!first_) first_ = phone->requests().size() + 1;
              return phone->requests().size() >= first_ + after;
            },
            [this, action](HWND progress) {
              at_ = phone->requests().size();
              action(progress);
            }) {}
  bool done() const { return during_.done(); }
  std::size_t requests_then() const { return at_; }

 private:
  std::size_t first_ = 0, at_ = 0;
  vtest::DuringProgress during_;
};

// Cancel in "Reading User Settings from ME..." ends the read at the phone's
// next request: the earlier file set stays byte for byte and the technician
// is told the read did not happen.
TEST_F(SucStation, CancelEndsTheReadAtTheNextRequestAndKeepsTheFiles) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("cust.suc");
  const std::size_t whole_read = requests_of_a_read(frame, path);
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  const FileSet before = cust_files();

  // Another phone; Cancel pressed a few requests into its read.
  phone->st.ui_codes[1] = "99999";
  phone->st.welcome_text = "Other";
  phone->clear_requests();
  std::string shown;
  {
    DuringRead cancel(5, [&](HWND progress) {
      char text[128] = {};
      GetDlgItemText(progress, 1031, text, sizeof text);
      shown = text;
      EXPECT_TRUE(vtest::DialogDriver(progress).png(shot("kp31xen_suc_reading.png")));
      plat::win::post_click(GetDlgItem(progress, IDCANCEL));
    });
    read_phone(frame, path, 1);
    ASSERT_TRUE(cancel.done());
    EXPECT_LE(phone->requests().size(), cancel.requests_then() + 1) << "sent after Cancel";
    EXPECT_LT(phone->requests().size(), whole_read);
  }
  EXPECT_EQ(shown, "Reading User Settings from ME...");
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Failed to read data from phone.");
  EXPECT_EQ(cust_files(), before);
  EXPECT_EQ(progress_window(), nullptr);

  // The next read runs whole again.
  read_phone(frame, path);
  EXPECT_EQ(value(path, "UserSettings", "SecurityId"), "99999");
}

// Cancel during Write Phone stops it between two entries: the entries sent
// before it hold the file's values, the rest of the phone (the later entries,
// the security code, the wake-up note) keeps what it had.
TEST_F(SucStation, CancelStopsTheWriteBetweenEntries) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("cust.suc");
  read_phone(frame, path);
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  // Another phone.
  phone->st.ui_codes[1] = "99999";
  phone->st.welcome_text = "Other";
  for (auto& [location, entry] : phone->st.scm[kMs]) entry = {"111", "Eve", 1};
  phone->clear_requests();
  std::size_t sent_then = 0;
  {
    DuringRead cancel(2, [&](HWND progress) { plat::win::post_click(GetDlgItem(progress, IDCANCEL)); });
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(IDC_SUC_FILE, path);
      ui_.answer_box(IDOK);
      d.click(1009);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
    ASSERT_TRUE(cancel.done());
    sent_then = cancel.requests_then();
    EXPECT_LE(phone->requests().size(), sent_then + 1) << "sent after Cancel";
  }
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Failed to write some or all data to phone.");
  EXPECT_EQ(phone->st.scm[kMs][1], (Entry{"0401234567", "Anna", 7})) << "sent before Cancel";
  EXPECT_EQ(phone->st.scm[kMs][3], (Entry{"111", "Eve", 1}));
  EXPECT_EQ(phone->st.ui_codes[1], "99999");
  EXPECT_EQ(phone->st.welcome_text, "Other");
}

// A periodic scan posted before the read (the frame's timer posts it as a
// command) is taken by the progress window's message pumping in the middle
// of the read: it must not put its version query between the library's
// requests.
TEST_F(SucStation, AScanWaitingDuringTheReadNeverReachesThePhone) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("cust.suc");
  read_phone(frame, path);
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  const int versions_before = phone->version_requests();
  int versions_during = -1;
  {
    constexpr UINT kScanCommand = 0xE001;
    DuringRead scan(5, [&](HWND) { PostMessage(frame, WM_COMMAND, kScanCommand, 0); });
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(IDC_SUC_FILE, path);
      d.click(1010);
      versions_during = phone->version_requests();
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
    ASSERT_TRUE(scan.done());
  }
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_EQ(versions_during, versions_before) << "a version query went out in the middle of the read";
  EXPECT_EQ(value(path, "UserSettings", "SecurityId"), "12345");
}

// A click on Write Phone while the read is under way reaches a disabled
// dialog: it is dropped, and nothing is written to the phone afterwards.
TEST_F(SucStation, AClickOnWritePhoneDuringTheReadRunsNothing) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("cust.suc");
  const std::size_t whole_read = requests_of_a_read(frame, path);
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  phone->st.ui_codes[1] = "99999";
  phone->clear_requests();
  bool dialog_enabled = true;
  {
    DuringRead click(5, [&](HWND progress) {
      HWND dialog = nullptr;
      for (HWND h : plat::win::top_level_windows())
        if (h != progress && IsWindowVisible(h) && GetDlgItem(h, 1009)) dialog = h;
      dialog_enabled = IsWindowEnabled(dialog);
      plat::win::post_click(GetDlgItem(dialog, 1009));
    });
    read_phone(frame, path);
    ASSERT_TRUE(click.done());
  }
  EXPECT_FALSE(dialog_enabled) << "the dialog takes no input while the phone works";
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_EQ(value(path, "UserSettings", "SecurityId"), "99999");
  EXPECT_EQ(phone->requests().size(), whole_read) << "the read only, no write after it";
}

// Files a customer brings: what is missing or malformed stops the transfer
// and Write Phone says so.
struct BadSucRow {
  const char* name;
  const char* suc;
  int boxes = 2;
  // The graphic and list settings beside it are a phone's own.
  bool good_companions = false;
};

class SucBadFile : public SucStation, public ::testing::WithParamInterface<BadSucRow> {};

TEST_P(SucBadFile, StopsBeforeTheShortCodeMemoryAndSaysSo) {
  HWND frame = start_with_settings();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("bad.suc");
  if (GetParam().good_companions) {
    read_phone(frame, path);
    ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  } else {
    std::ofstream(station_file("bad.BIN")) << "";
    std::ofstream(station_file("bad.BMP")) << "BM not a picture";
  }
  std::ofstream(path) << GetParam().suc;
  const auto before = phone->st.scm;
  const auto settings = phone->st.ui_settings;
  const BYTE alarm = phone->st.alarm_state;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_SUC_FILE, path);
    for (int i = 0; i < GetParam().boxes; ++i) ui_.answer_box(IDOK);
    d.click(1009);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  ASSERT_FALSE(ui_.boxes().empty());
  EXPECT_EQ(ui_.boxes().back().text, "Failed to write some or all data to phone.");
  if (GetParam().good_companions) {
    ASSERT_EQ(ui_.boxes().size(), 2u);
    EXPECT_EQ(ui_.boxes()[0].text.rfind("Invalid file format", 0), 0u) << ui_.boxes()[0].text;
  }
  EXPECT_EQ(phone->st.scm[kMs], before.at(kMs));
  // Nothing of the file reaches the phone: not its security code, not its
  // wake-up text.
  EXPECT_EQ(phone->st.ui_codes[1], "12345");
  EXPECT_EQ(phone->st.welcome_text, "Hello");
  EXPECT_EQ(phone->st.ui_settings, settings);
  EXPECT_EQ(phone->st.alarm_state, alarm);
  EXPECT_EQ(phone->st.scm[kVoiceBox], before.at(kVoiceBox));
}

INSTANTIATE_TEST_SUITE_P(Files, SucBadFile,
                         ::testing::Values(BadSucRow{"NoSecurityId", "[UserSettings]\nWakeupMessage=x\n[SCM]\n1=A,1;1\n"},
                                           BadSucRow{"BadGraphic", "[UserSettings]\nSecurityId=1\nWakeupMessage=x\n[SCM]\n1=A,1;1\n"},
                                           BadSucRow{"BadEntry", "[UserSettings]\nSecurityId=1\nWakeupMessage=x\n[SCM]\n1=A,1;1\n2=no comma\n"},
                                           BadSucRow{"SecurityCodeWithALetter",
                                                     "[UserSettings]\nSecurityId=12a45\nWakeupMessage=x\n[SCM]\n1=A,1;1\n",
                                                     2, true},
                                           BadSucRow{"MenuValuePastAByte",
                                                     "[UserSettings]\nSecurityId=1\nWakeupMessage=x\nMenu0=0,300,1\n"
                                                     "[SCM]\n1=A,1;1\n",
                                                     2, true},
                                           BadSucRow{"NegativeMenuValue",
                                                     "[UserSettings]\nSecurityId=1\nWakeupMessage=x\nMenu0=0,1,-1\n"
                                                     "[SCM]\n1=A,1;1\n",
                                                     2, true},
                                           BadSucRow{"VoiceMailboxTypePastAByte",
                                                     "[UserSettings]\nSecurityId=1\nWakeupMessage=x\n"
                                                     "VoiceMailBox=0401,256,Voice\n[SCM]\n1=A,1;1\n",
                                                     2, true},
                                           BadSucRow{"AlarmHourPastAByte",
                                                     "[UserSettings]\nSecurityId=1\nWakeupMessage=x\nAlarm=1\n"
                                                     "AlarmHour=263\nAlarmMinute=0\n[SCM]\n1=A,1;1\n",
                                                     2, true},
                                           // A byte, but no time of day.
                                           BadSucRow{"AlarmHour24",
                                                     "[UserSettings]\nSecurityId=1\nWakeupMessage=x\nAlarm=1\n"
                                                     "AlarmHour=24\nAlarmMinute=0\n[SCM]\n1=A,1;1\n",
                                                     2, true},
                                           BadSucRow{"AlarmHour255",
                                                     "[UserSettings]\nSecurityId=1\nWakeupMessage=x\nAlarm=1\n"
                                                     "AlarmHour=255\nAlarmMinute=0\n[SCM]\n1=A,1;1\n",
                                                     2, true},
                                           BadSucRow{"AlarmMinute60",
                                                     "[UserSettings]\nSecurityId=1\nWakeupMessage=x\nAlarm=1\n"
                                                     "AlarmHour=23\nAlarmMinute=60\n[SCM]\n1=A,1;1\n",
                                                     2, true},
                                           BadSucRow{"AlarmMinute255",
                                                     "[UserSettings]\nSecurityId=1\nWakeupMessage=x\nAlarm=1\n"
                                                     "AlarmHour=0\nAlarmMinute=255\n[SCM]\n1=A,1;1\n",
                                                     2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
