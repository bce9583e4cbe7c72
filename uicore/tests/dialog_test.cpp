// The dialog bases: the start sequence over a scripted control object, the
// modified and OK rules, the stored position and the progress window.
#include "fixture.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/profile.h>

#include <functional>

namespace uitest {
namespace {

// DoModal returns this when a failed start step closes the dialog. It differs from IDOK (1) and
// IDCANCEL (2), so a row can tell a failed start from a click.
constexpr int kStartFailed = 3;

// The defaults start nothing, ask nothing and close the dialog on a failed start, so a row names
// only what it changes. A prompt of 0 means that no confirmation is asked.
struct Flags {
  WORD local = 0, read_at_start = 0, close_on_failure = 1;
  UINT read_confirm = 0, write_confirm = 0;
};

// A dialog on template 900 with one edit, 1100, tied to value. The base receives a PciRef, so the
// control object stays with the test and must outlive the dialog.
class TestDialog : public C_CorePciBaseDialog {
 public:
  TestDialog(uicore::PciObject& control, const Flags& f, const char* title = nullptr)
      : C_CorePciBaseDialog(900, ref(control), nullptr), title_(title) {
    m_bLocalModeNeeded = f.local;
    m_bReadAtStart = f.read_at_start;
    m_bCloseOnStartFailure = f.close_on_failure;
    m_nReadConfirmPrompt = f.read_confirm;
    m_nWriteConfirmPrompt = f.write_confirm;
  }
  BOOL OnInitDialog() override {
    // Set ahead of the base's part, so the base already works with the final title. The stored
    // position is kept under that title, not under the template's.
    if (title_) SetTitle(title_);
    return C_CorePciBaseDialog::OnInitDialog();
  }
  void DoDataExchange(plat::fw::DataExchange& dx) override {
    C_CorePciBaseDialog::DoDataExchange(dx);
    dx.Text(1100, value);
    // The check follows the transfer it guards: on saving, value already holds the typed number,
    // so 100 is refused here and no write follows.
    dx.MinMaxInt(value, 0, 99);
  }
  int value = 5;

 private:
  // Only the pointer is kept, so the text must live until OnInitDialog has run. Null leaves the
  // template's title.
  const char* title_;
};

// start() has to come before attach(), which calls through the app_ pointer that start() sets.
class Dialogs : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    start();
    attach();
  }
};

