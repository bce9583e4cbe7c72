// RPAB34EN in the running station: the program scans the simulated
// second-family phone on the phone bus of COM1, loads RPAB34 and RPAB34EN,
// installs the library's menu, and the commands' dialogs reach the phone.
#include "resource.h"
#include "library_station.h"
#include "station_fixture.h"

#include <app/application.h>
#include <app/phone_interface.h>
#include <support/defaults_save.h>
#include <support/missing_defaults.h>
#include <support/station_setup.h>

#include <sim/args.h>
#include <sim/phonebus.h>
#include <sim/rpab34_phone.h>

#include <rpab34/main.h>
#include <fncore/state.h>

#include <plat/line.h>
#include <plat/profile.h>
#include <plat/resource.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// The plain station: the shared fixture without line arguments.
class Rpab34enStation : public FilesStation {};

// The library under the suites both libraries run: an RPA-3, a project 32
// phone, on the library's own menu.
const library_station::Library kRpab34en = {
    .traits = rpab34en::kRpab34enTraits,
    .line = "rpab34enfiles",
    .phone_type = "RPA-3",
    .menu = IDR_MENU_PHONE,
    .description = "RPA-3 Service User Interface DLL\nVersion 3.30 (Oct 20 1997)",
    .fn_file = "RPAB34.DLL",
    .fn_name = "RPAB34",
    .items = {ID_TX_POWER, ID_SELF_TESTS},
    .absent_items = {ID_LCD_AD},
    .settings_line_args = "",
    .settings_absent = {},
    .lcd_menu = IDR_MENU_PHONE_33,
    .other_menu = IDR_MENU_PHONE,
    .lcd_items = {ID_LCD_AD, ID_SHORT_CODE_MEMORY},
};

// The library's key tables: 3 holds what an initialised phone adds (normal
// and local mode, Alt+F4 to leave), 2 only the keys both share.
struct KeyRow {
  const char* name;
  // The flags must match exactly, so 0 stands for a plain character code without the virtual-key
  // flag.
  BYTE flags;
  WORD key;
  int in_2, in_3;  // the command in table 2 and in table 3; -1: none
};

// Returns the command bound to the key in the given table, -1 when the table has no such entry and
// -2 when the library has no such table. The two differ so that a missing table cannot pass for a
// row that expects -1.
int key_command(HINSTANCE library, WORD table_id, BYTE flags, WORD key) {
  using namespace plat::res;
  const AccelTable* table = find_accel(library, MAKEINTRESOURCE(table_id));
  if (!table) return -2;
  constexpr BYTE kModifiers = kAccelVirtKey | kAccelShift | kAccelControl | kAccelAlt;
  for (WORD i = 0; i < table->count; ++i) {
    const Accel& a = table->entries[i];
    // Only the four modifier bits are compared, so another bit an entry may carry, such as
    // FNOINVERT, does not prevent a match. F5 and Shift+F5 share one key code and are told apart
    // here.
    if (a.key == key && (a.flags & kModifiers) == flags) return a.cmd;
  }
  return -1;
}

TEST_F(Rpab34enStation, KeyTablesAddTheInitialisedPhonesKeys) {
  using namespace plat::res;
  // Ctrl+R is held as a control character with no flags, 'R' - '@' = 82 - 64 = 18, while Ctrl+Z is
  // held as the virtual key Z with the control flag. A lookup in the other form would not find
  // either of them.
  const KeyRow rows[] = {
      {"F5", kAccelVirtKey, VK_F5, -1, ID_INIT_NORMAL_MODE},
      {"Shift+F5", kAccelVirtKey | kAccelShift, VK_F5, -1, ID_INIT_LOCAL_MODE},
      {"Alt+F4", kAccelVirtKey | kAccelAlt, VK_F4, -1, 57344},
      {"Ctrl+R", 0, 'R' - '@', 57362, 57362},
      {"F1", kAccelVirtKey, VK_F1, 57669, 57669},
      {"Shift+F1", kAccelVirtKey | kAccelShift, VK_F1, 57668, 57668},
      {"Shift+F6", kAccelVirtKey | kAccelShift, VK_F6, 57681, 57681},
      {"Ctrl+Z", kAccelVirtKey | kAccelControl, 'Z', 57643, 57643},
  };
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The tables are resources of the library's own module, so they can be looked up only once the
  // phone has been scanned and its library loaded.
  HINSTANCE library = app_->GetPhoneInterface()->GetUIModule();
  for (const KeyRow& r : rows) {
    EXPECT_EQ(key_command(library, 2, r.flags, r.key), r.in_2) << r.name;
    EXPECT_EQ(key_command(library, 3, r.flags, r.key), r.in_3) << r.name;
  }
}

TEST_F(Rpab34enStation, ShiftF5TakesTheRfDefaultsAndF5GoesBackToNormalMode) {
  // Channel 70 is written before the station starts and is looked for in the phone later, which
  // shows that Shift+F5 took the defaults from this section and not from somewhere else.
  WritePrivateProfileString("RPA-3RF", "Channel", "70", ".\\vardo.ini");
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  EXPECT_EQ(phone->st.mode, 1);
  plat::win::post_key(frame, VK_F5, true);
  // The key is only posted, so nothing happens until the message queue is pumped. Several rounds
  // leave room for messages that are posted while the first ones are handled.
  for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
  EXPECT_EQ(phone->st.mode, 2);
  EXPECT_EQ(phone->st.rx_channel, 70) << "the channel of the phone's RF section";
  plat::win::post_key(frame, VK_F5);
  for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
  EXPECT_EQ(phone->st.mode, 1);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_PHONE);
  // GoogleTest evaluates the streamed text only when the check fails, and then there is a first
  // box to index.
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

