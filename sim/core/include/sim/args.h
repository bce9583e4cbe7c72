// The argument text of a simulated line: "key=value,key=value".
#pragma once

#include <map>
#include <set>
#include <string>

namespace sim {

class Args {
 public:
  Args() = default;
  // Parses the text; false with an error text for an entry without '=' or a
  // key given twice.
  bool parse(const std::string& text, std::string* error = nullptr);

  bool has(const std::string& key) const { return values_.count(key) != 0; }
  std::string get(const std::string& key, const std::string& fallback = "") const;
  // A whole decimal or 0x-hex number; the fallback when absent, nullopt-like
  // failure reported through ok.
  long get_int(const std::string& key, long fallback, bool* ok) const;
  bool get_bool(const std::string& key, bool fallback, bool* ok) const;
  void set(const std::string& key, const std::string& value) { values_[key] = value; }

  // Keys that are not in `known`, comma-separated ("" when none).
  std::string unknown(const std::set<std::string>& known) const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace sim
