// The GPIB instruments dialog over the stand-in instrument module.
#include "dialog_fixture.h"

#include <vtest/file_size_limit.h>

#include <dialogs/gpib.h>

#include <plat/profile.h>

namespace {

// Binds the EN instrument module for each test and talks to it two ways: through the dialog, which
// Run drives with a script, and through the module's own exports, which clear and return its log.
// What the dialog saved is read back from vardo.ini with Entry or Ini.
class GpibTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    gpib_ = std::make_unique<C_GpibModule>("EN");
    // Must succeed before Call, which looks up exports in the bound module.
    ASSERT_EQ(gpib_->Bind(), 1);
    Call("GPIBEN_CLEARLOG");
  }
  void TearDown() override {
    // The module object goes first, while the program directory and the resource module set up by
    // the base fixture are still in place.
    gpib_.reset();
    DialogTest::TearDown();
  }
  // The name must be an export that takes and returns nothing, since the address is cast and
  // called unchecked.
  void Call(const char* name) { reinterpret_cast<void (*)()>(GetProcAddress(gpib_->GetModule(), name))(); }
  std::string Log() {
    return reinterpret_cast<const char* (*)()>(GetProcAddress(gpib_->GetModule(), "GPIBEN_LOG"))();
  }
  int Run(const std::function<void(vtest::DialogDriver&)>& script, C_GpibModule* gpib = nullptr) {
    C_DlgGpib dlg(nullptr, IDD_GPIB, module_, gpib ? gpib : gpib_.get());
    // Queued before Execute, which returns only when the dialog has closed, so the script has to
    // end it with OK or Cancel. The result is the button's id. A null gpib means the fixture's own
    // module.
    ui_.on_dialog(script);
    return dlg.Execute();
  }
  static std::vector<std::string> Lines(vtest::DialogDriver& d, int id = IDC_GPIB_CONFIGURED) {
    std::vector<std::string> lines;
    for (int i = 0; i < d.count(id); ++i) lines.push_back(d.item_text(id, i));
    return lines;
  }
  static void AddType(vtest::DialogDriver& d, int available) {
    d.choose(IDC_GPIB_AVAILABLE, available);
    d.click(IDC_GPIB_ADD);
  }
  std::string Entry(int address) {
    char key[16], value[32];
    std::snprintf(key, sizeof key, "gpib%02d", address);
    GetPrivateProfileString("GPIB", key, "<none>", value, sizeof value, ".\\vardo.ini");
    return value;
  }
  // The next message dialog: its text is recorded (and shown in `shot`
  // when named), then OK.
  void ExpectMessage(std::vector<std::string>* texts, const char* shot = nullptr) {
    // This only queues the script, so call it before the click that opens the message. The lambda
    // keeps the pointer, and the vector must live until the message has been shown.
    ui_.on_dialog([texts, shot](vtest::DialogDriver& e) {
      texts->push_back(e.caption() + ": " + e.text(IDC_MESSAGE_TEXT));
      if (shot) Shot(e, shot);
      e.click(IDOK);
    });
  }
  std::unique_ptr<C_GpibModule> gpib_;
};

// These are positions in the list, not the type numbers in vardo.ini: PSU 30 is at position 1 but
// is stored as type 2, because type 1 is the sub-unit and is not offered.
constexpr int kSet = 0;  // "RTS 20" in the available list
constexpr int kPsu = 1;  // "PSU 30"

TEST_F(GpibTest, ListsTheAvailableTypesAndTheConfiguredInstruments) {
  // An entry holds the type, then optionally the companion's address and type. gpib05=0,6,1
  // therefore gives two lines, type 0 at 05 and type 1 at 06, and gpib10=2 gives one, so two
  // entries make three lines.
  station_.write("vardo.ini", "[GPIB]\r\ngpib05=0,6,1\r\ngpib10=2\r\n");
  Run([&](vtest::DialogDriver& d) {
    EXPECT_EQ(Lines(d, IDC_GPIB_AVAILABLE), (std::vector<std::string>{"RTS 20", "PSU 30"})) << "no sub-unit";
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"05 RTS 20", "06 RTS 20 SWITCH", "10 PSU 30"}));
    EXPECT_EQ(d.selection(IDC_GPIB_CONFIGURED), 0);
    EXPECT_EQ(d.selection(IDC_GPIB_AVAILABLE), 0);
    Shot(d, "gpib_10300");
    d.click(IDCANCEL);
  });
  EXPECT_NE(Log().find("refresh"), std::string::npos) << "closing refreshes the module";
}

TEST_F(GpibTest, AddsAnInstrumentWithItsCompanionOnce) {
  Run([&](vtest::DialogDriver& d) {
    AddType(d, kSet);
    AddType(d, kSet);  // already there with its companion
    AddType(d, kPsu);
    AddType(d, kPsu);  // no companion: a second one
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"01 RTS 20", "02 RTS 20 SWITCH", "03 PSU 30", "04 PSU 30"}));
    EXPECT_EQ(d.selection(IDC_GPIB_CONFIGURED), 3);
    d.click(IDOK);
  });
  // The pair is saved under the main instrument's address alone: type 0 at 1 with companion type 1
  // at 2. Hence there is no gpib02 key.
  EXPECT_EQ(Entry(1), "0,2,1");
  EXPECT_EQ(Entry(2), "<none>");
  EXPECT_EQ(Entry(3), "2");
  EXPECT_EQ(Entry(4), "2");
}

