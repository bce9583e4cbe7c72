// The fast-bus and link adapters against recording fakes of their drivers.
#include <ktx/driver_if.h>

#include "fakes.h"

#include <cstring>
#include <string>

namespace ktx::test {
namespace {

// ---------------------------------------------------------------------------
// Fast bus

struct Yq {
  // A value from zero up serves as the driver's handle, and a negative one means that the open
  // failed. The 3 is what shows up later in the log lines.
  std::int16_t open_result = 3;
  WORD close_result = 0, registration_result = 0, send_result = 0;
  // Calls are logged as text with their arguments, so one comparison checks order, handle and
  // values together.
  std::vector<std::string> log;
  drv::YbusOpen record{};
  std::vector<BYTE> frame;
  std::vector<BYTE> rx;  // empty: none
  WORD last_room = 0;
};
// The driver entries are plain functions without a context, so their state is global. The fixture
// resets it before each test, and loops that need a clean log reset it themselves.
Yq yq;

// The top byte is widened before the shift, since shifting it as an int could reach the sign bit.
// For example 00 C2 01 00 gives 0x0001C200, which is 115200.
DWORD le32(const BYTE* p) { return DWORD(p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24); }

std::int16_t yq_open(void* r) {
  // The record is copied during the call, so the checks do not depend on how long the caller keeps
  // its own.
  std::memcpy(&yq.record, r, sizeof yq.record);
  yq.log.push_back("open");
  return yq.open_result;
}
WORD yq_close(WORD h) {
  yq.log.push_back("close " + n(h));
  return yq.close_result;
}
WORD yq_state(WORD, WORD) { return 0; }
WORD yq_send(WORD h, void* f) {
  const BYTE* b = static_cast<const BYTE*>(f);
  // Twelve bytes hold the eight of the header and the first four of the data. The length in the
  // header is not used for the copy, as some sends claim 4096 bytes without having that many in
  // the record.
  yq.frame.assign(b, b + 12);
  yq.log.push_back("send " + n(h));
  return yq.send_result;
}
// A frame is used up even when it is too long for the room, so the following call finds nothing.
// Tests rely on this to tell a refusal by the driver from one made earlier.
WORD yq_get(WORD, void* b, WORD room) {
  yq.last_room = room;
  if (yq.rx.empty()) return drv::kYbusNone;
  if (yq.rx.size() > room) {
    yq.rx.clear();
    return drv::kYbusTooLong;
  }
  std::memcpy(b, yq.rx.data(), yq.rx.size());
  yq.rx.clear();
  return drv::kYbusGot;
}
WORD yq_registration(WORD h, WORD ms) {
  yq.log.push_back("registration " + n(h) + " " + n(ms));
  return yq.registration_result;
}
WORD yq_read(WORD, void*, WORD) { return 0; }
WORD yq_write(WORD h, const void* b, WORD count) {
  yq.log.push_back("write " + n(h) + " " + std::string(static_cast<const char*>(b), count));
  return count;
}

// The driver functions are offered under the names the adapter binds by. Resetting the global
// state comes first so that nothing from an earlier test is left in the log.
class FastBusTest : public KtxTest {
 protected:
  FastBusTest() {
    yq = Yq{};
    mods.entry("YQ_MMT.DLL", "_YBUS_OPEN", yq_open);
    mods.entry("YQ_MMT.DLL", "_YBUS_CLOSE", yq_close);
    mods.entry("YQ_MMT.DLL", "_YBUS_STATE_SET", yq_state);
    mods.entry("YQ_MMT.DLL", "_YBUS_MSG_SEND", yq_send);
    mods.entry("YQ_MMT.DLL", "_YBUS_MSG_GET", yq_get);
    mods.entry("YQ_MMT.DLL", "_YBUS_REGISTRATION", yq_registration);
    mods.entry("YQ_MMT.DLL", "_YBUS_SERIAL_READ", yq_read);
    mods.entry("YQ_MMT.DLL", "_YBUS_SERIAL_WRITE", yq_write);
  }
  FakeModules mods;
};

// The order is fixed: the driver is opened, the returned handle 3 is registered with 3000 ms, and
// then "UU" is written. At least 20 ms of virtual time must pass during the open.
TEST_F(FastBusTest, OpenBuildsTheRecordRegistersAndSaysUU) {
  KTX_CONNECTION c = fast_record();
  const DWORD start = GetTickCount();
  ASSERT_EQ(KTX_INIT(&c), 0x300);
  EXPECT_GE(GetTickCount() - start, 20u);
  EXPECT_EQ(yq.log, (Log{"open", "registration 3 3000", "write 3 UU"}));
  const drv::YbusOpen& r = yq.record;
  EXPECT_EQ(r.com_port, 2);
  EXPECT_EQ(r.base, 0x2F8);
  EXPECT_EQ(r.irq, 3);
  EXPECT_EQ(r.data_bits, 8);
  // The caller gives the bit rate as an index, here 6, and the driver gets the rate itself. The
  // thresholds come from the buffer size of 25000: less 16 for receiving, 24984, and less 272 for
  // sending, 24728.
  EXPECT_EQ(le32(r.bit_rate), 115200u);
  EXPECT_EQ(r.one, 1);
  EXPECT_EQ(r.byte_15, 0x12);
  EXPECT_EQ(r.mode, 1);
  EXPECT_EQ(r.option, 4);
  EXPECT_EQ(le32(r.time), 2000u);
  EXPECT_EQ(le32(r.buffer_size), 25000u);
  EXPECT_EQ(le32(r.rx_threshold), 25000u - 16);
  EXPECT_EQ(le32(r.tx_threshold), 25000u - 272);
  KTX_CONNECTION out{};
  ASSERT_EQ(KTX_CONNECTION_GET(0, &out), 0);
  EXPECT_EQ(out.word(KTX_W_YBUS_HANDLE), 3);
  EXPECT_EQ(out.msg_format, KTX_MSG_FORMAT_EXTENDED);

  // Command 0 writes "UU" again without a new open. Another command number is refused with 100 and
  // must not reach the driver, so the log holds just one write.
  yq.log.clear();
  EXPECT_EQ(KTX_COMMAND(0, 0), 0);
  EXPECT_EQ(KTX_COMMAND(0, 1), 100);
  EXPECT_EQ(yq.log, (Log{"write 3 UU"}));
  ASSERT_EQ(KTX_EXIT(0), 0x300);
  EXPECT_EQ(mods.held("YQ_MMT.DLL"), 0);
}

// Mode 0 becomes 1, mode 1 becomes 2, and the others tried become 0. Option 1 gives 0, and the
// other values tried give 4. Each round closes its connection, which lets the next one use index 0
// again.
TEST_F(FastBusTest, ModeAndOptionBytes) {
  struct {
    WORD mode, option;
    BYTE mode_byte, option_byte;
  } table[] = {{0, 0, 1, 4}, {1, 1, 2, 0}, {2, 2, 0, 4}, {3, 5, 0, 4}};
  for (auto& row : table) {
    KTX_CONNECTION c = fast_record(KTX_BUS_YBUS);
    c.mode = row.mode;
    c.option = row.option;
    ASSERT_EQ(KTX_INIT(&c), 0x200);
    EXPECT_EQ(yq.record.mode, row.mode_byte);
    EXPECT_EQ(yq.record.option, row.option_byte);
    ASSERT_EQ(KTX_EXIT(0), 0x200);
  }
  EXPECT_EQ(std::count(yq.log.begin(), yq.log.end(), "write 3 UU"), 0);  // type 2: no UU
}

// One entry at a time is taken out, and the open must answer 120 with an empty log: not even the
// driver's open may run with an incomplete library. The library itself is freed again.
TEST_F(FastBusTest, EveryEntryIsCheckedBeforeAnyCall) {
  for (const char* name : drv::kYbusEntryNames) {
    yq = Yq{};
    FakeModules::Module saved = mods["YQ_MMT.DLL"];
    mods.remove_entry("YQ_MMT.DLL", name);
    KTX_CONNECTION c = fast_record();
    EXPECT_EQ(KTX_INIT(&c), 0x378) << name;
    EXPECT_TRUE(yq.log.empty()) << name;
    EXPECT_EQ(mods.held("YQ_MMT.DLL"), 0) << name;
    // Only the entries are put back. The load and free counts run on, so held() stays right for
    // the next round.
    mods["YQ_MMT.DLL"].entries = saved.entries;
  }
}

// A failed driver open leaves no handle, so nothing is closed. A failed registration must close
// handle 3 first. Registration is judged by its low byte: 0x101 fails with 102, while 0x100 counts
// as success. Bit rate index 7 is refused with 100 before the driver is called.
TEST_F(FastBusTest, OpenFailuresFreeTheLibrary) {
  struct Row {
    std::int16_t open;
    WORD registration;
    WORD bit_rate_index;
    WORD expected;
    std::vector<std::string> log;
  } rows[] = {
      {-1, 0, 6, 123, {"open"}},
      {3, 0x101, 6, 102, {"open", "registration 3 3000", "close 3"}},
      {3, 0x100, 6, 0, {"open", "registration 3 3000", "write 3 UU", "close 3"}},
      {3, 0, 7, 100, {}},
  };
  for (auto& row : rows) {
    yq = Yq{};
    yq.open_result = row.open;
    yq.registration_result = row.registration;
    KTX_CONNECTION c = fast_record();
    c.word(KTX_W_YBUS_BIT_RATE) = row.bit_rate_index;
    EXPECT_EQ(KTX_INIT(&c), WORD(0x300 | row.expected));
    // The exit comes before the log is compared because the successful row expects its "close 3"
    // there.
    if (row.expected == 0) KTX_EXIT(0);
    EXPECT_EQ(yq.log, row.log);
    EXPECT_EQ(mods.held("YQ_MMT.DLL"), 0);
  }
}

// Two body bytes stand before the data, and the send adds them to the length in the caller's own
// record: 0x0123 becomes 0x0125, written as 01 then 25. A caller that sends the same record again
// must therefore set the length anew.
TEST_F(FastBusTest, SendPutsTheLengthHighByteFirst) {
  KTX_CONNECTION c = fast_record();
  ASSERT_EQ(KTX_INIT(&c), 0x300);
  KTX_MESSAGE m = message(0x40, {});
  m.data_len = 0x0123;
  m.dest_dev = 0x1D;
  m.src_dev = 0x10;
  m.extra_2 = 1;
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x300);
  EXPECT_EQ(m.data_len, 0x0125);
  const std::vector<BYTE> header{0x1E, 0x1D, 0x10, 0x40, 0x01, 0x25, 0x00, 0x01};
  EXPECT_EQ(std::vector<BYTE>(yq.frame.begin(), yq.frame.begin() + 8), header);
  // 4096 plus the two body bytes is 4098, or 0x1002, so the header holds 10 02. One more byte of
  // data is refused with 109.
  m.data_len = 4096;  // the longest body the fast bus takes
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x300);
  EXPECT_EQ(m.data_len, 4098);
  EXPECT_EQ(std::vector<BYTE>(yq.frame.begin() + 4, yq.frame.begin() + 6), (std::vector<BYTE>{0x10, 0x02}));
  m.data_len = 4097;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x36D);
  m.data_len = 4;
  yq.send_result = 5;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x376);
  // The driver is still set to fail, which would give 118. The answer 121 shows that the wrong
  // message format takes precedence over the driver's result.
  m.msg_format = 0;
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x379);
}

