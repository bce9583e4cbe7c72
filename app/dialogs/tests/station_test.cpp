// The login, directories, options and force-load dialogs.
#include "dialog_fixture.h"

#include <vtest/file_size_limit.h>

#include <app/ktx_ini.h>
#include <dialogs/station_dialogs.h>

#include <plat/profile.h>

#include <filesystem>

namespace {

// A version line followed by one line per operator, each with the id and the name that a login is
// expected to store.
constexpr const char kOperators[] =
    "Operator_ID_File_Format_Version=\"1.00\"\r\nOPERATOR_ID=\"ABC\",\"Anna Berg\"\r\nOPERATOR_ID=\"XYZ\",\"Xavier Young\"\r\n";

// Builds the station the dialogs work on: Windows ini files, vardo.ini, the operator file, and a
// configuration and validator made from them. The configuration is published through a global
// pointer, so its lifetime and that pointer are kept in step by Start and TearDown. A test that
// needs another vardo.ini calls Start again before it constructs its dialog.
class StationDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // COM1 is complete. COM3 has a base but interrupt 0, and COM2 and COM4 have no entries; the
    // port tests depend on this.
    station_.write("windows/system.ini", "[386Enh]\nCOM1Base=3F8\nCOM1Irq=4\nCOM3Base=3E8\nCOM3Irq=0\n");
    station_.write("windows/win.ini", "[intl]\niCountry=44\n");
    Start("[CONFIGURATION]\r\nLanguage=EN\r\nRescanState=1\r\nRescanPeriod=10\r\n"
          "[DIRECTORIES]\r\nValidation=.\\val\\\r\nLogs=.\\logs\r\n");
  }
  void TearDown() override {
    // The global pointer is cleared here because configuration_ is destroyed with the fixture,
    // after TearDown.
    SetStationConfiguration(nullptr);
    DialogTest::TearDown();
  }
  // The order counts: the files are written before the objects are made, and the new configuration
  // is published before the validator is constructed. With operators false, the operator file
  // holds its version line and no operators.
  void Start(const std::string& ini, bool operators = true) {
    station_.write("vardo.ini", ini);
    station_.write("val/op_id.val", operators ? kOperators : "Operator_ID_File_Format_Version=\"1.00\"\r\n");
    // The assignment below destroys the previous configuration, so the global pointer must not
    // refer to it any longer.
    SetStationConfiguration(nullptr);
    configuration_ = std::make_unique<C_Configuration>();
    SetStationConfiguration(configuration_.get());
    validator_ = std::make_unique<C_ValidatorFile>();
    // A second Start destroys the earlier validator, so the host's borrowed pointer has to be
    // renewed, as does any pointer a test took before.
    host_.validator = validator_.get();
  }
  std::unique_ptr<C_Configuration> configuration_;
  std::unique_ptr<C_ValidatorFile> validator_;
};

// ---- Login ----

struct LoginRow {
  const char* name;
  const char* typed;
  bool refused;  // string 52 shown, the dialog stays open
  bool logged_in;
  const char* id;
  const char* user;
};

class LoginTest : public StationDialogTest, public ::testing::WithParamInterface<LoginRow> {};