TEST_F(GpibTest, AnInstrumentAtAddressThirtyIsSavedWithoutItsCompanion) {
  station_.write("vardo.ini", "[GPIB]\r\ngpib29=2\r\n");
  Run([&](vtest::DialogDriver& d) {
    // The new instrument goes after 29, to 30, although lower addresses are free. Its companion
    // would need 31, which is out of range, so it is left out and the entry is a plain "0".
    AddType(d, kSet);
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"29 PSU 30", "30 RTS 20"}));
    d.click(IDOK);
  });
  EXPECT_EQ(Entry(30), "0");
  // And it reads back as it was saved; OK passes the address check.
  EXPECT_EQ(Run([&](vtest::DialogDriver& d) {
              EXPECT_EQ(Lines(d), (std::vector<std::string>{"29 PSU 30", "30 RTS 20"}));
              d.click(IDOK);
            }),
            IDOK);
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(GpibTest, AddressChecksRefuseOk) {
  struct Row {
    const char* ini;
    UINT string_id;
  };
  // The companion's address is what fails in each row: 0 is below the range, 31 is above it, and 7
  // is also used by a second entry.
  for (const Row& row : {Row{"[GPIB]\r\ngpib05=0,0,1\r\n", IDS_GPIB_ADDRESS_RANGE},
                         Row{"[GPIB]\r\ngpib05=0,31,1\r\n", IDS_GPIB_ADDRESS_RANGE},
                         Row{"[GPIB]\r\ngpib05=0,7,1\r\ngpib07=2\r\n", IDS_GPIB_ADDRESS_TWICE}}) {
    station_.write("vardo.ini", row.ini);
    std::vector<std::string> messages;
    bool open = false;
    EXPECT_EQ(Run([&](vtest::DialogDriver& d) {
                ExpectMessage(&messages);
                d.click(IDOK);
                // Read after the message has closed and before Cancel, so it shows that OK itself
                // left the dialog open.
                open = IsWindowVisible(d.handle()) != 0;
                d.click(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_EQ(messages, (std::vector<std::string>{"Vardo Error: " + ModuleString(module_, row.string_id)}));
    EXPECT_NE(Ini("vardo.ini").find("gpib05"), std::string::npos) << "nothing was saved";
  }
}

TEST_F(GpibTest, DoubleClickChangesTheAddressOnlyWithinTheRange) {
  station_.write("vardo.ini", "[GPIB]\r\ngpib03=2\r\ngpib04=2\r\n");
  Run([&](vtest::DialogDriver& d) {
    for (const char* typed : {"0", "31", "12"}) {
      ui_.on_dialog([&](vtest::DialogDriver& a) {
        EXPECT_EQ(a.text(IDC_GPIB_ADDRESS_NAME), "PSU 30");
        // The field opens with the current address, 03, so its first character is 0 on each pass,
        // also after a refused value.
        EXPECT_EQ(a.text(IDC_GPIB_ADDRESS_EDIT).substr(0, 1), "0");
        if (std::string(typed) == "12") Shot(a, "gpib_address_10301");
        a.type(IDC_GPIB_ADDRESS_EDIT, typed);
        a.click(IDOK);
      });
      d.double_click(IDC_GPIB_CONFIGURED, 0);
    }
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"04 PSU 30", "12 PSU 30"}));
    EXPECT_EQ(d.selection(IDC_GPIB_CONFIGURED), 1);
    d.click(IDCANCEL);
  });
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(GpibTest, DoubleClickOnATypeShowsItsDescription) {
  std::vector<std::string> messages;
  Run([&](vtest::DialogDriver& d) {
    ExpectMessage(&messages);
    d.double_click(IDC_GPIB_AVAILABLE, kPsu);
    d.click(IDCANCEL);
  });
  EXPECT_EQ(messages, (std::vector<std::string>{"Vardo Message: Programmable power supply, 0 to 30 V, 3 A"}));
}

// caret is the line chosen before the removal; selection is the line expected to be selected
// afterwards, counted in what is left.
struct RemoveRow {
  const char* name;
  int caret;
  std::vector<std::string> left;
  int selection;
};

class GpibRemoveTest : public GpibTest, public ::testing::WithParamInterface<RemoveRow> {};

TEST_P(GpibRemoveTest, RemovesAnInstrumentWithItsPartner) {
  station_.write("vardo.ini", "[GPIB]\r\ngpib01=0,2,1\r\ngpib03=2\r\n");
  Run([&](vtest::DialogDriver& d) {
    d.choose(IDC_GPIB_CONFIGURED, GetParam().caret);
    d.click(IDC_GPIB_REMOVE);
    EXPECT_EQ(Lines(d), GetParam().left);
    EXPECT_EQ(d.selection(IDC_GPIB_CONFIGURED), GetParam().selection);
    d.click(IDCANCEL);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GpibRemoveTest,
    ::testing::Values(RemoveRow{"SubUnitTakesItsMainFirstLine", 1, {"03 PSU 30"}, 0},
                      RemoveRow{"MainTakesItsCompanion", 0, {"03 PSU 30"}, 0},
                      RemoveRow{"Plain", 2, {"01 RTS 20", "02 RTS 20 SWITCH"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GpibTest, TestOpensAndSelfTestsEveryInstrument) {
  struct Row {
    const char* script;
    std::vector<std::string> messages;
    // The default for rows that don't name their own; the last row overrides it with an empty
    // file.
    const char* configured = "[GPIB]\r\ngpib01=0,2,1\r\ngpib03=2\r\n";
  };
  const Row rows[] = {
      {"", {"Vardo Message: OK"}},
      {"[PSU 30]\r\nSelfTest=0\r\n", {"Vardo Error: 03 PSU 30"}},
      // An instrument that does not answer is named as one that fails.
      {"[RTS 20]\r\nOpen=0\r\n", {"Vardo Error: 01 RTS 20"}},
      // Nothing tested is not "OK".
      {"", {"Vardo Message: No instrument is configured to test."}, ""},
  };
  for (const Row& row : rows) {
    station_.write("vardo.ini", row.configured);
    // Rewritten for each row, even when empty, so that a failure scripted by one row does not
    // carry over to the next.
    station_.write("gpiben.ini", row.script);
    Call("GPIBEN_CLEARLOG");
    std::vector<std::string> messages;
    Run([&](vtest::DialogDriver& d) {
      for (std::size_t i = 0; i < row.messages.size(); ++i) ExpectMessage(&messages);
      d.click(IDC_GPIB_TEST);
      d.click(IDCANCEL);
    });
    EXPECT_EQ(messages, row.messages) << row.script;
    // The companion at 2 is given its address before it is opened. This holds for the row where
    // the main instrument fails to open too, so one failure does not end the test run.
    if (*row.configured)
      EXPECT_NE(Log().find("address RTS 20 SWITCH 2\nopen RTS 20 SWITCH"), std::string::npos) << Log();
  }
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(GpibTest, WithoutAModuleTheListsAreEmptyAndOkClearsTheSection) {
  station_.write("vardo.ini", "[GPIB]\r\ngpib01=2\r\n[Other]\r\nKey=1\r\n");
  C_GpibModule missing("ZZ");
  std::vector<std::string> messages;
  EXPECT_EQ(Run(
                [&](vtest::DialogDriver& d) {
                  EXPECT_EQ(d.count(IDC_GPIB_CONFIGURED), 0);
                  EXPECT_EQ(d.count(IDC_GPIB_AVAILABLE), 0);
                  // Add and Remove have nothing to act on and no message is queued for them; the
                  // one message belongs to the Test button.
                  d.click(IDC_GPIB_ADD);
                  d.click(IDC_GPIB_REMOVE);
                  ExpectMessage(&messages, "gpib_nothing_to_test");
                  d.click(IDC_GPIB_TEST);
                  d.click(IDOK);
                },
                &missing),
            IDOK);
  EXPECT_EQ(messages, std::vector<std::string>{"Vardo Message: No instrument is configured to test."});
  // The saved table is empty, so the whole section goes, header included, and the other section is
  // untouched.
  EXPECT_EQ(Ini("vardo.ini"), "[Other]\r\nKey=1\r\n");
}

// OK on a disk that cannot take the table: the message, vardo.ini as it was
// with no temporary beside it, and the dialog stays open.
TEST_F(GpibTest, AFailedSaveIsShownAndTheDialogStaysOpen) {
  const std::string before = "[GPIB]\r\ngpib29=2\r\n";
  station_.write("vardo.ini", before);
  const std::vector<std::string> files = station_.dir().names();
  std::string error;
  bool open_after_ok = false;
  EXPECT_EQ(Run([&](vtest::DialogDriver& d) {
              AddType(d, kSet);  // at address 30
              ui_.on_dialog([&](vtest::DialogDriver& e) {
                error = e.text(IDC_MESSAGE_TEXT);
                e.click(IDOK);
              });
              {
                // The file may not grow past its present 18 bytes. Saving adds gpib30=0 and a line
                // end, 10 more, so the write fails. The limit ends with this block.
                FileSizeLimit full_disk(before.size());
                d.click(IDOK);
              }
              open_after_ok = IsWindowVisible(d.handle()) != 0;
              d.click(IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(error, ModuleString(module_, IDS_GPIB_WRITE_FAILED));
  EXPECT_EQ(Ini("vardo.ini"), before);
  // The directory listing was taken before the dialog ran, so a leftover temporary file would show
  // up as a difference.
  EXPECT_EQ(station_.dir().names(), files);
}

}  // namespace
