// A bus box at the far end of COM1, on the test's timeline.
#pragma once

#include "tv_driver.h"
#include "tv_wire.h"

#include <drv_peer.h>
#include <gtest/gtest.h>
#include <plat/pc.h>
#include <vtest/env.h>

#include <vector>

namespace travix::test {

using Bytes = std::vector<BYTE>;

// A caller's frame: id, destination, source, type, body length low/high, body.
inline Bytes caller_frame(BYTE id, BYTE dst, BYTE src, BYTE type, const Bytes& body) {
  Bytes f{id, dst, src, type, LOBYTE(WORD(body.size())), HIBYTE(WORD(body.size()))};
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// A data frame as the box puts it on the wire.
inline Bytes box_frame(BYTE sync, BYTE id, BYTE dst, BYTE src, BYTE type, const Bytes& body, BYTE msg_id) {
  Bytes f{sync, sync, id, dst, src, type, HIBYTE(WORD(body.size())), LOBYTE(WORD(body.size()))};
  f.insert(f.end(), body.begin(), body.end());
  f.push_back(0x01);
  f.push_back(msg_id);
  BYTE x = 0;
  for (std::size_t i = 2; i < f.size(); ++i) x ^= f[i];
  f.push_back(x);
  f.push_back(sync);
  f.push_back(sync);
  return f;
}

inline const Bytes kAck{0x99, 0x66, 0x99, 0x99};
inline const Bytes kNak{0x99, 0xAA, 0x99, 0x99};

class TvBench : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::pc::reset();
    tv_forget_for_tests();
    peer_ = drvtest::attach_peer(1);
    ASSERT_NE(peer_, nullptr);
  }
  void TearDown() override {
    tv_wep(0);
    tv_forget_for_tests();
    plat::pc::reset();
  }
  WORD init(BYTE com = 1, BYTE code = 0, BYTE irq = 0, WORD base = 0, WORD window = 0) {
    fill_init_structure(&s_, com, irq, base, code, window);
    return tv_init(&s_);
  }
  WORD send(const Bytes& frame, WORD ack = 1) { return tv_msg_send(frame.data(), ack); }
  // What the PC put on the line so far.
  Bytes& wire() { return peer_->got; }
  Bytes take_wire() { return peer_->take(); }
  // The box sends bytes; returns when they are in and handled.
  void box_sends(const Bytes& b, unsigned errors = 0) {
    peer_->send(b, errors);
    run_us(peer_->char_time(b.size()) + 2000);
  }
  // Lets a frame the PC started go out in full (and a little more).
  void let_out(std::size_t bytes) { run_us(peer_->char_time(bytes) + 2000); }
  void run_ms(int ms) { run_us(plat::clk::Micros(ms) * 1000); }
  void run_us(plat::clk::Micros us) { plat::clk::advance_us(us); }
  BYTE reg(int r, WORD b = 0x3F8) { return inp(WORD(b + r)); }

  vtest::VirtualTime vt_;
  drvtest::Peer* peer_ = nullptr;
  tv_init_structure s_{};
};

}  // namespace travix::test
