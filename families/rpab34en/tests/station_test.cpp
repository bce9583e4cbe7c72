// RPAB34EN in the running station: the program scans the simulated
// second-family phone on the phone bus of COM1, loads RPAB34 and RPAB34EN,
// installs the library's menu, and the commands' dialogs reach the phone.
#include "resource.h"
#include "station_fixture.h"

#include <app/phone_interface.h>

#include <filesystem>
#include <ostream>

namespace {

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
