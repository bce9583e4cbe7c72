// Every command of RPAB67EN's menu, in the running station over the
// simulated RPA-6 of each hardware project (projects 42, 43 and 33 get the
// LCD projects' menu, project 32 the other one, with the service numbers):
// each opens its window and the station is back at its main window
// afterwards, with the library still reaching the phone.
#include "menu_sweep_station.h"
#include "resource.h"

namespace {

const station_setup::SweepExpectations kExpect = {
    .info = {{ID_QUICK_INFO, "Quick Info"}, {ID_PHONE_IDENTITY, "Phone Identity Information"}},
    .quiet = {{ID_INIT_NORMAL_MODE, "puts the phone in normal mode"},
              {ID_INIT_LOCAL_MODE, "puts the phone in local mode"}},
    .known = {},
    .hidden = {},
};

class Rpab67enMenuSweep : public ProjectMenuSweep {
 protected:
  Rpab67enMenuSweep() { line_ = "rpab67enphone"; }
};

TEST_P(Rpab67enMenuSweep, EveryMenuCommandOpensItsWindowAndClosesAgain) { walk("rpab67en", kExpect); }

INSTANTIATE_TEST_SUITE_P(Projects, Rpab67enMenuSweep, ::testing::Values(42, 43, 33, 32), project_name);

}  // namespace
