// RPAB67EN in the running station: the program scans a simulated RPA-6 on
// the phone bus of COM1, loads RPAB67 and RPAB67EN, installs the menu of the
// phone's project, and the commands' dialogs reach the phone with the fourth
// family's differences.
#include "menus.h"
#include "new_phone_user_settings.h"
#include "quick_testing_ids.h"
#include "resource.h"
#include "library_station.h"
#include "rpa6_station.h"

#include <plat/module.h>
#include <plat/resource.h>
#include <plat/window.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A station whose phone is of the row's project.
template <typename Row>
class ProjectStation : public Rpab67enStation, public ::testing::WithParamInterface<Row> {
 protected:
  // The arguments are filled in before the base Prepare runs, so that the row's project is in
  // place when the base does its part; project 32 gives ",project=32". GetParam needs the this->
  // because it comes from a base class that depends on Row.
  void Prepare() override {
    line_args_ = ",project=" + std::to_string(this->GetParam().project);
    Rpab67enStation::Prepare();
  }
};

// The library under the suites both libraries run: an RPA-6, a project 42
// phone, on the LCD projects' menu.
const library_station::Library kRpab67en = {
    .traits = rpab34en::kRpab67enTraits,
    .line = "rpab67enphone",
    .phone_type = "RPA-6",
    .menu = IDR_MENU_LCD_PROJECTS,
    .description = "RPA-6 Service User Interface DLL\nVersion 1.10 (Apr 15 1997)",
    .fn_file = "RPAB67.DLL",
    .fn_name = "RPAB67",
    .items = {ID_LCD_AD, ID_NOISE_SENSITIVITY, ID_NETWORK_SETTINGS},
    .absent_items = {ID_HW_SETTINGS, ID_FLASH_PHONE, ID_SHORT_CODE_MEMORY, ID_SCM_USER_SETTINGS, ID_SERVICE_NUMBERS},
    // Project 32's menu holds the settings dialogs (the family has no
    // hardware settings).
    .settings_line_args = ",project=32",
    .settings_absent = {ID_HW_SETTINGS},
    .lcd_menu = IDR_MENU_LCD_PROJECTS,
    .other_menu = IDR_MENU_OTHER_PROJECTS,
    .lcd_items = {ID_LCD_AD, ID_LCD_DISPLAY},
};

// The simulated peer a station is given (libvardosim's phone bus with the
// RPA-6 model), as the README names it.
class Rpab67enOnThePhoneBusPeer : public Rpab67enStation {
 protected:
  // The base constructor has already set its short line name; this body runs after it, so the
  // fully spelled line is the one that stays.
  Rpab67enOnThePhoneBusPeer() { line_ = "phonebus,format=short,model=rpab67"; }
};

// No project is given here, so the LCD projects' menu also shows which kind of project the bare
// model stands for.
TEST_F(Rpab67enOnThePhoneBusPeer, LoadsThePairAndItsMenu) {
  HWND frame = start();
  // The message picks the first box only if there is one: a phone can fail to load without any
  // box, and indexing an empty list would be undefined.
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-6");
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_LCD_PROJECTS);
  EXPECT_TRUE(has_item(frame, ID_TX_POWER));
  // The streamed text is evaluated only when the expectation fails, which is when there is a first
  // box to read.
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

TEST_F(Rpab67enStation, TheMenuBeforeInitialisationHasOnlyGrayedPhoneItems) {
  start();
  // The menu is loaded from the library's own resources and not taken from the frame, since by now
  // the frame may show the menu of an initialised phone. It is attached to no window, so the test
  // has to destroy it.
  HMENU menu = LoadMenu(GetModuleHandle("RPAB67EN.DLL"), MAKEINTRESOURCE(IDR_MENU_START));
  ASSERT_NE(menu, nullptr);
  for (UINT id : {ID_INIT_NORMAL_MODE, ID_FLASH_PHONE}) EXPECT_TRUE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
  // GetMenuState answers 0xFFFFFFFF for an id the menu does not hold: TX power must be absent
  // here, not just grayed.
  EXPECT_EQ(GetMenuState(menu, ID_TX_POWER, MF_BYCOMMAND), 0xFFFFFFFFu);
  DestroyMenu(menu);
}

