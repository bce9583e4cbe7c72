// The frameworks: response tables and their fall-through, the application's
// hooks, both dialog shapes with their transfer and exchange, files.
#include <plat/fw.h>
#include <plat/resource.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fw = plat::fw;

// Exercises the framework classes on windows and modal dialogs, all dialogs built from the one
// template below. A modal call such as Execute or DoModal returns only when its dialog has ended,
// so each test that operates a dialog registers its driver callback, and the answer to any message
// box, before that call. The callback then types, clicks and checks while the dialog is open, and
// the test checks the results afterwards. Plain windows share one class whose procedure adds
// nothing, so any reaction to a command comes from the framework's tables.
const plat::res::DialogItem kItems[] = {
    {"EDIT", 10, "", ES_LEFT | WS_VISIBLE | WS_TABSTOP, 0, 8, 8, 80, 12},
    {"BUTTON", 11, "Check", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 0, 8, 24, 60, 10},
    {"EDIT", 12, "", ES_LEFT | WS_VISIBLE | WS_TABSTOP, 0, 8, 38, 80, 12},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 8, 60, 50, 14},
    {"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 64, 60, 50, 14},
};
const plat::res::Dialog kTmpl{{-1, "FW"}, WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 80, "Framework", nullptr, 0,
                              nullptr, nullptr, kItems, 5};

LRESULT plain_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// SetUp calls this before each test, but a class name can be registered only once per process,
// hence the flag.
void register_plain() {
  static bool done = false;
  if (done) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "FwPlain";
  RegisterClass(&wc);
  done = true;
}

class FwTest : public ::testing::Test {
 protected:
  void SetUp() override { register_plain(); }
  vtest::Station station;
  vtest::VirtualTime vt;
  vtest::Ui ui;
};

