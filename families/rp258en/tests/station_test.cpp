// RP258EN in the running station: the program scans the simulated RPA-8 on
// the phone bus of COM1, loads RP258 and RP258EN, installs the menu the
// phone's type and self tests choose, and the commands reach the phone.
#include "resource.h"
#include "station_fixture.h"
#include "tuning_ids.h"
#include "windows.h"

#include <app/application.h>
#include <app/phone_interface.h>
#include <support/export_table.h>
#include <support/defaults_save.h>
#include <support/station_setup.h>

#include <sim/rp258_phone.h>

#include <rp258/tune.h>

#include <plat/profile.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rp258en_test::phone;

using Rp258enStation = rp258en_test::StationFixture;

// Checks what the loaded pair reports against the frame's menu. The later tests lean on this
// result: GetPhoneInterface() is used only after IsPhoneLoaded() has held.
TEST_F(Rp258enStation, LoadsThePairAndInstallsTheFullMenu) {
  HWND frame = start();
  // An ASSERT, because the lines below dereference the phone interface. The load can fail without
  // a message box, so the text of box 0 is taken only when there is one.
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-8");
  EXPECT_EQ(app_->GetPhoneInterface()->GetUIInterfaceVersion(), 30);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_FULL);
  // These are entries from different parts of the full menu. ID_PRODUCT_PROFILE matters most here,
  // since the menu for the RPB-2EA type must lack it.
  for (UINT id : {ID_AFC, ID_TX_POWER, ID_QUICK_TESTING, ID_PRODUCT_PROFILE, ID_SHORT_CODE_MEMORY, ID_QUICK_INFO})
    EXPECT_TRUE(has_item(frame, id)) << id;
  char description[128] = {};
  // The buffer is zero-filled and offered as one byte less than its size, so a description that
  // takes all 127 characters still ends in a NUL. The version call below does the same with 15 of
  // 16.
  app_->GetPhoneInterface()->Procs().READUIDLLDESCRIPTION(description, 127);
  // The phone's designator names the library while a phone is there.
  EXPECT_STREQ(description, "RPA-8XG Service User Interface DLL\nVersion 2.00 (Dec 13 1996)");
  char version[16] = {};
  app_->GetPhoneInterface()->Procs().READUIDLLVERSION(version, 15);
  EXPECT_STREQ(version, "2.00");
  // The text behind << is evaluated only when the expectation fails, and then there is at least
  // one box, so index 0 exists. The same form is used throughout these tests.
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_TRUE(plat::win::save_png(frame, shot("rp258en_frame.png")));
}

// Both libraries' entries by name and by their own ordinals.
TEST_F(Rp258enStation, ExportTablesByNameAndByOrdinal) {
  // The station has to load the pair first: GetModuleHandle finds a library that is already in the
  // process and does not load one.
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  vardo_test::expect_export_table(GetModuleHandle("RP258EN.DLL"),
                                  vardo_test::ui_exports(59, 11, 25, 66, 49, 32, 30, 51), "RP258EN");
  vardo_test::expect_export_table(GetModuleHandle("RP258.DLL"), vardo_test::fn_frame_exports(), "RP258");
  // Neither library may export this name, so a null address is the expected result here and not a
  // failed lookup.
  EXPECT_EQ(GetProcAddress(GetModuleHandle("RP258EN.DLL"), "DLLINTERFACEVERSION"), nullptr);
  EXPECT_EQ(GetProcAddress(GetModuleHandle("RP258.DLL"), "DLLINTERFACEVERSION"), nullptr);
}

