// Random bytes on the phone bus, with random line errors, into the driver's
// receive path: nothing may crash or touch memory it does not own.
#include "hb_driver.h"

#include <drv_peer.h>
#include <plat/clock.h>
#include <plat/pc.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  plat::clk::use_virtual();
  plat::pc::reset();
  zbus::hb_forget_for_tests();
  drvtest::Peer* peer = drvtest::attach_peer(1);
  if (!peer) return 0;
  const std::uint8_t mode = data[0];
  peer->echo = mode & 1;
  _HB_BIT_RATE_SET(4);
  if (mode & 2) _HB_SPY_INIT(nullptr);
  else _HB_INIT(nullptr);
  if (mode & 4) {
    const BYTE f[] = {0x01, 0x03, 0xE5, 0x00, 0x03, 0x00};
    _HB_MSG_SEND(f);
  }
  BYTE buf[1100];
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned errors = (mode & 0x80) && (data[i] & 0x0F) == 0x0F ? plat::line::kParityError : 0;
    peer->send({data[i]}, errors);
    if ((i & 15) == 0) {
      plat::clk::advance_us(peer->char_time(16));
      while (_HB_MSG_RECEIVE(buf)) {
      }
    }
  }
  plat::clk::advance_us(peer->char_time(16) + 300000);
  while (_HB_MSG_RECEIVE(buf)) {
  }
  _HB_EXIT();
  zbus::hb_forget_for_tests();
  plat::pc::reset();
  return 0;
}
