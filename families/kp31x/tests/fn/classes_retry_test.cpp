// A write the phone did not answer, retried on the same object once the
// phone answers again: the retry is sent and the phone holds the value; a
// failed read still stops the write that would follow it.
#include "classes_fixture.h"

#include <kp31x/product.h>
#include <kp31x/tests.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using Retry = ClassTest;

struct RetryRow {
  const char* name;
  int request;                          // the local request (type 0x40) the failed write sends first
  std::function<BOOL()> read, write;    // on one object kept across the calls
  std::function<std::string()> held;    // what the phone holds of the value
  std::string before, after;  // what it holds before and after (empty: not compared)
};

TEST_F(Retry, AWriteRetriedAfterAFailedOneIsSentAndTheReadRefusesItWhenItFailed) {
  ASSERT_EQ(start(8), 0);
  C_31XPCISTUPSTS startup;
  C_31XPCIPHONEID id;
  C_31XPCIAUDIO audio;
  auto bitmap = [this] {
    std::string all;
    for (BYTE b : phone.st.startup_bitmap) all += std::to_string(b) + " ";
    return all;
  };
  const RetryRow rows[] = {
      {"start-up selection", 210, [&] { return startup.GETDATAFROMPHONE(); },
       [&] {
         startup.SETPPMVALIDITY(0);
         return startup.SETDATATOPHONE();
       },
       bitmap, "", ""},
      {"hardware version", 201, [&] { return id.GETDATAFROMPHONE(); },
       [&] {
         std::strcpy(id.m_szHwVersion, "0600");
         return id.SETDATATOPHONE();
       },
       [this] { return phone.st.info[5]; }, "0512", "0600"},
      {"audio loop", 128, nullptr,
       [&] {
         audio.m_nInput = audio.m_nOutput = 1;
         audio.m_bLoopOn = 1;
         return audio.SETDATATOPHONE();
       },
       [this] { return std::to_string(phone.st.audio_loop); }, "0", "2"},
  };
  for (const RetryRow& row : rows) {
    if (row.read) ASSERT_TRUE(row.read()) << row.name;
    const std::string before = row.held();
    if (!row.before.empty()) EXPECT_EQ(before, row.before) << row.name;
    phone.stay_silent(0x40, row.request, -1, 1);
    EXPECT_FALSE(row.write()) << row.name;
    EXPECT_EQ(row.held(), before) << row.name;
    EXPECT_TRUE(row.write()) << row.name;
    const std::string after = row.held();
    EXPECT_NE(after, before) << row.name;
    if (!row.after.empty()) EXPECT_EQ(after, row.after) << row.name;
  }
  // The PPM validity test's bit is the one cleared.
  C_31XPCISTUPSTS again;
  ASSERT_TRUE(again.GETDATAFROMPHONE());
  EXPECT_FALSE(again.ISPPMVALIDITY());
  EXPECT_TRUE(again.ISADCONVERTER());
}

// A read that failed leaves a status that stops the write, also after an
// earlier write had failed: only what was read goes back to the phone.
TEST_F(Retry, AFailedReadStillStopsTheWrite) {
  ASSERT_EQ(start(8), 0);
  C_31XPCISTUPSTS startup;
  C_31XPCIPHONEID id;
  struct Row {
    const char* name;
    int write_request, read_request;
    std::function<BOOL()> read, write;
  } rows[] = {
      {"start-up selection", 210, 209, [&] { return startup.GETDATAFROMPHONE(); },
       [&] { return startup.SETDATATOPHONE(); }},
      {"hardware version", 201, 200, [&] { return id.GETDATAFROMPHONE(); }, [&] { return id.SETDATATOPHONE(); }},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(row.read()) << row.name;
    phone.stay_silent(0x40, row.write_request, -1, 1);
    EXPECT_FALSE(row.write()) << row.name;
    phone.stay_silent(0x40, row.read_request, -1, 1);
    EXPECT_FALSE(row.read()) << row.name;
    phone.clear_requests();
    EXPECT_FALSE(row.write()) << row.name;
    EXPECT_EQ(sent_count(), 0) << row.name;
  }
}

}  // namespace