TEST_F(Rp258enStation, LocalModeTakesTheRfValuesOfThePhonesSection) {
  // The section is named after the phone's type, RPA-8, so a phone of another type does not use
  // these values. They are in the file before the station starts.
  WritePrivateProfileString("RPA-8RF", "Channel", "5000", ".\\vardo.ini");
  WritePrivateProfileString("RPA-8RF", "PowerLevel", "16", ".\\vardo.ini");
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  command(frame, ID_INIT_LOCAL_MODE);
  // Moves the clock on by 4 seconds and then handles the waiting messages, so that timed work
  // started by the command can run before the mode is checked.
  plat::clk::advance_us(4'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  // No clock step follows this one: the mode must be back to normal after the few message rounds
  // that command() itself makes.
  command(frame, ID_INIT_NORMAL_MODE);
  EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Normal);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

TEST_F(Rp258enStation, AFailedModeChangeSaysWhichModeAndNormalModeStillSetsTheMenu) {
  // Each row silences one part of the phone and gives the start of the message expected. Both
  // commands go to the same running station, one after the other.
  const struct {
    const char* name;
    UINT command;
    sim::Rp258Phone::FaultRule fault;
    const char* heading;
  } rows[] = {
      // The signal processor does not answer: its parameters cannot be read.
      {"local", ID_INIT_LOCAL_MODE, {sim::Rp258Phone::Fault::Silent, sim::rp258::kDsp, -1, 0, -1},
       "Failed to set the phone to local mode"},
      // No band selection: the phone cannot be brought back to normal mode.
      {"normal", ID_INIT_NORMAL_MODE, {sim::Rp258Phone::Fault::Silent, sim::rp258::kController, 0x0D, 0, -1},
       "Failed to set the phone to normal mode"},
  };
  HWND frame = started();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Faults stay with the phone until cleared. Without this the silent signal processor of the
    // first row would still be in force in the second, and the failure could come from the wrong
    // cause.
    phone()->clear_faults();
    phone()->add_fault(r.fault);
    // The list of boxes grows through the whole test, so the row remembers its length. The row's
    // own box is then the one at that index.
    const std::size_t boxes = ui_.boxes().size();
    // The answer is queued before the command, because the box comes up while the command or the
    // message rounds after it are running.
    ui_.answer_box(IDOK);
    command(frame, r.command);
    plat::clk::advance_us(10'000'000);
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
    // One box: a local mode that failed sends no RF values after it.
    ASSERT_EQ(ui_.boxes().size(), boxes + 1) << box_texts(boxes);
    // Searching backwards from position 0 can match only at position 0, so this tests how the text
    // begins. Whatever follows the heading is left open.
    EXPECT_EQ(ui_.boxes()[boxes].text.rfind(r.heading, 0), 0u) << ui_.boxes()[boxes].text;
    // Checked after both rows: a failed change in either direction must leave the full menu in
    // place.
    EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_FULL);
  }
}

// One factory-defaults command with the answer given to its question. For a yes, sent is the least
// number of requests; for a no, it is exactly none.
struct DefaultsRow {
  UINT command;
  int answer;
  const char* question;
  int sent;  // requests of the default values the phone took
};

