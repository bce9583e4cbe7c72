// The frame's fault-log hooks over the test library pair and the simulated
// phone on the bus.
#include "phone_station.h"

#include <dialogs/dialog_ids.h>

#include <filesystem>

namespace {

class FramePairTest : public PhoneStationTest {
 protected:
  void StartLoggedIn() {
    std::filesystem::create_directories(station_.dir().path() + "/fl");
    // One [DIRECTORIES] section: a second one of the name would not be read.
    std::string ini = kPhoneStationIni;
    ini.insert(ini.find("[DIRECTORIES]\n") + 14, "FaultLog=.\\fl\\\n");
    Start(ini + "[FAULTLOG]\nStationID=ABC\nAutoPrompt=True\nManualEntry=True\n");
    Scan();
    ASSERT_TRUE(app_->IsPhoneLoaded());
    app_->LogIn();
    SetActiveWindow(Frame());
    ClearPairLog();
  }
  int PartialRecords() const {
    if (!std::filesystem::exists(station_.dir().path() + "/fl/flp_ABC.log")) return 0;
    const std::string text = station_.read("fl/flp_ABC.log");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 2;
  }
};

TEST_F(FramePairTest, TheTimerPollsTheLoadedPairForANewPhone) {
  StartLoggedIn();
  Seconds(10);
  EXPECT_TRUE(Logged("KP31X PHONECHANGED ")) << "the first poll knows no phone yet";
  EXPECT_TRUE(Logged("KP31X READFAULTLOGDATA"));
  EXPECT_STREQ(app_->GetMainFrame()->GetLastPsn(), "12345678");
  EXPECT_EQ(PartialRecords(), 1);

  ClearPairLog();
  Seconds(10);
  EXPECT_TRUE(Logged("KP31X PHONECHANGED 12345678"));
  EXPECT_FALSE(Logged("KP31X READFAULTLOGDATA")) << "the same phone";

  // Another phone: the one that left is offered for completion first.
  Script("FN", "PSN", "87654321");
  ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDCANCEL); });
  Seconds(10);
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_STREQ(app_->GetMainFrame()->GetLastPsn(), "87654321");
  EXPECT_EQ(PartialRecords(), 2);
}

// The timer polls every ten seconds while a pair is loaded, and never without
// one: the same station, with the pair and after it is unloaded.
TEST_F(FramePairTest, TheTimerPollsEveryTenSecondsOnlyWithAPairLoaded) {
  const struct {
    const char* name;
    bool unload;
    bool polled;
  } table[] = {{"a pair loaded", false, true}, {"the pair unloaded", true, false}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(station_.dir().path() + "/fl/flp_ABC.log");
    StartLoggedIn();
    if (row.unload) {
      app_->CmPhoneUnload();
      ASSERT_FALSE(app_->IsPhoneLoaded());
      ClearPairLog();
    }
    Seconds(9);
    EXPECT_FALSE(Logged("KP31X PHONECHANGED ")) << "not before ten seconds";
    Seconds(1);
    EXPECT_EQ(Logged("KP31X PHONECHANGED "), row.polled);
    EXPECT_EQ(Logged("KP31X READFAULTLOGDATA"), row.polled);
    EXPECT_STREQ(app_->GetMainFrame()->GetLastPsn(), row.polled ? "12345678" : "");
    EXPECT_EQ(PartialRecords(), row.polled ? 1 : 0);
    app_.reset();
  }
}

TEST_F(FramePairTest, APhoneWithoutFaultLogDataLeavesNoEntry) {
  StartLoggedIn();
  Script("FN", "FaultLogResult", "1");
  std::string text;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    text = d.text(IDC_MESSAGE_TEXT);
    d.click(IDOK);
  });
  app_->GetMainFrame()->PollFaultLog();
  EXPECT_EQ(text, Status());
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(PartialRecords(), 0);
}

}  // namespace
