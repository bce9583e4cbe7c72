// The running station with the simulated third-family phone on the phone
// bus of COM1 (phone_line.h); line() gives the line's arguments.
#pragma once

#include "phone_line.h"

#include <support/station_setup.h>

#include <plat/profile.h>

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
  void command(HWND frame, UINT id) {
    SendMessage(frame, WM_COMMAND, id, 0);
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  }
};

}  // namespace rp258en_test