// The texts of a popup's items, "-" for a separator.
std::string popup_items(HMENU popup) {
  // A null popup gives an item count of -1, so the loop is skipped and the result is empty, which
  // then differs from the text the caller expects.
  std::string items;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    char text[64] = {};
    // A separator has no text of its own, so it is recognised by its state and given the "-".
    // Items are addressed by position because separators and nested popups have no command id to
    // ask for.
    if (GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) std::strcpy(text, "-");
    else GetMenuString(popup, UINT(i), text, sizeof text, MF_BYPOSITION);
    // The bar goes before every item but the first, so the result has none at its end: two items
    // and a separator between them read "A|-|B".
    items += (i ? "|" : "") + std::string(text);
  }
  return items;
}

// Every menu of the library, with or without a phone, has the same
// "&Product" (but for its initialisation item), "&Configure" and "&Help".
TEST_F(Rpab67enStation, EveryMenuHasTheSameProductConfigureAndHelpPopups) {
  start();
  HINSTANCE library = GetModuleHandle("RPAB67EN.DLL");
  ASSERT_NE(library, nullptr);
  const std::string configure = "&Options...|-|&Directories...|&Buses...|Faultlog...";
  const std::string help = "&Index|&General Help\tF1|&Using Help|-|&About WinVardo";
  const struct {
    WORD menu;
    const char* product;
  } rows[] = {
      {IDR_MENU_NO_PHONE, "&New\tCtrl+R|&Open...|&Close|-|&Faultlog|-|E&xit"},
      {IDR_MENU_START, "&New\tCtrl+R|&Open...|&Close|-|&Initialise|-|&Faultlog|-|E&xit"},
      {IDR_MENU_OTHER_PROJECTS, "&New\tCtrl+R|&Open...|&Close|-|&Initialise|-|&Faultlog|-|E&xit"},
      {IDR_MENU_LCD_PROJECTS, "&New\tCtrl+R|&Open...|&Close|-|&Initialise|-|&Faultlog|-|E&xit"},
  };
  // The first two popups are found from the left and Help from the right, because the number of
  // popups between them may differ from menu to menu. With at least three popups these are three
  // different positions.
  for (const auto& r : rows) {
    HMENU menu = LoadMenu(library, MAKEINTRESOURCE(r.menu));
    ASSERT_NE(menu, nullptr) << r.menu;
    const int popups = GetMenuItemCount(menu);
    ASSERT_GE(popups, 3) << r.menu;
    EXPECT_EQ(popup_items(GetSubMenu(menu, 0)), r.product) << r.menu;
    EXPECT_EQ(popup_items(GetSubMenu(menu, 1)), configure) << r.menu;
    EXPECT_EQ(popup_items(GetSubMenu(menu, popups - 1)), help) << r.menu;
    // Destroying the menu also destroys its popups, so the handles from GetSubMenu are not
    // released one by one.
    DestroyMenu(menu);
  }
}

// The string table has the second family's texts but those of the absent
// features: the ninth product profile option, the two-point battery
// measurement, the external supply prompt and the flash's questions. The
// other texts of the file, flash and short code memory features stay.
TEST_F(Rpab67enStation, TheStringTableLeavesOutTheAbsentFeaturesTexts) {
  start();
  HINSTANCE library = GetModuleHandle("RPAB67EN.DLL");
  ASSERT_NE(library, nullptr);
  // Several present ids sit right beside an absent one (13063 and 13064, 13293 and 13294, 13644
  // and 13645, 32302 and 32303), so a text removed too many or too few at these edges is noticed.
  const struct {
    UINT id;
    bool present;
  } rows[] = {{13064, false}, {13294, false}, {13295, false}, {32303, false}, {13645, false}, {13648, false},
              {13056, true},  {13063, true},  {13293, true},  {12502, true},  {13023, true},  {32821, true},
              {13637, true},  {13644, true},  {32294, true},  {32295, true},  {32299, true},  {32300, true},
              {32301, true},  {32302, true}};
  // LoadString returns the number of characters copied and 0 for an id the table lacks, so one
  // comparison serves both kinds of row.
  for (const auto& r : rows) {
    char text[256] = {};
    EXPECT_EQ(LoadString(library, r.id, text, sizeof text) > 0, r.present) << r.id;
  }
}

