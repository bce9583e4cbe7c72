// The COM ports' settings from the Windows directory's system.ini [386Enh]:
// COMnBase, COMnIrq and COMnLine for COM1-COM4, read by one rule for the
// machine and for everyone who asks about a port.
#include <plat/path.h>
#include <plat/pc.h>
#include <plat/profile.h>
#include <plat/window.h>

#include "machine.h"
#include "uart.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace plat::pc {
namespace {

constexpr const char* kFile = "SYSTEM.INI";
constexpr const char* kSection = "386Enh";

std::string key_of(int com, const char* what) { return "COM" + std::to_string(com) + what; }

// The value's text, or "" when the key is missing. Values longer than any
// usable one are read whole so that they are refused rather than cut short.
std::string setting(const std::string& key) {
  char buf[512] = {};
  GetPrivateProfileString(kSection, key.c_str(), "", buf, sizeof buf, kFile);
  return buf;
}

// "3F8", "3F8h" or "0x3F8"; 0 is a port that is not there. false when it is
// no hexadecimal number of a port.
bool parse_base(std::string s, WORD* base) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2);
  else if (!s.empty() && (s.back() == 'h' || s.back() == 'H')) s.pop_back();
  if (s.empty() || s.size() > 4) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 16);
  if (*end || s[0] == '-' || s[0] == '+' || v > 0xFFF8) return false;
  *base = static_cast<WORD>(v);
  return true;
}

// 1-15; -1 (the documented way to switch a port's interrupt off) and 0 (the
// timer's line, which no port can use) both give a port without one.
bool parse_irq(const std::string& s, int* irq) {
  if (s.empty() || s.size() > 3) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end || s[0] == '+' || v < -1 || v > 15) return false;
  *irq = v <= 0 ? -1 : static_cast<int>(v);
  return true;
}

// What has been said already, so that each unusable value is said once
// however often the port is asked about: the file, the key and the value.
std::set<std::string>& said() {
  static std::set<std::string> s;
  return s;
}

void say_once(const std::string& key, const std::string& value, const std::string& text) {
  const std::string file = plat::path::to_host(plat::path::windows_dir() + "/system.ini");
  if (!said().insert(file + "\n" + key + "\n" + value).second) return;
  MessageBox(nullptr, text.c_str(), "system.ini", MB_OK | MB_ICONEXCLAMATION);
}

std::string hex(WORD v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

// The port's base address (its default when the key is missing or its value
// unusable, which is said).
WORD base_of(int com) {
  WORD base = detail::kDefaultBase[com - 1];
  const std::string key = key_of(com, "Base");
  const std::string text = setting(key);
  if (!text.empty() && !parse_base(text, &base)) {
    say_once(key, text,
             "[386Enh] " + key + "=" + text + " is no port address (hexadecimal, at most FFF8); " + hex(base) +
                 " is used.");
  }
  return base;
}

// A port given an address whose eight registers fall on those of a
// lower-numbered port would never be reached (the lower one answers): it is
// left without a port, and both keys are named. (A port that only keeps its
// default is left as it was.)
WORD checked_base(int com) {
  const WORD base = base_of(com);
  if (!base || setting(key_of(com, "Base")).empty()) return base;
  for (int lower = 1; lower < com; ++lower) {
    const WORD other = base_of(lower);
    if (!other || (static_cast<WORD>(base - other) >= 8 && static_cast<WORD>(other - base) >= 8)) continue;
    const std::string key = key_of(com, "Base"), other_key = key_of(lower, "Base");
    say_once(key, hex(base) + "\n" + other_key + "\n" + hex(other),
             "[386Enh] " + key + "=" + hex(base) + " gives COM" + std::to_string(com) + " the port addresses of COM" +
                 std::to_string(lower) + " (" + other_key +
                 "=" + hex(other) + (setting(other_key).empty() ? ", the default" : "") + "); COM" +
                 std::to_string(com) + " is not used.");
    return 0;
  }
  return base;
}

}  // namespace

namespace detail {
void forget_said_settings() { said().clear(); }
}  // namespace detail

ComSettings com_settings(int com) {
  ComSettings s;
  if (com < 1 || com > 4) return s;
  s.base = checked_base(com);
  s.irq = detail::kDefaultIrq[com - 1];
  const std::string irq_key = key_of(com, "Irq");
  const std::string irq_text = setting(irq_key);
  if (!irq_text.empty() && !parse_irq(irq_text, &s.irq)) {
    say_once(irq_key, irq_text,
             "[386Enh] " + irq_key + "=" + irq_text + " is no interrupt line (-1 to 15); " +
                 std::to_string(s.irq) + " is used.");
  }
  s.line = setting(key_of(com, "Line"));
  return s;
}

void configure_from_system_ini() {
  for (int com = 1; com <= 4; ++com) {
    const ComSettings s = com_settings(com);
    const Uart* old = detail::com_uart(com);
    set_com_port(com, s.base, s.irq, old ? old->model() : UartModel::U16550A);
    if (!s.base) continue;
    std::string error;
    if (!connect_line(com, s.line, &error)) {
      const std::string key = key_of(com, "Line");
      say_once(key, s.line, "[386Enh] " + key + "=" + s.line + " cannot be opened: " + error + ".");
    }
  }
}

}  // namespace plat::pc
