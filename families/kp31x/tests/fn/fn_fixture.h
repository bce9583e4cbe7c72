// The library frame started as the module's start-up starts it, over the
// simulated phone behind the fake transfer interface; every slot of the
// priority list cleared except what a test configures.
#pragma once

#include "fake_open.h"
#include "fixture.h"

#include "classes/band_bus.h"
#include <kp31x/main.h>
#include "core/state.h"
#include "frame/frame.h"
#include "proc/phone_data.h"

#include <plat/window.h>

#include <string>
#include <vector>

class FnTest : public PhoneTest {
 protected:
  FnTest();
  ~FnTest() override;

  // A priority slot: bus type and port (IRQ and base the port's own).
  void slot(WORD n, WORD bus_type, WORD port = 1);
  // Opens the connection on a bus box in slot 0 with the phone present.
  bool open_box();
  C_CoreFnDllApp& app() { return *GetFnApp(); }
  // The user-interface library's main object, made at its load (making one
  // clears the connection flag).
  C_31XPCIMAIN& ui() { return *ui_; }
  C_COREPCIFNMAIN& fn() { return *app().connection(); }
  kp31x::core::LibraryState& st() { return kp31x::core::state(); }

  // Command bytes of the local-mode requests the phone received.
  std::vector<int> commands() const;

  std::vector<std::string> boxes;  // "caption|text" of every message box

 private:
  C_31XPCIMAIN* ui_ = nullptr;
};