TEST_P(LoginTest, ChecksTheOperatorId) {
  const LoginRow& row = GetParam();
  // Someone is logged in beforehand, so the empty and refused rows prove that the old login is
  // cleared and not merely absent.
  host_.SetLogin(true, "XYZ", "Xavier Young");
  C_DlgLogin dlg(nullptr, IDD_LOGIN, host_, validator_.get(), module_);
  bool open_after_refusal = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_LOGIN_OPERATOR, row.typed);
    d.click(IDOK);
    // A refusal leaves the dialog open, and Execute would not return without this Cancel.
    if (row.refused) {
      open_after_refusal = IsWindowVisible(d.handle()) != 0;
      d.click(IDCANCEL);
    }
  });
  std::string refusal;
  if (row.refused) {
    // Queued second, so it serves the message that opens inside the first script's click on OK.
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      refusal = d.text(IDC_APP_MESSAGE_TEXT);
      d.click(IDOK);
    });
  }
  const int result = dlg.Execute();
  EXPECT_EQ(result, row.refused ? IDCANCEL : IDOK);
  // Shows that each queued script ran, so the refusal did appear when one was expected.
  EXPECT_EQ(ui_.pending(), 0u);
  if (row.refused) {
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(refusal, ModuleString(module_, IDS_UNKNOWN_OPERATOR));
    // ApplyLogin is called for an accepted entry alone; an empty entry counts as accepted and
    // applies the logged-out state.
    EXPECT_EQ(host_.applied, 0);
  } else {
    EXPECT_EQ(host_.applied, 1);
  }
  EXPECT_EQ(host_.logged_in, row.logged_in);
  EXPECT_EQ(host_.id, row.id);
  EXPECT_EQ(host_.name, row.user);
}

// A longer entry is matched on its start, and the stored id is the one from the file: ABCDEF logs
// in as ABC. Case matters, so abc is refused. A refused row ends logged out even after Cancel,
// unlike the options dialog, which restores the login.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginTest,
    ::testing::Values(LoginRow{"EmptyLeavesNobodyLoggedIn", "", false, false, "", ""},
                      LoginRow{"KnownId", "ABC", false, true, "ABC", "Anna Berg"},
                      LoginRow{"ComparedByTheFirstThreeCharacters", "ABCDEF", false, true, "ABC", "Anna Berg"},
                      LoginRow{"LowerCaseRefused", "abc", true, false, "", ""},
                      LoginRow{"UnknownRefused", "QQQ", true, false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StationDialogTest, LoginTitleCarriesTheVersionAndDateWhenTheyFit) {
  EXPECT_EQ(LoginTitle("WinVardo", "2.10", "Feb  9 1998"), "WinVardo 2.10 (Feb  9 1998)");
  // The last 4 are the two spaces and the two brackets. 39 characters still fit; at 40 the title
  // is returned alone, with neither version nor date, and is not cut.
  const std::string fits(20, 't');  // 20 + 4 + 11 + 4 = 39
  EXPECT_EQ(LoginTitle(fits, "2.10", "Feb  9 1998"), fits + " 2.10 (Feb  9 1998)");
  const std::string too_long(21, 't');  // 40
  EXPECT_EQ(LoginTitle(too_long, "2.10", "Feb  9 1998"), too_long);

  C_DlgLogin dlg(nullptr, IDD_LOGIN, host_, validator_.get(), module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_LOGIN_TITLE), "WinVardo 1.00 (Feb  9 1998)");
    EXPECT_TRUE(d.enabled(IDC_LOGIN_OPERATOR));
    Shot(d, "login_10000");
    d.click(IDCANCEL);
  });
  dlg.Execute();
  EXPECT_TRUE(Traced("C_DlgLogin Constructor"));
}

