#include "app.h"

#include <kp31x/entry.h>

namespace {

constexpr WORD kInterfaceVersion = 63;

}  // namespace

namespace kp31xen {

C_31XUiDllApp& app() { return *static_cast<C_31XUiDllApp*>(GetUiApp()); }
C_31XUiDllWin* window() { return static_cast<C_31XUiDllWin*>(GetUiWnd()); }

bool rf_section(std::string* section) {
  C_31XPCIMAIN& main = app().Main();
  // The designator comes from the phone: its form safe for a section name.
  *section = std::string(main.GETPHONEDESIGNATORNAME()) + "RF";
  if (std::string(main.GETPHONEDESIGNATOR()) != kDualBand) return true;
  // The local-mode start of the first initialisation comes before the
  // initialisation makes the band object: it is made here then.
  const WORD code = window() ? window()->BandObject().GETBAND() : 0;
  if (code == kBandGsm) *section += "GSM";
  else if (code == kBandPcn) *section += "PCN";
  else return false;
  return true;
}

}  // namespace kp31xen

C_31XUiDllApp::C_31XUiDllApp()
    : C_CoreUiDllApp("01.75.50", "RTAB-5", "AS", "RTAB5EN.DLL", uicore::UiPolicy{.build_date = "Mar  9 1998"}) {
  m_pFnMain = std::make_unique<uicore::FnMainOf<C_COREPCIMAIN>>(new C_31XPCIMAIN);
  m_pMainWnd = new C_31XUiDllWin;
}

C_31XUiDllApp::~C_31XUiDllApp() { DeleteObjects(); }

WORD C_31XUiDllApp::DllInterfaceVersion() { return kInterfaceVersion; }

C_31XPCIMAIN& C_31XUiDllApp::Main() const {
  return *static_cast<C_31XPCIMAIN*>(static_cast<uicore::FnMainOf<C_COREPCIMAIN>*>(FnMain())->get());
}

void C_31XUiDllApp::HandWindowToFn(C_CoreUiDllWin* window) { SETUIWINDOW(window); }
