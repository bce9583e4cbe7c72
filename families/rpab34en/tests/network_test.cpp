// The network settings: the NSPS time ranges and key controls apart from the
// dialog, and the dialog in the running station against the simulated phone.
#include "network_lines.h"
#include "resource.h"
#include "station_fixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace {

// Checks the rules for times and key controls as plain functions, then drives the settings dialog
// through the station's menu. For a dialog test the phone's values, the script and the answers to
// message boxes are set up before the menu command, because the script and boxes run while that
// command is being handled. Afterwards the test looks at the boxes shown, the phone's stored state
// and its log of sub-commands.
TEST(NetworkValues, TheMaximumIs1To255AndTheMinimumBelowIt) {
  struct Row {
    unsigned min_time, max_time;
    bool valid;
  };
  const Row rows[] = {
      {0, 1, true},    {0, 255, true}, {254, 255, true}, {0, 0, false},
      {0, 256, false}, {5, 5, false},  {6, 5, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(rpab34en::valid_nsps_times(r.min_time, r.max_time), r.valid) << r.min_time << " " << r.max_time;
}

// 260 gives index 0 and 263 gives 3; the neighbours just outside, 259 and 264, and a plain 0 give
// -1, meaning no entry in the list.
TEST(NetworkValues, KeyControlsAre260AndTheListIndex) {
  struct Row {
    WORD control;
    int index;
  };
  const Row rows[] = {{260, 0}, {263, 3}, {264, -1}, {259, -1}, {0, -1}};
  for (const Row& r : rows) EXPECT_EQ(rpab34en::control_index(r.control), r.index) << r.control;
}

constexpr int kMinTime = 1089, kMaxTime = 1090, kControl = 1091, kName = 1014, kCountry = 1092, kNet = 1093;
constexpr int kBriskSave = 1145, kBriskLoad = 1146;
// Sub-command numbers as they appear in the phone's log; the tests use them to refuse one read or
// to show that no write was sent.
constexpr BYTE kNetworkRead = 136, kNetworkWrite = 137, kOperatorWrite = 139, kOperatorRead = 140;

class NetworkStation : public FilesStation {
 protected:
  // Looks in the log and not at the stored values, since a write of unchanged values would leave
  // the phone looking untouched.
  bool requested(BYTE sub) const {
    const auto subs = phone->subcommands();
    return std::find(subs.begin(), subs.end(), sub) != subs.end();
  }
  // The dialog's script, then the answers to `boxes` messages it shows.
  void run(std::size_t boxes, const std::function<void(vtest::DialogDriver&)>& script) {
    HWND frame = start();
    ASSERT_TRUE(app_->IsPhoneLoaded());
    // Minimum, maximum and key control come first in these four bytes. They must be in place
    // before the menu command, as the dialog reads them when it opens.
    phone->st.network = {5, 30, 'b', 0};
    ui_.on_dialog(script);
    for (std::size_t i = 0; i < boxes; ++i) ui_.answer_box(IDOK);
    ASSERT_TRUE(vtest::choose_menu(frame, ID_NETWORK_SETTINGS));
  }
};

TEST_F(NetworkStation, ShowsThePhonesValues) {
  run(0, [&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Network Settings");
    EXPECT_EQ(d.text(kMinTime), "5");
    EXPECT_EQ(d.text(kMaxTime), "30");
    ASSERT_EQ(d.count(kControl), 4);
    EXPECT_EQ(d.item_text(kControl, 3), "Feature Disabled");
    EXPECT_EQ(d.selection(kControl), 1) << "'b' is the second control";
    EXPECT_FALSE(d.text(kCountry).empty());
    EXPECT_FALSE(d.enabled(kBriskSave)) << "only revision 1 keeps Brisk Messages";
    EXPECT_FALSE(d.enabled(kBriskLoad));
    EXPECT_TRUE(d.png(shot("rpab34en_network_settings.png")));
    d.click(IDCANCEL);
  });
  // No box is expected here, so any that appeared fails the test with its own text as the reason.
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  EXPECT_FALSE(requested(kNetworkWrite));
}

// All three tries run in one dialog: a refused OK leaves it open, hence the Cancel at the end. The
// maximum is checked against 1 to 255, then the minimum against the maximum less one, so 30 with
// 30 names 29 as the limit.
TEST_F(NetworkStation, RefusesTimesOutOfRange) {
  struct Row {
    const char* min_time;
    const char* max_time;
    const char* message;
  };
  const Row rows[] = {
      {"0", "0", "Please enter an integer between 1 and 255."},
      {"0", "256", "Please enter an integer between 1 and 255."},
      {"30", "30", "Please enter an integer between 0 and 29."},
  };
  run(std::size(rows), [&](vtest::DialogDriver& d) {
    for (const Row& r : rows) {
      d.type(kMinTime, r.min_time);
      d.type(kMaxTime, r.max_time);
      d.click(IDOK);
    }
    d.click(IDCANCEL);
  });
  ASSERT_EQ(ui_.boxes().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(ui_.boxes()[i].text, rows[i].message) << i;
  EXPECT_FALSE(requested(kNetworkWrite));
}

TEST_F(NetworkStation, TheNameTakesNoMoreThanThePhoneHolds) {
  run(0, [&](vtest::DialogDriver& d) {
    d.type(kName, "ABCDEFGHIJK");
    EXPECT_EQ(d.text(kName), "ABCDEFGH") << "eight characters on a project-32 phone";
    d.click(IDCANCEL);
  });
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

// OK after a good read writes what the technician typed and closes; the
// phone then holds it.
TEST_F(NetworkStation, OkWritesTheValuesAndCloses) {
  run(0, [&](vtest::DialogDriver& d) {
    d.type(kMinTime, "10");
    d.type(kMaxTime, "40");
    // Index 3 is stored as 'd': the phone keeps a letter counted from 'a', as 'b' was index 1.
    d.choose(kControl, 3);
    d.type(kName, "HOME");
    d.type(kCountry, "358");
    d.type(kNet, "5");
    d.click(IDOK);
  });
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  EXPECT_EQ(phone->st.network, (std::array<BYTE, 4>{10, 40, 'd', 0}));
  // The digits are packed in swapped pairs: 358 gives 0x53 for the first two and 0xF8 for the last
  // digit with a filler F. Network code 5 counts as 05 and becomes 0x50.
  EXPECT_EQ(phone->st.operator_country, 0x53F8);
  EXPECT_EQ(phone->st.operator_network, 0x50);
  EXPECT_EQ(phone->st.operator_name, "HOME");
}

// Codes beyond the phone's digits: the country code's edit takes three
// characters; a network code of 100 is refused before anything is written.
TEST_F(NetworkStation, CodesBeyondThePhonesDigitsAreNotWritten) {
  // Copied out in the script because the dialog is gone by the time the checks run.
  std::string country;
  run(1, [&](vtest::DialogDriver& d) {
    d.type(kCountry, "1000");
    country = d.text(kCountry);
    d.type(kCountry, "358");
    d.type(kNet, "100");
    // A valid new minimum is typed as well, so finding the old 5 on the phone shows that the bad
    // network code held back the time settings too.
    d.type(kMinTime, "10");
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  EXPECT_EQ(country, "100");
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to send data to phone.", 0), 0u) << ui_.boxes()[0].text;
  EXPECT_FALSE(requested(kNetworkWrite));
  EXPECT_FALSE(requested(kOperatorWrite));
  EXPECT_EQ(phone->st.network, (std::array<BYTE, 4>{5, 30, 'b', 0}));
}

// A read that did not give every field leaves the dialog open, and OK puts
// nothing on the phone rather than the fields never read.
struct FailedRead {
  BYTE failing;  // the sub-command the phone refuses
  // False when the network read itself is refused; true when only the operator read fails, since
  // the times and key control are then already read.
  bool times_shown;
};
class NetworkFailedRead : public NetworkStation, public ::testing::WithParamInterface<FailedRead> {};

TEST_P(NetworkFailedRead, OkWritesNothingItDidNotRead) {
  const FailedRead r = GetParam();
  bool opened = false;
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.network = {5, 30, 'b', 0};
  // Set after the start and before the menu command, so that the refusal meets the dialog's own
  // read.
  phone->stay_silent(0, r.failing);
  ui_.answer_box(IDOK);  // the read's prompt
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    opened = true;
    EXPECT_EQ(d.text(kMaxTime) == "30", r.times_shown) << d.text(kMaxTime);
    EXPECT_EQ(d.selection(kControl) == 1, r.times_shown);
    EXPECT_EQ(d.text(kCountry), "") << "no operator read";
    EXPECT_TRUE(d.png(shot("rpab34en_network_settings_failed_read.png")));
    // The values typed here are all acceptable, which leaves the incomplete read as the reason for
    // the refused write.
    d.type(kMaxTime, "40");
    d.type(kCountry, "244");
    d.type(kNet, "5");
    d.choose(kControl, 0);
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDOK);  // the refused write
  ASSERT_TRUE(vtest::choose_menu(frame, ID_NETWORK_SETTINGS));
  EXPECT_TRUE(opened) << "the dialog stays open after a failed read";
  EXPECT_FALSE(requested(kNetworkWrite));
  EXPECT_FALSE(requested(kOperatorWrite));
  // One box for the read and one for the write, in that order; the second must begin with the send
  // failure.
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[1].text.rfind("Failed to send data to phone.", 0), 0u) << ui_.boxes()[1].text;
}

INSTANTIATE_TEST_SUITE_P(Reads, NetworkFailedRead,
                         ::testing::Values(FailedRead{kNetworkRead, false}, FailedRead{kOperatorRead, true}));

class RevisionOneNetworkStation : public NetworkStation {
 protected:
  // The arguments are set in the constructor, which runs before the fixture's setup and the start
  // of the station.
  RevisionOneNetworkStation() { line_args_ = ",revision=1"; }
};

TEST_F(RevisionOneNetworkStation, OffersTheBriskMessagesButtons) {
  run(0, [&](vtest::DialogDriver& d) {
    EXPECT_TRUE(d.enabled(kBriskSave));
    EXPECT_TRUE(d.enabled(kBriskLoad));
    d.click(IDCANCEL);
  });
}

}  // namespace
