// KP31XEN in the running station: the program scans the simulated
// first-family phone behind the bus box on COM1, loads KP31X and KP31XEN,
// installs the library's menu and shows its status text; the mode commands
// and the RF controls dialog reach the phone.
#include "resource.h"
#include "station_fixture.h"

#include <support/export_table.h>
#include <support/missing_defaults.h>
#include <map>
#include <ostream>
#include <set>

namespace {

using namespace kp31xen_test;

TEST_F(Kp31xenStation, LoadsThePairAndInstallsTheLibrarysMenu) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RTA-5");
  EXPECT_EQ(app_->GetPhoneInterface()->GetUIInterfaceVersion(), 63);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_FULL);
  EXPECT_TRUE(has_item(frame, ID_RF_CONTROLS));
  EXPECT_TRUE(has_item(frame, ID_IR_TEST));
  EXPECT_FALSE(has_item(frame, ID_BAND_GSM));
  char description[128] = {};
  app_->GetPhoneInterface()->Procs().READUIDLLDESCRIPTION(description, 127);
  EXPECT_STREQ(description, "RTA-5 AS User Interface DLL\nVersion 01.75.50 (Mar  9 1998)");
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_TRUE(plat::win::save_png(frame, shot("kp31xen_frame.png")));
}

// The phone's initialisation puts its PSN into the ActRepair file; a file
// that cannot take it is said, not passed over as written.
class ActRepairStation : public Kp31xenStation, public ::testing::WithParamInterface<bool> {};

