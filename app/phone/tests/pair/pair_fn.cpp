// The functionality library of the test pair: the entry points of a family's
// functionality library with the answers PAIRTEST.INI gives.
#include "pair_script.h"

#include <app/phone_dll.h>

#include <plat/text.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// Lookups use only the "FN" section until init gives the script its file stem; after that the
// section named like the file wins.
pairtest::Script script("FN");
// Only its address matters: a non-null handle that owns nothing, so DESTROYFNHANDLER has nothing
// to release.
int handler_object;          // what CREATEFNHANDLER hands out
void* ui_window = nullptr;   // the first non-null SETUIWINDOW

// "Create=0" makes the creation fail with null; the key is read at the call, so a test can set it
// after the load.
void* CREATEFNHANDLER(HWND, HWND) {
  script.Log("CREATEFNHANDLER");
  return script.GetInt("Create", 1) ? &handler_object : nullptr;
}

WORD DESTROYFNHANDLER() {
  script.Log("DESTROYFNHANDLER");
  return 1;
}

WORD SETUIWINDOW(void* window) {
  script.Log(window ? "SETUIWINDOW" : "SETUIWINDOW null");
  if (!ui_window) ui_window = window;
  return 0;
}

void READFNDLLDESCRIPTION(LPSTR buffer, WORD length) {
  pairtest::copy_padded(buffer, length,
                        script.GetText("Description", script.Stem() + " Functionality Interface DLL|Version 01.00"));
}

void READFNDLLVERSION(LPSTR buffer, WORD length) { pairtest::copy_padded(buffer, length, "01.00"); }

std::string psn() { return script.Get("PSN", "12345678"); }

// Answers 1 when the caller's number differs from the scripted one: with the default, "12345678"
// gives 0 and any other text gives 1.
BYTE PHONECHANGED(LPCSTR caller_psn) {
  script.Log(std::string("PHONECHANGED ") + caller_psn);
  return psn() != caller_psn ? 1 : 0;
}

WORD GETPHONEVERSION(LPSTR buffer, WORD length) {
  script.Log("GETPHONEVERSION");
  const WORD status = static_cast<WORD>(script.GetInt("Status", 0));
  // A scripted failure returns before the buffer is written, so the caller's text stays as it was.
  if (status != 0) return status;
  const std::string type = script.Get("Type", "RTA-5");
  // With the defaults the caller gets four lines: "V 01.00", "01-01-98", "RTA-5" and "TEST", since
  // GetText turns each '|' into a line feed.
  pairtest::copy_padded(buffer, length, script.GetText("Version", "V 01.00|01-01-98|" + type + "|TEST"));
  return 0;
}

// Field by field: a bounded copy and a zero at the field's last position.
template <std::size_t N>
void put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  // At most N - 1 characters are copied, so the last zero of the memset survives and a longer text
  // is cut.
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

WORD READFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record) {
  script.Log("READFAULTLOGDATA");
  const WORD result = static_cast<WORD>(script.GetInt("FaultLogResult", 0));
  if (result != 0) return result;
  put(record->product_code, script.Get("ProductCode", "0500123"));
  put(record->hardware_version, script.Get("Hardware", "1234"));
  put(record->serial_number, script.Get("Serial", "123456789012345"));
  put(record->psn, psn());
  put(record->software_version, script.Get("Software", "V 01.00 RTA"));
  put(record->order_number, script.Get("OrderNumber", "0700123"));
  put(record->warranty_1, script.Get("Warranty1", "0198"));
  put(record->warranty_3, script.Get("Warranty3", "0199"));
  put(record->warranty_2, script.Get("Warranty2", "0200"));
  return 0;
}

// Returns 3 at the first of the 15 characters that is no digit; a shorter serial number from put
// fails too, because its zero fill is not a digit.
WORD VALIDATEFAULTLOGDATA(FAULT_LOG_PHONE_DATA* record) {
  for (int i = 0; i < 15; ++i) {
    // The cast keeps characters above 127 from reaching isdigit as negative values, for which it
    // is undefined.
    if (!std::isdigit(static_cast<unsigned char>(record->serial_number[i]))) return 3;
  }
  return 0;
}

WORD DLLINTERFACEVERSION() { return static_cast<WORD>(script.GetInt("Interface", 63)); }

// Stays unchanged, so that prepare_exports can restore entries an earlier load had stripped.
const plat::mod::Export kPristine[] = {
    {3, "CREATEFNHANDLER", reinterpret_cast<void*>(CREATEFNHANDLER)},
    {4, "DESTROYFNHANDLER", reinterpret_cast<void*>(DESTROYFNHANDLER)},
    {5, "SETUIWINDOW", reinterpret_cast<void*>(SETUIWINDOW)},
    {6, "READFNDLLDESCRIPTION", reinterpret_cast<void*>(READFNDLLDESCRIPTION)},
    {7, "READFNDLLVERSION", reinterpret_cast<void*>(READFNDLLVERSION)},
    {9, "READFAULTLOGDATA", reinterpret_cast<void*>(READFAULTLOGDATA)},
    {10, "VALIDATEFAULTLOGDATA", reinterpret_cast<void*>(VALIDATEFAULTLOGDATA)},
    {11, "PHONECHANGED", reinterpret_cast<void*>(PHONECHANGED)},
    {12, "GETPHONEVERSION", reinterpret_cast<void*>(GETPHONEVERSION)},
    {414, "DLLINTERFACEVERSION", reinterpret_cast<void*>(DLLINTERFACEVERSION)},
};
plat::mod::Export kExports[std::size(kPristine)];

BOOL init(HINSTANCE self) {
  // Has to come first: the export keys and the log lines below both use the stem it sets.
  script.SetSelf(self);
  ui_window = nullptr;
  pairtest::prepare_exports(kExports, kPristine, script);
  script.Log("LOAD");
  return TRUE;
}

void on_exit() { script.Log("FREE"); }

}  // namespace

VARDO_MODULE(kExports, init, on_exit)