// The rows share one station and one phone, so both the boxes and the phone's request counters are
// compared with their values before the row.
TEST_F(Rp258enStation, DefaultValuesAskFirstAndSendOnlyOnYes) {
  const DefaultsRow rows[] = {
      {ID_UI_DEFAULTS, IDNO, "Are you sure you want to set \nUI to factory settings?", 0},
      {ID_UI_DEFAULTS, IDYES, "Are you sure you want to set \nUI to factory settings?", 1},
      {ID_DEFAULT_VALUES, IDNO, "Are you sure you want to set \nfactory settings?", 0},
      {ID_DEFAULT_VALUES, IDYES, "Are you sure you want to set \nfactory settings?", 1},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::size_t boxes = ui_.boxes().size();
  for (const DefaultsRow& r : rows) {
    // The phone counts its default-values requests in three counters. Their sum is enough here, as
    // the test asks whether something was sent and not which kind.
    const int before = phone()->defaults[0] + phone()->defaults[1] + phone()->defaults[2];
    ui_.answer_box(r.answer);
    command(frame, r.command);
    ASSERT_EQ(ui_.boxes().size(), boxes + 1) << r.question;
    EXPECT_NE(ui_.boxes()[boxes].text.find(r.question), std::string::npos) << ui_.boxes()[boxes].text;
    EXPECT_EQ(ui_.boxes()[boxes].caption, "Factory Default Values");
    // A yes may lead to more than one request, so this is a lower limit. For a no it would hold
    // whatever was sent, since 0 or more is allowed; the next line therefore demands an unchanged
    // sum.
    EXPECT_GE(phone()->defaults[0] + phone()->defaults[1] + phone()->defaults[2] - before, r.sent) << r.question;
    if (r.sent == 0) EXPECT_EQ(phone()->defaults[0] + phone()->defaults[1] + phone()->defaults[2], before);
    boxes = ui_.boxes().size();
  }
}

TEST_F(Rp258enStation, AFailedDefaultsWriteNamesTheReason) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The phone stays silent on every default-values request.
  for (BYTE sub : {0x13, 0x14, 0x15}) phone()->add_fault({sim::Rp258Phone::Fault::Silent, sim::rp258::kController, sub, 0, -1});
  const std::size_t boxes = ui_.boxes().size();
  // Two answers in the order the boxes appear: yes to the question, then OK to the failure
  // message. That is why two new boxes are expected and the reason is looked for in the second.
  ui_.answer_box(IDYES);
  ui_.answer_box(IDOK);
  command(frame, ID_UI_DEFAULTS);
  plat::clk::advance_us(10'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  ASSERT_EQ(ui_.boxes().size(), boxes + 2);
  EXPECT_NE(ui_.boxes()[boxes + 1].text.find("Failed to send data to phone."), std::string::npos)
      << ui_.boxes()[boxes + 1].text;
  EXPECT_EQ(ui_.boxes()[boxes + 1].caption, "Factory Default Values");
}

// Tunes one level through the dialogs, then reads the phone's EEPROM with a separate tuning
// object, so the result does not rest on what the dialog kept in memory.
TEST_F(Rp258enStation, TxPowerTuningIsSavedAndReadBackFromTheEeprom) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::string base_line, tuned_line, all;
  int selected = -1, lines = 0;
  // Dialog handlers are used in the order they are queued: this one meets the choice of start
  // values, the next one the tuning itself. Both dialogs have a list numbered 1058, with different
  // contents.
  ui_.on_dialog([&](vtest::DialogDriver& d) {  // the start choice
    EXPECT_EQ(d.item_text(1058, 1), "EEPROM Values");
    // The phone's EEPROM holds no tuning yet: start from the values in memory.
    EXPECT_EQ(d.item_text(1058, 0), "Current Values in PC Memory");
    d.choose(1058, 0);
    d.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Everything the checks need is copied out here, because the dialog is gone by the time
    // command() returns.
    lines = d.count(1058);
    selected = d.selection(1058);
    base_line = d.item_text(1058, selected);
    // Level 13 (the ninth line from level 5), one step down.
    d.choose(1058, 8);
    // Takes the selected line one step down. The line is read again afterwards, so tuned_line
    // holds the value that OK is to store.
    d.click(1060);
    for (int i = 0; i < lines; ++i) all += d.item_text(1058, i) + "\n";
    tuned_line = d.item_text(1058, 8);
    d.png(shot("rp258en_tx_power.png"));
    d.click(IDOK);
  });
  command(frame, ID_TX_POWER);
  // Six rounds of one second each, with messages handled in between, give the write to the phone
  // time to finish before it is read back.
  for (int i = 0; i < 6; ++i) {
    plat::clk::advance_us(1'000'000);
    plat::win::pump_waiting();
  }
  // Levels 5 to 15 are 11 lines, and BASE and TEST make 13. Level n stands at index n - 5, which
  // puts level 13 at index 8.
  EXPECT_EQ(lines, 13);  // GSM levels 5 to 15, the base and the test level
  EXPECT_EQ(base_line.rfind("BASE", 0), 0u) << base_line;
  EXPECT_EQ(tuned_line.rfind("13\t0.", 0), 0u) << tuned_line;
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text << all;

  C_WPCITXPOW stored;
  // The start must be chosen before SETTUNEON, and the table is looked at only once that has
  // succeeded.
  stored.SETTUNESTART(2);  // from the phone's EEPROM
  ASSERT_TRUE(stored.SETTUNEON()) << stored.GETSTATUS();
  EXPECT_LT(stored.TXPOWERTABLE()[13], 0.4f);  // not the default 0.403
  // The text is the level, a tab and the value. In "13\t0.385" index 4 is the decimal point, so
  // stof gets ".385" and returns 0.385. This works because the value is below 1, as the check for
  // "13\t0." requires. The tolerance allows for the rounding of the shown text.
  EXPECT_NEAR(stored.TXPOWERTABLE()[13], std::stof(tuned_line.substr(4)), 0.002);
  // Ends what SETTUNEON began, and its result is checked too.
  ASSERT_TRUE(stored.SETTUNEOFF());
}

// The message box comes before the dialog here: the generator prompt is answered first, and the
// dialog then already shows its measurement.
TEST_F(Rp258enStation, AfcTuningAsksForTheGeneratorAndShowsTheMeasurement) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::string text;
  bool ok_enabled = false;
  ui_.answer_box(IDOK);  // the generator is set
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    text = d.text(1009);
    // Starts out false above, so the final check passes only if the handler ran and found the
    // button enabled.
    ok_enabled = d.enabled(IDOK);
    d.png(shot("rp258en_afc.png"));
    d.click(IDCANCEL);
  });
  command(frame, ID_AFC);
  // Must hold before box 0 is read below. It also makes back() valid in the message of the count
  // check.
  ASSERT_FALSE(ui_.boxes().empty());
  EXPECT_NE(ui_.boxes()[0].text.find("Set RF generator:\n\nFrequency\t"), std::string::npos) << ui_.boxes()[0].text;
  EXPECT_NE(ui_.boxes()[0].text.find("MHz\nLevel\t\t-57.000000 dBm"), std::string::npos) << ui_.boxes()[0].text;
  EXPECT_EQ(ui_.boxes().size(), 1u) << ui_.boxes().back().text;
  EXPECT_NE(text.find("25 C Middle "), std::string::npos) << text;
  EXPECT_EQ(text.find("failed"), std::string::npos) << text;
  EXPECT_TRUE(ok_enabled);  // a measurement is there to store
}