TEST_P(ActRepairStation, TheRecordIsWrittenOrSaidToHaveFailed) {
  const bool writable = GetParam();
  const std::string path = station_file("PSN_REPA.INI");
  std::filesystem::remove_all(path);
  if (!writable) {
    std::filesystem::create_directory(path);
    ui_.answer_box(IDOK);
  }
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  if (writable) {
    // The product number the phone gives.
    const std::string psn = phone->st.prod_info[3];
    char value[64] = {};
    GetPrivateProfileString("ActRepair", "PSN", "", value, sizeof value, path.c_str());
    EXPECT_EQ(value, psn);
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  } else {
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to save some or all data to file.", 0), 0u) << ui_.boxes()[0].text;
    EXPECT_NE(ui_.boxes()[0].text.find("- File handling error"), std::string::npos) << ui_.boxes()[0].text;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ActRepairStation, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Writable" : "AFolderInItsPlace"; });

// The mode changes the phone was asked for (2 local, 3 normal) since `from`;
// the library's own mode queries (1) are left out.
std::vector<BYTE> modes_since(std::size_t from) {
  std::vector<BYTE> changes;
  for (std::size_t i = from; i < phone->st.mode_requests.size(); ++i) {
    if (phone->st.mode_requests[i] != 1) changes.push_back(phone->st.mode_requests[i]);
  }
  return changes;
}

struct StartupRow {
  const char* mode;  // [STARTUP] Mode
  BYTE phone_mode;
  std::vector<BYTE> changes;
};

void PrintTo(const StartupRow& r, std::ostream* os) { *os << "Mode=" << r.mode; }

class Kp31xenStartup : public Kp31xenStation, public ::testing::WithParamInterface<StartupRow> {};

// Both libraries' entries by name and by ordinal (the user-interface
// library's profile operations are left out of its table here).
TEST_F(Kp31xenStation, ExportTablesByNameAndByOrdinal) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  vardo_test::expect_export_table(GetModuleHandle("KP31XEN.DLL"),
                                  vardo_test::with_version(vardo_test::ui_exports(3, 4, 5, 6, 7, 9, 10, 12), 15),
                                  "KP31XEN", false);
  vardo_test::expect_export_table(GetModuleHandle("KP31X.DLL"),
                                  vardo_test::with_version(vardo_test::fn_frame_exports(), 414), "KP31X");
}

TEST_P(Kp31xenStartup, StartsThePhoneInTheModeOfTheStartupSettings) {
  WritePrivateProfileString("STARTUP", "Mode", GetParam().mode, ".\\vardo.ini");
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  EXPECT_EQ(phone->st.phone_mode, GetParam().phone_mode);
  EXPECT_EQ(modes_since(0), GetParam().changes);
  // The menu is chosen in every mode. Without a mode change the
  // functionality library has not read the phone's designator yet, so the
  // library cannot tell the model and takes the menu with the Band popup.
  const WORD menu = app_->GetPhoneInterface()->GetMenuId();
  if (GetParam().changes.empty()) {
    EXPECT_TRUE(menu == IDR_MENU_FULL || menu == IDR_MENU_BAND) << menu;
  } else {
    EXPECT_EQ(menu, IDR_MENU_FULL);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Kp31xenStartup,
                         ::testing::Values(StartupRow{"0", 1, {3}}, StartupRow{"1", 2, {2}},
                                           StartupRow{"2", 1, {}}, StartupRow{"x", 1, {3}}));

TEST_F(Kp31xenStation, ShiftF5AndF5SwitchLocalAndNormalMode) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::size_t before = phone->st.mode_requests.size();
  plat::win::post_key(frame, VK_F5, true);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_EQ(phone->st.phone_mode, 2);
  plat::win::post_key(frame, VK_F5);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_EQ(phone->st.phone_mode, 1);
  EXPECT_EQ(modes_since(before), (std::vector<BYTE>{2, 3}));
  EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0).rfind("RTA-5 AS User Interface DLL", 0), 0u)
      << app_->GetMainFrame()->GetStatusText(0);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(Kp31xenStation, RfControlsSwitchTheTransmitterAndLeaveThePhoneReceiving) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::size_t before = phone->st.mode_requests.size();
  std::vector<BYTE> tx_sent, rx_sent;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "RF Controls");
    EXPECT_EQ(modes_since(before).at(0), 2) << "local mode before the dialog starts";
    EXPECT_EQ(phone->st.phone_mode, 2);
    EXPECT_TRUE(d.png(shot("kp31xen_rf_controls_rx.png")));
    // Receiving: the enabling of burst reception.
    EXPECT_EQ(d.checked(IDC_RF_RX), 1u);
    EXPECT_TRUE(d.enabled(IDC_RF_MON_CHANNEL));
    EXPECT_FALSE(d.enabled(IDC_RF_POWER_LEVEL));
    EXPECT_GT(d.count(IDC_RF_POWER_LEVEL), 2);
    EXPECT_EQ(d.item_text(IDC_RF_POWER_LEVEL, d.count(IDC_RF_POWER_LEVEL) - 2), "BASE");
    EXPECT_EQ(d.item_text(IDC_RF_POWER_LEVEL, d.count(IDC_RF_POWER_LEVEL) - 1), "TEST");
    d.type(IDC_RF_CHANNEL, "62");
    d.click(IDC_RF_TX);
    tx_sent = phone->st.tx_control;
    EXPECT_FALSE(d.enabled(IDC_RF_MON_CHANNEL));
    EXPECT_TRUE(d.enabled(IDC_RF_POWER_LEVEL));
    EXPECT_EQ(d.checked(IDC_RF_BURST), 1u);
    d.choose(IDC_RF_POWER_LEVEL, 2);
    d.click(IDC_RF_APPLY);
    EXPECT_TRUE(d.png(shot("kp31xen_rf_controls_tx.png")));
    rx_sent = phone->st.rx_control;
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
  ASSERT_EQ(tx_sent.size(), 5u);
  EXPECT_EQ(sim::DataReader{tx_sent}.w(0), 62) << "the channel";
  // Closing with the transmitter on sends the receiver's state once more.
  ASSERT_EQ(phone->st.rx_control.size(), 10u);
  EXPECT_EQ(sim::DataReader{phone->st.rx_control}.w(0), 62);
  EXPECT_NE(phone->st.rx_control, rx_sent);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