// Each row scripts the statuses and expects an exact list of calls. With "tune on" left at 19, the
// test mode already switched on is switched off again, nothing is read, one box appears and the
// dialog closes with kStartFailed.
TEST_F(Dialogs, StartSequenceRunsItsStepsAndStopsAtTheFirstFailure) {
  struct Row {
    const char* name;
    Flags flags;
    bool in_local, needs_test, needs_tune;
    WORD local_status;
    std::map<std::string, WORD> fails;
    int answer;  // to the read confirmation (0: none asked)
    Log log;
    int result;
    // Counts each message box of the row, the read confirmation included.
    std::size_t boxes;
  } rows[] = {
      {"nothing to start", {}, false, false, false, 0, {}, 0, {}, IDCANCEL, 0},
      {"local mode asked for", {.local = 1}, false, false, false, 0, {}, 0, {"local mode"}, IDCANCEL, 0},
      {"already in local mode", {.local = 1}, true, false, false, 0, {}, 0, {}, IDCANCEL, 0},
      {"local mode fails", {.local = 1}, false, true, false, 129, {}, 0, {"local mode"}, kStartFailed, 0},
      {"test, tuning and read",
       {.read_at_start = 1},
       false, true, true, 0, {}, 0,
       {"test on", "tune on", "read", "test off", "tune off"}, IDCANCEL, 0},
      {"test fails", {.read_at_start = 1}, false, true, true, 0, {{"test on", 129}}, 0, {"test on"}, kStartFailed, 1},
      {"tuning fails: test goes off",
       {.read_at_start = 1},
       false, true, true, 0, {{"tune on", 19}}, 0,
       {"test on", "tune on", "test off"}, kStartFailed, 1},
      {"read fails", {.read_at_start = 1}, false, false, false, 0, {{"read", 129}}, 0, {"read"}, kStartFailed, 1},
      {"read fails, dialog stays", {.read_at_start = 1, .close_on_failure = 0}, false, false, false, 0,
       {{"read", 129}}, 0, {"read"}, IDCANCEL, 1},
      {"read declined", {.read_at_start = 1, .read_confirm = 500}, false, false, false, 0, {}, IDNO, {}, IDCANCEL, 1},
      {"read confirmed", {.read_at_start = 1, .read_confirm = 500}, false, false, false, 0, {}, IDYES, {"read"},
       IDCANCEL, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    log_.clear();
    // The boxes of earlier rows stay in the list, so the row's own number is a difference.
    const std::size_t before = ui_.boxes().size();
    FakePci pci(log_);
    pci.needs_test = r.needs_test;
    pci.needs_tune = r.needs_tune;
    pci.fails = r.fails;
    app_->main().local = r.in_local;
    app_->window().local_mode_status = r.local_status;
    if (r.answer) ui_.answer_box(r.answer);
    // Answers must be queued before DoModal, which does not return until the dialog is over. A
    // confirmation takes the first box, the others get IDOK: "read declined" has one box and adds
    // nothing here, "test fails" has one box and no confirmation, so it adds one IDOK.
    for (std::size_t i = r.answer ? 1 : 0; i < r.boxes; ++i) ui_.answer_box(IDOK);
    // A dialog that fails its start ends without a click, so those rows queue no driver.
    if (r.result != kStartFailed) ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDCANCEL); });
    TestDialog dialog(pci, r.flags);
    EXPECT_EQ(dialog.DoModal(), r.result);
    EXPECT_EQ(log_, r.log);
    EXPECT_EQ(ui_.boxes().size() - before, r.boxes);
    // Nothing queued may be left over, or it would answer for the next row.
    EXPECT_EQ(ui_.pending(), 0u);
  }
}

TEST_F(Dialogs, AFailedStepNamesItselfAndThePhonesReason) {
  FakePci pci(log_);
  pci.needs_test = true;
  pci.fails = {{"test on", 129}};
  ui_.answer_box(IDOK);
  TestDialog dialog(pci, {}, "RF Controls");
  dialog.DoModal();
  // ASSERT rather than EXPECT, because the lines below index the first box.
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].caption, "RF Controls");
  EXPECT_EQ(ui_.boxes()[0].text,
            "Failed to start testing.\r\n\r\nReason:\r\n- No response.\r\n\r\nRecommended actions:\r\n- Check the "
            "cable.\r\n\r\n(F1 for more help)");
  EXPECT_EQ(ui_.boxes()[0].style, static_cast<UINT>(MB_ICONSTOP));
}

