// TV_MMT.so: the bus-box driver's export table.
#include "tv_driver.h"

#include <plat/module.h>

namespace {

using namespace travix;

// The casts erase each function's type, so the compiler cannot catch a changed parameter list or
// return type; callers that import by name or number must be kept in step. Ordinals are explicit
// and skip 6, so row position does not give the number.
const plat::mod::Export kExports[] = {
    {1, "WEP", reinterpret_cast<void*>(&tv_wep)},
    {2, "_TV_EXIT", reinterpret_cast<void*>(&tv_exit)},
    {3, "_TV_INIT", reinterpret_cast<void*>(&tv_init)},
    {4, "_TV_REGISTRATION", reinterpret_cast<void*>(&tv_registration)},
    {5, "_TV_MSG_SEND", reinterpret_cast<void*>(&tv_msg_send)},
    {7, "_TV_RETURN_VERSION_ID", reinterpret_cast<void*>(&tv_return_version_id)},
    {8, "_TV_UART_16550A_IN_USE_CHECK", reinterpret_cast<void*>(&tv_uart_16550a_in_use_check)},
    {9, "_TV_MSG_RECEIVE", reinterpret_cast<void*>(&tv_msg_receive)},
};

BOOL tv_module_init(HINSTANCE) { return TRUE; }

}  // namespace

VARDO_MODULE(kExports, tv_module_init, travix::tv_exit_cleanup)
