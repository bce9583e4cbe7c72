// Dialogs, the dialog manager, controls, menus, message boxes and the
// common dialogs, driven headless by the test driver.
#include <plat/clock.h>
#include <plat/resource.h>
#include <plat/window.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using plat::res::Dialog;
using plat::res::DialogItem;

// Array order is also tab order, and the tests reach the controls by id. The radio pair 105 and
// 106 forms one group: it starts at the WS_GROUP on 105 and runs until the next WS_GROUP, on IDOK.
// The rectangle of 101 is repeated by hand in the dialog unit test, so change both together.
const DialogItem kItems[] = {
    {"STATIC", 100, "&Name:", SS_LEFT | WS_VISIBLE, 0, 8, 8, 40, 10},
    {"EDIT", 101, "", ES_LEFT | ES_UPPERCASE | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 50, 6, 80, 12},
    {"LISTBOX", 102, "", LBS_NOTIFY | LBS_SORT | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 8, 24, 80, 40},
    {"COMBOBOX", 103, "", CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, 0, 92, 24, 60, 60},
    {"BUTTON", 104, "&Auto", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 0, 92, 40, 50, 10},
    {"BUTTON", 105, "One", BS_AUTORADIOBUTTON | WS_VISIBLE | WS_GROUP | WS_TABSTOP, 0, 92, 52, 40, 10},
    {"BUTTON", 106, "Two", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 92, 62, 40, 10},
    {"SCROLLBAR", 107, "", SBS_HORZ | WS_VISIBLE, 0, 8, 70, 80, 10},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 40, 84, 50, 14},
    {"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 100, 84, 50, 14},
};
// The item count is computed from the array, so a new row in kItems needs no change here.
const Dialog kDialog{{-1, "TEST"}, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 10, 10, 160, 104,
                     "Test Dialog", "MS Sans Serif", 8, nullptr, nullptr, kItems,
                     static_cast<WORD>(sizeof kItems / sizeof kItems[0])};

// A template without button 1: Enter must still reach the OK handling.
const DialogItem kNoOkItems[] = {
    {"EDIT", 201, "", ES_LEFT | WS_VISIBLE | WS_TABSTOP, 0, 8, 8, 80, 12},
    {"BUTTON", IDCANCEL, "Close", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 8, 30, 50, 14},
};
// Unlike kDialog, the count here is a literal 2 and must follow any change to kNoOkItems.
const Dialog kNoOk{{-1, "NOOK"}, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 50, "No OK", nullptr, 0,
                   nullptr, nullptr, kNoOkItems, 2};

// Carries what a test wants the dialog procedure to do and what the procedure saw. Events are kept
// in arrival order, and nested dialogs run with the same procedure write into the same list.
struct Recorder {
  std::vector<std::string> events;
  int end_in_init = 0;  // result for EndDialog inside WM_INITDIALOG, 0 = none
  // When set, this replaces the default closing on OK and Cancel, so the hook has to end or
  // destroy the dialog itself.
  std::function<void(HWND, int)> on_command;
};
// A dialog procedure is a plain function and cannot capture the fixture, so it finds the recorder
// here. It is dereferenced unchecked, which is valid between SetUp and TearDown.
Recorder* g_rec = nullptr;

// Logs messages as strings and closes the dialog by default. TRUE marks a message as handled,
// while FALSE leaves show, destroy and everything unlisted to the default dialog handling.
INT_PTR recording_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  switch (m) {
    case WM_INITDIALOG:
      g_rec->events.push_back("init");
      // The event is pushed first, so the log holds "init" even when the dialog ends right here.
      if (g_rec->end_in_init) EndDialog(h, g_rec->end_in_init);
      return TRUE;
    case WM_SHOWWINDOW:
      // WM_SHOWWINDOW also arrives on hiding, with wp zero; that case is not logged.
      if (wp) g_rec->events.push_back("show");
      return FALSE;
    case WM_DESTROY:
      g_rec->events.push_back("destroy");
      return FALSE;
    case WM_COMMAND: {
      int id = command_id(wp);
      // The text is id, slash, notification code: a click on OK gives "command 1/0", since IDOK is
      // 1 and BN_CLICKED is 0.
      g_rec->events.push_back("command " + std::to_string(id) + "/" + std::to_string(command_code(wp)));
      if (g_rec->on_command) g_rec->on_command(h, id);
      else if (id == IDOK || id == IDCANCEL) EndDialog(h, id);
      return TRUE;
    }
  }
  return FALSE;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { g_rec = &rec; }
  void TearDown() override { g_rec = nullptr; }
  // Blocks until EndDialog and returns the value given to it. A test therefore queues its script
  // with ui.on_dialog before calling this.
  int run(const Dialog& d = kDialog) { return DialogBoxIndirectParam(nullptr, &d, nullptr, recording_proc, 0); }
  vtest::Station station;
  vtest::VirtualTime vt;
  vtest::Ui ui;
  Recorder rec;
};

