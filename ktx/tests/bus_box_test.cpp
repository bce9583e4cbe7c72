// The bus-box adapter against a fake of the driver's 5 entry points; the fake
// box answers the connect and registration frames.
#include <ktx/driver_if.h>

#include "fakes.h"

#include <cstring>
#include <string>

namespace ktx::test {
namespace {

// Stands in for the TV_MMT driver and the box behind it, and checks what KTX sends, logs and
// returns. The five fake entry points share the one global tv: a test sets the results it wants
// there, the fakes record calls, frames and times, and tv_send queues the box's answers for
// tv_receive to hand out. The fixture makes tv fresh for each test, and tests that loop over cases
// do so again or change single fields.
struct Tv {
  std::vector<WORD> init_results;  // one per _tv_init in turn; then 0
  WORD send_result = 0;
  bool answer_connect = true;
  int registration_status = 1;  // -1: no answer
  bool noise_first = true;      // a frame of another kind before each answer
  std::vector<std::string> log;
  std::vector<drv::TvInit> inits;
  std::vector<DWORD> init_times;
  std::vector<std::vector<BYTE>> sent;  // the frames sent (49 bytes each)
  std::deque<std::vector<BYTE>> rx;
  int inits_done = 0;
};
Tv tv;

WORD tv_init(void* s) {
  drv::TvInit rec;
  std::memcpy(&rec, s, sizeof rec);
  tv.inits.push_back(rec);
  tv.init_times.push_back(GetTickCount());
  tv.log.push_back("init " + n(rec.com_port) + " " + n(rec.bit_rate));
  // The calls are counted even past the end of the list, so a test can aim a failure at a later
  // init. With {0, 7} the first init succeeds, the second answers 7 and the third 0.
  const size_t i = size_t(tv.inits_done++);
  return i < tv.init_results.size() ? tv.init_results[i] : 0;
}
// A frame from the box: kind 0x81 answers a connect and 0x85 a registration, with the status in
// the next byte.
std::vector<BYTE> reply(BYTE kind, BYTE status) {
  return {0x04, 0x10, 0x18, 0x45, 0x03, 0x00, 0x01, 0x01, kind, status, 0x01, 0x80, 0x00};
}
WORD tv_send(void* f, WORD ack) {
  const BYTE* b = static_cast<const BYTE*>(f);
  // 49 bytes are copied whatever length the header gives, so tests see the zeros behind a short
  // frame too.
  tv.sent.emplace_back(b, b + 49);
  tv.log.push_back("send " + n(ack));
  // A failing send is still logged and recorded, but the box does not answer it.
  if (tv.send_result) return tv.send_result;
  if (b[0] == 0x04 && b[8] == 0x01 && tv.answer_connect) {
    // The frame of the wrong kind comes first, so KTX passes the test only if it skips it and goes
    // on waiting.
    if (tv.noise_first) tv.rx.push_back(reply(0x85, 1));
    tv.rx.push_back(reply(0x81, 1));
  }
  if (b[0] == 0x04 && b[8] == 0x05 && tv.registration_status >= 0) {
    // Status 9 would be an error if this connect answer were taken for the registration's.
    if (tv.noise_first) tv.rx.push_back(reply(0x81, 9));
    tv.rx.push_back(reply(0x85, BYTE(tv.registration_status)));
  }
  return 0;
}
WORD tv_receive(void* b) {
  if (tv.rx.empty()) return 0;
  std::vector<BYTE> f = tv.rx.front();
  tv.rx.pop_front();
  std::memcpy(b, f.data(), f.size());
  // The last three bytes are delivered but not counted: a 13-byte frame reports 10, which is 8
  // header bytes and 2 data bytes.
  return WORD(f.size() - 3);
}
// KTX registers with a frame of its own, so this entry only has to exist for the binding. The log
// line lets a test prove that it was not called.
WORD tv_registration() {
  tv.log.push_back("registration");
  return 14;
}
WORD tv_exit(WORD keep) {
  tv.log.push_back("exit " + n(keep));
  return 0;
}

class BusBoxTest : public KtxTest {
 protected:
  BusBoxTest() {
    tv = Tv{};
    mods.entry("TV_MMT.DLL", "_TV_INIT", tv_init);
    mods.entry("TV_MMT.DLL", "_TV_MSG_RECEIVE", tv_receive);
    mods.entry("TV_MMT.DLL", "_TV_REGISTRATION", tv_registration);
    mods.entry("TV_MMT.DLL", "_TV_MSG_SEND", tv_send);
    mods.entry("TV_MMT.DLL", "_TV_EXIT", tv_exit);
  }
  // The record the main program fills for the bus box.
  static KTX_CONNECTION box(WORD port = 1, WORD mode = 0) {
    return ktxtest::bus_box_record({.port = port, .mode = mode});
  }
  FakeModules mods;
};

TEST_F(BusBoxTest, ConnectSendsTheConnectFrameAndWaitsForItsAnswer) {
  KTX_CONNECTION c = box();
  const DWORD start = GetTickCount();
  // The high byte of a result is the bus type, 6, and the low byte the status, 0 here.
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  EXPECT_EQ(tv.log, (Log{"init 1 22", "send 1"}));
  ASSERT_EQ(tv.sent.size(), 1u);
  std::vector<BYTE> want(49, 0);
  // The length 0x12 is 18: two body bytes and 16 data bytes, which start at the ninth byte. The
  // last byte listed is the bit rate index less one, so 1 for index 2.
  const BYTE head[] = {0x04, 0x18, 0x10, 0x45, 0x12, 0x00, 0x01, 0x01, 0x01, 0x00,
                       0x02, 0x10, 0x00, 0x05, 0x00, 0x01};
  std::copy(std::begin(head), std::end(head), want.begin());
  EXPECT_EQ(tv.sent[0], want);
  EXPECT_EQ(0, std::memcmp(tv.inits[0].tag, "trvx_init_structure:", 20));
  EXPECT_EQ(0, std::memcmp(tv.inits[0].reserved, "reserved for future use", 23));
  EXPECT_EQ(tv.inits[0].irq, 0);
  EXPECT_EQ(tv.inits[0].base, 0);
  // 200 ms after the init and 200 ms after the answer.
  EXPECT_GE(GetTickCount() - start, 400u);
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_EXTENDED);
  EXPECT_EQ(mods.held("TV_MMT.DLL"), 1);
}

TEST_F(BusBoxTest, ABoxThatNeverAnswersGives103AndLeavesThePortFree) {
  tv.answer_connect = false;
  KTX_CONNECTION c = box();
  c.word(KTX_W_TV_CONNECT_TIMEOUT) = 3;
  const DWORD start = GetTickCount();
  // 0x667 is status 103 (0x67). The 3 seconds of the timeout and the 200 ms after the init give
  // the lower bound of 3200 ms.
  EXPECT_EQ(KTX_INIT(&c), 0x667);
  const DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 3200u);
  EXPECT_LT(took, 3400u);
  // The failed connect must stop the driver with exit 0; the second KTX_INIT then shows that the
  // port was released as well.
  EXPECT_EQ(tv.log, (Log{"init 1 22", "send 1", "exit 0"}));
  tv.answer_connect = true;
  EXPECT_EQ(KTX_INIT(&c), 0x600);  // the port is free
}

