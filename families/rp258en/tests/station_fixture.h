// The running station with the pair RP258/RP258EN over the simulated phone
// of phone_line.h on COM1: line() chooses the phone, started() starts the
// station and checks that it loaded the pair, command() runs a menu command
// to its end.
#pragma once

#include "phone_line.h"

#include <app/application.h>
#include <support/station_setup.h>

#include <plat/profile.h>

#include <string>

namespace rp258en_test {

class Station : public station_setup::LibraryStationTest {
 protected:
  virtual const char* line() const { return "sim:rp258entest"; }
  void Prepare() override {
    register_phone();
    WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
    WritePrivateProfileString("386Enh", "COM1Line", line(), "SYSTEM.INI");
  }
  HWND started() {
    HWND frame = start();
    EXPECT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
    return frame;
  }
  void command(HWND frame, UINT id) {
    SendMessage(frame, WM_COMMAND, id, 0);
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  }
  // Every message box shown so far, for a failure's message.
  std::string box_texts() const {
    std::string all;
    for (const auto& b : ui_.boxes()) all += b.text + "\n--\n";
    return all;
  }
};

}  // namespace rp258en_test