// No script is queued, because the dialog ends itself with 3 during init. The exact event list
// proves that no "show" came between "init" and "destroy".
TEST_F(DialogTest, EndDialogInTheInitHandlerNeverShowsButStillDestroys) {
  rec.end_in_init = 3;
  EXPECT_EQ(run(), 3);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"init", "destroy"}));
  EXPECT_FALSE(plat::win::in_modal());
}

TEST_F(DialogTest, ModalRunReturnsTheClosingButton) {
  ui.on_dialog([](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Test Dialog");
    d.click(IDOK);
  });
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(rec.events.front(), "init");
  EXPECT_EQ(rec.events.back(), "destroy");
  // Zero pending entries shows that the queued script was really used and the dialog did not close
  // some other way.
  EXPECT_EQ(ui.pending(), 0u);
}

// Both keys go to the edit control 101, not to a button, so the results 1 and 2 must come from the
// dialog's own key handling. Each pass queues one script for one run.
TEST_F(DialogTest, EnterAndEscapeGoToOkAndCancel) {
  struct Case {
    int key;
    int result;
  };
  for (Case c : {Case{VK_RETURN, IDOK}, Case{VK_ESCAPE, IDCANCEL}}) {
    ui.on_dialog([&](vtest::DialogDriver& d) { d.key(101, c.key); });
    EXPECT_EQ(run(), c.result) << c.key;
  }
}

// With no IDOK control to press, the dialog still has to send a command with id IDOK, which
// recording_proc turns into the result.
TEST_F(DialogTest, EnterReachesOkInATemplateWithoutButtonOne) {
  ui.on_dialog([](vtest::DialogDriver& d) { d.key(201, VK_RETURN); });
  EXPECT_EQ(run(kNoOk), IDOK);
}

// Enter must neither close the dialog nor fall through to another button. The script then has to
// leave by Cancel, and that is why the run returns IDCANCEL.
TEST_F(DialogTest, EnterOnADisabledDefaultButtonBeepsAndStays) {
  ui.on_dialog([&](vtest::DialogDriver& d) {
    EnableWindow(d.item(IDOK), FALSE);
    d.key(101, VK_RETURN);
    EXPECT_TRUE(IsWindow(d.handle()));
    EXPECT_EQ(ui.beeps(), 1);
    d.click(IDCANCEL);
  });
  EXPECT_EQ(run(), IDCANCEL);
}

TEST_F(DialogTest, PreTranslationHookRunsInsideTheModalLoop) {
  std::vector<WPARAM> caught;
  // Returning true swallows the message before dispatch; false lets it go on to its window.
  auto id = plat::win::add_pretranslate([&](MSG& m) {
    if (m.message == WM_COMMAND && m.wParam == 0xE801) {
      caught.push_back(m.wParam);
      return true;
    }
    return false;
  });
  rec.on_command = [](HWND h, int id) {
    if (id == 998) PostMessage(GetParent(h), WM_COMMAND, 0xE801, 0);
    if (id == IDOK || id == IDCANCEL) EndDialog(h, id);
  };
  ui.on_dialog([&](vtest::DialogDriver& d) {
    // A message posted to a null window belongs to the thread queue and has no window procedure to
    // receive it, so the hook is the one place where it can be caught.
    PostMessage(nullptr, WM_COMMAND, 0xE801, 0);  // posted while the dialog runs
    // Draining the queue here makes the hook run at once, so its effect can be checked on the next
    // line while the dialog is still open.
    plat::win::pump_waiting();
    EXPECT_EQ(caught.size(), 1u);
    d.click(IDOK);
  });
  EXPECT_EQ(run(), IDOK);
  // The hook holds a reference to the local vector, so it has to go before the test body ends.
  plat::win::remove_pretranslate(id);
}