// The commands of the second family's features this library does not
// have reach no handler: no dialog, no message, nothing sent to the phone.
TEST_F(Rpab67enStation, TheAbsentFeaturesCommandsDoNothing) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Counted only after the start, because loading the phone makes requests of its own; from here
  // on the number must not move.
  const std::size_t before = phone->requests().size();
  for (UINT id : {ID_SHORT_CODE_MEMORY, ID_SCM_USER_SETTINGS, ID_FLASH_PHONE}) {
    // The command goes straight to the library's window, as this phone's menu has no item to
    // choose for it. Pumping afterwards lets anything the command may have posted show itself
    // before the counts are compared.
    SendMessage(app_->GetUIWindow(), WM_COMMAND, id, 0);
    plat::win::pump_waiting();
  }
  EXPECT_EQ(phone->requests().size(), before);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

TEST_F(Rpab67enStation, TheHelpMenusIndexAndUsingHelpReachTheProgramsHelp) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The outcome of the help call is settled before the first choice. The two choices must then add
  // up to two recorded calls, so neither item may be dead or call twice.
  ui_.help_succeeds(true);
  ASSERT_TRUE(vtest::choose_menu(frame, 57666));
  ASSERT_TRUE(vtest::choose_menu(frame, 57667));
  EXPECT_EQ(ui_.help().size(), 2u);
}

// What each hardware project gets beside its menu (the suite over both
// libraries checks that): the class sets of the product profile and the
// user settings, and the antenna path that local mode takes from VARDO.INI.
enum class Opens { kNothing, kPlain, kExtended };

// One hardware project and what it is expected to open; kNothing means that the command must leave
// the screen as it is.
struct ProjectRow {
  const char* name;
  int project;
  bool lcd;  // the antenna path
  Opens profile, user;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in its messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const ProjectRow& r, std::ostream* os) { *os << r.name; }

class Rpab67enProjects : public ProjectStation<ProjectRow> {};

// The control that tells the two user settings dialogs apart: the extended one has it, the plain
// one does not.
constexpr int kGraphicButton = 1000;

TEST_P(Rpab67enProjects, ChoosesTheSettingsClassesAndTheAntennaPath) {
  const ProjectRow& r = GetParam();
  // Written before the start and with the same value for every project, so a difference in the
  // antenna path at the end comes from the project and not from the file.
  WritePrivateProfileString("RPA-6RF", "AntennaPath", "2", ".\\vardo.ini");
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());

  std::string first_line;
  int lines = 0;
  // The driver is queued before the command is sent: the dialog is modal, so SendMessage does not
  // return until the driver has closed it. A project that opens nothing gets no driver.
  if (r.profile != Opens::kNothing) {
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      first_line = d.item_text(1002, 0);
      lines = d.count(1002);
      d.click(IDCANCEL);
    });
  }
  SendMessage(app_->GetUIWindow(), WM_COMMAND, ID_PRODUCT_PROFILE, 0);
  // rfind with position 0 looks at the start of the string only, so a result of 0 means that the
  // line begins with this text.
  if (r.profile == Opens::kPlain) {
    EXPECT_EQ(first_line.rfind("Russian Language......: ", 0), 0u) << first_line;
  }
  if (r.profile == Opens::kExtended) {
    EXPECT_EQ(first_line.rfind("Redial Type...........: ", 0), 0u) << first_line;
    EXPECT_EQ(lines, 8);
  }

  bool graphic = false;
  // The command first asks whether to read the phone. The queued No is used up by that question,
  // and only then does the dialog come to its driver.
  if (r.user != Opens::kNothing) {
    ui_.answer_box(IDNO);  // not read from the phone
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      graphic = d.item(kGraphicButton) != nullptr;
      d.click(IDCANCEL);
    });
  }
  SendMessage(app_->GetUIWindow(), WM_COMMAND, ID_USER_SETTINGS, 0);
  if (r.user != Opens::kNothing) {
    EXPECT_EQ(graphic, r.user == Opens::kExtended);
  }
  // An answer or driver left in the queue means that its box or dialog never came, which the
  // checks above could miss.
  EXPECT_EQ(ui_.pending(), 0u) << "every dialog expected opened";

  // The key is posted, not sent, so nothing has happened when the call returns. The rounds of
  // pumping let the key and the messages that follow from it run before the window is looked for.
  plat::win::post_key(frame, VK_F5, true);
  for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_INFO));
  // Quick Info is a modeless window, so no queued driver meets it: it is found by its title, which
  // must be the one for local mode, and gets a driver made by hand.
  HWND info = FindWindow(nullptr, "RF Information");
  ASSERT_NE(info, nullptr) << "the phone is in local mode";
  vtest::DialogDriver d(info);
  std::string path;
  for (int i = 0; i < d.count(1083); ++i) {
    // If no line begins with the label, path stays empty and the comparison below fails and shows
    // it.
    if (d.item_text(1083, i).rfind("Antenna Path", 0) == 0) path = d.item_text(1083, i);
  }
  // The stored 2 appears as EXTERNAL for an LCD project; the others show Off although the same 2
  // is in their file.
  EXPECT_EQ(path, r.lcd ? "Antenna Path........:  EXTERNAL" : "Antenna Path........:  ( Off )");
  // The user settings' read question is the one message.
  EXPECT_EQ(ui_.boxes().size(), r.user != Opens::kNothing ? 1u : 0u);
}

