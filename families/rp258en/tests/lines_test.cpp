// The TX power list's lines: the head by level, the coefficient's column by
// whether the level is adjustable.
#include "lines.h"

#include <gtest/gtest.h>

namespace {

struct TxLineRow {
  WORD level;
  float coefficient;
  bool adjustable;
  const char* line;
};

TEST(Rp258enLines, TxPowerLine) {
  const TxLineRow rows[] = {
      {5, 0.403f, true, " 5         0.403"},
      {7, 0.2f, false, " 7             0.200"},
      {13, 0.1234f, true, "13         0.123"},
      {16, 0.9f, true, "BASE       0.900"},
      {17, 1.0f, false, "TEST           1.000"},
      {0, 0.0f, true, " 0         0.000"},
  };
  for (const TxLineRow& r : rows) EXPECT_EQ(rp258en::tx_power_line(r.level, 16, 17, r.coefficient, r.adjustable), r.line);
}

}  // namespace
