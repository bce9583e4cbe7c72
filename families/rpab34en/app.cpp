#include "app.h"

#include <uicore/ini_file.h>

#include <fncore/state.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kComPorts = 4;
constexpr const char* kIrqDefaults[kComPorts] = {"4", "3", "4", "3"};
constexpr const char* kBaseDefaults[kComPorts] = {"03F8", "02F8", "03E8", "02E8"};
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
  if (port >= 1 && port <= kComPorts) {
    C_COREINIFILE system("SYSTEM.INI");
    const std::string n = std::to_string(port);
    const std::string irq_text =
        system.GETPROFILESTRING("386Enh", ("COM" + n + "Irq").c_str(), kIrqDefaults[port - 1]).substr(0, 31);
    const std::string base_text =
        system.GETPROFILESTRING("386Enh", ("COM" + n + "Base").c_str(), kBaseDefaults[port - 1]).substr(0, 31);
    irq = static_cast<WORD>(std::atoi(irq_text.c_str()));
    base = ParseHex("0x" + base_text);
  }
  Main().SETPORT(static_cast<WORD>(port), irq, base);
}
