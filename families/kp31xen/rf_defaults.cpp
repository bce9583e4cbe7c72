/*
 * Holds the table that ties each stored RF default to the calls that read it from the RF object
 * and set it there. Code walking the rows needs no knowledge of a particular setting: the getter
 * yields an int for storing, and the setter casts a stored int back where the RF object takes a
 * narrower type.
 */
#include "rf_defaults.h"

namespace kp31xen {

// Afc alone is dual-band only. Its getter goes through short so that the sign survives: a word of
// 0xFFFF is read as -1, and the setter's cast turns -1 back into 0xFFFF.
const RfDefault kRfDefaults[kRfDefaultCount] = {
    {"Channel", false, true, [](C_31XPCIRF& r) { return static_cast<int>(r.GETCHANNEL()); },
     [](C_31XPCIRF& r, int v) { r.SETCHANNEL(static_cast<WORD>(v)); }},
    {"ContModeChannel", false, true, [](C_31XPCIRF& r) { return static_cast<int>(r.GETCONTMODECHANNEL()); },
     [](C_31XPCIRF& r, int v) { r.SETCONTMODECHANNEL(static_cast<WORD>(v)); }},
    {"MonitoringChannel", false, true, [](C_31XPCIRF& r) { return static_cast<int>(r.GETMONITORINGCHANNEL()); },
     [](C_31XPCIRF& r, int v) { r.SETMONITORINGCHANNEL(static_cast<WORD>(v)); }},
    {"AGC", false, true, [](C_31XPCIRF& r) { return static_cast<int>(r.GETAGCDBVALUE()); },
     [](C_31XPCIRF& r, int v) { r.SETAGCDBVALUE(static_cast<short>(v)); }},
    {"AGCAbsolute", false, false, [](C_31XPCIRF& r) { return static_cast<int>(r.GETAGCABSVALUE()); },
     [](C_31XPCIRF& r, int v) { r.SETAGCABSVALUE(static_cast<WORD>(v)); }},
    {"FrontEnd", false, false, [](C_31XPCIRF& r) { return static_cast<int>(r.GETAGCFRONTEND()); },
     [](C_31XPCIRF& r, int v) { r.SETAGCFRONTEND(v); }},
    {"Afc", true, false, [](C_31XPCIRF& r) { return static_cast<int>(static_cast<short>(r.GETAFCVALUE())); },
     [](C_31XPCIRF& r, int v) { r.SETAFCVALUE(static_cast<WORD>(v)); }},
    {"DataType", false, true, [](C_31XPCIRF& r) { return static_cast<int>(r.GETTXDATATYPE()); },
     [](C_31XPCIRF& r, int v) { r.SETTXDATATYPE(static_cast<WORD>(v)); }},
    {"PowerLevel", false, true, [](C_31XPCIRF& r) { return static_cast<int>(r.GETTXPOWERLEVEL()); },
     [](C_31XPCIRF& r, int v) { r.SETTXPOWERLEVEL(static_cast<WORD>(v)); }},
};

}  // namespace kp31xen