// Each row gives the init results, the send result and the rate index, then the status wanted. In
// {0, 7} with index 3, the first init and the connect succeed and the init at the new rate fails.
// Indexes 0, 1 and 7 are out of range and must be refused before the driver is called.
TEST_F(BusBoxTest, ConnectMapsTheDriverResults) {
  struct Row {
    std::vector<WORD> init;
    WORD send;
    WORD bit_rate_index;
    WORD expected;
  } rows[] = {
      {{1}, 0, 2, 100}, {{4}, 0, 2, 100}, {{6}, 0, 2, 100}, {{7}, 0, 2, 124},
      {{8}, 0, 2, 123}, {{14}, 0, 2, 123}, {{}, 9, 2, 107}, {{}, 10, 2, 105},
      {{}, 11, 2, 109}, {{}, 12, 2, 123}, {{}, 13, 2, 108}, {{}, 1, 2, 123},
      {{0, 7}, 0, 3, 124}, {{}, 0, 0, 100}, {{}, 0, 1, 100}, {{}, 0, 7, 100},
  };
  for (auto& row : rows) {
    tv = Tv{};
    tv.init_results = row.init;
    tv.send_result = row.send;
    KTX_CONNECTION c = box();
    c.word(KTX_W_TV_BIT_RATE) = row.bit_rate_index;
    EXPECT_EQ(KTX_INIT(&c), WORD(0x600 | row.expected)) << row.init.size() << " " << row.send;
    const bool touched = !tv.log.empty();
    EXPECT_EQ(touched, row.bit_rate_index >= 2 && row.bit_rate_index <= 6);
    // Wherever in the connect the failure came, the last call must be the one that stops the
    // driver.
    if (touched) {
      EXPECT_EQ(tv.log.back(), "exit 0");
    }
  }
}

