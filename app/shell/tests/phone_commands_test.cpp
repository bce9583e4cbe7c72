// Scanning for the phone and keeping the matching library pair loaded: the
// scan, the exchange when the type changes, the unload when the phone goes,
// the forced product, simulation, the commands that scan first, failed
// loads, the language change, number programming, help and the menus.
#include "phone_station.h"

#include <app/swiftar_module.h>

namespace {

// Drives the application by window messages and judges it by the pair's log file, the boxes and
// help calls kept by ui_, and its own getters. Start builds the application on a settings text,
// Script sets what the test libraries answer, and Scan or Command posts a message and pumps a few
// rounds. Scripts and box answers must therefore be in place before the command that meets them.
// The log, the boxes and the help calls add up over a test, so counts and searches cover
// everything since its start or the last ClearPairLog.
constexpr UINT kCmPhoneClose = 0xE011, kCmPhoneNew = 0xE012, kCmPhoneLoad = 0xE013;
constexpr UINT kCmChangeLanguage = 0xE016;
constexpr UINT kCmSwiftar = 0xE050, kCmSwiftarPhone = 0xEE00;

const char kUiDescription[] = "KP31XEN User Interface DLL\nVersion 01.00";

TEST_F(PhoneStationTest, TimerScanFindsThePhoneOnTheBusAndLoadsItsPair) {
  std::string ini = kPhoneStationIni;
  ini.replace(ini.find("RescanState=0"), 13, "RescanState=1");
  Start(ini);
  EXPECT_TRUE(MenuHas(0xE031)) << "the station's menu";
  Seconds(1);
  ASSERT_TRUE(app_->IsPhoneLoaded());
  EXPECT_STREQ(app_->GetLoadedType(), "RTA-5");
  // Both libraries are loaded before either handler is created, and the functionality library goes
  // first. The whole log is compared, so an extra, missing or reordered call fails the test.
  EXPECT_EQ(PairLog(), (Log{"KP31X LOAD", "KP31XEN LOAD", "KP31X CREATEFNHANDLER", "KP31XEN CREATEUIHANDLER",
                            "KP31X SETUIWINDOW", "KP31XEN PHONE INIT", "KP31X SETUIWINDOW", "KP31XEN SETFNWINDOW"}));
  EXPECT_TRUE(MenuHas(0xB123)) << "the library's menu after its initialisation";
  EXPECT_FALSE(MenuHas(0xE031));
  EXPECT_EQ(Status(), kUiDescription);
  EXPECT_STREQ(app_->GetFNDescription(), "KP31X Functionality Interface DLL\nVersion 01.00");
  EXPECT_EQ(C_KtxIni().ReadProductFound(), 0) << "the slot stays for the libraries loaded";
}

// The scan-and-load state machine step by step, each step's phone scripted.
TEST_F(PhoneStationTest, PairFollowsThePhone) {
  // The steps run on one application without a restart, so their order counts: each row's loads
  // and frees follow from the pair the row before left behind. RTA-5 to RTB-5 gives two empty
  // lists because the settings name KP31X for both types, while RTX-1 names RPX and costs two
  // loads and two frees.
  struct Step {
    const char* name;
    const char* section;  // script of the answering functionality library
    const char* key;
    const char* value;
    const char* loaded;
    Log loads;  // modules loaded by the step
    Log frees;  // modules freed by the step
  };
  const Step steps[] = {
      {"first phone over the bus", "FN", "Type", "RTA-5", "RTA-5", {"KP31X LOAD", "KP31XEN LOAD"}, {}},
      {"the same phone again", "FN", "Type", "RTA-5", "RTA-5", {}, {}},
      {"another type of the same pair: renamed only", "FN", "Type", "RTB-5", "RTB-5", {}, {}},
      {"a phone of another pair", "FN", "Type", "RTX-1", "RTX-1", {"RPX LOAD", "RPXEN LOAD"},
       {"KP31XEN FREE", "KP31X FREE"}},
      {"the phone goes", "RPX", "Status", "19", "NONE", {}, {"RPXEN FREE", "RPX FREE"}},
  };
  Start();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ClearPairLog();
    Script(step.section, step.key, step.value);
    Scan();
    EXPECT_STREQ(app_->GetLoadedType(), step.loaded);
    Log loads, frees;
    for (const std::string& line : PairLog()) {
      if (line.ends_with(" LOAD")) loads.push_back(line);
      if (line.ends_with(" FREE")) frees.push_back(line);
    }
    EXPECT_EQ(loads, step.loads);
    EXPECT_EQ(frees, step.frees);
  }
  EXPECT_FALSE(app_->IsPhoneLoaded());
  EXPECT_TRUE(MenuHas(0xE031)) << "the station's menu is back";
  EXPECT_EQ(Status(), "");
  EXPECT_STREQ(app_->GetUIDescription(), "");
}