TEST_F(Rpab34enStation, TxPowerTuningStepsALevelAndSavesTheTableToThePhone) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Copies every memory block whose key starts with 1. The lambda is called before and after the
  // tuning, and the copies are compared as a whole, so any changed byte or added block counts as a
  // saved table.
  const auto bank1 = [] {
    std::vector<std::vector<BYTE>> blocks;
    for (const auto& [key, bytes] : phone->st.memory)
      if (std::get<0>(key) == 1) blocks.push_back(bytes);
    return blocks;
  };
  const auto before = bank1();
  std::string line_before, line_after;
  // Two handlers are queued, and they run in the order of the dialogs: first the choice of the
  // starting values, then the tuning dialog that its OK opens.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Start Tuning");
    EXPECT_EQ(d.count(IDC_TX_LIST), 3);
    EXPECT_EQ(d.item_text(IDC_TX_LIST, 1), "EEPROM Values");
    EXPECT_TRUE(d.png(shot("rpab34en_tx_power_start.png")));
    // The values the library holds (the phone's memory holds no tuned table yet).
    d.choose(IDC_TX_LIST, 0);
    d.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "TX Power Tuning");
    EXPECT_EQ(phone->st.mode, 2) << "local mode before the tuning starts";
    EXPECT_EQ(d.text(IDC_TX_HEADER), "Level     Coefficient   Target");
    const int count = d.count(IDC_TX_LIST);
    ASSERT_GT(count, 2);
    EXPECT_EQ(d.item_text(IDC_TX_LIST, count - 2).rfind("BASE\t", 0), 0u) << d.item_text(IDC_TX_LIST, count - 2);
    EXPECT_EQ(d.item_text(IDC_TX_LIST, count - 1).rfind("TEST\t", 0), 0u);
    d.choose(IDC_TX_LIST, 0);
    line_before = d.item_text(IDC_TX_LIST, 0);
    // With the factor 1.0073 that is noted for the TEST line, a coefficient of 0.060 would still
    // read 0.060 after one step (0.0604) but 0.061 after two (0.0609).
    d.click(IDC_TX_PLUS);
    d.click(IDC_TX_PLUS);
    line_after = d.item_text(IDC_TX_LIST, 0);
    EXPECT_EQ(d.selection(IDC_TX_LIST), 0);
    EXPECT_TRUE(d.png(shot("rpab34en_tx_power.png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_TX_POWER));
  // Both texts stay empty if the tuning dialog never opens, so this check fails in that case as
  // well.
  EXPECT_NE(line_after, line_before) << "the stepped level shows its new coefficient";
  EXPECT_NE(bank1(), before) << "the saved table is in the phone's memory";
  // An unexpected message box fails the test and shows its text. The tests that expect no box end
  // in the same way.
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

// The TEST line shows the test level's own value (the second reference,
// 0.166 by default), a step changes it there, and the line stays selected;
// the phone's power level is never set to the test level.
TEST_F(Rpab34enStation, TxPowerTestLineShowsAndStepsItsOwnValue) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::string test_before, test_after, base_after;
  int selected = -1, count = 0;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(IDC_TX_LIST, 0);  // the values the library holds
    d.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The count is kept because TEST is found as the last line and BASE as the one before it,
    // whatever number of levels the list has.
    count = d.count(IDC_TX_LIST);
    test_before = d.item_text(IDC_TX_LIST, count - 1);
    d.choose(IDC_TX_LIST, count - 1);
    d.click(IDC_TX_PLUS);
    test_after = d.item_text(IDC_TX_LIST, count - 1);
    base_after = d.item_text(IDC_TX_LIST, count - 2);
    selected = d.selection(IDC_TX_LIST);
    // The dialog is left with Cancel, so this test looks only at what the list shows and not at a
    // saved table.
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_TX_POWER));
  EXPECT_EQ(test_before, "TEST\t0.166");
  EXPECT_EQ(test_after, "TEST\t0.167");  // 0.166 x 1.0073
  // The step was made on the TEST line, so BASE has to keep its own 0.151. A step that landed on
  // the neighbouring line would show here.
  EXPECT_EQ(base_after.rfind("BASE\t0.151", 0), 0u) << base_after;
  EXPECT_EQ(selected, count - 1);
  // 21 is the number of the test level. It is compared once, after the dialog has closed.
  EXPECT_NE(phone->st.tx_level, 21);
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

// The list's columns stand at one position whatever the level: the
// coefficient of BASE, TEST, one- and two-digit levels, tuned or derived, and
// the target of every level that shows one.
TEST_F(Rpab34enStation, TxPowerCoefficientAndTargetColumnsLineUp) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  struct Row {
    const char* level;
    bool target;
  };
  // The flag says whether the level shows a target power. The rows mix BASE, TEST, one-digit and
  // two-digit levels because the width of the first field is what could push the later columns out
  // of line.
  const Row rows[] = {{"BASE", true}, {"5", true},  {"6", false}, {"9", false},   {"10", false},
                      {"13", true},   {"14", false}, {"15", true}, {"TEST", false}};
  // Where each field of each level's line starts on screen.
  std::map<std::string, std::vector<int>> x_of;
  std::map<std::string, std::string> line_of;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(IDC_TX_LIST, 0);
    d.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    const HWND list = d.item(IDC_TX_LIST);
    for (int i = 0; i < d.count(IDC_TX_LIST); ++i) {
      const std::string line = d.item_text(IDC_TX_LIST, i);
      // The key is the text before the first blank or TAB, so a line that starts with "5" and a
      // TAB is filed under "5". The reference also creates the entry, so a level with no further
      // fields is still recorded as listed.
      std::vector<int>& xs = x_of[line.substr(0, line.find_first_of(" \t"))];
      // A field starts after a TAB or two blanks or more ("32.8 dBm" is one).
      for (std::size_t at = 1; at < line.size(); ++at) {
        // The test for at >= 2 comes first because at is unsigned, and at - 2 would wrap round at
        // position 1. In "32.8 dBm" the d has a single blank before it, so the unit does not count
        // as a new field.
        const bool gap = line[at - 1] == '\t' || (at >= 2 && line.compare(at - 2, 2, "  ") == 0);
        // Blanks inside a gap also follow a TAB or two blanks, so they are skipped here. A gap of
        // five blanks therefore gives one start, at the first character of the next field.
        if (gap && line[at] != ' ' && line[at] != '\t') xs.push_back(plat::win::list_text_x(list, i, at));
      }
      line_of[line.substr(0, line.find_first_of(" \t"))] = line;
    }
    // The headings stand over the level, coefficient and target columns.
    for (int i = 0; i < d.count(IDC_TX_LIST); ++i) {
      const std::string line = d.item_text(IDC_TX_LIST, i);
      // Level 5 shows both a coefficient and a target, so this one line has a column for each of
      // the three headings.
      if (line.rfind("5\t", 0) != 0) continue;
      // The first column is the start of the line, and the loop adds the character after each TAB.
      // In a line of the form 5, TAB, c, TAB, t these are characters 0, 2 and 4, measured as
      // positions on screen.
      std::vector<int> columns{plat::win::list_text_x(list, i, 0)};
      for (std::size_t at = line.find('\t'); at != std::string::npos; at = line.find('\t', at + 1))
        columns.push_back(plat::win::list_text_x(list, i, at + 1));
      EXPECT_TRUE(vtest::columns_under_heading(d.item(IDC_TX_HEADER), columns)) << line;
    }
    EXPECT_TRUE(d.png(shot("rpab34en_tx_power_columns.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_TX_POWER));
  // Level 5 is the reference for the rows below and must have both fields. The count is tested
  // first, since indexing the map with an absent key would insert an empty entry.
  ASSERT_TRUE(x_of.count("5") && x_of["5"].size() == 2) << "level 5 shows its coefficient and target power";
  const int coefficient = x_of["5"][0], target = x_of["5"][1];
  // If every position came back as 0, the comparisons below would all hold and prove nothing.
  EXPECT_GT(coefficient, 0);
  for (const Row& r : rows) {
    ASSERT_TRUE(x_of.count(r.level)) << "level " << r.level << " listed";
    const std::vector<int>& xs = x_of[r.level];
    // The number of fields is checked before they are indexed: xs[1] exists only in a row that
    // shows a target. The failure text gives the whole line as it was listed.
    ASSERT_EQ(xs.size(), r.target ? 2u : 1u) << "level " << r.level << ": " << line_of[r.level];
    EXPECT_EQ(xs[0], coefficient) << "coefficient of level " << r.level;
    if (r.target) EXPECT_EQ(xs[1], target) << "target of level " << r.level;
  }
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab34enStation, McuSelfTestsRunAllAndPutThePhoneBackInLocalMode) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.self_test_failures[1] = 1;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "MCU Self-tests");
    ASSERT_EQ(d.count(IDC_ST_LIST), 18);
    EXPECT_EQ(d.item_text(IDC_ST_LIST, 3), "4 MCU EEPROM Component Test..........:Not executable")
        << d.item_text(IDC_ST_LIST, 3);
    // The count is taken with the dialog already open, so runs made while it opened do not pass
    // for the work of the button.
    const std::size_t runs = phone->st.self_test_runs.size();
    d.click(IDC_ST_RUN_ALL);
    EXPECT_GT(phone->st.self_test_runs.size(), runs);
    EXPECT_EQ(phone->st.mode, 2) << "local mode again after the run";
    EXPECT_EQ(d.count(IDC_ST_LIST), 18);
    EXPECT_TRUE(d.png(shot("rpab34en_self_tests.png")));
    // Again with the same results: no line changes, the status line says
    // the tests ran.
    std::vector<std::string> lines;
    for (int i = 0; i < d.count(IDC_ST_LIST); ++i) lines.push_back(d.item_text(IDC_ST_LIST, i));
    // The first run may have left the same text on the status line. It is emptied so that the text
    // found afterwards can only come from the second run.
    app_->GetMainFrame()->SetStatusText(0, "");
    d.click(IDC_ST_RUN_ALL);
    for (int i = 0; i < d.count(IDC_ST_LIST); ++i) EXPECT_EQ(d.item_text(IDC_ST_LIST, i), lines[i]);
    EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0), "MCU Self-tests: All self-tests run; the results are shown.");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SELF_TESTS));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab34enStation, AdcReadingsShowTheValuesAndRssiReadingItsLevel) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The texts are copied out while the dialogs are open, because their controls are gone by the
  // time the menu choice returns.
  std::string adc, rssi;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "ADC Readings");
    adc = d.text(IDC_ADC_TEXT);
    EXPECT_TRUE(d.png(shot("rpab34en_adc_readings.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_ADC_READINGS));
  EXPECT_EQ(adc.rfind("Battery Voltage.........: ", 0), 0u) << adc;
  // The line has no project argument here, so the phone has the variant of its own family, and the
  // LCD line must be left out.
  EXPECT_EQ(adc.find("LCD Temperature"), std::string::npos) << "project 32 has no LCD";
  EXPECT_NE(adc.find("HOOK Info...............: "), std::string::npos) << adc;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "RSSI Reading");
    // The RSSI dialog shows its text in a control with the same id as the ADC dialog's, so the
    // caption check above is what tells the two apart.
    rssi = d.text(IDC_ADC_TEXT);
    EXPECT_TRUE(d.png(shot("rpab34en_rssi_reading.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RSSI_READING));
  EXPECT_EQ(rssi.rfind("RSSI Value = ", 0), 0u) << rssi;
  EXPECT_NE(rssi.find(" dBm\r\n"), std::string::npos) << rssi;
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab34enStation, AudioAndDisplayRadiosGoToThePhoneWhenClicked) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Audio Tests");
    EXPECT_EQ(d.checked(IDC_AUDIO_LOOP_OFF), 1u);
    // The requests to the phone are counted around a single click. The dialog is then left with
    // Cancel, which shows that the radio button acts at once and does not wait for a confirmation.
    const std::size_t before = phone->requests().size();
    d.click(IDC_AUDIO_LOOP_ON);
    EXPECT_GT(phone->requests().size(), before);
    EXPECT_EQ(d.checked(IDC_AUDIO_LOOP_ON), 1u);
    EXPECT_TRUE(d.png(shot("rpab34en_audio.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_AUDIO));
  bool during = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Display Tests");
    d.click(IDC_DISPLAY_PATTERN_2);
    // The phone's state is copied right after the click, while the dialog is still open. The check
    // after the menu choice does not depend on what closing the dialog does to the pattern.
    during = phone->st.display_test;
    EXPECT_TRUE(d.png(shot("rpab34en_display.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_DISPLAY));
  EXPECT_TRUE(during);
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab34enStation, CallSimulationKeepsItsDefaultsAndItsRanges) {
  // Only the Channel key is written. The dialog should show 40 from it, while the first monitoring
  // channel, which has no key, shows 60.
  WritePrivateProfileString("RPA-3CALLSIM", "Channel", "40", ".\\vardo.ini");
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Call Simulation");
    EXPECT_EQ(d.text(IDC_CALL_CHANNEL), "40") << "the channel of the phone's defaults";
    EXPECT_EQ(d.text(1021), "60");
    EXPECT_TRUE(d.png(shot("rpab34en_call_simulation.png")));
    // Control 1021 is the edit of the first monitoring channel: the 62 typed here is looked for
    // under MonChannel1 after Set Defaults.
    d.type(1021, "62");
    d.click(IDC_CALL_SET_DEFAULTS);
    // The answer is queued just before Apply, because the range message is modal and the click
    // does not return until it is answered.
    ui_.answer_box(IDOK);
    d.type(IDC_CALL_CHANNEL, "5000");
    d.click(IDC_CALL_APPLY);
    // The refused 5000 is replaced by a valid channel before the dialog is left.
    d.type(IDC_CALL_CHANNEL, "40");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_CALL_SIMULATION));
  EXPECT_EQ(GetPrivateProfileInt("RPA-3CALLSIM", "MonChannel1", 0, ".\\vardo.ini"), 62u);
  // The 5000 was typed after Set Defaults and refused by Apply, so the stored channel is still 40.
  EXPECT_EQ(GetPrivateProfileInt("RPA-3CALLSIM", "Channel", 0, ".\\vardo.ini"), 40u);
  // Exactly one box is expected, the one for 5000. Set Defaults and the valid values must not
  // raise any.
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Please enter an integer between", 0), 0u) << ui_.boxes()[0].text;
}

// Get Defaults: each key missing from the phone's CALLSIM section keeps the
// value the field had.
TEST_F(Rpab34enStation, CallSimulationKeepsTheCurrentValueOfEachMissingDefault) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Each row has a key and two values for it. No value occurs twice in the table, so one that ends
  // up in the wrong field cannot be taken for the right one.
  const std::vector<station_setup::DefaultKeyRow> rows = {
      {"Channel", "20", "30"},     {"MonChannel1", "21", "31"}, {"MonChannel2", "22", "32"},
      {"MonChannel3", "23", "33"}, {"MonChannel4", "24", "34"}, {"MonChannel5", "25", "35"},
      {"MonChannel6", "26", "36"}, {"PowerLevel", "7", "10"},
  };
  // Reads all eight fields under their key names, so that a change in a field other than the one
  // being tried is noticed too. The control ids do not follow the channel numbers: monitoring
  // channel 1 is 1021, while channels 2 to 6 are 1016 to 1020.
  auto shown = [](vtest::DialogDriver& d) -> std::map<std::string, std::string> {
    return {{"Channel", d.text(IDC_CALL_CHANNEL)}, {"MonChannel1", d.text(1021)}, {"MonChannel2", d.text(1016)},
            {"MonChannel3", d.text(1017)},         {"MonChannel4", d.text(1018)}, {"MonChannel5", d.text(1019)},
            {"MonChannel6", d.text(1020)},         {"PowerLevel", d.text(IDC_CALL_POWER_LEVEL)}};
  };
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    station_setup::expect_missing_keys_keep_the_value(d, IDC_CALL_GET_DEFAULTS, "RPA-3CALLSIM", rows, shown);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_CALL_SIMULATION));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

// Set Defaults stores each dialog's group of defaults whole or not at all.
TEST_F(Rpab34enStation, SetDefaultsStoresTheGroupWholeOrNotAtAll) {
  // Each row names a dialog's menu command, its section of VARDO.INI and the keys that belong
  // together. The PowerLevel key of the call simulation is not part of its group here.
  const station_setup::DefaultsGroup rows[] = {
      {"call simulation", ID_CALL_SIMULATION, "RPA-3CALLSIM", {"Channel", "MonChannel1", "MonChannel6"}},
      {"quick testing", ID_QUICK_TESTING, "RPA-3RF", {"Channel", "MonitoringChannel", "PowerLevel"}},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Both dialogs are driven through the same button id, IDC_CALL_SET_DEFAULTS, so a dialog added
  // to the rows needs its Set Defaults button under that id as well.
  for (const auto& row : rows)
    station_setup::expect_defaults_saved_whole(ui_, row, IDC_CALL_SET_DEFAULTS,
                                               [&](UINT command) { ASSERT_TRUE(vtest::choose_menu(frame, command)); });
}

// Defaults in VARDO.INI that the phone's band does not take are left out:
// the call starts on the phone's own value, and the dialog shows what the
// phone got.
TEST_F(Rpab34enStation, CallSimulationLeavesOutDefaultsOutOfRange) {
  // Where a value is refused, the dialog shows 60, which the first opening of each round put into
  // the phone's object. 65576 is 65536 + 40: cut to 16 bits it would be the valid channel 40, so
  // the range has to be checked before the value is narrowed.
  const struct {
    const char* name;
    const char* key;
    const char* value;
    const char* shown;  // in the key's edit
  } rows[] = {
      {"channel 124, the band's last", "Channel", "124", "124"},
      {"channel 125", "Channel", "125", "60"},
      {"channel 0", "Channel", "0", "60"},
      {"channel 65576 (40 in 16 bits)", "Channel", "65576", "60"},
      {"monitoring channel 1", "MonChannel1", "1", "1"},
      {"monitoring channel 200", "MonChannel1", "200", "60"},
      {"monitoring channel -1", "MonChannel1", "-1", "60"},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The monitoring channels of the last channel map the phone got (signal
  // processor message 15: channel c is bit (c - 1) mod 8 of map byte
  // 46 - (c - 1) div 8).
  auto monitored = [] {
    // Returns the channels of the newest map the phone got, or an empty set when it got none.
    std::set<int> channels;
    // The messages are walked from the newest to the oldest, because each opening of the dialog
    // adds to the list and only the last map shows what is monitored now.
    for (auto it = phone->st.dsp_messages.rbegin(); it != phone->st.dsp_messages.rend(); ++it) {
      // The map takes bytes 5 to 51 of the message, so it needs at least 52 bytes. The length is
      // tested first, which keeps the type byte and the map reads inside the message.
      if (it->size() < 52 || (*it)[2] != 15) continue;
      // The map's 47 bytes hold 47 x 8 = 376 channels, with the lowest channels in the last byte.
      // For channel 60, 59 div 8 is 7 and 59 mod 8 is 3, so it is bit 3 of message byte 5 + 46 - 7
      // = 44.
      for (int c = 1; c <= 376; ++c)
        if ((*it)[5 + 46 - (c - 1) / 8] & (1 << ((c - 1) % 8))) channels.insert(c);
      // Stops at the first map found. Going on would mix in channels of earlier calls.
      break;
    }
    return channels;
  };
  // The dialog opened on a default: what it showed.
  auto open_on = [&](const char* key, const char* value) {
    // A null key deletes the whole section, so the default under test is the only one the dialog
    // finds.
    WritePrivateProfileString("RPA-3CALLSIM", nullptr, nullptr, ".\\vardo.ini");
    WritePrivateProfileString("RPA-3CALLSIM", key, value, ".\\vardo.ini");
    const int edit = std::string(key) == "Channel" ? IDC_CALL_CHANNEL : 1021;
    std::string shown;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      shown = d.text(edit);
      d.click(IDCANCEL);
    });
    // EXPECT is used because the lambda returns a text, and ASSERT can only be used where the
    // function returns nothing. If the dialog does not open, the empty text that is returned fails
    // the comparison of the caller.
    EXPECT_TRUE(vtest::choose_menu(frame, ID_CALL_SIMULATION));
    return shown;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open_on(row.key, "60");  // the value the phone's object then holds
    // The boxes are counted after the opening on 60, so the comparison below concerns only the
    // opening on the row's value.
    const std::size_t boxes = ui_.boxes().size();
    EXPECT_EQ(open_on(row.key, row.value), row.shown);
    EXPECT_EQ(ui_.boxes().size(), boxes) << "the call simulation did not start";
    if (std::string(row.key) == "MonChannel1") {
      // Only the monitoring rows look at the map. The Channel rows are judged by the text of the
      // edit alone.
      const std::set<int> got = monitored();
      EXPECT_TRUE(got.count(std::stoi(row.shown))) << "the phone does not monitor " << row.shown;
      // When the shown value differs from the stored one, the stored one was refused and must not
      // be in the map either. For the row with 200 this means that 60 is monitored and 200 is not.
      // In the row where 1 is accepted both are equal and the check is skipped.
      if (std::string(row.value) != row.shown) EXPECT_FALSE(got.count(std::atoi(row.value)));
    }
  }
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab34enStation, TxIqTuningStartsOnTheChosenValuesAndStepsALineAtATime) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Start Tuning");
    // OK is pressed without choosing a line, so the tuning starts on the values the dialog has
    // selected by itself.
    d.click(IDOK);
  });
  std::size_t stepped = 0;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "TX I/Q Tuning");
    EXPECT_EQ(phone->st.tx_level, 10) << "a GSM phone tunes on power level 10";
    EXPECT_FALSE(d.text(1044).empty());
    const std::size_t before = phone->requests().size();
    // Sends what a scroll bar sends to its parent when its right arrow is clicked: the code in the
    // first parameter and the bar's window in the second. The parent needs that window to know
    // which of its bars moved.
    SendMessage(d.handle(), WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(GetDlgItem(d.handle(), 1040)));
    // SendMessage has returned, so every request the step made is already counted.
    stepped = phone->requests().size() - before;
    EXPECT_TRUE(d.png(shot("rpab34en_tx_iq.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_TX_IQ));
  EXPECT_GT(stepped, 0u) << "a line step goes to the phone";
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab34enStation, RssiCalibrationAsksForBothReferencesAndListsTheSteps) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // One answer is queued for each generator prompt, first for the low reference and then for the
  // second one. Both prompts come before the calibration dialog opens.
  ui_.answer_box(IDOK);
  ui_.answer_box(IDOK);
  int lines = 0;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "RSSI Calibration");
    lines = d.count(IDC_RSSI_LIST);
    EXPECT_TRUE(d.png(shot("rpab34en_rssi_calibration.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RSSI_AGC));
  EXPECT_EQ(lines, 20);
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Set RF generator to low reference:\n\nFrequency\t", 0), 0u)
      << ui_.boxes()[0].text;
  EXPECT_NE(ui_.boxes()[0].text.find("Level\t\t-80.000000 dB"), std::string::npos) << ui_.boxes()[0].text;
  // The boxes are kept in the order they appeared, so the levels also show that the low reference
  // of -80 dB is asked for before the one of -55 dB.
  EXPECT_NE(ui_.boxes()[1].text.find("Level\t\t-55.000000 dB"), std::string::npos) << ui_.boxes()[1].text;
}

TEST_F(Rpab34enStation, RssiCalibrationEndsWhenTheGeneratorPromptIsCancelled) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.answer_box(IDCANCEL);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RSSI_AGC));
  // A cancelled first prompt ends the command, so the second reference is not asked for.
  EXPECT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(Rpab34enStation, AfcMeasuresAtThreePoints) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The generator prompt comes before the measurement and has to be accepted, or the diagram is
  // not shown.
  ui_.answer_box(IDOK);
  std::string text;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "AFC Diagram");
    text = d.text(IDC_AFC_TEXT);
    EXPECT_TRUE(d.png(shot("rpab34en_afc.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_AFC));
  EXPECT_NE(text.find("\nLow    "), std::string::npos) << text;
  EXPECT_NE(text.find(" kHz"), std::string::npos) << text;
  ASSERT_GE(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Set RF generator:\n\nFrequency\t", 0), 0u) << ui_.boxes()[0].text;
}

// The AFC generator level: [<phone>LEVELS] AfcLevel, without it -43 dB for
// project 41 and -55 dB for the others.
struct AfcLevelRow {
  const char* name;
  const char* args;
  const char* stored;  // nullptr: no key
  const char* level;
};

// GoogleTest finds this by the type of its argument and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const AfcLevelRow& r, std::ostream* os) { *os << r.name; }

class AfcLevel : public FilesStation, public ::testing::WithParamInterface<AfcLevelRow> {
 protected:
  // The arguments must be set before the base class runs, since it writes them into the COM1Line
  // entry. With ",project=41" the entry becomes "sim:rpab34enfiles,project=41".
  void Prepare() override {
    line_args_ = GetParam().args;
    FilesStation::Prepare();
    // A null value deletes the key, so the rows without a stored level really start with none.
    WritePrivateProfileString("RPA-3LEVELS", "AfcLevel", GetParam().stored, ".\\vardo.ini");
  }
};

TEST_P(AfcLevel, AsksForTheGeneratorAtTheLevel) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The prompt already shows the level, so it is cancelled and nothing is measured.
  ui_.answer_box(IDCANCEL);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_AFC));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Set RF generator:\n\nFrequency\t", 0), 0u) << ui_.boxes()[0].text;
  EXPECT_NE(ui_.boxes()[0].text.find(std::string("Level\t\t") + GetParam().level + " dB"), std::string::npos)
      << ui_.boxes()[0].text;
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. The stored -60.5 is tried with project 41, where it has to win over that
// project's own default of -43.
INSTANTIATE_TEST_SUITE_P(Rows, AfcLevel,
                         ::testing::Values(AfcLevelRow{"project32_no_key", ",project=32", nullptr, "-55.000000"},
                                           AfcLevelRow{"project41_no_key", ",project=41", nullptr, "-43.000000"},
                                           AfcLevelRow{"project33_no_key", ",project=33", nullptr, "-55.000000"},
                                           AfcLevelRow{"project41_stored", ",project=41", "-60.5", "-60.500000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The battery type's A/D reading the calibrations accept.
constexpr WORD kCalibrationBattery = 30;

TEST_F(Rpab34enStation, TheCalibrationsRefuseAWrongBattery) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The reading is changed only after the phone has loaded, so it affects the calibration alone.
  phone->st.ad[2] = 700;  // no battery type the calibrations know
  ui_.answer_box(IDOK);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_BATTERY_AD));
  // The refusal comes in place of the calibration: no dialog handler is queued, and this one box
  // is the whole outcome.
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to start tuning.\r\n\r\nReason:\r\n"
                                      "- Wrong battery type used for A/D Calibration.", 0), 0u)
      << ui_.boxes()[0].text;
}

// The battery calibration measures at 6 V and then at 8.4 V; a No at
// either prompt leaves nothing measured and nothing to write.
struct BatteryRow {
  const char* name;
  int first, second;  // the answers to the two prompts (0: not asked)
  bool measured;
};

void PrintTo(const BatteryRow& r, std::ostream* os) { *os << r.name; }

class Rpab34enBattery : public Rpab34enStation, public ::testing::WithParamInterface<BatteryRow> {};

TEST_P(Rpab34enBattery, MeasuresTwoPoints) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Without an accepted battery reading the command would stop at the wrong battery message and
  // ask for no voltage.
  phone->st.ad[2] = kCalibrationBattery;
  ui_.answer_box(GetParam().first);
  // An answer is queued only for a prompt that the row expects, and a 0 in the row adds none.
  if (GetParam().second) ui_.answer_box(GetParam().second);
  std::string text;
  // Starts as true so that the row expecting a disabled OK cannot pass when the dialog never
  // opens.
  bool ok_enabled = true;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "A/D Converter Calibrations");
    text = d.text(IDC_AD_TEXT);
    ok_enabled = d.enabled(IDOK);
    EXPECT_TRUE(d.png(shot(std::string("rpab34en_battery_ad_") + GetParam().name + ".png")));
    d.click(IDCANCEL);
  });
  // The dialog opens in both rows. After a No it shows the failure text and keeps OK disabled, so
  // it can only be left with Cancel.
  ASSERT_TRUE(vtest::choose_menu(frame, ID_BATTERY_AD));
  if (GetParam().measured) {
    EXPECT_EQ(text.rfind("Low Value.: ", 0), 0u) << text;
    EXPECT_TRUE(ok_enabled);
  } else {
    EXPECT_EQ(text, "Measurement failed!\n");
    EXPECT_FALSE(ok_enabled) << "nothing to write";
  }
  EXPECT_EQ(ui_.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, Rpab34enBattery,
                         ::testing::Values(BatteryRow{"BothPoints", IDYES, IDYES, true},
                                           BatteryRow{"NoAtTheSecond", IDYES, IDNO, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rpab34enStation, ChargerCalibrationReadsItsOnePoint) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The charger calibration is given the accepted battery reading as well, so that the battery
  // check does not get in its way.
  phone->st.ad[2] = kCalibrationBattery;
  ui_.answer_box(IDYES);
  std::string text;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    text = d.text(IDC_AD_TEXT);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_CHARGER_AD));
  // Unlike the battery calibration, this one asks for a single voltage, so one answer and one box
  // are enough.
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Please connect 6V from external power\nsupply to charger voltage.");
  EXPECT_NE(text, "Measurement failed!\n");
}