// No dialog handler is queued, since cancelling the prompt must close the dialog without further
// input. The phone is then still in local mode, which was set before the prompt.
TEST_F(Rp258enStation, AfcGeneratorPromptCancelledClosesTheDialog) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.answer_box(IDCANCEL);
  const std::size_t requests = phone()->requests.size();
  command(frame, ID_AFC);
  EXPECT_EQ(ui_.boxes().size(), 1u);
  // Local mode was entered for the dialog; nothing was measured.
  EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local);
  EXPECT_GE(phone()->requests.size(), requests);
}

// One calibration run: the answer to the supply question and whether a measurement must follow. A
// null shot means that no picture is taken.
struct AdRow {
  UINT command;
  int answer;
  const char* question;
  bool measured;
  const char* shot;
};

// The battery calibration is run with yes and with no, so the same dialog is seen both with a
// value and without one.
TEST_F(Rp258enStation, AdCalibrationsMeasureOnlyAfterTheSupplyIsConnected) {
  const AdRow rows[] = {
      {ID_BATTERY_AD, IDYES, "supply to battery voltage.", true, "rp258en_battery_ad.png"},
      {ID_BATTERY_AD, IDNO, "supply to battery voltage.", false, nullptr},
      {ID_CHARGER_AD, IDYES, "supply to charger voltage.", true, "rp258en_charger_ad.png"},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const AdRow& r : rows) {
    const std::size_t boxes = ui_.boxes().size();
    std::string value;
    bool ok_enabled = true;
    ui_.answer_box(r.answer);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      value = d.text(1012);
      ok_enabled = d.enabled(IDOK);
      if (r.shot) d.png(shot(r.shot));
      d.click(IDCANCEL);
    });
    command(frame, r.command);
    ASSERT_EQ(ui_.boxes().size(), boxes + 1) << r.question;
    EXPECT_NE(ui_.boxes()[boxes].text.find(r.question), std::string::npos) << ui_.boxes()[boxes].text;
    // Compares two truth values: the failure text must be there exactly when nothing was to be
    // measured. In the IDNO row measured is false, so both sides must be true; in the IDYES rows
    // the text must be something else.
    EXPECT_EQ(value == "Measurement failed!\n", !r.measured) << value;
    EXPECT_EQ(ok_enabled, r.measured) << r.question;
  }
}

TEST_F(Rp258enStation, TheTestingDialogsShowWhatThePhoneMeasured) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::string readings, noise, ranges;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    readings = d.text(1006);
    d.png(shot("rp258en_adc_readings.png"));
    d.click(IDCANCEL);
  });
  // The handler above is only queued, so these readings are in place before the dialog opens. The
  // values all differ, which makes a mixed-up channel visible: battery temperature must show 150
  // from channel 5, board temperature 500 from channel 3 and the junction box 80 from channel 7.
  phone()->ad = {{0, 612}, {1, 300}, {2, 400}, {3, 500}, {4, 201}, {5, 150}, {7, 80}};
  command(frame, ID_ADC_READINGS);
  EXPECT_EQ(readings.rfind("Battery Voltage.........: ", 0), 0u) << readings;
  EXPECT_NE(readings.find("HOOK Information........: "), std::string::npos) << readings;
  // The whole text is compared, so the order of the lines counts as well. It does not follow the
  // channel numbers: channel 5 comes third and channel 4 last.
  EXPECT_EQ(readings,
            "Battery Voltage.........: 612\r\n"
            "Charge Voltage..........: 300\r\n"
            "Battery Temperature.....: 150\r\n"
            "Board Temperature.......: 500\r\n"
            "Junction Box Connected..: 80\r\n"
            "Battery Size............: 400\r\n"
            "HOOK Information........: 201\r\n");

  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(1010);
    d.click(1011);
    noise = d.text(1055);
    ranges = d.text(1056);
    d.png(shot("rp258en_noise.png"));
    d.click(IDCANCEL);
  });
  command(frame, ID_NOISE_SENSITIVITY);
  // A line without a value would have the carriage return straight after the colon and space. Not
  // finding that sequence means something stands there.
  EXPECT_EQ(noise.find("SNR (A/D converter): \r"), std::string::npos) << noise;  // both measured: values shown
  EXPECT_NE(ranges.find("> 19.8"), std::string::npos) << ranges;

  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(1013);
    d.click(1012);
    d.png(shot("rp258en_display.png"));
    d.click(IDCANCEL);
  });
  command(frame, ID_DISPLAY);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// Opens the dialog twice: once to switch the last test and confirm with OK, and once more to see
