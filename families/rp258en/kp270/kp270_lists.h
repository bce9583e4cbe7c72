// The level lists of the KP270 dialogs, built over the KP270 control
// objects: what the Quick Testing power list and the TX power tuning list
// hold, line by line, in the RF object's index order.
#pragma once

#include <rp258/kp270.h>

#include <string>
#include <vector>

namespace rp258en::kp270 {

// The Quick Testing power level list: one entry per level index.
std::vector<std::string> quick_testing_levels(C_270PCIRF& rf);

// The TX power tuning list: one line per level index with the coefficient
// of that level in `table` (the engine's TX power table, entry 16 serving
// level 16).
std::vector<std::string> tx_power_lines(C_270PCIRF& rf, C_270PCITXPOW& tx, const float* table);
std::string tx_power_line_of(C_270PCIRF& rf, C_270PCITXPOW& tx, const float* table, WORD level);

}  // namespace rp258en::kp270
