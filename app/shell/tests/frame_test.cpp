// The main frame's commands and its fault-log hooks, over a phone link that
// stands in for a loaded library pair.
#include "station_fixture.h"

#include <dialogs/dialog_ids.h>
#include <dialogs/vtdialog.h>
#include <fldialogs/fl_ids.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace {

// The loaded pair as the frame asks it.
struct FakeLink : PhoneLink {
  std::string pair_type = "RTA-5";
  bool answers = true;
  std::string phone_type = "RTA-5";
  std::string connected_psn = "0A1B2C3D";  // "" when no phone is identified
  int read_result = 0;
  int reads = 0;
  std::string GetPhoneType() override { return pair_type; }
  bool QueryPhoneType(std::string& type) override {
    type = phone_type;
    return answers;
  }
  bool PhoneChanged(const char* psn) override { return !connected_psn.empty() && connected_psn != psn; }
  int ReadFaultLogData(char* record) override {
    ++reads;
    MainFrame::ClearPhoneData(record);
    std::snprintf(record, 9, "%s", phone_type.c_str());
    std::snprintf(record + 32, 10, "%s", connected_psn.c_str());
    return read_result;
  }
};

const char kFaultLogIni[] =
    "[CONFIGURATION]\nLanguage=EN\nRescanState=0\nRescanPeriod=10\n"
    "[DIRECTORIES]\nValidation=.\\validation\\\nFaultLog=.\\fl\\\n"
    "[Z2BUS]\nPort=1\n"
    "[FAULTLOG]\nStationID=ABC\nAutoPrompt=True\nManualEntry=True\nCountryOfRepair=GB\nCountryOfOrigin=FI\n";

class FrameTest : public StationTest {
 protected:
  TestApp& StartWithLog(const std::string& ini = kFaultLogIni) {
    std::filesystem::create_directories(station_.dir().path() + "/fl");
    WriteValidationLists();
    TestApp& app = Start(ini);
    app.SetPhoneLink(&link_);
    app.GetLoginRecord()->SetLoggedIn(true);
    app.GetLoginRecord()->SetUserId("ABC");
    app.GetLoginRecord()->SetUserName("Anna Berg");
    app.ApplyLogin();
    return app;
  }
  // The operator and fault lists the entry dialogs need.
  void WriteValidationLists() {
    station_.write("validation/op_id.val", "Operator_ID_File_Format_Version=\"1.00\"\nOPERATOR_ID=\"ABC\",\"Anna\"\n");
    station_.write("validation/faultEN.val",
                   "Fault_Symptom_File_Format_Version=\"1.00\"\nSYMPTOM_CODE=\"S01\",\"No power\"\n"
                   "FAULT_CODE=\"F1\",\"Broken\"\nTECHNIQUE_CODE=\"CR\",\"Replaced\"\n");
  }
  // Settings with manual entry on, for a product whose library checks a
  // manual entry: the test library, found in a program directory of this
  // test's own.
  std::string ManualEntryIni() {
    programs_.emplace();
    for (const auto& e : std::filesystem::directory_iterator(VARDO_BIN_DIR))
      if (e.path().extension() == ".so")
        std::filesystem::create_symlink(e.path(), programs_->path() + "/" + e.path().filename().string());
    std::filesystem::create_symlink(std::string(VARDO_TEST_MODULE_DIR) + "/FlTestFn.so",
                                    programs_->path() + "/FLTESTFN.so");
    plat::path::set_program_dir(programs_->path());
    station_.write("validation/RPUIEN.val", "Module_Code_File_Format_Version=\"1.00\"\nMODULE_CODE=\"M100\",\"Board\"\n");
    // The switch reads inverted: "False" turns manual entry on.
    std::string ini = std::string(kFaultLogIni) + "[RTA-5]\nUserInterface=RPUI\nFunctionality=FLTESTFN\nProducts=RTA-5\n";
    ini.replace(ini.find("ManualEntry=True"), 16, "ManualEntry=False");
    return ini;
  }
  MainFrame& Frame() { return *app_->GetMainFrame(); }
  void Command(UINT id) {
    PostMessage(Frame().GetHandle(), WM_COMMAND, id, 0);
    plat::win::pump_waiting();
  }
  // The partial log's records (lines after the two header lines).
  int PartialRecords() {
    const std::string path = station_.dir().path() + "/fl/flp_ABC.log";
    if (!std::filesystem::exists(path)) return 0;
    const std::string text = station_.read("fl/flp_ABC.log");
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines - 2;
  }
  // The next message dialog: caption and text are recorded, then the button.
  void Answer(std::vector<std::string>* seen, int button = IDOK) {
    ui_.on_dialog([seen, button](vtest::DialogDriver& d) {
      seen->push_back(d.caption() + ": " + d.text(IDC_MESSAGE_TEXT));
      d.click(button);
    });
  }
  std::string String(UINT id) { return ModuleString(app_->GetCommonModule(), id); }
  // Exit, as the menu gives it; the quit that the closed frame posts is taken
  // here, so that it does not end the next test's loops.
  void Exit() {
    Command(0xE000);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.message != WM_QUIT) DispatchMessage(&m);
  }
  FakeLink link_;
  std::optional<vtest::TempDir> programs_;
};

