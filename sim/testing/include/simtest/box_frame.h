// A bus-box frame as a test writes it on the wire by hand: two syncs, the
// header and body, 0x01, the message id, the XOR of everything after the
// syncs, two syncs.
#pragma once

#include <plat/types.h>

#include <vector>

namespace simtest {

inline std::vector<BYTE> box_frame(BYTE sync, BYTE msg_id, const std::vector<BYTE>& header_and_body) {
  std::vector<BYTE> f;
  f.reserve(header_and_body.size() + 7);
  f.push_back(sync);
  f.push_back(sync);
  for (BYTE b : header_and_body) f.push_back(b);
  f.push_back(0x01);
  f.push_back(msg_id);
  BYTE x = 0;
  for (std::size_t i = 2; i < f.size(); ++i) x ^= f[i];
  f.push_back(x);
  f.push_back(sync);
  f.push_back(sync);
  return f;
}

}  // namespace simtest
