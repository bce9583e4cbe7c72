/*
 * Builds the surroundings of a dialog test: a registered program with its resources, a frame
 * window with a child host, and an application over a fake main object. SetUp makes the windows,
 * start() the application, and attach() joins the two, so they must run in that order. Commands
 * reaching the frame are collected in one list shared by the process, which SetUp empties for each
 * test.
 */
#include "fixture.h"

#include <uicore/ids.h>

#include <plat/module.h>

namespace uitest {
namespace {

const plat::mod::ModuleInfo kTestProgram{plat::mod::kModuleMagic, nullptr, 0, nullptr, nullptr,
                                         &vardo_resource_table};

LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) frame_commands().push_back(LOWORD(static_cast<DWORD>(wp)));
  return DefWindowProc(h, m, wp, lp);
}

void register_classes() {
  static bool done = false;
  // A window class name can be registered only once in a process, while SetUp runs for each test.
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = frame_proc;
  wc.lpszClassName = "UiTestFrame";
  RegisterClass(&wc);
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "UiTestHost";
  RegisterClass(&wc);
}

}  // namespace

std::vector<UINT>& frame_commands() {
  static std::vector<UINT> commands;
  return commands;
}

TestWindow::TestWindow(Log& log, FakeMain& main) : log_(log) {
  OnCommand(uicore::kIdInitLocalMode, [this, &main] {
    log_.push_back("local mode");
    main.status = local_mode_status;
    // Only status 0 switches local mode on; with 129 the flag keeps its value.
    if (local_mode_status == 0) main.local = TRUE;
  });
  OnCommand(uicore::kIdPhoneChanged, [this] { log_.push_back("phone changed"); });
}

TestApp::TestApp(Log& log, uicore::UiPolicy policy)
    : C_CoreUiDllApp("01.00.00", "TEST", "AS", "TESTEN.DLL", policy) {
  auto main = std::make_unique<FakeMain>(log);
  // The plain pointer is taken before the move, which leaves the unique_ptr empty.
  main_ = main.get();
  m_pFnMain = std::move(main);
  window_ = new TestWindow(log, *main_);
  m_pMainWnd = window_;
}

void Fixture::SetUp() {
  plat::mod::register_program(&kTestProgram);
  register_classes();
  frame_commands().clear();
  frame_ = CreateWindow("UiTestFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                        nullptr);
  host_ = CreateWindow("UiTestHost", "UIWindow", WS_CHILD, 0, 0, 100, 100, frame_, nullptr, nullptr, nullptr);
}

TestApp& Fixture::start(uicore::UiPolicy policy) {
  policy.build_date = "Jan  1 2000";
  app_ = new TestApp(log_, policy);
  app_->SetInstance(plat::mod::program_instance());
  uicore::set_app(app_);
  app_->InitInstance();
  return *app_;
}

void Fixture::attach() { app_->CreateUIHandler(frame_, host_); }

void Fixture::TearDown() {
  delete app_;
  uicore::set_app(nullptr);
  app_ = nullptr;
  DestroyWindow(frame_);
  // Handles messages still queued, so none reaches the next test.
  plat::win::pump_waiting();
  plat::mod::register_program(nullptr);
}

}  // namespace uitest