TEST_F(FrameTest, EveryStationCommandOpensItsDialog) {
  Start();
  struct Row {
    UINT id;
    const char* caption;
  };
  for (const Row& row : {Row{0xE010, "Force Load"}, Row{0xE005, "Directories"}, Row{0xE004, "Options"},
                         Row{0xE030, "GPIB Instruments"}, Row{0xE056, "Buses"}, Row{0xE031, "Log In"}}) {
    std::string caption;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      caption = d.caption();
      EXPECT_EQ(GetParent(d.handle()) == Frame().GetHandle() || GetWindow(d.handle(), GW_OWNER) == Frame().GetHandle(),
                true);
      d.click(IDCANCEL);
    });
    Command(row.id);
    EXPECT_EQ(caption, row.caption) << std::hex << row.id;
  }
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(FrameTest, FaultLogDialogCommandsOpenTheirDialogs) {
  WriteValidationLists();
  Start();
  struct Row {
    UINT id;
    const char* caption;
  };
  for (const Row& row : {Row{0xE003, "Fault Log Configuration"}, Row{0xE00E, "Edit Fault Log File"},
                         Row{0xE040, "Repair Centre"}, Row{0xE053, "Label Blanks"}, Row{0xE054, "Label Printers"}}) {
    std::string caption;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      caption = d.caption();
      d.click(IDCANCEL);
    });
    Command(row.id);
    EXPECT_EQ(caption, row.caption) << std::hex << row.id;
  }
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(FrameTest, ExitClosesTheFrame) {
  Start();
  HWND frame = Frame().GetHandle();
  Exit();
  EXPECT_FALSE(IsWindow(frame));
}