TEST_F(Kp31xenStation, RfControlsKeepTheirValuesAndDefaults) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_RF_CHANNEL, "40");
    d.type(IDC_RF_MON_CHANNEL, "41");
    d.click(IDC_RF_APPLY);
    d.click(IDC_RF_SET_DEFAULTS);
    d.type(IDC_RF_CHANNEL, "50");
    d.click(IDC_RF_APPLY);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
  EXPECT_EQ(GetPrivateProfileInt("RTA-5RF", "Channel", 0, ".\\vardo.ini"), 40u);
  EXPECT_EQ(GetPrivateProfileInt("RTA-5RF", "MonitoringChannel", 0, ".\\vardo.ini"), 41u);
  // The second run starts from the defaults; Get Defaults brings them back after a change.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_RF_CHANNEL), "40");
    d.type(IDC_RF_CHANNEL, "45");
    d.click(IDC_RF_GET_DEFAULTS);
    EXPECT_EQ(d.text(IDC_RF_CHANNEL), "40");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// Advances the clock a second at a time, pumping as a modal loop or a
// progress window's CheckCancel does.
void run_seconds(int n) {
  for (int i = 0; i < n; ++i) {
    plat::clk::advance_us(1'000'000);
    for (int k = 0; k < 3; ++k) plat::win::pump_waiting();
  }
}

TEST_F(Kp31xenStation, TheStationsRescanWaitsWhileALibraryDialogRuns) {
  WritePrivateProfileString("CONFIGURATION", "RescanPeriod", "2", ".\\vardo.ini");
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::size_t during = 0;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    const std::size_t before = phone->requests().size();
    run_seconds(6);
    during = phone->requests().size() - before;
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
  EXPECT_EQ(during, 0u) << "nothing reached the phone while the dialog was open";
  const std::size_t after = phone->requests().size();
  run_seconds(6);
  EXPECT_GT(phone->requests().size(), after) << "the scan runs again once the dialog is closed";
}

TEST_F(Kp31xenStation, ACommandTheLibraryLeavesReachesTheMainProgram) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::size_t before = phone->requests().size();
  // The phone scan, as a library's flash dialog sends it to its own window.
  SendMessage(app_->GetUIWindow(), WM_COMMAND, 0xE001, 0);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_GT(phone->requests().size(), before);
  EXPECT_TRUE(app_->IsPhoneLoaded());
}

TEST_F(Kp31xenStation, RfControlsEnableWhatTheStateUses) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const int all[] = {IDC_RF_DATA_TYPE, IDC_RF_POWER_LEVEL, IDC_RF_CHANNEL, IDC_RF_CONT_CHANNEL, IDC_RF_CONTINUOUS,
                     IDC_RF_MON_CHANNEL, IDC_RF_AGC_ABS, IDC_RF_AGC_DB, IDC_RF_AFC, IDC_RF_FRONT_END};
  struct Row {
    const char* state;
    int click;  // 0: as the dialog opens
    std::set<int> enabled;
  } rows[] = {
      {"RX burst", 0, {IDC_RF_CONTINUOUS, IDC_RF_CHANNEL, IDC_RF_MON_CHANNEL}},
      {"RX continuous", IDC_RF_CONTINUOUS,
       {IDC_RF_CONTINUOUS, IDC_RF_CONT_CHANNEL, IDC_RF_AGC_ABS, IDC_RF_AGC_DB, IDC_RF_AFC, IDC_RF_FRONT_END}},
      {"TX, continuous kept", IDC_RF_TX, {IDC_RF_DATA_TYPE, IDC_RF_POWER_LEVEL, IDC_RF_CHANNEL, IDC_RF_CONT_CHANNEL}},
      {"TX burst", IDC_RF_APPLY, {IDC_RF_DATA_TYPE, IDC_RF_POWER_LEVEL, IDC_RF_CHANNEL}},
  };
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    for (const Row& r : rows) {
      if (r.click) d.click(r.click);
      for (int id : all) EXPECT_EQ(d.enabled(id), r.enabled.count(id) == 1) << r.state << ": control " << id;
      EXPECT_EQ(d.checked(IDC_RF_BURST), r.click == IDC_RF_CONTINUOUS ? 0u : 1u) << r.state;
    }
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

