// Arbitrary bytes as the station's settings files, cut at each NUL into
// vardo.ini, ktx.ini and the Windows directory's system.ini: every reader
// of what they mean runs without crashing or writing past its buffers, the
// priority entries and product names and system types stay within their
// buffers, the station id within its 3 characters, and the machine is set up from
// system.ini (its COMnLine values opening simulated devices from "sim:"
// lines). Every message box is answered OK.
#include <app/configuration.h>
#include <app/ktx_ini.h>
#include <app/settings.h>

#include <plat/path.h>
#include <plat/pc.h>
#include <plat/window.h>
#include <vtest/env.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> parts(const std::uint8_t* data, std::size_t size, std::size_t n) {
  std::vector<std::string> out(n);
  std::size_t i = 0;
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == 0 && i + 1 < n) ++i;
    else out[i] += static_cast<char>(data[k]);
  }
  return out;
}

bool terminated(const char* s, std::size_t size) { return std::memchr(s, 0, size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vtest::Station station;
  static const bool set_up = [] {
    plat::path::set_program_dir(VARDO_BIN_DIR);  // where the simulated devices' library is
    plat::win::set_message_box_hook([](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    return true;
  }();
  (void)set_up;
  const std::vector<std::string> files = parts(data, size, 3);
  station.write("vardo.ini", files[0]);
  station.write("ktx.ini", files[1]);
  station.write("windows/system.ini", files[2]);
  plat::pc::reset();

  C_KtxIni ktx;
  for (int slot = 0; slot < 16; ++slot) {
    char entry[30];
    ktx.ReadPriorityEntry(slot, entry, sizeof entry);
    if (!terminated(entry, sizeof entry)) std::abort();
    ktx.GetPriorityBus(slot);
    ktx.GetPriorityPort(slot);
    ktx.GetPriorityUnit(slot);
    ktx.ReadPortBus(slot);
  }
  ktx.ReadProductFound();

  C_StationSettings settings;
  C_Configuration configuration;
  settings.ReadDirectories(configuration);
  settings.ReadFaultLogGroup(configuration);
  if (std::strlen(configuration.GetStationId()) > 3) std::abort();
  char code[3];
  settings.ReadLanguage(code);
  settings.IsSimulation();
  settings.IsPsnInHex();
  settings.ReadZ2BusPort();
  settings.ReadKwx6();
  settings.ReadRescanState();
  settings.ReadRescanPeriod();
  settings.ReadLockStaleMinutes();
  for (int slot = 0; slot < 8; ++slot) {
    int a, b, c;
    settings.ReadGpibEntry(slot, &a, &b, &c);
  }
  for (int n = 0; n < 8; ++n) {
    char info[128];
    settings.ReadModuleInfo(n, info, sizeof info);
  }
  for (int k = 0; k < 64; ++k) {
    const char* section = settings.NextProductSection();
    if (!section) break;
    char text[128], type[9];
    settings.ReadUserInterface(section, text, sizeof text);
    settings.ReadFunctionality(section, text, sizeof text);
    settings.ReadSystemType(section, type);
    if (!terminated(type, sizeof type)) std::abort();
    settings.ReadWarrantyPeriod(section, text, sizeof text);
    settings.ReadMaxTimeToRepair(section, text, sizeof text);
    int count = 0;
    for (auto p = settings.ReadProducts(section, &count); p; p = std::move(p->next)) {
      if (!terminated(p->name, sizeof p->name) || !terminated(p->system_type, sizeof p->system_type)) std::abort();
    }
  }

  plat::pc::configure_from_system_ini();
  for (int com = 1; com <= 4; ++com) {
    settings.ReadComBase(com);
    settings.ReadComIrq(com);
  }
  plat::pc::reset();
  return 0;
}