TEST_F(BusBoxTest, OtherBitRatesReinitialiseAfterTheConnect) {
  // Indexed by the record's bit rate index; the zeros only fill the places of the two invalid
  // ones.
  const BYTE codes[] = {0, 0, 22, 24, 27, 31, 35};
  for (WORD index = 3; index <= 6; ++index) {
    tv = Tv{};
    tv.noise_first = false;
    KTX_CONNECTION c = box();
    c.word(KTX_W_TV_BIT_RATE) = index;
    ASSERT_EQ(KTX_INIT(&c), 0x600);
    EXPECT_EQ(tv.sent[0][15], index - 1);
    // The connect frame goes out at code 22 in each case, and only then is the driver started
    // again at the wanted rate.
    EXPECT_EQ(tv.log, (Log{"init 1 22", "send 1", "init 1 " + n(codes[index])}));
    EXPECT_GE(tv.init_times[1] - tv.init_times[0], 250u);
    // Without this exit the next pass would find the port taken.
    ASSERT_EQ(KTX_EXIT(0), 0x600);
  }
}

TEST_F(BusBoxTest, InitOnlyModeHandsBackTheDriverResult) {
  tv.init_results = {4};
  KTX_CONNECTION c = box(1, 2);
  // The driver's 4 comes back as it is, where a normal connect turns it into 100. The log shows an
  // init with port and rate 0 and no connect frame.
  EXPECT_EQ(KTX_INIT(&c), 0x604);
  EXPECT_EQ(tv.log, (Log{"init 0 0"}));
  c = box(1, 1);
  // The list of init results is used up, so the fake would answer 0: the 100 is KTX's own.
  EXPECT_EQ(KTX_INIT(&c), 0x664);
}

TEST_F(BusBoxTest, RegistrationFrameAndAnswers) {
  KTX_CONNECTION c = box();
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  struct {
    int status;
    WORD expected;
  } table[] = {{1, 0}, {2, 0}, {3, 102}, {4, 123}, {0, 123}, {-1, 103}};
  for (auto& row : table) {
    tv.registration_status = row.status;
    tv.sent.clear();
    const DWORD start = GetTickCount();
    // Registration answers the plain status, without the bus type in the high byte.
    EXPECT_EQ(KTX_REGISTRATION(0, 1000), row.expected) << row.status;
    std::vector<BYTE> want(49, 0);
    // The timeout of 1000 travels as 0x03 0xE8, high byte first, in the last two bytes listed.
    const BYTE head[] = {0x04, 0x18, 0x10, 0x45, 0x05, 0x00, 0x01, 0x01, 0x05, 0x03, 0xE8};
    std::copy(std::begin(head), std::end(head), want.begin());
    ASSERT_EQ(tv.sent.size(), 1u);
    EXPECT_EQ(tv.sent[0], want);
    if (row.status < 0) {
      // With no answer the wait lasts the 1000 ms asked for and about 100 ms more.
      EXPECT_GE(GetTickCount() - start, 1100u);
      EXPECT_LT(GetTickCount() - start, 1200u);
    }
  }
  tv.send_result = 9;
  EXPECT_EQ(KTX_REGISTRATION(0, 1000), 107);
  EXPECT_EQ(std::count(tv.log.begin(), tv.log.end(), "registration"), 0);
}