TEST_F(Kp31xenStation, RfControlsShowTheAgcBothWaysAndKeepItsRange) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(IDC_RF_CONTINUOUS);
    const std::string absolute = d.text(IDC_RF_AGC_ABS);
    d.type(IDC_RF_AGC_DB, "45");
    EXPECT_NE(d.text(IDC_RF_AGC_ABS), absolute) << "the dB field updates the absolute one as it is typed";
    const std::vector<BYTE> sent = phone->st.rx_control;
    ui_.answer_box(IDOK);
    d.type(IDC_RF_AGC_ABS, "1024");
    d.click(IDC_RF_APPLY);
    EXPECT_EQ(phone->st.rx_control, sent) << "nothing is written while a field is out of range";
    d.type(IDC_RF_AGC_ABS, "1023");
    d.click(IDC_RF_APPLY);
    ASSERT_EQ(phone->st.rx_control.size(), 10u);
    EXPECT_EQ(static_cast<short>(sim::DataReader{phone->st.rx_control}.w(6)), 511) << "1023 is the DAC value 511";
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Please enter an integer between 0 and 1023.");
}

// The RF defaults of the phone's section: a key missing from VARDO.INI keeps
// the RF object's current value.
using station_setup::DefaultKeyRow;

const DefaultKeyRow kRfKeyRows[] = {
    {"Channel", "20", "30"},     {"ContModeChannel", "21", "31"}, {"MonitoringChannel", "22", "32"},
    {"AGCAbsolute", "600", "700"}, {"FrontEnd", "1", "0"},        {"DataType", "1", "2"},
    {"PowerLevel", "7", "10"},
};

// What the RF controls dialog shows for each key.
std::map<std::string, std::string> shown_rf(vtest::DialogDriver& d) {
  return {{"Channel", d.text(IDC_RF_CHANNEL)},
          {"ContModeChannel", d.text(IDC_RF_CONT_CHANNEL)},
          {"MonitoringChannel", d.text(IDC_RF_MON_CHANNEL)},
          {"AGC", d.text(IDC_RF_AGC_DB)},
          {"AGCAbsolute", d.text(IDC_RF_AGC_ABS)},
          {"FrontEnd", std::to_string(d.checked(IDC_RF_FRONT_END))},
          {"Afc", d.text(IDC_RF_AFC)},
          {"DataType", std::to_string(d.selection(IDC_RF_DATA_TYPE))},
          {"PowerLevel", d.item_text(IDC_RF_POWER_LEVEL, d.selection(IDC_RF_POWER_LEVEL))}};
}

void expect_missing_keys_keep_the_rf_value(vtest::Ui& ui, HWND frame, const char* section,
                                           const std::vector<DefaultKeyRow>& rows) {
  ui.on_dialog([&](vtest::DialogDriver& d) {
    station_setup::expect_missing_keys_keep_the_value(d, IDC_RF_GET_DEFAULTS, section, rows, shown_rf);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
  EXPECT_TRUE(ui.boxes().empty()) << ui.boxes()[0].text;
}

TEST_F(Kp31xenStation, RfControlsKeepTheCurrentValueOfEachMissingDefault) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  expect_missing_keys_keep_the_rf_value(ui_, frame, "RTA-5RF", {std::begin(kRfKeyRows), std::end(kRfKeyRows)});
}

// The dual-band model also reads its AFC, from the section of its band.
TEST_F(Kp31xenDualBand, RfControlsKeepTheCurrentValueOfEachMissingDefaultWithTheAfc) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::vector<DefaultKeyRow> rows{std::begin(kRfKeyRows), std::end(kRfKeyRows)};
  rows.push_back({"Afc", "-100", "200"});
  expect_missing_keys_keep_the_rf_value(ui_, frame, "RTD-2RFGSM", rows);
}

