// The points where the fourth family's library differs from the second
// family's, run over both families' traits in one process: each row holds
// what RPAB34 and what RPAB67 must do, against a phone of the family's type.
#include "families_fixture.h"
#include "pci/family.h"
#include "pci/items.h"
#include "pci/pci.h"
#include "pcit/handlers.h"
#include "pcit/tuning.h"

#include <rpab34/main.h>
#include <rpab34/rf.h>
#include <rpab34/settings.h>
#include <rpab34/tests.h>
#include <rpab34/tune.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

RPAB_FAMILIES(Families);

TEST_P(Families, PhoneStateReplyOfNineOrTenBytes) {
  // A phone that sends a tenth byte all the same: the fourth family ignores it.
  phone.st.short_state_reply = false;
  phone.st.state_byte10 = 7;
  open('!');
  EXPECT_EQ(d().phone_state10, pick(7, 0));
  DWORD v = 0;
  EXPECT_EQ(rq_pci_item_read(316, &v), pick(0, 52));
  EXPECT_EQ(v, pick(7u, 0u));
  // The family's own phone answers with its own length.
  phone.st.short_state_reply = !phone.family().state_byte10;
  open(' ');
  EXPECT_EQ(d().variant, ' ');
}

TEST_P(Families, VariantByFeature) {
  const struct {
    char variant;
    bool second, fourth;  // has the extended features
  } rows[] = {{' ', false, false}, {'!', true, true}, {')', false, false}, {'*', false, true}, {'+', false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("variant '") + row.variant + "'");
    const bool extended = pick(row.second, row.fourth);
    open(row.variant);
    EXPECT_EQ(rq_pci_tune_on(546, RQ_START_DATA) == 0, extended);
    rq_pci_tune_off(546, 8);
    DWORD v = 0;
    EXPECT_EQ(rq_pci_item_read(302, &v) == 0, extended);
    EXPECT_EQ(rq_pci_item_read(304, &v) == 0, extended);
    // LCD contrast 0 is a value for the fourth family only.
    EXPECT_EQ(rq_pci_tuning_value_set(457, 0) == 0, extended && fourth());
    EXPECT_EQ(rq_pci_tuning_value_set(457, 31) == 0, extended);
    d().first_battery_point = 100;
    d().second_battery_point = 200;
    WORD channel = 0, values[8] = {};
    ASSERT_EQ(rq_pcit_ad_calibration_values(d(), 540, &channel, values), 0);
    EXPECT_EQ(channel, extended ? 0xFF00 : 0x3F00);
    EXPECT_EQ(rq_pcit_variant_offset(row.variant), extended ? 62 : row.variant == ')' ? 30 : 85);
    // The antenna path goes with the RF settings of an extended phone only.
    const std::size_t mark = requests();
    C_RQPCIRF rf;
    EXPECT_TRUE(rf.SETDATATOPHONE());
    EXPECT_EQ(sent(131, mark), extended);
  }
}

// The receiver control: the variants without an AGC rule of their own
// ('*' and '+') send an AGC value of 0 with the stored gain flag; ')' sends
// the stored value.
TEST_P(Families, ReceiverControlByVariant) {
  const struct {
    char variant;
    short agc;
  } rows[] = {{' ', -20}, {'!', -20}, {')', -20}, {'*', 0}, {'+', 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("variant '") + row.variant + "'");
    open(row.variant);
    ASSERT_EQ(rq_pci_continuous_mode_set(62, 3, RQ_OFF), 0);
    ASSERT_EQ(rq_pci_receiver_control(262, 0), 0);
    EXPECT_EQ(phone.st.rx_gain, 1);
    ASSERT_EQ(rq_pci_receiver_control(258, -20), 0);
    EXPECT_EQ(short(phone.st.agc), row.agc);
    EXPECT_EQ(phone.st.rx_gain, 1);
  }
}

TEST_P(Families, TopTxLevelByFlagAndBand) {
  const struct {
    BYTE band, flag;
    WORD second, fourth;
  } rows[] = {{8, 0, 15, 15}, {8, 1, 19, 19}, {8, 2, 15, 19}, {9, 0, 10, 10}, {9, 1, 15, 15}, {9, 2, 15, 15}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "band " << int(row.band) << " flag " << int(row.flag));
    open('!', row.band, row.flag);
    EXPECT_EQ(rq_pci_top_tx_level(d()), pick(row.second, row.fourth));
    EXPECT_EQ(d().power_level, pick(row.second, row.fourth));  // the RF defaults start there
    EXPECT_EQ(rq_pci_first_tx_level(d()), row.band == 9 ? 0 : 5);
  }
  // The high-power flag is the second family's alone.
  open('!', 8, 0);
  EXPECT_EQ(rq_pci_audio_setting(317, 1), pick(0, 52));
  EXPECT_EQ(rq_pci_top_tx_level(d()), pick(19, 15));
}