// Scripts are used in the order queued. The outer script clicks 104, the command hook opens the
// box, the queued IDYES answers it, and the second script drives the inner dialog. When that
// closes, the first click returns and the outer script presses OK.
TEST_F(DialogTest, NestedModalRunsAndMessageBoxesFollowTheScript) {
  rec.on_command = [](HWND h, int id) {
    if (id == 104) {
      int r = MessageBox(h, "Really?", "Question", MB_YESNO | MB_ICONQUESTION);
      if (r == IDYES) DialogBoxIndirectParam(nullptr, &kNoOk, h, recording_proc, 0);
    }
    // Serves both dialogs, as the inner one uses the same procedure and hook; h tells which of
    // them to end.
    if (id == IDOK || id == IDCANCEL) EndDialog(h, id);
  };
  ui.on_dialog([](vtest::DialogDriver& d) {
    d.click(104);
    d.click(IDOK);
  });
  ui.answer_box(IDYES);
  ui.on_dialog([](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "No OK");
    // Two entries are the outer and inner dialogs; the message box has already returned by now.
    EXPECT_EQ(plat::win::modal_stack().size(), 2u);
    d.click(IDCANCEL);
  });
  EXPECT_EQ(run(), IDOK);
  // ASSERT stops the test here if the list is empty, since the next lines index element 0.
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Really?");
  EXPECT_EQ(ui.boxes()[0].caption, "Question");
  EXPECT_EQ(ui.boxes()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(ui.pending(), 0u);
}

// Without a screen (Qt's offscreen platform, as in every test) a box's
// caption and text also go to stderr, so a headless station is not silent.
TEST_F(DialogTest, MessageBoxesGoToStderrWithoutAScreen) {
  // The answer must be queued first, because MessageBox does not return until it has one.
  ui.answer_box(IDOK);
  ::testing::internal::CaptureStderr();
  MessageBox(nullptr, "The port cannot be opened.", "Station", MB_OK);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Searching for the line rather than comparing the whole capture tolerates other output on
  // stderr.
  EXPECT_NE(err.find("Station: The port cannot be opened.\n"), std::string::npos) << err;
}

TEST_F(DialogTest, TimerTicksArriveInsideTheModalLoop) {
  int ticks = 0;
  rec.on_command = [](HWND h, int id) {
    if (id == IDOK || id == IDCANCEL) EndDialog(h, id);
  };
  ui.on_dialog([&](vtest::DialogDriver& d) {
    SetTimer(d.handle(), 1, 1000, nullptr);
    // Returning false lets the timer message continue after counting. The && keeps other messages
    // from raising ticks, and the third tick ends the run.
    plat::win::attach(d.handle(), [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == WM_TIMER && ++ticks == 3) EndDialog(h, IDOK);
      return false;
    });
    // The script returns; the loop waits for the clock and ticks end the run.
  });
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(ticks, 3);
  // Three ticks of 1000 ms need at least 3,000,000 microseconds on the clock.
  EXPECT_GE(plat::clk::peek_us(), 3'000'000u);
}

TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheTemplateFont) {
  ui.on_dialog([](vtest::DialogDriver& d) {
    // These are the corners of control 101 from the template: left 50 and top 6, right 50 + 80 =
    // 130, bottom 6 + 12 = 18. MapDialogRect turns them into pixels for the dialog's font.
    RECT du{50, 6, 130, 18};
    MapDialogRect(d.handle(), &du);
    RECT r;
    GetWindowRect(d.item(101), &r);
    POINT p{r.left, r.top};
    // GetWindowRect reports screen coordinates while du is relative to the client area, so the
    // corner is converted before comparing.
    ScreenToClient(d.handle(), &p);
    EXPECT_EQ(p.x, du.left);
    EXPECT_EQ(p.y, du.top);
    EXPECT_EQ(r.right - r.left, du.right - du.left);
    d.click(IDCANCEL);
  });
  run();
}

