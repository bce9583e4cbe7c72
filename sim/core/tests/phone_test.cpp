/*
 * Checks the simulated phones at message level, with no line in between: requests go straight into
 * handle() and the returned messages are compared with what each case expects. The version tests
 * share one good request from version_request() and alter copies of it to get those that must stay
 * unanswered. The handler tests register lambdas that answer with a single tag byte, so the reply
 * itself shows which handler ran. The later tests cover the type table, the path from an argument
 * text through Args to a model, and the argument parser alone.
 */
#include <gtest/gtest.h>
#include <sim/phone.h>
#include <vtest/env.h>

#include <string>

namespace {

using sim::Message;
using sim::MsgFormat;

// The short branch leaves frame_id and both extra fields at their defaults. Data byte 1, here 3,
// is the code the phone looks at: with 5 in its place the same request gets no answer.
Message version_request(MsgFormat f) {
  Message m;
  m.format = f;
  m.dest = 0;
  if (f == MsgFormat::Extended) {
    m.frame_id = 0x1F;
    m.src = 16;
    m.type = 0xD1;
    m.extra_1 = 0;
    m.extra_2 = 1;
  } else {
    m.src = 0xE9;
    m.type = 3;
  }
  m.data = {0, 3, 0};
  return m;
}

// Skips the two leading bytes (0 and 3 in a version reply) and keeps the closing NUL. The data
// must hold at least two bytes, so callers check its size first.
std::string text_of(const Message& reply) {
  return std::string(reply.data.begin() + 2, reply.data.end());
}

struct VersionCase {
  MsgFormat format;
  BYTE reply_type;
};

class VersionReply : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionReply, AnswersWithTheTextAfterTwoBytes) {
  sim::VersionPhone phone("V 01.00\nDATE\nRTB-5\nX");
  Message req = version_request(GetParam().format);
  auto replies = phone.handle(req);
  ASSERT_EQ(replies.size(), 1u);
  const Message& r = replies[0];
  EXPECT_EQ(r.format, GetParam().format);
  EXPECT_EQ(r.type, GetParam().reply_type);
  // The addresses trade places: the extended request goes from 16 to 0, so its reply goes from 0
  // to 16.
  EXPECT_EQ(r.dest, req.src);
  EXPECT_EQ(r.src, req.dest);
  EXPECT_EQ(r.frame_id, req.frame_id);
  EXPECT_EQ(r.extra_1, req.extra_1);
  EXPECT_EQ(r.extra_2, req.extra_2);
  // Ends the test on a shorter reply, since the lines below index bytes 0 and 1 and text_of()
  // steps past both.
  ASSERT_GE(r.data.size(), 3u);
  EXPECT_EQ(r.data[0], 0);  // the station matches on data byte 0
  EXPECT_EQ(r.data[1], 3);
  // The NUL is added by hand because a string built from a literal stops before the literal's own
  // terminator.
  EXPECT_EQ(text_of(r), std::string("V 01.00\nDATE\nRTB-5\nX") + '\0');
  EXPECT_EQ(phone.version_requests(), 1);
}

// In both formats the reply type is the request type plus one: 0xD1 gives 0xD2, and 3 gives 4.
INSTANTIATE_TEST_SUITE_P(Formats, VersionReply,
                         ::testing::Values(VersionCase{MsgFormat::Extended, 0xD2},
                                           VersionCase{MsgFormat::Short, 4}));

TEST(VersionPhone, StaysSilentOnOtherRequests) {
  sim::VersionPhone phone;
  struct Row {
    const char* what;
    Message m;
  };
  Message other_code = version_request(MsgFormat::Extended);
  other_code.data = {0, 5, 0};
  Message short_ext_type = version_request(MsgFormat::Short);
  short_ext_type.type = 0xD1;  // an extended type number in the short format
  Message local = version_request(MsgFormat::Extended);
  local.type = 0x40;
  // With no data there is no byte 1 to look at, so the length has to be tested before the code is
  // read.
  Message empty = version_request(MsgFormat::Extended);
  empty.data.clear();
  for (const Row& row : {Row{"other code", other_code}, Row{"short with D1", short_ext_type},
                         Row{"local mode", local}, Row{"no data", empty}}) {
    EXPECT_TRUE(phone.handle(row.m).empty()) << row.what;
  }
  // All four requests go unanswered, but just two of them are noted. The count therefore also
  // holds the phone to passing over the other two without a record.
  EXPECT_EQ(phone.unhandled().size(), 2u);
  EXPECT_EQ(phone.version_requests(), 0);
}

TEST(VersionPhone, DefaultTextNamesAFirstFamilyPhoneOnLineThree) {
  std::string t = sim::make_version_text(sim::kDefaultPhoneType);
  // a, b and c are the ends of the first three lines. In "V 05.11\n30-01-98\nRTA-5\n" they are 7,
  // 16 and 22, so line three starts at 17 and is 22 - 16 - 1 = 5 characters long.
  std::size_t a = t.find('\n'), b = t.find('\n', a + 1), c = t.find('\n', b + 1);
  ASSERT_NE(c, std::string::npos);
  EXPECT_EQ(t.substr(b + 1, c - b - 1), "RTA-5");
  // The family looks for its model code by "RP", then "RT": nothing before line 3.
  EXPECT_EQ(t.find("RP"), std::string::npos);
  // find() gives the first match, so this one comparison shows that "RT" is there and that it
  // occurs nowhere earlier.
  EXPECT_EQ(t.find("RT"), b + 1);
}

