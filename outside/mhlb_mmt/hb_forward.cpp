// A phone-bus driver with the 14 entry points of the phone bus, served by the
// one phone-bus driver of the process (HLB_MMT), which it loads at its start.
// Built as MHLB_MMT, and as KWX6, whose registration puts nothing on the bus
// and answers the short format.
#include <ktx/driver_if.h>

#include <plat/module.h>

#include <iterator>

namespace {

using namespace ktx::drv;

// Passes phone-bus calls on to another library through a table of function pointers. on_start
// loads that library and fills g_hb, the exported functions call through it with their arguments
// unchanged, and on_exit releases the library and clears the table. The exported functions do not
// test their pointer, so on_start must have succeeded before one that forwards is called, and none
// may be called after on_exit.
HINSTANCE g_hlb = nullptr;
HbEntries g_hb{};

// All or nothing: one entry that cannot be found frees the library and fails the start. g_hlb is
// set only after the last lookup, so on_exit does not free the library a second time.
BOOL on_start(HINSTANCE) {
  HINSTANCE h = LoadLibrary("HLB_MMT.DLL");
  if (IsLoadError(h)) return FALSE;
  // The struct is filled as a plain array of pointers, so its members must stand in the order of
  // kHbEntryNames. A swapped pair would still load, then call the wrong function.
  void** entries = reinterpret_cast<void**>(&g_hb);
  for (size_t i = 0; i < std::size(kHbEntryNames); ++i) {
    entries[i] = GetProcAddress(h, kHbEntryNames[i]);
    if (!entries[i]) {
      FreeLibrary(h);
      return FALSE;
    }
  }
  g_hlb = h;
  return TRUE;
}

void on_exit() {
  if (g_hlb) FreeLibrary(g_hlb);
  g_hlb = nullptr;
  g_hb = {};
}

WORD hb_init(void* s) { return g_hb.init(s); }
WORD hb_bit_rate_set(WORD code) { return g_hb.bit_rate_set(code); }
WORD hb_bit_rate_change_request(WORD code) { return g_hb.bit_rate_change_request(code); }
WORD hb_msg_to_target_send(void* f, WORD target) { return g_hb.msg_to_target_send(f, target); }
WORD hb_msg_to_target_as_unit_send(void* f, WORD target, WORD unit) {
  return g_hb.msg_to_target_as_unit_send(f, target, unit);
}
WORD hb_bit_rate_command_wait(WORD code, WORD s) { return g_hb.bit_rate_command_wait(code, s); }
WORD hb_msg_receive(void* b) { return g_hb.msg_receive(b); }
// With HB_SILENT_REGISTRATION defined, the answer is 0 whatever ms is, and the loaded driver is
// not asked.
WORD hb_registration(WORD ms) {
#ifdef HB_SILENT_REGISTRATION
  (void)ms;
  return 0;  // short format, nothing sent
#else
  return g_hb.registration(ms);
#endif
}
WORD hb_registration_ack_wait(WORD s) { return g_hb.registration_ack_wait(s); }
WORD hb_msg_send(void* f) { return g_hb.msg_send(f); }
WORD hb_bus_activity_check() { return g_hb.bus_activity_check(); }
WORD hb_exit() { return g_hb.exit(); }
WORD hb_spy_init(void* s) { return g_hb.spy_init(s); }
WORD hb_default_unit_number_set(WORD unit) { return g_hb.default_unit_number_set(unit); }

using plat::mod::entry_address;

const plat::mod::Export kExports[] = {
    {0, "_HB_INIT", entry_address(hb_init)},
    {0, "_HB_BIT_RATE_SET", entry_address(hb_bit_rate_set)},
    {0, "_HB_BIT_RATE_CHANGE_REQUEST", entry_address(hb_bit_rate_change_request)},
    {0, "_HB_MSG_TO_TARGET_SEND", entry_address(hb_msg_to_target_send)},
    {0, "_HB_MSG_TO_TARGET_AS_UNIT_SEND", entry_address(hb_msg_to_target_as_unit_send)},
    {0, "_HB_BIT_RATE_COMMAND_WAIT", entry_address(hb_bit_rate_command_wait)},
    {0, "_HB_MSG_RECEIVE", entry_address(hb_msg_receive)},
    {0, "_HB_REGISTRATION", entry_address(hb_registration)},
    {0, "_HB_REGISTRATION_ACK_WAIT", entry_address(hb_registration_ack_wait)},
    {0, "_HB_MSG_SEND", entry_address(hb_msg_send)},
    {0, "_HB_BUS_ACTIVITY_CHECK", entry_address(hb_bus_activity_check)},
    {0, "_HB_EXIT", entry_address(hb_exit)},
    {0, "_HB_SPY_INIT", entry_address(hb_spy_init)},
    {0, "_HB_DEFAULT_UNIT_NUMBER_SET", entry_address(hb_default_unit_number_set)},
};
// Compares the counts only; a misspelt or misplaced name still compiles.
static_assert(std::size(kExports) == std::size(kHbEntryNames));

}  // namespace

VARDO_MODULE(kExports, on_start, on_exit)