// The Quick Info window's lines.
std::vector<std::string> info_lines(HWND window) {
  // The driver is built on a window that is already open, so the lines can be read without a
  // dialog handler.
  std::vector<std::string> lines;
  vtest::DialogDriver d(window);
  for (int i = 0; i < d.count(IDC_QUICK_INFO_LIST); ++i) lines.push_back(d.item_text(IDC_QUICK_INFO_LIST, i));
  return lines;
}

TEST_F(Rpab34enStation, QuickInfoShowsThePhoneSummaryInOneWindow) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_INFO));
  // This window is no modal dialog: it stays open after the menu choice returns, so the test finds
  // it by its title and queues no handler.
  HWND info = FindWindow(nullptr, "Quick Info");
  ASSERT_NE(info, nullptr);
  std::vector<std::string> lines = info_lines(info);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[1], "    NORMAL");
  EXPECT_EQ(lines[7], "   GSM");
  EXPECT_TRUE(plat::win::save_png(info, shot("rpab34en_quick_info.png")));
  // Chosen again, the window stays the one there is.
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_INFO));
  // The same window handle means that the second choice used the open window again and did not
  // create another one.
  EXPECT_EQ(FindWindow(nullptr, "Quick Info"), info);
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab34enStation, InLocalModeTheInfoWindowShowsTheRfView) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Shift+F5 puts the phone into local mode. The mode is asserted before the menu choice, because
  // it decides which view the command opens.
  plat::win::post_key(frame, VK_F5, true);
  for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
  ASSERT_EQ(phone->st.mode, 2);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_INFO));
  // The command is the one that opens "Quick Info" in normal mode, so the title alone shows which
  // view was taken.
  HWND info = FindWindow(nullptr, "RF Information");
  ASSERT_NE(info, nullptr) << "the phone is in local mode";
  EXPECT_TRUE(plat::win::save_png(info, shot("rpab34en_rf_information.png")));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab34enStation, PhoneIdentityListsTheTwelveItemsAndReadsAgainWhenChosenAgain) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.answer_box(IDOK);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PHONE_IDENTITY));
  HWND window = FindWindow(nullptr, "Phone Identity Information");
  ASSERT_NE(window, nullptr);
  const std::string text = vtest::DialogDriver(window).text(1081);
  EXPECT_EQ(text.rfind("MCU SW.....................: ", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nProduct Code...............: "), std::string::npos) << text;
  EXPECT_TRUE(plat::win::save_png(window, shot("rpab34en_phone_identity.png")));
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PHONE_IDENTITY));
  EXPECT_EQ(FindWindow(nullptr, "Phone Identity Information"), window) << "the one window there is";
}

