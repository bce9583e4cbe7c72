// The station tests both libraries built from these sources run alike, as
// suites over a library's record: its traits, the simulated phone its
// station runs with, and what the library says of itself. Each library's
// test binary includes this in one file and instantiates the suites with
// its own record.
#pragma once

#include "resource.h"
#include "station_fixture.h"
#include "traits.h"
#include "untouched_dialogs.h"

#include <support/export_table.h>
#include <app/phone_interface.h>

#include <plat/window.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace library_station {

// A command whose dialog opens over the phone as it comes to the bench,
// with no error; `answer` answers the one box before the dialog (0: none).
struct OpenRow {
  const char* name;
  UINT command;
  const char* caption;
  UINT answer;
  // The library whose station runs the row (its file name), or null: both.
  const char* only_for;
};

inline const OpenRow kOpenRows[] = {
    {"NetworkSettings", ID_NETWORK_SETTINGS, "Network Settings", 0, "RPAB34EN.DLL"},
    {"ServiceNumbers", ID_SERVICE_NUMBERS, "Service Numbers", 0, "RPAB34EN.DLL"},
    // The voltage prompt, declined.
    {"BatteryAd", ID_BATTERY_AD, "A/D Converter Calibrations", IDNO, "RPAB34EN.DLL"},
    {"ChargerAd", ID_CHARGER_AD, "A/D Converter Calibrations", IDNO, "RPAB34EN.DLL"},
    // The dialogs the fourth family shares unchanged.
    {"Audio", ID_AUDIO, "Audio Tests", 0, "RPAB67EN.DLL"},
    {"Display", ID_DISPLAY, "Display Tests", 0, "RPAB67EN.DLL"},
    {"CallSimulation", ID_CALL_SIMULATION, "Call Simulation", 0, "RPAB67EN.DLL"},
    {"RssiReading", ID_RSSI_READING, "RSSI Reading", 0, "RPAB67EN.DLL"},
    {"Warranty", ID_WARRANTY_STATE, "Warranty State", 0, "RPAB67EN.DLL"},
    {"DefaultValues", ID_DEFAULT_VALUES, "Default Settings", 0, "RPAB67EN.DLL"},
    {"StartUpSelfTests", ID_STARTUP_SELF_TESTS, "MCU Start Up Self-tests", 0, "RPAB67EN.DLL"},
    {"NoiseSensitivity", ID_NOISE_SENSITIVITY, "Noise Sensitivity", IDOK, "RPAB67EN.DLL"},
    {"LcdDisplay", ID_LCD_DISPLAY, "LCD Display Tuning", 0, "RPAB67EN.DLL"},
    {"LcdAd", ID_LCD_AD, "LCD ADC Calibration", 0, "RPAB67EN.DLL"},
};

// One library as its station tests see it.
struct Library {
  const rpab34en::UiTraits& traits;
  // The simulated phone's line and its type as the scan names it.
  const char* line;
  const char* phone_type;
  // The menu the initialisation installs for that phone.
  WORD menu;
  const char* description;
  // The functionality library the pair loads, by file and by name.
  const char* fn_file;
  const char* fn_name;
  // Menu items the project's menu holds, and items it leaves out.
  std::vector<UINT> items;
  std::vector<UINT> absent_items;
  // The settings dialogs opened and left with OK: the project whose menu
  // holds them (its line arguments), and the dialogs the library has not.
  const char* settings_line_args;
  std::vector<UINT> settings_absent;
  // The menus the initialisation chooses for the LCD projects and for the
  // others, and the items only the LCD projects' menu holds.
  WORD lcd_menu;
  WORD other_menu;
  std::vector<UINT> lcd_items;
};

inline std::string module_name(const char* file) {
  const std::string name = file;
  return name.substr(0, name.find('.'));
}

class LibraryStation : public FilesStation, public ::testing::WithParamInterface<const Library*> {
 protected:
  void Prepare() override {
    line_ = GetParam()->line;
    FilesStation::Prepare();
  }
  const rpab34en::UiTraits& traits() const { return GetParam()->traits; }
  WORD menu() const { return GetParam()->menu; }
};

TEST_P(LibraryStation, LoadsThePairAndInstallsTheMenuOfItsProject) {
  const Library& lib = *GetParam();
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), lib.phone_type);
  EXPECT_EQ(app_->GetPhoneInterface()->GetUIInterfaceVersion(), 30);
  char text[128] = {};
  app_->GetPhoneInterface()->Procs().READUIDLLDESCRIPTION(text, 127);
  EXPECT_STREQ(text, lib.description);
  app_->GetPhoneInterface()->Procs().READUIDLLVERSION(text, 127);
  EXPECT_STREQ(text, lib.traits.version);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), menu());
  for (UINT item : lib.items) EXPECT_TRUE(has_item(frame, item)) << item;
  for (UINT absent : lib.absent_items) EXPECT_FALSE(has_item(frame, absent)) << absent;
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  std::string shot_name = module_name(lib.traits.file_name);
  for (char& c : shot_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(plat::win::save_png(frame, shot(shot_name + "_frame.png")));
}

