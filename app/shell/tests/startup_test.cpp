// Start-up: the failures each shown in their box and ending with -1, the
// frame as it comes up, one running copy.
#include "station_fixture.h"

#include <app/program.h>

#include <filesystem>

namespace {

// Covers the start in two ways. StartupTest goes through app::RunProgram with a lock file in a
// directory of its own and looks at the exit code, the boxes and the number of applications made;
// the StationTest cases build the application directly and look at the frame, the language and the
// settings it hands on. Settings files are written before the application is made, and answers to
// boxes and dialogs are queued before they open. A run that reaches its message loop uses
// ClosingApp, which closes the frame so that RunProgram returns.
std::unique_ptr<vardoApp> Make(bool flag) { return std::make_unique<TestApp>(flag); }

// An application that closes its frame as soon as it is up.
class ClosingApp : public TestApp {
 public:
  using TestApp::TestApp;
  // The close is posted, not sent: it waits in the queue until the start is over and the message
  // loop runs. Sent here, it would take the frame down while RunProgram is still starting.
  void InitMainWindow() override {
    TestApp::InitMainWindow();
    PostMessage(GetMainFrame()->GetHandle(), WM_CLOSE, 0, 0);
  }
};

class StartupTest : public StationTest {
 protected:
  int Run(const char* argument = nullptr) {
    char program[] = "winvardo";
    std::string arg = argument ? argument : "";
    char* argv[] = {program, arg.data(), nullptr};
    return app::RunProgram(argument ? 2 : 1, argv, lock_.path() + "/winvardo.lock", Make);
  }
  // A start while the lock is held; counts the application objects made.
  int RunSecondCopy() {
    char program[] = "winvardo";
    char* argv[] = {program, nullptr};
    // Each call of the factory is counted, so made_ at 0 proves that the held lock ended the start
    // before any application was built.
    return app::RunProgram(1, argv, lock_.path() + "/winvardo.lock", [this](bool flag) {
      ++made_;
      return std::make_unique<TestApp>(flag);
    });
  }
  vtest::TempDir lock_;
  int made_ = 0;
};

TEST_F(StartupTest, FailuresAreShownAndEndWithMinusOne) {
  struct Row {
    const char* name;
    std::string ini;  // "" : no vardo.ini
    std::string system_ini;
    bool resource_module;
    std::vector<std::pair<std::string, std::string>> boxes;  // text, caption
  };
  // The boxes are listed in the order they open; without the resource module one failure gives two
  // of them. A port counts as unusable with base 0, with interrupt 0 and with interrupt -1, and
  // each gives the same text.
  const std::vector<Row> rows = {
      {"NoResourceModule", kStationIni, "", false,
       {{"frmresEN.dll\nFile Not Found", "DLL Load Error"}, {"Cannot load the common module", ""}}},
      {"NoVardoIni", "", "", true,
       {{"The settings file vardo.ini is missing from the station directory.", "WinVardo"}}},
      {"PhoneBusPortWithoutBase", "[Z2BUS]\nPort=3\n", "[386Enh]\nCOM3Base=0\n", true,
       {{"The phone bus port has no base address or interrupt line in system.ini [386Enh].", "WinVardo"}}},
      {"PhoneBusPortWithoutIrq", "[Z2BUS]\nPort=2\n", "[386Enh]\nCOM2Irq=0\n", true,
       {{"The phone bus port has no base address or interrupt line in system.ini [386Enh].", "WinVardo"}}},
      {"PhoneBusPortIrqSwitchedOff", "[Z2BUS]\nPort=2\n", "[386Enh]\nCOM2Irq=-1\n", true,
       {{"The phone bus port has no base address or interrupt line in system.ini [386Enh].", "WinVardo"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // These hide the fixture's own. With a fresh station per row no vardo.ini is left from the row
    // before, which the row without settings depends on.
    vtest::Station station;
    vtest::Ui ui;
    vtest::TempDir empty_programs;
    plat::path::set_program_dir(row.resource_module ? VARDO_BIN_DIR : empty_programs.path());
    if (!row.ini.empty()) station.write("vardo.ini", row.ini);
    station.write("windows/system.ini", row.system_ini);
    for (std::size_t i = 0; i < row.boxes.size(); ++i) ui.answer_box(IDOK);
    EXPECT_EQ(Run(), -1);
    ASSERT_EQ(ui.boxes().size(), row.boxes.size());
    for (std::size_t i = 0; i < row.boxes.size(); ++i) {
      EXPECT_EQ(ui.boxes()[i].text, row.boxes[i].first);
      EXPECT_EQ(ui.boxes()[i].caption, row.boxes[i].second);
      EXPECT_EQ(ui.boxes()[i].owner, nullptr);
    }
  }
}

TEST_F(StartupTest, RunsUntilTheFrameCloses) {
  station_.write("vardo.ini", kStationIni);
  char program[] = "winvardo";
  char* argv[] = {program, nullptr};
  // No argument means the start flag is set, and with it the login opens by itself, so a click
  // must be queued.
  ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDCANCEL); });  // the login at start
  EXPECT_EQ(app::RunProgram(1, argv, lock_.path() + "/winvardo.lock",
                            [](bool flag) { return std::make_unique<ClosingApp>(flag); }),
            0);
  EXPECT_TRUE(ui_.boxes().empty());
}

// An unusable base address is said by name and the port's default is used:
// the station starts.
TEST_F(StartupTest, UnusableBaseAddressIsSaidAndTheDefaultUsed) {
  station_.write("vardo.ini", kStationIni);
  // ZZZ is no hexadecimal number. This is treated more mildly than the base 0 above, which ends
  // the start with -1: here the box is a notice and the run goes on to its normal end with 0.
  station_.write("windows/system.ini", "[386Enh]\nCOM1Base=ZZZ\nCOM1Irq=4\n");
  char program[] = "winvardo";
  char* argv[] = {program, nullptr};
  ui_.answer_box(IDOK);
  ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDCANCEL); });  // the login at start
  EXPECT_EQ(app::RunProgram(1, argv, lock_.path() + "/winvardo.lock",
                            [](bool flag) { return std::make_unique<ClosingApp>(flag); }),
            0);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "[386Enh] COM1Base=ZZZ is no port address (hexadecimal, at most FFF8); 3F8 is used.");
}