TEST_P(Families, DefaultTxPowerTable) {
  const struct {
    BYTE band;
    int level;
    float second, fourth;
  } rows[] = {
      {8, 0, 0.40838623046875f, 0.61846923828125f},  {8, 5, 0.40838623046875f, 0.61846923828125f},
      {8, 6, 0.35943603515625f, 0.55450439453125f},  {8, 14, 0.15264892578125f, 0.30230712890625f},
      {8, 15, 0.14361572265625f, 0.28582763671875f}, {8, 19, 0.14361572265625f, 0.28582763671875f},
      {9, 0, 0.43701171875f, 0.46185302734375f},     {9, 4, 0.253173828125f, 0.46185302734375f},
      {9, 5, 0.22222900390625f, 0.38983154296875f},  {9, 14, 0.13330078125f, 0.124755859375f},
      {9, 15, 0.13330078125f, 0.11395263671875f},    {9, 19, 0.13330078125f, 0.11395263671875f},
  };
  for (const auto& row : rows) {
    open(' ', row.band);
    EXPECT_EQ(d().tx_power[row.level], pick(row.second, row.fourth)) << int(row.band) << " " << row.level;
    EXPECT_EQ(d().base_tx_power, 0.151f);
    EXPECT_EQ(d().second_reference, 0.166f);
  }
}

TEST_P(Families, AudioAndFactoryItems) {
  const struct {
    const char* name;
    char variant;
    std::function<WORD()> call;
    WORD second, fourth;
  } rows[] = {
      {"audio 301", ' ', [] { return rq_pci_audio_setting(301, 1); }, 0, 0},
      {"audio 317 on '!'", '!', [] { return rq_pci_audio_setting(317, 1); }, 0, 52},
      {"audio 318 on ' '", ' ', [] { return rq_pci_audio_setting(318, 1); }, 0, 52},
      {"audio 318 on ')'", ')', [] { return rq_pci_audio_setting(318, 0); }, 0, 52},
      {"factory 263", ' ', [] { return rq_pci_factory_set(263); }, 0, 0},
      {"factory 264", ' ', [] { return rq_pci_factory_set(264); }, 0, 52},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(row.variant);
    phone.st.param_writes.clear();
    const std::size_t mark = requests();
    const WORD expected = pick(row.second, row.fourth);
    EXPECT_EQ(row.call(), expected);
    if (expected != 0) EXPECT_EQ(requests(), mark);  // refused before anything is sent
  }
  // Audio 301 switches the second path in the second family only.
  open(' ');
  phone.st.param_writes.clear();
  ASSERT_EQ(rq_pci_audio_setting(301, 1), 0);
  EXPECT_EQ(phone.st.param_writes.count(5), 1u);
  EXPECT_EQ(phone.st.param_writes.count(17), pick(1u, 0u));
}

TEST_P(Families, BatteryCalibration) {
  open(' ');
  phone.st.ad[2] = 30;  // a battery in range
  phone.st.ad[0] = 600;
  phone.st.ad[6] = 800;
  C_RQPCIADBAT bat;
  ASSERT_TRUE(bat.SETTUNEON());
  // The fourth family measures its one point as the tuning starts.
  EXPECT_EQ(d().first_battery_point, pick(0, 600));
  float v = 0;
  EXPECT_EQ(rq_pci_tuning_value_get(454, &v), pick(0, 52));
  if (!fourth()) {
    phone.st.ad[0] = 500;  // below the first point
    ASSERT_EQ(rq_pci_tuning_value_get(453, &v), 0);
    phone.st.ad[0] = 400;
    ASSERT_EQ(rq_pci_tuning_value_get(454, &v), 0);
  }
  // The end writes without the order check in the fourth family.
  EXPECT_EQ(rq_pci_tune_off(518, RQ_END_WRITE), pick(52, 0));
  if (fourth()) {
    EXPECT_EQ(phone.st.ad_calibration[0x2100], (std::vector<WORD>{600, 0, 0, 0, 0, 800, 0, 0}));
  } else {
    EXPECT_TRUE(phone.st.ad_calibration.empty());
  }
  // A battery out of range stops the start in both.
  phone.st.ad[2] = 51;
  C_RQPCIADBAT out;
  EXPECT_FALSE(out.SETTUNEON());
  EXPECT_EQ(out.GETSTATUS(), 1000);
}

