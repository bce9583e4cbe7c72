// The short code memory entry and the phone character table.
#include "fn_fixture.h"

#include "classes/scm.h"

#include <cstring>
#include <set>

namespace {

using Scm = FnTest;

// A std::set drops duplicates, so 256 distinct bytes from 256 entries prove that each byte value
// occurs exactly once and no two characters share a code.
TEST_F(Scm, TheCharacterTableIsAPermutation) {
  std::set<BYTE> seen(kp31x::classes::kPhoneCharTable, kp31x::classes::kPhoneCharTable + 256);
  EXPECT_EQ(seen.size(), 256u);
  // These codes map to themselves. The size check alone would still pass if two of them were
  // swapped.
  for (int code : {0, 5, 11, 12, 14, 15, 18, 25, 32, 90, 95, 97, 122, 124, 221})
    EXPECT_EQ(kp31x::classes::kPhoneCharTable[code], code) << code;
}

TEST_F(Scm, ConversionsAndChecks) {
  C_31XPCISCM s;
  char t[8] = "[";
  // Source and target are the same buffer, so the conversion has to work in place: '[' becomes 148
  // and then '[' again.
  s.CONVERTSCMCHARSTOMS(t, t);
  EXPECT_EQ(BYTE(t[0]), 148);
  s.CONVERTSCMCHARSFROMMS(t, t);
  EXPECT_STREQ(t, "[");
  const struct {
    const char* in;
    // A refused character is replaced by '?' in the caller's buffer and the length stays the same.
    // The space and the comma are refused here, while an empty number passes.
    const char* out;
    bool ok;
  } numbers[] = {{"+358 9,1", "+358?9?1", false}, {"p*#W", "p*#W", true}, {"", "", true}};
  for (const auto& row : numbers) {
    char b[32];
    std::strcpy(b, row.in);
    EXPECT_EQ(s.CHECKNUMBERCHARS(b), row.ok) << row.in;
    EXPECT_STREQ(b, row.out);
  }
  char name[16] = "Ann\nB";
  EXPECT_FALSE(s.CHECKNAMECHARS(name));
  EXPECT_STREQ(name, "Ann?B");
  char good[16] = "Ann B";
  EXPECT_TRUE(s.CHECKNAMECHARS(good));
}

TEST_F(Scm, EntriesOfThePhoneAndTheSim) {
  ASSERT_TRUE(open_box());
  C_31XPCISCM s;
  s.m_nMemory = 1;
  phone.st.scm_capacity[3] = 100;
  ASSERT_TRUE(s.READNUMBEROFENTRIES());
  EXPECT_EQ(s.GETNUMBEROFENTRIES(), 100);
  s.m_nMemory = 0;
  s.m_nLocation = 0;
  std::strcpy(s.m_szName, "[Ann]");
  std::strcpy(s.m_szNumber, "+3589123");
  s.SETGROUPID(2);
  ASSERT_TRUE(s.SETDATATOPHONE()) << s.GETSTATUS();
  C_31XPCISCM r;
  r.m_nLocation = 0;
  ASSERT_TRUE(r.GETDATAFROMPHONE());
  EXPECT_STREQ(r.GETNAME(), "[Ann]");
  EXPECT_STREQ(r.GETNUMBER(), "+3589123");
  EXPECT_EQ(r.GETGROUPID(), 2);
  ASSERT_FALSE(phone.st.scm.empty());
  EXPECT_EQ(phone.st.scm.begin()->second.count(1), 1u);  // location 0 is the phone's 1
  phone.stay_silent(5);
  phone.stay_silent(3);
  // The earlier read left "[Ann]" in r, so the failed read has to clear the name and not show a
  // stale entry.
  EXPECT_FALSE(r.GETDATAFROMPHONE());
  EXPECT_STREQ(r.GETNAME(), "");
}

}  // namespace
