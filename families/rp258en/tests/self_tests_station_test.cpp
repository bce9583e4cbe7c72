// The self tests and the audio tests in the running station, on the
// simulated RPA-8: the choice of the kind of test, the power-up results,
// the MCU self tests in minimum mode, the BUS errors window from either
// dialog, and the audio panel's writes and measurements.
#include "resource.h"
#include "station_fixture.h"

#include <sim/rp258_phone.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

using rp258en_test::phone;
using Fault = sim::Rp258Phone::Fault;

constexpr int kTypeList = 1058, kTypeHeader = 1034;
constexpr int kList = 1007, kRun = 1008, kBusErrors = 1412, kBusTitle = 1475, kBusTable = 1476;
constexpr BYTE kController = sim::rp258::kController;

class SelfTestsStation : public rp258en_test::StationFixture {
 protected:
  // The test type dialog answered with the choice of that text.
  void choose_type(const std::string& choice) {
    // The text is captured by value, because the handler runs later, inside command(), when the
    // argument of this method is gone.
    ui_.on_dialog([choice](vtest::DialogDriver& d) {
      for (int i = 0; i < d.count(kTypeList); ++i)
        if (d.item_text(kTypeList, i) == choice) d.choose(kTypeList, i);
      d.click(IDOK);
    });
  }
  static std::vector<std::string> lines(vtest::DialogDriver& d) { return StationFixture::lines(d, kList); }
  // A bus test whose run finds errors answers 0 instead of 1; `mask` is
  // its bit in the first byte of the run's test mask.
  void fail_bus_test(int test, BYTE mask) {
    // Both the stored result and the outcome of a new run are set to a failure, so the test reads
    // Failed at the opening and its errors can still be found when the BUS window runs it again.
    phone()->results[test] = 7;
    phone()->outcome[test] = 7;
    phone()->bus_error_code = 1;
    // Each error is an address, the word written and the word read back. In both of them a single
    // bit is lost: 0x12F0 against 0x12E0 and 0x00FF against 0x00FE.
    phone()->bus_errors = {{16, 0x12F0, 0x12E0}, {18, 0x00FF, 0x00FE}};
    phone()->add_fault({Fault::Set, kController, mask, 2, -1, 1, 0});
  }
};

TEST_F(SelfTestsStation, TheChoiceOpensThePowerUpResults) {
  HWND frame = started();
  std::string caption, header, first;
  int selected = -1;
  // Two dialogs follow each other, so two handlers are queued, and they are used in the order
  // given: the choice first, then the results.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    caption = d.caption();
    header = d.text(kTypeHeader);
    first = d.item_text(kTypeList, 0);
    selected = d.selection(kTypeList);
    d.png(shot("rp258en_test_type.png"));
    d.click(IDOK);
  });
  std::vector<std::string> shown;
  // It starts as true so that the check below fails if the second handler never runs.
  bool bus_enabled = true;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    shown = lines(d);
    bus_enabled = d.enabled(kBusErrors);
    d.png(shot("rp258en_power_up_self_tests.png"));
    d.click(IDCANCEL);
  });
  command(frame, ID_SELF_TESTS);
  EXPECT_EQ(caption, "Test type selection");
  EXPECT_EQ(header, "&Test type:");
  EXPECT_EQ(first, "Power up self-test results");
  EXPECT_EQ(selected, 0);
  ASSERT_EQ(shown.size(), 13u);  // twelve tests and the signal processor's line
  EXPECT_EQ(shown[0], "MCU Internal Test...................: Passed");
  EXPECT_EQ(shown[12], "DSP Tests...........................: Passed");
  // Without a failed bus test there are no errors to show, so the button is disabled.
  EXPECT_FALSE(bus_enabled);
  EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

