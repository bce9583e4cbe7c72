// HLB_MMT.so as the system uses it: KTX loads it by name, the family
// libraries link it; both reach one instance.
#include <drv_peer.h>
#include <gtest/gtest.h>
#include <plat/module.h>
#include <plat/path.h>
#include <plat/pc.h>
#include <vtest/env.h>
#include <zbus/hlb_mmt.h>

namespace {

class HbModule : public ::testing::Test {
 protected:
  HbModule() {
    plat::pc::reset();
    plat::path::set_program_dir(VARDO_BIN_DIR);
  }
  ~HbModule() override {
    _HB_EXIT();
    plat::path::set_program_dir("");
    plat::pc::reset();
  }
  vtest::VirtualTime vt_;
};

TEST_F(HbModule, LoadedByNameAndLinkedAreOneInstance) {
  drvtest::Peer* peer = drvtest::attach_peer(1);
  ASSERT_NE(peer, nullptr);
  peer->echo = true;
  const HINSTANCE h = LoadLibrary("HLB_MMT.DLL");
  ASSERT_FALSE(IsLoadError(h));
  EXPECT_EQ(GetProcAddress(h, "_hb_msg_send"), reinterpret_cast<void*>(&_HB_MSG_SEND));
  EXPECT_EQ(GetProcAddress(h, "_HB_INIT"), reinterpret_cast<void*>(&_HB_INIT));

  // A setting made through the loaded module is seen by the linked entry points.
  const auto set_unit = reinterpret_cast<WORD (*)(WORD)>(GetProcAddress(h, "_hb_default_unit_number_set"));
  ASSERT_NE(set_unit, nullptr);
  ASSERT_EQ(set_unit(3), 0);
  _HB_INIT(nullptr);
  plat::clk::advance_us(20000);
  const BYTE f[] = {0x01, 0x00, 0xE5};
  ASSERT_EQ(_HB_MSG_SEND(f), 0);
  plat::clk::advance_us(30000);
  ASSERT_GE(peer->got.size(), 2u);
  EXPECT_EQ(peer->got[1], 0x19);  // unit 3, address 1
  const auto activity = reinterpret_cast<WORD (*)()>(GetProcAddress(h, "_hb_bus_activity_check"));
  EXPECT_EQ(activity(), _HB_BUS_ACTIVITY_CHECK());
  FreeLibrary(h);
}

}  // namespace