TEST_F(Rpab34enStation, ActiveSimLocksOpenTheQuickInfoAtTheInitialisation) {
  phone->st.sim_lock = 1;
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // No menu command was chosen, so a window found here was opened by the initialisation itself.
  HWND info = FindWindow(nullptr, "Quick Info");
  ASSERT_NE(info, nullptr);
  const std::vector<std::string> lines = info_lines(info);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "*** SIM LOCKS ACTIVE ***");
}

// The warranty of a phone in use shows read-only; a defective phone gets
// this month as its repair date, which OK writes.
struct WarrantyRow {
  const char* name;
  char state;  // the phone's state code: 0 in use, 1 defective
  const char* shown;
  bool editable;
};

void PrintTo(const WarrantyRow& r, std::ostream* os) { *os << r.name; }

class Rpab34enWarranty : public Rpab34enStation, public ::testing::WithParamInterface<WarrantyRow> {};

TEST_P(Rpab34enWarranty, ShowsTheStateAndTheRepairDate) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The state is a text of one character whose code is 0 or 1, not the digit '0' or '1', so it is
  // built from the code with a length of 1. A plain empty text would have no character at all.
  phone->st.warranty[6] = std::string(1, GetParam().state);
  std::string date;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Warranty State");
    EXPECT_EQ(d.text(IDC_WARRANTY_STATE), GetParam().shown);
    EXPECT_EQ(d.enabled(IDC_WARRANTY_DATE), GetParam().editable);
    date = d.text(IDC_WARRANTY_DATE);
    EXPECT_TRUE(d.png(shot(std::string("rpab34en_warranty_") + GetParam().name + ".png")));
    if (GetParam().editable) {
      ui_.answer_box(IDOK);
      // "12/9" is as long as a valid date of four digits, so it is the slash and not the length
      // that gets it refused.
      d.type(IDC_WARRANTY_DATE, "12/9");
      d.click(IDOK);
      EXPECT_EQ(ui_.boxes().size(), 1u) << "a date with a slash is refused";
    }
    // The dialog is still open in both cases, after the refused date as well, and needs Cancel to
    // close.
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_WARRANTY_STATE));
  if (GetParam().editable) {
    const std::tm now = plat::clk::local_time();
    char expected[8];
    // The date is two digits of month and two of year. tm_mon counts from 0 and tm_year from 1900,
    // so September 1998 has 8 and 98 and gives "0998", and a year of 2005 has 105, which the
    // remainder turns into "05".
    std::snprintf(expected, sizeof expected, "%02d%02d", now.tm_mon + 1, now.tm_year % 100);
    EXPECT_EQ(date, expected);
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, "Not valid value entered.");
  } else {
    // The test stores no date, so this is the one the simulated phone holds. A phone in use must
    // show it unchanged and not this month.
    EXPECT_EQ(date, "0298");
    for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  }
}