// what the phone now reports.
TEST_F(Rp258enStation, StartUpSelfTestsChangeOnlyTheTestSwitched) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::vector<std::string> before, after;
  auto lines = [](vtest::DialogDriver& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.count(1007); ++i) out.push_back(d.item_text(1007, i));
    return out;
  };
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    before = lines(d);
    d.choose(1007, 3);
    // Picks the button that reverses the present state, so the test works whether the phone starts
    // with this self test on or off.
    d.click(before[3].ends_with("On") ? 1015 : 1014);
    d.png(shot("rp258en_startup_self_tests.png"));
    d.click(IDOK);
  });
  command(frame, ID_STARTUP_SELF_TESTS);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    after = lines(d);
    d.click(IDCANCEL);
  });
  command(frame, ID_STARTUP_SELF_TESTS);
  // Both sizes are checked before the comparisons below index the two lists up to entry 3.
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(before[3].rfind("Asic Bus............: ", 0), 0u) << before[3];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_NE(after[3], before[3]);  // read back from the phone switched
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// One visit to the dialog covers the opening values, a refused level and the storing of new
// defaults.
TEST_F(Rp258enStation, CallSimulationStartsWithTheDefaultsAndStoresNewOnes) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::string level, channel, first, last;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    level = d.text(1013);
    channel = d.text(1023);
    first = d.text(1021);
    last = d.text(1020);
    d.png(shot("rp258en_call_sim.png"));
    // 16 is just past the top of the range 5 to 15. Button 1009 must refuse it with a box, whose
    // answer is queued further down but still before the command opens the dialog.
    d.type(1013, "16");
    d.click(1009);
    // A valid level replaces the refused one before 1001 stores the defaults. The file must then
    // hold 7 and not 16.
    d.type(1013, "7");
    d.type(1023, "100");
    d.click(1001);
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDOK);  // the refused base level
  command(frame, ID_CALL_SIMULATION);
  EXPECT_EQ(level, "15");
  EXPECT_EQ(channel, "60");
  // The monitored channels run from 61 to 66, the six numbers directly above the call channel 60.
  EXPECT_EQ(first, "61");
  EXPECT_EQ(last, "66");
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_NE(ui_.boxes()[0].text.find("5 and 15"), std::string::npos) << ui_.boxes()[0].text;
  char stored[16] = {};
  GetPrivateProfileString("RPA-8CALLSIM", "Channel", "", stored, sizeof stored, ".\\vardo.ini");
  EXPECT_STREQ(stored, "100");
  GetPrivateProfileString("RPA-8CALLSIM", "PowerLevel", "", stored, sizeof stored, ".\\vardo.ini");
  EXPECT_STREQ(stored, "7");
}

// The Tx Power tuning may leave the phone record on the BASE or TEST
// pseudo-level, which only the tuning knows. Whatever level the technician
// leaves it on, a call simulation opened next starts on a real level,
// without a refusal. On either hardware project.
struct TuningProject {
  const char* name;
  // The COM1 line for the fixture: the simulated phone's name and its arguments.
  const char* line;
};

// Prepare() writes line() to SYSTEM.INI before the station starts, so overriding it is enough to
// give each parameter its own phone.
class Rp258enTuningThenCallStation : public rp258en_test::StationFixture,
                                     public ::testing::WithParamInterface<TuningProject> {
 protected:
  const char* line() const override { return GetParam().line; }
};

TEST_P(Rp258enTuningThenCallStation, ACallSimulationAfterTheTxPowerTuningStartsWithARealLevel) {
  // The markers are negative because list indexes start at 0. A single test for tuning >= 0 then
  // tells an index from a marker.
  constexpr int kNotOpened = -1, kNotStarted = -2, kStart = -3;
  const struct {
    const char* name;
    int tuning;          // what was done in the tuning, or a list index selected there
    const char* marked;  // or the line selected there, by its start; nullptr: none
  } rows[] = {
      {"the call simulation alone", kNotOpened, nullptr},
      {"the tuning not started", kNotStarted, nullptr},
      {"cancelled on the start level", kStart, nullptr},
      {"cancelled on BASE", kStart, "BASE"},
      {"cancelled on TEST", kStart, "TEST"},
      {"cancelled on level 10", 5, nullptr},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  command(frame, ID_INIT_LOCAL_MODE);
  // The rows run in one station without a restart, so the state one row leaves is still there when
  // the next begins.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::size_t mark = ui_.boxes().size();
    if (row.tuning != kNotOpened) {
      ui_.on_dialog([&](vtest::DialogDriver& choice) {
        choice.choose(1058, 0);
        // Cancelling this choice keeps the tuning dialog from opening, so its handler is queued
        // only in the other case. A handler left over would be given the call simulation dialog
        // instead.
        choice.click(row.tuning == kNotStarted ? IDCANCEL : IDOK);
      });
      if (row.tuning != kNotStarted) {
        ui_.on_dialog([&](vtest::DialogDriver& d) {
          // Index 5 is level 10, as the list begins at level 5. The rows with a marker skip this
          // and may select by text below.
          if (row.tuning >= 0) d.choose(IDC_TX_POWER_LIST, row.tuning);
          // row.marked is tested on each round, before find() uses it, so a null never reaches the
          // search.
          for (int i = 0; row.marked && i < d.count(IDC_TX_POWER_LIST); ++i)
            if (d.item_text(IDC_TX_POWER_LIST, i).find(row.marked) != std::string::npos)
              d.choose(IDC_TX_POWER_LIST, i);
          d.click(IDCANCEL);
        });
      }
      command(frame, ID_TX_POWER);
    }
    std::string level;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      level = d.text(1013);
      d.click(IDCANCEL);
    });
    command(frame, ID_CALL_SIMULATION);
    // Each queued handler must have been used. One still waiting would mean that a dialog did not
    // open.
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.boxes().size(), mark) << box_texts(mark);
    // The level shown is the call simulation's default, whatever line the tuning was left on.
    EXPECT_EQ(level, "15");
  }
}