// A command goes to the frame, then the application, then the client window
// (the family's user-interface library): the client sees only commands that
// neither table knows, and so do the enable queries.
TEST_F(FwTest, FrameCommandsGoToTheApplicationBeforeTheClient) {
  fw::Application app("WinVardo");
  fw::Frame frame;
  ASSERT_TRUE(frame.Create("FwPlain", "Vardo For Windows", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr));
  app.SetMainWindow(&frame);
  HWND client = CreateWindow("FwPlain", "UIWindow", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
  frame.SetClientWindow(client);
  std::vector<std::string> log;
  frame.OnCommand(1, [&] { log.push_back("frame 1"); });
  app.Table().OnCommand(1, [&] { log.push_back("app 1"); });
  app.Table().OnCommand(2, [&] { log.push_back("app 2"); });
  app.Table().OnCommand(3, [&] { log.push_back("app 3"); });
  app.Table().OnCommandEnable(3, [](fw::CommandEnabler& ce) { ce.Enable(true); });
  // A library attaches its handler object to the client window it did not create.
  {
    // This object only borrows the window. It is detached before the scope ends, and the checks
    // after the block show that the window lives on while command 4 no longer reaches a handler.
    fw::Window ui_window;
    ASSERT_TRUE(ui_window.Attach(client));
    ui_window.OnCommand(1, [&] { log.push_back("client 1"); });
    ui_window.OnCommand(3, [&] { log.push_back("client 3"); });
    ui_window.OnCommand(4, [&] { log.push_back("client 4"); });
    ui_window.OnCommandEnable(3, [](fw::CommandEnabler& ce) { ce.Enable(false); });
    ui_window.OnCommandEnable(4, [](fw::CommandEnabler& ce) { ce.Enable(false); });
    // Id 1 is in all three tables and stops at the frame, 2 is known to the application alone, 3
    // stops at the application although the client has it, and 4 falls through to the client.
    for (WPARAM id : {1, 2, 3, 4}) SendMessage(frame, WM_COMMAND, id, 0);
    const struct {
      UINT id;
      bool handled, enabled;
    } queries[] = {{3, true, true}, {4, true, false}, {5, false, true}};
    // For 3 the application's answer wins over the client's refusal. Nobody answers for 5, so it
    // comes back unhandled with `enabled` still at its initial true.
    for (const auto& q : queries) {
      fw::CommandEnabler ce;
      ce.id = q.id;
      EXPECT_EQ(frame.EvCommandEnable(ce), q.handled) << q.id;
      EXPECT_EQ(ce.enabled, q.enabled) << q.id;
    }
    ui_window.Detach();
  }
  EXPECT_TRUE(IsWindow(client));
  SendMessage(frame, WM_COMMAND, 4, 0);  // nobody's now
  EXPECT_EQ(log, (std::vector<std::string>{"frame 1", "app 2", "app 3", "client 4"}));
}

TEST_F(FwTest, ApplicationHooksRunInEveryLoopAndIdleOnce) {
  struct App : fw::Application {
    using fw::Application::Application;
    std::vector<WPARAM> seen;
    long idles = 0;
    // Returning true marks the message as dealt with. The one posted below has no window, so no
    // window procedure could receive it and this hook is the only place to see it.
    bool ProcessAppMessage(MSG& m) override {
      if (m.message == WM_COMMAND && m.wParam == 0xE801) {
        seen.push_back(m.wParam);
        return true;
      }
      return false;
    }
    bool IdleAction(long) override {
      ++idles;
      return true;  // asks for more, yet the loop waits
    }
  } app("WinVardo");
  struct Dlg : fw::Dialog {
    using fw::Dialog::Dialog;
    void SetupWindow() override {
      fw::Dialog::SetupWindow();
      PostMessage(nullptr, WM_COMMAND, 0xE801, 0);
    }
  } dlg(nullptr, &kTmpl);
  ui.on_dialog([&](vtest::DialogDriver& d) {
    // The message was posted in SetupWindow and may still be queued, so the queue is emptied
    // before the count is checked.
    plat::win::pump_waiting();
    EXPECT_EQ(app.seen.size(), 1u);
    d.click(IDCANCEL);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  plat::clk::schedule_in(1000, [] { PostQuitMessage(4); });
  // The quit message comes only from the scheduled callback, so the loop runs out of messages
  // first and has to go idle. Its result is the 4 given to PostQuitMessage.
  EXPECT_EQ(plat::win::run_loop(), 4);
  EXPECT_EQ(app.idles, 1);
}

// The dialog is given just the address of this buffer and each edit just a size, so the fields
// must keep the order and sizes of the control objects the test constructs: 8 bytes of text, a
// WORD for the check box, 4 bytes of text.
struct Buffer {
  char name[8];
  WORD check;
  char other[4];
};

struct Picture : fw::Validator {
  int errors = 0;
  bool IsValid(const std::string& t) override { return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos; }
  void Error(HWND) override {
    ++errors;
    MessageBox(nullptr, "Invalid number character", "Entry", MB_OK);
  }
};

TEST_F(FwTest, MainDialogTransfersItsBufferOnOkOnlyWhenItCanClose) {
  Buffer buf{};
  std::strcpy(buf.name, "abc");
  buf.check = 1;
  fw::Dialog dlg(nullptr, &kTmpl);
  fw::Edit name(&dlg, 10, sizeof buf.name);
  fw::CheckBox check(&dlg, 11);
  fw::Edit other(&dlg, 12, sizeof buf.other);
  // Ownership passes to the edit with the unique_ptr. The raw pointer is kept to read the error
  // count after the dialog has closed.
  auto* picture = new Picture;
  other.SetValidator(std::unique_ptr<fw::Validator>(picture));
  dlg.SetTransferBuffer(&buf);
  ui.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(10), "abc");
    EXPECT_EQ(d.checked(11), 1u);
    d.type(10, "a much longer name");  // the limit is the buffer's
    d.type(12, "x1");
    d.click(IDOK);  // the validator refuses: the dialog stays
    EXPECT_EQ(GetFocus(), d.item(12));
    d.type(12, "42");
    d.click(11);
    d.click(IDOK);
  });
  ui.answer_box(IDOK);
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(picture->errors, 1);
  // The field has 8 bytes, one of them for the terminator, so 7 characters of the typed text
  // remain: "a much " with its trailing space.
  EXPECT_STREQ(buf.name, "a much ");
  EXPECT_EQ(buf.check, 0);
  EXPECT_STREQ(buf.other, "42");
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Invalid number character");
}

struct LibDialog : fw::Dlg {
  using fw::Dlg::Dlg;
  std::string name = "x";
  int count = 5;
  int check = 0;
  // Zero leaves the dialog open; any other value ends it from the init handler with that result.
  int end_in_init = 0;
  std::vector<std::string> log;
  BOOL OnInitDialog() override {
    log.push_back("init");
    fw::Dlg::OnInitDialog();
    if (end_in_init) EndDialog(end_in_init);
    return TRUE;
  }
  void OnDestroy() override { log.push_back("destroy"); }
  // One function serves both directions: it fills the controls from the members and, on OK, reads
  // them back. Each limit names the member exchanged just before it, which is how a failure finds
  // the control to focus.
  void DoDataExchange(fw::DataExchange& dx) override {
    dx.Text(10, name);
    dx.MaxChars(name, 4);
    dx.Check(11, check);
    dx.Text(12, count);
    dx.MinMaxInt(count, 1, 99);
  }
};

TEST_F(FwTest, LibraryDialogEndedInItsInitHandlerStillRunsOnDestroy) {
  // No driver is registered, because the dialog has to end by itself.
  LibDialog dlg(nullptr, &kTmpl);
  dlg.end_in_init = 3;
  EXPECT_EQ(dlg.DoModal(), 3);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "destroy"}));
}