TEST_F(StartupTest, SecondCopyShowsTheFirstMaximisedAndEnds) {
  TestApp& first = Start();
  HWND frame = first.GetMainFrame()->GetHandle();
  ShowWindow(frame, SW_SHOWMINIMIZED);
  // The first application was built directly, without RunProgram, so the test takes the lock on
  // its behalf. It uses the same path as RunSecondCopy, which then finds the lock held and the
  // frame to bring up.
  app::InstanceLock running(lock_.path() + "/winvardo.lock");
  ASSERT_TRUE(running.Held());
  EXPECT_EQ(RunSecondCopy(), 0);
  EXPECT_EQ(made_, 0);
  EXPECT_TRUE(IsZoomed(frame));
}

TEST_F(StartupTest, SecondCopyWithoutAWindowYetEndsQuietly) {
  // Covers the moment in which a first copy holds the lock but has no frame yet. No box answer is
  // queued, as none is expected.
  app::InstanceLock running(lock_.path() + "/winvardo.lock");
  EXPECT_EQ(RunSecondCopy(), 0);
  EXPECT_EQ(made_, 0);
}

TEST(StartFlag, OnlySlashXClearsIt) {
  // The first two characters decide, in either case: /xyz clears the flag as /X does, while -X, X
  // and /Y leave it set.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"", true}, {"/X", false}, {"/x", false}, {"-X", true}, {"/Y", true}, {"/xyz", false}, {"X", true}};
  for (const auto& [arg, flag] : rows) {
    SCOPED_TRACE(arg);
    char program[] = "winvardo";
    std::string a = arg;
    char* argv[] = {program, a.data(), nullptr};
    EXPECT_EQ(app::StartFlagFromArguments(arg.empty() ? 1 : 2, argv), flag);
  }
}