// The room is the 1024 data bytes plus an 8-byte header. The received length stays as it is in the
// frame: 3 counts the two body bytes and the single data byte 0x77.
TEST_F(FastBusTest, ReceiveGivesTheRoomOfTheRecord) {
  KTX_CONNECTION c = fast_record();
  ASSERT_EQ(KTX_INIT(&c), 0x300);
  KTX_MESSAGE m{};
  yq.rx = {0x1E, 0x10, 0x1D, 0x41, 0x00, 0x03, 0x00, 0x01, 0x77};
  ASSERT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x300);
  EXPECT_EQ(yq.last_room, 1032);
  EXPECT_EQ(m.msg_type, 0x41);
  EXPECT_EQ(m.data_len, 3);
  EXPECT_EQ(m.data[0], 0x77);
  // A first byte other than 0x1E is answered with 112. The bad frame is used up by that, so the
  // next receive reports 113.
  yq.rx = {0x1F, 0x10, 0x1D, 0x41, 0x00, 0x02, 0x00, 0x01};
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x370);
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x371);
  // 1033 bytes are one more than the room of 1032, and the driver's "too long" becomes 110. That
  // call also empties the queue, so the last receive can get 110 only from its own size of 1000,
  // as an accepted size would have given 113.
  yq.rx.assign(1033, 0x1E);
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x36E);
  EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1000), 0x36E);
}