TEST_F(SelfTestsStation, CancellingTheChoiceRunsNothing) {
  HWND frame = started();
  // The request count is taken after the start, since starting the station may talk to the phone
  // too.
  const std::size_t requests = phone()->requests.size();
  ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDCANCEL); });
  command(frame, ID_SELF_TESTS);
  EXPECT_EQ(phone()->requests.size(), requests);
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(SelfTestsStation, TheBusWindowFetchesTheErrorsFromThePhone) {
  HWND frame = started();
  fail_bus_test(1, 0x02);  // the RAM bus test
  bool bus_enabled = false;
  std::string title, table;
  int restarts = -1;
  // The choice must be queued before the handler of the results dialog, which opens second.
  choose_type("Power up self-test results");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    bus_enabled = d.enabled(kBusErrors);
    EXPECT_EQ(d.item_text(kList, 1), "MCU RAM BUS Test....................: Failed");
    // The BUS window opens from within the click below and blocks it, so its handler has to be
    // queued from inside this one beforehand.
    ui_.on_dialog([&](vtest::DialogDriver& bus) {
      title = bus.text(kBusTitle);
      table = bus.text(kBusTable);
      EXPECT_TRUE(bus.enabled(IDOK));
      bus.png(shot("rp258en_bus_test.png"));
      bus.click(IDOK);
    });
    d.click(kBusErrors);
    // The count is taken before the dialog closes, so that it covers the fetch of the errors and
    // nothing that closing might do.
    restarts = phone()->restarts;
    d.click(IDCANCEL);
  });
  const int restarts_before = phone()->restarts;
  command(frame, ID_SELF_TESTS);
  EXPECT_TRUE(bus_enabled);
  EXPECT_EQ(title, "Failed BUS Test: MCU RAM BUS Test");
  // The binary column has the low byte first and the hexadecimal one does not: 0x12F0 is 11110000
  // 00010010, that is F0 and then 12.
  EXPECT_EQ(table,
            "Address\t\tBin\t\t\tHex\r\n"
            "  16\tWritten\t11110000 00010010\t12F0\r\n\tRead\t11100000 00010010\t12E0\r\n"
            "  18\tWritten\t11111111 00000000\t00FF\r\n\tRead\t11111110 00000000\t00FE\r\n");
  // Neither opening the results nor fetching the errors may restart the phone.
  EXPECT_EQ(restarts, restarts_before);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

TEST_F(SelfTestsStation, BusErrorsThatCannotBeFetchedAreReported) {
  HWND frame = started();
  phone()->results[3] = 7;  // the ROM bus test failed at power-up
  choose_type("Power up self-test results");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The bus tests run again and the phone stays silent: the window
    // says so and closes before it is shown.
    phone()->add_fault({Fault::Silent, kController, 0xCB, 0, -1});
    // The box comes up during the click, so its answer is queued first. No handler is queued for
    // the BUS window, as it is never shown.
    ui_.answer_box(IDOK);
    d.click(kBusErrors);
    d.click(IDCANCEL);
  });
  command(frame, ID_SELF_TESTS);
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts();
  EXPECT_EQ(ui_.boxes()[0].caption, "BUS Test");
  EXPECT_NE(ui_.boxes()[0].text.find("Failed to read data from phone."), std::string::npos) << box_texts();
}

// ---- the MCU self tests, in minimum mode ----

void select_lines(vtest::DialogDriver& d, std::initializer_list<int> indexes) {
  // The list allows several selections, and index -1 with FALSE clears them all. Without this,
  // lines selected earlier would run along with the wanted ones.
  SendMessage(d.item(kList), LB_SETSEL, FALSE, -1);
  for (int i : indexes) SendMessage(d.item(kList), LB_SETSEL, TRUE, i);
}

TEST_F(SelfTestsStation, McuSelfTestsRunTheSelectedTestsInMinimumMode) {
  HWND frame = started();
  // Tests 3 and 5 (lines 2 and 4) have not run yet.
  phone()->results[3] = phone()->results[5] = 255;
  std::vector<std::string> before, after;
  choose_type("Run Self-test in minimum mode");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    before = lines(d);
    // The list is read before and after the run within the same handler, since a new opening would
    // read the results again.
    select_lines(d, {2, 4});
    d.click(kRun);
    after = lines(d);
    d.png(shot("rp258en_mcu_self_tests.png"));
    d.click(IDCANCEL);
  });
  command(frame, ID_SELF_TESTS);
  // The phone was put into minimum mode once, and the run of two tests did not need a second time.
  EXPECT_EQ(phone()->minimum_mode, 1);
  ASSERT_EQ(before.size(), 16u);
  EXPECT_EQ(before[0], "1 MCU Internal Test.....................(p): Passed");
  EXPECT_EQ(before[2], "3 ROM BUS Test..........................(p): Not executed");
  // The power-off test has no result to show: a phone that passes it is off and cannot report.
  EXPECT_EQ(before[15], "G Power Off Test                         ");
  ASSERT_EQ(after.size(), 16u);
  EXPECT_EQ(after[2], "3 ROM BUS Test..........................(p): Passed");
  EXPECT_EQ(after[4], "5 ASIC BUS Test.......................(p/s): Passed");
  // A test that was not selected keeps its line unchanged.
  EXPECT_EQ(after[3], before[3]);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