TEST_F(PhoneStationTest, ForcedProductKeepsThePairAgainstScans) {
  Start();
  Scan();
  ASSERT_STREQ(app_->GetLoadedType(), "RTA-5");
  app_->SetForced(true);
  // 7 is a marker: a scan that wrote its result would leave another number here, such as the -1
  // for no phone.
  C_KtxIni().WriteProductFound(7);
  Script("FN", "Status", "19");
  Scan();
  EXPECT_STREQ(app_->GetLoadedType(), "RTA-5");
  EXPECT_STREQ(app_->GetFoundType(), "NONE");
  EXPECT_EQ(C_KtxIni().ReadProductFound(), 7) << "not written while forced";

  // A command that needs the phone is dropped with the forced product's message.
  ui_.answer_box(IDOK);
  // The command scans before it is passed on, and the box opens while the messages are pumped,
  // which is why its answer is queued first.
  Command(0xB123);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "The phone type is forced, but no phone answers.");
  Script("FN", "Status", "0");
  Script("FN", "Type", "RTX-1");
  ui_.answer_box(IDOK);
  Command(0xB123);
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[1].text, "The phone type is forced, but another phone is connected.");
  EXPECT_FALSE(Logged("KP31XEN COMMAND B123"));
  EXPECT_STREQ(app_->GetLoadedType(), "RTA-5");

  // Closing the phone ends the forced state.
  Command(kCmPhoneClose);
  EXPECT_FALSE(app_->IsPhoneLoaded());
  EXPECT_FALSE(app_->IsForced());
}

TEST_F(PhoneStationTest, CommandsThatScanFirst) {
  Start();
  Scan();
  Command(0xB123);
  EXPECT_TRUE(Logged("KP31XEN COMMAND B123")) << "the same phone: the command reaches the library";

  ClearPairLog();
  Script("FN", "Type", "RTX-1");
  Command(0xB123);
  EXPECT_FALSE(Logged("KP31XEN COMMAND B123")) << "another phone: the command is dropped";
  EXPECT_STREQ(app_->GetLoadedType(), "RTX-1") << "and the pair exchanged";

  // Without a phone a conditional command keeps the pair; the timer's scan does not.
  Script("RPX", "Status", "19");
  Command(0xC010);
  EXPECT_STREQ(app_->GetLoadedType(), "RTX-1");
  EXPECT_FALSE(Logged("RPXEN COMMAND C010"));
  Scan();
  EXPECT_FALSE(app_->IsPhoneLoaded());
}

TEST_F(PhoneStationTest, SimulationLoadsTheSimulatedPairOnlyOnRequest) {
  // The added group is what makes the found type SIMULATION, before any scan has run. It names the
  // same pair as RTA-5, so only the loaded type tells the two apart.
  Start(std::string(kPhoneStationIni) + "[SIMULATION]\nUserInterface=KP31X\nFunctionality=KP31X\n");
  EXPECT_STREQ(app_->GetFoundType(), "SIMULATION");
  Scan();
  EXPECT_FALSE(app_->IsPhoneLoaded()) << "no scan talks to a phone";
  Command(kCmPhoneNew);
  ASSERT_TRUE(app_->IsPhoneLoaded());
  EXPECT_STREQ(app_->GetLoadedType(), "SIMULATION");
  EXPECT_EQ(C_KtxIni().ReadProductFound(), -1);
  Command(kCmPhoneClose);
  EXPECT_TRUE(app_->IsPhoneLoaded()) << "simulation keeps its pair";

  // Number programming with the pair that cannot be closed runs once without
  // the phone instead of asking again and again.
  ui_.answer_box(IDOK);
  Command(kCmSwiftar);
  // The two seconds give a repeated request time to show: it would open a second box or add a
  // second line to SWIFTAR.LOG.
  Seconds(2);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_NE(ui_.boxes()[0].text.find("without a phone"), std::string::npos);
  EXPECT_EQ(station_.read("SWIFTAR.LOG"), "RUN EN\n");
}

