// The frame's decisions: the menu per phone type and self-test result, and
// the RF values local mode takes from VARDO.INI, tested against a fake RF
// object's limits (GSM channels 1 to 124, power levels 5 to 15, PCN 0 to
// 10, base 16, test 17).
#include "frame.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct MenuRow {
  WORD type;
  bool self_tests_ok;
  WORD menu;
};

// Types 6 and 1 appear with both self-test results: the result changes the menu of type 6 but not
// that of type 1. Types 0 and 11 lie on either side of the other types listed and get the unknown
// menu.
TEST(Rp258enMenu, FollowsThePhoneTypeAndTheSelfTests) {
  const MenuRow rows[] = {
      {2, true, IDR_MENU_FULL},         {5, true, IDR_MENU_FULL},
      {7, true, IDR_MENU_FULL},         {10, true, IDR_MENU_FULL},
      {8, false, IDR_MENU_NO_TUNING},   {3, false, IDR_MENU_NO_TUNING},
      {6, true, IDR_MENU_TYPE6},        {6, false, IDR_MENU_TYPE6_FAILED},
      {1, true, IDR_MENU_UNKNOWN},      {1, false, IDR_MENU_UNKNOWN},
      {0, true, IDR_MENU_UNKNOWN},      {11, true, IDR_MENU_UNKNOWN},
  };
  for (const MenuRow& r : rows)
    EXPECT_EQ(rp258en::menu_for(r.type, r.self_tests_ok), r.menu) << r.type << " " << r.self_tests_ok;
}

// Band 1 is the GSM case and band 2 the PCN one. The start values checked here are the fallbacks
// that the range tests below expect for channels and power levels.
TEST(Rp258enRf, SectionAndStartFollowTheBand) {
  EXPECT_EQ(rp258en::rf_section("RPA-8"), "RPA-8RF");
  EXPECT_EQ(rp258en::rf_start(1).channel, 60);
  EXPECT_EQ(rp258en::rf_start(1).power_level, 15);
  EXPECT_EQ(rp258en::rf_start(2).channel, 698);
  EXPECT_EQ(rp258en::rf_start(2).power_level, 10);
}

// The RF object's limits and what its setters were given.
class FakeRf : public C_WPCIRF {
 public:
  // `test`: the test level; a KP270 phone's is its base level, 16.
  explicit FakeRf(bool gsm, WORD test = 17) : gsm_(gsm), test_(test) {}
  WORD GETCHANNELMIN() override { return gsm_ ? 1 : 512; }
  WORD GETCHANNELMAX() override { return gsm_ ? 124 : 885; }
  short GETAFCVALUEMIN() override { return -1024; }
  short GETAFCVALUEMAX() override { return 1023; }
  // The current values, 7 here, 30 for AGC and 1 for the data type, lie inside their ranges and
  // differ from every stored value the tables try. When one of them comes out, the loader must
  // have fallen back to the getter.
  short GETAFCVALUE() override { return 7; }
  WORD GETAGCDBVALUEMIN() override { return 0; }
  WORD GETAGCDBVALUEMAX() override { return 57; }
  WORD GETAGCDBVALUE() override { return 30; }
  WORD GETTXDATATYPE() override { return 1; }
  WORD GETTXPOWERLEVELMIN() override { return gsm_ ? 5 : 0; }
  WORD GETTXPOWERLEVELMAX() override { return gsm_ ? 15 : 10; }
  // Base and test level lie above both bands' ranges, so a row that takes 16 or 17 shows that
  // these levels are accepted in addition to the range.
  WORD GETTXPOWERLEVELBASE() override { return 16; }
  WORD GETTXPOWERLEVELTEST() override { return test_; }
  // Each setter records its value under the profile key it belongs to, so a row can look up its
  // result by the same key. A setter that is not called leaves no entry, which makes the map's
  // size the number of different setters used.
  WORD SETCHANNEL(WORD v) override { return set["Channel"] = v; }
  WORD SETCONTMODECHANNEL(WORD v) override { return set["ContModeChannel"] = v; }
  WORD SETMONITORINGCHANNEL(WORD v) override { return set["MonitoringChannel"] = v; }
  // AFC is the signed one among the setters; the map holds int, so -1000 is kept as it is.
  short SETAFCVALUE(short v) override { return static_cast<short>(set["AFC"] = v); }
  WORD SETAGCDBVALUE(WORD v) override { return set["AGC"] = v; }
  WORD SETTXDATATYPE(WORD v) override { return set["DataType"] = v; }
  WORD SETTXPOWERLEVEL(WORD v) override { return set["PowerLevel"] = v; }
  std::map<std::string, int> set;

 private:
  bool gsm_;
  WORD test_;
};

struct RfRow {
  const char* what;
  bool gsm;
  const char* key;
  const char* value;  // null: the key is missing
  int taken;
};