TEST_F(DialogTest, TabMovesThroughTheTabStopsInOrder) {
  ui.on_dialog([](vtest::DialogDriver& d) {
    SetFocus(d.item(101));
    d.key(0, VK_TAB);
    EXPECT_EQ(GetFocus(), d.item(102));
    // The third argument reverses the direction, taking the focus from 102 back to 101.
    d.key(0, VK_TAB, true);
    EXPECT_EQ(GetFocus(), d.item(101));
    d.click(IDCANCEL);
  });
  run();
}

TEST_F(DialogTest, EditNotifiesUpdateBeforeChangeAndKeepsItsStyle) {
  std::vector<int> codes;
  rec.on_command = [&](HWND h, int id) {
    if (id == IDOK || id == IDCANCEL) EndDialog(h, id);
  };
  ui.on_dialog([&](vtest::DialogDriver& d) {
    plat::win::attach(d.handle(), [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
      if (m == WM_COMMAND && command_id(wp) == 101) codes.push_back(command_code(wp));
      return false;
    });
    SendDlgItemMessage(d.handle(), 101, EM_LIMITTEXT, 4, 0);
    d.type(101, "abcdef");
    // Limit and style act together: "abcdef" is cut to four characters and ES_UPPERCASE makes them
    // "ABCD".
    EXPECT_EQ(d.text(101), "ABCD");
    // Read before SetDlgItemText, since setting the text from the program clears an edit control's
    // modified flag.
    EXPECT_TRUE(SendDlgItemMessage(d.handle(), 101, EM_GETMODIFY, 0, 0));
    SetDlgItemText(d.handle(), 101, "x");
    EXPECT_EQ(d.text(101), "X");
    d.click(IDCANCEL);
  });
  run();
  // One update and change pair belongs to the typed text and one to SetDlgItemText. Other codes,
  // such as focus changes, are filtered out below.
  std::vector<int> want{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE};
  std::vector<int> got;
  for (int c : codes)
    if (c == EN_UPDATE || c == EN_CHANGE) got.push_back(c);
  EXPECT_EQ(got, want);
}

TEST_F(DialogTest, ListBoxIndexesSelectionAndDeletion) {
  ui.on_dialog([](vtest::DialogDriver& d) {
    HWND l = d.item(102);
    auto add = [&](const char* s) { return SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)); };
    EXPECT_EQ(add("Run Self-test in minimum mode"), 0);
    EXPECT_EQ(add("Power up self-test results"), 0);  // sorted: it goes first
    // Sorting ignores case and puts a prefix before the longer text, so the list is now "power
    // up", "Power up self-test results", "Run Self-test in minimum mode".
    EXPECT_EQ(add("power up"), 0);
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), LB_ERR);  // -1: nothing selected
    EXPECT_EQ(SendMessage(l, LB_GETSELCOUNT, 0, 0), LB_ERR);  // single selection
    int n = static_cast<int>(SendMessage(l, LB_GETCOUNT, 0, 0));
    EXPECT_EQ(SendMessage(l, LB_DELETESTRING, static_cast<WPARAM>(n), 0), LB_ERR);  // harmless
    EXPECT_EQ(SendMessage(l, LB_GETCOUNT, 0, 0), n);
    // An index equal to the count appends, and inserting does not sort. The list grows from 3 to
    // 4, so the next line's n + 2 = 5 lies past the end and fails.
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>("z")), n);
    EXPECT_EQ(SendMessage(l, LB_INSERTSTRING, static_cast<WPARAM>(n + 2), reinterpret_cast<LPARAM>("y")), LB_ERR);
    SendMessage(l, LB_SETITEMDATA, 1, 77);
    SendMessage(l, LB_SETCURSEL, 1, 0);
    // Item 1 carries the data 77 and the selection. Deleting item 0 moves it to index 0, where
    // selection, data and text are checked.
    SendMessage(l, LB_DELETESTRING, 0, 0);  // the selection moves with its item
    EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 77);
    EXPECT_EQ(d.item_text(102, 0), "Power up self-test results");
    d.click(IDCANCEL);
  });
  run();
}

