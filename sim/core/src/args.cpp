/*
 * Splits a comma-separated text into key=value pairs kept as strings, and converts a value only
 * when a getter asks for it. An absent key gives the caller's fallback. A value that is no number
 * or no known flag word also gives the fallback and sets ok to false; ok is not touched otherwise,
 * so the caller sets it to true first and can share it among several calls.
 */
#include <sim/args.h>

#include <cstdlib>

namespace sim {

// Empty items are skipped and the first '=' splits an item: "a=1,,b=x=y" gives a the value "1" and
// b the value "x=y". Items before a bad one stay stored.
bool Args::parse(const std::string& text, std::string* error) {
  std::size_t pos = 0;
  while (pos <= text.size() && !text.empty()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    if (!item.empty()) {
      std::size_t eq = item.find('=');
      if (eq == std::string::npos || eq == 0) {
        if (error) *error = "argument without a value: \"" + item + "\"";
        return false;
      }
      std::string key = item.substr(0, eq);
      if (values_.count(key)) {
        if (error) *error = "argument given twice: \"" + key + "\"";
        return false;
      }
      values_[key] = item.substr(eq + 1);
    }
    pos = end + 1;
    if (end == text.size()) break;
  }
  return true;
}

std::string Args::get(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

long Args::get_int(const std::string& key, long fallback, bool* ok) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string& v = it->second;
  char* end = nullptr;
  // Base 0 takes the prefix into account: "0x10" is 16 and "010" is 8.
  long n = std::strtol(v.c_str(), &end, 0);
  if (v.empty() || *end != '\0') {
    if (ok) *ok = false;
    return fallback;
  }
  return n;
}

bool Args::get_bool(const std::string& key, bool fallback, bool* ok) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string& v = it->second;
  if (v == "1" || v == "yes" || v == "on" || v == "true") return true;
  if (v == "0" || v == "no" || v == "off" || v == "false") return false;
  if (ok) *ok = false;
  return fallback;
}

std::string Args::unknown(const std::set<std::string>& known) const {
  std::string out;
  for (const auto& [k, v] : values_) {
    if (known.count(k)) continue;
    if (!out.empty()) out += ",";
    out += k;
  }
  return out;
}

}  // namespace sim
