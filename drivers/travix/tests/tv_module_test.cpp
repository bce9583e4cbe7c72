// TV_MMT.so as KTX binds it: by name (in any case) and by ordinal.
#include "tv_bench.h"

#include <plat/module.h>
#include <plat/path.h>

namespace travix::test {
namespace {

// The program directory points at the built module while a test runs, so that LoadLibrary can find
// it by its bare name. It is cleared again before the bench is taken down.
class TvModule : public TvBench {
 protected:
  void SetUp() override {
    TvBench::SetUp();
    plat::path::set_program_dir(VARDO_BIN_DIR);
  }
  void TearDown() override {
    plat::path::set_program_dir("");
    TvBench::TearDown();
  }
};

TEST_F(TvModule, ExportsByNameAndOrdinalAndCleansUpAtUnload) {
  const HINSTANCE h = LoadLibrary("TV_MMT.DLL");
  ASSERT_FALSE(IsLoadError(h));
  // Entry i holds the name of ordinal i + 1. Ordinal 6 exports nothing, and the gap keeps the
  // later ordinals in place.
  const char* names[] = {"WEP", "_tv_exit", "_tv_init", "_tv_registration", "_tv_msg_send",
                         nullptr, "_tv_return_version_id", "_tv_uart_16550a_in_use_check", "_tv_msg_receive"};
  for (WORD ord = 1; ord <= 9; ++ord) {
    void* by_ordinal = GetProcAddress(h, MAKEINTRESOURCE(ord));
    if (!names[ord - 1]) {
      EXPECT_EQ(by_ordinal, nullptr) << ord;
      continue;
    }
    EXPECT_NE(by_ordinal, nullptr) << ord;
    EXPECT_EQ(GetProcAddress(h, names[ord - 1]), by_ordinal) << ord;
  }
  const auto version = reinterpret_cast<TvReturnVersionId>(GetProcAddress(h, "_tv_return_version_id"));
  EXPECT_EQ(version(), 0x0305);
  const auto init_fn = reinterpret_cast<TvInit>(GetProcAddress(h, "_tv_init"));
  fill_init_structure(&s_, 1);
  ASSERT_EQ(init_fn(&s_), TV_OK);
  EXPECT_EQ(reg(4), 0x09);
  // The module is freed with the port still open and no tv_exit call, so the cleared registers can
  // come from the unload alone.
  FreeLibrary(h);
  EXPECT_EQ(reg(4), 0x00);  // the exit clean-up released the port
  EXPECT_EQ(reg(1), 0x00);
}

}  // namespace
}  // namespace travix::test