// Menu and classes vary separately: 33, 42 and 43 all have the LCD and the extended profile, but
// only 33 has the extended user settings. Project 41 opens neither dialog, so its run expects no
// message at all.
INSTANTIATE_TEST_SUITE_P(
    Projects, Rpab67enProjects,
    ::testing::Values(ProjectRow{"Project32", 32, false, Opens::kPlain, Opens::kPlain},
                      ProjectRow{"Project33", 33, true, Opens::kExtended, Opens::kExtended},
                      ProjectRow{"Project41", 41, false, Opens::kNothing, Opens::kNothing},
                      ProjectRow{"Project42", 42, true, Opens::kExtended, Opens::kPlain},
                      ProjectRow{"Project43", 43, true, Opens::kExtended, Opens::kPlain}),
    [](const auto& info) { return std::string(info.param.name); });

// Two dialogs follow each other, and the drivers are queued in that order: the first picks the top
// entry and confirms, the second reads the tuning dialog that this leads to.
TEST_F(Rpab67enStation, TxPowerListsCoefficientsWithoutTargetsUnderTheTemplatesLabel) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Start Tuning");
    d.choose(IDC_TX_LIST, 0);
    d.click(IDOK);
  });
  std::vector<std::string> lines;
  std::string header;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "TX Power Tuning");
    header = d.text(IDC_TX_HEADER);
    for (int i = 0; i < d.count(IDC_TX_LIST); ++i) lines.push_back(d.item_text(IDC_TX_LIST, i));
    EXPECT_TRUE(d.png(shot("rpab67en_tx_power.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_TX_POWER));
  EXPECT_EQ(header, "&Level     Coefficient");
  // Asserted before the lines are indexed: size() - 2 is unsigned and would wrap round to a huge
  // index with fewer than two lines.
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("BASE\t", 0), 0u) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back().rfind("TEST\t", 0), 0u) << lines.back();
  // A target would show as a power in dBm, so the unit must appear in no line.
  for (const std::string& line : lines) EXPECT_EQ(line.find("dBm"), std::string::npos) << line;
  // No external supply prompt, whatever the phone's extended flag.
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab67enStation, TxIqKeepsTheTemplatesPhaseScale) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Confirms the dialog that comes before the tuning one with whatever it has selected; the scale
  // does not depend on a choice made here.
  ui_.on_dialog([&](vtest::DialogDriver& d) { d.click(IDOK); });
  std::string low, high;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "TX I/Q Tuning");
    low = d.text(IDC_IQ_PHASE_LOW);
    high = d.text(IDC_IQ_PHASE_HIGH);
    EXPECT_TRUE(d.png(shot("rpab67en_tx_iq.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_TX_IQ));
  // The two ends of the phase scale are compared as the texts on the controls, not as numbers.
  EXPECT_EQ(low, "85");
  EXPECT_EQ(high, "95");
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

TEST_F(Rpab67enStation, McuSelfTestsShowEveryTestsResult) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Every test gets the same result value before the dialog reads it, so all lines must end in the
  // same words and the test need not know them.
  phone->st.self_test_results.fill(2);
  std::vector<std::string> lines;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "MCU Self-tests");
    for (int i = 0; i < d.count(IDC_ST_LIST); ++i) lines.push_back(d.item_text(IDC_ST_LIST, i));
    EXPECT_TRUE(d.png(shot("rpab67en_self_tests.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SELF_TESTS));
  // Secures lines[0] and lines[3], which are indexed below.
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[3].rfind("4 MCU EEPROM Component Test.......", 0), 0u) << lines[3];
  // The result is what follows the colon. In a line without one, find gives npos, adding 1 wraps
  // to 0, and the whole line is taken, so the two lines would then differ by their names.
  const std::string result = lines[0].substr(lines[0].find(':') + 1);
  EXPECT_FALSE(result.empty()) << lines[0];
  EXPECT_EQ(lines[3].substr(lines[3].find(':') + 1), result) << "test 4 shows its result as the others do";
  for (const std::string& line : lines) EXPECT_EQ(line.find("Not executable"), std::string::npos) << line;
}

// The ADC readings show the LCD temperature for the LCD projects only.
struct AdcRow {
  const char* name;
  int project;
  bool lcd;
};

void PrintTo(const AdcRow& r, std::ostream* os) { *os << r.name; }

class Rpab67enAdc : public ProjectStation<AdcRow> {};

TEST_P(Rpab67enAdc, ShowsTheLcdTemperatureForTheLcdProjects) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::string text;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    text = d.text(IDC_ADC_TEXT);
    EXPECT_TRUE(d.png(shot(std::string("rpab67en_adc_readings_") + GetParam().name + ".png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_ADC_READINGS));
  // Comparing the search with the row's flag checks both directions: the line must be there for
  // projects 42 and 43 and must not be for 32.
  EXPECT_EQ(text.find("LCD Temperature.........: ") != std::string::npos, GetParam().lcd) << text;
  // Expected of every project, which shows that the text was filled in even where the LCD line is
  // rightly missing.
  EXPECT_NE(text.find("HOOK Info...............: "), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Projects, Rpab67enAdc,
                         ::testing::Values(AdcRow{"Project32", 32, false}, AdcRow{"Project42", 42, true},
                                           AdcRow{"Project43", 43, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Project 41, the one without an AGC.
class Rpab67enProject41 : public Rpab67enStation {
 protected:
  // The project is fixed for the whole fixture, so its tests are plain TEST_F and need no row.
  void Prepare() override {
    line_args_ = ",project=41";
    Rpab67enStation::Prepare();
  }
};

TEST_F(Rpab67enProject41, RssiCalibrationShowsFourValuesUnderTheVoltageHeader) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Two answers are queued for the boxes that come before the dialog; the dialog's driver waits
  // behind them.
  ui_.answer_box(IDOK);
  ui_.answer_box(IDOK);
  std::string header;
  int lines = 0;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "RSSI Calibration");
    header = d.text(IDC_RSSI_HEADER);
    lines = d.count(IDC_RSSI_LIST);
    EXPECT_TRUE(d.png(shot("rpab67en_rssi_calibration_project41.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RSSI_AGC));
  EXPECT_EQ(header, "   AGC   dB     Voltage");
  EXPECT_EQ(lines, 4);
}

TEST_F(Rpab67enProject41, AfcAsksForMinus70DbWithoutAStoredLevel) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Cancelling the prompt ends the command, so no driver is queued. The prompt's text is still
  // recorded, and it is all this test looks at.
  ui_.answer_box(IDCANCEL);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_AFC));
  ASSERT_GE(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Set RF generator:\n\nFrequency\t", 0), 0u) << ui_.boxes()[0].text;
  // The level is printed with six decimals, hence -70.000000.
  EXPECT_NE(ui_.boxes()[0].text.find("Level\t\t-70.000000 dB"), std::string::npos) << ui_.boxes()[0].text;
}

// The battery type's A/D reading the calibrations accept.
constexpr WORD kCalibrationBattery = 30;

TEST_F(Rpab67enStation, BatteryCalibrationReadsOnePointAfterOnePrompt) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Set before the command, since the calibration looks at this reading before it accepts the
  // battery.
  phone->st.ad[2] = kCalibrationBattery;
  ui_.answer_box(IDYES);
  std::string text;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "A/D Converter Calibrations");
    text = d.text(IDC_AD_TEXT);
    EXPECT_TRUE(d.png(shot("rpab67en_battery_ad.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_BATTERY_AD));
  // Exactly one box: a measurement at two points would have asked for a second voltage.
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Please connect 6V from external power\nsupply to battery voltage.");
  EXPECT_NE(text, "Measurement failed!\n");
  // The text must hold digits and nothing else, so neither a unit nor a separator with a second
  // value can have slipped in.
  EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
}

TEST_F(Rpab67enStation, NetworkSettingsHaveNoBriskMessagesButtons) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.network = {5, 30, 'b', 0};
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Network Settings");
    // The 5 stored above as the first network value comes back in the dialog, which shows that the
    // fields were read from the phone.
    EXPECT_EQ(d.text(1089), "5");
    // A null item means that the dialog has no such button at all; one that was merely disabled
    // would fail here.
    for (int id : {1145, 1146, 1147}) EXPECT_EQ(d.item(id), nullptr) << id;
    for (int id : {1089, 1090, 1091, 1092, 1093, 1014}) EXPECT_TRUE(d.enabled(id)) << id;
    EXPECT_TRUE(d.png(shot("rpab67en_network_settings.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_NETWORK_SETTINGS));
}

TEST_F(Rpab67enStation, ProductProfileHasEightOptionsWithTheirTexts) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::vector<std::string> lines;
  std::string ringing;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Product Profile");
    for (int i = 0; i < d.count(1002); ++i) lines.push_back(d.item_text(1002, i));
    // The values in list 1003 belong to the option chosen in list 1002, so the choice has to come
    // before they are read. Index 6 is the seventh option.
    d.choose(1002, 6);
    for (int i = 0; i < d.count(1003); ++i) ringing += d.item_text(1003, i) + "|";
    EXPECT_TRUE(d.png(shot("rpab67en_product_profile.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].rfind("Redial Type...........: ", 0), 0u) << lines[0];
  // Index 7 is the last of the eight, so together with the size this fixes where the list ends.
  EXPECT_EQ(lines[7].rfind("Forced SIM Clock Stop.: ", 0), 0u) << lines[7];
  EXPECT_EQ(ringing, "Default set|Set 1|Set 2|");
}

// Project 32's phones keep the display driver option (the others none).
class Rpab67enProject32 : public Rpab67enStation {
 protected:
  void Prepare() override {
    line_args_ = ",project=32";
    Rpab67enStation::Prepare();
  }
};

// The frame is not kept, because there is no menu item to choose: the command is sent to the
// library's window itself.
TEST_F(Rpab67enProject32, HwSettingsCallTheOtherDisplayDriverOff) {
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::vector<std::string> options;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "HW Settings");
    ASSERT_EQ(d.count(1002), 1);
    for (int i = 0; i < d.count(1003); ++i) options.push_back(d.item_text(1003, i));
    EXPECT_TRUE(d.png(shot("rpab67en_hw_settings.png")));
    d.click(IDCANCEL);
  });
  // No menu leads to it; the command still has its handler.
  SendMessage(app_->GetUIWindow(), WM_COMMAND, ID_HW_SETTINGS, 0);
  // Compared as a whole, so the order and the number of the options count as well as their names.
  EXPECT_EQ(options, (std::vector<std::string>{"Normal", "Off"}));
}

TEST_F(Rpab67enStation, UserSettingsFileHoldsMenus0To34) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.ui_data[1] = "12345";                  // the security code
  phone->st.ui_data[0] = "Operator";               // the master code
  phone->st.memory_items[{3, 0}] = {"Hello", ""};  // the wake-up message
  // Each menu gets its index plus one, and there are 39 of them, more than the library should
  // save. If it went past its last index, there would be a value to give it away.
  for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(i + 1)};  // the menus
  // Yes this time: the settings are read from the phone, so the values stored above reach the
  // dialog and then the file.
  ui_.answer_box(IDYES);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.item(kGraphicButton), nullptr) << "project 42 has the plain user settings";
    EXPECT_TRUE(d.png(shot("rpab67en_user_settings.png")));
    d.click(1016);  // Save File...
    d.click(IDCANCEL);
  });
  // Queued after the driver but before the command, so the name is ready when the driver's click
  // on the save button asks for it.
  ui_.answer_file(path("phone.usr"));
  ASSERT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  const std::string usr = file("phone.usr");
  EXPECT_NE(usr.find("Menu0=1\r\n"), std::string::npos) << usr;
  // Menu 34 holds 34 + 1 = 35. The line end is part of the search, so a longer number such as 350
  // would not pass for it.
  EXPECT_NE(usr.find("Menu34=35\r\n"), std::string::npos) << usr;
  EXPECT_EQ(usr.find("Menu35="), std::string::npos) << usr;
}

// Service numbers: three numbers of three digits, taken in order; the
// first that is not stops the exchange and keeps the dialog open.
struct NumbersRow {
  // The three numbers typed in, and whether the dialog must refuse them as a set.
  const char* name;
  const char* numbers[3];
  bool refused;
};

void PrintTo(const NumbersRow& r, std::ostream* os) { *os << r.name; }

class Rpab67enServiceNumbers : public Rpab67enProject32, public ::testing::WithParamInterface<NumbersRow> {};

TEST_P(Rpab67enServiceNumbers, ChecksEachNumberInOrder) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.profile[1] |= 0x02;  // the phone keeps service numbers
  // All three entries start as "100", a value no row types in, so an entry that was written can be
  // told from one left alone.
  for (BYTE entry = 0; entry < 3; ++entry) phone->st.memory_items[{10, entry}] = {"", "100"};
  const NumbersRow& r = GetParam();
  std::string shown;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Service Numbers");
    shown = d.text(IDC_SERVICE_NUMBER_1);
    EXPECT_EQ(d.item(IDC_SERVICE_NAME_1), nullptr) << "no names";
    // The three edit controls have consecutive ids, so the index is simply added to the first one.
    for (int i = 0; i < 3; ++i) d.type(IDC_SERVICE_NUMBER_1 + i, r.numbers[i]);
    // The answer is queued before the OK click that brings the refusal, and only in the rows that
    // expect one.
    if (r.refused) ui_.answer_box(IDOK);
    EXPECT_TRUE(d.png(shot(std::string("rpab67en_service_numbers_") + r.name + ".png")));
    d.click(IDOK);
    // After a refusal the dialog is still open and must be cancelled; after accepted numbers OK
    // has already closed it.
    if (r.refused) d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SERVICE_NUMBERS));
  EXPECT_EQ(shown, "100");
  for (BYTE entry = 0; entry < 3; ++entry) {
    const std::string& number = phone->st.memory_items[std::make_pair(BYTE(10), entry)].second;
    // A refusal leaves all three entries at "100", including the valid ones before the bad number:
    // with 123, 4x5, 789 the 123 is not stored either. Nothing is written until every number has
    // passed.
    EXPECT_EQ(number, r.refused ? "100" : r.numbers[entry]) << int(entry);
  }
  ASSERT_EQ(ui_.boxes().size(), r.refused ? 1u : 0u);
  if (r.refused) {
    EXPECT_EQ(ui_.boxes()[0].text, "Not valid value entered.");
    EXPECT_EQ(ui_.boxes()[0].caption, "Service Numbers");
  }
}

// Each refused row spoils a different position, so a check that skipped one of the three numbers
// would show.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Rpab67enServiceNumbers,
    ::testing::Values(NumbersRow{"AllThreeDigits", {"123", "456", "789"}, false},
                      NumbersRow{"LetterInNumber1", {"12a", "456", "789"}, true},
                      NumbersRow{"LetterInNumber2", {"123", "4x5", "789"}, true},
                      NumbersRow{"TwoDigitsInNumber3", {"123", "456", "78"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Quick Testing: the antenna path for the LCD projects, kept with the RF
// defaults; the AGC entry within the RF object's range (0 to 81 dB on a
// GSM phone), unless the project has no AGC.
struct QuickTestingRow {
  // The two flags are separate because project 32 has the AGC entry without the antenna path,
  // while 41 has neither.
  const char* name;
  int project;
  bool antenna, agc;
};

void PrintTo(const QuickTestingRow& r, std::ostream* os) { *os << r.name; }

class Rpab67enQuickTesting : public ProjectStation<QuickTestingRow> {};

TEST_P(Rpab67enQuickTesting, EnablesTheAntennaPathAndKeepsItForTheLcdProjects) {
  const QuickTestingRow& r = GetParam();
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Quick Testing");
    EXPECT_EQ(d.enabled(IDC_QT_ANTENNA_PATH), r.antenna);
    EXPECT_EQ(d.enabled(IDC_QT_AGC), r.agc);
    // Only an enabled list can be chosen from. The choice comes before the click on Set Defaults,
    // which stores what the dialog holds at that moment.
    if (r.antenna) d.choose(IDC_QT_ANTENNA_PATH, 2);
    d.click(IDC_QT_SET_DEFAULTS);
    EXPECT_TRUE(d.png(shot(std::string("rpab67en_quick_testing_") + r.name + ".png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  char value[16] = {};
  GetPrivateProfileString("RPA-6RF", "AntennaPath", "<none>", value, sizeof value, ".\\vardo.ini");
  EXPECT_STREQ(value, r.antenna ? "2" : "<none>");
}

INSTANTIATE_TEST_SUITE_P(Projects, Rpab67enQuickTesting,
                         ::testing::Values(QuickTestingRow{"Project32", 32, false, true},
                                           QuickTestingRow{"Project41", 41, false, false},
                                           QuickTestingRow{"Project42", 42, true, true},
                                           QuickTestingRow{"Project43", 43, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One entry for the AGC field, and whether applying it must bring the range message.
struct AgcRow {
  const char* agc;
  bool refused;
};

TEST_F(Rpab67enStation, QuickTestingTakesTheAgcWithinTheRfObjectsRange) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The rows stand at the edges: 0 and 81 are the ends of the range, 82 is the first value above
  // it and 255 lies far outside.
  const AgcRow rows[] = {{"0", false}, {"81", false}, {"82", true}, {"255", true}};
  std::size_t refusals = 0;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    for (const AgcRow& r : rows) {
      if (r.refused) ui_.answer_box(IDOK);
      // The boxes of earlier rows stay in the list, so each row is judged by how many it adds.
      const std::size_t before = ui_.boxes().size();
      d.type(IDC_QT_AGC, r.agc);
      d.click(IDC_QT_APPLY);
      EXPECT_EQ(ui_.boxes().size() - before, r.refused ? 1u : 0u) << r.agc;
      if (r.refused) ++refusals;
    }
    // The last row leaves a refused 255 in the field; a valid value replaces it before the dialog
    // is closed.
    d.type(IDC_QT_AGC, "0");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_TESTING));
  // The total equals the refusals counted inside the dialog, two for these rows, so neither the
  // reset to 0 nor the closing may add a box.
  ASSERT_EQ(ui_.boxes().size(), refusals);
  for (const auto& b : ui_.boxes()) {
    EXPECT_EQ(b.text.rfind("Please enter an integer between 0 and 81", 0), 0u) << b.text;
  }
}

}  // namespace

// Stands outside the unnamed namespace, whose names can still be used up to the end of this
// source, so kRpab67en is in reach.
LIBRARY_STATION_TESTS(Rpab67en, kRpab67en);

// A phone as it leaves the factory: the test stores nothing on it.
TEST_F(Rpab67enStation, UserSettingsOfANewPhoneReadAndWritten) {
  // Unlike the test of the settings file above, nothing is put into phone->st first, so the dialog
  // meets the simulated phone's initial state.
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  new_phone::expect_read_and_written(ui_, frame);
}
