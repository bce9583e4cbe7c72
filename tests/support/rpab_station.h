// The station with a functionality library of the second code base's phone
// bus families (RPAB34, RPAB67): the phone bus on COM1 with the simulated
// phone of a model on it, the library loaded first and its phone main object
// made with the bus's port, as the family's user-interface library does at
// its start, and a test user-interface library in the product section's
// place.
#pragma once

#include <rpab34/main.h>

#include "station_setup.h"

#include <cstdint>
#include <memory>
#include <string>

namespace station_setup {

struct RpabFamily {
  const char* model;      // the simulated phone's model
  const char* type;       // the phone type the scan finds
  const char* library;    // the functionality library's name
};

class RpabStation : public StationTest {
 protected:
  explicit RpabStation(const RpabFamily& family) : family_(family) {}

  // A handle below 32 is the error of a failed load.
  static bool loaded(HINSTANCE module) { return reinterpret_cast<std::uintptr_t>(module) >= 32; }

  void Prepare() override {
    WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
    const std::string line = std::string("sim:phonebus,format=short,model=") + family_.model;
    WritePrivateProfileString("386Enh", "COM1Line", line.c_str(), "SYSTEM.INI");
  }
  void main_object() {
    fn_ = LoadLibrary((std::string(family_.library) + ".DLL").c_str());
    ASSERT_TRUE(loaded(fn_));
    main_ = std::make_unique<C_RQPCIMAIN>();
    ASSERT_TRUE(main_->SETPORT(1, 0, 0));
  }
  void start_with_test_ui() {
    const std::string test_ui = std::string(family_.library) + "TEST";
    install("PhoneTestPairUi.so", (test_ui + "EN.so").c_str());
    WritePrivateProfileString(family_.type, "UserInterface", test_ui.c_str(), ".\\vardo.ini");
    WritePrivateProfileString("UI", "Functionality", family_.library, ".\\PAIRTEST.INI");
    main_object();
    start();
  }
  void start() {
    StartApp();
    plat::win::pump_waiting();
    plat::clk::advance_us(1'000'000);
    for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
  }
  void TearDown() override {
    main_.reset();
    StationTest::TearDown();
    if (loaded(fn_)) FreeLibrary(fn_);
  }

  RpabFamily family_;
  HINSTANCE fn_ = nullptr;
  std::unique_ptr<C_RQPCIMAIN> main_;
};

}  // namespace station_setup