TEST_F(BusBoxTest, SendBuildsTheHeaderWithTheDefaultFrameId) {
  KTX_CONNECTION c = box();
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  tv.sent.clear();
  KTX_MESSAGE m = message(0xD1, {0x00, 0x03, 0x00});
  m.src_dev = 0x10;
  m.extra_2 = 1;
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x600);
  // The test sets no frame id, so the 31 of the connection record is used. The 3 data bytes became
  // a length of 5 with the two body bytes.
  EXPECT_EQ(m.frame_id, 31);
  EXPECT_EQ(m.data_len, 5);
  const std::vector<BYTE> want{0x1F, 0x00, 0x10, 0xD1, 0x05, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00};
  EXPECT_EQ(std::vector<BYTE>(tv.sent[0].begin(), tv.sent[0].begin() + 11), want);
  m = message(0xD1, {});
  m.frame_id = 4;
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x600);
  // A frame id given by the caller is kept.
  EXPECT_EQ(tv.sent[1][0], 4);

  const WORD results[][2] = {{9, 107}, {10, 105}, {11, 109}, {13, 108}, {12, 123}, {3, 123}};
  for (auto& r : results) {
    tv.send_result = r[0];
    m = message(0xD1, {});
    EXPECT_EQ(KTX_MSG_SEND(0, &m), WORD(0x600 | r[1])) << r[0];
  }
  tv.send_result = 0;
  m = message(0xD1, {});
  m.data_len = 1025;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x66D);
  // The length is checked before the two body bytes are added, so a refused message comes back
  // unchanged.
  EXPECT_EQ(m.data_len, 1025);
  m.data_len = 1024;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x600);
  m = message(0xD1, {}, 0);  // no format test on the bus box
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x600);
}

TEST_F(BusBoxTest, ReceiveSetsTheHeaderWords) {
  KTX_CONNECTION c = box();
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  tv.rx.push_back({0x1F, 0x10, 0x00, 0xD2, 0x04, 0x00, 0x00, 0x01, 0x00, 0x07, 0x01, 0x05, 0x00});
  KTX_MESSAGE m{};
  // 1023 is one byte too few. The refusal, status 110, must leave the frame in the queue, since
  // the next call is to receive it; the format is set already.
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1023), 0x66E);
  EXPECT_EQ(m.msg_format, 1);
  ASSERT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x600);
  EXPECT_EQ(m.frame_id, 0x1F);
  EXPECT_EQ(m.dest_dev, 0x10);
  EXPECT_EQ(m.msg_type, 0xD2);
  // The length still counts the two body bytes, so 4 means the two data bytes 0x00 and 0x07.
  EXPECT_EQ(m.data_len, 4);
  EXPECT_EQ(m.extra_2, 1);
  EXPECT_EQ(m.data[1], 7);
  // The queue is empty now, which gives status 113.
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x671);
}