TEST_F(StationTest, FrameComesUpWithItsClientMenuAndStatusBar) {
  TestApp& app = Start();
  HWND frame = app.GetMainFrame()->GetHandle();
  char text[64];
  GetClassName(frame, text, sizeof text);
  EXPECT_STREQ(text, "VardoWinClass");
  GetWindowText(frame, text, sizeof text);
  EXPECT_STREQ(text, "WinVardo");
  EXPECT_TRUE(IsZoomed(frame));
  EXPECT_EQ(plat::win::client_of(frame), app.GetUIWindow());
  GetWindowText(app.GetUIWindow(), text, sizeof text);
  EXPECT_STREQ(text, "UIWindow");
  EXPECT_EQ(app.GetMainFrame()->GetStatusText(1), "No User");
  EXPECT_EQ(app.GetMainFrame()->GetStatusText(0), "");
  HMENU menu = GetMenu(frame);
  ASSERT_NE(menu, nullptr);
  ASSERT_GE(GetMenuItemCount(menu), 5);
  GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Phone");
  EXPECT_STREQ(app.GetLanguageCode(), "EN");
  ASSERT_NE(app.GetValidator(), nullptr);
  ASSERT_NE(StationConfiguration(), nullptr);
  EXPECT_STREQ(StationConfiguration()->GetValidationDir(), ".\\validation\\");
}

TEST_F(StationTest, LoginOpensAtStartUnlessSwitchedOff) {
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    station_.write("vardo.ini", kStationIni);
    auto app = std::make_unique<TestApp>(flag);
    int logins = 0;
    if (flag) {
      ui_.on_dialog([&](vtest::DialogDriver& d) {
        ++logins;
        EXPECT_EQ(d.caption(), "Log In");
        d.click(IDCANCEL);
      });
    }
    app->InitMainWindow();
    plat::win::pump_waiting();
    EXPECT_EQ(logins, flag ? 1 : 0);
  }
}

TEST_F(StationTest, AcceleratorScans) {
  TestApp& app = Start();
  plat::win::post_key(app.GetMainFrame()->GetHandle(), 'R', false, true);
  plat::win::pump_waiting();
  EXPECT_EQ(app.scans, 1);
}

TEST_F(StationTest, LanguageFallsBackToEnglishTexts) {
  std::string ini = kStationIni;
  // The chosen language and the language of the texts part here: both codes stay FR, and the menu
  // still reads in English.
  ini.replace(ini.find("Language=EN"), 11, "Language=FR");
  TestApp& app = Start(ini);
  EXPECT_STREQ(app.GetLanguageCode(), "FR");
  EXPECT_STREQ(app.GetLanguageTable()->GetCode(), "FR");
  HMENU menu = GetMenu(app.GetMainFrame()->GetHandle());
  char text[32];
  GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Phone");
}

// The station as drawn without a pair: the menu bar on top, the client
// window's colour filling everything between it and the status bar, and the
// status texts in the status bar.
TEST_F(StationTest, Screenshot) {
  TestApp& app = Start();
  app.GetMainFrame()->SetStatusText(0, "Ready");
  plat::win::pump_waiting();
  const HWND frame = app.GetMainFrame()->GetHandle();
  const std::string png = std::string(VARDO_BIN_DIR) + "/../test-bin/station.png";
  EXPECT_TRUE(plat::win::save_png(frame, png));

  // What the frame holds: the station's menus and the status texts.
  HMENU menu = GetMenu(frame);
  std::vector<std::string> titles;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[32] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    titles.push_back(text);
  }
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), "&Phone");
  EXPECT_EQ(app.GetMainFrame()->GetStatusText(0), "Ready");
  EXPECT_EQ(app.GetMainFrame()->GetStatusText(1), "No User");

  // What is drawn. Rows are told apart by their middle pixel.
  plat::win::Picture p;
  ASSERT_TRUE(plat::win::grab(frame, p));
  constexpr COLORREF kClient = RGB(128, 128, 255);
  int top = -1, bottom = -1;
  // A single column in the middle finds the client window's first and last row. Both stay at -1 if
  // the colour is missing, which the check after the loop catches before they are used.
  for (int y = 0; y < p.height; ++y)
    if (p.at(p.width / 2, y) == kClient) {
      if (top < 0) top = y;
      bottom = y;
    }
  ASSERT_GE(top, 0) << "no client colour";
  // Counts the pixels whose three channels add up to less than 200, in ranges that leave out x1
  // and y1. Black text gives 0 and counts; the client colour gives 128 + 128 + 255 = 511 and does
  // not.
  auto dark_in = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const COLORREF c = p.at(x, y);
        n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
      }
    return n;
  };
  EXPECT_GE(top, 15) << "a menu bar above the client window";
  EXPECT_GT(dark_in(0, p.width / 2, 0, top), 20) << "the menu titles are drawn";
  // The client window fills its part edge to edge in its own colour.
  const int margin = 8;
  int other = 0;
  // The middle column told only where the colour begins and ends. This goes over the rows in full,
  // less 8 pixels at each side, so a gap in between shows up.
  for (int y = top; y <= bottom; ++y)
    for (int x = margin; x < p.width - margin; ++x) other += p.at(x, y) != kClient;
  EXPECT_EQ(other, 0);
  // The status bar below: text in the status gadget and in the user gadget.
  ASSERT_GE(p.height - bottom, 15) << "a status bar below the client window";
  // The status text is looked for in the left third and the user's name in the right third, so
  // neither can pass for the other.
  EXPECT_GT(dark_in(0, p.width / 3, bottom + 1, p.height), 10) << "\"Ready\" is drawn";
  EXPECT_GT(dark_in(p.width * 2 / 3, p.width, bottom + 1, p.height), 10) << "\"No User\" is drawn";
}

}  // namespace