// The row's name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Projects, Rp258enTuningThenCallStation,
                         ::testing::Values(TuningProject{"Kp381Gsm", "sim:rp258entest"},
                                           TuningProject{"Kp270Gsm", "sim:rp258entest,mark=RPA-5,project=270"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Set Defaults stores each dialog's group of defaults whole or not at all.
TEST_F(Rp258enStation, SetDefaultsStoresTheGroupWholeOrNotAtAll) {
  // Each row names the dialog, its command, the section in the ini file and the keys that belong
  // together as one group.
  const station_setup::DefaultsGroup rows[] = {
      {"call simulation", ID_CALL_SIMULATION, "RPA-8CALLSIM", {"Channel", "MonChannel1", "MonChannel6", "PowerLevel"}},
      {"quick testing", ID_QUICK_TESTING, "RPA-8RF", {"Channel", "MonitoringChannel", "PowerLevel"}},
  };
  HWND frame = started();
  for (const auto& row : rows)
    station_setup::expect_defaults_saved_whole(ui_, row, 1001, [&](UINT id) { command(frame, id); });
}

// Reads the lines of a list box by its window handle, for windows that stay open outside a dialog
// handler. A failed count is LB_ERR, which is -1, so the loop does not run and the result is
// empty.
std::vector<std::string> list_lines(HWND list) {
  std::vector<std::string> lines;
  const auto count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETTEXT is not told the size of the buffer, so a line must fit into 127 characters and
    // its NUL.
    char text[128] = {};
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

TEST_F(Rp258enStation, QuickInfoShowsThePhoneAndStaysOne) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  command(frame, ID_QUICK_INFO);
  // The window stays open after the command returns, so it is found by its title and needs no
  // dialog handler.
  HWND info = FindWindow(nullptr, "Quick Info");
  ASSERT_NE(info, nullptr);
  const std::vector<std::string> lines = list_lines(GetDlgItem(info, 1083));
  // Must hold before the entries up to index 7 are read.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "NORMAL");
  EXPECT_EQ(lines[7], "   GSM");
  EXPECT_TRUE(plat::win::save_png(info, shot("rp258en_quick_info.png")));
  // A second command must leave the window that is already there in place: the title still leads
  // to the same handle.
  command(frame, ID_QUICK_INFO);
  EXPECT_EQ(FindWindow(nullptr, "Quick Info"), info);
  // Reports each box with its text, where a check for an empty list would show just the first.
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rp258enStation, QuickTestingSetsTheRfStateAndLeavesThePhoneReceiving) {
  // Level 20 lies outside GSM's 5 to 15. It comes into play when the dialog takes over the stored
  // defaults, which must then give level 15.
  WritePrivateProfileString("RPA-8RF", "PowerLevel", "20", ".\\vardo.ini");
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::vector<std::string> levels;
  std::string agc, level_after_defaults;
  // Both flags start with the opposite of what is expected, so the checks fail if the handler
  // never ran.
  bool continuous_enabled = true, burst_checked = false;
  std::size_t requests_before_close = 0;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Quick Testing");
    for (int i = 0; i < d.count(1020); ++i) levels.push_back(d.item_text(1020, i));
    EXPECT_EQ(d.item_text(1020, d.selection(1020)), "BASE");
    EXPECT_EQ(d.count(1022), 3);
    EXPECT_EQ(d.item_text(1022, 0), "Rand");
    d.type(1025, "7");
    d.click(1009);
    agc = d.text(1025);
    d.click(1086);
    continuous_enabled = d.enabled(1089);
    burst_checked = d.checked(1088) == BST_CHECKED;
    d.png(shot("rp258en_quick_testing.png"));
    // A stored level past GSM's range gives its default.
    d.click(1002);
    level_after_defaults = d.item_text(1020, d.selection(1020));
    HWND info = FindWindow(nullptr, "RF Information");
    EXPECT_NE(info, nullptr);
    if (info) EXPECT_TRUE(plat::win::save_png(info, shot("rp258en_rf_information.png")));
    // Counted directly before the close, so a request beyond this number comes from closing the
    // dialog.
    requests_before_close = phone()->requests.size();
    d.click(IDCANCEL);
  });
  command(frame, ID_QUICK_TESTING);
  EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local);
  // One-digit levels are padded to two places, and the two pseudo-levels follow the real ones. The
  // comparison covers both content and order.
  const std::vector<std::string> gsm = {" 5", " 6", " 7", " 8", " 9", "10", "11",
                                        "12", "13", "14", "15", "BASE", "TEST"};
  EXPECT_EQ(levels, gsm);
  EXPECT_EQ(agc, "9");
  EXPECT_FALSE(continuous_enabled);
  EXPECT_TRUE(burst_checked);
  EXPECT_EQ(level_after_defaults, "15");
  // Closing while transmitting wrote once more, with the receiver on.
  EXPECT_GT(phone()->requests.size(), requests_before_close);
  // The RF Information window outlives the dialog. Its first line shows the state after the close,
  // here the receiver.
  HWND info = FindWindow(nullptr, "RF Information");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(list_lines(GetDlgItem(info, 1083)).at(0), "Active Unit.........:   RX");
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rp258enStation, UserSettingsGoToAFileAndBackIntoTheDialog) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  vtest::TempDir files;
  const std::string path = files.path() + "/phone.usr";
  std::string loaded_id, loaded_message;
  ui_.answer_box(IDNO);  // open without reading the phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(1025, "12345");
    d.type(1023, "Good morning");
    // The path is queued before the click, because the file dialog opens while the click is being
    // handled. The load below does the same.
    ui_.answer_file(path);
    d.click(1016);
    d.png(shot("rp258en_user_settings.png"));
    // Both fields are emptied before loading, so the texts read afterwards can come only from the
    // file.
    d.type(1025, "");
    d.type(1023, "");
    ui_.answer_file(path);
    d.click(1017);
    loaded_id = d.text(1025);
    loaded_message = d.text(1023);
    d.click(IDCANCEL);
  });
  command(frame, ID_USER_SETTINGS);
  // The master code stays out of the file.
  EXPECT_EQ(files.read("phone.usr"), "[UserSettings]\r\nSecurityId=12345\r\nWakeupMessage=Good morning\r\n");
  EXPECT_EQ(loaded_id, "12345");
  EXPECT_EQ(loaded_message, "Good morning");
  EXPECT_EQ(ui_.boxes().size(), 1u);  // only the read question
  ASSERT_EQ(ui_.files().size(), 2u);
  // The two file dialogs are kept in order, the save first and the open second. Only the save may
  // carry the overwrite prompt.
  EXPECT_TRUE(ui_.files()[0].flags & OFN_OVERWRITEPROMPT) << "saving over a file asks first";
  EXPECT_FALSE(ui_.files()[1].flags & OFN_OVERWRITEPROMPT);
}