// 0xFF01 and 0xFF03 are reported as 123, but 0xFF02 counts as a normal close. In each case the
// library is freed and index 0 can be opened again in the next round.
TEST_F(FastBusTest, CloseFailures) {
  for (WORD r : {0xFF01, 0xFF03, 0xFF02}) {
    yq.close_result = r;
    KTX_CONNECTION c = fast_record();
    ASSERT_EQ(KTX_INIT(&c), 0x300);
    EXPECT_EQ(KTX_EXIT(0), r == 0xFF02 ? 0x300 : 0x37B) << r;
    EXPECT_EQ(mods.held("YQ_MMT.DLL"), 0);
  }
}

// Bus types 3 and 2 use the same library. Closing one must leave the entries usable for the other,
// which the send in between proves; the last exit brings the loads back to zero.
TEST_F(FastBusTest, TwoConnectionsShareTheLibraryUntilTheLastClose) {
  KTX_CONNECTION a = fast_record(), b = fast_record(KTX_BUS_YBUS);
  ASSERT_EQ(KTX_INIT(&a), 0x300);
  ASSERT_EQ(KTX_INIT(&b), 0x200);
  ASSERT_EQ(KTX_EXIT(0), 0x300);
  KTX_MESSAGE m = message(0x40, {1});
  EXPECT_EQ(KTX_MSG_SEND(1, &m), 0x200);
  ASSERT_EQ(KTX_EXIT(1), 0x200);
  EXPECT_EQ(mods.held("YQ_MMT.DLL"), 0);
}

