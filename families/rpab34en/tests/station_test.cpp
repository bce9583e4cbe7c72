// RPAB34EN in the running station: the program scans the simulated
// second-family phone on the phone bus of COM1, loads RPAB34 and RPAB34EN,
// installs the library's menu, and the commands' dialogs reach the phone.
#include "resource.h"

#include <app/application.h>
#include <app/phone_interface.h>
#include <support/station_setup.h>

#include <sim/args.h>
#include <sim/phonebus.h>
#include <sim/rpab34_phone.h>

#include <plat/line.h>
#include <plat/profile.h>

#include <filesystem>
#include <ostream>

namespace {

// The phone of the test's line, reachable from the test.
sim::RpabPhone* phone = nullptr;

void register_phone() {
  static bool done = false;
  if (done) return;
  done = true;
  // Arguments: project=<hardware project 32, 33 or 41> (the phone's variant
  // byte), revision=<the extended-range flag>.
  plat::line::register_factory("rpab34entest", [](const std::string& text) -> std::unique_ptr<plat::line::Device> {
    sim::Args args;
    args.parse(text);
    auto model = std::make_unique<sim::RpabPhone>();
    bool ok = true;
    model->st.extended_range = static_cast<BYTE>(args.get_int("revision", 0, &ok));
    phone = model.get();
    sim::PhoneBusConfig config;
    config.extended = false;
    return std::make_unique<sim::PhoneBus>(config, std::move(model));
  });
}

class Rpab34enStation : public station_setup::LibraryStationTest {
 protected:
  void Prepare() override {
    register_phone();
    WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "1,1,29", ".\\ktx.ini");
    WritePrivateProfileString("386Enh", "COM1Line", "sim:rpab34entest", "SYSTEM.INI");
  }
};

TEST_F(Rpab34enStation, LoadsThePairAndInstallsTheLibrarysMenu) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-3");
  EXPECT_EQ(app_->GetPhoneInterface()->GetUIInterfaceVersion(), 30);
  EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_PHONE);
  EXPECT_TRUE(has_item(frame, ID_TX_POWER));
  EXPECT_TRUE(has_item(frame, ID_SELF_TESTS));
  EXPECT_FALSE(has_item(frame, ID_LCD_AD));
  char description[128] = {};
  app_->GetPhoneInterface()->Procs().READUIDLLDESCRIPTION(description, 127);
  EXPECT_STREQ(description, "RPA-3 Service User Interface DLL\nVersion 3.30 (Oct 20 1997)");
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_TRUE(plat::win::save_png(frame, shot("rpab34en_frame.png")));
}

}  // namespace
