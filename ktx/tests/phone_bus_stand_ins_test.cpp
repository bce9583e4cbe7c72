// The outside phone-bus drivers MHLB_MMT and KWX6 as KTX loads them: both
// are served by the process's phone-bus driver HLB_MMT (here a recording one).
#include "fakes.h"

#include <plat/module.h>
#include <plat/path.h>

#include <filesystem>

namespace ktx::test {
namespace {

namespace fs = std::filesystem;

// Loads the built KWX6 and MHLB_MMT libraries through KTX_INIT from a temporary program directory
// and watches what reaches the driver behind them. A test calls with_hlb first if that driver is
// to be found, then opens a connection and compares hlb_log with the expected calls.
class PhoneBusStandIns : public KtxTest {
 protected:
  PhoneBusStandIns() {
    for (const char* f : {"KWX6.so", "MHLB_MMT.so"})
      fs::copy_file(fs::path(VARDO_BIN_DIR) / f, fs::path(dir.path()) / f);
    plat::path::set_program_dir(dir.path());
  }
  // This body runs before the member dir is destroyed, so the adapters are unloaded while their
  // files still exist.
  ~PhoneBusStandIns() override {
    reset_state();
    unload_all_adapters();
    plat::path::set_program_dir("");
  }
  void with_hlb() {
    fs::copy_file(fs::path(KTX_TEST_MODULES) / "HLB_MMT.so", fs::path(dir.path()) / "HLB_MMT.so");
  }
  static std::string hlb_log() {
    // GetModuleHandle does not load anything, so asking for the log cannot itself bring the driver
    // in.
    HINSTANCE h = GetModuleHandle("HLB_MMT.DLL");
    if (!h) return "(not loaded)";
    auto fn = reinterpret_cast<const char* (*)()>(GetProcAddress(h, "FAKE_LOG"));
    return fn ? fn() : "(no log)";
  }
  vtest::TempDir dir;
};

TEST_F(PhoneBusStandIns, Kwx6RegistersSilentlyInTheShortFormat) {
  with_hlb();
  KTX_CONNECTION c = phone_record(KTX_BUS_KWX6, 0);
  ASSERT_EQ(KTX_INIT(&c), 0x500);
  EXPECT_EQ(hlb_log(), "unit 29;rate 2;init;");
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_KCP2);
  HINSTANCE kwx6 = GetModuleHandle("KWX6.DLL");
  ASSERT_NE(kwx6, nullptr);
  auto registration = reinterpret_cast<WORD (*)(WORD)>(GetProcAddress(kwx6, "_hb_registration"));
  ASSERT_NE(registration, nullptr);
  // The recording driver would log this call and answer 1. The answer 0 and the unchanged log show
  // that KWX6 replies by itself.
  EXPECT_EQ(registration(3000), 0);
  EXPECT_EQ(hlb_log(), "unit 29;rate 2;init;");  // nothing reached the bus
  EXPECT_EQ(KTX_EXIT(0), 0x500);
  EXPECT_EQ(hlb_log(), "unit 29;rate 2;init;exit;");
}

TEST_F(PhoneBusStandIns, MhlbForwardsEveryEntry) {
  with_hlb();
  KTX_CONNECTION c = phone_record(KTX_BUS_ZBUS, 2);
  ASSERT_EQ(KTX_INIT(&c), 0x100);
  // Here the registration is passed on, and the driver's answer 1 gives the extended format
  // checked next.
  EXPECT_EQ(hlb_log(), "unit 29;rate 2;init;registration 1000;");
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_EXTENDED);
  KTX_MESSAGE m = message(0xD1, {0, 3, 0});
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x100);
  EXPECT_EQ(KTX_EXIT(0), 0x100);
  EXPECT_EQ(hlb_log(), "unit 29;rate 2;init;registration 1000;send;exit;");
  shutdown();  // frees MHLB_MMT, which frees HLB_MMT
  // A reference left over on either library would keep its handle non-null.
  EXPECT_EQ(GetModuleHandle("MHLB_MMT.DLL"), nullptr);
  EXPECT_EQ(GetModuleHandle("HLB_MMT.DLL"), nullptr);
}

// The two libraries are in the directory but with_hlb is not called, so both opens end in 0x78
// (120) under their bus type, 0x500 or 0x100.
TEST_F(PhoneBusStandIns, WithoutThePhoneBusDriverTheyDoNotLoad) {
  KTX_CONNECTION c = phone_record(KTX_BUS_KWX6, 0);
  EXPECT_EQ(KTX_INIT(&c), 0x578);
  c = phone_record(KTX_BUS_ZBUS, 2);
  EXPECT_EQ(KTX_INIT(&c), 0x178);
}

}  // namespace
}  // namespace ktx::test
