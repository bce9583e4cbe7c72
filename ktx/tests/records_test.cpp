// Status texts, the version, the type checks, the code tables and the export table.
#include "exports.h"
#include "fakes.h"

#include <cstring>

namespace ktx::test {
namespace {

// Checks answers of the KTX exports against tables of literal expectations. Rows of this type
// reach a parameterised test that runs once per row, while the other tables are local to a test
// and looped over, most of them printing the row's text or code on failure. Inputs are rebuilt for
// each row, so no row depends on an earlier one. The last test compares the export table itself
// with the functions the other tests call directly, tying ordinal, name and address together.
struct TextCase {
  WORD code;
  WORD size;
  WORD result;
  const char* text;
};

class ErrorNames : public ::testing::TestWithParam<TextCase> {};

// Filling the buffer with '#' first makes every byte the call writes visible. The largest size in
// the table is 255, so buffer[t.size] stays inside the 300 bytes. With size 13, "KTX, Timeout" and
// its NUL take indexes 0 to 12, and index 13 must still be '#'.
TEST_P(ErrorNames, CopiesTheTextWithinTheBuffer) {
  const TextCase& t = GetParam();
  char buffer[300];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(KTX_ERROR_NAME_GET(t.code, buffer, t.size), t.result);
  EXPECT_STREQ(buffer, t.text);
  EXPECT_EQ(buffer[t.size], '#') << "written beyond the buffer";
}

// Expected both for an unknown code and for a known text that does not fit. It has 31 characters,
// so it is whole only from size 32 on and is otherwise cut to size - 1 characters plus the NUL.
constexpr const char* kFallback = "KTX, UNABLE TO FETCH ERROR TEXT";

// Codes 99 and 125 lie just outside the known run 100 to 124. 0x165 has the low byte 0x65, which
// is 101, so its row fails if only the low byte is looked up. A text that does not fit is replaced
// by the fallback, not cut: code 103 with size 12 gives "KTX, UNABLE" and result 100.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorNames,
    ::testing::Values(
        TextCase{0, 255, 0, "KTX, OK"}, TextCase{100, 255, 0, "KTX, Invalid Parameter"},
        TextCase{101, 255, 0, "KTX, Max connection number"},
        TextCase{102, 255, 0, "KTX, Registration"}, TextCase{103, 255, 0, "KTX, Timeout"},
        TextCase{104, 255, 0, "KTX, Memory Allocation"},
        TextCase{105, 255, 0, "KTX, Not Initialized"},
        TextCase{106, 255, 0, "KTX, Queues not empty"},
        TextCase{107, 255, 0, "KTX, Transmit queue full"},
        TextCase{108, 255, 0, "KTX, Illegal buffer address"},
        TextCase{109, 255, 0, "KTX, Too long message"},
        TextCase{110, 255, 0, "KTX, Too short buffer"},
        TextCase{111, 255, 0, "KTX, Hardware support problem"},
        TextCase{112, 255, 0, "KTX, Wrong response"}, TextCase{113, 255, 0, "KTX, No Message"},
        TextCase{114, 255, 0, "KTX, Parity error"},
        TextCase{115, 255, 0, "KTX, Syncronization failure"},
        TextCase{116, 255, 0, "KTX, PCMCIA Card error"},
        TextCase{117, 255, 0, "KTX, Line errors"},
        TextCase{118, 255, 0, "KTX, Message not sent"},
        TextCase{119, 255, 0, "KTX, Data Card buffer full"},
        TextCase{120, 255, 0, "KTX, Driver not supported"},
        TextCase{121, 255, 0, "KTX, Unknown KTX message format"},
        TextCase{122, 255, 0, "KTX, Spy function already set"},
        TextCase{123, 255, 0, "KTX, Unknown"},
        TextCase{124, 255, 0, "KTX, Software support problem"},
        TextCase{99, 255, 100, kFallback}, TextCase{125, 255, 100, kFallback},
        TextCase{0x165, 255, 100, kFallback},
        // "KTX, Timeout" has 12 characters: it needs 13 bytes.
        TextCase{103, 13, 0, "KTX, Timeout"}, TextCase{103, 12, 100, "KTX, UNABLE"},
        TextCase{103, 32, 0, "KTX, Timeout"},
        TextCase{121, 31, 100, "KTX, UNABLE TO FETCH ERROR TEX"},
        TextCase{121, 32, 0, "KTX, Unknown KTX message format"},
        TextCase{99, 32, 100, kFallback}, TextCase{99, 1, 100, ""}));

// With size 0 there is no room even for the NUL, so the byte must stay as it was. A null buffer is
// answered differently: code 0 with size 10 still gives KTX_OK.
TEST(ErrorNamesEdge, SizeZeroWritesNothing) {
  char c = '#';
  EXPECT_EQ(KTX_ERROR_NAME_GET(0, &c, 0), KTX_INVALID_PARAMETER);
  EXPECT_EQ(c, '#');
  EXPECT_EQ(KTX_ERROR_NAME_GET(0, nullptr, 10), KTX_OK);
}

TEST(Version, Text) { EXPECT_STREQ(KTX_VERSION_GET(), "06.05.00"); }

// Leading blanks and a plus sign are skipped and text after the number is ignored, so "  +6.99"
// passes. The number is compared as a whole: "60" is refused although it starts with 6, and the
// twenty nines must not wrap round to an accepted value.
TEST(Version, OnlyTheLeadingNumberCounts) {
  struct {
    const char* text;
    WORD result;
  } table[] = {{"06.03.00", 0}, {"06.05.00", 0}, {"6", 0},        {"  +6.99", 0},
               {"\t06xyz", 0},  {"07.05.00", 123}, {"7", 123},     {"05.05.00", 123},
               {"-6", 123},     {"", 123},         {"v6", 123},    {"60", 123},
               {"99999999999999999999", 123}};
  for (auto& row : table) EXPECT_EQ(KTX_VERSION_CHECK(row.text), row.result) << row.text;
  EXPECT_EQ(KTX_VERSION_CHECK(nullptr), 123);
}

// The function names count data bytes from 1, the rows from 0: DATA_1 looks at data[0], DATA_3 at
// data[2], DATA_34 at data[2] and data[3]. A difference in a byte the function does not look at
// must still give 1.
TEST(TypeChecks, CompareTheTypeWordAndSingleDataBytes) {
  using Fn = WORD (*)(KTX_MESSAGE*, KTX_MESSAGE*);
  struct Row {
    const char* name;
    Fn fn;
    // 0 to 4 selects the data byte to change; a larger value, such as 99, leaves both messages
    // equal.
    int differing_byte;  // -1: the type word
    WORD expected;
  } table[] = {
      {"type same", KTX_MSG_TYPE_CHECK, 99, 1},       {"type word high", KTX_MSG_TYPE_CHECK, -1, 0},
      {"type data 0", KTX_MSG_TYPE_CHECK, 0, 1},      {"d1 same", KTX_MSG_TYPE_DATA_1_CHECK, 1, 1},
      {"d1 byte 0", KTX_MSG_TYPE_DATA_1_CHECK, 0, 0}, {"d1 type", KTX_MSG_TYPE_DATA_1_CHECK, -1, 0},
      {"d12 byte 1", KTX_MSG_TYPE_DATA_12_CHECK, 1, 0},
      {"d12 byte 2", KTX_MSG_TYPE_DATA_12_CHECK, 2, 1},
      {"d3 byte 2", KTX_MSG_TYPE_DATA_3_CHECK, 2, 0}, {"d3 byte 0", KTX_MSG_TYPE_DATA_3_CHECK, 0, 1},
      {"d3 byte 3", KTX_MSG_TYPE_DATA_3_CHECK, 3, 1},
      {"d34 byte 3", KTX_MSG_TYPE_DATA_34_CHECK, 3, 0},
      {"d34 byte 2", KTX_MSG_TYPE_DATA_34_CHECK, 2, 0},
      {"d34 byte 1", KTX_MSG_TYPE_DATA_34_CHECK, 1, 1},
      {"d34 type", KTX_MSG_TYPE_DATA_34_CHECK, -1, 0},
  };
  for (auto& row : table) {
    KTX_MESSAGE a = message(0x40, {1, 2, 3, 4, 5});
    // Copying first means the pair differs only in what the row then changes. For "d3 byte 2",
    // data[2] goes from 3 to 0xFC.
    KTX_MESSAGE b = a;
    if (row.differing_byte < 0)
      b.msg_type = 0x140;  // same low byte, other word
    else if (row.differing_byte < 5)
      b.data[row.differing_byte] ^= 0xFF;
    EXPECT_EQ(row.fn(&a, &b), row.expected) << row.name;
  }
}

// The two directions are not inverses. Codes 5, 1, 2 and 3 all give byte 0x01, but 0x01 leads back
// to 5 alone; bytes 0xE8 and 0xE9 both give code 4, which leads forward to 0xE8.
TEST(CodeTables, ForwardTakesTheFirstRowBackwardTheFirstByte) {
  struct {
    WORD code;
    // An int, so that -1 can mean "no byte" beside the full range 0 to 0xFF.
    int byte;
  } targets[] = {{5, 0x01}, {1, 0x01}, {2, 0x01}, {3, 0x01}, {6, 0x00}, {7, 0x02},
                 {9, 0x90}, {4, 0xE8}, {10, 0x12}, {0, -1},  {8, -1},   {11, -1}};
  for (auto& r : targets) EXPECT_EQ(target_byte_of(r.code), r.byte) << r.code;
  struct {
    BYTE byte;
    WORD code;
  } back[] = {{0x01, 5}, {0x00, 6}, {0x02, 7}, {0x90, 9}, {0xE8, 4},
              {0xE9, 4}, {0x12, 10}, {0x03, 8}, {0xFF, 8}};
  // The cast prints the byte as a number; a BYTE would be streamed as a character.
  for (auto& r : back) EXPECT_EQ(target_code_of(r.byte), r.code) << int(r.byte);
  // The index is the code. Code 7 has no byte, and it is also the answer for a byte not in the
  // table, as 0x40 shows below.
  const int types[] = {0x1F, 0xC9, 0xC8, 0xE5, 0xE6, 0x39, 0xDC, -1};
  for (WORD code = 0; code < 8; ++code) {
    EXPECT_EQ(type_byte_of(code), types[code]) << code;
    // Code 7 is left out of the way back, because -1 cast to BYTE would look up 0xFF.
    if (types[code] >= 0) {
      EXPECT_EQ(type_code_of(BYTE(types[code])), code);
    }
  }
  EXPECT_EQ(type_code_of(0x40), 7);
}

// Row i must carry ordinal i + 1, so inserting or reordering an export breaks this test. A null
// address here means only that the exported one is checked for being non-null, not compared.
TEST(Exports, OrdinalsOneToTwentySevenEachWithItsName) {
  struct {
    WORD ordinal;
    const char* name;
    void* address;
  } table[] = {
      {1, "WEP", nullptr},
      {2, "LIBMAIN", nullptr},
      {3, "KTX_INIT", reinterpret_cast<void*>(KTX_INIT)},
      {4, "KTX_EXIT", reinterpret_cast<void*>(KTX_EXIT)},
      {5, "KTX_REGISTRATION", reinterpret_cast<void*>(KTX_REGISTRATION)},
      {6, "KTX_MSG_SEND", reinterpret_cast<void*>(KTX_MSG_SEND)},
      {7, "KTX_MSG_RECEIVE", reinterpret_cast<void*>(KTX_MSG_RECEIVE)},
      {8, "KTX_MSG_FORMAT_GET", reinterpret_cast<void*>(KTX_MSG_FORMAT_GET)},
      {9, "KTX_SPY_FUNCTION_SET", reinterpret_cast<void*>(KTX_SPY_FUNCTION_SET)},
      {10, "KTX_SPY_FUNCTION_CLEAR", reinterpret_cast<void*>(KTX_SPY_FUNCTION_CLEAR)},
      {11, "KTX_VERSION_GET", reinterpret_cast<void*>(KTX_VERSION_GET)},
      {12, "KTX_VERSION_CHECK", reinterpret_cast<void*>(KTX_VERSION_CHECK)},
      {13, "KTX_ERROR_NAME_GET", reinterpret_cast<void*>(KTX_ERROR_NAME_GET)},
      {14, "KTX_LOAD_GET", reinterpret_cast<void*>(KTX_LOAD_GET)},
      {15, "KTX_COMMAND", reinterpret_cast<void*>(KTX_COMMAND)},
      {16, "KTX_MSG_WAIT", reinterpret_cast<void*>(KTX_MSG_WAIT)},
      {17, "KTX_MSG_IO", reinterpret_cast<void*>(KTX_MSG_IO)},
      {18, "KTX_MIO_WAIT_FUNCTION_SET", reinterpret_cast<void*>(KTX_MIO_WAIT_FUNCTION_SET)},
      {19, "KTX_MIO_TRACE_FUNCTION_SET", reinterpret_cast<void*>(KTX_MIO_TRACE_FUNCTION_SET)},
      {20, "KTX_WAIT_CANCEL", reinterpret_cast<void*>(KTX_WAIT_CANCEL)},
      {21, "KTX_MIO_STATE_GET", reinterpret_cast<void*>(KTX_MIO_STATE_GET)},
      {22, "KTX_MSG_TYPE_CHECK", reinterpret_cast<void*>(KTX_MSG_TYPE_CHECK)},
      {23, "KTX_MSG_TYPE_DATA_1_CHECK", reinterpret_cast<void*>(KTX_MSG_TYPE_DATA_1_CHECK)},
      {24, "KTX_MSG_TYPE_DATA_12_CHECK", reinterpret_cast<void*>(KTX_MSG_TYPE_DATA_12_CHECK)},
      {25, "KTX_MSG_TYPE_DATA_3_CHECK", reinterpret_cast<void*>(KTX_MSG_TYPE_DATA_3_CHECK)},
      {26, "KTX_MSG_TYPE_DATA_34_CHECK", reinterpret_cast<void*>(KTX_MSG_TYPE_DATA_34_CHECK)},
      {27, "KTX_CONNECTION_GET", reinterpret_cast<void*>(KTX_CONNECTION_GET)},
  };
  // Keeps the loop below within this table: a new export does not compile until it has a row here.
  static_assert(std::size(table) == kExportCount);
  for (int i = 0; i < kExportCount; ++i) {
    EXPECT_EQ(kExports[i].ordinal, table[i].ordinal);
    EXPECT_STREQ(kExports[i].name, table[i].name);
    EXPECT_NE(kExports[i].address, nullptr);
    if (table[i].address) {
      EXPECT_EQ(kExports[i].address, table[i].address) << table[i].name;
    }
  }
  using Wep = WORD (*)(WORD);
  using LibMain = WORD (*)(void*);
  // The first two entries have no address to compare, so they are called through the table. The
  // pointer types above must match the real signatures, or the call is undefined.
  EXPECT_EQ(reinterpret_cast<Wep>(kExports[0].address)(0), 1);
  EXPECT_EQ(reinterpret_cast<LibMain>(kExports[1].address)(nullptr), 1);
}

}  // namespace
}  // namespace ktx::test
