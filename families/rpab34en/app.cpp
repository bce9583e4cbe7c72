#include "app.h"

#include <uicore/ini_file.h>

#include <fncore/state.h>

#include <string>

namespace {

constexpr WORD kCellularGsm = 8;

// RPAB34's main object on the phone bus, as the framework drives it.
using MainObject = uicore::PhoneBusMainOf<C_RQPCIMAIN>;

}  // namespace

namespace rpab34en {

C_RQUiDllApp& app() { return *static_cast<C_RQUiDllApp*>(GetUiApp()); }
C_RQUiDllWin* window() { return static_cast<C_RQUiDllWin*>(GetUiWnd()); }

WORD project() { return app().Main().GETPROJECT(); }
WORD revision() { return kTraits.revision_level ? app().Main().GETREVISIONLEV() : 0; }
bool lcd_phone() { return project_policy(project()).lcd; }
bool gsm() { return app().Main().GETCELLULARTYPE() == kCellularGsm; }

std::string section_name(const char* designator) {
  std::string out;
  for (const char* p = designator; p && *p; ++p) {
    const char c = *p;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-';
    out.push_back(ok ? c : '_');
  }
  return out;
}

std::string phone_section(const char* suffix) {
  return section_name(app().Main().GETPHONEDESIGNATOR()) + suffix;
}

}  // namespace rpab34en

C_RQUiDllApp::C_RQUiDllApp()
    : C_CoreUiDllApp(rpab34en::kTraits.version, rpab34en::kTraits.model, rpab34en::kTraits.access,
                     rpab34en::kTraits.file_name,
                     uicore::UiPolicy{.ktx_priority = false, .build_date = rpab34en::kTraits.build_date}) {
  m_pFnMain = std::make_unique<MainObject>();
  m_pMainWnd = new C_RQUiDllWin;
  SetRequiredMenuId(5);
}

C_RQUiDllApp::~C_RQUiDllApp() { DeleteObjects(); }

C_RQPCIMAIN& C_RQUiDllApp::Main() const { return *static_cast<MainObject*>(FnMain())->get(); }

void C_RQUiDllApp::ReadBusSettings() {
  const int port = C_COREINIFILE(ProfileName().c_str()).GETPROFILEINT("Z2BUS", "Port", 1);
  // A port outside COM1 to COM4 has no IRQ or base to read; the main
  // object refuses it and keeps its defaults.
  WORD irq = 0, base = 0;
  ReadComPort(port, &irq, &base, 31);  // each value a text of at most 31 characters
  Main().SETPORT(static_cast<WORD>(port), irq, base);
}
