// Every command of RP258EN's menu, in the running station over the
// simulated phones of both hardware projects (an RPA-8 of project 381 and
// an RPA-5 of project 270): each opens its window and the station is back
// at its main window afterwards, with the library still reaching the phone.
#include "resource.h"
#include "station_fixture.h"

#include <support/menu_sweep.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using station_setup::SweepNote;

struct Project {
  const char* name;
  const char* line;
  station_setup::SweepExpectations expect;
};

void PrintTo(const Project& p, std::ostream* os) { *os << p.name; }

const std::vector<SweepNote> kInfo = {{ID_QUICK_INFO, "Quick Info"},
                                      {ID_PHONE_INFORMATION, "Phone Identity Information"}};
const std::vector<SweepNote> kQuiet = {{ID_INIT_NORMAL_MODE, "puts the phone in normal mode"},
                                       {ID_INIT_LOCAL_MODE, "puts the phone in local mode"}};
constexpr const char* kNoRow = "no dialog yet: the window's command table has no row for it";
// Made modeless from templates without WS_VISIBLE, and ShowWindow is never called.
const std::vector<station_setup::HiddenWindow> kHidden = {
    {"Quick Info", "is made hidden and never shown"},
    {"RF Information", "(Quick Info in local mode) is made hidden and never shown"}};

const Project kProjects[] = {
    {"Kp381",
     "sim:rp258entest",
     {kInfo, kQuiet, {{ID_RSSI_AGC, "no dialog yet for a KP381 phone: its row runs only the KP270 dialog"},
                      {ID_TX_IQ, kNoRow}}, kHidden}},
    {"Kp270",
     "sim:rp258entest,mark=RPA-5,project=270",
     {kInfo, kQuiet, {{ID_TX_IQ, kNoRow}}, kHidden}},
};

class Rp258enMenuSweep : public rp258en_test::StationFixture, public ::testing::WithParamInterface<Project> {
 protected:
  const char* line() const override { return GetParam().line; }
};

TEST_P(Rp258enMenuSweep, EveryMenuCommandOpensItsWindowAndClosesAgain) {
  HWND frame = started();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  station_setup::MenuSweep sweep(ui_, *app_, shot("sweep"), std::string("rp258en_") + GetParam().name);
  station_setup::sweep_menu(sweep, frame, GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(Projects, Rp258enMenuSweep, ::testing::ValuesIn(kProjects),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
