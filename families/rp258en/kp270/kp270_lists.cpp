// The KP270 level lists.
#include "kp270_lists.h"

#include "kp270_texts.h"

#include <type_traits>

namespace rp258en::kp270 {
namespace {

// The engine's table has levels 0 to 15 and the base, which is level 16.
constexpr WORD kTableEntries = std::extent_v<decltype(C_270MSG::m_afTxPower)>;

}  // namespace

// The RF object's index order decides the lines, so the test level, held at the last index, closes
// the list: " 5" to "15", then "TEST" on a phone whose levels start at 5.
std::vector<std::string> quick_testing_levels(C_270PCIRF& rf) {
  std::vector<std::string> levels;
  for (WORD i = 0; i < rf.GETTXPOWERLEVELCOUNT(); ++i) {
    levels.push_back(level_text(rf.CONVERTINDEXTOTXPOWERLEVEL(i), rf.GETTXPOWERLEVELTEST()));
  }
  return levels;
}

std::string tx_power_line_of(C_270PCIRF& rf, C_270PCITXPOW& tx, const float* table, WORD level) {
  // A null table or a level past the table's end shows 0.000 instead of being read.
  const float coefficient = table && level < kTableEntries ? table[level] : 0.0f;
  return tx_power_line(level, coefficient, tx.ISLEVELADJUSTABLE(level) != 0, rf.GETTXPOWERLEVELTEST());
}

std::vector<std::string> tx_power_lines(C_270PCIRF& rf, C_270PCITXPOW& tx, const float* table) {
  std::vector<std::string> lines;
  for (WORD i = 0; i < rf.GETTXPOWERLEVELCOUNT(); ++i) {
    // The level, not the index, picks the coefficient: where index 0 is level 5, the first line
    // shows table[5].
    lines.push_back(tx_power_line_of(rf, tx, table, rf.CONVERTINDEXTOTXPOWERLEVEL(i)));
  }
  return lines;
}

}  // namespace rp258en::kp270