TEST_F(PhoneStationTest, NumberProgrammingClosesThePhoneOrAsksItsType) {
  Start();
  Scan();
  ui_.answer_box(IDOK);
  Command(kCmSwiftar);
  EXPECT_FALSE(app_->IsPhoneLoaded()) << "closed first";
  EXPECT_EQ(ui_.boxes().size(), 1u) << "then the module once, without the phone";

  Scan();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.help_succeeds(true);
  ui_.answer_box(IDOK);
  Command(kCmSwiftarPhone);
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_NE(ui_.boxes()[1].text.find("Phone type: RTA-5"), std::string::npos) << ui_.boxes()[1].text;
  EXPECT_EQ(station_.read("SWIFTAR.LOG"),
            "RUN EN\nPHONE EN resources functionality\nPHONETYPE RTA-5\nSCANNED RTA-5\n");
  ASSERT_EQ(ui_.help().size(), 1u);
  EXPECT_EQ(ui_.help()[0].file, ".\\SWFTEN.HLP");
  EXPECT_EQ(ui_.help()[0].data, 0x0101u);

  // Outside a number-programming command the phone type goes nowhere.
  app_->GetMainFrame()->SetSwiftarPhoneType("RTA-5");
  // The length is enough: a type passed on would add a line to the log.
  EXPECT_EQ(station_.read("SWIFTAR.LOG").size(), std::string("RUN EN\nPHONE EN resources functionality\n"
                                                             "PHONETYPE RTA-5\nSCANNED RTA-5\n")
                                                     .size());
}

