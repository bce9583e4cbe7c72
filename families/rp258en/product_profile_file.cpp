/*
 * Turns option values into text for display and moves them between the settings object and a .pps
 * file. Saving and loading build their keys with the same label helper, so a file is read back
 * only under the labels it was written with. Loading takes each option on its own, so one bad
 * entry does not stop the rest.
 */
#include "product_profile_file.h"

#include "files/profile_file.h"

#include <array>

namespace rp258en {
namespace {

// An option's value texts by value, ended by the first null.
using Texts = std::array<const char*, 8>;

// The six places not given here are null, so a value from 2 to 7 gives an empty text.
constexpr Texts kOffOn = {"Off", "On"};
constexpr std::array<Texts, kProfileOptions> kValueTexts = {{
    kOffOn,  // Italian
    kOffOn,  // Greek
    kOffOn,  // Hungarian
    kOffOn,  // Turkish
    {"Ardex", "Vos", "3", "4", "5", "6", "7", "8"},
    {"Normal", "AT&T", "3", "4"},
    {"Default set", "Set 1 Ardex", "Set 2 Ardex", "Set 3 Ardex", "Set 4 Ardex", "Set 5 Ardex", "Set 6 Ardex",
     "Set 7 Ardex"},
}};

std::vector<std::string> labels_of(const std::vector<WORD>& options, const std::vector<std::string>& labels) {
  std::vector<std::string> out;
  // An option without a label still gets an empty entry, so the result stays in step with
  // `options` index by index.
  for (WORD option : options) out.push_back(option < labels.size() ? labels[option] : std::string());
  return out;
}

}  // namespace

std::string profile_value_text(WORD option, WORD value) {
  if (option >= kValueTexts.size() || value >= kValueTexts[option].size()) return "";
  const char* text = kValueTexts[option][value];
  return text ? text : "";
}

bool save_pps(const std::string& path, C_WPCIPPS& pps, const std::vector<WORD>& options,
              const std::vector<std::string>& labels) {
  std::vector<WORD> values;
  for (WORD option : options) values.push_back(pps.GETVALUE(option));
  return rq::files::save_profile_file(path, labels_of(options, labels), values);
}

PpsLoaded load_pps(const std::string& path, C_WPCIPPS& pps, const std::vector<WORD>& options,
                   const std::vector<std::string>& labels) {
  // A missing key, or a value the option cannot take, leaves the option's
  // current value in place.
  const std::vector<std::optional<long>> read = rq::files::read_profile_values(path, labels_of(options, labels));
  PpsLoaded loaded;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (!read[i] || *read[i] < 0 || *read[i] >= pps.GETOPTIONCOUNT(options[i])) {
      loaded.all = false;
      continue;
    }
    // The range was checked on the long, before narrowing: 65537 would otherwise turn into 1 and
    // pass.
    const WORD value = WORD(*read[i]);
    if (value != pps.GETVALUE(options[i])) loaded.any = true;
    pps.SETVALUE(options[i], value);
  }
  return loaded;
}

}  // namespace rp258en
