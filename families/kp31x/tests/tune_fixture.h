// The procedure layer started against the simulated phone behind the fake
// transfer interface, on virtual time, for the tunings.
#pragma once

#include "fixture.h"
#include "pcit/pcit.h"

#include <initializer_list>
#include <string>
#include <vector>

class TuneTest : public PhoneTest {
 protected:
  TuneTest() { pci_destructor(); }
  ~TuneTest() override { pci_destructor(); }

  // Starts the layer on a phone of `type` and forgets the requests so far.
  void start(BYTE type, BYTE power_range = 0) {
    phone.st.cellular_type = type;
    phone.st.power_range = power_range;
    ASSERT_EQ(kp310_init(), 0) << text();
    phone.clear_requests();
    pci_last_error_set(0, "");
  }
  PHONE_DATA_STR& rec() { return *phone_data; }
  float* levels() { return rec().power_level_values; }

  // Command bytes of the local-mode requests the phone received.
  std::vector<int> commands() const {
    std::vector<int> out;
    for (const sim::Message& m : phone.requests())
      if (m.type == 0x40 && !m.data.empty()) out.push_back(m.data[0]);
    return out;
  }
  // The data of the last request with this command byte (empty if none).
  Bytes request(BYTE command) const {
    const auto& all = phone.requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->type == 0x40 && !it->data.empty() && it->data[0] == command) return it->data;
    return {};
  }
  int count_of(BYTE command) const {
    int n = 0;
    for (int c : commands()) n += c == command;
    return n;
  }
  const Bytes& block(BYTE mode, DWORD handle) { return phone.st.blocks[{mode, handle}]; }
};

// Big-endian words as bytes.
inline Bytes be_bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(BYTE(v >> 8));
    out.push_back(BYTE(v));
  }
  return out;
}
inline int be_at(const Bytes& b, int word) { return b[2 * word] << 8 | b[2 * word + 1]; }