namespace {

TEST_F(StationTest, FaultLogGetsTheStationsSettings) {
  std::string ini = kStationIni;
  ini += "[FAULTLOG]\nStationID=7\n";
  // The 14 characters are the group's heading with its line end. It is put back with the new key
  // behind it, so the key lands in that group and not in the last one.
  ini.replace(ini.find("[DIRECTORIES]\n"), 14, "[DIRECTORIES]\nFaultLog=.\\fl\n");
  TestApp& app = Start(ini);
  StationConfiguration()->SetUserId("ABC");
  const FaultLogEnv env = app.GetFaultLogEnv();
  // The station ID is filled up with blanks to three characters, and further down the directory
  // gains a closing backslash that the settings did not have.
  EXPECT_EQ(env.settings.station_id, "7  ");
  EXPECT_EQ(env.settings.user_id, "ABC");
  EXPECT_EQ(env.settings.fault_log_dir, ".\\fl\\");
  EXPECT_EQ(env.String(1), "WinVardo");
  EXPECT_EQ(env.String(29999), "");
}

struct StaleLimitCase {
  const char* name;
  const char* line;  // in [FAULTLOG]
  int minutes;
};

class StaleLockLimit : public StationTest, public ::testing::WithParamInterface<StaleLimitCase> {};

TEST_P(StaleLockLimit, ComesFromTheFaultLogGroup) {
  std::string ini = kStationIni;
  ini += std::string("[FAULTLOG]\nStationID=7\n") + GetParam().line;
  TestApp& app = Start(ini);
  EXPECT_EQ(app.GetFaultLogEnv().settings.lock_stale_seconds, 60 * GetParam().minutes);
}

// Limits of 1 to 1440 minutes are taken as they stand. Nothing, 0, a word or a number above 1440
// gives 10 minutes: 1440 comes out as 86400 seconds and 1441 as 600.
INSTANTIATE_TEST_SUITE_P(Cases, StaleLockLimit,
                         ::testing::Values(StaleLimitCase{"Missing", "", 10},
                                           StaleLimitCase{"Three", "LockStaleMinutes=3\n", 3},
                                           StaleLimitCase{"Ninety", "LockStaleMinutes=90\n", 90},
                                           StaleLimitCase{"Zero", "LockStaleMinutes=0\n", 10},
                                           StaleLimitCase{"NotANumber", "LockStaleMinutes=soon\n", 10},
                                           StaleLimitCase{"OverADay", "LockStaleMinutes=99999\n", 10},
                                           StaleLimitCase{"One", "LockStaleMinutes=1\n", 1},
                                           StaleLimitCase{"ADay", "LockStaleMinutes=1440\n", 1440},
                                           StaleLimitCase{"ADayAndAMinute", "LockStaleMinutes=1441\n", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