TEST_F(SelfTestsStation, ADoubleClickRunsTheTestOfItsLine) {
  HWND frame = started();
  phone()->results[4] = 255;  // line 3
  std::string before, after;
  choose_type("Run Self-test in minimum mode");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    before = d.item_text(kList, 3);
    select_lines(d, {3});  // the double click's first click
    d.double_click(kList, 3);
    after = d.item_text(kList, 3);
    d.click(IDCANCEL);
  });
  command(frame, ID_SELF_TESTS);
  EXPECT_EQ(before, "4 ROM DATA Test.........................(p): Not executed");
  EXPECT_EQ(after, "4 ROM DATA Test.........................(p): Passed");
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

struct PowerOffRow {
  const char* what;
  bool answers;        // the phone answers the power-off test's run
  const char* prompt;  // the box shown after it
};

TEST_F(SelfTestsStation, ThePowerOffTestBringsThePhoneBackIntoMinimumMode) {
  // Here silence is the good outcome. A phone that answers the run is still on, so the second row
  // expects the failure text.
  const PowerOffRow rows[] = {
      {"the phone switched off", false, "If the phone was shut down the power off test\nwas probably success."},
      {"the phone answered", true, "The power off test failed.\nReset the phone manually and press Ok."},
  };
  HWND frame = started();
  for (const PowerOffRow& r : rows) {
    // Both rows use the same running station, so the minimum mode and box counts are compared with
    // their values at the start of the row.
    const int minimum = phone()->minimum_mode;
    const std::size_t boxes = ui_.boxes().size();
    std::string last_line;
    bool still_open = false;
    choose_type("Run Self-test in minimum mode");
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      // The power-off test is the only one with bit 7 of the mask's second byte.
      if (!r.answers) phone()->add_fault({Fault::Silent, kController, 0x80, 3, 1});
      // The prompt appears during the run, and OK stands for the technician having switched the
      // phone on again, so its answer is queued before the click.
      ui_.answer_box(IDOK);
      select_lines(d, {15});
      d.click(kRun);
      last_line = d.item_text(kList, 15);
      // The window is checked before Cancel, to show that the test itself left the dialog open.
      still_open = IsWindow(d.handle()) != 0;
      d.click(IDCANCEL);
    });
    command(frame, ID_SELF_TESTS);
    ASSERT_EQ(ui_.boxes().size(), boxes + 1) << r.what << box_texts();
    EXPECT_NE(ui_.boxes()[boxes].text.find(r.prompt), std::string::npos) << ui_.boxes()[boxes].text;
    // Minimum mode at the start, and again after the reset.
    EXPECT_EQ(phone()->minimum_mode, minimum + 2) << r.what;
    EXPECT_EQ(last_line, "G Power Off Test                         ") << r.what;
    EXPECT_TRUE(still_open) << r.what;
  }
}

TEST_F(SelfTestsStation, McuSelfTestsCloseWhenMinimumModeIsRefused) {
  HWND frame = started();
  phone()->add_fault({Fault::Silent, kController, 0xCA, 0, -1});
  const int restarts = phone()->restarts;
  choose_type("Run Self-test in minimum mode");
  // Only the box needs an answer: the self test dialog closes before it is shown, so no handler is
  // queued for it.
  ui_.answer_box(IDOK);
  command(frame, ID_SELF_TESTS);
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts();
  EXPECT_NE(ui_.boxes()[0].text.find("Failed to set phone to minimum mode"), std::string::npos) << box_texts();
  EXPECT_EQ(ui_.boxes()[0].caption, "MCU Self-tests");
  EXPECT_EQ(phone()->restarts, restarts);  // test mode was never on: nothing to switch off
}

TEST_F(SelfTestsStation, TheBusWindowLeavesTheMcuSelfTestsInMinimumMode) {
  HWND frame = started();
  // The failed test enables the BUS button in this dialog as well, and the window is then opened
  // from minimum mode.
  fail_bus_test(1, 0x02);
  const int restarts = phone()->restarts;
  int restarts_after_bus = -1;
  std::string title;
  choose_type("Run Self-test in minimum mode");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_TRUE(d.enabled(kBusErrors));
    ui_.on_dialog([&](vtest::DialogDriver& bus) {
      title = bus.text(kBusTitle);
      bus.click(IDOK);
    });
    d.click(kBusErrors);
    // This count separates the two closings: the BUS window's has happened by now, the dialog's
    // own comes with the Cancel below.
    restarts_after_bus = phone()->restarts;
    d.click(IDCANCEL);
  });
  command(frame, ID_SELF_TESTS);
  EXPECT_EQ(title, "Failed BUS Test: MCU RAM BUS Test");
  // Closing the BUS window restarted nothing; closing the MCU self tests
  // restarted the phone once.
  EXPECT_EQ(restarts_after_bus, restarts);
  EXPECT_EQ(phone()->restarts, restarts + 1);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

