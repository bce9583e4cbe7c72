// Get Defaults with a key missing from VARDO.INI: the key keeps the value the
// dialog's object had. Each row first gets every key at its first value,
// then gets the defaults again with its own key removed and every other key
// at a second value: the row's field still shows the first, the others the
// second.
#pragma once

#include <vtest/ui.h>

#include <gtest/gtest.h>

#include <plat/profile.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace station_setup {

struct DefaultKeyRow {
  const char* key;
  const char* first;
  const char* second;
};

// What the dialog shows, by key.
using ShownDefaults = std::function<std::map<std::string, std::string>(vtest::DialogDriver&)>;

inline void write_default_keys(const char* section, const std::vector<DefaultKeyRow>& rows, bool second,
                               const std::string& left_out) {
  for (const DefaultKeyRow& r : rows) {
    const char* value = r.key == left_out ? nullptr : (second ? r.second : r.first);
    WritePrivateProfileString(section, r.key, value, ".\\vardo.ini");
  }
}

// Runs the rows in the open dialog `d`, whose button `get_defaults` reads them.
inline void expect_missing_keys_keep_the_value(vtest::DialogDriver& d, int get_defaults, const char* section,
                                               const std::vector<DefaultKeyRow>& rows, const ShownDefaults& shown) {
  for (const DefaultKeyRow& r : rows) {
    SCOPED_TRACE(r.key);
    write_default_keys(section, rows, false, "");
    d.click(get_defaults);
    const std::map<std::string, std::string> first = shown(d);
    write_default_keys(section, rows, true, "");
    d.click(get_defaults);
    const std::map<std::string, std::string> second = shown(d);
    ASSERT_NE(first.at(r.key), second.at(r.key)) << "the row's two values show alike";
    write_default_keys(section, rows, false, "");
    d.click(get_defaults);
    write_default_keys(section, rows, true, r.key);
    d.click(get_defaults);
    const std::map<std::string, std::string> kept = shown(d);
    EXPECT_EQ(kept.at(r.key), first.at(r.key)) << "the missing key keeps the current value";
    for (const DefaultKeyRow& other : rows) {
      if (other.key != std::string(r.key)) {
        EXPECT_EQ(kept.at(other.key), second.at(other.key)) << other.key;
      }
    }
  }
}

}  // namespace station_setup
