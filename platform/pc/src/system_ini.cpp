// The machine's set-up from the Windows directory's system.ini [386Enh]:
// COMnBase (hex), COMnIrq and COMnLine for COM1-COM4.
#include <plat/pc.h>
#include <plat/profile.h>

#include "uart.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat::pc {
namespace {


std::string setting(int com, const char* what) {
  char key[16];
  std::snprintf(key, sizeof key, "COM%d%s", com, what);
  char buf[512] = {};
  GetPrivateProfileString("386Enh", key, "", buf, sizeof buf, "SYSTEM.INI");
  return buf;
}

// "3F8", "3F8h" or "0x3F8"; false when it is no hex number of a port.
bool parse_base(std::string s, WORD* base) {
  if (!s.empty() && (s.back() == 'h' || s.back() == 'H')) s.pop_back();
  if (s.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 16);
  if (*end || v > 0xFFF8) return false;
  *base = static_cast<WORD>(v);
  return true;
}

// 0-15, or -1 for a port without interrupt line.
bool parse_irq(const std::string& s, int* irq) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end || v < -1 || v > 15) return false;
  *irq = static_cast<int>(v);
  return true;
}

}  // namespace

void configure_from_system_ini() {
  for (int com = 1; com <= 4; ++com) {
    WORD base = detail::kDefaultBase[com - 1];
    int irq = detail::kDefaultIrq[com - 1];
    const std::string base_text = setting(com, "Base");
    const std::string irq_text = setting(com, "Irq");
    if (!base_text.empty() && !parse_base(base_text, &base)) {
      std::fprintf(stderr, "COM%dBase=%s is no port address; using %X\n", com, base_text.c_str(), base);
    }
    if (!irq_text.empty() && !parse_irq(irq_text, &irq)) {
      std::fprintf(stderr, "COM%dIrq=%s is no interrupt line; using %d\n", com, irq_text.c_str(), irq);
    }
    const Uart* old = detail::com_uart(com);
    set_com_port(com, base, irq, old ? old->model() : UartModel::U16550A);
    const std::string line = setting(com, "Line");
    if (base) connect_line(com, line);
  }
}

}  // namespace plat::pc