TEST_F(Dialogs, OkWritesOnlyModifiedValuesAndClosesOnlyWhenTheyWereWritten) {
  struct Row {
    const char* name;
    std::map<std::string, WORD> fails;
    UINT write_confirm;
    std::vector<int> answers;  // the first before the dialog opens, the rest after OK
    Log log;
    // The OK button follows the modified flag: a successful read leaves it disabled, a failed one
    // enables it.
    bool ok_enabled_at_start;
    bool closed_by_ok;
  } rows[] = {
      {"not modified: OK closes without writing", {}, 0, {}, {"read"}, false, true},
      {"a failed read marks modified: OK writes", {{"read", 129}}, 0, {IDOK}, {"read", "write"}, true, true},
      {"declined confirmation: nothing written, stays", {{"read", 129}}, 501, {IDOK, IDNO}, {"read"}, true, false},
      {"confirmed: written", {{"read", 129}}, 501, {IDOK, IDYES}, {"read", "write"}, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    log_.clear();
    FakePci pci(log_);
    pci.fails = r.fails;
    // This answers the box of the failed read, which appears during the start, before the driver
    // below can run.
    if (!r.answers.empty()) ui_.answer_box(r.answers[0]);
    // With close_on_failure at 0 the dialog survives the failed read, which is what leaves it open
    // and modified for the OK that follows.
    TestDialog dialog(pci, {.read_at_start = 1, .close_on_failure = 0, .write_confirm = r.write_confirm});
    bool enabled = false;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      enabled = d.enabled(IDOK);
      // Once the start is over, a write succeeds.
      pci.fails.clear();
      // Starts at 1 because the first answer went to the failed read. In {IDOK, IDNO} the IDNO
      // therefore meets the write confirmation.
      for (std::size_t i = 1; i < r.answers.size(); ++i) ui_.answer_box(r.answers[i]);
      // As Enter does, also while the button is disabled.
      SendMessage(d.handle(), WM_COMMAND, IDOK, 0);
      // Still modified means OK did not close the dialog, so Cancel has to end DoModal. The result
      // then tells the two cases apart.
      if (dialog.IsModified()) d.click(IDCANCEL);
    });
    const int result = dialog.DoModal();
    EXPECT_EQ(log_, r.log);
    EXPECT_EQ(enabled, r.ok_enabled_at_start);
    EXPECT_EQ(result, r.closed_by_ok ? IDOK : IDCANCEL);
  }
}

// A dialog that marks itself modified on every change of its edit, as the
// families' dialogs do, and shows what the phone holds: a value that each
// call to the phone changes.
class EditingDialog : public TestDialog {
 public:
  EditingDialog(uicore::PciObject& control, const Flags& f, const Log& calls) : TestDialog(control, f), calls_(calls) {
    // The handler cannot tell typing from the dialog filling its own edit. Keeping those apart is
    // left to the base, and that is what the test below checks.
    OnNotify(1100, EN_CHANGE, [this] { SetModified(1); });
  }
  void DoDataExchange(plat::fw::DataExchange& dx) override {
    // Only filling sets the value; doing so while saving would overwrite what was typed. After the
    // read at the start the log holds one call, so the edit shows 11.
    if (!dx.Saving()) value = 10 + int(calls_.size());
    TestDialog::DoDataExchange(dx);
  }

 private:
  const Log& calls_;
};

TEST_F(Dialogs, OnlyTheTechniciansEditsMarkTheDialogModified) {
  // The dialog fills its edit after the read at the start, after Read and
  // after a write: none of that is an edit. Typing is.
  struct Row {
    const char* name;
    std::function<void(vtest::DialogDriver&)> action;
    Log log;  // the control object's calls after the start's read
    bool closed_by_ok;
  } rows[] = {
      {"opened, OK: nothing written", [](vtest::DialogDriver&) {}, {}, true},
      {"read again, OK: nothing written", [](vtest::DialogDriver& d) { d.click(uicore::kIdRead); }, {"read"}, true},
      {"written, OK: written once", [](vtest::DialogDriver& d) { d.click(uicore::kIdWrite); }, {"write"}, true},
      {"typed, OK: written", [](vtest::DialogDriver& d) { d.type(1100, "8"); }, {"write"}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    log_.clear();
    FakePci pci(log_);
    EditingDialog dialog(pci, {.read_at_start = 1}, log_);
    // Begins as true so that the check after DoModal also fails if the driver never ran.
    bool enabled_at_start = true;
    Log after_start;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      enabled_at_start = d.enabled(IDOK);
      // Drops the start's read from the comparison. It also restarts the count from which
      // EditingDialog fills its edit.
      log_.clear();
      r.action(d);
      SendMessage(d.handle(), WM_COMMAND, IDOK, 0);
      // Reached with the flag set only if OK left the dialog open; Cancel then keeps DoModal from
      // waiting on.
      if (dialog.IsModified()) d.click(IDCANCEL);
    });
    const int result = dialog.DoModal();
    EXPECT_FALSE(enabled_at_start);
    EXPECT_EQ(log_, r.log);
    EXPECT_EQ(result, r.closed_by_ok ? IDOK : IDCANCEL);
  }
}

