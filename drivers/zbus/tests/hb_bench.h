// A phone on the single-wire bus at COM1: the adapter echoes every byte the PC
// sends; a script answers the PC's complete frames.
#pragma once

#include "hb_driver.h"
#include "hb_wire.h"

#include <drv_peer.h>
#include <gtest/gtest.h>
#include <plat/clock.h>
#include <plat/pc.h>
#include <vtest/env.h>

#include <cstring>
#include <functional>
#include <vector>

namespace zbus::test {

using Bytes = std::vector<BYTE>;

inline Bytes with_xor(Bytes f) {
  f.push_back(xor_of(f.data(), int(f.size())));
  return f;
}

class HbBench : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::pc::reset();
    hb_forget_for_tests();
    peer_ = drvtest::attach_peer(1);
    ASSERT_NE(peer_, nullptr);
    peer_->echo = true;
    peer_->on_byte = [this](BYTE b) { on_pc_byte(b); };
  }
  void TearDown() override {
    _HB_EXIT();
    hb_forget_for_tests();
    plat::pc::reset();
  }

  WORD init(BYTE irq = 0, WORD base = 0) {
    ltms_init_structure s{};
    std::memcpy(s.tag, kLtmsInitTag, sizeof kLtmsInitTag);
    s.com_port = 1;
    s.irq = irq;
    s.base[0] = LOBYTE(base);
    s.base[1] = HIBYTE(base);
    const WORD r = _HB_INIT(reinterpret_cast<const BYTE*>(&s));
    settle();
    return r;
  }
  // Lets the bus settle into idle.
  void settle() { run_ms(20); }
  void run_ms(int ms) { plat::clk::advance_us(plat::clk::Micros(ms) * 1000); }

  // The phone puts bytes on the bus after `delay_us` (0: now).
  void phone_sends(const Bytes& b, plat::clk::Micros delay_us = 0, unsigned errors = 0) {
    if (delay_us == 0) {
      peer_->send(b, errors);
      return;
    }
    plat::clk::schedule_in(delay_us, [this, b, errors] { peer_->send(b, errors); });
  }
  // The phone sends bytes and they are in.
  void phone_sends_now(const Bytes& b) {
    peer_->send(b);
    plat::clk::advance_us(peer_->char_time(b.size()) + 500);
  }

  // Every frame the PC completed on the bus, in order.
  std::vector<Bytes> pc_frames;
  // Answers a complete PC frame (after a short pause on the bus).
  std::function<void(const Bytes&)> script;
  plat::clk::Micros script_pause_us = 3000;

  vtest::VirtualTime vt_;
  drvtest::Peer* peer_ = nullptr;

 private:
  void on_pc_byte(BYTE b) {
    partial_.push_back(b);
    const bool ext = partial_[0] == kExtendedMark;
    if (frame_complete(partial_.data(), int(partial_.size()), ext)) {
      pc_frames.push_back(partial_);
      partial_.clear();
      if (script) {
        const Bytes f = pc_frames.back();
        plat::clk::schedule_in(script_pause_us, [this, f] { script(f); });
      }
    } else if (partial_.size() >= 140) {
      partial_.clear();
    }
  }
  Bytes partial_;
};

}  // namespace zbus::test