TEST_F(StationDialogTest, LoginWithoutOperatorsDisablesTheEntry) {
  // Start replaces validator_, so the dialog must be constructed after it to get the validator
  // without operators.
  Start("[DIRECTORIES]\nValidation=.\\val\\\n", false);
  C_DlgLogin dlg(nullptr, IDD_LOGIN, host_, validator_.get(), module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_FALSE(d.enabled(IDC_LOGIN_OPERATOR));
    // With OK disabled as well, Cancel is the way out of the dialog.
    EXPECT_FALSE(d.enabled(IDOK));
    d.click(IDCANCEL);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
}

// ---- Directories ----

TEST_F(StationDialogTest, DirectoriesAreStoredWithOneTrailingBackslash) {
  // Each directory typed below has to exist, because OK tries them out before it stores anything.
  for (const char* d : {"id", "logs", "fl", "val", "img", "bad"}) std::filesystem::create_directories(station_.dir().path() + "/" + d);
  // A file that happens to have a probe's name is left alone.
  station_.write("fl/vd1.$$$", "keep me");
  C_DlgDirectories dlg(nullptr, module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // vardo.ini has this one without a backslash and Validation with one; the fields show both
    // with exactly one.
    EXPECT_EQ(d.text(IDC_DIR_LOGS), ".\\logs\\");
    EXPECT_EQ(d.text(IDC_DIR_VALIDATION), ".\\val\\");
    d.type(IDC_DIR_IDDATA, "id");
    d.type(IDC_DIR_LOGS, "logs\\");
    d.type(IDC_DIR_FAULTLOG, ".\\fl\\");
    d.type(IDC_DIR_VALIDATION, "val");
    d.type(IDC_DIR_IMAGES, "img");
    d.type(IDC_DIR_FAILED, "bad");
    Shot(d, "directories_4000");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  // "id" gains a backslash, while "logs\" and ".\fl\" already end in one and stay as typed.
  EXPECT_STREQ(configuration_->GetIdDataDir(), "id\\");
  EXPECT_STREQ(configuration_->GetLogsDir(), "logs\\");
  EXPECT_STREQ(configuration_->GetFaultLogDir(), ".\\fl\\");
  EXPECT_STREQ(configuration_->GetValidationDir(), "val\\");
  EXPECT_EQ(station_.read("fl/vd1.$$$"), "keep me");
  // The probe had to take another name than vd1.$$$, and nothing but that file remains in the
  // directory.
  EXPECT_EQ(plat::path::list(".\\fl\\*.*"), (std::vector<std::string>{"vd1.$$$"})) << "the probe is removed";
  char value[100];
  // Read from the file itself, since the getters above could answer from memory.
  GetPrivateProfileString("DIRECTORIES", "FaultLog", "", value, sizeof value, ".\\vardo.ini");
  EXPECT_STREQ(value, ".\\fl\\");
}

// Each Browse button says where its directory goes and puts the caret in
// that field; the directories stay as they were.
TEST_F(StationDialogTest, BrowseSaysToTypeTheDirectoryInItsField) {
  const std::string before = Ini("vardo.ini");
  const struct {
    int browse, edit;
  } rows[] = {{IDC_BROWSE_IDDATA, IDC_DIR_IDDATA},         {IDC_BROWSE_LOGS, IDC_DIR_LOGS},
              {IDC_BROWSE_FAULTLOG, IDC_DIR_FAULTLOG},     {IDC_BROWSE_VALIDATION, IDC_DIR_VALIDATION},
              {IDC_BROWSE_IMAGES, IDC_DIR_IMAGES},         {IDC_BROWSE_FAILED, IDC_DIR_FAILED}};
  C_DlgDirectories dlg(nullptr, module_);
  std::vector<std::string> said;
  std::vector<bool> focused;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    for (const auto& row : rows) {
      // Queued inside the loop, just before the click that opens it, so each message gets its own
      // script while the directories dialog stays open.
      ui_.on_dialog([&](vtest::DialogDriver& m) {
        said.push_back(m.caption() + ": " + m.text(IDC_MESSAGE_TEXT));
        if (said.size() == 1) Shot(m, "directories_browse");
        m.click(IDOK);
      });
      d.click(row.browse);
      // Checked once the message has closed, because the message holds the focus while it is open.
      focused.push_back(GetFocus() == d.item(row.edit));
    }
    d.click(IDCANCEL);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  const std::string notice = ModuleString(module_, IDS_TITLE) + ": Type the directory's path in the field beside the button.";
  // One notice per button, so six equal strings; a button that said nothing would make the list
  // shorter.
  EXPECT_EQ(said, std::vector<std::string>(std::size(rows), notice));
  EXPECT_EQ(focused, std::vector<bool>(std::size(rows), true));
  EXPECT_EQ(Ini("vardo.ini"), before);
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(StationDialogTest, AnUnusableDirectoryIsNamedAndNothingIsStored) {
  for (const char* d : {"id", "logs"}) std::filesystem::create_directories(station_.dir().path() + "/" + d);
  const std::string before = Ini("vardo.ini");
  C_DlgDirectories dlg(nullptr, module_);
  std::string message, title;
  HWND focus = nullptr, failed_edit = nullptr;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_DIR_IDDATA, "id\\");
    d.type(IDC_DIR_LOGS, "logs");
    // The one directory that was not created. The two fields before it are valid, so the test also
    // shows that good entries are not stored when a later one fails.
    d.type(IDC_DIR_FAULTLOG, "missing\\");
    d.click(IDOK);
    // Both handles are read while the dialog is open; after Cancel its fields no longer exist.
    focus = GetFocus();
    failed_edit = d.item(IDC_DIR_FAULTLOG);
    d.click(IDCANCEL);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    message = d.text(IDC_MESSAGE_TEXT);
    title = d.caption();
    Shot(d, "message_10800_directory");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_NE(message.find("missing\\"), std::string::npos) << message;
  // The typed path already ends in a backslash, so the message must not add another.
  EXPECT_EQ(message.find("missing\\\\"), std::string::npos) << "the backslash is not doubled: " << message;
  EXPECT_EQ(title, ModuleString(module_, IDS_TITLE));
  EXPECT_EQ(focus, failed_edit);
  // Would be "logs\" if the valid entries had been stored before the failure.
  EXPECT_STREQ(configuration_->GetLogsDir(), ".\\logs\\");
  EXPECT_EQ(Ini("vardo.ini"), before);
}

TEST_F(StationDialogTest, AFailedSaveOfTheDirectoriesIsShownAndTheDialogStaysOpen) {
  for (const char* d : {"id", "logs"}) std::filesystem::create_directories(station_.dir().path() + "/" + d);
  const std::string before = Ini("vardo.ini");
  // Taken after the directories are created, so a difference at the end can only be something the
  // save left behind.
  const std::vector<std::string> files = station_.dir().names();
  C_DlgDirectories dlg(nullptr, module_);
  std::string message;
  bool open_after_ok = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_DIR_IDDATA, "id\\");
    d.type(IDC_DIR_LOGS, "logs");
    {
      // The present size is the ceiling. vardo.ini has no entry yet for the first directory, so
      // storing it makes the file longer and the write fails.
      FileSizeLimit full_disk(before.size());
      d.click(IDOK);
    }
    open_after_ok = IsWindowVisible(d.handle()) != 0;
    d.click(IDCANCEL);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    message = d.text(IDC_MESSAGE_TEXT);
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(message, ModuleString(module_, IDS_DIRECTORIES_WRITE_FAILED));
  EXPECT_EQ(Ini("vardo.ini"), before);
  EXPECT_EQ(station_.dir().names(), files);
}

// ---- Options ----

TEST_F(StationDialogTest, OptionsOkWithoutChangesWritesOnlyTheAdapterSetting) {
  const std::string before = Ini("vardo.ini");
  C_DlgOptions dlg(nullptr, IDD_OPTIONS, host_, validator_.get(), module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.item_text(IDC_OPT_LANGUAGE, d.selection(IDC_OPT_LANGUAGE)), "English");
    // The selection counts from 0, so this is port 1.
    EXPECT_EQ(d.selection(IDC_OPT_PORT), 0);
    EXPECT_EQ(d.count(IDC_OPT_PORT), 4);
    EXPECT_EQ(d.text(IDC_OPT_PERIOD), "10");
    EXPECT_EQ(d.checked(IDC_OPT_RESCAN), 1u);
    EXPECT_FALSE(d.enabled(IDC_OPT_KWX6));
    EXPECT_TRUE(d.enabled(IDC_OPT_OPERATOR));
    Shot(d, "options_2000");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  // The adapter setting was not in the file, so OK adds its section at the end after a blank line;
  // the text before it is unchanged byte for byte.
  EXPECT_EQ(Ini("vardo.ini"), before + "\r\n[Z2BUS]\r\nKWX6=0\r\n");
  // An unchanged period is not sent to the timer again.
  EXPECT_TRUE(host_.periods_set.empty());
  EXPECT_EQ(host_.applied, 1);
}

// A setting that cannot be written (the disk is full) is said, and the
// dialog stays open with vardo.ini as it was.
TEST_F(StationDialogTest, OptionsSayWhichSettingCouldNotBeWritten) {
  struct Row {
    const char* name;
    const char* ini;
    bool toggle_hex;
    UINT message;
  };
  // The file size limit makes the first write that lengthens the file fail, so the ini text
  // decides which setting that is. The first row has no KWX6 entry, so the adapter fails. The
  // second already has KWX6=0, so that setting adds nothing and the toggled hex setting is the one
  // that fails.
  const Row rows[] = {
      {"adapter", "[CONFIGURATION]\r\nLanguage=EN\r\nRescanState=1\r\nRescanPeriod=10\r\n", false,
       IDS_ADAPTER_WRITE_FAILED},
      {"serial numbers in hex",
       "[CONFIGURATION]\r\nLanguage=EN\r\nRescanState=1\r\nRescanPeriod=10\r\n[Z2BUS]\r\nKWX6=0\r\n", true,
       IDS_PSN_HEX_WRITE_FAILED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rebuilds the configuration and validator for the row, so it must come before the dialog that
    // takes the validator.
    Start(row.ini);
    const std::string before = Ini("vardo.ini");
    C_DlgOptions dlg(nullptr, IDD_OPTIONS, host_, validator_.get(), module_);
    bool stays_open = false;
    std::vector<std::string> messages;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (row.toggle_hex) d.click(IDC_OPT_PSN_HEX);
      d.click(IDOK);
      stays_open = IsWindowVisible(d.handle()) != 0;
      d.click(IDCANCEL);
    });
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      messages.push_back(d.text(IDC_MESSAGE_TEXT));
      d.click(IDOK);
    });
    int result = 0;
    {
      // Covers the whole run of the dialog, scripts included, so they take no screenshots here.
      FileSizeLimit full_disk(before.size());
      result = dlg.Execute();
    }
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stays_open);
    EXPECT_EQ(messages, std::vector<std::string>{ModuleString(module_, row.message)});
    EXPECT_EQ(Ini("vardo.ini"), before);
    EXPECT_EQ(host_.applied, 0);
  }
}