// The driver serves one port at a time, so the connection that used it last owns it. A send on the
// other one must stop the driver with exit 1 and start it on its own port first; a send by the
// owner must not.
TEST_F(BusBoxTest, TwoConnectionsShareTheDriverAndSwitchOwner) {
  KTX_CONNECTION c1 = box(1), c2 = box(2);
  ASSERT_EQ(KTX_INIT(&c1), 0x600);
  KTX_CONNECTION again = box(1);
  EXPECT_EQ(KTX_INIT(&again), 0x665);  // COM1 is taken
  ASSERT_EQ(KTX_INIT(&c2), 0x600);
  ASSERT_EQ(c2.connection, 1);
  tv.log.clear();
  KTX_MESSAGE m = message(0xD1, {0, 3, 0});
  ASSERT_EQ(KTX_MSG_SEND(1, &m), 0x600);  // the owner: no re-init
  EXPECT_EQ(tv.log, (Log{"send 1"}));
  tv.log.clear();
  m = message(0xD1, {0, 3, 0});
  m.data_len = 1025;
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x66D);  // refused before the owner changes
  EXPECT_TRUE(tv.log.empty());
  // The refused message is given a valid length and sent again, and now the owner changes.
  m.data_len = 3;
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x600);
  EXPECT_EQ(tv.log, (Log{"exit 1", "init 1 22", "send 1"}));
  tv.log.clear();
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x600);
  EXPECT_EQ(tv.log, (Log{"send 1"}));
  // A failed re-initialisation still moves the owner.
  tv.log.clear();
  // Zeros fill the places of the inits already made, so the 2 put last meets exactly the next one.
  tv.init_results.assign(size_t(tv.inits_done) + 1, 0);
  tv.init_results.back() = 2;
  EXPECT_EQ(KTX_MSG_SEND(1, &m), 0x664);
  EXPECT_EQ(tv.log, (Log{"exit 1", "init 2 22"}));
  tv.log.clear();
  // Connection 1 became the owner in spite of the failed init, so this send goes straight to the
  // driver.
  EXPECT_EQ(KTX_MSG_SEND(1, &m), 0x600);
  EXPECT_EQ(tv.log, (Log{"send 1"}));
}

TEST_F(BusBoxTest, CloseFreesThePortAndTheLibraryStaysLoaded) {
  KTX_CONNECTION c = box(4);
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  tv.log.clear();
  ASSERT_EQ(KTX_EXIT(0), 0x600);
  EXPECT_EQ(tv.log, (Log{"exit 0"}));
  // Closing stops the driver with exit 0 but does not free the library; only shutdown does, as the
  // last lines check.
  EXPECT_EQ(mods.held("TV_MMT.DLL"), 1);
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  EXPECT_EQ(mods["TV_MMT.DLL"].loads, 1);  // loaded once
  shutdown();
  EXPECT_EQ(mods.held("TV_MMT.DLL"), 0);
}

TEST_F(BusBoxTest, AFailedSecondConnectMakesTheFirstReinitialise) {
  KTX_CONNECTION c1 = box(1), c2 = box(2);
  ASSERT_EQ(KTX_INIT(&c1), 0x600);
  tv.answer_connect = false;
  ASSERT_EQ(KTX_INIT(&c2), 0x667);  // the driver was stopped by the failed connect
  tv.log.clear();
  KTX_MESSAGE m = message(0xD1, {0, 3, 0});
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x600);
  // Connection 0 was not closed, but the failed connect on the other port stopped the shared
  // driver, so its next send has to start it again.
  EXPECT_EQ(tv.log, (Log{"exit 1", "init 1 22", "send 1"}));
}

TEST_F(BusBoxTest, MissingEntryGives120) {
  mods.remove_entry("TV_MMT.DLL", "_tv_registration");
  KTX_CONNECTION c = box();
  // 0x678 is status 120. The bind fails as a whole: no entry is called, and the library is freed
  // again.
  EXPECT_EQ(KTX_INIT(&c), 0x678);
  EXPECT_TRUE(tv.log.empty());
  EXPECT_EQ(mods.held("TV_MMT.DLL"), 0);
}

}  // namespace
}  // namespace ktx::test
