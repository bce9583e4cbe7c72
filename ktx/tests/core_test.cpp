// The connection layer against an in-memory adapter on virtual time.
#include "fakes.h"

namespace ktx::test {
namespace {

// One fake stands behind bus types 1 to 7, so a result set on it applies to whichever type a test
// opens. The base constructor has already emptied the adapter table, which is why type 0 stays
// without an adapter.
class Core : public KtxTest {
 protected:
  Core() {
    for (WORD t = 1; t <= 7; ++t) set_adapter(t, &fake);
  }
  // The record is a local that dies on return, which works because KTX_INIT keeps its own copy.
  // The connection number is read back from that record, and it is written to index even when the
  // open fails, so check the returned status before using it.
  WORD open(WORD bus_type, WORD* index = nullptr) {
    KTX_CONNECTION c = connection(bus_type);
    WORD r = KTX_INIT(&c);
    if (index) *index = c.connection;
    return r;
  }
  FakeAdapter fake;
};

// ---------------------------------------------------------------------------
// Opening: limits per bus type and in all, and the status typing of INIT.

struct InitCase {
  // The name becomes part of the generated test name, so it has to be unique in the table and may
  // hold only letters, digits and underscores.
  const char* name;
  std::vector<WORD> already_open;  // bus types opened first (each must succeed)
  WORD bus_type;
  // A typed status has the bus type in the high byte and the code in the low byte: 0x165 is bus
  // type 1 with code 0x65, which is 101.
  WORD expected;
};

class InitLimits : public Core, public ::testing::WithParamInterface<InitCase> {};

// The opens that set the scene must give exactly the typed zero, for example 0x600 for type 6.
// Otherwise the last open would be judged against the wrong number of open connections.
TEST_P(InitLimits, AnswersTypedStatus) {
  for (WORD t : GetParam().already_open) ASSERT_EQ(open(t), WORD(t << 8));
  EXPECT_EQ(open(GetParam().bus_type), GetParam().expected);
}

// Types 1, 4 and 5 are refused a second time with 101, while type 6 may be open twice. Two
// connections is the limit in all, so type 2 is refused after two of type 6 although no other type
// 2 is open. Types 1 and 5 do not block each other. Type 0 gets a plain 101 because its high byte
// is zero anyway, and type 8 has no adapter, which gives 120 (0x78).
INSTANTIATE_TEST_SUITE_P(
    Table, InitLimits,
    ::testing::Values(InitCase{"first_bus_box", {}, 6, 0x600},
                      InitCase{"type_0_refused", {}, 0, 101},
                      InitCase{"second_phone_bus", {1}, 1, 0x165},
                      InitCase{"second_kwx6", {5}, 5, 0x565},
                      InitCase{"second_link", {4}, 4, 0x465},
                      InitCase{"two_bus_boxes", {6}, 6, 0x600},
                      InitCase{"third_connection", {6, 6}, 2, 0x265},
                      InitCase{"phone_bus_and_kwx6", {1}, 5, 0x500},
                      InitCase{"unknown_type_8", {}, 8, 0x878}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixture's adapter for type 7 is taken away again, so the open fails with 120 under bus type
// 7. The later calls on index 0 show that no entry was left: the format is unknown and the exit
// answers without a bus type, as there is no connection to take one from.
TEST_F(Core, InitWithoutAdapterGives120TypedAndLeavesNothingOpen) {
  set_adapter(7, nullptr);
  EXPECT_EQ(open(7), 0x778);
  EXPECT_EQ(KTX_MSG_FORMAT_GET(0), KTX_MSG_FORMAT_UNKNOWN);
  EXPECT_EQ(KTX_EXIT(0), KTX_NOT_INITIALIZED);
}

// The time-out code is 103, so type 6 gives 0x667. The failed try must use up neither an index nor
// a place in the limit of two: the next two opens both succeed and get 0 and 1. The 9 is a marker
// that shows the index was really written.
TEST_F(Core, FailedOpenLeavesNoTrace) {
  fake.open_result = KTX_TIMEOUT;
  EXPECT_EQ(open(6), 0x667);
  fake.open_result = KTX_OK;
  WORD index = 9;
  EXPECT_EQ(open(6, &index), 0x600);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(open(6, &index), 0x600);
  EXPECT_EQ(index, 1);
}

// Words 4 to 25 get three times their own number, so a shifted or shortened copy would show: word
// 5 must read 15 and word 25, the last one filled, must read 75.
TEST_F(Core, InitCopiesTheRecordAndConnectionGetHandsItBack) {
  KTX_CONNECTION c = connection(6);
  for (int w = 4; w < 26; ++w) c.word(w) = WORD(w * 3);
  ASSERT_EQ(KTX_INIT(&c), 0x600);
  c.word(5) = 77;  // the caller's record is not KTX's
  KTX_CONNECTION out{};
  ASSERT_EQ(KTX_CONNECTION_GET(0, &out), KTX_OK);
  EXPECT_EQ(out.word(5), 15);
  EXPECT_EQ(out.word(25), 75);
  // The local record was made with format 0. The extended format was written by the adapter during
  // its open, so the record handed back is the one the adapter worked on.
  EXPECT_EQ(out.msg_format, KTX_MSG_FORMAT_EXTENDED);
  // A free index (1) and one out of range (2) get the same answer here, unlike the send and
  // receive exports, which tell them apart with 105 and 100.
  EXPECT_EQ(KTX_CONNECTION_GET(1, &out), KTX_INVALID_PARAMETER);
  EXPECT_EQ(KTX_CONNECTION_GET(2, &out), KTX_INVALID_PARAMETER);
}

// The close error 106 is passed on as 0x16A, but the connection is gone all the same, so a caller
// must not try the exit again. Were the count of phone buses not lowered too, the last open would
// answer 0x165.
TEST_F(Core, ExitFreesTheEntryEvenWhenTheCloseFails) {
  ASSERT_EQ(open(1), 0x100);
  fake.close_result = KTX_QUEUES_NOT_EMPTY;
  EXPECT_EQ(KTX_EXIT(0), 0x16A);
  EXPECT_EQ(KTX_EXIT(0), KTX_NOT_INITIALIZED);
  EXPECT_EQ(open(1), 0x100);  // the phone-bus count went down as well
}

// A value below 10 is taken as seconds and multiplied by 1000; from 10 on it is passed through as
// milliseconds. So 9 becomes 9000 while 10 stays 10, a far shorter time.
TEST_F(Core, RegistrationConvertsSecondsBelowTen) {
  ASSERT_EQ(open(6), 0x600);
  struct {
    WORD given, ms;
  } table[] = {{9, 9000}, {10, 10}, {1, 1000}, {0, 0}, {1000, 1000}};
  for (auto& row : table) {
    EXPECT_EQ(KTX_REGISTRATION(0, row.given), KTX_OK);
    EXPECT_EQ(fake.last_registration_ms, row.ms) << row.given;
  }
  fake.registration_result = KTX_REGISTRATION_FAILED;
  EXPECT_EQ(KTX_REGISTRATION(0, 1), KTX_REGISTRATION_FAILED);  // plain
}

// ---------------------------------------------------------------------------
// Status typing: which exports carry the bus type, for each of their answers.

TEST_F(Core, StatusTypingPerExport) {
  // The rows below share this one connection on index 0, while index 1 stays free and index 2 is
  // out of range. Those three cases give the typed answer, 105 and 100.
  ASSERT_EQ(open(6), 0x600);
  KTX_MESSAGE m = message(0xD1, {0, 3, 0});
  KTX_MESSAGE reply{};
  BYTE load = 0;
  struct Row {
    const char* what;
    // The calls are stored and run later by the loop, in table order. That order matters: the exit
    // row closes index 0, and the row after it relies on that, so new rows that need an open
    // connection belong above the exit.
    std::function<WORD()> call;
    WORD expected;
  } rows[] = {
      {"send ok", [&] { return KTX_MSG_SEND(0, &m); }, 0x600},
      {"send index 2", [&] { return KTX_MSG_SEND(2, &m); }, 100},
      {"send not open", [&] { return KTX_MSG_SEND(1, &m); }, 105},
      {"receive none", [&] { return KTX_MSG_RECEIVE(0, &reply, 1024); }, 0x671},
      {"receive index 5", [&] { return KTX_MSG_RECEIVE(5, &reply, 1024); }, 100},
      {"load", [&] { return KTX_LOAD_GET(0, &load); }, 0x600},
      {"load not open", [&] { return KTX_LOAD_GET(1, &load); }, 105},
      {"load index 2", [&] { return KTX_LOAD_GET(2, &load); }, 100},
      {"registration", [&] { return KTX_REGISTRATION(0, 1); }, 0},
      {"registration not open", [&] { return KTX_REGISTRATION(1, 1); }, 105},
      {"registration index 2", [&] { return KTX_REGISTRATION(2, 1); }, 100},
      {"wait time-out", [&] { return KTX_MSG_WAIT(0, &reply, nullptr, 1); }, 113},
      {"io time-out", [&] { return KTX_MSG_IO(0, &m, &reply, nullptr, 1); }, 113},
      {"command", [&] { return KTX_COMMAND(0, 5); }, 0},
      {"command not open", [&] { return KTX_COMMAND(1, 0); }, 105},
      {"command index 2", [&] { return KTX_COMMAND(2, 0); }, 100},
      {"format", [&] { return KTX_MSG_FORMAT_GET(0); }, 1},
      {"format index 2", [&] { return KTX_MSG_FORMAT_GET(2); }, 2},
      {"exit index 2", [&] { return KTX_EXIT(2); }, 100},
      {"exit not open", [&] { return KTX_EXIT(1); }, 105},
      {"exit", [&] { return KTX_EXIT(0); }, 0x600},
      {"send after exit", [&] { return KTX_MSG_SEND(0, &m); }, 105},
  };
  // With an empty inbox the receive answers 0x671 (type 6, code 113), whereas the wait and the
  // exchange give a plain 113 for their time-out.
  for (auto& row : rows) EXPECT_EQ(row.call(), row.expected) << row.what;
  // The load reads 255 for this connection. The two refused load calls get the same variable and
  // must leave the value as it is.
  EXPECT_EQ(load, 255);
}

// Type 7 can be opened, since the fixture gives it an adapter, but asking for its load answers 120
// with the bus type, 0x778.
TEST_F(Core, LoadGetRefusesBusTypesOutsideOneToSix) {
  KTX_CONNECTION c = connection(7);
  ASSERT_EQ(KTX_INIT(&c), 0x700);
  BYTE load = 0;
  EXPECT_EQ(KTX_LOAD_GET(0, &load), 0x778);
}

// The adapter's code 107 (0x6B) reaches the caller of the send as 0x16B.
TEST_F(Core, SendFailureOfTheAdapterIsTyped) {
  ASSERT_EQ(open(1), 0x100);
  fake.send_result = KTX_TRANSMIT_QUEUE_FULL;
  KTX_MESSAGE m = message(1);
  EXPECT_EQ(KTX_MSG_SEND(0, &m), 0x16B);
  // MSG_IO returns the send's code without the bus type.
  KTX_MESSAGE reply{};
  EXPECT_EQ(KTX_MSG_IO(0, &m, &reply, nullptr, 1), KTX_TRANSMIT_QUEUE_FULL);
}

// ---------------------------------------------------------------------------
// Waiting for a reply.

WORD never_match(KTX_MESSAGE*, KTX_MESSAGE*) { return 0x100; }  // low byte 0

// With no expected record there is nothing to compare or to fill, so the match function has no
// say: never_match is passed and the wait still succeeds. The message is taken from the inbox and
// dropped.
TEST_F(Core, WaitWithoutExpectedMessageEndsOnTheFirstMessage) {
  ASSERT_EQ(open(6), 0x600);
  fake.inbox.push_back(message(0x45));
  EXPECT_EQ(KTX_MSG_WAIT(0, nullptr, never_match, 1), KTX_OK);
  EXPECT_TRUE(fake.inbox.empty());
}

// The match function gets a received message and the expected one, whose data is 0x00, 0x03. The
// reply data is therefore chosen to agree or differ in its first or second byte.
struct MatchCase {
  const char* name;
  KTX_MATCH_FUNC match;
  std::vector<BYTE> reply_data;
  WORD expected;
};

class WaitMatching : public Core, public ::testing::WithParamInterface<MatchCase> {};

// The message of type 0x45 lies in front of the candidate reply. A wait with a match function must
// consume it and go on, and a message that does not match is lost to later receives.
TEST_P(WaitMatching, CopiesOnlyAMatch) {
  ASSERT_EQ(open(6), 0x600);
  fake.inbox.push_back(message(0x45, {9}));  // another type first
  fake.inbox.push_back(message(0xD2, GetParam().reply_data));
  KTX_MESSAGE expected = message(0xD2, {0x00, 0x03});
  const DWORD start = now_ms();
  EXPECT_EQ(KTX_MSG_WAIT(0, &expected, GetParam().match, 2), GetParam().expected);
  // The length tells whether the reply was copied over the expected record. Success must come
  // almost at once, while a mismatch has to use up the full two seconds given to the wait.
  if (GetParam().expected == KTX_OK) {
    EXPECT_EQ(expected.data_len, GetParam().reply_data.size());
    EXPECT_LT(now_ms() - start, 100u);
  } else {
    EXPECT_GE(now_ms() - start, 2000u);
    EXPECT_EQ(expected.data_len, 2);  // untouched
  }
}

// The type check ignores the data, so {7, 7, 7} passes. The one-byte check accepts {0, 9} because
// the first byte is 0, and the two-byte check rejects {0, 4} on the second. In the last row no
// function is given and the 0x45 message is taken; its single data byte is why that row's reply
// data must also be one byte long for the length check to hold.
INSTANTIATE_TEST_SUITE_P(
    Table, WaitMatching,
    ::testing::Values(MatchCase{"type", KTX_MSG_TYPE_CHECK, {7, 7, 7}, KTX_OK},
                      MatchCase{"data_1", KTX_MSG_TYPE_DATA_1_CHECK, {0, 9}, KTX_OK},
                      MatchCase{"data_1_differs", KTX_MSG_TYPE_DATA_1_CHECK, {1, 3}, 113},
                      MatchCase{"data_12", KTX_MSG_TYPE_DATA_12_CHECK, {0, 3, 5}, KTX_OK},
                      MatchCase{"data_12_differs", KTX_MSG_TYPE_DATA_12_CHECK, {0, 4}, 113},
                      MatchCase{"never", never_match, {0, 3}, 113},
                      MatchCase{"no_function_takes_the_first", nullptr, {9}, KTX_OK}),
    [](const auto& info) { return std::string(info.param.name); });

// Only "no message" keeps the wait going. Another receive error ends it after a single receive,
// long before the three seconds are over, and comes back without the bus type.
TEST_F(Core, WaitEndsOnAReceiveError) {
  ASSERT_EQ(open(6), 0x600);
  fake.receive_error = KTX_TOO_SHORT_BUFFER;
  KTX_MESSAGE expected{};
  EXPECT_EQ(KTX_MSG_WAIT(0, &expected, nullptr, 3), KTX_TOO_SHORT_BUFFER);
  EXPECT_EQ(fake.receives, 1);
}

TEST_F(Core, AMessageAfterSomeTimeIsStillCaught) {
  ASSERT_EQ(open(6), 0x600);
  const DWORD start = now_ms();
  // The hook runs inside a receive, before the inbox is looked at, so that same receive already
  // hands out the new message. It appears at the first receive from 1500 ms on, not at 1500 ms
  // itself. Nothing is sent here, which leaves the sent list free to serve as a "done" flag.
  fake.on_receive = [&](int) {
    if (now_ms() - start >= 1500 && fake.inbox.empty() && fake.sent.empty()) {
      fake.inbox.push_back(message(0xD2, {0}));
      fake.sent.push_back({});  // once
    }
  };
  KTX_MESSAGE expected = message(0xD2, {0});
  EXPECT_EQ(KTX_MSG_WAIT(0, &expected, KTX_MSG_TYPE_DATA_1_CHECK, 2), KTX_OK);
  EXPECT_GE(now_ms() - start, 1500u);
}

// A message can only come with a line event: between events the wait sleeps
// instead of asking the driver over and over (an idle station would keep a
// core busy for every second of a scan with no phone).
TEST_F(Core, AWaitAsksTheDriverOnlyAfterEachEvent) {
  ASSERT_EQ(open(6), 0x600);
  // These events do nothing except wake the wait at 0.1, 0.3 and 0.7 seconds, all within its one
  // second.
  for (plat::clk::Micros at : {100000, 300000, 700000}) plat::clk::schedule_in(at, [] {});
  const int before = fake.receives;
  KTX_MESSAGE expected = message(0xD2);
  EXPECT_EQ(KTX_MSG_WAIT(0, &expected, KTX_MSG_TYPE_CHECK, 1), KTX_NO_MESSAGE);
  // At the start, after each of the three events, and once at the time-out.
  EXPECT_EQ(fake.receives - before, 5);
  EXPECT_GE(now_ms(), 1000u);
}

// A reply whose data_len counts the two body bytes of a full record would
// run two bytes past the caller's record.
TEST_F(Core, WaitNeverCopiesBeyondTheRecord) {
  ASSERT_EQ(open(6), 0x600);
  KTX_MESSAGE big = message(0xD2);
  // The length is set by hand because message() copies as many bytes as it is given, and 1026
  // would overrun the record's own 1024.
  big.data_len = 1026;
  std::fill(std::begin(big.data), std::end(big.data), 0xAB);
  fake.inbox.push_back(big);
  // The guard lies directly behind the record, so a copy that trusted the length 1026 would change
  // its first two bytes. The wait still reports success: the data is cut at the record's end, not
  // refused.
  struct Guarded {
    KTX_MESSAGE m;
    BYTE guard[16];
  } g{};
  std::fill(std::begin(g.guard), std::end(g.guard), 0x5A);
  g.m.msg_type = 0xD2;
  EXPECT_EQ(KTX_MSG_WAIT(0, &g.m, KTX_MSG_TYPE_CHECK, 1), KTX_OK);
  EXPECT_EQ(g.m.data[1023], 0xAB);
  for (BYTE b : g.guard) EXPECT_EQ(b, 0x5A);
}

// The hook is a plain function pointer without a context argument, so what it needs and what it
// counts must be globals.
WORD g_cancel_connection = 0;
int g_wait_calls = 0;
// The first argument is the time-out in seconds as given to the wait. Cancelling here does not end
// the wait; it lifts the time-out, and the wait goes on until a message comes.
void cancelling_hook(BYTE timeout, BYTE) {
  ++g_wait_calls;
  EXPECT_EQ(timeout, 1);
  KTX_WAIT_CANCEL(g_cancel_connection);
}

TEST_F(Core, CancelFromTheWaitHookOutlivesTheTimeOut) {
  ASSERT_EQ(open(6), 0x600);
  g_wait_calls = 0;
  ASSERT_EQ(KTX_MIO_WAIT_FUNCTION_SET(0, cancelling_hook), KTX_OK);
  const DWORD start = now_ms();
  // The reply is held back for more than three seconds, three times the time-out. Without the
  // cancel the wait would have given up at one second.
  fake.on_receive = [&](int) {
    if (now_ms() - start > 3000 && fake.inbox.empty()) fake.inbox.push_back(message(0xD2));
  };
  KTX_MESSAGE expected = message(0xD2);
  EXPECT_EQ(KTX_MSG_WAIT(0, &expected, KTX_MSG_TYPE_CHECK, 1), KTX_OK);
  EXPECT_GT(now_ms() - start, 3000u);
  EXPECT_GT(g_wait_calls, 0);
  // The next wait clears the flag again and times out.
  EXPECT_EQ(KTX_MIO_WAIT_FUNCTION_SET(0, nullptr), KTX_OK);
  // More than three seconds have passed since start, so this hook would put a reply into the empty
  // inbox at once and the next wait would succeed instead of timing out.
  fake.on_receive = nullptr;
  EXPECT_EQ(KTX_MSG_WAIT(0, &expected, KTX_MSG_TYPE_CHECK, 1), KTX_NO_MESSAGE);
}

int g_traced = 0;
WORD g_busy_seen = 0;
// The busy flag has to be read from inside the exchange, as it is 0 again once the call returns.
// Being called just for type 0x45 shows that the hook sees received messages and not the 0xD1
// request.
void trace_hook(KTX_MESSAGE* m) {
  ++g_traced;
  g_busy_seen = KTX_MIO_STATE_GET(0);
  EXPECT_EQ(m->msg_type, 0x45);
}

// Neither message matches the expected type 0xD2, yet both are traced, so tracing comes before or
// apart from matching. The exchange then times out after sending its request once.
TEST_F(Core, TraceHookSeesEveryMessageAndTheBusyFlag) {
  ASSERT_EQ(open(6), 0x600);
  g_traced = 0;
  g_busy_seen = 0;
  ASSERT_EQ(KTX_MIO_TRACE_FUNCTION_SET(0, trace_hook), KTX_OK);
  fake.inbox.push_back(message(0x45));
  fake.inbox.push_back(message(0x45));
  KTX_MESSAGE request = message(0xD1);
  KTX_MESSAGE expected = message(0xD2);
  EXPECT_EQ(KTX_MSG_IO(0, &request, &expected, KTX_MSG_TYPE_CHECK, 1), KTX_NO_MESSAGE);
  EXPECT_EQ(g_traced, 2);
  EXPECT_EQ(g_busy_seen, 1);
  EXPECT_EQ(KTX_MIO_STATE_GET(0), 0);
  EXPECT_EQ(fake.sent.size(), 1u);
}

// Nothing is open here: index 1 passes the cancel because only the range is checked. The state
// query has no error answer, so 0 for index 2 looks the same as an idle connection.
TEST_F(Core, HookExportsCheckTheIndex) {
  EXPECT_EQ(KTX_MIO_WAIT_FUNCTION_SET(2, nullptr), KTX_INVALID_PARAMETER);
  EXPECT_EQ(KTX_MIO_TRACE_FUNCTION_SET(2, nullptr), KTX_INVALID_PARAMETER);
  EXPECT_EQ(KTX_WAIT_CANCEL(2), KTX_INVALID_PARAMETER);
  EXPECT_EQ(KTX_MIO_STATE_GET(2), 0);
  EXPECT_EQ(KTX_WAIT_CANCEL(1), KTX_OK);
}

// ---------------------------------------------------------------------------
// Spy slots.

struct SpyCall {
  int slot;
  WORD connection, direction, type;
};
std::vector<SpyCall> g_spy_calls;
// The first field names the function that ran, not the slot it was set in. The two differ as soon
// as SPY2.DLL is set first.
void spy_1(WORD c, KTX_MESSAGE* m, WORD d) { g_spy_calls.push_back({1, c, d, m->msg_type}); }
void spy_2(WORD c, KTX_MESSAGE* m, WORD d) { g_spy_calls.push_back({2, c, d, m->msg_type}); }

class Spies : public Core {
 protected:
  Spies() {
    g_spy_calls.clear();
    mods.entry("SPY.DLL", "OnMessage", spy_1);
    mods.entry("SPY2.DLL", "OnMessage", spy_2);
  }
  // As a member of the derived fixture this is destroyed before the fake adapter and the base. Its
  // destructor resets the library while the fake loader is still in place, so held spy libraries
  // can be given back through it.
  FakeModules mods;
};

// The result is the slot number from 1 to 3, or 0 with the reason in err. One function may take
// several slots, a cleared slot is given out again, and clearing a number outside the range is
// accepted quietly.
TEST_F(Spies, ThreeSlotsThen122) {
  WORD err = 7;
  EXPECT_EQ(KTX_SPY_FUNCTION_SET("spy.dll", "onmessage", &err), 1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(KTX_SPY_FUNCTION_SET("SPY2.DLL", "OnMessage", &err), 2);
  EXPECT_EQ(KTX_SPY_FUNCTION_SET("SPY.DLL", "OnMessage", &err), 3);
  EXPECT_EQ(KTX_SPY_FUNCTION_SET("SPY.DLL", "OnMessage", &err), 0);
  EXPECT_EQ(err, KTX_SPY_FUNCTION_ALREADY_SET);
  EXPECT_EQ(KTX_SPY_FUNCTION_CLEAR(2), KTX_OK);
  EXPECT_EQ(mods.held("SPY2.DLL"), 0);
  EXPECT_EQ(KTX_SPY_FUNCTION_SET("SPY2.DLL", "OnMessage", &err), 2);
  EXPECT_EQ(KTX_SPY_FUNCTION_CLEAR(0), KTX_OK);
  EXPECT_EQ(KTX_SPY_FUNCTION_CLEAR(4), KTX_OK);
  shutdown();  // WEP frees every spy library
  // SPY.DLL was loaded for slots 1 and 3. A count of zero also shows that the refused fourth call
  // kept no load of its own.
  EXPECT_EQ(mods.held("SPY.DLL"), 0);
  EXPECT_EQ(mods.held("SPY2.DLL"), 0);
}

// A library that cannot be loaded gives 105 and a missing entry gives 100. In the second case the
// library is already loaded and must be freed again before returning.
TEST_F(Spies, LoadAndBindFailures) {
  WORD err = 0;
  EXPECT_EQ(KTX_SPY_FUNCTION_SET("NOSUCH.DLL", "OnMessage", &err), 0);
  EXPECT_EQ(err, KTX_NOT_INITIALIZED);
  EXPECT_EQ(KTX_SPY_FUNCTION_SET("SPY.DLL", "Missing", &err), 0);
  EXPECT_EQ(err, KTX_INVALID_PARAMETER);
  EXPECT_EQ(mods.held("SPY.DLL"), 0);
  EXPECT_EQ(KTX_SPY_FUNCTION_SET("SPY.DLL", "OnMessage", &err), 1);  // the slot stayed free
}

TEST_F(Spies, CalledInSlotOrderAfterEachSuccessfulExchange) {
  WORD err = 0;
  ASSERT_EQ(KTX_SPY_FUNCTION_SET("SPY2.DLL", "OnMessage", &err), 1);
  ASSERT_EQ(KTX_SPY_FUNCTION_SET("SPY.DLL", "OnMessage", &err), 2);
  // The second connection is used so that the spies must report number 1, which could not be
  // mistaken for a default of zero.
  WORD index = 0;
  ASSERT_EQ(open(6), 0x600);
  ASSERT_EQ(open(6, &index), 0x600);
  KTX_MESSAGE m = message(0xD1);
  ASSERT_EQ(KTX_MSG_SEND(index, &m), 0x600);
  fake.send_result = KTX_TRANSMIT_QUEUE_FULL;
  ASSERT_EQ(KTX_MSG_SEND(index, &m), 0x66B);  // no spy call
  fake.inbox.push_back(message(0xD2));
  KTX_MESSAGE r{};
  ASSERT_EQ(KTX_MSG_RECEIVE(index, &r, 1024), 0x600);
  ASSERT_EQ(KTX_MSG_RECEIVE(index, &r, 1024), 0x671);  // none: no spy call
  // Two exchanges succeeded and two spies are set, which makes four calls. The assertion stops the
  // test here if there are fewer, because the loop below indexes four entries.
  ASSERT_EQ(g_spy_calls.size(), 4u);
  // SPY2.DLL was set first, so function 2 comes before function 1 for both the sent and the
  // received message.
  const SpyCall want[] = {{2, 1, 1, 0xD1}, {1, 1, 1, 0xD1}, {2, 1, 0, 0xD2}, {1, 1, 0, 0xD2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_spy_calls[i].slot, want[i].slot) << i;
    EXPECT_EQ(g_spy_calls[i].connection, want[i].connection) << i;
    EXPECT_EQ(g_spy_calls[i].direction, want[i].direction) << i;
    EXPECT_EQ(g_spy_calls[i].type, want[i].type) << i;
  }
}

}  // namespace
}  // namespace ktx::test