TEST_F(StationDialogTest, OptionsRefuseAPortWithoutComEntries) {
  C_DlgOptions dlg(nullptr, IDD_OPTIONS, host_, validator_.get(), module_);
  std::string error;
  bool stays_open = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Index 2 is port 3, which is why the message ends in " 3". The fixture gives COM3 interrupt
    // 0, and the dialog does not accept that.
    d.choose(IDC_OPT_PORT, 2);
    d.click(IDOK);
    stays_open = IsWindowVisible(d.handle()) != 0;
    d.click(IDCANCEL);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    error = d.text(IDC_MESSAGE_TEXT);
    EXPECT_EQ(d.caption(), "Vardo Error");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_TRUE(stays_open);
  EXPECT_EQ(error, ModuleString(module_, IDS_NO_COM_PORT) + " 3");
  // vardo.ini names no port, so reading 1 here means the refused choice was not written.
  EXPECT_EQ(host_.settings->ReadZ2BusPort(), 1);
  EXPECT_EQ(host_.applied, 0);
}

TEST_F(StationDialogTest, OptionsWriteTheirSettingsEvenWhenTheOperatorIsRefused) {
  host_.SetLogin(true, "ABC", "Anna Berg");
  C_DlgOptions dlg(nullptr, IDD_OPTIONS, host_, validator_.get(), module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // An unknown operator together with two valid changes: rescan goes from on to off and the
    // period from 10 to 30.
    d.type(IDC_OPT_OPERATOR, "QQQ");
    d.click(IDC_OPT_RESCAN);
    d.type(IDC_OPT_PERIOD, "30");
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDOK); });  // string 52
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_FALSE(host_.rescan);
  // The new state has to reach both the running host and the stored settings, although the dialog
  // ends with Cancel.
  EXPECT_FALSE(host_.settings->ReadRescanState());
  EXPECT_EQ(host_.periods_set, (std::vector<int>{30}));
  // The dialog saves the login before it tries the new operator and puts it back on refusal, so
  // the session of ABC goes on.
  EXPECT_TRUE(host_.logged_in) << "the login is restored";
  EXPECT_EQ(host_.id, "ABC");
  EXPECT_EQ(host_.applied, 0);
}

