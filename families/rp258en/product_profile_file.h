// The product profile's options as the dialog shows them, and the product
// profile file (.pps): section "ProductProfileSettings", one key per option,
// the option's label exactly as the list shows it (dots, colon and trailing
// blank), the value the option's value in decimal.
#pragma once

#include <rp258/settings.h>

#include <string>
#include <vector>

namespace rp258en {

// The seven options of the phone's settings word; option i's label is
// string (kProfileFirstLabel + i).
inline constexpr WORD kProfileOptions = 7;
inline constexpr UINT kProfileFirstLabel = 13037;

// The text of `value` of `option`: empty where there is none.
std::string profile_value_text(WORD option, WORD value);

// Writes each of `options` with its label (`labels` by option); false when
// the file cannot be written.
bool save_pps(const std::string& path, C_WPCIPPS& pps, const std::vector<WORD>& options,
              const std::vector<std::string>& labels);

struct PpsLoaded {
  bool all = true;   // every option found with a value it can take
  bool any = false;  // at least one option changed
};
// Takes each of `options` whose key holds a value the option can take; the
// others stay as they are.
PpsLoaded load_pps(const std::string& path, C_WPCIPPS& pps, const std::vector<WORD>& options,
                   const std::vector<std::string>& labels);

}  // namespace rp258en