TEST_F(PhoneStationTest, FailedLoads) {
  // The rows fall into two halves. A missing entry point or file is noticed while the old pair is
  // still in place, so RTA-5 stays. A failure to create a handler comes after the old pair has
  // been given up, so there is nothing to go back to and the type is NONE.
  struct Row {
    const char* name;
    const char* key;
    const char* value;
    const char* section;
    const char* box;
    const char* loaded;  // after the load of RTX-1 over the loaded RTA-5
  };
  const Row rows[] = {
      {"the new pair lacks an entry", "Missing", "GETPHONEVERSION", "RPX",
       "The functionality library of this phone lacks an entry point it must have.", "RTA-5"},
      {"the new pair's user-interface library is missing", "", "", "",
       "RPXEN.DLL\nFile not found.", "RTA-5"},
      {"its functionality library cannot open the phone", "Create", "0", "RPX",
       "The functionality library of this phone could not open its connection.", "NONE"},
      {"its user-interface library cannot start", "Create", "0", "RPXEN",
       "The user interface library of this phone could not start.", "NONE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The script file outlives the application, so a row would otherwise inherit the failure of
    // the row before.
    std::filesystem::remove(station_.dir().path() + "/PAIRTEST.INI");
    if (!*row.key) std::filesystem::rename(programs_.path() + "/RPXEN.so", programs_.path() + "/RPXEN.away");
    Start();
    Scan();
    ASSERT_STREQ(app_->GetLoadedType(), "RTA-5");
    if (*row.key) Script(row.section, row.key, row.value);
    app_->SetForced(true);
    app_->SetNewPhoneType("RTX-1");
    ui_.answer_box(IDOK);
    const std::size_t boxes = ui_.boxes().size();
    Command(kCmPhoneLoad);
    ASSERT_EQ(ui_.boxes().size(), boxes + 1);
    EXPECT_EQ(ui_.boxes().back().text, row.box);
    EXPECT_STREQ(app_->GetLoadedType(), row.loaded);
    EXPECT_EQ(app_->IsPhoneLoaded(), std::string(row.loaded) != "NONE");
    EXPECT_FALSE(app_->IsForced());
    if (app_->IsPhoneLoaded()) {
      EXPECT_TRUE(MenuHas(0xB123)) << "the old pair works on";
      Command(0xB123);
      EXPECT_TRUE(Logged("KP31XEN COMMAND B123"));
    } else {
      EXPECT_TRUE(MenuHas(0xE031));
    }
    // The old application has to be gone before the next row: the assignment in Start would build
    // the new one first and destroy this one only afterwards.
    app_.reset();
    if (!*row.key) std::filesystem::rename(programs_.path() + "/RPXEN.away", programs_.path() + "/RPXEN.so");
  }
}

TEST_F(PhoneStationTest, LanguageChangeLoadsThePairAgainInTheNewLanguage) {
  // The fixture supplies only the English modules. Both French ones are put in place before the
  // command, or the load would fall back to English as in the test of the missing libraries.
  Copy("PhoneTestPairUi.so", "KP31XFR.so");
  Link("frmresEN.so", "frmresFR.so");
  Start();
  Scan();
  ASSERT_STREQ(app_->GetPhoneInterface()->GetLanguage(), "EN");
  ClearPairLog();
  app_->ChooseLanguage("FR");
  Command(kCmChangeLanguage);
  ASSERT_TRUE(app_->IsPhoneLoaded());
  EXPECT_STREQ(app_->GetPhoneInterface()->GetLanguage(), "FR");
  EXPECT_STREQ(app_->GetLanguageCode(), "FR");
  // The functionality library has no language in its name and is still unloaded and loaded again
  // with the other. Taking down runs in the reverse of building up: the user-interface library
  // goes first and comes last.
  EXPECT_EQ(PairLog(), (Log{"KP31XEN DESTROYUIHANDLER", "KP31X DESTROYFNHANDLER", "KP31XEN FREE", "KP31X FREE",
                            "KP31X LOAD", "KP31XFR LOAD", "KP31X CREATEFNHANDLER", "KP31XFR CREATEUIHANDLER",
                            "KP31X SETUIWINDOW", "KP31XFR PHONE INIT", "KP31X SETUIWINDOW", "KP31XFR SETFNWINDOW"}));
  char code[3];
  C_IniReader().ReadLanguage(code);
  EXPECT_STREQ(code, "FR");
  Command(0xB123);
  EXPECT_TRUE(Logged("KP31XFR COMMAND B123")) << "the new library has the window";
}

// A library that asks for a scan and an unload while it starts: neither runs
// inside the load.
TEST_F(PhoneStationTest, NoScanOrUnloadInsideALoad) {
  // The list is decimal: 57345 is 0xE001, the command Scan posts, and 57364 is 0xE014. The library
  // sends both while its handler is being created, when the load is only half done.
  Script("UI", "SendOnCreate", "57345,57364");
  Start();
  Scan();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  EXPECT_STREQ(app_->GetLoadedType(), "RTA-5");
  EXPECT_EQ(Status(), kUiDescription);
  EXPECT_FALSE(Logged("KP31XEN DESTROYUIHANDLER"));
}

TEST_F(PhoneStationTest, HelpGoesToTheFamilyOrTheStationFile) {
  Start();
  ui_.help_succeeds(true);
  // The second argument is the help context. 0xB100 goes to the station's file here and to the
  // pair's file after the scan, while 0xE050 stays with the station's file even with a pair
  // loaded.
  Command(0xE801, 0xB100);
  Scan();
  Command(0xE801, 0xB100);
  Command(0xE801, 0xE050);
  // This one must not inherit 0xE050 from the call before, or the index of the station's file
  // would open.
  Command(0xE800);
  ASSERT_EQ(ui_.help().size(), 4u);
  EXPECT_EQ(ui_.help()[0].file, ".\\WVHLPEN.HLP") << "no pair";
  EXPECT_EQ(ui_.help()[1].file, "KP31XEN.HLP");
  EXPECT_EQ(ui_.help()[1].data, 0xB100u);
  EXPECT_EQ(ui_.help()[2].file, ".\\WVHLPEN.HLP");
  EXPECT_EQ(ui_.help()[3].command, UINT(HELP_INDEX));
  EXPECT_EQ(ui_.help()[3].file, "KP31XEN.HLP") << "the context was reset to 0";

  ui_.help_succeeds(false);
  ui_.answer_box(IDOK);
  Command(0xE801, 0xE050);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "The help program cannot be started.");
}

