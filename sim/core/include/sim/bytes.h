// Reading a request's data and writing a reply's, for phone models whose
// words go high byte first.
#pragma once

#include <plat/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sim {

// A request's bytes; beyond the request's end they read as 0, so a short
// request is answered from zeros rather than read past its end.
struct DataReader {
  const std::vector<BYTE>& d;
  BYTE b(std::size_t k) const { return k < d.size() ? d[k] : 0; }
  WORD w(std::size_t k) const { return WORD(b(k) << 8 | b(k + 1)); }
  DWORD l(std::size_t k) const { return DWORD(w(k)) << 16 | w(k + 2); }
  DWORD t(std::size_t k) const { return DWORD(b(k)) << 16 | w(k + 1); }
  // A NUL-terminated text from k (to the end when it has no NUL).
  std::string text(std::size_t k) const {
    std::string s;
    for (; k < d.size() && d[k]; ++k) s += char(d[k]);
    return s;
  }
  std::string bytes(std::size_t k, std::size_t n) const {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += char(b(k + i));
    return s;
  }
};

// A reply's bytes, written in order.
struct DataWriter {
  std::vector<BYTE> d;
  DataWriter& u8(unsigned v) { d.push_back(BYTE(v)); return *this; }
  DataWriter& u16(unsigned v) { return u8(v >> 8).u8(v); }
  DataWriter& u24(DWORD v) { return u8(v >> 16).u16(v); }
  DataWriter& u32(DWORD v) { return u16(v >> 16).u16(v); }
  DataWriter& raw(const std::vector<BYTE>& v) { d.insert(d.end(), v.begin(), v.end()); return *this; }
  DataWriter& str(const std::string& s) { d.insert(d.end(), s.begin(), s.end()); return *this; }
  DataWriter& text0(const std::string& s) { return str(s).u8(0); }
};

}  // namespace sim
