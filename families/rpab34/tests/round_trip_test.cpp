// What the library writes to the phone, read back from the phone and
// compared with what was written, for both families built from these
// sources.
#include "families_fixture.h"
#include "pcit/handlers.h"
#include "pcit/tuning.h"

#include <rpab34/settings.h>

#include <cstring>

#include <cmath>
#include <vector>

namespace {

class RoundTrip : public Families {
 protected:
  std::vector<BYTE>& block(BYTE bank, BYTE number) { return phone.st.memory[{bank, number, 0}]; }
};
RPAB_FAMILIES(RoundTrip);

// The parameter of a TX power level (0 to 19, 20 the base).
WORD tx_parameter(int level) {
  if (level == 20) return 377;
  return WORD(level < 16 ? 293 + 3 * level : 447 + level - 16);
}

// The origin the DAC value of a level counts from: the base less the
// variant offset of ' '. The block's level words count from the base word's
// origin, which lies on the base word's grid of 1/1023.
float dac_origin(float base) { return base - 85.0f / 1023; }

// The TX power block as the phone holds it, read back through a start from
// bank 1, against the values that were written.
void expect_tx_power_read_back(const RQ_PHONE_DATA& written) {
  ASSERT_EQ(rq_pci_tune_on(515, RQ_START_BANK1), 0);
  const RQ_PHONE_DATA& back = *rq_phone_data;
  EXPECT_NEAR(back.base_tx_power, written.base_tx_power, 0.5 / 1023);
  for (int level = 0; level < 20; ++level)
    EXPECT_NEAR(back.tx_power[level], written.tx_power[level], 1.0 / 16384) << "level " << level;
}

TEST_P(RoundTrip, TxPowerWordsAtTheirLimits) {
  constexpr float kKeep = -1000;  // the top level left at its default
  const struct {
    const char* name;
    float base;
    float top;  // the top level's value: DAC origin + top / 16384
    WORD set, write;
  } rows[] = {
      {"top level at the DAC's origin", 0.151f, 0.25f, 0, 0},
      {"top level below the DAC's origin", 0.151f, -1.5f, 52, 0},
      {"top level below the base word's origin", 154.6f / 1023, 0.25f, 0, 52},
      {"base raised to 0.40: its origin above the top level", 0.40f, kKeep, 0, 52},
      {"base at the variant offset: word 0", 85.25f / 1023, kKeep, 0, 0},
      {"base below the variant offset: word -1", 84.4f / 1023, kKeep, 0, 52},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    open(' ');
    const int top = rq_pci_top_tx_level(d());
    const std::vector<BYTE> before(42, 0x5A);
    block(1, 0) = before;
    ASSERT_EQ(rq_pci_tune_on(515, RQ_START_DATA), 0);
    ASSERT_EQ(rq_pci_tuning_value_set(tx_parameter(20), row.base), 0);
    EXPECT_EQ(d().base_tx_power, row.base);
    if (row.top != kKeep) {
      const float kept = d().tx_power[top];
      const float value = dac_origin(row.base) + row.top / 16384;
      EXPECT_EQ(rq_pci_tuning_value_set(tx_parameter(top), value), row.set);
      EXPECT_EQ(d().tx_power[top], row.set ? kept : value);
    }
    EXPECT_EQ(rq_pci_tune_off(515, RQ_END_WRITE), row.write);
    if (row.write) {
      EXPECT_EQ(block(1, 0), before);
      continue;
    }
    const RQ_PHONE_DATA written = d();
    expect_tx_power_read_back(written);
  }
}

TEST_P(RoundTrip, ARefusedTxPowerStepKeepsTheLevel) {
  // A step that takes the top level below its origin is refused by the DAC:
  // the level keeps its value, nothing is sent, and the block written
  // afterwards holds that value (it once held 0xFFC9, 4.06 read back).
  open(' ');
  const int top = rq_pci_top_tx_level(d());
  ASSERT_EQ(rq_pci_tune_on(515, RQ_START_DATA), 0);
  const float low = dac_origin(d().base_tx_power) + 0.5f / 16384;
  ASSERT_EQ(rq_pci_tuning_value_set(tx_parameter(top), low), 0);
  ASSERT_EQ(rq_pci_tuning_value_set(tx_parameter(20), d().base_tx_power), 0);  // the base level current
  const std::size_t mark = requests();
  EXPECT_EQ(rq_pci_tuning_change(tx_parameter(top), -1), 52);
  EXPECT_EQ(d().tx_power[top], low);
  EXPECT_EQ(d().power_level, 20);
  EXPECT_EQ(requests(), mark);
  ASSERT_EQ(rq_pci_tune_off(515, RQ_END_WRITE), 0);
  const RQ_PHONE_DATA written = d();
  expect_tx_power_read_back(written);
}

}  // namespace

