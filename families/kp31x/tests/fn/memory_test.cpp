// Memory reading and writing and the symbol table.
#include "fn_fixture.h"

#include <kp31x/memory.h>

namespace {

using Memory = FnTest;

// No setter runs before READDATA(), so the request and the three values below come from the
// constructor's defaults. back() takes the latest request, so requests recorded while the box was
// opened do not matter.
TEST_F(Memory, ANewObjectReadsOneByteOfMainMemoryInPlainMode) {
  ASSERT_TRUE(open_box());
  C_31XPCIMEMORYREADWRITE m;
  m.READDATA();
  ASSERT_FALSE(phone.requests().empty());
  const auto& q = phone.requests().back().data;
  EXPECT_EQ(q[0], 212);  // the main processor's memory read
  EXPECT_EQ(m.GETADDRESSMODELOC(0), 2);
  EXPECT_EQ(m.GETSTARTADDRESS(0), 0x00A00000u);
  EXPECT_EQ(m.GETREADMODELOC(), 1);
}

TEST_F(Memory, Conversions) {
  C_31XPCIMEMORYREADWRITE m;
  // The address setter works on the processor selected here: the text lands in entry 2, while
  // entry 1 stays 0 and entry 0 keeps its start value.
  m.m_nProcessor = 2;
  m.SETSTARTADDRESS("1A2B");
  EXPECT_EQ(m.GETSTARTADDRESS(2), 0x1A2Bu);
  EXPECT_EQ(m.GETSTARTADDRESS(1), 0u);
  EXPECT_EQ(m.GETSTARTADDRESS(0), 0x00A00000u);
  EXPECT_EQ(m.CONVERTSTRINGHEXATODWORD("ff", 2), 0u);  // lower case counts as 0
  EXPECT_EQ(m.CONVERTSTRINGHEXATODWORD("FFFFFFFF", 8), 0xFFFFFFFFu);
  // Bits are read from the left, the first character being bit 15. A lone "1" is therefore 0x8000,
  // sixteen characters reach down to bit 0, and characters after the sixteenth are dropped.
  EXPECT_EQ(m.STRINGBITSTODEC("1"), 0x8000u);
  EXPECT_EQ(m.STRINGBITSTODEC("0000000000000001"), 1u);
  EXPECT_EQ(m.STRINGBITSTODEC("11111111111111111111"), 0xFFFFu);
  m.SETDATA("0A0B", 198);
  m.SETDATA("0C0D0E", 199);  // only what fits in the 200 bytes
  EXPECT_EQ(m.m_aData[198], 0x0A);
  EXPECT_EQ(m.m_aData[199], 0x0C);
  m.SETREADMODECONT(1);
  EXPECT_EQ(m.GETREADMODELOC(), 0);
  m.m_nProcessor = 0;
  m.SETREADMODECONT(0);  // ignored for the main processor
  EXPECT_EQ(m.GETREADMODELOC(), 0);
  EXPECT_EQ(m.GETADDRESSMODE(5), 0);
  EXPECT_EQ(m.GETSTATUS(), 18);
}

// The end address is inclusive: 0x100 to 0x100 + 199 is 200 bytes and passes for processor 0, one
// more is refused. Processor 1 takes 100, so 0 to 99 passes and 0 to 100 does not. An end below
// the start is refused for both.
TEST_F(Memory, WriteRangesAreChecked) {
  ASSERT_TRUE(open_box());
  const struct {
    BYTE processor;
    DWORD start, end;
    bool sends;
  } table[] = {{0, 0xFFFF, 0, false}, {0, 0x100, 0x100 + 199, true}, {0, 0x100, 0x100 + 200, false},
               {1, 0, 99, true},      {1, 0, 100, false},           {1, 5, 4, false}};
  for (const auto& row : table) {
    C_31XPCIMEMORYREADWRITE m;
    m.m_nProcessor = row.processor;
    m.m_nWriteStart = row.start;
    m.m_nWriteEnd = row.end;
    // Without this, requests from opening the box or from the row before would count as this
    // row's.
    phone.clear_requests();
    m.WRITEDATA();
    EXPECT_EQ(!phone.requests().empty(), row.sends) << int(row.processor) << " " << row.start << "-" << row.end;
    if (!row.sends) {
      EXPECT_EQ(m.GETSTATUS(), 18);
    }
  }
}

TEST_F(Memory, MaskedWriteOfASignalProcessorMemory) {
  ASSERT_TRUE(open_box());
  C_31XPCIMEMORYREADWRITE m;
  m.m_nProcessor = 1;
  m.m_nAction = 3;
  m.m_nStartAddress[1] = 0x1234;
  m.m_nResetMask = 0x00FF;
  m.m_nSetMask = 0x0F00;
  m.WRITEDATA();
  // The address and both masks travel high byte first, so 0x1234 becomes 0x12, 0x34, and the reset
  // mask goes before the set mask.
  EXPECT_EQ(phone.requests().back().data,
            (std::vector<BYTE>{3, 3, 0x12, 0x34, 0x00, 0xFF, 0x0F, 0x00}));
}

TEST_F(Memory, ContinuousReadingSendsTheSameRequestAgain) {
  ASSERT_TRUE(open_box());
  C_31XPCIMEMORYREADWRITE m;
  m.m_nProcessor = 1;
  m.m_nLength[1] = 4;
  m.SETREADMODECONT(1);
  ASSERT_TRUE(m.CONTREADSTART());
  // A copy, because the calls below add to the recorded requests.
  const Bytes first = phone.requests().back().data;
  EXPECT_TRUE(m.CONTREAD());
  EXPECT_TRUE(m.CONTREAD());
  EXPECT_EQ(phone.requests().back().data, first);
  EXPECT_TRUE(m.CONTREADEND());
  // Ending the series puts the read mode back to 1 but keeps the length that was set.
  EXPECT_EQ(m.m_nLength[1], 4);
  EXPECT_EQ(m.GETREADMODELOC(), 1);
}

// The table has slots 0 to 19, but the count stops at 19. From the twentieth ADD on, each entry
// overwrites slot 19, so it ends with S24 while slot 18 keeps S18. Indexes past the table read as
// 0 or an empty string.
TEST_F(Memory, SymbolTableSaturatesAtNineteen) {
  C_31XMEMORYSYMBOLS s;
  for (int i = 0; i < 25; ++i) s.ADD(WORD(i), 1, ("S" + std::to_string(i)).c_str());
  EXPECT_EQ(s.GETCOUNT(), 19);
  EXPECT_STREQ(s.GETNAME(19), "S24");
  EXPECT_STREQ(s.GETNAME(18), "S18");
  s.INSERT(20, 1, 1, "X");
  EXPECT_EQ(s.GETID(20), 0);
  EXPECT_STREQ(s.GETNAME(200), "");
  s.SETCOUNT(20);
  EXPECT_EQ(s.GETCOUNT(), 19);
}

}  // namespace
