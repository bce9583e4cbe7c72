#include <rp258/main.h>

#include "classes/common.h"
#include "items/items.h"
#include "msg/requests.h"
#include "tune/tune.h"

#include <fncore/frame.h>
#include <fncore/state.h>

#include <plat/clock.h>

#include <cstring>
#include <string>

using namespace rp258;

inline namespace fncore_cb2 {

C_WPCIMAIN::C_WPCIMAIN() {
  // The connection opens later; its phone data is reached at each call.
}

BOOL C_WPCIMAIN::SETNORMALMODETOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (!SETSTATUS(w_normal_mode_enter(*p))) return FALSE;
  w_tune_defaults_set(*p);
  p->continuous_channel = is_gsm(*p) ? 60 : 187;
  char version[24] = {};
  C_CoreFnDllApp* app = GetFnApp();
  if (app && app->GetPhoneVersion(version, 19) != 0 && app->connection())
    SETSTATUS(app->connection()->GETSTATUS());
  return ISSTATUSOK();
}

BOOL C_WPCIMAIN::SETLOCALMODETOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (p) SETSTATUS(w_local_mode_set(*p, SELFTESTSOK() ? 259 : 256));
  // The phone settles in local mode, whatever the result.
  plat::clk::wait_us(3000000);
  return p && ISSTATUSOK();
}

BOOL C_WPCIMAIN::ISLOCALMODE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && p->phone_mode == kLocalMode;
}

WORD C_WPCIMAIN::GETCELLULARTYPE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p ? p->band : 0;
}

LPCSTR C_WPCIMAIN::GETPHONETYPESTRING() {
  static constexpr const char* kMarks[] = {"RPA-8", "RPB-8", "RPA-5", "RPB-5", "RPA-2", "RPB-2"};
  const char* found = "Unknown";
  for (const char* mark : kMarks)
    if (std::strstr(identity_text(), mark)) {
      found = mark;
      break;
    }
  fncore::copy_out(model_text(), 21, found);
  return model_text();
}

LPCSTR C_WPCIMAIN::GETCELLULARTYPESTRING() {
  const WORD band = GETCELLULARTYPE();
  return band == kGsm ? "GSM" : band == kPcn ? "PCN" : "Unknown";
}

WORD C_WPCIMAIN::GETPROJECT() { return m_nProject; }

BOOL C_WPCIMAIN::SETMINIMUMMODETOPHONE() {
  WORD answer = 0;
  if (!SETSTATUS(w_msg_minimum_mode_set(&answer))) return FALSE;
  return answer == 1 ? TRUE : SETSTATUS(fncore::pci::kWrongResponse);
}

BOOL C_WPCIMAIN::GETPHONEDATADUMP(LPSTR text) {
  std::string s = "\r\nPhone Data Dump:\r\n\r\nProject.........: KP381\r\nCellular Type...: ";
  const U_PHONE_DATA* p = phone_data();
  const WORD band = p ? p->band : 0;
  s += band == kGsm ? "GSM\r\n" : band == kPcn ? "PCN\r\n" : "Unknown\r\n";
  s += "Revision Level..: Phase 1\r\n";
  std::strcpy(text, s.c_str());
  return TRUE;
}

WORD C_WPCIMAIN::GETPHONETYPE() {
  static constexpr struct {
    const char* mark;
    WORD type;
  } kTypes[] = {{"RPA-8", 9},   {"RPB-8", 10},  {"RPB-5", 8}, {"RPA-5", 7}, {"RPB-2XN", 4},
                {"RPA-2XN", 5}, {"RPB-2EA", 6}, {"RPA-2", 2}, {"RPB-2", 3}};
  for (const auto& t : kTypes)
    if (std::strstr(identity_text(), t.mark)) return t.type;
  return 1;
}

BOOL C_WPCIMAIN::SELFTESTSOK() { return self_tests_ok(); }

// No type is bound until a phone's identity has been read.
BOOL C_WPCIMAIN::PHONETYPECHANGED() { return first_phone_type() != 0 && GETPHONETYPE() != first_phone_type(); }

}  // inline namespace fncore_cb2