// The values the RF object was given when the profile holds only the row's key.
std::map<std::string, int> load_row(const RfRow& r, const rp258en::RfMissing& missing = {}, WORD test = 17,
                                    bool afc = true) {
  FakeRf rf(r.gsm, test);
  // Stands in for the profile: only the row's own key has a value, and every other key gives back
  // the default the loader asked with.
  const auto read = [&](const char* key, short def) -> short {
    // The value passes through short, so "-1" turns into 65535 once it is taken as a WORD, and is
    // then above any channel or level limit.
    if (r.value && std::string(key) == r.key) return static_cast<short>(std::stoi(r.value));
    return def;
  };
  // The band number must agree with the gsm flag given to the fake, or the start values would lie
  // outside its limits.
  rp258en::load_rf_defaults(rf, rp258en::rf_start(r.gsm ? 1 : 2), read, missing, afc);
  return rf.set;
}

// Two kinds of fallback are told apart. Channels and levels go back to the band's start values:
// channel 5000 is past 124 and gives 60. AFC, AGC and data type keep what the RF object has: AFC
// -2000 is below -1024 and gives 7.
TEST(Rp258enRf, EachValueIsTestedAndReplacedWhenOutOfRange) {
  const RfRow rows[] = {
      {"channel in range", true, "Channel", "100", 100},
      {"channel past the band", true, "Channel", "5000", 60},
      {"channel below the band", true, "Channel", "0", 60},
      {"negative channel (unsigned test)", true, "Channel", "-1", 60},
      {"missing channel", false, "Channel", nullptr, 698},
      {"continuous-mode channel on PCN", false, "ContModeChannel", "600", 600},
      {"monitoring channel outside PCN", false, "MonitoringChannel", "124", 698},
      {"AFC in range (signed)", true, "AFC", "-1000", -1000},
      {"AFC below the range keeps the current", true, "AFC", "-2000", 7},
      {"missing AFC keeps the current", true, "AFC", nullptr, 7},
      {"AGC at its top", true, "AGC", "57", 57},
      {"AGC past its top keeps the current", true, "AGC", "58", 30},
      {"data type 2", true, "DataType", "2", 2},
      {"data type 3 keeps the current", true, "DataType", "3", 1},
      {"power level in range", true, "PowerLevel", "12", 12},
      {"the base level", true, "PowerLevel", "16", 16},
      {"the test level", true, "PowerLevel", "17", 17},
      {"PCN level past 10", false, "PowerLevel", "12", 10},
      {"GSM level below 5", true, "PowerLevel", "4", 15},
      {"missing level on PCN", false, "PowerLevel", nullptr, 10},
      // Each key's default when it is missing.
      {"missing channel on GSM", true, "Channel", nullptr, 60},
      {"missing continuous-mode channel", true, "ContModeChannel", nullptr, 60},
      {"missing monitoring channel on PCN", false, "MonitoringChannel", nullptr, 698},
      {"missing AGC keeps the current", true, "AGC", nullptr, 30},
      {"missing data type keeps the current", true, "DataType", nullptr, 1},
      {"missing level on GSM", true, "PowerLevel", nullptr, 15},
      // Each range at its ends and one beyond.
      {"channel at the band's start", true, "Channel", "1", 1},
      {"channel at the band's end", true, "Channel", "124", 124},
      {"channel one past the band's end", true, "Channel", "125", 60},
      {"PCN channel at the band's start", false, "ContModeChannel", "512", 512},
      {"PCN channel one below the band", false, "ContModeChannel", "511", 698},
      {"PCN channel at the band's end", false, "MonitoringChannel", "885", 885},
      {"PCN channel one past the band", false, "MonitoringChannel", "886", 698},
      {"AFC at its bottom", true, "AFC", "-1024", -1024},
      {"AFC one below its bottom keeps the current", true, "AFC", "-1025", 7},
      {"AFC at its top", true, "AFC", "1023", 1023},
      {"AFC one past its top keeps the current", true, "AFC", "1024", 7},
      {"AGC at its bottom", true, "AGC", "0", 0},
      {"data type 0", true, "DataType", "0", 0},
      {"GSM level at its bottom", true, "PowerLevel", "5", 5},
      {"PCN level at its bottom", false, "PowerLevel", "0", 0},
  };
  for (const RfRow& r : rows) {
    std::map<std::string, int> set = load_row(r);
    // All seven values are set even though at most one is stored. This check has to come before
    // the lookup below, because operator[] adds an absent key as 0, which would satisfy the rows
    // that expect 0.
    EXPECT_EQ(set.size(), 7u) << r.what;
    EXPECT_EQ(set[r.key], r.taken) << r.what;
  }
}