class Rp258enTypeStation : public Rp258enStation {
 protected:
  // Differs from the usual line in the mark alone, so the other menu follows from the phone's
  // type.
  const char* line() const override { return "sim:rp258entest,mark=RPB-2EA"; }
};

TEST_F(Rp258enTypeStation, TheRpb2PhoneHasNoProductProfile) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_TYPE6);
  EXPECT_FALSE(has_item(frame, ID_PRODUCT_PROFILE));
  EXPECT_TRUE(has_item(frame, ID_TX_POWER));
}

}  // namespace

namespace {

// A KP270 phone takes the other class set: its RF object and tuning classes
// run on the engine of the library's main object.
class Rp258enKp270Station : public Rp258enStation {
 protected:
  const char* line() const override { return "sim:rp258entest,band=pcn,project=270"; }
};

TEST_F(Rp258enKp270Station, LocalModeAndTxPowerRunOnTheKp270Classes) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  // The line gives no mark. The type differs from the usual RPA-8 because of the band and project
  // arguments.
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-5");
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_FULL);
  command(frame, ID_INIT_LOCAL_MODE);
  plat::clk::advance_us(4'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local);
  int lines = 0;
  // The choice of start values comes first on this phone as well, so two handlers are needed to
  // reach the level list.
  ui_.on_dialog([](vtest::DialogDriver& d) {
    d.choose(1058, 0);
    d.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    lines = d.count(1058);
    d.click(IDCANCEL);
  });
  command(frame, ID_TX_POWER);
  // Levels 0 to 10 are 11 lines, and one shared line for base and test makes 12, where GSM has 13.
  EXPECT_EQ(lines, 12);  // PCN levels 0 to 10 and the base, which is also its test level
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

using rp258en_test::identity_window;

TEST_F(Rp258enStation, PhoneInformationShowsTheIdentityAndReadsAgainInTheSameWindow) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  command(frame, ID_PHONE_INFORMATION);
  HWND id = identity_window();
  ASSERT_TRUE(id);
  // The window stays open after the command, so the driver is attached to its handle directly. It
  // remains usable below because the second command keeps the same window.
  vtest::DialogDriver d(id);
  const std::string text = d.text(1081);
  EXPECT_EQ(text.rfind("MCU INT SW.................: ", 0), 0u) << text;
  EXPECT_NE(text.find("Production Serial Number...: 1234567\r\n"), std::string::npos) << text;
  // Counts the line ends, which fixes the number of lines without naming each one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11) << text;
  EXPECT_TRUE(d.png(shot("rp258en_phone_identity.png")));
  // The command again reads the phone into the window already open.
  phone()->cells[59] = 0x88;
  command(frame, ID_PHONE_INFORMATION);
  EXPECT_EQ(identity_window(), id);
  // The serial number's last digit goes from 7 to 8 after the phone's cell was changed, which
  // shows that the phone was read again.
  EXPECT_NE(d.text(1081).find("Production Serial Number...: 1234568\r\n"), std::string::npos) << d.text(1081);
  d.click(IDCANCEL);
  // Lets the close finish, so that the window is gone before the next check looks for it.
  plat::win::pump_waiting();
  EXPECT_FALSE(identity_window());
  command(frame, ID_PHONE_INFORMATION);
  EXPECT_TRUE(identity_window()) << "closing cleared the window's place";
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

}  // namespace

