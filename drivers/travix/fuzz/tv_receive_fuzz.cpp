// Random bytes from the bus box, with random line errors, into the driver's
// receive path: nothing may crash or touch memory it does not own.
#include "tv_driver.h"

#include <drv_peer.h>
#include <plat/clock.h>
#include <plat/pc.h>

#include <cstddef>
#include <cstdint>

using namespace travix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  plat::clk::use_virtual();
  plat::pc::reset();
  tv_forget_for_tests();
  drvtest::Peer* peer = drvtest::attach_peer(1);
  tv_init_structure s;
  fill_init_structure(&s, 1, 0, 0, TV_115200);
  if (tv_init(&s) != TV_OK || !peer) return 0;
  // The first byte: send a frame of our own meanwhile, and how often errors come.
  const std::uint8_t mode = data[0];
  if (mode & 1) {
    const BYTE f[] = {0x04, 0x18, 0x10, 0x45, 0x02, 0x00, 0x01, 0x01};
    tv_msg_send(f, (mode >> 1) & 1);
  }
  BYTE buf[kTvReceiveRoom];
  for (std::size_t i = 1; i < size; ++i) {
    const unsigned errors = (mode & 0x80) && (data[i] & 0x0F) == 0x0F ? plat::line::kFramingError : 0;
    peer->send({data[i]}, errors);
    if ((i & 31) == 0) {
      plat::clk::advance_us(peer->char_time(32));
      while (tv_msg_receive(buf)) {
      }
    }
  }
  plat::clk::advance_us(peer->char_time(32) + 600000);
  while (tv_msg_receive(buf)) {
  }
  tv_exit(0);
  tv_forget_for_tests();
  plat::pc::reset();
  return 0;
}