// A KP270 phone's Quick Testing: no AFC key is read or set, and its test
// level (the base level too) is taken even outside the range.
TEST(Rp258enRf, WithoutAfcAndWithTheBaseLevelAsTestLevel) {
  // The test level is 16 here, so level 17, taken in the table above, now falls back to 15 on GSM
  // and 10 on PCN.
  const RfRow rows[] = {
      {"missing level on GSM", true, "PowerLevel", nullptr, 15},
      {"missing level on PCN", false, "PowerLevel", nullptr, 10},
      {"a level in range", true, "PowerLevel", "7", 7},
      {"the lowest", true, "PowerLevel", "5", 5},
      {"the highest", true, "PowerLevel", "15", 15},
      {"the test level", true, "PowerLevel", "16", 16},
      {"past the test level on GSM", true, "PowerLevel", "17", 15},
      {"past the test level on PCN", false, "PowerLevel", "17", 10},
      {"below the range", true, "PowerLevel", "4", 15},
      {"negative", true, "PowerLevel", "-1", 15},
      {"a stored AFC is not read", true, "AFC", "-5", -1},
  };
  for (const RfRow& r : rows) {
    const std::map<std::string, int> set = load_row(r, rp258en::kQuickTestingMissing, 16, false);
    // Six rather than seven, as the AFC setter must not be called.
    EXPECT_EQ(set.size(), 6u) << r.what;
    // The map is const, so an absent key is shown as -1 instead of being added. An AFC that was
    // read would show -5, and one that was kept would show 7.
    EXPECT_EQ(set.contains(r.key) ? set.at(r.key) : -1, r.taken) << r.what;
  }
}

// Quick Testing's Get Defaults reads the same keys; a missing AFC gives 0
// and a missing AGC 81, each still tested against the RF object's range.
TEST(Rp258enRf, QuickTestingTakesItsOwnValuesForMissingKeys) {
  // With these missing values an absent AFC is set to 0, which is in range, where the earlier
  // table expects the current 7. An absent AGC becomes 81, which is above the fake's 57, so the
  // current 30 is taken.
  const RfRow rows[] = {
      {"missing AFC gives 0", true, "AFC", nullptr, 0},
      {"stored AFC", true, "AFC", "-5", -5},
      {"AFC out of range keeps the current", true, "AFC", "1024", 7},
      {"missing AGC gives 81, past this range: the current", true, "AGC", nullptr, 30},
      {"stored AGC", true, "AGC", "27", 27},
      {"the test level is kept", true, "PowerLevel", "17", 17},
      {"level 20 falls back to GSM's 15", true, "PowerLevel", "20", 15},
      {"missing channel on GSM", true, "Channel", nullptr, 60},
  };
  for (const RfRow& r : rows) EXPECT_EQ(load_row(r, rp258en::kQuickTestingMissing)[r.key], r.taken) << r.what;
}

// One set of stored defaults and the values expected from it. Keys count monitoring channels from
// 1 and the array from 0, so MonChannel4 ends up in monitoring[3].
struct CallSimRow {
  const char* what;
  bool gsm;
  std::map<std::string, short> stored;
  WORD channel;
  WORD monitoring[6];
  WORD level;
};

// Monitoring channels default to the start channel plus 1 to 6. A bad one is replaced alone:
// MonChannel3 at 500 is past 124 and gives 63, while MonChannel4 keeps its 100. The last row shows
// that these defaults follow the band's start, not the channel taken: with Channel at 124 they are
// still 61 to 66. Its level 18 is past the test level 17 and gives 15.
TEST(Rp258enCallSim, StoredDefaultsAreTestedOneByOne) {
  const CallSimRow rows[] = {
      {"GSM, nothing stored", true, {}, 60, {61, 62, 63, 64, 65, 66}, 15},
      {"PCN, nothing stored", false, {}, 698, {699, 700, 701, 702, 703, 704}, 10},
      {"one monitoring channel out of range", true, {{"MonChannel3", 500}, {"MonChannel4", 100}}, 60,
       {61, 62, 63, 100, 65, 66}, 15},
      {"the test level is kept", true, {{"PowerLevel", 17}}, 60, {61, 62, 63, 64, 65, 66}, 17},
      {"a level past the range", true, {{"PowerLevel", 18}, {"Channel", 124}}, 124, {61, 62, 63, 64, 65, 66}, 15},
  };
  for (const CallSimRow& r : rows) {
    FakeRf rf(r.gsm);
    const auto read = [&](const char* key, short def) -> short {
      // Uses find because the row is const and operator[] would have to insert.
      const auto it = r.stored.find(key);
      return it == r.stored.end() ? def : it->second;
    };
    const rp258en::CallSimValues v = rp258en::load_call_sim_defaults(rf, rp258en::rf_start(r.gsm ? 1 : 2), read);
    EXPECT_EQ(v.channel, r.channel) << r.what;
    // The index goes into the message, so a failure names the channel as well as the row.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(v.monitoring[k], r.monitoring[k]) << r.what << " " << k;
    EXPECT_EQ(v.power_level, r.level) << r.what;
  }
}

}  // namespace