TEST_F(FrameTest, PollOpensAPartialEntryForANewPhoneOnly) {
  StartWithLog();
  Frame().PollFaultLog();
  EXPECT_STREQ(Frame().GetLastPsn(), "0A1B2C3D");
  EXPECT_EQ(PartialRecords(), 1);
  // The same phone again: nothing.
  Frame().PollFaultLog();
  EXPECT_EQ(link_.reads, 1);
  EXPECT_EQ(PartialRecords(), 1);
  // A phone of another family is never a new phone.
  link_.phone_type = "RTB-2";
  link_.connected_psn = "11111111";
  Frame().PollFaultLog();
  EXPECT_EQ(link_.reads, 1);
  EXPECT_STREQ(Frame().GetLastPsn(), "0A1B2C3D");
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(FrameTest, PollOffersToCompleteThePhoneThatLeft) {
  StartWithLog();
  Frame().PollFaultLog();
  link_.connected_psn = "22222222";
  std::vector<std::string> seen;
  Answer(&seen, IDOK);      // complete the last one: yes
  Answer(&seen, IDOK);      // its product code is in no product list
  Answer(&seen, IDCANCEL);  // the repair entry, cancelled
  Frame().PollFaultLog();
  EXPECT_EQ(seen, (std::vector<std::string>{String(17) + ": " + String(29), String(36) + ": " + String(64),
                                            "Repair Entry: "}));
  EXPECT_STREQ(Frame().GetLastPsn(), "22222222");
  EXPECT_EQ(PartialRecords(), 2);
}

TEST_F(FrameTest, PollWithAutoPromptOnDoesNotAsk) {
  std::string ini = kFaultLogIni;
  ini.replace(ini.find("AutoPrompt=True"), 15, "AutoPrompt=False");
  StartWithLog(ini);
  Frame().PollFaultLog();
  link_.connected_psn = "22222222";
  Frame().PollFaultLog();
  EXPECT_EQ(PartialRecords(), 2);
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(FrameTest, PollReportsAPhoneWithoutFaultLogData) {
  StartWithLog();
  link_.read_result = 1;
  std::vector<std::string> seen;
  Answer(&seen);
  Frame().PollFaultLog();
  EXPECT_EQ(seen, (std::vector<std::string>{String(36) + ": " + String(63)}));
  EXPECT_EQ(Frame().GetStatusText(0), String(63));
  EXPECT_STREQ(Frame().GetLastPsn(), "");
  EXPECT_EQ(PartialRecords(), 0);

  link_.read_result = 7;
  Frame().PollFaultLog();
  EXPECT_EQ(Frame().GetStatusText(0), String(81) + "RTA-5");
  EXPECT_EQ(ui_.beeps(), 1);
  EXPECT_STREQ(Frame().GetLastPsn(), "");
}

TEST_F(FrameTest, TheTimerPollsEveryTenSecondsOnlyWithAPairLoaded) {
  StartWithLog();
  Seconds(20);
  EXPECT_EQ(link_.reads, 0) << "no pair loaded";
}

TEST_F(FrameTest, ClosingOffersToCompleteTheLastPhone) {
  StartWithLog();
  Frame().PollFaultLog();
  std::vector<std::string> seen;
  Answer(&seen, IDCANCEL);  // no
  HWND frame = Frame().GetHandle();
  Exit();
  EXPECT_EQ(seen, (std::vector<std::string>{String(17) + ": " + String(29)}));
  EXPECT_FALSE(IsWindow(frame)) << "the program closes whatever is answered";
}

TEST_F(FrameTest, F9WithoutAPhoneAsksForAManualEntry) {
  TestApp& app = StartWithLog();
  link_.connected_psn = "";
  std::vector<std::string> seen;
  Answer(&seen, IDOK);      // a manual entry: yes
  Answer(&seen, IDCANCEL);  // the repair entry, cancelled
  const int scans = app.scans;
  Command(0xE002);
  plat::win::pump_waiting();
  EXPECT_EQ(app.scans, scans + 1) << "the scan runs first";
  EXPECT_EQ(seen, (std::vector<std::string>{String(17) + ": " + String(30), "Repair Entry: "}));
}

// With manual entry set, the entry command opens the service entry (the
// phone's record, or a manual one when no phone answers) and OK appends it to
// the partial log; nothing goes in otherwise.
TEST_F(FrameTest, ManualEntryModeAppendsTheServiceEntryToThePartialLog) {
  const std::string ini = ManualEntryIni();
  const struct {
    const char* name;
    std::string psn;  // the phone's, "" for none
    std::vector<int> answers;  // the message boxes before the entry
    std::function<void(vtest::DialogDriver&)> entry;  // nullptr: no entry dialog
    std::string record;  // the start of the appended record, "" for none
  } table[] = {
      {"a phone, OK", "0A1B2C3D", {},
       [](vtest::DialogDriver& d) {
         d.type(IDC_FL_REPAIR_TIME, "15");
         d.click(IDOK);
       },
       "A"},
      {"a phone, cancelled", "0A1B2C3D", {}, [](vtest::DialogDriver& d) { d.click(IDCANCEL); }, ""},
      {"no phone, a manual entry, OK", "", {IDOK},
       [](vtest::DialogDriver& d) {
         d.type(IDC_FL_PRODUCT, "RTA-5");
         d.type(IDC_FL_SERIAL, "123456789012345");
         d.type(IDC_FL_PSN, "170208317");
         d.type(IDC_FL_REPAIR_TIME, "15");
         d.click(IDOK);
       },
       "M"},
      {"no phone, no manual entry", "", {IDCANCEL}, nullptr, ""},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(station_.dir().path() + "/fl/flp_ABC.log");
    StartWithLog(ini);
    link_.connected_psn = row.psn;
    std::vector<std::string> seen;
    for (int a : row.answers) Answer(&seen, a);
    bool opened = false;
    if (row.entry) {
      ui_.on_dialog([&](vtest::DialogDriver& d) {
        opened = true;
        EXPECT_EQ(d.caption(), "Fault Log Entry");
        row.entry(d);
      });
    }
    Command(0xE300);
    EXPECT_EQ(opened, row.entry != nullptr);
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(seen.size(), row.answers.size());
    EXPECT_EQ(PartialRecords(), row.record.empty() ? 0 : 1);
    EXPECT_FALSE(std::filesystem::exists(station_.dir().path() + "/fl/flf_ABC.log")) << "nothing is completed";
    if (!row.record.empty()) {
      const std::string log = station_.read("fl/flp_ABC.log");
      const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
      EXPECT_EQ(last.substr(0, row.record.size()), row.record) << last;
      EXPECT_NE(last.find(row.psn.empty() ? "0A252C3D" : row.psn), std::string::npos) << last;
    }
    app_.reset();
  }
}

// A service entry the partial log refuses is never taken for logged.
TEST_F(FrameTest, ManualEntryTheLogRefusesStaysNotLogged) {
  StartWithLog(ManualEntryIni());
  station_.write("fl/flp_ABC.log", "not a log\r\n");
  std::vector<std::string> seen;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_FL_REPAIR_TIME, "15");
    Answer(&seen);  // the log's message
    d.click(IDOK);
  });
  Command(0xE300);
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_EQ(seen, (std::vector<std::string>{String(36) + ": " + String(30092) + "\n.\\fl\\flp_ABC.log"}));
  EXPECT_EQ(Frame().GetStatusText(0), String(95));
  EXPECT_EQ(station_.read("fl/flp_ABC.log"), "not a log\r\n");
}

