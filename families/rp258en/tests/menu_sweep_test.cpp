// Every command of RP258EN's menu, in the running station over the
// simulated phones of both hardware projects (an RPA-8 of project 381 and
// an RPA-5 of project 270): each opens its window and the station is back
// at its main window afterwards, with the library still reaching the phone.
#include "resource.h"
#include "station_fixture.h"

#include <support/menu_sweep.h>

#include <ostream>
#include <string>

namespace {

struct Project {
  const char* name;
  const char* line;
};

void PrintTo(const Project& p, std::ostream* os) { *os << p.name; }

const Project kProjects[] = {
    {"Kp381", "sim:rp258entest"},
    {"Kp270", "sim:rp258entest,mark=RPA-5,project=270"},
};

const station_setup::SweepExpectations kExpect = {
    .info = {{ID_QUICK_INFO, "Quick Info"}, {ID_PHONE_INFORMATION, "Phone Identity Information"}},
    .quiet = {{ID_INIT_NORMAL_MODE, "puts the phone in normal mode"},
              {ID_INIT_LOCAL_MODE, "puts the phone in local mode"}},
    .known = {},
    .hidden = {},
};

class Rp258enMenuSweep : public rp258en_test::StationFixture, public ::testing::WithParamInterface<Project> {
 protected:
  const char* line() const override { return GetParam().line; }
};

TEST_P(Rp258enMenuSweep, EveryMenuCommandOpensItsWindowAndClosesAgain) {
  HWND frame = started();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  station_setup::MenuSweep sweep(ui_, *app_, shot("sweep"), std::string("rp258en_") + GetParam().name);
  station_setup::sweep_menu(sweep, frame, kExpect);
}

INSTANTIATE_TEST_SUITE_P(Projects, Rp258enMenuSweep, ::testing::ValuesIn(kProjects),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