namespace {

// ---- Tunings and calibrations, on both bands ---------------------------------

// A tuning block of bank 1 read back through the library's memory read.
std::vector<BYTE> read_back(BYTE block, BYTE length) {
  std::vector<BYTE> out(length);
  EXPECT_EQ(rq_msg_loc_memory_read(1, block, 0, length, out.data(), nullptr), 0);
  return out;
}
short word_at(const std::vector<BYTE>& b, int i) { return short(b[2 * i] << 8 | b[2 * i + 1]); }

TEST_P(RoundTrip, TuningsWrittenAndReadBackOnBothBands) {
  for (BYTE band : {BYTE(8), BYTE(9)}) {
    SCOPED_TRACE(band == 8 ? "GSM" : "PCN");
    open('!', band);

    // TX power: a table falling level by level.
    ASSERT_EQ(rq_pci_tune_on(515, RQ_START_DATA), 0);
    for (int level = 0; level < 20; ++level) d().tx_power[level] = 0.6f * std::pow(0.92f, float(level));
    ASSERT_EQ(rq_pci_tune_off(515, RQ_END_WRITE), 0);
    const RQ_PHONE_DATA tx = d();
    expect_tx_power_read_back(tx);

    // TX I/Q: amplitude, phase and both offsets at their limits.
    ASSERT_EQ(rq_pci_tune_on(514, RQ_START_DATA), 0);
    d().iq_amplitude = -7;
    d().iq_phase = 9;
    d().iq_offset_a = -16;
    d().iq_offset_b = 15;
    ASSERT_EQ(rq_pci_tune_off(514, RQ_END_WRITE), 0);
    const RQ_PHONE_DATA iq = d();
    d().iq_amplitude = d().iq_phase = d().iq_offset_a = d().iq_offset_b = 0;
    ASSERT_EQ(rq_pci_tune_on(514, RQ_START_BANK1), 0);
    EXPECT_EQ(d().iq_amplitude, -7);
    EXPECT_EQ(d().iq_phase, 9);
    EXPECT_EQ(d().iq_offset_a, -16);
    EXPECT_EQ(d().iq_offset_b, 15);
    for (int k = 0; k < 4; ++k) {
      const std::vector<BYTE> samples = read_back(BYTE(4 + k), 64);
      for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(static_cast<signed char>(samples[2 * i]), iq.i_table[32 * k + i]) << k << " " << i;
        EXPECT_EQ(static_cast<signed char>(samples[2 * i + 1]), iq.q_table[32 * k + i]) << k << " " << i;
      }
    }
    rq_pci_tune_off(514, RQ_END_CANCEL);

    // Power connector diagram: 32 words, the extremes among them.
    ASSERT_EQ(rq_pci_tune_on(539, RQ_START_DATA), 0);
    for (int i = 0; i < 32; ++i) d().power_connector[i] = WORD(i * 2039);
    d().power_connector[31] = 0xFFFF;
    ASSERT_EQ(rq_pci_tune_off(539, RQ_END_WRITE), 0);
    for (WORD& w : d().power_connector) w = 1;
    ASSERT_EQ(rq_pci_tune_on(539, RQ_START_BANK1), 0);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(d().power_connector[i], WORD(i * 2039)) << i;
    EXPECT_EQ(d().power_connector[31], 0xFFFF);
    rq_pci_tune_off(539, RQ_END_CANCEL);

    // AFC: the measured values, written and read back from block 1.
    ASSERT_EQ(rq_pci_tune_on(513, RQ_START_DATA), 0);
    ASSERT_EQ(rq_pci_tune_off(513, RQ_END_WRITE), 0);
    const std::vector<BYTE> afc = read_back(1, 10);
    EXPECT_NEAR(word_at(afc, 0) / 8192.0, d().afc_slope, 0.5 / 8192);
    EXPECT_NEAR(word_at(afc, 1) / 2048.0, d().low_frequency_error, 0.5 / 2048);
    EXPECT_NEAR(word_at(afc, 2) / 2048.0, d().centre_frequency_error, 0.5 / 2048);
    EXPECT_NEAR(word_at(afc, 3) / 2048.0, d().high_frequency_error, 0.5 / 2048);
    EXPECT_EQ(WORD(word_at(afc, 4)), d().afc_value);

    // RSSI: the 20 words of a reference step.
    ASSERT_EQ(rq_pci_tune_on(512, RQ_START_DATA), 0);
    float level = 20;
    ASSERT_EQ(rq_pci_tuning_value_get(354, &level), 0);
    ASSERT_EQ(rq_pci_tune_off(512, RQ_END_WRITE), 0);
    const std::vector<BYTE> rssi = read_back(9, 40);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(WORD(word_at(rssi, i)), d().rssi[i]) << i;

    // LCD contrast, the extended variant's.
    ASSERT_EQ(rq_pci_tune_on(546, RQ_START_DATA), 0);
    ASSERT_EQ(rq_pci_tuning_value_set(457, 23), 0);
    ASSERT_EQ(rq_pci_tune_off(546, RQ_END_WRITE), 0);
    EXPECT_EQ(read_back(12, 1), (std::vector<BYTE>{23}));

    // A/D calibrations: what the phone stores for each channel.
    phone.st.ad = {500, 600, 30, 300, 400, 450, 800, 900};
    ASSERT_EQ(rq_pci_tune_on(517, RQ_START_BANK1), 0);
    ASSERT_EQ(rq_pci_tune_off(517, RQ_END_WRITE), 0);
    EXPECT_EQ(phone.st.ad_calibration[0x1000], (std::vector<WORD>{0, 0, 0, 0, 600, 0, 0, 0}));
    ASSERT_EQ(rq_pci_tune_on(544, RQ_START_BANK1), 0);
    ASSERT_EQ(rq_pci_tune_off(544, RQ_END_WRITE), 0);
    EXPECT_EQ(phone.st.ad_calibration[0x0400], (std::vector<WORD>{0, 0, 300, 0, 0, 0, 0, 0}));
    ASSERT_EQ(rq_pci_tune_on(545, RQ_START_BANK1), 0);
    ASSERT_EQ(rq_pci_tune_off(545, RQ_END_WRITE), 0);
    EXPECT_EQ(phone.st.ad_calibration[0x0800], (std::vector<WORD>{0, 0, 0, 30, 0, 0, 0, 0}));
  }
}

