// The exported classes against the simulated phone: a phone of a variant,
// band and range with the library's phone data open, and the requests the
// phone received.
#pragma once

#include "fixture.h"
#include "frame/frame.h"

#include <vector>

class ClassTest : public PhoneDataTest {
 protected:
  using PhoneDataTest::PhoneDataTest;
  // Opens the phone data anew; the continuous-mode channel as normal mode
  // leaves it.
  void open(char variant = ' ', BYTE band = 8, BYTE extended = 0) {
    phone.st.band = band;
    phone.st.extended_range = extended;
    rq_pci_phone_data_free();
    PhoneDataTest::open(variant);
    rpab34::connection_values().continuous_channel = band == 9 ? 700 : 60;
  }
  std::size_t requests() const { return phone.requests().size(); }
  // The parameter bytes of the test requests of a sub-command, from the
  // request numbered `from` on.
  std::vector<Bytes> requests_of(BYTE sub, std::size_t from = 0) const {
    std::vector<Bytes> out;
    for (std::size_t i = from; i < phone.requests().size(); ++i) {
      const sim::Message& m = phone.requests()[i];
      if (m.type == 0 && m.data.size() > 2 && m.data[2] == sub) out.emplace_back(m.data.begin() + 3, m.data.end());
    }
    return out;
  }
};
