// Every command of RPAB34EN's menu, in the running station over the
// simulated RPA-3 of each hardware project (project 33's menu has the LCD
// tunings and the short code memory): each opens its window and the station
// is back at its main window afterwards, with the library still reaching
// the phone.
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

using Rpab34enMenuSweep = ProjectMenuSweep;

TEST_P(Rpab34enMenuSweep, EveryMenuCommandOpensItsWindowAndClosesAgain) { walk("rpab34en", kExpect); }

INSTANTIATE_TEST_SUITE_P(Projects, Rpab34enMenuSweep, ::testing::Values(32, 33, 41), project_name);

}  // namespace