// ---- audio ----

constexpr int kMeasurement = 1405, kRange = 1472;
constexpr int kLoopOn = 1082, kLoopOff = 1083, kInputExternal = 1085, kOutputExternal = 1087;
constexpr int kBuzzerHigh = 1090, kBuzzerLow = 1091, kBuzzerOff = 1092;
constexpr int kHandset = 1488, kHandsFree = 1489, kInterfaceOff = 1490;

// The tone and volume of the last buzzer request.
std::pair<int, int> last_buzzer() {
  // The requests are searched from the newest back, so a click's effect is found even if other
  // requests followed it.
  const auto& requests = phone()->requests;
  // The length is tested before the bytes are read, as shorter requests of the same type would
  // otherwise be read past their end. The tone has its high byte first: 0x06 and 0x40 give 1600.
  for (auto it = requests.rbegin(); it != requests.rend(); ++it)
    if (it->type == sim::rp258::code(sim::rp258::kE5) && it->data.size() >= 6 && it->data[0] == 0x21)
      return {it->data[3] << 8 | it->data[4], it->data[5]};
  // No buzzer request at all gives -1, which differs from the 0 and 0 that switch the buzzer off.
  return {-1, -1};
}

TEST_F(SelfTestsStation, AudioOpensWithTheBuzzerOffAndNoMeasurement) {
  HWND frame = started();
  std::string table, range;
  UINT buzzer_off = 0, interface_off = 0, loop_off = 0;
  std::pair<int, int> high, low, off;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Before a measurement the table has its heading line and no levels, and the range text is
    // empty.
    table = d.text(kMeasurement);
    range = d.text(kRange);
    buzzer_off = d.checked(kBuzzerOff);
    interface_off = d.checked(kInterfaceOff);
    loop_off = d.checked(kLoopOff);
    d.click(kBuzzerHigh);
    // Each click sends its request at once, so the last one is read after each click, before the
    // next replaces it.
    high = last_buzzer();
    d.click(kBuzzerLow);
    low = last_buzzer();
    d.click(kBuzzerOff);
    off = last_buzzer();
    d.click(IDCANCEL);
  });
  command(frame, ID_AUDIO);
  EXPECT_EQ(table, "Frequency/Hz      300  1000  3000\r\n");
  EXPECT_EQ(range, "");
  EXPECT_EQ(buzzer_off, BST_CHECKED);
  EXPECT_EQ(interface_off, BST_CHECKED);
  EXPECT_EQ(loop_off, BST_CHECKED);
  // High and low differ in volume, 5 against 1, and use the same tone.
  EXPECT_EQ(high, std::make_pair(1600, 5));
  EXPECT_EQ(low, std::make_pair(1600, 1));
  EXPECT_EQ(off, std::make_pair(0, 0));
  EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

struct LoopRow {
  const char* what;
  // The ids are clicked in this order, so the external choices are made before the loop is
  // switched on.
  std::vector<int> clicks;
  BYTE cell2, cell4;  // what the phone's audio cells 2 and 4 hold after them
};

TEST_F(SelfTestsStation, AudioLoopClicksGoToThePhoneAtOnce) {
  // Cell 4 tells the paths: 66 is 0x42, an external input adds 0x80 to make 194, and an external
  // output turns the 0x02 into 0x01 to make 65. Both together give 0xC1, or 193. Switching the
  // loop off clears cell 2 and leaves cell 4 as it was.
  const LoopRow rows[] = {
      {"loop on, both internal", {kLoopOn}, 255, 66},
      {"input external", {kInputExternal, kLoopOn}, 255, 194},
      {"output external", {kOutputExternal, kLoopOn}, 255, 65},
      {"both external", {kInputExternal, kOutputExternal, kLoopOn}, 255, 193},
      {"loop on, then off", {kLoopOn, kLoopOff}, 0, 66},
  };
  HWND frame = started();
  // The dialog is opened anew for each row and starts from internal input and output; otherwise
  // the external input of the second row would show up in the third row's 65.
  for (const LoopRow& r : rows) {
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      for (int id : r.clicks) d.click(id);
      // The cells are checked while the dialog is open, as closing it may write them again.
      EXPECT_EQ(phone()->cells[0x02FF], r.cell2) << r.what;
      EXPECT_EQ(phone()->cells[0x04FF], r.cell4) << r.what;
      d.click(IDCANCEL);
    });
    command(frame, ID_AUDIO);
  }
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