// A type whose requests data byte 1 tells apart: each sub-code reaches its
// own handler, others and too-short requests the fallback when there is
// one, and the phone stays silent (and notes the request) when there is not.
TEST(BasicPhone, HandlersBySubcode) {
  // The tag is captured by value, because the handler runs long after the call that made it has
  // returned.
  auto tagged = [](BYTE tag) {
    return [tag](const Message& m) { return std::vector<Message>{sim::reply_to(m, m.type, {tag})}; };
  };
  sim::BasicPhone phone;
  // The last argument is the index of the data byte that selects the handler: 1 here, 0 for the
  // short format below.
  phone.subcodes(MsgFormat::Extended, 3, 1).on(1, tagged(0xA1)).on({4, 7}, tagged(0xA4));
  // Joins the table made above instead of replacing it: the rows for codes 1, 4 and 7 still expect
  // their own handlers.
  phone.on(MsgFormat::Extended, 3, 1, 9, tagged(0xA9));
  phone.subcodes(MsgFormat::Extended, 5, 1).on(1, tagged(0xB1)).otherwise(tagged(0xBF));
  phone.subcodes(MsgFormat::Short, 3, 0).on(1, tagged(0xC1));
  struct Row {
    const char* what;
    MsgFormat format;
    BYTE type;
    std::vector<BYTE> data;
    // An int, so that -1 lies outside the tag values 0 to 255.
    int reply;  // the handler's tag, -1: silent
  };
  const Row rows[] = {
      {"sub-code 1", MsgFormat::Extended, 3, {0, 1, 5}, 0xA1},
      {"shared handler, first code", MsgFormat::Extended, 3, {0, 4}, 0xA4},
      {"shared handler, second code", MsgFormat::Extended, 3, {0, 7}, 0xA4},
      {"added with on()", MsgFormat::Extended, 3, {0, 9}, 0xA9},
      {"sub-code without handler", MsgFormat::Extended, 3, {0, 2}, -1},
      {"too short for a sub-code", MsgFormat::Extended, 3, {1}, -1},
      {"byte 0 is not the sub-code", MsgFormat::Extended, 3, {1, 0}, -1},
      {"fallback", MsgFormat::Extended, 5, {0, 2}, 0xBF},
      {"fallback, too short", MsgFormat::Extended, 5, {}, 0xBF},
      {"handler before fallback", MsgFormat::Extended, 5, {0, 1}, 0xB1},
      {"other format, same type", MsgFormat::Short, 3, {0, 1}, -1},
      {"short format, byte 0", MsgFormat::Short, 3, {1}, 0xC1},
      {"type without handlers", MsgFormat::Extended, 6, {0, 1}, -1},
  };
  int silent = 0;
  for (const Row& row : rows) {
    Message m;
    m.format = row.format;
    m.type = row.type;
    m.data = row.data;
    auto replies = phone.handle(m);
    if (row.reply < 0) {
      EXPECT_TRUE(replies.empty()) << row.what;
      ++silent;
      continue;
    }
    ASSERT_EQ(replies.size(), 1u) << row.what;
    // The braces make a vector of one byte with that value; parentheses would make a vector of
    // that many zero bytes.
    EXPECT_EQ(replies[0].data, std::vector<BYTE>{BYTE(row.reply)}) << row.what;
  }
  // Each of the five silent rows leaves one entry. A request answered by a fallback counts as
  // handled and leaves none.
  EXPECT_EQ(phone.unhandled().size(), std::size_t(silent));
}

// A handler for the whole type and a table for it replace each other.
TEST(BasicPhone, WholeTypeHandlerAndTableReplaceEachOther) {
  sim::BasicPhone phone;
  auto answer = [](BYTE tag) {
    return [tag](const Message& m) { return std::vector<Message>{sim::reply_to(m, m.type, {tag})}; };
  };
  Message m;
  // The format is not set, so the handlers below are reached only if a new Message is in the
  // extended format.
  m.type = 3;
  m.data = {0, 1};
  phone.on(MsgFormat::Extended, 3, answer(1));
  // Setting one sub-code drops the whole-type handler, and the whole-type handler set further down
  // drops this table in turn: the last registration wins.
  phone.on(MsgFormat::Extended, 3, 1, 1, answer(2));
  ASSERT_EQ(phone.handle(m).size(), 1u);
  EXPECT_EQ(phone.handle(m)[0].data, std::vector<BYTE>{2});
  phone.on(MsgFormat::Extended, 3, answer(3));
  EXPECT_EQ(phone.handle(m)[0].data, std::vector<BYTE>{3});
}

