// The core classes: statuses and their string ids, the common operations'
// defaults, the port settings and the bounded identity texts.
#include "fixture.h"

#include <string>

namespace fncore_test {
namespace {

// The last four rows are statuses without an id of their own and share 11020. One object serves
// all rows, so each call must also replace the status left by the row before.
TEST(CoreStatus, EveryStatusHasItsStringId) {
  const struct {
    WORD status, id;
  } table[] = {{0, 11000},   {0x4000, 11001}, {1, 11002},   {2, 11003},   {51, 11004},  {52, 11005},
               {53, 11006},  {101, 11007},    {102, 11008}, {103, 11009}, {104, 11010}, {105, 11011},
               {201, 11012}, {202, 11013},    {301, 11014}, {302, 11015}, {303, 11016}, {304, 11017},
               {305, 11018}, {306, 11019},    {4, 11020},   {18, 11020},  {19, 11020},  {0xFFFF, 11020}};
  C_COREPCISTATUS object;
  for (const auto& row : table) {
    EXPECT_EQ(object.SETSTATUS(row.status), row.status == 0) << row.status;
    EXPECT_EQ(object.GETSTATUSINDEX(), row.id) << row.status;
  }
}

// Calls each operation through a member pointer, so a single loop covers all seven.
TEST(CoreBase, OperationsNotOverriddenAreNotSupported) {
  using Op = BOOL (C_COREPCIBASE::*)();
  const struct {
    const char* name;
    Op op;
  } table[] = {{"GETDATAFROMPHONE", &C_COREPCIBASE::GETDATAFROMPHONE},
               {"SETDATATOPHONE", &C_COREPCIBASE::SETDATATOPHONE},
               {"SETTESTON", &C_COREPCIBASE::SETTESTON},
               {"SETTESTOFF", &C_COREPCIBASE::SETTESTOFF},
               {"SETTUNEON", &C_COREPCIBASE::SETTUNEON},
               {"SETTUNEOFF", &C_COREPCIBASE::SETTUNEOFF},
               {"CHANGETUNE", &C_COREPCIBASE::CHANGETUNE}};
  for (const auto& row : table) {
    // A new object per row starts at status 0, which proves that the 0x4000 seen afterwards came
    // from this operation and not from an earlier row.
    C_COREPCIBASE object;
    EXPECT_EQ(object.GETSTATUS(), 0);
    EXPECT_FALSE((object.*row.op)()) << row.name;
    EXPECT_EQ(object.GETSTATUS(), 0x4000) << row.name;
    EXPECT_EQ(object.GETSTATUSINDEX(), 11001) << row.name;
  }
}

// Inherits the frame start and stop, so each test begins with freshly reset shared state.
class CorePort : public FrameTest {};

// Rows five and six give one zero and one non-zero value, which must be stored literally. The last
// two rows use ports 5 and 0, just outside the range, and expect index 2, IRQ 5 and base 0x2A0
// from row seven, so the row order matters.
TEST_F(CorePort, SetPortStoresTheStandardOrTheGivenValues) {
  const struct {
    WORD port, irq, base;
    BOOL result;
    WORD index, stored_irq, stored_base;
  } table[] = {
      {1, 0, 0, TRUE, 0, 4, 0x3F8},     {2, 0, 0, TRUE, 1, 3, 0x2F8},  {3, 0, 0, TRUE, 2, 4, 0x3E8},
      {4, 0, 0, TRUE, 3, 3, 0x2E8},     {1, 7, 0, TRUE, 0, 7, 0},      {2, 0, 0x300, TRUE, 1, 0, 0x300},
      {3, 5, 0x2A0, TRUE, 2, 5, 0x2A0}, {5, 0, 0, FALSE, 2, 5, 0x2A0}, {0, 4, 0x3F8, FALSE, 2, 5, 0x2A0},
  };
  TestMain main;
  // Each row starts from what the previous one left: a refused port leaves it.
  for (const auto& row : table) {
    EXPECT_EQ(main.SETPORT(row.port, row.irq, row.base), row.result) << row.port;
    EXPECT_EQ(core().port_index, row.index) << row.port;
    EXPECT_EQ(core().irq, row.stored_irq) << row.port;
    EXPECT_EQ(core().base, row.stored_base) << row.port;
  }
}

TEST_F(CorePort, TheMainObjectMarksThePortSettingsReadyAndClosesTheConnectionFlag) {
  EXPECT_EQ(core().port_ready, 0);
  EXPECT_EQ(core().port_index, 2);
  EXPECT_EQ(core().irq, 3);
  EXPECT_EQ(core().base, 0x2F8);
  // Set by hand so that the constructor has something to clear; from the initial state the check
  // for 0 below would prove nothing.
  core().connection_open = 1;
  TestMain main;
  EXPECT_EQ(core().port_ready, 1);
  EXPECT_EQ(core().connection_open, 0);
}

// Texts are written through one class and read through the other, which works because both use the
// same shared fields. The 250 characters exceed the largest limit, 200, so every row is cut.
TEST_F(CorePort, IdentityTextsAreCutAtTheirLimitsAndSeenByTheMainObject) {
  const std::string long_text(250, 'v');
  const struct {
    const char* name;
    void (C_COREPCIFNMAIN::*set)(LPCSTR);
    LPCSTR (C_COREPCIMAIN::*get)();
    std::size_t limit;
  } table[] = {{"version", &C_COREPCIFNMAIN::SETPHONEVERSION, &C_COREPCIMAIN::GETPHONEVERSION, 200},
               {"psn", &C_COREPCIFNMAIN::SETPSN, &C_COREPCIMAIN::GETPSN, 20},
               {"designator", &C_COREPCIFNMAIN::SETPHONEDESIGNATOR, &C_COREPCIMAIN::GETPHONEDESIGNATOR, 15},
               {"serial", &C_COREPCIFNMAIN::SETSERIALNUMBER, &C_COREPCIMAIN::GETSERIALNUMBER, 20}};
  TestMain main;
  for (const auto& row : table) {
    (fn().*row.set)(long_text.c_str());
    // Long, short and null follow each other on the same field. The short text would keep a tail
    // of the long one if the setter did not clear the field first, and null must empty it.
    EXPECT_EQ(std::string((main.*row.get)()), long_text.substr(0, row.limit)) << row.name;
    (fn().*row.set)("short");
    EXPECT_STREQ((main.*row.get)(), "short") << row.name;
    (fn().*row.set)(nullptr);
    EXPECT_STREQ((main.*row.get)(), "") << row.name;
  }
}

TEST_F(CorePort, IdentifiedFlagIsLibraryWide) {
  EXPECT_EQ(fn().SETPHONEIDENTIFIED(1), 1);
  // Built after the flag was set: its constructor resets the connection flag but must leave the
  // identified flag at 1.
  TestConnection other;
  EXPECT_EQ(other.ISPHONEIDENTIFIED(), 1);
  fn().SETPHONEIDENTIFIED(0);
  EXPECT_EQ(other.ISPHONEIDENTIFIED(), 0);
}

}  // namespace
}  // namespace fncore_test