TEST_F(FrameTest, F9WithAPhoneOpensItsEntry) {
  StartWithLog();
  std::vector<std::string> seen;
  Answer(&seen, IDOK);      // its product code is in no product list
  Answer(&seen, IDCANCEL);  // the repair entry, cancelled
  Command(0xE300);
  EXPECT_EQ(seen, (std::vector<std::string>{String(36) + ": " + String(64), "Repair Entry: "}));
  EXPECT_STREQ(Frame().GetLastPsn(), "0A1B2C3D");
  EXPECT_EQ(PartialRecords(), 1);
}

TEST_F(FrameTest, F1InAMenuOpensHelpForTheCommand) {
  TestApp& app = Start();
  app.SetHelpMode(true);
  ASSERT_TRUE(vtest::choose_menu(Frame().GetHandle(), 0xE004));
  EXPECT_EQ(app.help, (std::vector<DWORD>{0xE004}));
  EXPECT_FALSE(app.IsHelpMode());
  ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDCANCEL); });
  ASSERT_TRUE(vtest::choose_menu(Frame().GetHandle(), 0xE004));
  EXPECT_EQ(ui_.pending(), 0u) << "the mode is cleared: the command runs";
}

// F1 held in an open menu sets help mode; the command the menu issues as it
// closes becomes help for that command, and nothing else does.
TEST_F(FrameTest, F1InAMenuTurnsOnlyTheMenusCommandIntoHelp) {
  const struct {
    const char* name;
    std::function<void(HWND frame)> after_f1;  // in the open menu
    std::vector<DWORD> help;
    int scans;
  } table[] = {
      {"the menu issues its highlighted command",
       [](HWND frame) {
         SendMessage(frame, WM_EXITMENULOOP, FALSE, 0);
         PostMessage(frame, WM_COMMAND, 0xE001, 0);
       },
       {0xE001}, 0},
      {"the menu closes without a command; the timer's scan follows",
       [](HWND frame) { SendMessage(frame, WM_EXITMENULOOP, FALSE, 0); }, {}, 1},
      {"a scan posted while the menu is open",
       [](HWND frame) {
         PostMessage(frame, WM_COMMAND, 0xE001, 0);
         plat::win::pump_waiting();
         SendMessage(frame, WM_EXITMENULOOP, FALSE, 0);
       },
       {}, 1},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    TestApp& app = Start();  // the first scan is posted a second after the start
    const HWND frame = Frame().GetHandle();
    SendMessage(frame, WM_ENTERMENULOOP, FALSE, 0);
    PostMessage(frame, WM_KEYDOWN, VK_F1, 0);
    plat::win::pump_waiting();
    ASSERT_TRUE(GetKeyState(VK_F1) & 0x8000);
    SendMessage(frame, WM_ENTERIDLE, MSGF_MENU, 0);
    ASSERT_TRUE(app.IsHelpMode());
    app.help.clear();  // F1 is also the help accelerator
    row.after_f1(frame);
    EXPECT_FALSE(app.IsHelpMode());
    // The loop runs on (idle, then the timer) until the first scan is due.
    const plat::clk::Micros until = plat::clk::now_us() + 1'500'000;
    while (plat::clk::now_us() < until && app.scans + int(app.help.size()) < 1) plat::win::pump_one(true);
    plat::win::pump_waiting();
    EXPECT_EQ(app.help, row.help);
    EXPECT_EQ(app.scans, row.scans);
    PostMessage(frame, WM_KEYUP, VK_F1, 0);
    plat::win::pump_waiting();
    app_.reset();
  }
}

}  // namespace
