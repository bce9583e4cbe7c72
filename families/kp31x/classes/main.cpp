/*
 * Switches the phone between local and normal mode and answers questions about its type, project
 * and locks. After a successful switch the phone is identified again, and a failure there becomes
 * the result of the switch. Copies of some phone data are kept in state(), and the flash-only mark
 * is static, so all objects share it.
 */
#include <kp31x/main.h>

#include "classes/band_bus.h"
#include "proc/pci_identity.h"
#include "proc/pci_proc.h"
#include "core/state.h"
#include "frame/frame.h"
#include "pcic/pcic.h"
#include "proc/phone_data.h"

using kp31x::core::state;

inline namespace kp31x_cb1 {

WORD C_31XPCIMAIN::M_BFLASHONLY = 0;

C_31XPCIMAIN::C_31XPCIMAIN() {
  auto& s = state();
  s.cellular_copy = s.mode_copy = s.project_copy = 0;
  // The phone data belongs to the connection: a main object made while a
  // phone is connected leaves it in place.
}
C_31XPCIMAIN::~C_31XPCIMAIN() = default;

// Leaves the status alone on success. On failure it takes over the connection's status, or a
// general error when there is no connection object.
void C_31XPCIMAIN::reidentify() {
  char buffer[20] = {};
  if (::GETPHONEVERSION(buffer, 0) != 0) {
    C_CoreFnDllApp* app = GetFnApp();
    SETSTATUS(app && app->connection() ? app->connection()->GETSTATUS() : PCI_GENERAL_ERROR);
  }
}

BOOL C_31XPCIMAIN::SETLOCALMODETOPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  SETSTATUS(pci_ms_mode_set(0x1));
  fn_wait_ms(3000);
  if (ISSTATUSOK()) reidentify();
  return ISSTATUSOK();
}

BOOL C_31XPCIMAIN::SETNORMALMODETOPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  SETSTATUS(pci_ms_mode_set(0x20));
  if (ISSTATUSOK()) {
    SETSTATUS(pcic_default_values_set());
    const short channel = kp31x::classes::band_channel(C_31XPCIBAND::S_NBAND);
    // A band not yet known gives -1, and the channel in use is then kept.
    if (channel >= 0) state().continuous_channel = channel;
  }
  // The copies are refreshed even when the mode change failed, so they follow the phone data in
  // either case.
  if (phone_data) {
    state().cellular_copy = phone_data->cellular_type;
    state().mode_copy = phone_data->phone_mode;
    state().project_copy = phone_data->project;
  }
  if (ISSTATUSOK()) reidentify();
  return ISSTATUSOK();
}

BOOL C_31XPCIMAIN::ISLOCALMODE() { return phone_data && phone_data->phone_mode == LOC_MS_MODE_LOCAL; }

WORD C_31XPCIMAIN::GETCELLULARTYPE() {
  // Without phone data the answer is 0 and the stored copy is not touched.
  if (!phone_data) return 0;
  return state().cellular_copy = phone_data->cellular_type;
}

WORD C_31XPCIMAIN::GETPROJECT() {
  if (!phone_data) return 0;
  return state().project_copy = phone_data->project;
}

BOOL C_31XPCIMAIN::ISSIMLOCKON() { return state().sim_lock != 0; }
BOOL C_31XPCIMAIN::ISFLASHONLY() { return M_BFLASHONLY != 0; }
void C_31XPCIMAIN::SETFLASHONLY(BOOL flag) { M_BFLASHONLY = flag ? 1 : 0; }

}  // inline namespace kp31x_cb1