// The local-mode start reads the keys that apply to it the same way: each row
// goes to local mode with every key at its first value, and again with its
// own key removed and the others at their second value; the RF controls then
// show the row's first value. The power level is left out: the dialog starts
// the phone's RF test, which puts the RF object on the base level.
TEST_F(Kp31xenStation, LocalModeKeepsTheCurrentValueOfEachMissingRfDefault) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::vector<DefaultKeyRow> rows = {{"Channel", "20", "30"},   {"ContModeChannel", "21", "31"},
                                           {"MonitoringChannel", "22", "32"}, {"AGC", "30", "45"},
                                           {"DataType", "1", "2"}};
  auto local_mode = [&](bool second, const char* left_out) {
    station_setup::write_default_keys("RTA-5RF", rows, second, left_out);
    plat::win::post_key(frame, VK_F5, true);
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  };
  auto shown = [&] {
    std::map<std::string, std::string> values;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      values = shown_rf(d);
      d.click(IDCANCEL);
    });
    EXPECT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
    return values;
  };
  for (const DefaultKeyRow& r : rows) {
    SCOPED_TRACE(r.key);
    local_mode(true, "");
    const std::map<std::string, std::string> second = shown();
    local_mode(false, "");
    const std::map<std::string, std::string> first = shown();
    ASSERT_NE(first.at(r.key), second.at(r.key)) << "the row's two values show alike";
    local_mode(true, r.key);
    const std::map<std::string, std::string> kept = shown();
    EXPECT_EQ(kept.at(r.key), first.at(r.key)) << "the missing key keeps the current value";
    for (const DefaultKeyRow& other : rows) {
      if (other.key != std::string(r.key)) {
        EXPECT_EQ(kept.at(other.key), second.at(other.key)) << other.key;
      }
    }
  }
  EXPECT_EQ(phone->st.phone_mode, 2);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// How the phone initialisation goes for a phone that can only be flashed and
// for the models with and without bands: the menu chosen, and the channel the
// local-mode start sends from the RF defaults of the phone's section.
struct FlowRow {
  const char* name;
  const char* line;
  const char* mode;
  WORD menu;
  int channel;  // -1: no RF state sent
};

void PrintTo(const FlowRow& r, std::ostream* os) { *os << r.name; }

class Kp31xenFlows : public Kp31xenStation, public ::testing::WithParamInterface<FlowRow> {
 protected:
  void Prepare() override {
    Kp31xenStation::Prepare();
    WritePrivateProfileString("386Enh", "COM1Line", GetParam().line, "SYSTEM.INI");
    for (const char* key : {"UserInterface", "Functionality"}) WritePrivateProfileString("RTD-2", key, "KP31X", ".\\vardo.ini");
    WritePrivateProfileString("STARTUP", "Mode", GetParam().mode, ".\\vardo.ini");
    WritePrivateProfileString("RTA-5RF", "Channel", "65", ".\\vardo.ini");
    WritePrivateProfileString("RTD-2RF", "Channel", "66", ".\\vardo.ini");
    WritePrivateProfileString("RTD-2RFGSM", "Channel", "67", ".\\vardo.ini");
    WritePrivateProfileString("RTD-2RFPCN", "Channel", "700", ".\\vardo.ini");
  }
};

TEST_P(Kp31xenFlows, ChoosesTheMenuAndTheRfDefaults) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), GetParam().menu);
  if (GetParam().channel < 0) {
    EXPECT_TRUE(phone->st.rx_control.empty());
    EXPECT_TRUE(modes_since(0).empty());
  } else {
    ASSERT_EQ(phone->st.rx_control.size(), 10u);
    EXPECT_EQ(sim::DataReader{phone->st.rx_control}.w(0), GetParam().channel);
  }
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Phones, Kp31xenFlows,
    ::testing::Values(FlowRow{"FlashOnly", "sim:kp31xentest,regstatus=3", "1", IDR_MENU_FLASH, -1},
                      FlowRow{"SingleBandLocal", "sim:kp31xentest", "1", IDR_MENU_FULL, 65},
                      FlowRow{"DualBandLocal", "sim:kp31xentest,type=RTD-2", "1", IDR_MENU_BAND, 67}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Kp31xenDualBand, BandCommandsSwitchTheBandAndCheckTheirItem) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ASSERT_TRUE(vtest::choose_menu(frame, ID_BAND_PCN));
  EXPECT_EQ(GetMenuState(GetMenu(frame), ID_BAND_PCN, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(GetMenuState(GetMenu(frame), ID_BAND_GSM, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // The local mode now takes the defaults of the PCN band.
  plat::win::post_key(frame, VK_F5, true);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  ASSERT_EQ(phone->st.rx_control.size(), 10u);
  EXPECT_EQ(sim::DataReader{phone->st.rx_control}.w(0), 700);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_TRUE(plat::win::save_png(frame, shot("kp31xen_frame_dual_band.png")));
}

TEST_F(Kp31xenStation, BandCommandsDoNothingForASingleBandModel) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::size_t before = phone->requests().size();
  SendMessage(app_->GetUIWindow(), WM_COMMAND, ID_BAND_PCN, 0);
  EXPECT_EQ(phone->requests().size(), before);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(Kp31xenStation, ClosingWithAFieldOutOfRangeStillLeavesThePhoneReceiving) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(IDC_RF_TX);
    phone->st.rx_control.clear();
    d.type(IDC_RF_CHANNEL, "5000");
    ui_.answer_box(IDOK);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RF_CONTROLS));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Please enter an integer between", 0), 0u) << ui_.boxes()[0].text;
  EXPECT_EQ(phone->st.rx_control.size(), 10u) << "the receiver was switched on at the close";
}

