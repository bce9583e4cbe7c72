// The self-test, product profile and factory classes over the simulated phone.
#include "classes_fixture.h"

#include <kp31x/profile.h>
#include <kp31x/tests.h>

#include <cstring>

namespace {

using SelfTestCheck = ClassTest;

TEST_F(SelfTestCheck, RunAllSetsTheMapAndReadsTheResults) {
  ASSERT_EQ(start(8), 0);
  // Results are stored by test number, while GETRESULTSTRING() takes an index from 0: test 3 is
  // read at index 2 and test 12 at index 11.
  phone.st.self_test_results[3] = 3;
  phone.st.self_test_results[12] = 13;
  C_31XPCIST t;
  EXPECT_TRUE(t.RUNALL());
  // Map bytes FE 23 00 00 00 after the count byte.
  EXPECT_EQ(phone.st.self_test_run, (std::vector<BYTE>{29, 0xFE, 0x23, 0, 0}));
  EXPECT_EQ(pci_self_test_bytemap_size, 40);
  char text[26];
  const struct {
    WORD index;
    const char* text;
  } rows[] = {{0, "Passed"}, {2, "Failed"}, {11, "Result: d"}, {19, ""}, {200, ""}};
  for (const auto& r : rows) {
    // An index past the last test still returns true and gives an empty text, so the caller always
    // has a string to show.
    EXPECT_TRUE(t.GETRESULTSTRING(text, r.index));
    EXPECT_STREQ(text, r.text) << r.index;
  }
  EXPECT_TRUE(t.ISRESULTPASSED(1));
  // This call takes the test number itself, not the index from 0, so 12 is the test that
  // GETRESULTSTRING() reads at index 11.
  EXPECT_FALSE(t.ISRESULTPASSED(12));
}

TEST_F(SelfTestCheck, ResultTexts) {
  ASSERT_EQ(start(8), 0);
  const struct {
    // Codes without a text of their own are shown in hexadecimal: 13 gives "d" and 65 gives "41".
    BYTE result;
    const char* text;
  } rows[] = {{0, "Passed"},      {129, "No response"}, {254, "Not valid"}, {255, "Not executed"},
              {12, "Failed"},     {13, "Result: d"},    {65, "Result: 41"}};
  for (const auto& r : rows) {
    phone.st.self_test_results[12] = r.result;
    C_31XPCIST t;
    ASSERT_TRUE(t.GETDATAFROMPHONE());
    char text[26];
    t.GETRESULTSTRING(text, 11);  // test 12
    EXPECT_STREQ(text, r.text) << int(r.result);
  }
}

// Results the phone did not give are never "Passed": a read that fails or
// comes short leaves them as they were ("Not executed" before any read) and
// fails; so does the EEPROM tune checksum that rests on it.
TEST_F(SelfTestCheck, ResultsNotReadAreNotExecuted) {
  const struct {
    const char* name;
    int reply_bytes;  // -1: no reply
    WORD status;
  } rows[] = {{"silent", -1, 129}, {"one byte", 2, 130}, {"one result short", 2 + 39, 130}};
  // Two bytes come before the results in the reply, so 2 + 39 = 41 bytes carry 39 of the 40
  // results. A short reply counts as a failed read with status 130, apart from the 129 of a silent
  // phone.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(start(8), 0);
    phone.clear_faults();
    phone.st.self_test_results.fill(0);
    if (r.reply_bytes < 0) phone.stay_silent(0x40, 207);
    else phone.answer_wrongly(0x40, 207, -1, [&r](std::vector<BYTE>& d) { d.resize(std::size_t(r.reply_bytes)); });
    C_31XPCIST t;
    EXPECT_FALSE(t.GETDATAFROMPHONE());
    EXPECT_EQ(t.GETSTATUS(), r.status);
    char text[26];
    // The first index, the one the factory check depends on, and the last valid one.
    for (WORD index : {0, 11, 18}) {
      t.GETRESULTSTRING(text, index);
      EXPECT_STREQ(text, "Not executed") << index;
    }
    EXPECT_FALSE(t.ISRESULTPASSED(12));
    C_31XPCIFACTORY f;
    EXPECT_FALSE(f.ISSTEEPROMTUNECHECKSUMOK());
    EXPECT_EQ(f.GETSTATUS(), r.status);
    phone.clear_faults();
    // Test 12 now fails while the others stay 0, so the texts after the next failed read show that
    // both kinds of result were kept.
    phone.st.self_test_results[12] = 12;
    ASSERT_TRUE(t.GETDATAFROMPHONE());  // a good read, then a failed one keeps it
    if (r.reply_bytes < 0) phone.stay_silent(0x40, 207);
    else phone.answer_wrongly(0x40, 207, -1, [&r](std::vector<BYTE>& d) { d.resize(std::size_t(r.reply_bytes)); });
    EXPECT_FALSE(t.GETDATAFROMPHONE());
    t.GETRESULTSTRING(text, 11);
    EXPECT_STREQ(text, "Failed");
    t.GETRESULTSTRING(text, 0);
    EXPECT_STREQ(text, "Passed");
  }
}

