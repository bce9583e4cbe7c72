// The bus-box frame protocol against a scripted box.
#include "tv_bench.h"

#include <plat/window.h>
#include <plat/winuser.h>

namespace travix::test {
namespace {

// 18 bytes, which is the 0x00, 0x12 length in the wire form below.
const Bytes kConnectBody{0x01, 0x01, 0x01, 0x00, 0x02, 0x10, 0x00, 0x05, 0x00,
                         0x01, 0, 0, 0, 0, 0, 0, 0, 0};
// Two syncs, four header bytes, the length high byte first, the body, a 0x01 byte, the message id
// (0 here), the XOR of everything from the first header byte on, and two closing syncs. The XOR of
// this frame is 0x4D.
const Bytes kConnectWire{0x55, 0x55, 0x04, 0x18, 0x10, 0x45, 0x00, 0x12, 0x01, 0x01, 0x01,
                         0x00, 0x02, 0x10, 0x00, 0x05, 0x00, 0x01, 0,    0,    0,    0,
                         0,    0,    0,    0,    0x01, 0x00, 0x4D, 0x55, 0x55};
// The second acknowledged frame after init, so its message id is 1. The header and length XOR to
// 0x4C, the body to 0xEE, and the two 0x01 bytes cancel out: 0xA2.
const Bytes kRegistrationWire{0x55, 0x55, 0x04, 0x18, 0x10, 0x45, 0x00, 0x05, 0x01,
                              0x01, 0x05, 0x03, 0xE8, 0x01, 0x01, 0xA2, 0x55, 0x55};
// The 0x99 syncs and the id 0x80, from the upper half of the range, both belong to a frame that
// wants no acknowledgement.
const Bytes kConnectReplyWire{0x99, 0x99, 0x04, 0x10, 0x18, 0x45, 0x00, 0x03,
                              0x01, 0x01, 0x81, 0x01, 0x80, 0x4A, 0x99, 0x99};

// Each test starts on COM 1 freshly initialised, so message ids count from 0.
class TvProtocol : public TvBench {
 protected:
  void SetUp() override {
    TvBench::SetUp();
    ASSERT_EQ(init(1), TV_OK);
  }
  // The driver's result counts header and body but not the three trailer bytes it also leaves in
  // the buffer, so those are added back. A result of 0 means nothing is stored and gives an empty
  // vector.
  WORD receive(Bytes& out) {
    out.assign(kTvReceiveRoom, 0);
    const WORD n = tv_msg_receive(out.data());
    out.resize(n ? n + 3 : 0);
    return n;
  }
};

TEST_F(TvProtocol, ConnectAndRegistrationFramesAreByteExact) {
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK);
  let_out(kConnectWire.size());
  EXPECT_EQ(take_wire(), kConnectWire);
  // The ACK and 30 ms are needed first: the next frame stays queued until the slot is free and the
  // response window is over.
  box_sends(kAck);
  run_ms(30);
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, {0x01, 0x01, 0x05, 0x03, 0xE8})), TV_OK);
  let_out(kRegistrationWire.size());
  EXPECT_EQ(take_wire(), kRegistrationWire);
}

// State 3 waits for the ACK, 5 is the response window after it, and 0 is idle. The slot is free at
// once on the ACK, before the window ends.
TEST_F(TvProtocol, AckFreesTheSlotAndIdlesAfterTheResponseWindow) {
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK);
  let_out(kConnectWire.size());
  EXPECT_EQ(tv_probe().state, 3);
  box_sends(kAck);
  EXPECT_EQ(tv_probe().queued, 0);
  EXPECT_EQ(tv_probe().state, 5);
  run_ms(30);
  EXPECT_EQ(tv_probe().state, 0);
  run_ms(2000);
  EXPECT_EQ(take_wire(), kConnectWire);  // never sent again
}