TEST_F(FwTest, DataExchangeFailuresShowTheirMessageAndKeepTheDialog) {
  struct Case {
    const char* name;
    const char* count;
    const char* message;
    int focus;
  };
  for (Case c : {Case{"toolong", "5", "Please enter no more than 4 characters.", 10},
                 Case{"ok", "100", "Please enter an integer between 1 and 99.", 12},
                 Case{"ok", "x", "Please enter an integer.", 12}}) {
    // A fresh Ui for each case makes the box count start at zero, so exactly one box per case can
    // be required.
    vtest::Ui run;
    LibDialog dlg(nullptr, &kTmpl);
    dlg.SetMessageCaption("RPAB34EN.DLL");
    run.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.text(12), "5");
      SetDlgItemText(d.handle(), 10, c.name);  // typing stops at the limit the exchange set
      d.type(12, c.count);
      d.click(IDOK);
      EXPECT_TRUE(IsWindow(d.handle()));
      EXPECT_EQ(GetFocus(), d.item(c.focus));
      // Both values are now valid, "good" being exactly the 4 characters allowed, so the second OK
      // closes the same dialog without another box.
      d.type(10, "good");
      d.type(12, "7");
      d.click(IDOK);
    });
    run.answer_box(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.message;
    ASSERT_EQ(run.boxes().size(), 1u);
    EXPECT_EQ(run.boxes()[0].text, c.message);
    EXPECT_EQ(run.boxes()[0].caption, "RPAB34EN.DLL");
    EXPECT_EQ(dlg.name, "good");
    EXPECT_EQ(dlg.count, 7);
  }
}

// A dialog that counts every edit change as the user's (to enable its OK)
// must not see one when it only shows again the values its controls hold.
TEST_F(FwTest, LoadingTheTextAControlShowsSendsNoChange) {
  struct Row {
    const char* name;
    const char* typed;  // into edit 10 before the reload
    int changes;        // the reload's change notifications of edit 10 and 12
  };
  const Row rows[] = {{"same texts", "x", 0}, {"another name", "y", 1}};
  for (const Row& r : rows) {
    vtest::Ui run;
    LibDialog dlg(nullptr, &kTmpl);
    int changes = 0;
    for (UINT id : {10u, 12u}) dlg.OnNotify(id, EN_CHANGE, [&] { ++changes; });
    run.on_dialog([&](vtest::DialogDriver& d) {
      d.type(10, r.typed);
      // Typing sends change notifications of its own; only those of the reload below are to be
      // counted. With "y" typed, edit 10 goes back to "x" and sends one, while edit 12 already
      // shows "5" and sends none.
      changes = 0;
      dlg.UpdateData(false);
      EXPECT_EQ(changes, r.changes) << r.name;
      EXPECT_EQ(d.text(10), "x") << r.name;
      EXPECT_EQ(d.text(12), "5") << r.name;
      d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

TEST_F(FwTest, FileRaisesOnErrorsAndReadsWhatWasWritten) {
  EXPECT_THROW(fw::File("missing.bin", fw::File::modeRead), fw::FileException);
  {
    fw::File f("data.bin", fw::File::modeCreate | fw::File::modeWrite);
    f.Write("abcdef", 6);
  }
  // The writer was closed at the end of its block. The other spelling of the name must open the
  // same file, so names are matched without regard to case.
  fw::File f("DATA.BIN", fw::File::modeRead);
  EXPECT_EQ(f.GetLength(), 6);
  f.Seek(2, fw::File::begin);
  char buf[8] = {0};
  // From offset 2 only 4 of the 6 bytes are left: asking for 8 gives a short count, not an
  // exception. The zeroed buffer supplies the terminator.
  EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "cdef");
  EXPECT_THROW(f.Write("x", 1), fw::FileException);  // opened for reading
}

TEST(FwString, PiecesAndFormat) {
  fw::String s("  Hello World ");
  s.TrimLeft();
  s.TrimRight();
  EXPECT_EQ(s.str(), "Hello World");
  EXPECT_EQ(s.Left(5).str(), "Hello");
  EXPECT_EQ(s.Right(5).str(), "World");
  EXPECT_EQ(s.Mid(6, 3).str(), "Wor");
  // A start beyond the 11 characters gives an empty string.
  EXPECT_EQ(s.Mid(40).str(), "");
  EXPECT_EQ(s.ReverseFind('o'), 7);
  s.Format("%02X%02X", 0xAB, 0x1);
  EXPECT_EQ(s.str(), "AB01");
  fw::List<fw::String> l;
  l.AddTail("b");
  l.AddHead("a");
  EXPECT_EQ(l.GetCount(), 2);
  EXPECT_EQ(l.RemoveHead().str(), "a");
}

}  // namespace