TEST_F(SelfTestCheck, RunOne) {
  ASSERT_EQ(start(8), 0);
  // After a single run the phone's first_failed value becomes the result of the test that was run,
  // so 7 ends up in entry 5.
  phone.st.first_failed = 7;
  C_31XPCIST t;
  EXPECT_TRUE(t.RUN(4));  // test 5
  // Only test 5 is selected: bit 5 of the first map byte is 0x20.
  EXPECT_EQ(phone.st.self_test_run, (std::vector<BYTE>{29, 0x20, 0, 0, 0}));
  EXPECT_EQ(t.results()[5], 7);
  phone.stay_silent(0x40, 206);
  EXPECT_TRUE(t.RUN(4));  // a failed start shows as the result
  EXPECT_EQ(t.results()[5], 129);
  EXPECT_TRUE(t.ISSTATUSOK());
}

TEST_F(SelfTestCheck, IndexesAreChecked) {
  ASSERT_EQ(start(8), 0);
  C_31XPCIST t;
  phone.clear_requests();
  const struct {
    const char* name;
    std::function<BOOL()> call;
  } rows[] = {
      {"RUN 19", [&] { return t.RUN(19); }},
      {"ISRUNST 19", [&] { return t.ISRUNST(19); }},
      {"ISRUNALLST 65535", [&] { return t.ISRUNALLST(65535); }},
      {"ISRESULTPASSED 40", [&] { return t.ISRESULTPASSED(40); }},
  };
  for (const auto& r : rows) {
    // Cleared so that the 18 found below belongs to this row and not to the one before.
    t.SETSTATUS(0);
    EXPECT_FALSE(r.call()) << r.name;
    EXPECT_EQ(t.GETSTATUS(), 18) << r.name;
    EXPECT_EQ(t.GETSTATUSINDEX(), 11005) << r.name;
  }
  EXPECT_EQ(sent_count(), 0);
  EXPECT_TRUE(t.ISRUNST(18));
  // Index 9 is test 10, whose bit 2 is clear in 0x23; index 12 is test 13, whose bit 5 is set.
  EXPECT_FALSE(t.ISRUNALLST(9));
  EXPECT_TRUE(t.ISRUNALLST(12));
}

TEST_F(SelfTestCheck, InitSelfTestAndStartupSelection) {
  // Set before start(), which copies it into the phone data. The answer comes from that copy:
  // changing phone_data alone turns it around below.
  phone.st.init_self_test = 0;
  ASSERT_EQ(start(8), 0);
  C_31XPCIST t;
  EXPECT_TRUE(t.ISINITSELFTESTFAILED());
  phone_data->init_self_test = 1;
  EXPECT_FALSE(t.ISINITSELFTESTFAILED());

  C_31XPCISTUPSTS s;
  EXPECT_TRUE(s.GETDATAFROMPHONE()) << text();
  EXPECT_TRUE(s.ISPPMVALIDITY());
  EXPECT_TRUE(s.ISADCONVERTER());
  s.SETPPMVALIDITY(0);
  EXPECT_TRUE(s.SETDATATOPHONE()) << text();
  // A second object reads the phone afresh, which shows that the write arrived and that the A/D
  // converter bit was left alone.
  C_31XPCISTUPSTS again;
  EXPECT_TRUE(again.GETDATAFROMPHONE());
  EXPECT_FALSE(again.ISPPMVALIDITY());
  EXPECT_TRUE(again.ISADCONVERTER());

  s.SETSTATUS(129);  // a failed object sends nothing
  phone.clear_requests();
  EXPECT_FALSE(s.SETDATATOPHONE());
  EXPECT_EQ(sent_count(), 0);
}

