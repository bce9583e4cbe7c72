// Every command of KP31XEN's menu, in the running station over the simulated
// RTA-5 behind the bus box: each opens its window and the station is back
// at its main window afterwards, with the library still reaching the phone.
#include "resource.h"
#include "station_fixture.h"

#include <support/menu_sweep.h>

namespace {

using kp31xen_test::Kp31xenStation;

const station_setup::SweepExpectations kExpect = {
    // Local mode shows the phone's identity; normal mode shows nothing.
    .quiet = {{ID_INIT_NORMAL_MODE, "puts the phone in normal mode"}},
    .known = {},
    .hidden = {},
};

TEST_F(Kp31xenStation, EveryMenuCommandOpensItsWindowAndClosesAgain) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  station_setup::MenuSweep sweep(ui_, *app_, shot("sweep"), "kp31xen");
  station_setup::sweep_menu(sweep, frame, kExpect);
}

}  // namespace