INSTANTIATE_TEST_SUITE_P(States, Rpab34enWarranty,
                         ::testing::Values(WarrantyRow{"InUse", 0, "USE", false},
                                           WarrantyRow{"Defective", 1, "DEFECTIVE", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rpab34enStation, ServiceNumbersNeedThreeDigits) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.profile[1] |= 0x02;  // the phone keeps service numbers
  // Entries are keyed by the pair of 10 and the entry number from 0 to 2, and each holds a name
  // and a number. They start out valid, so only what is typed later can be refused.
  for (BYTE entry = 0; entry < 3; ++entry) phone->st.memory_items[{10, entry}] = {"Help", "100"};
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Service Numbers");
    for (int i = 0; i < 3; ++i) {
      // The three name fields must have consecutive control ids, and so must the three number
      // fields, because each is reached as the first id plus an index.
      d.type(IDC_SERVICE_NAME_1 + i, "Service centre  ");
      d.type(IDC_SERVICE_NUMBER_1 + i, "123");
    }
    // Only the middle number is shortened to two digits. One bad field among good ones must be
    // enough to refuse the whole dialog.
    d.type(IDC_SERVICE_NUMBER_1 + 1, "12");
    ui_.answer_box(IDOK);
    d.click(IDOK);
    // The box is counted inside the handler, which shows that the refusal came from this OK while
    // the fields could still be corrected.
    ASSERT_EQ(ui_.boxes().size(), 1u) << "the dialog stays open";
    d.type(IDC_SERVICE_NUMBER_1 + 1, "124");
    EXPECT_TRUE(d.png(shot("rpab34en_service_numbers.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SERVICE_NUMBERS));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Not valid value entered.");
  EXPECT_EQ(ui_.boxes()[0].caption, "Service Numbers");
}

struct FactoryRow {
  const char* name;
  BYTE self_test_result;  // of every test
  // The number of lines the default settings list should have: two normally, and a third for the
  // full factory set.
  int entries;
};

void PrintTo(const FactoryRow& r, std::ostream* os) { *os << r.name; }

class Rpab34enFactory : public Rpab34enStation, public ::testing::WithParamInterface<FactoryRow> {};

TEST_P(Rpab34enFactory, OffersTheFullFactorySetOnlyWhenTuningAndImeiFailed) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Every self-test gets the same result, so the rows compare a phone on which all tests passed
  // with one on which all failed. It is set before the dialog opens, since the list is already
  // filled when the handler runs.
  phone->st.self_test_results.fill(GetParam().self_test_result);
  int entries = 0;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Default Settings");
    entries = d.count(IDC_DEFAULT_LIST);
    EXPECT_EQ(d.item_text(IDC_DEFAULT_LIST, 0), "UI/DEV Factory Set");
    EXPECT_TRUE(d.png(shot(std::string("rpab34en_default_settings_") + GetParam().name + ".png")));
    d.choose(IDC_DEFAULT_LIST, 1);
    // The No is queued before OK because the question appears inside that click.
    ui_.answer_box(IDNO);
    d.click(IDOK);
    // Refused: nothing was sent and the dialog is still open.
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_DEFAULT_VALUES));
  EXPECT_EQ(entries, GetParam().entries);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Are you sure you want to set \nfactory settings?", 0), 0u)
      << ui_.boxes()[0].text;
  // The status line reports a set that was done, so its text must be absent after the No.
  EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0).find("set to phone"), std::string::npos) << "nothing was set";
}