// ---------------------------------------------------------------------------
// Link

struct Tl {
  LONG open_result = 7, close_result = 0;
  // The value -1 is a marker here and cannot be used to imitate a driver that answers -1.
  LONG write_result = -1;  // -1: the full count
  LONG read_result = -1;   // -1: the size of rx
  drv::TlinkOpen record{};
  std::vector<BYTE> written;
  std::vector<BYTE> rx;
  LONG last_room = 0;
};
Tl tl;

LONG tl_open(void* r) {
  std::memcpy(&tl.record, r, sizeof tl.record);
  return tl.open_result;
}
LONG tl_close(LONG) { return tl.close_result; }
LONG tl_write(LONG, const void* b, LONG count) {
  const BYTE* p = static_cast<const BYTE*>(b);
  tl.written.assign(p, p + count);
  return tl.write_result == -1 ? count : tl.write_result;
}
// The caller gets a pointer to the fake's own bytes instead of a copy, valid until rx changes. The
// reported count can be set apart from the real size, so the adapter must check the count before
// it copies.
LONG tl_read(LONG, const BYTE** data, LONG, LONG room) {
  tl.last_room = room;
  *data = tl.rx.data();
  return tl.read_result == -1 ? LONG(tl.rx.size()) : tl.read_result;
}

class LinkTest : public KtxTest {
 protected:
  LinkTest() {
    tl = Tl{};
    mods.entry("TLINK.DLL", "tlink_open", tl_open);
    mods.entry("TLINK.DLL", "tlink_close", tl_close);
    mods.entry("TLINK.DLL", "tlink_write", tl_write);
    mods.entry("TLINK.DLL", "tlink_read", tl_read);
  }
  // The 32-bit value is spread over two words, the low one first. The byte field is given more
  // than eight bits on purpose, to show that only its low byte 0x55 is passed on.
  static KTX_CONNECTION link() {
    KTX_CONNECTION c = connection(KTX_BUS_TLINK);
    c.word(KTX_W_TLINK_VALUE) = 0x5678;
    c.word(KTX_W_TLINK_VALUE + 1) = 0x1234;
    c.word(KTX_W_TLINK_WORD_6) = 0x0A0B;
    c.word(KTX_W_TLINK_BIT_RATE) = 2;
    c.word(KTX_W_TLINK_BYTE) = 0x0155;
    c.word(KTX_W_TLINK_WORD_10) = 0x0C0D;
    return c;
  }
  FakeModules mods;
};

// Bit rate index 2 stands for 9600 here, so the indexes are not those of the fast bus. The handle
// 7 is kept in the connection's record. Registration is refused with a plain 102, and the open
// leaves the message format as given.
TEST_F(LinkTest, OpenRecordAndHandle) {
  KTX_CONNECTION c = link();
  c.msg_format = 1;
  ASSERT_EQ(KTX_INIT(&c), 0x400);
  EXPECT_EQ(tl.record.word_6, 0x0A0B);
  EXPECT_EQ(tl.record.word_10, 0x0C0D);
  EXPECT_EQ(tl.record.byte_9, 0x55);
  EXPECT_EQ(le32(tl.record.bit_rate), 9600u);
  EXPECT_EQ(le32(tl.record.value), 0x12345678u);
  KTX_CONNECTION out{};
  ASSERT_EQ(KTX_CONNECTION_GET(0, &out), 0);
  EXPECT_EQ(out.word(KTX_W_TLINK_HANDLE), 7);
  EXPECT_EQ(KTX_REGISTRATION(0, 1), 102);
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), 1);  // as the caller set it
}

