/*
 * Gives the text for an item's option index and keeps those indices in an INI section under the
 * items' labels. For a text, item_options selects the list by table, item and phone, and pick
 * chooses from it. For a load, read_profile_values fetches one number per label, and
 * load_profile_file checks them on a copy before it replaces the caller's values. Labels, values
 * and counts belong together by position alone.
 */
#include "files/profile_file.h"

#include <plat/profile.h>
#include <uicore/ini_file.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace rq::files {
namespace {

// The texts an item's values choose from; values past the last choose
// `other` (null: the last text, so any non-zero value of a two-text item
// reads as its second).
struct Options {
  // Filled from the front: pick stops counting at the first null, so a text after a gap would not
  // be found.
  std::array<const char*, 3> texts;
  const char* other;
};

constexpr Options kNone = {{nullptr, nullptr, nullptr}, ""};
constexpr Options kOffOn = {{"Off", "On", nullptr}, nullptr};
constexpr Options kRedial = {{"GSM", "Non GSM", nullptr}, nullptr};
constexpr Options kUsed = {{"Not Used", "Used", nullptr}, nullptr};

// The position in the array is the item number, which is also the offset from first_label_id, so
// the order must follow the label ids.
constexpr std::array<Options, 9> kRqItems = {{
    kOffOn, kOffOn, kOffOn, kOffOn,
    {{"Ardex Design 1", "Ardex Design 2", "OEM Design"}, ""},
    kRedial,
    {{"Normal", "Enhanced", nullptr}, nullptr},
    {{"Not Available", "Available", nullptr}, nullptr},
    kUsed,
}};

constexpr std::array<Options, 8> kQItems = {{
    kRedial, kOffOn, kOffOn, kOffOn, kOffOn, kOffOn,
    {{"Default set", "Set 1", "Set 2"}, "Default set"},
    kUsed,
}};

constexpr Options kAlternateLine = {{"Not supported", "Supported", nullptr}, nullptr};

constexpr WORD kGsm = 8;

// kOffOn has two texts and a null `other`: 0 gives "Off", 1 gives "On", and 7 gives "On" again.
// The list ending in "OEM Design" has three texts and an empty `other`, so 3 gives an empty text.
std::string pick(const Options& options, WORD value) {
  std::size_t count = 0;
  while (count < options.texts.size() && options.texts[count]) ++count;
  // Must come before the last line, where count - 1 would wrap for an empty list.
  if (count == 0) return "";
  if (value < count) return options.texts[value];
  return options.other ? options.other : options.texts[count - 1];
}

const Options& item_options(ProfileTable table, WORD item, const PhoneKind& phone) {
  switch (table) {
    case ProfileTable::kRq:
      return item < kRqItems.size() ? kRqItems[item] : kNone;
    case ProfileTable::kQ:
      if (item < kQItems.size()) return kQItems[item];
      // Item 8 lies one past kQItems and depends on the phone. In project 33, type 8 with revision
      // 1 has the texts, type 8 with revision 2 has none, and another type has them at any
      // revision.
      if (item == 8 && phone.project == 33 &&
          (phone.cellular_type != kGsm || phone.revision == 1))
        return kAlternateLine;
      return kNone;
    case ProfileTable::kHw:
      return kNone;
  }
  return kNone;
}

}  // namespace

WORD first_label_id(ProfileTable table) {
  switch (table) {
    case ProfileTable::kRq: return 13036;
    case ProfileTable::kQ: return 13056;
    case ProfileTable::kHw: return 13072;
  }
  return 0;
}

std::string option_text(ProfileTable table, WORD item, WORD value, const PhoneKind& phone) {
  // Kept out of the tables because the text for a non-zero value comes from the phone; the other
  // hardware items have no texts.
  if (table == ProfileTable::kHw && item == 0) return value == 0 ? "Normal" : phone.display_driver_other;
  return pick(item_options(table, item, phone), value);
}

bool save_profile_file(const std::string& path, const std::vector<std::string>& labels,
                       const std::vector<WORD>& values) {
  plat::ProfileDocument doc(path.c_str(), /*fresh=*/true);
  // Stops at the shorter list. The value passes through short, so 65535 is stored as -1, which
  // reads back as no value.
  for (std::size_t i = 0; i < labels.size() && i < values.size(); ++i)
    doc.set(kProfileSection, labels[i].c_str(), long(short(values[i])));
  return doc.commit();
}

std::vector<std::optional<long>> read_profile_values(const std::string& path,
                                                    const std::vector<std::string>& labels) {
  C_COREINIFILE file(path.c_str());
  std::vector<std::optional<long>> read;
  for (const std::string& label : labels) {
    // Read whole, not cut to 16 bits first: 65538 is no value 2.
    const std::string text = file.GETPROFILESTRING(kProfileSection, label.c_str(), "-1");
    // strtol gives 0 for text that does not begin with a number, so such a key counts as present
    // with value 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    read.push_back(value == -1 ? std::nullopt : std::optional(value));
  }
  return read;
}

bool load_profile_file(const std::string& path, const std::vector<std::string>& labels,
                       std::vector<WORD>& values) {
  return load_profile_file(path, labels, values, {});
}

bool load_profile_file(const std::string& path, const std::vector<std::string>& labels,
                       std::vector<WORD>& values, const std::vector<WORD>& counts) {
  const std::vector<std::optional<long>> read = read_profile_values(path, labels);
  bool ok = true;
  // The copy lets a value out of range return with `values` untouched. A missing key does not stop
  // the loop: the values that were found are still handed over, although the answer is false.
  std::vector<WORD> taken = values;
  // If `values` is shorter than the labels, the added places start at 0 and keep that when their
  // key is missing.
  taken.resize(std::max(taken.size(), labels.size()));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!read[i]) {
      ok = false;
      continue;
    }
    const long value = *read[i];
    // With a count of 2 the values 0 and 1 pass, while 2 or -5 refuses the file. Labels past the
    // end of `counts` are not checked, so an empty `counts` turns the check off.
    if (i < counts.size() && (value < 0 || value >= counts[i])) return false;
    taken[i] = WORD(value);
  }
  values = std::move(taken);
  return ok;
}

}  // namespace rq::files