// The dialog closes on the set: the status line says it was done.
TEST_F(Rpab34enStation, DefaultValuesSetSaysSoOnTheStatusLine) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::size_t before = phone->requests().size();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(IDC_DEFAULT_LIST, 0);
    // Yes lets the set go ahead. The handler ends with OK and never presses Cancel, so the dialog
    // has to close by itself.
    ui_.answer_box(IDYES);
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_DEFAULT_VALUES));
  EXPECT_EQ(ui_.pending(), 0u) << "the dialog closed on the set";
  EXPECT_GT(phone->requests().size(), before);
  EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0), "Default Settings: Default values set to phone.");
  EXPECT_TRUE(plat::win::save_png(frame, shot("rpab34en_default_values_set.png")));
}

INSTANTIATE_TEST_SUITE_P(Results, Rpab34enFactory,
                         ::testing::Values(FactoryRow{"Passed", 0, 2}, FactoryRow{"Failed", 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rpab34enStation, UiDevDefaultsAskFirstAndSendNothingOnNo) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // One count serves both halves: after No it must be unchanged, and after Yes it must have grown.
  const std::size_t before = phone->requests().size();
  // This command opens no dialog. The question is all there is, so an answer is queued for each
  // choice and no handler.
  ui_.answer_box(IDNO);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_UI_DEV_DEFAULTS));
  EXPECT_EQ(phone->requests().size(), before);
  ui_.answer_box(IDYES);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_UI_DEV_DEFAULTS));
  EXPECT_GT(phone->requests().size(), before);
  // One question for each choice and no other box, so the successful set is not confirmed by a
  // message.
  ASSERT_EQ(ui_.boxes().size(), 2u) << ui_.boxes().back().text;
  EXPECT_EQ(ui_.boxes()[0].caption, "Factory Default Values");
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Are you sure you want to set \nUI and DEV to factory settings?", 0), 0u);
}

