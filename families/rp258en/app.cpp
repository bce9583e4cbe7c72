#include "app.h"

#include "resource.h"

#include <uicore/control.h>

#include <fncore/state.h>

namespace {

constexpr uicore::UiPolicy kPolicy{.ktx_priority = false,
                                   .phone_bus_port = true,
                                   .tx_power_tunes_on_every_selection = true,
                                   .build_date = "Dec 13 1996"};

}  // namespace

namespace rp258en {

C_WUiDllApp& app() { return *static_cast<C_WUiDllApp*>(GetUiApp()); }
C_WUiDllWin* window() { return static_cast<C_WUiDllWin*>(GetUiWnd()); }

// RP258 exports the KP381 set only so far; the KP270 project's classes
// answer here through the main object's project question once they exist.
ClassSet class_set() { return ClassSet::Kp381; }

}  // namespace rp258en

C_WUiDllApp::C_WUiDllApp() : C_CoreUiDllApp("2.00", "RP-2/5/8", "Service", "RP258EN.DLL", kPolicy) {
  m_pFnMain = std::make_unique<uicore::PhoneBusMainOf<C_270PCIMAIN>>(new C_270PCIMAIN);
  m_pMainWnd = new C_WUiDllWin;
}

C_WUiDllApp::~C_WUiDllApp() { DeleteObjects(); }

C_270PCIMAIN& C_WUiDllApp::Main() const {
  return *static_cast<uicore::PhoneBusMainOf<C_270PCIMAIN>*>(FnMain())->get();
}
