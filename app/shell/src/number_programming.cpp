// The frame's number-programming commands: the outside module is loaded for
// the length of one command and called with the frame, the language and,
// with the phone, the resource module and the functionality library.
#include <app/application.h>

#include "cursors.h"

#include <app/swiftar_module.h>
#include <app/trace.h>

#include <plat/resource.h>
#include <plat/window.h>

namespace {

constexpr UINT kCmPhoneClose = 0xE011;
constexpr UINT kCmSwiftar = 0xE050;
constexpr UINT kCmConfigSwiftar = 0xE051;
constexpr UINT kCmSwiftarPhone = 0xEE00;
constexpr UINT kStringNumberProgramming = 93;
constexpr UINT kStringNumberProgrammingSetup = 94;


}  // namespace

void MainFrame::RegisterNumberProgramming() {
  OnCommand(kCmSwiftar, [this] { CmSwiftar(); });
  OnCommand(kCmSwiftarPhone, [this] { CmSwiftarPhone(); });
  OnCommand(kCmConfigSwiftar, [this] { CmConfigSwiftar(); });
}

void MainFrame::SetSwiftarPhoneType(const char* type) {
  if (swiftar_) swiftar_->SetPhoneType(type);
}

void MainFrame::RunSwiftar(UINT status_id, const std::function<void(C_SwiftarModule&)>& call) {
  char status[50] = {};
  LoadString(app_.GetCommonModule(), status_id, status, sizeof status);
  app_.SetStatusText(status);
  app::WaitCursor();
  C_SwiftarModule module;
  swiftar_ = &module;
  if (module.Bind()) {
    app::ArrowCursor();
    call(module);
    app::WaitCursor();
  }
  swiftar_ = nullptr;
  app_.SetStatusText(nullptr);
  app::ArrowCursor();
}

void MainFrame::CmSwiftar() {
  DebugTrace("SWIFTAR");
  if (app_.IsPhoneLoaded()) {
    // Without the phone: close it first. Only when the pair really went away
    // does the command come again; otherwise (simulation keeps the pair) it
    // runs now without the phone, so the two commands never call each other
    // for ever.
    SendMessage(GetHandle(), WM_COMMAND, kCmPhoneClose, 0);
    if (!app_.IsPhoneLoaded()) {
      PostMessage(GetHandle(), WM_COMMAND, kCmSwiftar, 0);
      return;
    }
  }
  DebugTrace("No Phone");
  RunSwiftar(kStringNumberProgramming,
             [this](C_SwiftarModule& m) { m.RunWithoutPhone(GetHandle(), app_.GetLanguageCode()); });
}

void MainFrame::CmSwiftarPhone() {
  DebugTrace("SWIFTAR Phone");
  if (!app_.IsPhoneLoaded()) return;
  RunSwiftar(kStringNumberProgramming, [this](C_SwiftarModule& m) {
    m.RunWithPhone(GetHandle(), app_.GetLanguageCode(), app_.GetCommonModule(),
                   app_.GetPhoneInterface() ? app_.GetPhoneInterface()->GetFNModule() : nullptr);
  });
}

void MainFrame::CmConfigSwiftar() {
  DebugTrace("MainFrame::CM_CONFIG_SWIFTAR\n");
  RunSwiftar(kStringNumberProgrammingSetup, [this](C_SwiftarModule& m) {
    m.Configure(GetHandle(), app_.GetLanguageCode(), app_.GetCommonModule());
  });
}