// ---- Settings ------------------------------------------------------------------

TEST_P(RoundTrip, SettingsWrittenAndReadBack) {
  open('!', 8, 1);

  // User settings, the wake-up message with accented letters (OEM a-umlaut
  // 0x84, o-umlaut 0x94).
  phone.st.ui_data[0] = "Operator";
  {
    C_RQPCIUSER user;
    user.GETDATAFROMPHONE();
    std::strcpy(user.m_szSecurityCode, "90817");
    std::strcpy(user.m_szWakeUp, "Hyv\x84\x84 y\x94t\x84");
    user.m_bSecurityCodeKnown = user.m_bWakeUpKnown = true;  // typed where the new phone held none
    for (WORD i = 0; i <= user.m_nMenuLast; ++i) {
      user.m_pMenu[i] = BYTE(0x30 + i);
      user.m_pMenuKnown[i] = true;
    }
    ASSERT_TRUE(user.SETDATATOPHONE()) << user.GETSTATUS();
    C_RQPCIUSER back;
    ASSERT_TRUE(back.GETDATAFROMPHONE()) << back.GETSTATUS();
    EXPECT_STREQ(back.m_szSecurityCode, "90817");
    EXPECT_STREQ(back.m_szWakeUp, "Hyv\x84\x84 y\x94t\x84");
    for (WORD i = 0; i <= back.m_nMenuLast; ++i) EXPECT_EQ(back.m_pMenu[i], BYTE(0x30 + i)) << i;
  }

  // Service numbers.
  {
    phone.st.profile[1] |= 0x02;
    C_RQPCISERVICENUMBERS numbers;
    ASSERT_TRUE(numbers.GETDATAFROMPHONE()) << numbers.GETSTATUS();
    const char* names[3] = {"Help desk", "Customer care 24", "Taxi"};
    const char* digits[3] = {"100", "999", "000"};
    for (int i = 0; i < 3; ++i) {
      std::strcpy(numbers.m_aszName[i], names[i]);
      std::strcpy(numbers.m_aszNumber[i], digits[i]);
    }
    ASSERT_TRUE(numbers.SETDATATOPHONE()) << numbers.GETSTATUS();
    C_RQPCISERVICENUMBERS back;
    ASSERT_TRUE(back.GETDATAFROMPHONE()) << back.GETSTATUS();
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(back.m_aszNumber[i], digits[i]) << i;
      if (rqfam::traits().service_number_names) EXPECT_STREQ(back.m_aszName[i], names[i]) << i;
    }
  }

  // Warranty: a defective phone's repair date, written as exchanged.
  {
    phone.st.warranty[6] = std::string(1, '\1');
    C_RQPCIWARRANTYSTATE warranty;
    ASSERT_TRUE(warranty.GETDATAFROMPHONE()) << warranty.GETSTATUS();
    EXPECT_STREQ(warranty.m_szState, "DEFECTIVE");
    std::strcpy(warranty.m_szCode, "1299");
    ASSERT_TRUE(warranty.SETDATATOPHONE()) << warranty.GETSTATUS();
    C_RQPCIWARRANTYSTATE back;
    ASSERT_TRUE(back.GETDATAFROMPHONE()) << back.GETSTATUS();
    EXPECT_STREQ(back.m_szCode, "1299");
    EXPECT_STREQ(back.m_szState, "EXCHANGE");
  }

  // Network settings.
  {
    C_RQPCINETWORK network;
    ASSERT_TRUE(network.GETDATAFROMPHONE()) << network.GETSTATUS();
    network.m_nMinTime = 0;
    network.m_nMaxTime = 255;
    network.m_nControl = 263;
    std::strcpy(network.m_szCountryCode, "358");
    std::strcpy(network.m_szNetworkCode, "91");
    std::strcpy(network.m_szOperatorName, "NET ONE 10");
    ASSERT_TRUE(network.SETDATATOPHONE()) << network.GETSTATUS();
    C_RQPCINETWORK back;
    back.GETDATAFROMPHONE();
    EXPECT_EQ(back.m_nMinTime, 0);
    EXPECT_EQ(back.m_nMaxTime, 255);
    EXPECT_EQ(back.m_nControl, 263);
    EXPECT_STREQ(back.m_szCountryCode, "358");
    EXPECT_STREQ(back.m_szNetworkCode, "91");
    EXPECT_STREQ(back.m_szOperatorName, "NET ONE 10");
  }

  // The Brisk Messages the network settings save and restore: an
  // over-the-air part, a value-added service, a ringing tone and a cell
  // broadcast topic (the library with the message operations).
  if (rqfam::traits().network_messages) {
    phone.st.counts = {10, 5, 12, 12, 0, 0, 0};
    C_RQPCINETWORK net;
    BYTE result = 0;
    for (int i = 0; i < 110; ++i) net.m_abOtaPart[i] = BYTE(i * 7 + 1);
    ASSERT_TRUE(net.SETOTADATATOPHONE(2, 3, 1, 1, 109, &result)) << net.GETSTATUS();
    for (int i = 0; i < 110; ++i) net.m_abVasFirst[i] = BYTE(0xF0 - i);
    for (int i = 0; i < 110; ++i) net.m_abVasSecond[i] = BYTE(i);
    std::strcpy(net.m_szVasName, "SERVICE TWO");
    ASSERT_TRUE(net.SETVASSETTINGTOPHONE(2, 20, 3, &result)) << net.GETSTATUS();
    const BYTE tone[3] = {0x12, 0x00, 0xFF};
    ASSERT_TRUE(net.SETSCMRINGINGTONETOPHONE(4, tone, &result)) << net.GETSTATUS();
    std::strcpy(net.m_szTopicFirst, "Weather");
    std::strcpy(net.m_szTopicSecond, "Traffic 24h");
    ASSERT_TRUE(net.SETCBTOPICTOPHONE(1, &result)) << net.GETSTATUS();

    C_RQPCINETWORK back;
    BYTE exists = 0, parts = 0, length = 0;
    ASSERT_TRUE(back.GETOTADATAFROMPHONE(2, 3, 1, &exists, &parts, &length)) << back.GETSTATUS();
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(length, 109);
    EXPECT_EQ(std::memcmp(back.m_abOtaPart, net.m_abOtaPart, 109), 0);
    ASSERT_TRUE(back.GETVASSETTINGFROMPHONE(2, 3, &exists, &length)) << back.GETSTATUS();
    EXPECT_EQ(length, 20);
    EXPECT_EQ(std::memcmp(back.m_abVasFirst, net.m_abVasFirst, 20), 0);
    EXPECT_EQ(std::memcmp(back.m_abVasSecond, net.m_abVasSecond, 20), 0);
    EXPECT_STREQ(back.m_szVasName, "SERVICE TWO");
    BYTE got[3] = {};
    ASSERT_TRUE(back.GETSCMRINGINGTONEFROMPHONE(4, &exists, got)) << back.GETSTATUS();
    EXPECT_EQ(std::vector<BYTE>(got, got + 3), std::vector<BYTE>(tone, tone + 3));
    ASSERT_TRUE(back.GETCBTOPICFROMPHONE(1, &exists)) << back.GETSTATUS();
    EXPECT_STREQ(back.m_szTopicFirst, "Weather");
    EXPECT_STREQ(back.m_szTopicSecond, "Traffic 24h");
  }

  // Product profile: every option at its last value.
  {
    C_RQPCIPPS pps;
    ASSERT_TRUE(pps.GETDATAFROMPHONE()) << pps.GETSTATUS();
    for (WORD n = 0; n < pps.m_nOptions; ++n) pps.SETVALUE(n, WORD(pps.m_pnCounts[n] - 1));
    ASSERT_TRUE(pps.SETDATATOPHONE()) << pps.GETSTATUS();
    C_RQPCIPPS back;
    ASSERT_TRUE(back.GETDATAFROMPHONE()) << back.GETSTATUS();
    for (WORD n = 0; n < back.m_nOptions; ++n) EXPECT_EQ(back.GETVALUE(n), WORD(back.m_pnCounts[n] - 1)) << n;
  }
}

}  // namespace
