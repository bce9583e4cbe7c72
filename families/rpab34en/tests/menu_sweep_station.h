// The menu walk in the running station over a simulated phone of the
// test's hardware project (the project's menu differs), for both libraries
// built from these sources.
#pragma once

#include "station_fixture.h"

#include <support/menu_sweep.h>

#include <string>

class ProjectMenuSweep : public FilesStation, public ::testing::WithParamInterface<int> {
 protected:
  void Prepare() override {
    line_args_ = ",project=" + std::to_string(GetParam());
    FilesStation::Prepare();
  }
  // Walks the menu; the pictures are named <library>_<project>_...
  void walk(const std::string& library, const station_setup::SweepExpectations& expect) {
    HWND frame = start();
    ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
    station_setup::MenuSweep sweep(ui_, *app_, shot("sweep"), library + "_" + std::to_string(GetParam()));
    station_setup::sweep_menu(sweep, frame, expect);
  }
};

inline std::string project_name(const ::testing::TestParamInfo<int>& info) {
  return "Project" + std::to_string(info.param);
}