// The phone bus's port comes from [Z2BUS] Port with its IRQ and base from
// SYSTEM.INI; the library hands them to the main object when it starts.
class RqCore final : public C_RQPCIMAIN {
 public:
  // Gives read access to the state behind m_pCore. It returns a reference, so a caller that keeps
  // it sees later changes, and one that needs the old values must copy them.
  const fncore::CoreState& core() const { return *m_pCore; }
};

struct PortRow {
  const char* name;
  const char* port;  // nullptr: no [Z2BUS] Port
  const char* irq;   // the port's COMnIrq, nullptr: none
  const char* base;  // the port's COMnBase, nullptr: none
  // The index counts from 0, so port "3" is expected as 2. In rows with kept set these three
  // values are not compared.
  WORD port_index, irq_value, base_value;
  bool kept;  // a port outside 1..4: the values stay as they were
  bool pc_box = false;    // the emulated PC says an IRQ text is no interrupt line
  bool no_keys = false;   // the port's COMnIrq and COMnBase taken out of SYSTEM.INI
};

void PrintTo(const PortRow& r, std::ostream* os) { *os << r.name; }

class Rpab34enPorts : public station_setup::StationTest, public ::testing::WithParamInterface<PortRow> {
 protected:
  // Writes the row's settings before the library is loaded. Port "7" is outside the range, so its
  // zero base is only a filler and no answer is queued for it, while the zero of "03Z8" stands for
  // a malformed base and does bring up a message box.
  void Prepare() override {
    const PortRow& r = GetParam();
    // A null port deletes the key, so the row without a port tests the fallback to COM1.
    WritePrivateProfileString("Z2BUS", "Port", r.port, ".\\vardo.ini");
    const std::string n = r.port ? r.port : "1";
    // The keys are deleted explicitly in these rows, so whatever SYSTEM.INI holds for the port
    // cannot stand in for the library's own values.
    if (r.no_keys) {
      WritePrivateProfileString("386Enh", ("COM" + n + "Irq").c_str(), nullptr, "SYSTEM.INI");
      WritePrivateProfileString("386Enh", ("COM" + n + "Base").c_str(), nullptr, "SYSTEM.INI");
    }
    if (r.irq) WritePrivateProfileString("386Enh", ("COM" + n + "Irq").c_str(), r.irq, "SYSTEM.INI");
    if (r.base) WritePrivateProfileString("386Enh", ("COM" + n + "Base").c_str(), r.base, "SYSTEM.INI");
    // The emulated PC says so of a base that is no port address.
    if ((r.base_value == 0 && !r.kept) || r.pc_box) ui_.answer_box(IDOK);
  }
};