// While the line is idle with nothing queued or awaited, the 10 ms ticks wake
// nobody; a frame to send, the wait for its acknowledgement and the response
// window after it each make the next tick wake the process again.
TEST_F(TvProtocol, IdleTicksWakeNobody) {
  // True if the process is due to wake within one 10 ms tick from now.
  const auto next_tick_wakes = [] { return plat::clk::next_wake_us() <= plat::clk::peek_us() + 10'000; };
  struct Step {
    const char* what;
    std::function<void()> step;
    bool wakes;
  };
  // The steps share one driver and build on each other, so their order matters: each begins in the
  // state the one before left.
  const Step steps[] = {
      {"idle", [this] { run_ms(100); }, false},
      {"a frame queued", [this] { ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK); },
       true},
      {"sent, waiting for its acknowledgement", [this] { let_out(kConnectWire.size()); }, true},
      {"acknowledged, in the response window", [this] { box_sends(kAck); }, true},
      {"idle again", [this] { run_ms(100); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.step();
    EXPECT_EQ(next_tick_wakes(), s.wakes);
  }
}

TEST_F(TvProtocol, WithoutAckTheFrameGoesOutFourTimesThenTheQueueIsDropped) {
  const Bytes f = caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody);
  ASSERT_EQ(send(f), TV_OK);
  // A second frame waits behind the first, to show that giving up drops the whole queue: the wire
  // ends at 4 * 31 = 124 bytes, none of them from this frame.
  ASSERT_EQ(send(caller_frame(0x1F, 0, 0x10, 0xD1, {0, 1})), TV_OK);
  std::vector<plat::clk::Micros> starts;
  peer_->on_byte = [&](BYTE) {
    // The byte is already on the wire when this runs, so a remainder of 1 marks the first byte of
    // a copy.
    if (wire().size() % kConnectWire.size() == 1) starts.push_back(plat::clk::peek_us());
  };
  run_ms(3000);
  EXPECT_EQ(wire().size(), 4 * kConnectWire.size());
  for (std::size_t i = 0; i < 4 && (i + 1) * kConnectWire.size() <= wire().size(); ++i)
    EXPECT_TRUE(std::equal(kConnectWire.begin(), kConnectWire.end(), wire().begin() + i * kConnectWire.size()));
  // The ACK wait is 489 ms from the end of each copy (31 bytes take 32 ms at 9600 bit/s).
  ASSERT_EQ(starts.size(), 4u);
  for (int i = 1; i < 4; ++i) {
    // The lower limit is the wait plus the time on the wire, a little rounded down. The upper one
    // leaves room for the wait to end on a timer tick.
    EXPECT_GE(starts[i] - starts[i - 1], 489000u + 30000u) << i;
    EXPECT_LE(starts[i] - starts[i - 1], 489000u + 55000u) << i;
  }
  EXPECT_EQ(tv_probe().queued, 0);
  EXPECT_EQ(tv_probe().state, 0);
}

TEST_F(TvProtocol, NakResendsAtTheNextTick) {
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK);
  let_out(kConnectWire.size());
  take_wire();
  box_sends(kNak);
  run_ms(10);
  let_out(kConnectWire.size());
  EXPECT_EQ(take_wire(), kConnectWire);
  // Three resends are allowed after the first copy, so one NAK leaves 2.
  EXPECT_EQ(tv_probe().resends_left, 2);
  box_sends(kAck);
  EXPECT_EQ(tv_probe().queued, 0);
}

TEST_F(TvProtocol, UnacknowledgedReplyIsStoredAndNotAcked) {
  box_sends(kConnectReplyWire);
  EXPECT_TRUE(wire().empty());
  Bytes got;
  // 6 header bytes and 3 body bytes. The length 0x00, 0x03 from the wire is handed over low byte
  // first, as 0x03, 0x00.
  EXPECT_EQ(receive(got), 9);
  EXPECT_EQ(got, (Bytes{0x04, 0x10, 0x18, 0x45, 0x03, 0x00, 0x01, 0x01, 0x81, 0x01, 0x80, 0x4A}));
  EXPECT_EQ(receive(got), 0);
}

