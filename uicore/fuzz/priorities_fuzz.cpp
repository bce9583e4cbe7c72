// Arbitrary bytes as KTX.INI and the Windows directory's SYSTEM.INI (cut at
// the first NUL) read by a library's start-up: the bus slots its priorities
// give the main object are the first slots in order, each with a bus type,
// a port and a bus of 1 to 65535, and each slot's port takes its IRQ and
// base from SYSTEM.INI without reading past anything. A box that says a
// value is unusable is answered OK.
#include <uicore/app.h>
#include <uicore/control.h>

#include <plat/window.h>
#include <vtest/env.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

class Main : public uicore::FnMain {
 public:
  bool PhoneIdentified() override { return false; }
  WORD Status() override { return 0; }
  WORD StatusIndex() override { return 11000; }
  BOOL IsLocalMode() override { return FALSE; }
  LPCSTR Designator() override { return ""; }
  LPCSTR Psn() override { return ""; }
  void SetConnection(WORD slot, WORD type) override { connections[slot] = type; }
  WORD GetConnection(WORD slot) override { return connections.count(slot) ? connections[slot] : 0; }
  void SetPort(WORD port, WORD irq, WORD base, WORD slot) override { ports[slot] = {port, irq, base}; }
  void SetBoxBus(WORD slot, WORD bus) override { buses[slot] = bus; }
  void SetProductFound(WORD) override {}

  std::map<WORD, WORD> connections, buses;
  std::map<WORD, std::tuple<WORD, WORD, WORD>> ports;
};

class App : public C_CoreUiDllApp {
 public:
  App() : C_CoreUiDllApp("01.00.00", "TEST", "AS", "TESTEN.DLL", uicore::UiPolicy{}) {
    auto main = std::make_unique<Main>();
    main_ = main.get();
    m_pFnMain = std::move(main);
  }
  Main& main() { return *main_; }

 private:
  Main* main_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vtest::Station station;
  static const bool set_up = [] {
    plat::win::set_message_box_hook([](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    return true;
  }();
  (void)set_up;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  station.write("KTX.INI", bytes.substr(0, nul));
  station.write("windows/system.ini", nul == std::string::npos ? "" : bytes.substr(nul + 1));
  App app;
  app.InitInstance();
  const Main& m = app.main();
  for (const auto& [slot, type] : m.connections) {
    if (type == 0 || !m.buses.count(slot) || m.buses.at(slot) == 0 || !m.ports.count(slot) ||
        std::get<0>(m.ports.at(slot)) == 0)
      std::abort();
  }
  for (const auto& [slot, port] : m.ports)
    if (!m.connections.count(slot)) std::abort();
  C_CoreUiDllApp::ParseHex(bytes.substr(0, nul));
  return 0;
}
