// The once-a-second timer: the scan countdown, the fault-log countdown, and
// the commands that scan first.
#include "station_fixture.h"

#include <cstring>

namespace {

// Swaps both scan lines for the given ones, so a key left out of the argument is absent from the
// file: "RescanState=0\n" leaves no RescanPeriod at all. The other sections stay, and text
// appended to the result lands after [Z2BUS].
std::string WithConfiguration(const std::string& lines) {
  std::string ini = kStationIni;
  const std::size_t at = ini.find("RescanState=1\nRescanPeriod=10\n");
  ini.replace(at, std::strlen("RescanState=1\nRescanPeriod=10\n"), lines);
  return ini;
}

// With a period of 10 the scans fall at seconds 1, 11 and 21. The checks stand at seconds 0, 1,
// 10, 11 and 21, so a scan one second early at the second round would show.
TEST_F(StationTest, FirstScanOneSecondAfterStartThenEveryPeriod) {
  TestApp& app = Start();
  EXPECT_EQ(app.scans, 0);
  Seconds(1);
  EXPECT_EQ(app.scans, 1);
  Seconds(9);
  EXPECT_EQ(app.scans, 1);
  Seconds(1);
  EXPECT_EQ(app.scans, 2);
  Seconds(10);
  EXPECT_EQ(app.scans, 3);
}

TEST_F(StationTest, ScanCountdownRunsButPostsNothing) {
  struct Row {
    const char* name;
    std::string ini;
  };
  // The second row keeps RescanState=1, so only the empty [SIMULATION] section can hold the scan
  // back; its presence is enough, without any key.
  const std::vector<Row> rows = {
      {"RescanOff", WithConfiguration("RescanState=0\nRescanPeriod=5\n")},
      {"Simulation", WithConfiguration("RescanState=1\nRescanPeriod=5\n") + "[SIMULATION]\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestApp& app = Start(row.ini);
    Seconds(1);
    // The first tick expires the countdown and reloads it with the period, although no scan is
    // asked for.
    EXPECT_EQ(app.GetScanCountdown(), 5) << "reloaded";
    // Twelve more seconds span two further expiries of a period of 5, so the zero below covers
    // repeated rounds and not just the first.
    Seconds(12);
    EXPECT_EQ(app.scans, 0);
    app_.reset();
  }
}

TEST_F(StationTest, PeriodFromTheSettings) {
  // RescanState is missing from this file too, and the scan at the end still comes: an absent key
  // counts as on.
  TestApp& app = Start(WithConfiguration("RescanPeriod=3\n"));
  EXPECT_EQ(app.GetRescanPeriod(), 10) << "below 5 reads as 10";
  // Sets the period and the running countdown together, so the next scan comes after 7 seconds and
  // not at the first tick.
  EXPECT_EQ(app.SetScanTimerValue(7), 1);
  EXPECT_EQ(app.GetRescanPeriod(), 7);
  EXPECT_EQ(app.GetScanCountdown(), 7);
  Seconds(7);
  EXPECT_EQ(app.scans, 1);
}

TEST_F(StationTest, CountdownThatExpiresWhileInactiveFiresAtTheFirstActiveTick) {
  TestApp& app = Start();
  plat::fw::Window other;
  ASSERT_TRUE(other.Create("VardoUIWindow", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr));
  // Takes the activation away from the main frame. The countdown reaches 0 at the first tick and
  // waits there for the remaining four.
  SetActiveWindow(other.GetHandle());
  Seconds(5);
  EXPECT_EQ(app.scans, 0);
  EXPECT_EQ(app.GetScanCountdown(), 0) << "stays at 0";
  SetActiveWindow(app.GetMainFrame()->GetHandle());
  Seconds(1);
  EXPECT_EQ(app.scans, 1);
  EXPECT_EQ(app.GetScanCountdown(), 10);
}

TEST_F(StationTest, FaultLogCountdownWaitsForALogin) {
  TestApp& app = Start(WithConfiguration("RescanState=0\n"));
  // Longer than the 10-second reload value seen below, so a countdown that reloaded without a
  // login would not read 0 here.
  Seconds(12);
  EXPECT_EQ(app.GetFaultLogCountdown(), 0) << "no user: it stays at 0";
  app.LogIn();
  Seconds(1);
  EXPECT_EQ(app.GetFaultLogCountdown(), 10) << "reloaded";
}

TEST_F(StationTest, CommandsOfTheScanningRangesScanFirst) {
  struct Row {
    UINT id;
    bool scans;
    bool conditional;  // the scan runs with the conditional load cleared
  };
  // The ids sit on the edges of the ranges: 0xB000 to 0xBFFF and 0xEE01 to 0xEEFF scan with the
  // flag set, 0xC000 to 0xCFFF and 0xEF00 to 0xEFFE scan with it cleared. The neighbours 0xAFFF,
  // 0xD000, 0xEDFF and 0xEFFF do not scan.
  const std::vector<Row> rows = {
      {0xAFFF, false, false}, {0xB000, true, false},  {0xB123, true, false},  {0xBFFF, true, false},
      {0xC000, true, true},   {0xCFFF, true, true},   {0xD000, false, false}, {0xE041, true, false},
      {0xEDFF, false, false}, {0xEE01, true, false},  {0xEEFF, true, false},  {0xEF00, true, true},
      {0xEFFE, true, true},   {0xEFFF, false, false},
  };
  // Periodic scanning is off so that each counted scan comes from a command.
  TestApp& app = Start(WithConfiguration("RescanState=0\n"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    for (bool drop : {false, true}) {
      app.scans = 0;
      app.scan_conditional.clear();
      app.drop_after_scan = drop;
      int reached = 0;
      // On the frame, which sees the commands first (0xE041 is its own).
      app.GetMainFrame()->OnCommand(row.id, [&] { ++reached; });
      PostMessage(app.GetMainFrame()->GetHandle(), WM_COMMAND, row.id, 0);
      plat::win::pump_waiting();
      EXPECT_EQ(app.scans, row.scans ? 1 : 0);
      if (row.scans) {
        // Compares the whole list, so it also proves a single scan. For 0xC000 the row says true
        // and the recorded flag must be false.
        EXPECT_EQ(app.scan_conditional, std::vector<bool>{!row.conditional});
        EXPECT_EQ(reached, drop ? 0 : 1) << "dropped when the phone type changed";
      } else {
        EXPECT_EQ(reached, 1);
      }
    }
  }
}

TEST_F(StationTest, HelpCommandTakesItsContext) {
  TestApp& app = Start(WithConfiguration("RescanState=0\n"));
  // The help context travels in lParam, and CmHelpGeneral must find it in help_context_ when it
  // runs.
  PostMessage(app.GetMainFrame()->GetHandle(), WM_COMMAND, 0xE801, 0xB010);
  plat::win::pump_waiting();
  EXPECT_EQ(app.help, std::vector<DWORD>{0xB010});
}

}  // namespace