TEST_F(StationDialogTest, OptionsPortChangeClosesTheLoadedPhone) {
  // Replaces the fixture's file: COM2 needs a base and a non-zero interrupt, or OK would refuse it
  // as it refuses port 3.
  station_.write("windows/system.ini", "[386Enh]\nCOM1Base=3F8\nCOM1Irq=4\nCOM2Base=2F8\nCOM2Irq=3\n");
  host_.phone_loaded = true;
  C_DlgOptions dlg(nullptr, IDD_OPTIONS, host_, validator_.get(), module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(IDC_OPT_PORT, 1);
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(host_.settings->ReadZ2BusPort(), 2);
  // The dialog posts the command and does not act on the phone itself, so it is found after Posted
  // has emptied the queue.
  EXPECT_EQ(Posted(), (std::vector<WPARAM>{0xE011}));
}

// ---- Force load ----

TEST_F(StationDialogTest, ForceLoadChoosesAProductAndForgetsTheScannedSlot) {
  // Two of the four sections have a UserInterface and a Functionality entry and are listed as
  // products, in file order; the other two are left out.
  station_.write("vardo.ini", "[CONFIGURATION]\nLanguage=EN\n[RTA-5]\nUserInterface=KP31X\nFunctionality=KP31X\n"
                              "[Other]\nKey=1\n[RTB-2]\nUserInterface=QLS8\nFunctionality=QLS8\n");
  // Stores a slot first, so that the -1 read back below proves OK erased it.
  C_KtxIni().WriteProductFound(2);
  C_DlgForceLoad dlg(nullptr, IDD_FORCE_LOAD, host_, module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ASSERT_EQ(d.count(IDC_FORCE_PRODUCTS), 2);
    EXPECT_EQ(d.item_text(IDC_FORCE_PRODUCTS, 0), "RTA-5");
    EXPECT_EQ(d.selection(IDC_FORCE_PRODUCTS), 0);
    // Moves off the default selection, so the name passed on must come from the choice and not
    // from the first line.
    d.choose(IDC_FORCE_PRODUCTS, 1);
    Shot(d, "force_load_10100");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(host_.found_type, "RTB-2");
  EXPECT_TRUE(host_.forced);
  EXPECT_EQ(C_KtxIni().ReadProductFound(), -1);
  EXPECT_EQ(Posted(), (std::vector<WPARAM>{0xE00F}));
}

TEST_F(StationDialogTest, ForceLoadWithNoProductsPassesAnEmptyName) {
  C_DlgForceLoad dlg(nullptr, IDD_FORCE_LOAD, host_, module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.count(IDC_FORCE_PRODUCTS), 0);
    // The fixture's vardo.ini has no product sections, so there is nothing to select, and OK must
    // cope with index -1.
    EXPECT_EQ(d.selection(IDC_FORCE_PRODUCTS), -1);
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(host_.found_type, "");
  EXPECT_TRUE(host_.forced);
}

}  // namespace
