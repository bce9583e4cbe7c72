// The station with the simulated third-family phone of `line()` on the
// phone bus of COM1: the program scans it, loads RP258 and RP258EN and
// installs the menu the phone's type chooses.
#pragma once

#include "phone_line.h"

#include <app/application.h>
#include <support/station_setup.h>

#include <plat/profile.h>

#include <string>
#include <vector>

namespace rp258en_test {

class StationFixture : public station_setup::LibraryStationTest {
 protected:
  // The COM1 line: "sim:rp258entest" and its arguments (phone_line.h).
  virtual const char* line() const { return "sim:rp258entest"; }
  void Prepare() override {
    register_phone();
    WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
    WritePrivateProfileString("386Enh", "COM1Line", line(), "SYSTEM.INI");
  }
  // The station started with the pair loaded.
  HWND started() {
    HWND frame = start();
    EXPECT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
    return frame;
  }
  void command(HWND frame, UINT id) {
    SendMessage(frame, WM_COMMAND, id, 0);
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  }
  // The texts of a list box.
  static std::vector<std::string> lines(vtest::DialogDriver& d, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < d.count(id); ++i) out.push_back(d.item_text(id, i));
    return out;
  }
  // The message boxes' texts from the `from`-th on, for failure messages.
  std::string box_texts(std::size_t from = 0) const {
    std::string all;
    for (std::size_t i = from; i < ui_.boxes().size(); ++i) all += ui_.boxes()[i].text + "\n--\n";
    return all;
  }
};

}  // namespace rp258en_test
