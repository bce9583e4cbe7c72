// The phone identity view over the simulated phone.
#include "classes_fixture.h"

#include <kp31x/tests.h>

#include <cstring>

namespace {

using ViewCheck = ClassTest;

TEST_F(ViewCheck, ReadsEveryFieldInOrder) {
  ASSERT_EQ(start(8), 0);
  phone.st.info = {{1, "V 05.11\n12-03-98\nRTA-5"}, {2, "CS\n1"}, {16, "PPM 1\nA"}, {18, "P2"},
                   {9, "DSPI"}, {3, "DSP\nE"}, {12, "ASIC"}, {13, "CODEC"}, {14, "C2"},
                   {15, "PWR"}, {11, "PCI 3"}, {5, "0512"}};
  phone.st.warranty[1] = "1234567890123456";
  C_31XPCIVIEWPHONEID v;
  EXPECT_TRUE(v.GETDATAFROMPHONE());
  const char* want[20] = {"V 05.11 12-03-98 RTA-5", "CS\n1", "PPM 1 A", "P2", "DSPI", "DSP E",
                          "ASIC", "CODEC", "C2", "PWR", "357001/23/456789/0", "0512",
                          "1234567890123456", "SN1234567", "0199", "0399", "0701234",
                          "0501234", "PCI 3", "0500000"};
  for (int i = 0; i < 20; ++i) {
    EXPECT_STREQ(v.m_szText[i], want[i]) << "field " << i + 1;
    EXPECT_EQ(v.m_nStatus[i], 0) << "field " << i + 1;
  }
  EXPECT_TRUE(v.ISSTATUSOK());
}

TEST_F(ViewCheck, AFailedReadMarksOnlyItsField) {
  ASSERT_EQ(start(8), 0);
  phone.st.info.erase(13);  // no audio codec version
  phone.st.prod_info.erase(4);  // nor basic production code, the last field
  C_31XPCIVIEWPHONEID v;
  EXPECT_TRUE(v.GETDATAFROMPHONE());
  EXPECT_EQ(v.m_nStatus[7], 194);
  EXPECT_EQ(v.m_nStatus[8], 194);  // code 14 not in the phone either
  EXPECT_EQ(v.m_nStatus[0], 0);
  EXPECT_EQ(v.m_nStatus[10], 0);
  EXPECT_NE(v.m_nStatus[19], 0);
  EXPECT_EQ(v.GETSTATUS(), v.m_nStatus[19]);  // the object keeps the last read's status
}

TEST_F(ViewCheck, ASilentPhoneFailsEveryReadAndStillAnswersTrue) {
  ASSERT_EQ(start(8), 0);
  phone.stay_silent(0x40);
  C_31XPCIVIEWPHONEID v;
  EXPECT_TRUE(v.GETDATAFROMPHONE());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(v.m_nStatus[i], 129) << i;
  EXPECT_EQ(v.GETSTATUSINDEX(), 11008);
}

TEST_F(ViewCheck, LongTextsStayTerminated) {
  ASSERT_EQ(start(8), 0);
  phone.st.info[1] = std::string(250, 'x');
  C_31XPCIVIEWPHONEID v;
  EXPECT_TRUE(v.GETDATAFROMPHONE());
  EXPECT_LE(std::strlen(v.m_szText[0]), 200u);
}

// Without phone data (the flash-only state) an operation stores 19 and
// sends nothing.
TEST_F(ViewCheck, WithoutPhoneDataNothingIsRead) {
  phone.clear_requests();
  C_31XPCIVIEWPHONEID v;
  EXPECT_FALSE(v.GETDATAFROMPHONE());
  EXPECT_EQ(v.GETSTATUS(), 19);
  for (WORD s : v.m_nStatus) EXPECT_EQ(s, 19);
  EXPECT_EQ(sent_count(), 0);
}

}  // namespace