TEST_F(Kp31xenStation, AFailedModeChangeAtTheStartSaysSoAndTheMenuIsStillChosen) {
  WritePrivateProfileString("STARTUP", "Mode", "1", ".\\vardo.ini");
  // The phone does not answer the request for local mode.
  phone->stay_silent(0x40, 100, 2);
  ui_.answer_box(IDOK);
  ui_.answer_box(IDOK);
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to set the phone to local mode\r\n\r\nReason:\r\n", 0), 0u)
      << ui_.boxes()[0].text;
  EXPECT_EQ(ui_.boxes()[1].text.rfind("Failed to send data to phone.\r\n\r\nReason:\r\n", 0), 0u)
      << ui_.boxes()[1].text;
  EXPECT_EQ(ui_.boxes()[0].caption, "RTAB5EN.DLL");
  EXPECT_NE(app_->GetPhoneInterface()->GetMenuId(), 2);
}

}  // namespace

#include <support/untouched_dialog.h>

namespace {

using kp31xen_test::phone;

// The settings dialogs opened and closed with OK, nothing changed.
class Kp31xenUntouched : public Kp31xenStation, public ::testing::WithParamInterface<station_setup::UntouchedDialog> {};

TEST_P(Kp31xenUntouched, OkWritesNothing) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  station_setup::expect_ok_sends_what_cancel_sends(ui_, frame, GetParam(),
                                                   [&]() -> const std::vector<sim::Message>& { return phone->requests(); });
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Kp31xenUntouched,
                         ::testing::Values(station_setup::UntouchedDialog{"WarrantyInUse", ID_WARRANTY_STATE, {}},
                                           station_setup::UntouchedDialog{"ProductProfile", ID_PRODUCT_PROFILE, {}},
                                           station_setup::UntouchedDialog{"UserSettings", ID_USER_SETTINGS, {IDYES}},
                                           station_setup::UntouchedDialog{"ProductionData", ID_PRODUCTION_DATA, {}, true},
                                           station_setup::UntouchedDialog{"StartUpSelfTests", ID_STARTUP_SELF_TESTS, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The library's help items open their files, and a help program that cannot
// be started is said, as F1 says it, instead of nothing happening.
TEST_F(Kp31xenStation, HelpItemsOpenTheirFilesOrSayTheHelpProgramCannotStart) {
  const struct {
    const char* name;
    UINT command;
    UINT help_command;
  } rows[] = {
      {"Index", 57666, HELP_INDEX},
      {"General Help", ID_GENERAL_HELP, HELP_INDEX},
      {"Using Help", 57667, HELP_HELPONHELP},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ui_.help_succeeds(true);
    const std::size_t helped = ui_.help().size(), said = ui_.boxes().size();
    ASSERT_TRUE(vtest::choose_menu(frame, row.command));
    ASSERT_EQ(ui_.help().size(), helped + 1);
    EXPECT_EQ(ui_.help().back().command, row.help_command);
    EXPECT_EQ(ui_.boxes().size(), said);

    ui_.help_succeeds(false);
    ui_.answer_box(IDOK);
    ASSERT_TRUE(vtest::choose_menu(frame, row.command));
    ASSERT_EQ(ui_.boxes().size(), said + 1);
    EXPECT_EQ(ui_.boxes().back().text, "The help program cannot be started.");
    EXPECT_EQ(ui_.pending(), 0u);
  }
  ui_.help_succeeds(true);
}

}  // namespace
