// The control classes over the procedure layer started against the simulated
// phone: the library-wide state of the classes back to its values at load
// before and after each test.
#pragma once

#include "proc_fixture.h"

#include "classes/callsim.h"
#include "core/state.h"

class ClassTest : public ProcTest {
 protected:
  ClassTest() { reset(); }
  ~ClassTest() override { reset(); }
  static void reset() {
    kp31x::core::reset_state();
    kp31x::classes::call_sim_reset();
  }
  // Requests of the phone, all types.
  int sent_count() const { return int(phone.requests().size()); }
};
