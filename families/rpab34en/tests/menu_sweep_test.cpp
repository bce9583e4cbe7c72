// Every command of RPAB34EN's menu, in the running station over the
// simulated RPA-3 of each hardware project (project 33's menu has the LCD
// tunings and the short code memory): each opens its window and the station
// is back at its main window afterwards, with the library still reaching
// the phone.
#include "resource.h"
#include "station_fixture.h"

#include <support/menu_sweep.h>

#include <string>

namespace {

const station_setup::SweepExpectations kExpect = {
    .info = {{ID_QUICK_INFO, "Quick Info"}, {ID_PHONE_IDENTITY, "Phone Identity Information"}},
    .quiet = {{ID_INIT_NORMAL_MODE, "puts the phone in normal mode"},
              {ID_INIT_LOCAL_MODE, "puts the phone in local mode"}},
    .known = {},
    .hidden = {},
};

class Rpab34enMenuSweep : public FilesStation, public ::testing::WithParamInterface<int> {
 protected:
  void Prepare() override {
    line_args_ = ",project=" + std::to_string(GetParam());
    FilesStation::Prepare();
  }
};

TEST_P(Rpab34enMenuSweep, EveryMenuCommandOpensItsWindowAndClosesAgain) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  station_setup::MenuSweep sweep(ui_, *app_, shot("sweep"), "rpab34en_" + std::to_string(GetParam()));
  station_setup::sweep_menu(sweep, frame, kExpect);
}

INSTANTIATE_TEST_SUITE_P(Projects, Rpab34enMenuSweep, ::testing::Values(32, 33, 41),
                         [](const auto& info) { return "Project" + std::to_string(info.param); });

}  // namespace