TEST_F(Dialogs, AFailedWriteKeepsTheDialogModifiedAndOpen) {
  FakePci pci(log_);
  pci.fails = {{"write", 19}};
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Queued ahead of the click, because the failure box opens inside it and needs its answer at
    // once.
    ui_.answer_box(IDOK);
    d.type(1100, "7");
    d.click(uicore::kIdWrite);
    EXPECT_TRUE(d.enabled(IDOK)) << "still modified after a failed write";
    // The second write, made by OK, now succeeds and may close the dialog. Hence two writes in the
    // log and IDOK as the result.
    pci.fails.clear();
    d.click(IDOK);
  });
  TestDialog dialog(pci, {});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(log_, (Log{"write", "write"}));
  EXPECT_EQ(dialog.value, 7);
  // rfind from position 0 gives 0 only when the text begins with this sentence; the reason that
  // follows is left open.
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to send data to phone.", 0), 0u);
}

TEST_F(Dialogs, AValueOutOfRangeStopsTheWrite) {
  FakePci pci(log_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_box(IDOK);
    // One above the maximum of 99. The refusal comes before the control object is called, so the
    // log stays empty, and the dialog stays open until Cancel.
    d.type(1100, "100");
    d.click(uicore::kIdWrite);
    d.click(IDCANCEL);
  });
  TestDialog dialog(pci, {});
  dialog.DoModal();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ui_.boxes()[0].text, "Please enter an integer between 0 and 99.");
}

TEST_F(Dialogs, APhoneStepShowsItsStatusTextAndClearsIt) {
  FakePci pci(log_);
  std::vector<std::string> shown;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(uicore::kIdRead);
    d.click(IDCANCEL);
  });
  // The frame hears of both changes; the description is back afterwards.
  TestDialog dialog(pci, {}, "Spy");
  // An empty status beforehand proves that the description found at the end was put back by the
  // read.
  app_->SetStatusMessage("", "");
  // Forgets commands sent so far, so the two counted below belong to this dialog: one for the
  // step's text, one for its removal.
  frame_commands().clear();
  dialog.DoModal();
  EXPECT_EQ(frame_commands().size(), 2u);
  char status[128];
  app_->GetStatusMessage(status, sizeof status);
  EXPECT_STREQ(status, "RTA-5 AS User Interface DLL\nVersion 01.00.00 (Jan  1 2000)");
  EXPECT_EQ(app_->IsBusy(), 0);
}

TEST_F(Dialogs, OpensWhereItWasClosedUnderItsFinalTitle) {
  // Two places are stored, one under the template's title and one under the title set at the
  // start. Only the second may be used and updated.
  WritePrivateProfileString("WindowSettings", "Test Dialog", "300,300", ".\\VARDO.LWS");
  WritePrivateProfileString("WindowSettings", "Final Title", "40,50", ".\\VARDO.LWS");
  FakePci pci(log_);
  RECT shown{};
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    GetWindowRect(d.handle(), &shown);
    // SWP_NOSIZE makes the zero width and height be ignored; only the position changes, and
    // closing stores it as "60,70".
    SetWindowPos(d.handle(), nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    d.click(IDCANCEL);
  });
  TestDialog dialog(pci, {}, "Final Title");
  dialog.DoModal();
  EXPECT_EQ(shown.left, 40);
  EXPECT_EQ(shown.top, 50);
  EXPECT_EQ(C_COREINIFILE(".\\VARDO.LWS").GETPROFILESTRING("WindowSettings", "Final Title", ""), "60,70");
  EXPECT_EQ(C_COREINIFILE(".\\VARDO.LWS").GETPROFILESTRING("WindowSettings", "Test Dialog", ""), "300,300");
}