TEST_F(PhoneStationTest, MenuStateOfTheStationsItems) {
  PhoneApp& app = Start();
  HMENU menu = GetMenu(Frame());
  auto state = [&](UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND); };
  auto open_all = [&] {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) app.UpdateMenuState(GetSubMenu(menu, i));
  };
  open_all();
  EXPECT_TRUE(state(kCmPhoneClose) & MF_GRAYED);
  EXPECT_FALSE(state(0xE010) & MF_CHECKED);
  EXPECT_TRUE(state(0xE002) & MF_GRAYED) << "nobody logged in";
  EXPECT_TRUE(state(0xE030) & MF_GRAYED) << "no instrument module";
  EXPECT_FALSE(state(kCmSwiftar) & MF_GRAYED) << "swiftar.dll exists";
  EXPECT_TRUE(state(0xE053) & MF_GRAYED) << "no TAGPRINT.DLL";

  // The module goes after the first look. The item staying enabled below shows that the answer is
  // kept and the disk not asked again.
  std::filesystem::remove(programs_.path() + "/SWIFTAR.so");
  app.SetForced(true);
  app.LogIn();  // the fault-log switches of the configuration are clear
  open_all();
  EXPECT_FALSE(state(kCmPhoneClose) & MF_GRAYED);
  EXPECT_TRUE(state(0xE010) & MF_CHECKED);
  EXPECT_FALSE(state(0xE002) & MF_GRAYED);
  EXPECT_FALSE(state(0xE00E) & MF_GRAYED);
  EXPECT_FALSE(state(kCmSwiftar) & MF_GRAYED) << "looked for once";

  // The frame asks for the enabling each time a popup opens.
  EnableMenuItem(menu, kCmSwiftar, MF_BYCOMMAND | MF_GRAYED);
  // Graying the item first makes the message's effect visible. The popup at position 3 is the one
  // that holds it, and the message is sent, so no pumping is needed.
  SendMessage(Frame(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(menu, 3)), 3);
  EXPECT_FALSE(state(kCmSwiftar) & MF_GRAYED);
}

TEST_F(PhoneStationTest, StatusTextAndCursorFromTheLibrary) {
  Script("UI", "Cursor", "#32514");
  Start();
  Scan();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Sent, not posted through Command, so the test pumps nothing between the library's choice and
  // the reading of the cursor. 32514 is the number behind IDC_WAIT.
  SendMessage(Frame(), WM_COMMAND, 0xE018, 0);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT)));
  // The library initialises the phone again and tells its new status.
  Script("UI", "Description", "Ready for RTA-5");
  SendMessage(app_->GetUIWindow(), WM_COMMAND, 40005, 0);
  EXPECT_EQ(Status(), "Ready for RTA-5");
}

TEST_F(PhoneStationTest, LibrariesOfTheLanguageMissingGiveTheEnglishOnes) {
  std::string ini = kPhoneStationIni;
  // Unlike the language test, no KP31XFR.so is made, so the load of the pair has to fall back. The
  // box's answer is queued after the start because only the load brings it up.
  ini.replace(ini.find("Language=EN"), 11, "Language=FR");
  Start(ini);
  ui_.answer_box(IDOK);
  Scan();
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "The libraries of the chosen language are missing; the English ones are used.");
  ASSERT_TRUE(app_->IsPhoneLoaded());
  EXPECT_STREQ(app_->GetPhoneInterface()->GetLanguage(), "EN");
}

TEST_F(PhoneStationTest, BusScanOnRequestRecordsTheSlot) {
  Start();
  Scan();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  Command(0xE057);
  EXPECT_EQ(C_KtxIni().ReadProductFound(), 0);
  // The box stays on the port but reports nobody, so -1 replaces the earlier 0. Phone also resets
  // the simulated machine, so the change holds from the next command on.
  Phone("sim:busbox,present=0");
  Command(0xE057);
  EXPECT_EQ(C_KtxIni().ReadProductFound(), -1);
  EXPECT_STREQ(app_->GetFoundType(), "RTA-5") << "the found type stays";
}

}  // namespace