TEST_F(SelfTestCheck, ProductProfileOptions) {
  ASSERT_EQ(start(8), 0);
  phone.st.product_profile = {0x39, 0xA0, 0x00, 0x85};
  C_31XPCIPPS p;
  EXPECT_TRUE(p.GETDATAFROMPHONE()) << text();
  // Fields are packed from the low bits up. 0x39 holds 1, 2 and 3 in its three lowest pairs of
  // bits, and the low five bits of 0x85 give 5 for option 8.
  const DWORD want[11] = {1, 2, 3, 0, 0, 1, 0, 1, 5, 1, 0};
  for (WORD o = 0; o < 11; ++o) EXPECT_EQ(p.GETVALUE(o), want[o]) << o;
  EXPECT_EQ(p.GETOPTIONCOUNT(8), 32);
  EXPECT_EQ(p.GETOPTIONCOUNT(3), 2);
  // A value too large for its field is cut to the field's width and still accepted: 40 & 0x1F = 8,
  // and with the untouched bit 7 the byte becomes 0x88.
  EXPECT_TRUE(p.SETVALUE(8, 40));
  EXPECT_EQ(p.GETVALUE(8), 8u);
  EXPECT_EQ(p.m_pProfile[3], 0x88);  // bit 7 kept, five bits of 40
  EXPECT_EQ(p.m_pProfile[1], 0xA0);
  // Option 6 is bit 6 of the second byte, which turns 0xA0 into 0xE0 in the write below.
  EXPECT_TRUE(p.SETVALUE(6, 1));
  EXPECT_TRUE(p.SETDATATOPHONE()) << text();
  EXPECT_EQ(phone.st.product_profile, (std::array<BYTE, 4>{0x39, 0xE0, 0x00, 0x88}));
  for (WORD o : {11, 12, 1000}) {
    p.SETSTATUS(0);
    EXPECT_EQ(p.GETVALUE(o), 0u) << o;
    EXPECT_EQ(p.GETSTATUS(), 18);
    EXPECT_FALSE(p.SETVALUE(o, 1));
    EXPECT_EQ(p.GETOPTIONCOUNT(o), 0);
  }
  EXPECT_EQ(phone.st.product_profile[3], 0x88);
}

TEST_F(SelfTestCheck, FactoryPresets) {
  ASSERT_EQ(start(8), 0);
  const struct {
    int action;
    int reads;
    // An action outside the known ones reads back as 0 and sends code 8, the same as action 0.
    BYTE code;  // the factory-set code sent
  } rows[] = {{1, 1, 16}, {2, 2, 56}, {3, 3, 2}, {5, 5, 127}, {9, 0, 8}, {0, 0, 8}, {4, 0, 8}};
  for (const auto& r : rows) {
    C_31XPCIFACTORY f;
    EXPECT_EQ(f.GETACTION(), 0);
    f.SETACTION(r.action);
    EXPECT_EQ(f.GETACTION(), r.reads) << r.action;
    phone.st.factory_sets.clear();
    EXPECT_TRUE(f.WRITEDATATOPHONE()) << text();
    EXPECT_EQ(phone.st.factory_sets.count(r.code), 1u) << r.action;
  }
  C_31XPCIFACTORY f;
  phone.st.self_test_results[12] = 0;
  EXPECT_TRUE(f.ISSTEEPROMTUNECHECKSUMOK());
  phone.st.self_test_results[12] = 12;
  EXPECT_FALSE(f.ISSTEEPROMTUNECHECKSUMOK());
  EXPECT_TRUE(f.ISSTATUSOK());
}

// Without phone data (the flash-only state) an operation stores 19 and
// sends nothing.
TEST_F(SelfTestCheck, WithoutPhoneDataNothingIsSent) {
  phone.clear_requests();
  C_31XPCIST t;
  C_31XPCISTUPSTS s;
  C_31XPCIPPS p;
  C_31XPCIFACTORY f;
  const struct {
    const char* name;
    // A reference, so that the status read after the call is that of the very object the call
    // worked on.
    C_COREPCISTATUS& object;
    std::function<BOOL()> call;
  } rows[] = {
      {"RUN", t, [&] { return t.RUN(0); }},
      {"RUNALL", t, [&] { return t.RUNALL(); }},
      {"ST read", t, [&] { return t.GETDATAFROMPHONE(); }},
      {"init self test", t, [&] { return t.ISINITSELFTESTFAILED(); }},
      {"start-up read", s, [&] { return s.GETDATAFROMPHONE(); }},
      {"start-up write", s, [&] { return s.SETDATATOPHONE(); }},
      {"profile read", p, [&] { return p.GETDATAFROMPHONE(); }},
      {"profile write", p, [&] { return p.SETDATATOPHONE(); }},
      {"preset", f, [&] { return f.WRITEDATATOPHONE(); }},
      {"checksum", f, [&] { return f.ISSTEEPROMTUNECHECKSUMOK(); }},
  };
  for (const auto& r : rows) {
    EXPECT_FALSE(r.call()) << r.name;
    EXPECT_EQ(r.object.GETSTATUS(), 19) << r.name;
  }
  EXPECT_EQ(sent_count(), 0);
}

}  // namespace