TEST_F(DialogTest, ListNotificationsComeFromTheUserOnly) {
  std::vector<int> codes;
  ui.on_dialog([&](vtest::DialogDriver& d) {
    plat::win::attach(d.handle(), [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
      if (m == WM_COMMAND && command_id(wp) == 102) codes.push_back(command_code(wp));
      return false;
    });
    for (const char* s : {"a", "b", "c"}) SendDlgItemMessage(d.handle(), 102, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(d.handle(), 102, LB_SETCURSEL, 0, 0);  // no notification
    d.choose(102, 2);
    // Item 2 is already selected by choose, so the double click adds LBN_DBLCLK without a second
    // LBN_SELCHANGE.
    d.double_click(102, 2);
    EXPECT_EQ(d.selection(102), 2);
    d.click(IDCANCEL);
  });
  run();
  std::vector<int> got;
  for (int c : codes)
    if (c == LBN_SELCHANGE || c == LBN_DBLCLK) got.push_back(c);
  EXPECT_EQ(got, (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
}

TEST_F(DialogTest, ComboPrefixSearchWrapsAndIgnoresCase) {
  ui.on_dialog([](vtest::DialogDriver& d) {
    HWND c = d.item(103);
    for (const char* s : {"Rand", "Cont0", "Cont1", "Off"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    struct Case {
      int start;
      const char* text;
      int want;
    };
    // The search begins after the start index and wraps. From 2, "cont" passes Off at 3 and Rand
    // at 0 and finds Cont0 at 1; from -1 it begins at item 0. The combo has no sort style, so
    // indexes follow the order of adding.
    for (Case k : {Case{-1, "cont", 1}, Case{1, "cont", 2}, Case{2, "cont", 1}, Case{-1, "x", CB_ERR},
                   Case{3, "r", 0}}) {
      EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(k.start), reinterpret_cast<LPARAM>(k.text)), k.want)
          << k.start << " " << k.text;
    }
    // Index 9 is past the four items. The call fails and also drops the selection left by the last
    // search.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    d.click(IDCANCEL);
  });
  run();
}

TEST_F(DialogTest, AutomaticRadiosAndCheckBoxes) {
  ui.on_dialog([](vtest::DialogDriver& d) {
    CheckRadioButton(d.handle(), 105, 106, 105);
    // Clicking 106 must clear 105 without any code in the dialog procedure, because automatic
    // radios manage their own group.
    d.click(106);
    EXPECT_EQ(d.checked(105), 0u);
    EXPECT_EQ(d.checked(106), 1u);
    d.click(104);
    EXPECT_EQ(d.checked(104), 1u);
    d.click(104);
    EXPECT_EQ(d.checked(104), 0u);
    d.click(IDCANCEL);
  });
  run();
}

TEST_F(DialogTest, ListKeyHookChoosesTheNextSelection) {
  // LBS_WANTKEYBOARDINPUT makes the list box ask its parent about keys through WM_VKEYTOITEM,
  // which kItems does not request.
  const DialogItem items[] = {
      {"LISTBOX", 1058, "", LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | WS_VISIBLE | WS_TABSTOP, 0, 8, 8, 80, 40},
      {"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_VISIBLE, 0, 8, 50, 50, 14}};
  const Dialog d{{-1, "K"}, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 70, "Keys", nullptr, 0, nullptr, nullptr, items, 2};
  ui.on_dialog([](vtest::DialogDriver& dd) {
    HWND l = dd.item(1058);
    for (const char* s : {"a", "b", "c"}) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(l, LB_SETCURSEL, 0, 0);
    // The low word of wp is the key, the high word the caret index, and lp the list box. A result
    // of zero or more is the item to select; -1 asks for default handling. With three items, Up at
    // caret 0 gives 2, then Up at 2 gives 1.
    plat::win::attach(dd.handle(), [](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
      if (m != WM_VKEYTOITEM) return false;
      int n = static_cast<int>(SendMessage(reinterpret_cast<HWND>(lp), LB_GETCOUNT, 0, 0));
      int caret = HIWORD(static_cast<DWORD>(wp));
      if (LOWORD(static_cast<DWORD>(wp)) == VK_UP) *r = caret == 0 ? n - 1 : caret - 1;  // wraps
      else *r = -1;
      return true;
    });
    dd.key(1058, VK_UP);
    EXPECT_EQ(dd.selection(1058), 2);
    dd.key(1058, VK_UP);
    EXPECT_EQ(dd.selection(1058), 1);
    dd.key(1058, VK_DOWN);  // default handling
    EXPECT_EQ(dd.selection(1058), 2);
    dd.click(IDCANCEL);
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &d, nullptr, recording_proc, 0), IDCANCEL);
}

TEST_F(DialogTest, ScrollBarKeepsItsRangeAndPosition) {
  ui.on_dialog([](vtest::DialogDriver& d) {
    HWND s = d.item(107);
    SetScrollRange(s, SB_CTL, 0, 100, FALSE);
    // SetScrollPos returns the previous position, hence 0, while the new one is clamped: 150
    // becomes 100 and -5 becomes 0.
    EXPECT_EQ(SetScrollPos(s, SB_CTL, 150, TRUE), 0);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 100);
    SetScrollPos(s, SB_CTL, -5, TRUE);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 0);
    d.click(IDCANCEL);
  });
  run();
}

// There is no modal loop here, so the posted Enter has to be turned into an OK command by
// pump_waiting. The hook uses DestroyWindow because EndDialog is meant for modal dialogs.
TEST_F(DialogTest, ModelessDialogGetsEnterThroughTheMainLoop) {
  HWND h = CreateDialogIndirectParam(nullptr, &kDialog, nullptr, recording_proc, 0);
  ASSERT_TRUE(IsWindow(h));
  ShowWindow(h, SW_SHOW);
  rec.on_command = [](HWND dlg, int id) {
    if (id == IDOK) DestroyWindow(dlg);
  };
  plat::win::post_key(GetDlgItem(h, 101), VK_RETURN);
  plat::win::pump_waiting();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(rec.events.back(), "destroy");
}

TEST_F(DialogTest, FileDialogAnswersCompleteTheRecordAndFollowTheFlags) {
  std::string dir = station.dir().path() + "/sub";
  std::filesystem::create_directories(dir);
  // Goes in as the suggested name and comes out as the full chosen path.
  char name[260] = "default.usr";
  OPENFILENAME ofn{};
  // Pairs of label and pattern are separated by NUL and the list ends with two; the literal's own
  // terminator supplies the second.
  ofn.lpstrFilter = "User Files (*.usr) \0 *.usr \0All Files (*.*) \0 *.* \0";
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrDefExt = "usr";
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  auto cwd = std::filesystem::current_path();
  // The answer has no extension, so lpstrDefExt must complete it to "mine.usr".
  ui.answer_file(dir + "/mine");
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_EQ(std::string(name), dir + "/mine.usr");
  EXPECT_EQ(std::string(name + ofn.nFileOffset), "mine.usr");
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  ASSERT_EQ(ui.files().size(), 1u);
  EXPECT_EQ(ui.files()[0].initial_name, "default.usr");
  EXPECT_EQ(ui.files()[0].filter, "User Files (*.usr) | *.usr |All Files (*.*) | *.* ");

  // Assigning replaces all flags, which also drops OFN_NOCHANGEDIR; the later check of the current
  // directory relies on that.
  ofn.Flags = OFN_FILEMUSTEXIST;
  ui.answer_file(dir + "/missing.usr");
  EXPECT_FALSE(GetOpenFileName(&ofn));
  station.write("sub/here.usr", "x");
  ui.answer_file(dir + "/here.usr");
  EXPECT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir));  // follows without NOCHANGEDIR
  ui.cancel_file();
  EXPECT_FALSE(GetOpenFileName(&ofn));
}

TEST_F(DialogTest, HelpShowsAStandInPageOrFails) {
  plat::win::set_help_hook(nullptr);  // the engine itself, the shell still scripted
  station.write("guide.txt", "help");
  EXPECT_TRUE(WinHelp(nullptr, "GUIDE.HLP", HELP_INDEX, 0));
  ASSERT_EQ(ui.opened().size(), 1u);
  // The page name keeps the spelling of the request with the extension exchanged, although the
  // file was written in lower case.
  EXPECT_EQ(ui.opened()[0], "GUIDE.txt");
  EXPECT_FALSE(WinHelp(nullptr, "MISSING.HLP", HELP_CONTEXT, 0x30001));
}

TEST_F(DialogTest, MonochromeBitmapRowsRoundTrip) {
  // Twelve pixels fill one byte and the high half of the next. The low half is padding, yet it is
  // compared too, so 0x0F must come back unchanged.
  const BYTE rows[] = {0xF0, 0x0F, 0x81, 0x00};  // 12 x 2, rows padded to 16 bits
  HBITMAP b = CreateBitmap(12, 2, 1, 1, rows);
  ASSERT_NE(b, nullptr);
  BYTE back[4] = {0};
  EXPECT_EQ(GetBitmapBits(b, sizeof back, back), 4);
  EXPECT_EQ(std::vector<BYTE>(back, back + 4), std::vector<BYTE>(rows, rows + 4));
  EXPECT_TRUE(DeleteObject(b));
  // The first delete ended the handle, so a second one has to report failure.
  EXPECT_FALSE(DeleteObject(b));
}

TEST_F(DialogTest, ScreenshotOfADialog) {
  std::string png = station.dir().path() + "/dialog.png";
  ui.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_TRUE(d.png(png));
    d.click(IDCANCEL);
  });
  run();
  // Checks that a file of some substance was written, not what the picture shows.
  EXPECT_GT(std::filesystem::file_size(png), 100u);
}

}  // namespace

