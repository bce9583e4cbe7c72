// The station with the fourth family's functionality library: a simulated
// RPA-6 on the phone bus of COM1, found by the scan; the program loads
// RPAB67.so through the product section and the library identifies itself
// and the phone as the fourth family's.
#include <app/application.h>
#include <app/phone_interface.h>

#include <rpab34/main.h>

#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/module.h>
#include <plat/profile.h>
#include <plat/window.h>

#include "../support/rpab_station.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

class Rpab67Station : public station_setup::RpabStation {
 protected:
  Rpab67Station() : RpabStation({"rpab67", "RPA-6", "RPAB67"}) {}
};

TEST_F(Rpab67Station, LoadsTheFourthFamilysLibraryForAnRpa6) {
  start_with_test_ui();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  EXPECT_STREQ(app_->GetFoundType(), "RPA-6");
  EXPECT_STREQ(app_->GetLoadedType(), "RPA-6");
  const std::string description =
      std::string("RPA/B-6/7 Service Functionality Interface DLL\nVersion 1.10 (") + __DATE__ + ")";
  EXPECT_STREQ(app_->GetFNDescription(), description.c_str());
  const PhoneDllProcs* pair = &app_->GetPhoneInterface()->Procs();
  char version[16] = {};
  pair->READFNDLLVERSION(version, sizeof version);
  EXPECT_STREQ(version, "1.10");
  char phone_version[256] = {};
  EXPECT_EQ(pair->GETPHONEVERSION(phone_version, 255), 0);
  EXPECT_NE(std::string(phone_version).find("RPA-6"), std::string::npos) << phone_version;
  EXPECT_STREQ(main_->GETPHONEDESIGNATOR(), "RPA-6");
  // Normal mode binds the main object to the phone's nine state bytes: the
  // simulated RPA-6 reports variant '*', project 42.
  ASSERT_TRUE(main_->SETNORMALMODETOPHONE()) << main_->GETSTATUS();
  EXPECT_EQ(main_->GETPROJECT(), 42);
  EXPECT_EQ(main_->GETCELLULARTYPE(), 8);
  EXPECT_TRUE(ui_.boxes().empty());
}

// The second family's library loaded beside it: one source set, yet each
// library answers as its own family.
TEST_F(Rpab67Station, BesideTheSecondFamilysLibraryEachKeepsItsFamily) {
  main_object();
  HINSTANCE second = LoadLibrary("RPAB34.DLL");
  ASSERT_TRUE(loaded(second));
  using Text = void (*)(LPSTR, WORD);
  auto text_of = [](HINSTANCE module, const char* entry) {
    char b[128] = {};
    reinterpret_cast<Text>(GetProcAddress(module, entry))(b, sizeof b);
    return std::string(b);
  };
  EXPECT_EQ(text_of(fn_, "READFNDLLVERSION"), "1.10");
  EXPECT_EQ(text_of(second, "READFNDLLVERSION"), "3.30");
  EXPECT_EQ(text_of(fn_, "READFNDLLDESCRIPTION").rfind("RPA/B-6/7 Service", 0), 0u);
  EXPECT_EQ(text_of(second, "READFNDLLDESCRIPTION").rfind("RPA/B-3/4 Service", 0), 0u);
  FreeLibrary(second);
}

}  // namespace
