// Quick Testing's texts and rules, and the dialog in the running station
// against the simulated phone of each hardware project.
#include "quick_testing_ids.h"
#include "quick_testing_lines.h"
#include "resource.h"
#include "station_fixture.h"

#include <support/missing_defaults.h>

#include <map>
#include <ostream>
#include <string>

namespace {

// The base and test levels are arguments, so BASE and TEST follow the family: with 20 and 21
// passed, level 19 is still a number and 20 is BASE. One-digit levels are padded to two
// characters, as in " 5".
TEST(QuickTestingLines, PowerLevelEntries) {
  struct Row {
    WORD level;
    const char* text;
  };
  // The second family's base level is 20 and its test level 21.
  const Row rows[] = {{5, " 5"}, {15, "15"}, {19, "19"}, {20, "BASE"}, {21, "TEST"}, {0, " 0"}};
  for (const Row& r : rows) EXPECT_EQ(rpab34en::power_level_text(r.level, 20, 21), r.text) << r.level;
}

TEST(QuickTestingLines, TheTransmitterAlwaysBursts) {
  struct Row {
    bool tx_checked, burst_checked;
    rpab34en::RadioChoice choice;
  };
  // The second member of the expected choice is true only when both boxes are clear. The last two
  // rows expect the same choice, so with TX checked the burst box makes no difference.
  const Row rows[] = {
      {false, false, {false, true}},
      {false, true, {false, false}},
      {true, false, {true, false}},
      {true, true, {true, false}},
  };
  for (const Row& r : rows)
    EXPECT_EQ(rpab34en::radio_choice(r.tx_checked, r.burst_checked), r.choice) << r.tx_checked << r.burst_checked;
}

TEST(QuickTestingLines, AgcRangeOfTheTraitsOrOfTheRfObject) {
  // A copy, so that setting the flag below leaves the shared traits as they are.
  rpab34en::UiTraits traits = rpab34en::kRpab34enTraits;
  rpab34en::AgcRange range = rpab34en::agc_range(traits, -20, 81);
  EXPECT_EQ(range.min, 0);
  EXPECT_EQ(range.max, 255);
  // Until this flag is set, the -20 and 81 passed in are ignored and the range is 0 to 255;
  // afterwards they come back unchanged as the limits.
  traits.agc_range_of_rf = true;
  range = rpab34en::agc_range(traits, -20, 81);
  EXPECT_EQ(range.min, -20);
  EXPECT_EQ(range.max, 81);
}

// ---- In the station ----

struct ProjectRow {
  // Becomes part of the test's name and of the screenshot's file name, so it must be unique and
  // hold only characters that GoogleTest accepts in a name.
  const char* name;
  const char* args;
  // Whether the project's dialog enables the antenna path list and the AGC field.
  bool antenna, agc;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProjectRow. Without it a failure would print the struct's raw bytes.
void PrintTo(const ProjectRow& r, std::ostream* os) { *os << r.name; }

class QuickTestingStation : public FilesStation {
 protected:
  std::string ini(const char* key) {
    char value[64] = {};
    GetPrivateProfileString("RPA-3RF", key, "<none>", value, sizeof value, ".\\vardo.ini");
    return value;
  }
  // The antenna path requests the phone received (sub-command 131), by code.
  std::vector<BYTE> antenna_requests() const {
    // The codes keep the order in which the phone got them, so back() is the last path sent. The
    // size check comes first because bytes 2 and 3 are read.
    std::vector<BYTE> codes;
    for (const sim::Message& m : phone->requests())
      if (m.type == 0 && m.data.size() > 3 && m.data[2] == 131) codes.push_back(m.data[3]);
    return codes;
  }
};

class QuickTestingProjects : public QuickTestingStation, public ::testing::WithParamInterface<ProjectRow> {
 protected:
  void Prepare() override {
    // Set before the base class prepares the station, so that the project's arguments are already
    // in place.
    line_args_ = GetParam().args;
    QuickTestingStation::Prepare();
  }
};

TEST_P(QuickTestingProjects, OpensInLocalModeAndKeepsTheProjectsDefaults) {
  const ProjectRow& row = GetParam();
  WritePrivateProfileString("RPA-3RF", "Channel", "70", ".\\vardo.ini");
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // This only registers the steps; they run while choose_menu below has the dialog open. An ASSERT
  // that fails in here leaves the lambda, not the test, and skips the closing click.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Quick Testing");
    EXPECT_EQ(phone->st.mode, 2) << "local mode before the dialog opens";
    EXPECT_EQ(d.text(IDC_QT_CHANNEL), "70") << "the stored default";
    EXPECT_EQ(d.text(IDC_QT_CHANNEL_FREQ), "949.000000") << "receiving: 890 + 70 x 0.2 + 45 MHz";
    EXPECT_EQ(d.count(IDC_QT_DATA_TYPE), 3);
    EXPECT_EQ(d.item_text(IDC_QT_ANTENNA_PATH, 2), "External");
    // A GSM phone without the extended range: levels 5 to 15, BASE and TEST.
    ASSERT_EQ(d.count(IDC_QT_POWER_LEVEL), 13);
    // Levels 5 to 15 fill entries 0 to 10, so the index is the level less 5, and BASE and TEST
    // follow at 11 and 12.
    EXPECT_EQ(d.item_text(IDC_QT_POWER_LEVEL, 0), " 5");
    EXPECT_EQ(d.item_text(IDC_QT_POWER_LEVEL, 11), "BASE");
    EXPECT_EQ(d.item_text(IDC_QT_POWER_LEVEL, 12), "TEST");
    EXPECT_EQ(d.selection(IDC_QT_POWER_LEVEL), 11) << "testing starts on the base level";
    EXPECT_EQ(d.enabled(IDC_QT_ANTENNA_PATH), row.antenna);
    EXPECT_EQ(d.enabled(IDC_QT_AGC), row.agc);
    EXPECT_EQ(d.enabled(IDC_QT_AGC_LABEL), row.agc);
    if (!row.agc) {
      EXPECT_EQ(d.text(IDC_QT_AGC), "---");
    }
    if (row.antenna) d.choose(IDC_QT_ANTENNA_PATH, 2);
    // Set Defaults and Apply have separate effects, checked after closing: the first puts 80 into
    // VARDO.INI, the second brings it to the phone.
    d.type(IDC_QT_MON_CHANNEL, "80");
    d.click(IDC_QT_SET_DEFAULTS);
    d.click(IDC_QT_APPLY);
    EXPECT_EQ(d.selection(IDC_QT_ANTENNA_PATH), row.antenna ? 2 : 0);
    EXPECT_TRUE(d.png(shot(std::string("rpab34en_quick_testing_") + row.name + ".png")));
    // Cancel does not take back what Set Defaults stored; the keys are read from the file after
    // this.
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  EXPECT_EQ(ini("MonitoringChannel"), "80");
  EXPECT_EQ(ini("Channel"), "70");
  // The level itself is stored, not the list index 11 or the text BASE.
  EXPECT_EQ(ini("PowerLevel"), "20");
  // Without an antenna path the key is not written at all, although the disabled list still
  // reports selection 0.
  EXPECT_EQ(ini("AntennaPath"), row.antenna ? "2" : "<none>");
  EXPECT_EQ(phone->st.rx_monitoring, 80) << "Apply sends the receiver's state";
  // Only the project with an antenna path sends it; External is code 130.
  const std::vector<BYTE> codes = antenna_requests();
  if (row.antenna) {
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 130);
  } else {
    EXPECT_TRUE(codes.empty());
  }
}

// The three projects cover AGC alone, both controls, and neither. The lambda makes the row's name
// the test's suffix in place of a number.
INSTANTIATE_TEST_SUITE_P(Projects, QuickTestingProjects,
                         ::testing::Values(ProjectRow{"project32", ",project=32", false, true},
                                           ProjectRow{"project33", ",project=33", true, true},
                                           ProjectRow{"project41", ",project=41", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickTestingStation, TransmittingBurstsAndClosingLeavesThePhoneReceiving) {
  WritePrivateProfileString("RPA-3RF", "Channel", "70", ".\\vardo.ini");
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Continuous mode is switched on first, so that the TX click has something to clear.
    d.click(IDC_QT_CONTINUOUS);
    EXPECT_EQ(d.checked(IDC_QT_CONTINUOUS), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(phone->st.receiving);
    d.click(IDC_QT_TX);
    EXPECT_TRUE(phone->st.transmitting) << "the click goes to the phone";
    EXPECT_EQ(d.checked(IDC_QT_BURST), static_cast<UINT>(BST_CHECKED)) << "TX always bursts";
    EXPECT_EQ(d.checked(IDC_QT_CONTINUOUS), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(d.enabled(IDC_QT_CONTINUOUS)) << "no continuous mode while transmitting";
    // 890 + 70 x 0.2 = 904 MHz, without the 45 MHz added for receiving.
    EXPECT_EQ(d.text(IDC_QT_CHANNEL_FREQ), "904.000000") << "the transmitter's frequency";
    EXPECT_TRUE(d.png(shot("rpab34en_quick_testing_tx.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  EXPECT_FALSE(phone->st.transmitting) << "closing switches the transmitter off";
  EXPECT_TRUE(phone->st.receiving);

  // The RF object stays with the window: opened again, the dialog shows RX.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.checked(IDC_QT_RX), static_cast<UINT>(BST_CHECKED));
    d.click(IDC_QT_RX);
    EXPECT_TRUE(d.enabled(IDC_QT_CONTINUOUS));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
}

TEST_F(QuickTestingStation, AFailedWriteIsSaidAndTheDialogStaysOpen) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Starts false, so the check after closing also fails if the dialog's steps never ran.
  bool open_after = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Silenced only now that the dialog is open, so that opening it is not disturbed.
    phone->stay_silent(0, 119, 1);  // the receiver control
    // The answer must be queued before Apply, because the message box comes up during that click.
    ui_.answer_box(IDOK);
    d.type(IDC_QT_CHANNEL, "90");
    d.click(IDC_QT_APPLY);
    // The dialog must be the active one again, not merely exist: the message box has to be gone by
    // then.
    open_after = IsWindow(d.handle()) && vtest::active_dialog() == d.handle();
    EXPECT_EQ(d.text(IDC_QT_CHANNEL), "90") << "the entry stays";
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
  EXPECT_TRUE(open_after);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to send data to phone.", 0), 0u) << ui_.boxes()[0].text;
  EXPECT_EQ(ui_.boxes()[0].caption, "Quick Testing");
}

TEST_F(QuickTestingStation, GetDefaultsShowsTheStoredValuesWithoutSendingThem) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Written while the dialog is open, so the new values can reach its fields only through Get
    // Defaults.
    WritePrivateProfileString("RPA-3RF", "ContModeChannel", "33", ".\\vardo.ini");
    WritePrivateProfileString("RPA-3RF", "AFC", "-12", ".\\vardo.ini");
    const std::size_t sent = phone->requests().size();
    d.click(IDC_QT_GET_DEFAULTS);
    EXPECT_EQ(phone->requests().size(), sent);
    EXPECT_EQ(d.text(IDC_QT_CONT_CHANNEL), "33");
    EXPECT_EQ(d.text(IDC_QT_AFC), "-12");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

// The RF defaults of the phone's section: a key missing from VARDO.INI keeps
// the RF object's current value. Project 33 also reads its antenna path.
std::map<std::string, std::string> shown_rf(vtest::DialogDriver& d) {
  // The names must match the keys in the test's rows. Data type and antenna path are given as list
  // indexes, but the power level as its entry's text.
  return {{"Channel", d.text(IDC_QT_CHANNEL)},
          {"ContModeChannel", d.text(IDC_QT_CONT_CHANNEL)},
          {"MonitoringChannel", d.text(IDC_QT_MON_CHANNEL)},
          {"AFC", d.text(IDC_QT_AFC)},
          {"AGC", d.text(IDC_QT_AGC)},
          {"DataType", std::to_string(d.selection(IDC_QT_DATA_TYPE))},
          {"PowerLevel", d.item_text(IDC_QT_POWER_LEVEL, d.selection(IDC_QT_POWER_LEVEL))},
          {"AntennaPath", std::to_string(d.selection(IDC_QT_ANTENNA_PATH))}};
}

class QuickTestingDefaults : public QuickTestingStation {
 protected:
  void Prepare() override {
    // Project 33 is the one in the table above whose antenna path is enabled.
    line_args_ = ",project=33";
    QuickTestingStation::Prepare();
  }
};

TEST_F(QuickTestingDefaults, EachMissingKeyKeepsTheCurrentValue) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The two values of a key differ, so that a kept value can be told from one newly read.
  const std::vector<station_setup::DefaultKeyRow> rows = {
      {"Channel", "20", "30"}, {"ContModeChannel", "21", "31"}, {"MonitoringChannel", "22", "32"},
      {"AFC", "-100", "200"},  {"AGC", "40", "50"},             {"DataType", "1", "2"},
      {"PowerLevel", "7", "10"}, {"AntennaPath", "1", "2"},
  };
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    station_setup::expect_missing_keys_keep_the_value(d, IDC_QT_GET_DEFAULTS, "RPA-3RF", rows, shown_rf);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(QuickTestingStation, OutOfRangeEntriesAreRefusedAndNothingIsSent) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  struct Row {
    int id;
    const char* text;
    const char* message;
  };
  // A GSM phone: channels 1 to 124; the AGC takes 0 to 255 and the RF
  // object no more than the band's 81 dB.
  const Row rows[] = {
      {IDC_QT_CHANNEL, "125", "Please enter an integer between 1 and 124."},
      {IDC_QT_CONT_CHANNEL, "0", "Please enter an integer between 1 and 124."},
      {IDC_QT_AFC, "1024", "Please enter an integer between -1024 and 1023."},
      {IDC_QT_AGC, "256", "Please enter an integer between 0 and 255."},
      {IDC_QT_AGC, "90", "Please enter an integer between 0 and 81."},
  };
  std::vector<std::string> kept;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    for (const Row& r : rows) {
      // Put back at the end of each round, so that every Apply meets a single bad entry and its
      // message belongs to this row.
      const std::string before = d.text(r.id);
      const std::size_t sent = phone->requests().size();
      ui_.answer_box(IDOK);
      d.type(r.id, r.text);
      d.click(IDC_QT_APPLY);
      EXPECT_EQ(phone->requests().size(), sent) << r.text;
      kept.push_back(d.text(r.id));
      d.type(r.id, before);
    }
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
  // One box for each row, in order. This has to hold before the loop below uses the row's index on
  // the boxes.
  ASSERT_EQ(ui_.boxes().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(ui_.boxes()[i].text, rows[i].message) << rows[i].text;
    EXPECT_EQ(kept[i], rows[i].text) << "the entry stays for the technician to mend";
  }
}

}  // namespace
