// HLB_MMT.so: the phone-bus driver's export table.
#include "hb_driver.h"

#include <plat/module.h>

namespace {

// One token gives both the exported string and the address, so the two cannot disagree, and a name
// the headers do not declare fails to compile.
#define HB_EXPORT(name) {0, #name, reinterpret_cast<void*>(&name)}

const plat::mod::Export kExports[] = {
    HB_EXPORT(_HB_RS_PORT_NUMBER_SET),
    HB_EXPORT(_HB_DEFAULT_UNIT_NUMBER_SET),
    HB_EXPORT(_HB_BIT_RATE_SET),
    HB_EXPORT(_HB_INIT),
    HB_EXPORT(_HB_SPY_INIT),
    HB_EXPORT(_HB_REGISTRATION),
    HB_EXPORT(_HB_REGISTRATION_ACK_WAIT),
    HB_EXPORT(_HB_BIT_RATE_CHANGE_REQUEST),
    HB_EXPORT(_HB_BIT_RATE_COMMAND_WAIT),
    HB_EXPORT(_HB_MSG_SEND),
    HB_EXPORT(_HB_MSG_TO_TARGET_SEND),
    HB_EXPORT(_HB_MSG_TO_TARGET_AS_UNIT_SEND),
    HB_EXPORT(_HB_MSG_RECEIVE),
    HB_EXPORT(_HB_BUS_ACTIVITY_CHECK),
    HB_EXPORT(_HB_EXIT),
    HB_EXPORT(_HB_RETURN_VERSION_ID),
    HB_EXPORT(_HB_UNIT_ENABLE),
    HB_EXPORT(_HB_UNIT_DISABLE),
    HB_EXPORT(_HB_TARGET_ENABLE),
    HB_EXPORT(_HB_TARGET_DISABLE),
};

#undef HB_EXPORT

// Reports success without doing any set-up, so this hook never refuses a load.
BOOL hb_module_init(HINSTANCE) { return TRUE; }

}  // namespace

// The clean-up is handed over here because a program may end without calling _HB_EXIT.
VARDO_MODULE(kExports, hb_module_init, zbus::hb_exit_cleanup)
