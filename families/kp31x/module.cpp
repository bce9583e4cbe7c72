// KP31X.so: the module description. The entry points by ordinal (and by
// name); DLLINTERFACEVERSION is looked up by name.
#include "frame/frame.h"

#include <plat/module.h>

namespace {

const plat::mod::Export kExports[] = {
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

}  // namespace

VARDO_MODULE(kExports, kp31x::frame::module_init, kp31x::frame::module_exit)