TEST_P(Rpab34enPorts, TheLibraryHandsThePortOfTheSettingsToTheMainObject) {
  const PortRow& r = GetParam();
  RqCore probe;
  // A copy of the state before the library is loaded. The rows with a port out of range are
  // compared with it.
  const fncore::CoreState before = probe.core();
  HINSTANCE ui = LoadLibrary("RPAB34EN.DLL");
  // LoadLibrary follows the 16-bit convention here: a result below 32 is an error code and not a
  // module.
  ASSERT_GE(reinterpret_cast<std::uintptr_t>(ui), 32u);
  // The object was created before the library was loaded and still sees the new port, because the
  // library changes the state that this object's pointer leads to.
  const fncore::CoreState& now = probe.core();
  EXPECT_EQ(now.port_index, r.kept ? before.port_index : r.port_index);
  EXPECT_EQ(now.irq, r.kept ? before.irq : r.irq_value);
  EXPECT_EQ(now.base, r.kept ? before.base : r.base_value);
  FreeLibrary(ui);
}

// Bases are read as hexadecimal, so "0300" is 0x300, while "03Z8" and the five characters of
// "002F8" give 0. The two long IRQ texts both end in 5. With 31 characters the 5 is still read,
// and with 32 it is cut off, which leaves only zeros and an IRQ of 0.
INSTANTIATE_TEST_SUITE_P(
    Ports, Rpab34enPorts,
    ::testing::Values(PortRow{"NoPortIsCom1", nullptr, nullptr, nullptr, 0, 4, 0x3F8, false},
                      PortRow{"Com2Standard", "2", nullptr, nullptr, 1, 3, 0x2F8, false},
                      PortRow{"Com3OwnIrqAndBase", "3", "5", "0300", 2, 5, 0x300, false},
                      PortRow{"Com4MalformedBaseIsZero", "4", "7", "03Z8", 3, 7, 0, false},
                      PortRow{"Com2BaseTooLong", "2", "3", "002F8", 1, 3, 0, false},
                      PortRow{"PortOutsideKeepsTheDefaults", "7", nullptr, nullptr, 0, 0, 0, true},
                      // Each port's own IRQ and base without SYSTEM.INI keys.
                      PortRow{"Com1Defaults", "1", nullptr, nullptr, 0, 4, 0x3F8, false, false, true},
                      PortRow{"Com2Defaults", "2", nullptr, nullptr, 1, 3, 0x2F8, false, false, true},
                      PortRow{"Com3Defaults", "3", nullptr, nullptr, 2, 4, 0x3E8, false, false, true},
                      PortRow{"Com4Defaults", "4", nullptr, nullptr, 3, 3, 0x2E8, false, false, true},
                      PortRow{"Port5KeepsTheDefaults", "5", "5", "0300", 0, 0, 0, true},
                      PortRow{"Port0KeepsTheDefaults", "0", "5", "0300", 0, 0, 0, true},
                      // A value is read as a text of at most 31 characters.
                      PortRow{"IrqOf31Characters", "2", "0000000000000000000000000000005", nullptr, 1, 5, 0x2F8, false, true},
                      PortRow{"IrqOf32CharactersIsCut", "2", "00000000000000000000000000000005", nullptr, 1, 0, 0x2F8,
                              false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// OK writes the numbers and closes: showing again the values just written
// is no edit that would keep the dialog open.
TEST_F(Rpab34enStation, ServiceNumbersOkWritesAndCloses) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.profile[1] |= 0x02;  // the phone keeps service numbers
  for (BYTE entry = 0; entry < 3; ++entry) phone->st.memory_items[{10, entry}] = {"Help", "100"};
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Only the third entry is edited. The other two keep "Help" and "100", which are valid, so OK
    // has nothing to refuse.
    d.type(IDC_SERVICE_NAME_1 + 2, "Taxi");
    d.type(IDC_SERVICE_NUMBER_1 + 2, "555");
    // Nothing follows OK in the handler: the dialog must close on it for the menu choice to return
    // normally.
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SERVICE_NUMBERS));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  // Entries count from 0, so the third pair of fields is entry 2. The values are read from the
  // phone itself and not from the dialog.
  const auto written = phone->st.memory_items[{10, 2}];
  EXPECT_EQ(written.first, "Taxi");
  EXPECT_EQ(written.second, "555");
}

}  // namespace

// Adds the suites shared by both libraries to this program, run with the values of kRpab34en
// above: its line, menus, expected items and defining texts.
LIBRARY_STATION_TESTS(Rpab34en, kRpab34en);