TEST_P(Families, SelfTestRuns) {
  const struct {
    const char* name;
    char variant;
    BYTE extended;
    WORD entry;
    Bytes second, fourth;  // the bit map sent; empty: nothing
  } rows[] = {
      {"test 5", ' ', 0, 3, {}, {0x20, 0, 0, 0, 0}},
      {"test 3 on an extended phone", '!', 1, 1, {}, {0x08, 0, 0, 0, 0}},
      {"test 12 on an extended phone", '!', 1, 4, {}, {0, 0x10, 0, 0, 0}},
      {"test 4", ' ', 0, 2, {0x10, 0, 0, 0, 0}, {0x10, 0, 0, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(row.variant, 8, row.extended);
    phone.st.self_test_runs.clear();
    C_RQPCIST st;
    const Bytes& map = pick(row.second, row.fourth);
    EXPECT_TRUE(st.RUN(row.entry));
    if (map.empty()) {
      EXPECT_TRUE(phone.st.self_test_runs.empty());
    } else {
      ASSERT_EQ(phone.st.self_test_runs.size(), 1u);
      EXPECT_EQ(phone.st.self_test_runs[0], map);
    }
  }
  // Run-all leaves test 12 out on an extended phone of the second family only.
  open('!', 8, 1);
  phone.st.self_test_runs.clear();
  C_RQPCIST st;
  ASSERT_TRUE(st.RUNALL());
  ASSERT_EQ(phone.st.self_test_runs.size(), 1u);
  EXPECT_EQ(phone.st.self_test_runs[0], pick(Bytes{0xD6, 0xA3, 0, 0, 0}, Bytes{0xD6, 0xB3, 0, 0, 0}));
}

TEST_P(Families, ServiceNumbers) {
  open();
  phone.st.profile[1] = 0x02;
  phone.st.memory_items[{10, 0}] = {"Emergency", "112"};
  phone.st.memory_items[{10, 1}] = {"Service desk number", "1234"};
  phone.st.memory_items[{10, 2}] = {"", "9"};
  C_RQPCISERVICENUMBERS numbers;
  ASSERT_TRUE(numbers.GETDATAFROMPHONE());
  EXPECT_EQ(requests_of(109).size(), 3u);
  EXPECT_STREQ(numbers.m_aszName[0], pick("Emergency", ""));
  EXPECT_STREQ(numbers.m_aszName[1], pick("Service desk num", ""));
  EXPECT_STREQ(numbers.m_aszNumber[0], "112");
  EXPECT_STREQ(numbers.m_aszNumber[1], "123");
  EXPECT_STREQ(numbers.m_aszNumber[2], "9");
  std::strcpy(numbers.m_aszName[2], "Voice mail");
  std::strcpy(numbers.m_aszNumber[2], "999");
  ASSERT_TRUE(numbers.SETDATATOPHONE());
  EXPECT_EQ(phone.st.memory_items[std::make_pair(BYTE(10), BYTE(2))],
            std::make_pair(std::string(pick("Voice mail", "")), std::string("999")));
}

// Normal mode through the frame: the fourth family reads no phone settings
// block, and its main object answers the project of a '*' phone.
TEST_P(Families, NormalMode) {
  phone.st.variant = '*';
  rpab34::module_init(nullptr);
  C_RQPCIMAIN main;
  ASSERT_NE(CREATEFNHANDLER(nullptr, nullptr), nullptr);
  const std::size_t mark = requests();
  EXPECT_TRUE(main.SETNORMALMODETOPHONE());
  EXPECT_EQ(sent(145, mark), !fourth());
  EXPECT_EQ(main.GETPROJECT(), 42);
  EXPECT_EQ(rq_phone_data->channel, 60);
  EXPECT_EQ(DESTROYFNHANDLER(), 1);
  rpab34::module_exit();
}

TEST_P(Families, ProductProfileOptionsAndUserMenus) {
  const struct {
    BYTE band, extended;
    WORD second, fourth;
  } rows[] = {{8, 0, 8, 8}, {8, 1, 9, 8}, {9, 0, 9, 8}, {9, 2, 9, 8}};
  for (const auto& row : rows) {
    open('!', row.band, row.extended);
    C_QPCIPPS pps;
    EXPECT_EQ(pps.m_nOptions, pick(row.second, row.fourth)) << int(row.band) << " " << int(row.extended);
    EXPECT_EQ(pps.m_pnMasks[6], 0x700);
    EXPECT_EQ(pps.m_pnMasks[7], 0x800);
  }
  C_RQPCIUSER user;
  EXPECT_EQ(user.m_nMenuLast, pick(38, 34));
}

}  // namespace