TEST_F(TvProtocol, AcknowledgedFrameIsAckedOnce) {
  // The 0x55 syncs and an id below 0x80 ask for an acknowledgement.
  box_sends(box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {0, 1, 0, 0x33}, 7));
  let_out(kAck.size());
  EXPECT_EQ(take_wire(), kAck);
  Bytes got;
  EXPECT_EQ(receive(got), 10);
  EXPECT_EQ(got[3], 0xD2);
  EXPECT_EQ(got[4], 4);
}

LRESULT plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

// The notifications posted to a window, in order (their word parameters).
std::vector<WPARAM> notifications(HWND w) {
  std::vector<WPARAM> got;
  // Registering the same name again gives the same message number, so the filter below picks out
  // the driver's messages and leaves the rest queued.
  const UINT m = RegisterWindowMessage(kTvNotifyMessage);
  MSG msg;
  while (PeekMessage(&msg, w, m, m, PM_REMOVE)) got.push_back(msg.wParam);
  return got;
}

TEST_F(TvProtocol, DuplicateIsStoredOnceAckedTwiceAndNotifiedOnce) {
  WNDCLASS wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "TvNotifyTest";
  RegisterClass(&wc);
  const HWND w = CreateWindow("TvNotifyTest", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  const WORD handle = LOWORD(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(w)));
  // The init structure has 16 bits for the window handle, so the test makes sense only if the
  // handle fits.
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(w), handle);
  // The fixture has already initialised the driver without a window, and an init with the same
  // port and rate would change nothing. The exit makes the next one take the handle.
  tv_exit(1);
  ASSERT_EQ(init(1, 0, 0, 0, handle), TV_OK);
  const Bytes f = box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 9);
  box_sends(f);
  run_ms(500);
  box_sends(f);
  let_out(kAck.size());
  // Both copies are acknowledged, since the box repeats a frame when it has missed the ACK, but
  // one is stored.
  EXPECT_EQ(take_wire(), (Bytes{0x99, 0x66, 0x99, 0x99, 0x99, 0x66, 0x99, 0x99}));
  EXPECT_EQ(tv_probe().stored, 1);
  EXPECT_EQ(notifications(w), (std::vector<WPARAM>{0}));
  // The same contents with a new id are a new frame.
  box_sends(box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 10));
  EXPECT_EQ(notifications(w), (std::vector<WPARAM>{1}));
  DestroyWindow(w);
}

TEST_F(TvProtocol, BadChecksumIsNakedOnceTheLineIsQuiet) {
  Bytes f = box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 3);
  // Third from the end is the checksum, in front of the two closing syncs.
  f[f.size() - 3] ^= 0x40;
  box_sends(f);
  // Nothing may go out while the box could still be sending; the NAK follows the silence.
  EXPECT_TRUE(wire().empty());
  run_ms(300);
  EXPECT_EQ(take_wire(), kNak);
  EXPECT_EQ(tv_probe().stored, 0);
  EXPECT_EQ(tv_probe().state, 0);
}

TEST_F(TvProtocol, LineErrorDropsTheFrameAndNaks) {
  const Bytes f = box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 3);
  box_sends(Bytes(f.begin(), f.begin() + 5));
  // The rest of the frame follows clean, so it is this one byte that makes the driver refuse it.
  box_sends({f[5]}, 0x08);  // framing error
  box_sends(Bytes(f.begin() + 6, f.end()));
  run_ms(300);
  EXPECT_EQ(take_wire(), kNak);
  EXPECT_EQ(tv_probe().stored, 0);
}

struct SizeCase {
  WORD body;
  bool stored;
};
class TvFrameSize : public TvProtocol, public ::testing::WithParamInterface<SizeCase> {};

// The limit counts the 6 header and 3 trailer bytes too: 1002 + 9 = 1011 fits, 1003 + 9 = 1012
// does not.
TEST_P(TvFrameSize, FramesAbove1011BytesAreDropped) {
  box_sends(box_frame(0x99, 0x1F, 0x10, 0x00, 0xD2, Bytes(GetParam().body, 0x5A), 0x81));
  run_ms(600);
  EXPECT_EQ(tv_probe().stored, GetParam().stored ? 1 : 0);
}