TEST_F(Dialogs, APositionOffTheScreenIsShownReachableAndKeptAsStored) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  struct Row {
    // One place lies beyond the right and bottom edges, one beyond the left and top, and one is
    // only 40 pixels too high.
    const char* stored;
  } rows[] = {{"5000,5000"}, {"-3000,-200"}, {"10,-40"}};
  for (const Row& r : rows) {
    WritePrivateProfileString("WindowSettings", "Test Dialog", r.stored, ".\\VARDO.LWS");
    FakePci pci(log_);
    RECT shown{};
    std::string stored_while_open;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      GetWindowRect(d.handle(), &shown);
      // Read while the dialog is open, since closing stores a place of its own. The correction for
      // display must not reach the file by itself.
      stored_while_open = C_COREINIFILE(".\\VARDO.LWS").GETPROFILESTRING("WindowSettings", "Test Dialog", "");
      d.click(IDCANCEL);
    });
    TestDialog dialog(pci, {});
    dialog.DoModal();
    EXPECT_EQ(stored_while_open, r.stored);
    // Reachable means that the top edge lies on the screen and some of the width does too. The
    // window may still hang over the left or right edge.
    EXPECT_GE(shown.top, 0) << r.stored;
    EXPECT_LT(shown.top, height) << r.stored;
    EXPECT_GT(shown.right, 0) << r.stored;
    EXPECT_LT(shown.left, width) << r.stored;
  }
}

TEST_F(Dialogs, CheckCancelProcessesWaitingMessagesUntilCancelled) {
  C_CoreMessageDialog progress(nullptr, "Reading", "Entry 1");
  EXPECT_TRUE(IsWindowVisible(progress.GetHandle())) << "shown for the length of the work";
  EXPECT_EQ(progress.GetCaption(), "Reading");
  EXPECT_EQ(vtest::DialogDriver(progress.GetHandle()).text(uicore::kIdMessageText), "Entry 1");
  int seen = 0;
  plat::fw::Window target;
  ASSERT_TRUE(target.Attach(host_));
  target.OnMessage(WM_USER + 5, [&](WPARAM, LPARAM) -> LRESULT {
    ++seen;
    return 0;
  });
  // Posted messages wait in the queue until something fetches them. One CheckCancel must deliver
  // both, so seen goes from 0 to 2.
  PostMessage(host_, WM_USER + 5, 0, 0);
  PostMessage(host_, WM_USER + 5, 0, 0);
  EXPECT_FALSE(progress.CheckCancel());
  EXPECT_EQ(seen, 2);
  vtest::DialogDriver(progress.GetHandle()).click(IDCANCEL);
  EXPECT_TRUE(progress.CheckCancel());
  EXPECT_TRUE(IsWindow(progress.GetHandle())) << "the window stays until its owner deletes it";
  // The handler refers to the local counter, while the host window lives until TearDown, so the
  // two are parted before the test returns.
  target.Detach();
}

// A progress window tells of work that starts at once, without a pass of
// the message loop: it is on the screen as it is made. It borrows its
// owner's title, and must not take that dialog's stored place.
TEST_F(Dialogs, AProgressWindowIsShownAtOnceAndLeavesItsOwnersPlaceAlone) {
  WritePrivateProfileString("WindowSettings", "Final Title", "300,310", ".\\VARDO.LWS");
  FakePci pci(log_);
  bool shown = false;
  RECT progress_at{};
  std::string stored_after;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    {
      // The inner block destroys the progress window before the file is read, so anything it
      // stored on closing would show.
      C_CoreMessageDialog progress(d.handle(), "Final Title", "Working...");
      shown = IsWindowVisible(progress.GetHandle());
      GetWindowRect(progress.GetHandle(), &progress_at);
    }
    // Taken before Cancel, because the dialog stores its own place when it closes.
    stored_after = C_COREINIFILE(".\\VARDO.LWS").GETPROFILESTRING("WindowSettings", "Final Title", "");
    d.click(IDCANCEL);
  });
  TestDialog dialog(pci, {}, "Final Title");
  dialog.DoModal();
  EXPECT_TRUE(shown);
  EXPECT_NE(progress_at.left, 300) << "centred on its owner, not at the owner's place";
  EXPECT_EQ(stored_after, "300,310");
}

}  // namespace
}  // namespace uitest