// Both libraries' entries by name and by ordinal; neither has an
// interface-version entry.
TEST_P(LibraryStation, ExportTablesByNameAndByOrdinal) {
  const Library& lib = *GetParam();
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  vardo_test::expect_export_table(GetModuleHandle(lib.traits.file_name), vardo_test::ui_exports(3, 4, 5, 6, 7, 9, 10, 12),
                                  module_name(lib.traits.file_name).c_str());
  vardo_test::expect_export_table(GetModuleHandle(lib.fn_file), vardo_test::fn_frame_exports(), lib.fn_name);
}

// A failed change to normal mode is said under the library's name; the
// menu of the phone's project is still set and the main program told.
TEST_P(LibraryStation, AFailedNormalModeSaysSoUnderTheLibrarysNameAndStillSetsTheMenu) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->stay_silent();
  ui_.answer_box(IDOK);
  SendMessage(app_->GetUIWindow(), WM_COMMAND, ID_INIT_NORMAL_MODE, 0);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].caption, traits().file_name);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("WinVardo\r\n\r\nReason:\r\n- ", 0), 0u) << ui_.boxes()[0].text;
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), menu());
}

// A row of a table over both libraries, for the library whose station runs it.
template <typename Row>
struct Case {
  const Library* library;
  Row row;
};

template <typename Row>
void PrintTo(const Case<Row>& c, std::ostream* os) {
  *os << c.row.name;
}

// The rows the library's station runs: those for both libraries and those
// for it alone.
template <typename Row, std::size_t N>
std::vector<Case<Row>> cases_for(const Library& lib, const Row (&rows)[N]) {
  std::vector<Case<Row>> cases;
  for (const Row& row : rows)
    if (!row.only_for || std::strcmp(row.only_for, lib.traits.file_name) == 0) cases.push_back({&lib, row});
  return cases;
}

// The station with the library's phone, its line arguments the row's.
template <typename Row>
class LibraryCase : public FilesStation, public ::testing::WithParamInterface<Case<Row>> {
 protected:
  void Prepare() override {
    line_ = library().line;
    line_args_ = line_args();
    FilesStation::Prepare();
  }
  virtual std::string line_args() const { return ""; }
  const Library& library() const { return *this->GetParam().library; }
  const Row& row() const { return this->GetParam().row; }
};

class LibraryDialogs : public LibraryCase<OpenRow> {};

TEST_P(LibraryDialogs, OpenOverThePhoneWithoutAnError) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  if (row().answer) ui_.answer_box(row().answer);
  EXPECT_EQ(cancelled_caption(frame, row().command), row().caption);
  EXPECT_EQ(ui_.pending(), 0u);
  for (const auto& b : ui_.boxes()) EXPECT_EQ(b.text.find("Failed to"), std::string::npos) << b.text;
}

// The menu the initialisation chooses by the phone's hardware project.
struct ProjectRow {
  const char* name;
  int project;
  bool lcd;  // the LCD items are there, the service numbers are not
  const char* only_for;
};

inline const ProjectRow kProjectRows[] = {
    {"Project32", 32, false, nullptr},
    {"Project33", 33, true, nullptr},
    {"Project41", 41, false, nullptr},
    {"Project42", 42, true, "RPAB67EN.DLL"},
    {"Project43", 43, true, "RPAB67EN.DLL"},
};

class LibraryProjects : public LibraryCase<ProjectRow> {
 protected:
  std::string line_args() const override { return ",project=" + std::to_string(row().project); }
};

TEST_P(LibraryProjects, ChooseTheMenuOfTheProject) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), row().lcd ? library().lcd_menu : library().other_menu);
  for (UINT item : library().lcd_items) EXPECT_EQ(has_item(frame, item), row().lcd) << item;
  EXPECT_EQ(has_item(frame, ID_SERVICE_NUMBERS), !row().lcd);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// The settings dialogs the library has, on the project whose menu holds them.
inline std::vector<Case<untouched::Row>> untouched_cases(const Library& lib) {
  std::vector<Case<untouched::Row>> cases;
  const auto& absent = lib.settings_absent;
  for (const untouched::Row& row : untouched::kRows)
    if (std::find(absent.begin(), absent.end(), row.command) == absent.end()) cases.push_back({&lib, row});
  return cases;
}

class LibraryUntouched : public LibraryCase<untouched::Row> {
 protected:
  std::string line_args() const override { return library().settings_line_args; }
};

TEST_P(LibraryUntouched, OkWritesNothing) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  untouched::open_and_ok(ui_, frame, row());
}

}  // namespace library_station

// Instantiates the suites for one library's record.
#define LIBRARY_STATION_TESTS(prefix, library)                                                                 \
  namespace library_station {                                                                                 \
  INSTANTIATE_TEST_SUITE_P(prefix, LibraryStation, ::testing::Values(&(library)));                            \
  INSTANTIATE_TEST_SUITE_P(prefix, LibraryDialogs, ::testing::ValuesIn(cases_for(library, kOpenRows)),                  \
                           [](const auto& info) { return std::string(info.param.row.name); });                \
  INSTANTIATE_TEST_SUITE_P(prefix, LibraryProjects, ::testing::ValuesIn(cases_for(library, kProjectRows)),             \
                           [](const auto& info) { return std::string(info.param.row.name); });                \
  INSTANTIATE_TEST_SUITE_P(prefix, LibraryUntouched, ::testing::ValuesIn(untouched_cases(library)),           \
                           [](const auto& info) { return std::string(info.param.row.name); });                \
  }
