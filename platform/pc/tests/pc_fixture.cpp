/*
 * Moves a new recorder into a UART, keeping a raw pointer for the test.
 */
#include "pc_fixture.h"

#include "../src/uart.h"

namespace pctest {

Recorder* Machine::attach_recorder(int com) {
  auto rec = std::make_unique<Recorder>();
  Recorder* r = rec.get();
  plat::pc::detail::com_uart(com)->attach(std::move(rec));
  return r;
}

}  // namespace pctest