// 1002 body bytes make 1011 from frame id to checksum.
INSTANTIATE_TEST_SUITE_P(Sizes, TvFrameSize,
                         ::testing::Values(SizeCase{1002, true}, SizeCase{1003, false}));

TEST_F(TvProtocol, SyncSwitchMakesTheFrameUnacknowledged) {
  Bytes f = box_frame(0x99, 0x1F, 0x10, 0x00, 0xD2, {1, 2}, 0x90);
  // The frame now opens 0x55, 0x55, 0x99. The last sync before the header decides its kind, so no
  // ACK may follow.
  f[0] = f[1] = 0x55;
  f.insert(f.begin() + 2, 0x99);
  box_sends(f);
  EXPECT_TRUE(wire().empty());
  EXPECT_EQ(tv_probe().stored, 1);
}

TEST_F(TvProtocol, QueuedFramesGoOutOneAfterTheOther) {
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, kConnectBody)), TV_OK);
  ASSERT_EQ(send(caller_frame(0x04, 0x18, 0x10, 0x45, {0x01, 0x01, 0x05, 0x03, 0xE8})), TV_OK);
  // Just the first frame is on the wire here, as the second waits for its ACK.
  let_out(kConnectWire.size());
  EXPECT_EQ(take_wire(), kConnectWire);
  box_sends(kAck);
  run_ms(40);
  let_out(kRegistrationWire.size());
  EXPECT_EQ(take_wire(), kRegistrationWire);
}

TEST_F(TvProtocol, ReceiveStoreKeepsTheNewest59) {
  // The frames are numbered 0 to 60 in their one body byte. With 59 kept, 0 and 1 are gone and the
  // oldest left is 2.
  for (int i = 0; i < 61; ++i) box_sends(box_frame(0x99, 0x1F, 0x10, 0x00, 0xD2, {BYTE(i)}, BYTE(0x80 + i)));
  EXPECT_EQ(tv_probe().stored, 59);
  Bytes got;
  ASSERT_EQ(receive(got), 7);
  EXPECT_EQ(got[6], 2);
}

}  // namespace
}  // namespace travix::test

namespace travix::test {
namespace {

// When the box may have restarted its message ids, a repeated id is a new frame.
struct ForgetCase {
  // stored counts how often the same frame was accepted over the whole test, 1 or 2.
  const char* name;
  int between;  // 0: nothing; 1: exit keeping DTR and init; 2: exit dropping DTR and init; 3: DSR rises
  int stored;
};
class TvForgetIds : public TvProtocol, public ::testing::WithParamInterface<ForgetCase> {};

TEST_P(TvForgetIds, RepeatedIdIsStoredAgainOnlyAfterARestart) {
  const Bytes f = box_frame(0x55, 0x1F, 0x10, 0x00, 0xD2, {1, 2, 3}, 9);
  // DSR is up before the first frame, so that case 3 can drop it and produce a real rise.
  peer_->set_modem({.cts = true, .dsr = true});
  run_ms(20);
  box_sends(f);
  switch (GetParam().between) {
    case 1:
    case 2:
      tv_exit(GetParam().between == 1 ? 1 : 0);
      ASSERT_EQ(init(1), TV_OK);
      break;
    case 3:
      peer_->set_modem({.cts = true, .dsr = false});
      run_ms(20);
      peer_->set_modem({.cts = true, .dsr = true});
      run_ms(20);
      break;
    default: break;
  }
  run_ms(500);
  box_sends(f);
  Bytes buf(kTvReceiveRoom);
  int n = 0;
  while (tv_msg_receive(buf.data())) ++n;
  // An exit and init empty the store, so the first copy cannot be read any more and is added by
  // hand. With DTR kept n is 0, which gives 1; with DTR dropped n is 1, which gives 2.
  EXPECT_EQ(n + (GetParam().between == 1 || GetParam().between == 2 ? 1 : 0), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, TvForgetIds,
                         ::testing::Values(ForgetCase{"nothing", 0, 1}, ForgetCase{"dtr_kept", 1, 1},
                                           ForgetCase{"dtr_dropped", 2, 2}, ForgetCase{"dsr_rise", 3, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace travix::test
