#include <app/application.h>

#include <app/trace.h>

#include <plat/window.h>

namespace {
constexpr UINT kCmLogin = 0xE031;
}

MainFrame::MainFrame(vardoApp& app, const char* title, HWND client, bool login_at_start)
    : app_(app), login_at_start_(login_at_start) {
  if (!Create(kClassName, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 600, nullptr)) {
    throw FrameworkError("cannot create the main frame");
  }
  // The client window becomes the frame's child and fills its client area.
  SetParent(client, GetHandle());
  SetClientWindow(client);
  ShowWindow(client, SW_SHOW);
  // The timer runs on the frame; its work is the application's.
  OnMessage(WM_TIMER, [this](WPARAM, LPARAM) {
    app_.EvTimer();
    return DefaultProcessing();
  });
  RegisterNumberProgramming();
  SetupWindow();
}

MainFrame::~MainFrame() = default;

void MainFrame::SetupWindow() {
  if (login_at_start_) PostMessage(GetHandle(), WM_COMMAND, kCmLogin, 0);
}

void MainFrame::PollFaultLog() { DebugTrace("MainFrame::PollFaultLog\n"); }

LRESULT MainFrame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    // The menu goes with the frame.
    AssignMenu(nullptr);
  }
  return DecoratedFrame::WindowProc(message, wparam, lparam);
}
