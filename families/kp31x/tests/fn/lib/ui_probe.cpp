// A user-interface library in miniature: linked against KP31X.so as the
// family's user-interface library is, it makes its main object at start-up,
// fills the library's connection tables through it and builds control
// objects on request, the way the dialogs do.
#include <kp31x/band_bus.h>
#include <kp31x/main.h>

#include <plat/module.h>

#include <cstring>

namespace {

C_COREPCIMAIN* main_object = nullptr;  // deleted through the core type, as the UI does

C_31XPCIMAIN& main_ref() { return *static_cast<C_31XPCIMAIN*>(main_object); }

void probe_configure(WORD slot, WORD bus_type, WORD port, WORD box_bus) {
  main_object->SETCONNECTION(slot, bus_type);
  main_object->SETPORT(port, 0, 0, slot);
  main_object->SETTRAVIXBUS(slot, box_bus);
}
void probe_product_found(WORD slot) { *main_object->m_pnProductFound = slot; }
WORD probe_isok() { return main_object->ISOK(); }
void probe_text(int which, char* out, int size) {
  LPCSTR t = which == 0 ? main_object->GETPHONEVERSION()
             : which == 1 ? main_object->GETPSN()
             : which == 2 ? main_object->GETPHONEDESIGNATOR()
                          : main_object->GETSERIALNUMBER();
  std::strncpy(out, t, size - 1);
  out[size - 1] = 0;
}
WORD probe_cellular_type() { return main_object->GETCELLULARTYPE(); }
WORD probe_flash_only() { return C_31XPCIMAIN::M_BFLASHONLY; }
WORD probe_band() {
  C_31XPCIBAND band;
  return band.GETBAND();
}
BYTE probe_bus() {
  C_31XPCIBUS bus;
  return bus.GETCURRENTCONNECTION();
}
// A fresh control object: its string id for a status, and whether it sees
// the connection.
WORD probe_status_index(WORD status) {
  C_COREPCIBASE* object = new C_31XPCIBAND;
  object->SETSTATUS(status);
  const WORD id = object->GETSTATUSINDEX();
  delete object;
  return id;
}
WORD probe_object_isok() {
  C_31XPCIBUS bus;
  return bus.ISOK();
}
WORD probe_local_mode() { return main_ref().ISLOCALMODE(); }

const plat::mod::Export kExports[] = {
    {0, "probe_configure", reinterpret_cast<void*>(probe_configure)},
    {0, "probe_product_found", reinterpret_cast<void*>(probe_product_found)},
    {0, "probe_isok", reinterpret_cast<void*>(probe_isok)},
    {0, "probe_text", reinterpret_cast<void*>(probe_text)},
    {0, "probe_cellular_type", reinterpret_cast<void*>(probe_cellular_type)},
    {0, "probe_flash_only", reinterpret_cast<void*>(probe_flash_only)},
    {0, "probe_band", reinterpret_cast<void*>(probe_band)},
    {0, "probe_bus", reinterpret_cast<void*>(probe_bus)},
    {0, "probe_status_index", reinterpret_cast<void*>(probe_status_index)},
    {0, "probe_object_isok", reinterpret_cast<void*>(probe_object_isok)},
    {0, "probe_local_mode", reinterpret_cast<void*>(probe_local_mode)},
};

BOOL init(HINSTANCE) {
  main_object = new C_31XPCIMAIN;
  return TRUE;
}
void on_exit() {
  delete main_object;
  main_object = nullptr;
}

}  // namespace

VARDO_MODULE(kExports, init, on_exit)
