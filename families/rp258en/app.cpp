#include "app.h"

#include "resource.h"

#include <uicore/control.h>

#include <fncore/state.h>

#include <plat/module.h>

namespace {

constexpr uicore::UiPolicy kPolicy{.ktx_priority = false,
                                   .phone_bus_port = true,
                                   .tx_power_tunes_on_every_selection = true,
                                   .build_date = "Dec 13 1996"};

}  // namespace

namespace rp258en {

C_WUiDllApp& app() { return *static_cast<C_WUiDllApp*>(GetUiApp()); }
C_WUiDllWin* window() { return static_cast<C_WUiDllWin*>(GetUiWnd()); }

// The question reads the phone type of the identity text the main object
// holds; it does not read it from the phone again.
ClassSet class_set() { return C_270PCIMAIN::ISKP381(0) ? ClassSet::Kp381 : ClassSet::Kp270; }

C_270PCI* engine() { return &app().Main().ENGINE(); }

}  // namespace rp258en

C_WUiDllApp::C_WUiDllApp() : C_CoreUiDllApp("2.00", "RP-2/5/8", "Service", "RP258EN.DLL", kPolicy) {
  m_pFnMain = std::make_unique<uicore::PhoneBusMainOf<C_270PCIMAIN>>();
  m_pMainWnd = new C_WUiDllWin;
}

C_WUiDllApp::~C_WUiDllApp() { DeleteObjects(); }

C_270PCIMAIN& C_WUiDllApp::Main() const {
  return *static_cast<uicore::PhoneBusMainOf<C_270PCIMAIN>*>(FnMain())->get();
}

void C_WUiDllApp::HandWindowToFn(C_CoreUiDllWin* window) {
  // Bound by name in RP258, which this library links and so has loaded; it
  // takes the window object as the platform's window.
  using SetUiWindow = WORD (*)(void*);
  HINSTANCE fn = GetModuleHandle("RP258.DLL");
  auto set = fn ? reinterpret_cast<SetUiWindow>(GetProcAddress(fn, "SETUIWINDOW")) : nullptr;
  if (set) set(static_cast<plat::fw::Window*>(window));
}
