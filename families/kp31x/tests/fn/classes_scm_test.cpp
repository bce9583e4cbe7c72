// The short code memory class and the phone's character table.
#include "classes_fixture.h"

#include "classes/scm.h"

#include <array>
#include <cstring>
#include <set>

namespace {

using ScmCheck = ClassTest;
using kp31x::classes::kPhoneCharTable;

// Inverts the table by linear search: PC code 91 is found at phone code 148. A value that is not
// in the table would give 0, which is also the right answer for PC code 0, so the result is clear
// only while the table is a permutation.
BYTE pc_to_phone(BYTE pc) {
  for (int code = 0; code < 256; ++code)
    if (kPhoneCharTable[code] == pc) return BYTE(code);
  return 0;
}

TEST(PhoneCharacterCheck, TheTableIsAPermutationWithItsIdentityRanges) {
  // 256 distinct byte values in 256 entries mean that no value is missing or repeated, which is
  // what makes the inverse well defined.
  std::set<int> seen(std::begin(kPhoneCharTable), std::end(kPhoneCharTable));
  EXPECT_EQ(seen.size(), 256u);
  auto identity = [](int c) {
    return c <= 5 || c == 11 || c == 12 || c == 14 || c == 15 || (c >= 18 && c <= 25) ||
           (c >= 32 && c <= 90) || c == 95 || (c >= 97 && c <= 122) || c == 124 || c == 221;
  };
  // Comparing two truth values checks both directions: a code in the ranges must map to itself,
  // and a code outside them must not.
  for (int c = 0; c < 256; ++c) EXPECT_EQ(kPhoneCharTable[c] == c, identity(c)) << c;
  // The round trip from PC code to phone code and back fails for any value the search cannot find.
  for (int pc = 0; pc < 256; ++pc) EXPECT_EQ(kPhoneCharTable[pc_to_phone(BYTE(pc))], pc);
}

// The whole table, entry by entry: every phone code whose PC code differs
// from it, as {phone code, PC code}; every other code maps to itself.
TEST(PhoneCharacterCheck, TheTableIsTheDocumentedOne) {
  const struct {
    int phone, pc;
  } moved[] = {
      {6, 7}, {7, 8}, {8, 10}, {9, 13}, {10, 169}, {13, 184}, {16, 127}, {17, 173},
      {26, 159}, {27, 245}, {28, 156}, {29, 168}, {30, 189}, {31, 207}, {91, 254}, {92, 190},
      {93, 223}, {94, 30}, {96, 176}, {123, 220}, {125, 177}, {126, 31}, {127, 178}, {128, 219},
      {129, 248}, {130, 218}, {131, 217}, {132, 247}, {133, 250}, {134, 126}, {135, 16}, {136, 17},
      {137, 158}, {138, 26}, {139, 166}, {140, 167}, {141, 6}, {142, 170}, {143, 171}, {144, 172},
      {145, 27}, {146, 28}, {147, 29}, {148, 91}, {149, 92}, {150, 179}, {151, 180}, {152, 9},
      {153, 185}, {154, 186}, {155, 187}, {156, 188}, {157, 93}, {158, 191}, {159, 192}, {160, 193},
      {161, 194}, {162, 195}, {163, 196}, {164, 197}, {165, 200}, {166, 201}, {167, 202}, {168, 203},
      {169, 204}, {170, 205}, {171, 206}, {172, 208}, {173, 209}, {174, 213}, {175, 94}, {176, 96},
      {177, 123}, {178, 125}, {179, 246}, {180, 243}, {181, 249}, {182, 230}, {183, 251}, {184, 253},
      {185, 236}, {186, 255}, {187, 238}, {188, 239}, {189, 240}, {190, 241}, {191, 242}, {192, 183},
      {193, 181}, {194, 182}, {195, 199}, {196, 142}, {197, 143}, {198, 146}, {199, 128}, {200, 212},
      {201, 144}, {202, 210}, {203, 211}, {204, 222}, {205, 214}, {206, 215}, {207, 216}, {208, 244},
      {209, 165}, {210, 227}, {211, 224}, {212, 226}, {213, 229}, {214, 153}, {215, 231}, {216, 157},
      {217, 235}, {218, 233}, {219, 234}, {220, 154}, {222, 174}, {223, 225}, {224, 133}, {225, 160},
      {226, 131}, {227, 198}, {228, 132}, {229, 134}, {230, 145}, {231, 135}, {232, 138}, {233, 130},
      {234, 136}, {235, 137}, {236, 141}, {237, 161}, {238, 140}, {239, 139}, {240, 252}, {241, 164},
      {242, 149}, {243, 162}, {244, 147}, {245, 228}, {246, 148}, {247, 232}, {248, 155}, {249, 151},
      {250, 163}, {251, 150}, {252, 129}, {253, 237}, {254, 175}, {255, 152},
  };
  // Starts from the identity and then overwrites the moved codes, so entry 148 becomes 91 while 65
  // stays 65.
  std::array<int, 256> want{};
  for (int c = 0; c < 256; ++c) want[c] = c;
  for (const auto& m : moved) want[m.phone] = m.pc;
  for (int c = 0; c < 256; ++c) EXPECT_EQ(kPhoneCharTable[c], want[c]) << "phone code " << c;
}

TEST(PhoneCharacterCheck, Conversions) {
  C_31XPCISCM s;
  char out[8];
  // Going to the phone uses the inverse of the table: '[' is PC code 91 and becomes 148, and the
  // line feed, PC code 10, becomes 8. Coming back reads the table directly.
  EXPECT_TRUE(s.CONVERTSCMCHARSTOMS("[\n", out));
  // The cast matters where char is signed, because 148 would then compare as -108.
  EXPECT_EQ(BYTE(out[0]), 148);
  EXPECT_EQ(BYTE(out[1]), 8);
  EXPECT_EQ(out[2], 0);
  const char phone[] = {char(148), 'A', 0};
  EXPECT_TRUE(s.CONVERTSCMCHARSFROMMS(phone, out));
  EXPECT_STREQ(out, "[A");
}

TEST(PhoneCharacterCheck, Checks) {
  const struct {
    const char* text;
    bool number;
    bool ok;
    const char* after;
  } rows[] = {
      {"+358 9,1", true, false, "+358?9?1"},
      {"p*#W", true, true, "p*#W"},
      {"0123456789*#pPwW+", true, true, "0123456789*#pPwW+"},
      {"12a", true, false, "12?"},
      {"", true, true, ""},
      {"Anna\nB", false, false, "Anna?B"},
      {"Anna [B]", false, true, "Anna [B]"},
      {"\x07tab\t", false, false, "?tab\t"},  // phone codes 6 and 152: only 6 is below 10
  };
  for (const auto& r : rows) {
    C_31XPCISCM s;
    // The checks replace a refused character with '?' in place, so the text has to be a writable
    // copy and not the literal. In names the phone code decides: the line feed in "Anna\nB" has
    // phone code 8 and is replaced.
    char text[40];
    std::strcpy(text, r.text);
    EXPECT_EQ(r.number ? s.CHECKNUMBERCHARS(text) : s.CHECKNAMECHARS(text), r.ok) << r.text;
    EXPECT_STREQ(text, r.after) << r.text;
  }
}

TEST_F(ScmCheck, ReadsAndWritesAnEntry) {
  ASSERT_EQ(start(8), 0);
  // The first index is the phone's memory number, 2 for the phone's own memory, where the class
  // counts from 0. The name is stored in phone codes, so 148 reads back as '['.
  phone.st.scm[2][1] = {"+3589", std::string("Ann") + char(148), 3};
  C_31XPCISCM s;
  EXPECT_EQ(s.GETNUMBEROFENTRIES(), 125);
  EXPECT_EQ(s.GETGROUPID(), 255);
  EXPECT_TRUE(s.ISMS());
  s.m_nLocation = 0;  // the phone's location 1
  EXPECT_TRUE(s.GETDATAFROMPHONE()) << text();
  EXPECT_STREQ(s.GETNAME(), "Ann[");
  EXPECT_STREQ(s.GETNUMBER(), "+3589");
  EXPECT_EQ(s.GETGROUPID(), 3);

  s.m_nMemory = 1;  // the SIM card
  s.m_nLocation = 4;
  std::strcpy(s.m_szName, "B[");
  std::strcpy(s.m_szNumber, "123");
  s.SETGROUPID(2);
  EXPECT_TRUE(s.SETDATATOPHONE()) << text();
  // The entry is listed as number, name and group. Memory 1 and location 4 of the class arrive as
  // memory 3 and location 5, and '[' arrives as 148.
  const sim::Kp31xPhone::ScmEntry want{"123", std::string("B") + char(148), 2};
  EXPECT_EQ(phone.st.scm[3][5], want);
}

TEST_F(ScmCheck, AFailedReadEmptiesNameAndNumber) {
  ASSERT_EQ(start(8), 0);
  C_31XPCISCM s;
  // Old contents are put in first, so that the empty strings below show the failed read cleared
  // them.
  std::strcpy(s.m_szName, "old");
  std::strcpy(s.m_szNumber, "1");
  s.m_nLocation = 9;  // nothing there
  EXPECT_FALSE(s.GETDATAFROMPHONE());
  EXPECT_NE(s.GETSTATUS(), 0);
  EXPECT_STREQ(s.GETNAME(), "");
  EXPECT_STREQ(s.GETNUMBER(), "");
}

TEST_F(ScmCheck, NumberOfEntries) {
  ASSERT_EQ(start(8), 0);
  // Capacity and contents differ on purpose: three entries are stored, yet the class reports 100,
  // the size of the memory.
  phone.st.scm_capacity[3] = 100;
  for (BYTE l = 1; l <= 3; ++l) phone.st.scm[3][l] = {"1", "a", 0};
  C_31XPCISCM s;
  s.m_nMemory = 1;
  EXPECT_TRUE(s.READNUMBEROFENTRIES());
  EXPECT_EQ(s.GETNUMBEROFENTRIES(), 100);
  phone.stay_silent(3);
  EXPECT_FALSE(s.READNUMBEROFENTRIES());
  EXPECT_EQ(s.GETSTATUSINDEX(), 11008);
  // A failed read leaves the count of the last good one in place.
  EXPECT_EQ(s.GETNUMBEROFENTRIES(), 100);
}

// Location 255 would wrap to the phone's location 0, and fields filled to
// their last byte must not be read past their end.
TEST_F(ScmCheck, LocationsBeyondTheWireAreRefusedAndUnterminatedFieldsBounded) {
  ASSERT_EQ(start(8), 0);
  C_31XPCISCM s;
  phone.clear_requests();
  s.m_nLocation = 255;
  EXPECT_FALSE(s.GETDATAFROMPHONE());
  EXPECT_EQ(s.GETSTATUS(), 18);
  // Reading and writing both check the location, since a wrapped write would go to the wrong
  // entry: 255 + 1 = 256 is 0 in one byte.
  EXPECT_FALSE(s.SETDATATOPHONE());
  EXPECT_EQ(s.GETSTATUS(), 18);
  EXPECT_EQ(sent_count(), 0);
  s.m_nLocation = 0;
  std::memset(s.m_szNumber, '1', sizeof s.m_szNumber);  // no terminator
  std::memset(s.m_szName, 'a', sizeof s.m_szName);
  EXPECT_TRUE(s.SETDATATOPHONE()) << text();
  // With no terminator to stop at, the number ends after 30 characters and the name after 20,
  // which are the most these fields send.
  EXPECT_EQ(phone.st.scm[2][1].number, std::string(30, '1'));
  EXPECT_EQ(phone.st.scm[2][1].name, std::string(20, 'a'));
}

// Without phone data (the flash-only state) an operation stores 19 and
// sends nothing.
TEST_F(ScmCheck, WithoutPhoneDataNothingIsSent) {
  phone.clear_requests();
  C_31XPCISCM s;
  EXPECT_FALSE(s.GETDATAFROMPHONE());
  EXPECT_EQ(s.GETSTATUS(), 19);
  EXPECT_FALSE(s.SETDATATOPHONE());
  // Counting entries needs phone data as well; it fails with its own status index and without a
  // request.
  EXPECT_FALSE(s.READNUMBEROFENTRIES());
  EXPECT_EQ(s.GETSTATUSINDEX(), 11006);
  EXPECT_EQ(sent_count(), 0);
}

}  // namespace
