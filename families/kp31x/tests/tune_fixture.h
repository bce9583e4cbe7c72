// The procedure layer started against the simulated phone behind the fake
// transfer interface, on virtual time, for the tunings.
#pragma once

#include "pcit/pcit.h"
#include "proc_fixture.h"

class TuneTest : public ProcTest {
 protected:
  // Starts the layer on a phone of `type`; a tuning test needs it started.
  void start(BYTE type, BYTE power_range = 0) { ASSERT_EQ(ProcTest::start(type, power_range), 0) << text(); }
  float* levels() { return rec().power_level_values; }

  int count_of(BYTE command) const {
    int n = 0;
    for (int c : commands()) n += c == command;
    return n;
  }
  using ProcTest::block;
  // The bytes of a memory block as the phone holds them.
  const Bytes& block(BYTE mode, DWORD handle) { return phone.st.blocks[{mode, handle}]; }
};

inline int be_at(const Bytes& b, int word) { return b[2 * word] << 8 | b[2 * word + 1]; }