struct MeasureRow {
  const char* what;
  int button;
  std::array<WORD, 3> levels;
  const char* line;  // the table's second line
  const char* range;
  // A null pointer means that no picture is taken for the row.
  const char* png;
};

TEST_F(SelfTestsStation, AudioMeasuresThroughTheInterfaceAndSwitchesItOffAgain) {
  // The same levels are judged by the interface: 60, 70 and 80 suit the handset but are too low
  // for hands-free, while 90, 120 and 120 are the reverse. The levels are shown in either case.
  const MeasureRow rows[] = {
      {"handset, in its range", kHandset, {60, 70, 80}, "Received level     60    70    80", "", nullptr},
      {"hands-free, too low for it", kHandsFree, {60, 70, 80}, "Received level     60    70    80", "OUT OF RANGE",
       nullptr},
      {"handset, too high for it", kHandset, {90, 120, 120}, "Received level     90   120   120", "OUT OF RANGE",
       "rp258en_audio.png"},
      {"hands-free, in its range", kHandsFree, {90, 120, 120}, "Received level     90   120   120", "", nullptr},
  };
  HWND frame = started();
  for (const MeasureRow& r : rows) {
    // The levels are set before the click, because the measurement is over when the click returns.
    phone()->audio = r.levels;
    std::string table, range;
    UINT interface_off = 0, loop_off = 0;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.click(r.button);
      table = d.text(kMeasurement);
      range = d.text(kRange);
      // No other button is clicked, so the interface and the loop must have been switched off by
      // the measurement itself.
      interface_off = d.checked(kInterfaceOff);
      loop_off = d.checked(kLoopOff);
      if (r.png) d.png(shot(r.png));
      d.click(IDCANCEL);
    });
    command(frame, ID_AUDIO);
    EXPECT_EQ(table, std::string("Frequency/Hz      300  1000  3000\r\n") + r.line) << r.what;
    EXPECT_EQ(range, r.range) << r.what;
    EXPECT_EQ(interface_off, BST_CHECKED) << r.what;
    EXPECT_EQ(loop_off, BST_CHECKED) << r.what;
  }
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

// A measurement takes seconds: the chosen interface shows selected (the
// radio and the dialog painted) before its first request goes to the phone.
TEST_F(SelfTestsStation, AudioShowsTheChosenInterfaceBeforeMeasuring) {
  HWND frame = started();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    for (int radio : {kHandset, kHandsFree}) {
      // The request counter is handed over as a function, so the driver can tell the moment it
      // grows and check that the radio was already selected by then.
      EXPECT_TRUE(d.click_shows_checked_before(radio, [] { return phone()->requests.size(); })) << radio;
    }
    d.click(IDCANCEL);
  });
  command(frame, ID_AUDIO);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

// A phone of the second hardware project runs the same dialogs over its
// own classes: the MCU self tests end through its engine's local mode.
class Kp270SelfTestsStation : public SelfTestsStation {
 protected:
  // The line's arguments select the project, so the inherited helpers work on this phone without a
  // change.
  const char* line() const override { return "sim:rp258entest,mark=RPA-5,project=270"; }
};

TEST_F(Kp270SelfTestsStation, McuSelfTestsAndAudioRunOnTheKp270Classes) {
  HWND frame = started();
  // One test is marked as not executed, so that "Passed" after the run can only come from the run.
  phone()->results[3] = 255;
  std::string run_line;
  choose_type("Run Self-test in minimum mode");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    select_lines(d, {2});
    d.click(kRun);
    run_line = d.item_text(kList, 2);
    d.click(IDCANCEL);
  });
  // The count is taken before the command, so the one restart expected below belongs to the self
  // tests and their closing.
  const int restarts = phone()->restarts;
  command(frame, ID_SELF_TESTS);
  EXPECT_EQ(run_line, "3 ROM BUS Test..........................(p): Passed");
  EXPECT_EQ(phone()->minimum_mode, 1);
  EXPECT_EQ(phone()->restarts, restarts + 1);  // test mode off restarts the phone
  std::string table;
  phone()->audio = {60, 70, 80};
  // Audio is opened in the same station after the restart, which shows that the phone can be used
  // again once the self tests have closed.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(kHandset);
    table = d.text(kMeasurement);
    d.click(IDCANCEL);
  });
  command(frame, ID_AUDIO);
  EXPECT_EQ(table, "Frequency/Hz      300  1000  3000\r\nReceived level     60    70    80");
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

}  // namespace