// The three open codes all become 123 and free the library. On closing, only -30003 and -30001
// count as failures among the values tried; -5 passes as success although it is negative.
TEST_F(LinkTest, OpenAndCloseResults) {
  for (LONG r : {-30010, -30004, -30002}) {
    tl.open_result = r;
    KTX_CONNECTION c = link();
    EXPECT_EQ(KTX_INIT(&c), 0x47B) << r;
    EXPECT_EQ(mods.held("TLINK.DLL"), 0);
  }
  tl.open_result = 7;
  for (LONG r : {-30003, -30001, 0, -5}) {
    tl.close_result = r;
    KTX_CONNECTION c = link();
    ASSERT_EQ(KTX_INIT(&c), 0x400);
    EXPECT_EQ(KTX_EXIT(0), (r == -30003 || r == -30001) ? 0x47B : 0x400) << r;
    EXPECT_EQ(mods.held("TLINK.DLL"), 0);
  }
}

// The header is four words with the low byte first, so 0x0201 is written as 01 02. Eight header
// bytes and six data bytes make 14, with no two body bytes added as on the fast bus.
TEST_F(LinkTest, SendCountsTheHeaderAndEveryDataByte) {
  KTX_CONNECTION c = link();
  ASSERT_EQ(KTX_INIT(&c), 0x400);
  KTX_MESSAGE m = message(0x0D1, {1, 2, 3, 4, 5, 6});
  m.frame_id = 0x1E;
  m.dest_dev = 0x0201;
  m.src_dev = 0x10;
  ASSERT_EQ(KTX_MSG_SEND(0, &m), 0x400);
  const std::vector<BYTE> want{0x1E, 0, 0x01, 0x02, 0x10, 0, 0xD1, 0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(tl.written, want);
  struct {
    LONG result;
    WORD expected;
  } table[] = {{-30003, 105}, {-30001, 123}, {0, 118}, {13, 123}, {15, 123}, {-7, 123}};
  for (auto& row : table) {
    tl.write_result = row.result;
    EXPECT_EQ(KTX_MSG_SEND(0, &m), WORD(0x400 | row.expected)) << row.result;
  }
}

// The link's header has no length field, so the data length is the count less eight: 11 bytes give
// 3. A bare header of eight bytes is a valid message with length 0.
TEST_F(LinkTest, ReceiveTakesTheLengthFromTheCount) {
  KTX_CONNECTION c = link();
  ASSERT_EQ(KTX_INIT(&c), 0x400);
  tl.rx = {0x1E, 0, 0x10, 0, 0x01, 0, 0xD2, 0, 9, 8, 7};
  KTX_MESSAGE m{};
  ASSERT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x400);
  EXPECT_EQ(tl.last_room, 1032);
  EXPECT_EQ(m.frame_id, 0x1E);
  EXPECT_EQ(m.dest_dev, 0x10);
  EXPECT_EQ(m.src_dev, 0x01);
  EXPECT_EQ(m.msg_type, 0xD2);
  EXPECT_EQ(m.data_len, 3);
  EXPECT_EQ(m.data[2], 7);
  tl.rx.resize(8);
  ASSERT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), 0x400);
  EXPECT_EQ(m.data_len, 0);
  // The count 1033 exceeds the room of 1032 and gives 110, although just eight bytes lie behind
  // the pointer, so it must be refused before copying. A count of 7 is shorter than a header and
  // is treated like 0, as no message.
  struct {
    LONG result;
    WORD expected;
  } table[] = {{1033, 110}, {-30003, 105}, {-30001, 123}, {0, 113}, {-9, 123}, {7, 113}};
  for (auto& row : table) {
    tl.read_result = row.result;
    EXPECT_EQ(KTX_MSG_RECEIVE(0, &m, 1024), WORD(0x400 | row.expected)) << row.result;
  }
}

}  // namespace
}  // namespace ktx::test
