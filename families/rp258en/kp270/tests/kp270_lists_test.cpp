// The KP270 level lists over the KP270 control classes, with an open
// connection to the simulated KP270 phone.
#include "kp270_lists.h"

#include "fixture.h"

#include <gtest/gtest.h>

namespace rp258_test {
namespace {

class Kp270Lists : public Rp258Test {
 protected:
  explicit Kp270Lists(sim::Rp258Config config = {false, "RPA-5", true}) : Rp258Test(std::move(config)) {
    EXPECT_TRUE(fn_.OPENCONNECTION()) << fn_.GETSTATUS();
  }
  C_270PCIMAIN main_;
  C_270PCIFNMAIN fn_;
  C_270PCIRF rf_{&main_.ENGINE()};
};

TEST_F(Kp270Lists, QuickTestingOffersElevenLevelsAndTest) {
  EXPECT_EQ(rp258en::kp270::quick_testing_levels(rf_),
            (std::vector<std::string>{" 5", " 6", " 7", " 8", " 9", "10", "11", "12", "13", "14", "15", "TEST"}));
  // The base level is the test level, so a list starting on the base starts on TEST.
  rf_.SETTXPOWERLEVEL(rf_.GETTXPOWERLEVELBASE());
  EXPECT_EQ(rf_.GETTXPOWERLEVELINDEX(), 11);
}

TEST_F(Kp270Lists, TxPowerLinesShowEveryLevelsCoefficient) {
  C_270PCITXPOW tx(&main_.ENGINE());
  tx.SETTUNESTART(1);  // from defaults
  ASSERT_TRUE(tx.SETTUNEON()) << tx.GETSTATUS();
  const float* table = main_.ENGINE().m_afTxPower;
  const std::vector<std::string> lines = rp258en::kp270::tx_power_lines(rf_, tx, table);
  ASSERT_EQ(lines.size(), 12u);
  for (WORD level = 5; level <= 15; ++level) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%2d\t%.3f", level, double{table[level]});
    EXPECT_EQ(lines[level - 5], expected) << level;
  }
  char test[64];
  std::snprintf(test, sizeof test, "TEST\t%.3f", double{table[16]});
  EXPECT_EQ(lines[11], test);
  tx.SETTUNEOFF();
}

class Kp270PcnLists : public Kp270Lists {
 protected:
  Kp270PcnLists() : Kp270Lists({true, "RPA-5", true}) {}
};

TEST_F(Kp270PcnLists, TheUpperBandEndsOnTestToo) {
  const std::vector<std::string> levels = rp258en::kp270::quick_testing_levels(rf_);
  ASSERT_EQ(levels.size(), 12u);
  EXPECT_EQ(levels.front(), " 0");
  EXPECT_EQ(levels[10], "10");
  EXPECT_EQ(levels.back(), "TEST");
}

}  // namespace
}  // namespace rp258_test
