// The procedure layer started against the simulated phone behind the fake
// transfer interface, on virtual time; the layer is shut down after each
// test.
#pragma once

#include "fixture.h"
#include "pcic/pcic.h"
#include "proc/pci_self_test.h"

#include <string>
#include <vector>

class ProcTest : public PhoneTest {
 protected:
  ProcTest() { pci_destructor(); }
  ~ProcTest() override { pci_destructor(); }

  // Starts the layer on a phone of `type` and forgets the requests so far.
  WORD start(BYTE type, BYTE power_range = 0) {
    phone.st.cellular_type = type;
    phone.st.power_range = power_range;
    const WORD rc = kp310_init();
    phone.clear_requests();
    pci_last_error_set(0, "");
    return rc;
  }
  PHONE_DATA_STR& rec() { return *phone_data; }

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
  // Puts the bytes of a memory block into the phone.
  void block(BYTE mode, DWORD handle, Bytes bytes) { phone.st.blocks[{mode, handle}] = bytes; }
};

// Big-endian words as bytes.
inline Bytes words(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(BYTE(v >> 8));
    out.push_back(BYTE(v));
  }
  return out;
}
