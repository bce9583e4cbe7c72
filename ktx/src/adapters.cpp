// Which adapter serves which bus type.
#include "internal.h"

#include <initializer_list>

namespace ktx {

// Maps a bus type to the adapter that drives it; an override installed for a type wins over the
// built-in choice.
Adapter& phone_bus_adapter();
Adapter& bus_box_adapter();
Adapter& fast_bus_adapter();
Adapter& link_adapter();

namespace {
Adapter* g_override[8] = {};
}

// Null for types 0, 7 and above unless overridden, so callers must test the result.
Adapter* adapter_for(WORD bus_type) {
  if (bus_type < 8 && g_override[bus_type]) return g_override[bus_type];
  switch (bus_type) {
    case KTX_BUS_ZBUS:
    case KTX_BUS_KWX6: return &phone_bus_adapter();
    case KTX_BUS_YBUS:
    case KTX_BUS_YBUS_UU: return &fast_bus_adapter();
    case KTX_BUS_TLINK: return &link_adapter();
    case KTX_BUS_TRAVIX: return &bus_box_adapter();
    default: return nullptr;
  }
}

// Types 3 and 5 share the built-in adapters of 2 and 1, hence their absence here.
void unload_all_adapters() {
  for (WORD t : {KTX_BUS_ZBUS, KTX_BUS_YBUS, KTX_BUS_TLINK, KTX_BUS_TRAVIX}) adapter_for(t)->unload();
}

void set_adapter(WORD bus_type, Adapter* adapter) {
  if (bus_type < 8) g_override[bus_type] = adapter;
}

}  // namespace ktx