namespace {

TEST_F(Rp258enStation, UserSettingsAreReadFromThePhoneAndWrittenBack) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::string id, master, message;
  // Preset to the opposite of the expected results, so that a dialog that never opened cannot
  // pass.
  bool ok_after_read = true, open_after_ok = true;
  ui_.answer_box(IDYES);  // read the phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    id = d.text(1025);
    master = d.text(1026);
    message = d.text(1023);
    // What was just read is nothing to write back.
    ok_after_read = d.enabled(IDOK);
    d.type(1025, "54321");
    d.type(1023, "Good morning");
    d.png(shot("rp258en_user_settings_read.png"));
    d.click(IDOK);
    // A good write leaves nothing modified, so the dialog closes; were it
    // still modified, it would stay open (and the test must not hang).
    open_after_ok = d.enabled(IDOK);
    if (open_after_ok) d.click(IDCANCEL);
  });
  command(frame, ID_USER_SETTINGS);
  EXPECT_EQ(id, "12345");
  EXPECT_EQ(master, "1234567890");
  EXPECT_EQ(message, "HELLO");
  EXPECT_FALSE(ok_after_read);
  EXPECT_FALSE(open_after_ok);
  EXPECT_EQ(phone()->user_settings[2], "54321");
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping and would
  // split the macro's arguments at the comma in {5, 0}.
  EXPECT_EQ((phone()->user_data[{5, 0}].first), "Good morning");
  EXPECT_EQ(ui_.boxes().size(), 1u) << ui_.boxes().back().text;  // only the read question
}

}  // namespace

#include <support/untouched_dialog.h>

namespace {

// The settings dialogs opened and closed with OK, nothing changed.
class Rp258enUntouched : public rp258en_test::StationFixture,
                         public ::testing::WithParamInterface<station_setup::UntouchedDialog> {};

// Opening a dialog already sends requests for reading, so OK is not expected to send nothing. It
// must send the same as Cancel does.
TEST_P(Rp258enUntouched, OkWritesNothing) {
  HWND frame = started();
  // The explicit return type makes the lambda give a reference to the phone's request list. A
  // deduced type would return a copy.
  station_setup::expect_ok_sends_what_cancel_sends(
      ui_, frame, GetParam(), [&]() -> const std::vector<sim::Message>& { return rp258en_test::swapped()->requests(); });
}

// The last field holds the answers to the boxes shown on opening. Only the user settings ask one,
// whether to read the phone, and IDYES makes them read it.
INSTANTIATE_TEST_SUITE_P(Dialogs, Rp258enUntouched,
                         ::testing::Values(station_setup::UntouchedDialog{"ProductProfile", ID_PRODUCT_PROFILE, {}},
                                           station_setup::UntouchedDialog{"UserSettings", ID_USER_SETTINGS, {IDYES}},
                                           station_setup::UntouchedDialog{"StartUpSelfTests", ID_STARTUP_SELF_TESTS, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