TEST(ShortTypes, TableBothWays) {
  // The position is the code: 0x1F has code 0 and 0xC7, the last of the 14, has code 13. The
  // assertion below stops the build when the table's size and this list differ.
  const BYTE bytes[] = {0x1F, 0xC9, 0xC8, 0xE5, 0xE6, 0x39, 0xDC, 0x20, 0x21, 0x28, 0x29, 0xC4, 0xC5, 0xC7};
  static_assert(sizeof bytes == sim::kShortTypeCount);
  for (BYTE code = 0; code < sim::kShortTypeCount; ++code) {
    EXPECT_EQ(sim::short_type_byte(code), bytes[code]);
    EXPECT_EQ(sim::short_type_code(bytes[code]), code);
  }
  // The first code past the table gives an empty optional, while a byte that is not in the table
  // gives kNoTypeCode.
  EXPECT_FALSE(sim::short_type_byte(sim::kShortTypeCount).has_value());
  EXPECT_EQ(sim::short_type_code(0xD2), sim::kNoTypeCode);
}

TEST(Models, ChosenByName) {
  vtest::TempDir dir;
  std::string file = dir.write("ver.txt", "V 9\nD\nRTC-5\n");
  // A text of exactly the limit is taken and one byte more is refused. With the 254 and 255 byte
  // files below, that fixes kMaxVersionText at 254.
  const std::string longest(sim::kMaxVersionText, 'v');
  std::string fits = dir.write("fits.txt", longest);
  std::string larger = dir.write("larger.txt", longest + "v");
  // What the station's 255-byte version buffer holds with its NUL.
  std::string of_254 = dir.write("of254.txt", std::string(254, 'w'));
  std::string of_255 = dir.write("of255.txt", std::string(255, 'w'));
  struct Row {
    std::string args;
    bool ok;
    std::string text;
  };
  // A '|' in version= becomes a line break, and a file's text is kept as it stands, with its final
  // line break. Reading has to stop by itself at the limit, or the /dev/zero row would never
  // finish.
  const Row rows[] = {
      {"", true, "V 05.11\n30-01-98\nRTA-5\nSIMULATED"},
      {"type=RTD-2", true, "V 05.11\n30-01-98\nRTD-2\nSIMULATED"},
      {"version=A|B|RTB-5|C", true, "A\nB\nRTB-5\nC"},
      {"versionfile=" + file, true, "V 9\nD\nRTC-5\n"},
      {"versionfile=/nonexistent/v.txt", false, ""},
      {"versionfile=" + fits, true, longest},
      {"versionfile=" + larger, false, ""},
      {"versionfile=" + of_254, true, std::string(254, 'w')},
      {"versionfile=" + of_255, false, ""},
      {"versionfile=/dev/zero", false, ""},  // never ends
      {"model=nosuch", false, ""},
  };
  for (const Row& row : rows) {
    sim::Args args;
    ASSERT_TRUE(args.parse(row.args));
    std::string error;
    auto model = sim::make_model(args, &error);
    EXPECT_EQ(model != nullptr, row.ok) << row.args << ": " << error;
    if (!model) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    // make_model() returns the base type, which has to be cast down to reach version_text().
    auto* v = dynamic_cast<sim::VersionPhone*>(model.get());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->version_text(), row.text) << row.args;
  }
}

TEST(Models, RegisteredModelIsChosen) {
  struct Echo : sim::PhoneModel {
    std::vector<Message> handle(const Message& m) override { return {m}; }
  };
  sim::register_model("echo", [](const sim::Args&, std::string*) { return std::make_unique<Echo>(); });
  sim::Args args;
  ASSERT_TRUE(args.parse("model=echo"));
  // A null error pointer is passed here, on a call that is expected to succeed.
  auto model = sim::make_model(args, nullptr);
  ASSERT_NE(model, nullptr);
  Message m = version_request(MsgFormat::Extended);
  EXPECT_EQ(model->handle(m), std::vector<Message>{m});
}

TEST(Args, Parsing) {
  struct Row {
    const char* text;
    bool ok;
  };
  // An empty item between commas is skipped, but a missing '=', an empty key or a repeated key
  // makes the whole text fail.
  for (const Row& row : {Row{"", true}, Row{"a=1", true}, Row{"a=1,b=x y", true}, Row{"a=1,,b=2", true},
                         Row{"a", false}, Row{"=1", false}, Row{"a=1,a=2", false}}) {
    sim::Args a;
    EXPECT_EQ(a.parse(row.text), row.ok) << row.text;
  }
  sim::Args a;
  ASSERT_TRUE(a.parse("n=0x1D,b=no,s=RTA-5,bad=12x"));
  bool ok = true;
  // Hexadecimal is accepted: 0x1D is 16 + 13 = 29.
  EXPECT_EQ(a.get_int("n", 0, &ok), 29);
  EXPECT_FALSE(a.get_bool("b", true, &ok));
  EXPECT_TRUE(ok);
  // "12x" is not cut down to 12: the caller gets its default, 7, and the flag turns false.
  EXPECT_EQ(a.get_int("bad", 7, &ok), 7);
  EXPECT_FALSE(ok);
  // Known keys are those in the list given here. "bad" is reported even though get_int() has just
  // asked for it.
  EXPECT_EQ(a.unknown({"n", "b", "s"}), "bad");
}

}  // namespace
