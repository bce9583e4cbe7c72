// The control core: statuses and their string ids, the bus configuration
// tables and their slot checks, the common operations' defaults.
#include "fn_fixture.h"

namespace {

using Core = FnTest;

// Each listed status has its own string id. The last four rows, 22, 512, 1000 and 1, show that a
// status without one falls back to 11020.
TEST_F(Core, StatusIndexTable) {
  const struct {
    WORD status, id;
  } table[] = {{0, 11000},      {0x4000, 11001}, {64, 11002},  {65, 11003},  {17, 11004},
               {18, 11005},     {19, 11006},     {128, 11007}, {129, 11008}, {130, 11009},
               {131, 11010},    {132, 11011},    {192, 11012}, {193, 11013}, {194, 11014},
               {195, 11015},    {196, 11016},    {197, 11017}, {21, 11018},  {20, 11019},
               {22, 11020},     {512, 11020},    {1000, 11020}, {1, 11020}};
  for (const auto& row : table) {
    C_COREPCIBASE b;
    b.SETSTATUS(row.status);
    EXPECT_EQ(b.GETSTATUSINDEX(), row.id) << row.status;
  }
}

TEST_F(Core, EveryDefaultOperationIsNotSupported) {
  using Op = BOOL (C_COREPCIBASE::*)();
  const Op ops[] = {&C_COREPCIBASE::GETDATAFROMPHONE, &C_COREPCIBASE::SETDATATOPHONE,
                    &C_COREPCIBASE::SETTESTON,        &C_COREPCIBASE::SETTESTOFF,
                    &C_COREPCIBASE::SETTUNEON,        &C_COREPCIBASE::SETTUNEOFF,
                    &C_COREPCIBASE::CHANGETUNE};
  // A new object for each operation, so that the status 0x4000 left by one call cannot pass for
  // the result of the next.
  for (Op op : ops) {
    C_COREPCIBASE b;
    EXPECT_EQ(b.GETSTATUSINDEX(), 11000);
    EXPECT_EQ(b.ISTESTON(), 0);
    EXPECT_EQ(b.ISTUNEON(), 0);
    EXPECT_FALSE((b.*op)());
    EXPECT_EQ(b.GETSTATUS(), 0x4000);
    EXPECT_EQ(b.GETSTATUSINDEX(), 11001);
  }
}

TEST_F(Core, SetPortStoresTheSlotAndThePortsOwnValues) {
  // The port's usual values are filled in only when both irq and base are 0: port 2 then gets 3
  // and 0x2F8. If either is given, both are stored as they are, so irq 5 with base 0 keeps the 0.
  const struct {
    WORD port, irq, base, slot;
    BOOL ok;
    WORD want_irq, want_base;
  } table[] = {
      {2, 0, 0, 3, TRUE, 3, 0x2F8},   {1, 0, 0, 3, TRUE, 4, 0x3F8},   {3, 0, 0, 3, TRUE, 4, 0x3E8},
      {4, 0, 0, 3, TRUE, 3, 0x2E8},   {2, 5, 0, 3, TRUE, 5, 0},       {2, 0, 0x100, 3, TRUE, 0, 0x100},
      {0, 0, 0, 3, FALSE, 4, 0x3F8},  {5, 0, 0, 3, FALSE, 4, 0x3F8},  {1, 7, 7, 10, FALSE, 4, 0x3F8},
      {1, 7, 7, 0xFFFF, FALSE, 4, 0x3F8},
  };
  for (const auto& row : table) {
    // Refused rows expect the values at load, port 1, irq 4 and base 0x3F8, so each row has to
    // start from them.
    kp31x::core::reset_state();
    C_31XPCIMAIN m;
    EXPECT_EQ(m.SETPORT(row.port, row.irq, row.base, row.slot), row.ok) << row.port << "/" << row.slot;
    // Such a slot cannot be used as an index. The whole irq table is compared instead, to show
    // that nothing was written: 4 in the first seven slots, 0 in the last three.
    if (row.slot >= 10) {
      for (int s = 0; s < 10; ++s) EXPECT_EQ(st().irq[s], s < 7 ? 4 : 0);
      continue;
    }
    EXPECT_EQ(st().port[row.slot], row.ok ? row.port : 1);
    EXPECT_EQ(st().irq[row.slot], row.want_irq);
    EXPECT_EQ(st().base[row.slot], row.want_base);
  }
}

// The tables hold ten slots, 0 to 9. A setter ignores a higher number and a getter answers 0, so
// neither reaches past the end.
TEST_F(Core, SlotsOfTenOrMoreAreRefusedByEveryAccessor) {
  C_31XPCIMAIN m;
  C_31XPCIFNMAIN f;
  m.SETCONNECTION(10, 6);
  m.SETTRAVIXBUS(10, 5);
  f.SETTRAVIXBUS(200, 5);
  EXPECT_EQ(m.GETCONNECTION(10), 0);
  EXPECT_EQ(m.GETTRAVIXBUS(10), 0);
  EXPECT_EQ(f.GETPORT(10), 0);
  EXPECT_EQ(f.GETIRQ(11), 0);
  EXPECT_EQ(f.GETBASE(0xFFFF), 0);
  m.SETTRAVIXBUS(9, 5);
  EXPECT_EQ(f.GETTRAVIXBUS(9), 5);  // both views share the tables
  m.SETCONNECTION(9, 3);
  EXPECT_EQ(f.GETCONNECTION(9), 3);
}

TEST_F(Core, TablesAtLoad) {
  kp31x::core::reset_state();
  C_31XPCIMAIN m;
  EXPECT_EQ(m.GETCONNECTION(0), 1);
  EXPECT_EQ(m.GETCONNECTION(1), 0);
  EXPECT_EQ(m.m_pnPort[6], 1);
  EXPECT_EQ(m.m_pnPort[7], 0);
  EXPECT_EQ(m.m_pnBase[0], 0x3F8);
  EXPECT_EQ(*m.m_pnProductFound, 0);
}

// The flag belongs to the shared state, not to the object, so making another main object while a
// connection is open makes every object report it as closed.
TEST_F(Core, ConstructingAMainObjectClearsTheConnectionFlag) {
  st().connection = 1;
  C_COREPCIMAIN* m = new C_31XPCIMAIN;
  EXPECT_EQ(m->ISOK(), 0);
  // Set again because the constructor has just cleared it.
  st().connection = 1;
  EXPECT_EQ(m->ISOK(), 1);  // every object reads the one flag
  delete m;                 // through the core type
  C_31XPCIFNMAIN f;
  EXPECT_EQ(st().connection, 0);
}

// Identity texts are kept at their limits and always end with a zero byte.
TEST_F(Core, IdentityTextsAreBoundedAndTerminated) {
  C_31XPCIFNMAIN f;
  const std::string long_text(300, 'A');
  f.SETPHONEVERSION(long_text.c_str());
  f.SETPSN(long_text.c_str());
  f.SETPHONEDESIGNATOR(long_text.c_str());
  f.SETSERIALNUMBER(long_text.c_str());
  // The limits differ: 200 characters for the version, 20 for both numbers and 15 for the model.
  // Longer texts are cut, and a null pointer gives an empty text.
  EXPECT_EQ(std::string(f.GETPHONEVERSION()).size(), 200u);
  EXPECT_EQ(std::string(f.GETPSN()).size(), 20u);
  EXPECT_EQ(std::string(f.GETPHONEDESIGNATOR()).size(), 15u);
  EXPECT_EQ(std::string(f.GETSERIALNUMBER()).size(), 20u);
  f.SETPHONEDESIGNATOR(nullptr);
  EXPECT_STREQ(f.GETPHONEDESIGNATOR(), "");
}

TEST_F(Core, SafeNamesKeepOnlyLettersDigitsUnderscoreAndHyphen) {
  EXPECT_EQ(kp31x::core::safe_name("RTA-5"), "RTA-5");
  // Each other character becomes one underscore, so the length stays the same: the two dots and
  // the backslash give three, the line break and the bracket two.
  EXPECT_EQ(kp31x::core::safe_name("..\\a/b\n[c] d"), "___a_b__c__d");
  EXPECT_EQ(kp31x::core::safe_name(""), "");
  C_31XPCIFNMAIN f;
  f.SETPHONEDESIGNATOR("..\\RT/A\n5");
  EXPECT_STREQ(f.GETPHONEDESIGNATOR(), "..\\RT/A\n5");  // the raw text for display
  C_31XPCIMAIN m;
  // The name form is made from the same stored text, with no dots or slashes left that could act
  // as part of a path.
  EXPECT_STREQ(m.GETPHONEDESIGNATORNAME(), "___RT_A_5");
}

}  // namespace