namespace {

TEST_F(DialogTest, OwnerDrawnButtonIsDrawnByItsParent) {
  const DialogItem items[] = {
      {"BUTTON", 1000, "", BS_OWNERDRAW | WS_VISIBLE, 0, 8, 8, 56, 32},
      {"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_VISIBLE, 0, 8, 50, 50, 14}};
  const Dialog d{{-1, "O"}, WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 70, "Owner", nullptr, 0, nullptr, nullptr, items, 2};
  std::vector<UINT> drawn;
  const BYTE rows[] = {0xAA, 0x55, 0x55, 0xAA};
  HBITMAP picture = CreateBitmap(16, 2, 1, 1, rows);
  ui.on_dialog([&](vtest::DialogDriver& dd) {
    // Attached before the screenshot, whose drawing sends WM_DRAWITEM to the dialog. Returning
    // true with *r set answers the message here, so recording_proc does not see it.
    plat::win::attach(dd.handle(), [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT* r) {
      if (m != WM_DRAWITEM) return false;
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      drawn.push_back(di->CtlID);
      EXPECT_EQ(di->CtlType, static_cast<UINT>(ODT_BUTTON));
      EXPECT_TRUE(DrawBitmap(di->hDC, 0, 0, picture));
      *r = TRUE;
      return true;
    });
    EXPECT_TRUE(dd.png(station.dir().path() + "/owner.png"));
    dd.click(IDCANCEL);
  });
  DialogBoxIndirectParam(nullptr, &d, nullptr, recording_proc, 0);
  // Deleted after the run, because the drawing hook uses the bitmap while the dialog is open.
  DeleteObject(picture);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), 1000u);
}

TEST_F(DialogTest, PrintSetupChoosesFromThePrintersOfWinIni) {
  // Must exist before PrintDlg reads it. Each PrinterPorts value starts with driver and port, so
  // Office yields PSCRIPT and LPT2:. The default device is Label, so picking index 1 shows that
  // the result follows the choice.
  station.write("windows/WIN.INI",
                "[windows]\r\ndevice=Label,ZPL,LPT1:\r\n[PrinterPorts]\r\nLabel=ZPL,LPT1:,15,45\r\nOffice=PSCRIPT,LPT2:,15,45\r\n");
  plat::win::set_print_dialog_hook(nullptr);  // the dialog itself, driven by the script
  ui.on_dialog([](vtest::DialogDriver& d) {
    ASSERT_EQ(d.count(100), 2);
    d.choose(100, 1);
    d.click(IDOK);
  });
  PRINTSETUP ps{};
  ASSERT_TRUE(PrintDlg(&ps));
  EXPECT_EQ(ps.device, "Office");
  EXPECT_EQ(ps.driver, "PSCRIPT");
  EXPECT_EQ(ps.port, "LPT2:");
}

TEST_F(DialogTest, WaitCursorIsAFlagNotACounter) {
  HCURSOR wait = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT));
  HCURSOR arrow = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW));
  SetCursor(wait);
  SetCursor(wait);
  EXPECT_EQ(GetCursor(), wait);
  // One call undoes two wait cursors; a counter would still show the wait cursor here.
  SetCursor(arrow);
  EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
