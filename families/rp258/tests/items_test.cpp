// Item operations against the simulated phone: the frames they send, what
// they keep in the phone data and what reaches the phone's memories.
#include "items/items.h"

#include "fixture.h"
#include "tune/tune.h"

#include <cmath>
#include <cstring>

namespace rp258_test {
namespace {

using namespace rp258;
using Fault = sim::Rp258Phone::Fault;

TEST_F(Rp258Test, LocalMode256EntersAndSetsUpTheIqRange) {
  U_PHONE_DATA& p = data();
  phone_.iq_fine = true;
  // With all bits set beforehand, the written DF F7 shows exactly which bits are cleared: 0x2000
  // and 0x0008. The last frame must then bring back FF FF.
  phone_.dsp[0x7F13] = 0xFFFF;
  forget();
  const unsigned long start = elapsed_ms();
  ASSERT_EQ(w_local_mode_set(p, 256), 0);
  // The mode entry waits at least 100 ms, counted on the virtual clock, so the test itself does
  // not sleep.
  EXPECT_GE(elapsed_ms() - start, 100u);
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "E9 01 1F 0F",                                   // local mode
                        "E9 08 20 02 02 01 00 00 7F 13 02",              // read the control word
                        "E9 0A 29 02 73 02 01 00 7F 13 02 DF F7",        // fine-range bits cleared
                        "E9 0A 29 02 73 02 01 00 7F 23 02 00 10",        // range query
                        "E9 08 20 02 02 01 00 00 7F 24 02",              // its answer
                        "E9 0A 29 02 73 02 01 00 7F 13 02 FF FF"}));     // control word back
  EXPECT_EQ(p.phone_mode, kLocalMode);
  // The flag follows the phone's answer to the range query, which phone_.iq_fine set above.
  EXPECT_EQ(p.iq_fine, 1);
}

TEST_F(Rp258Test, LocalMode259ReadsTheParametersAndSetsTheRadioUp) {
  U_PHONE_DATA& p = data();
  // A parameter block with a coefficient of 0.25 + offset and RSSI words.
  auto& block = phone_.eeprom[9];
  // Words are stored high byte first. 0x1000 is 4096, and 4096 / 16384 gives the coefficient 0.25
  // of level 0.
  block[0] = 0x10;                  // 4096: 0.25
  block[32] = 0x01;                 // base word 271 -> (271 + 62) / 1023
  block[33] = 0x0F;
  block[44] = 0x00;
  block[45] = 0x55;                 // first RSSI word 85
  block[84] = 0x42;
  forget();
  ASSERT_EQ(w_local_mode_set(p, 259), 0);
  EXPECT_NEAR(p.tx_power[16], 333.0 / 1023, 1e-6);
  // A level is its coefficient plus the base less 1/16.5: 0.25 + 0.3255 - 0.0606 is about 0.515.
  // The base therefore has to be decoded for any level to come out right.
  EXPECT_NEAR(p.tx_power[0], 0.25 + 333.0 / 1023 - 1 / 16.5, 1e-5);
  EXPECT_EQ(p.rssi_words[0], 85);
  EXPECT_EQ(p.parameter_byte, 0x42);
  EXPECT_EQ(p.ramp[31], 1023);
  const std::vector<std::string> frames = sent();
  ASSERT_GE(frames.size(), 8u);
  EXPECT_EQ(frames[1], "E9 08 20 02 01 02 00 00 00 09 55");  // item 9, 85 bytes
  EXPECT_EQ(frames[2], "E9 08 20 02 01 02 00 00 00 02 40");  // the ramp
  // Fourteen characters are the first five bytes. The count 0x58 is 88: the bytes 02 and 3C and 86
  // more, whose values depend on the parameters and are not compared.
  EXPECT_EQ(frames[3].substr(0, 14), "E9 58 29 02 3C");        // parameters sent
  EXPECT_EQ(frames[4], "E9 03 29 02 30 01");                  // signal processor in local mode
}

TEST_F(Rp258Test, NormalModeEntryTriesBothBands) {
  U_PHONE_DATA& p = data();
  forget();
  // On a GSM phone two frames are enough, and the record's band stays as it was.
  ASSERT_EQ(w_normal_mode_enter(p), 0);
  EXPECT_EQ(p.band, kGsm);
  EXPECT_EQ(sent(), (std::vector<std::string>{"E9 03 E5 03 00 00", "E9 05 1F 0D 32 37 30 47"}));
}

TEST_F(PcnTest, ChannelsInTheUsersNumbering) {
  U_PHONE_DATA& p = data();
  ASSERT_EQ(w_channels_set(p, 700, 710, kBurst), 0);
  // The record holds the user's channel less 511, so 700 becomes 189 and 885 becomes 374. Code
  // that reads the record must not take these for the user's numbers.
  EXPECT_EQ(p.traffic_channel, 189);
  EXPECT_EQ(p.monitoring_channel, 199);
  EXPECT_EQ(p.operation_mode, kBurst);
  ASSERT_EQ(w_channels_set(p, 885, 0, kContinuous), 0);
  EXPECT_EQ(p.continuous_channel, 374);
  forget();
  struct Case {
    WORD channel, second, mode;
  };
  // One reason for refusal in each case: first channel below the band, second channel above it, a
  // GSM channel on a PCN phone, and a mode that is neither burst nor continuous.
  for (const Case& c : {Case{511, 700, kBurst}, Case{700, 886, kBurst}, Case{60, 0, kContinuous}, Case{700, 700, 258}}) {
    EXPECT_EQ(w_channels_set(p, c.channel, c.second, c.mode), 52) << c.channel << " " << c.second;
  }
  // The arguments are checked before anything is sent or stored, so the channel of the earlier
  // good call is still there.
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(p.traffic_channel, 189);
}

TEST_F(Rp258Test, ChannelsOutsideGsmRefused) {
  U_PHONE_DATA& p = data();
  EXPECT_EQ(w_channels_set(p, 125, 1, kBurst), 52);
  // 124 is the last GSM channel and is kept without an offset, unlike the PCN numbers.
  EXPECT_EQ(w_channels_set(p, 124, 1, kBurst), 0);
  EXPECT_EQ(p.traffic_channel, 124);
}

TEST_F(Rp258Test, TxTableStoredIntoTheEepromAndReadBack) {
  U_PHONE_DATA& p = data();
  // The last argument picks the source of the values: 2 loads the defaults and 3 reads the phone's
  // EEPROM.
  ASSERT_EQ(w_tuning_start(p, 515, 2), 0);
  EXPECT_EQ(p.active_tuning, 515);
  EXPECT_FLOAT_EQ(p.tx_power[5], 0.7f);
  ASSERT_EQ(w_tuning_change(p, 308, 5), 0);  // level 5
  // Each step multiplies the level by 1.0073, so five steps take 0.7 to about 0.726.
  EXPECT_NEAR(p.tx_power[5], 0.7 * std::pow(1.0073, 5), 1e-5);
  ASSERT_EQ(w_tuning_end(p, 515, 5), 0);
  const float stored5 = p.tx_power[5];
  // Clearing the table proves that the values checked below come from the EEPROM and are not left
  // over in the record.
  std::fill(p.tx_power, p.tx_power + 18, 0.0f);
  ASSERT_EQ(w_tuning_start(p, 515, 3), 0);
  // The coefficients are stored against the base, which itself is kept to
  // 1/1023: both steps of the coding show in the value read back.
  const double coding = 1.0 / 1023 + 1.0 / 16384;
  EXPECT_NEAR(p.tx_power[5], stored5, coding);
  EXPECT_NEAR(p.tx_power[15], 0.377, coding);
  EXPECT_NEAR(p.tx_power[16], 0.326, 1.0 / 1023);
  // The test level has no place in the stored table, so reading it back fills entry 17 from the
  // base.
  EXPECT_EQ(p.tx_power[17], p.tx_power[16]);
  // Ending with 7 closes the tuning and clears active_tuning, while the 5 used above stores the
  // values.
  ASSERT_EQ(w_tuning_end(p, 515, 7), 0);
  EXPECT_EQ(p.active_tuning, 0);
}

TEST_F(Rp258Test, UnorderedTxTableIsNotStored) {
  U_PHONE_DATA& p = data();
  ASSERT_EQ(w_tuning_start(p, 515, 2), 0);
  // Two equal neighbours are enough to break the order: each level must differ from the one
  // before, not just avoid going the wrong way.
  p.tx_power[9] = p.tx_power[8];
  const std::vector<BYTE> before = phone_.eeprom[0];
  forget();
  EXPECT_EQ(w_tuning_end(p, 515, 5), 52);
  // The order is checked before the first frame, so a refused table cannot be left half written.
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(phone_.eeprom[0], before);
}

TEST_F(Rp258Test, TestLevelHasAnEntryOfItsOwn) {
  U_PHONE_DATA& p = data();
  w_tune_tx_table_defaults(p);
  const float ramp_before = p.ramp[0];
  ASSERT_EQ(w_tuning_change(p, 378, 3), 0);
  EXPECT_EQ(p.tx_power_level, kTestLevel);
  // Three steps take 0.326 to about 0.333 in entry 17 alone. The base in entry 16, which starts
  // from the same value, must not move with it.
  EXPECT_NEAR(p.tx_power[17], 0.326 * std::pow(1.0073, 3), 1e-5);
  EXPECT_FLOAT_EQ(p.tx_power[16], 0.326f);
  EXPECT_EQ(p.ramp[0], ramp_before);
  // The stored table has the sixteen levels and the base only.
  ASSERT_EQ(w_tune_tx_table_store(p), 0);
  // Seventeen words of two bytes each make 34.
  EXPECT_EQ(phone_.eeprom[0].size(), 34u);
}

TEST_F(Rp258Test, AdTuningsStoreTheirWord) {
  U_PHONE_DATA& p = data();
  ASSERT_EQ(w_tuning_start(p, 518, 3), 0);
  EXPECT_EQ(p.ad[kAdBattery], 612);
  ASSERT_EQ(w_tuning_end(p, 518, 5), 0);
  // The word goes out high byte first: 0x0264 is 612, the value read at the start.
  EXPECT_EQ(phone_.eeprom[22], (std::vector<BYTE>{0x02, 0x64}));
  ASSERT_EQ(w_tuning_start(p, 517, 3), 0);
  ASSERT_EQ(w_tuning_end(p, 517, 6), 0);
  EXPECT_EQ(phone_.eeprom[23], (std::vector<BYTE>{0x01, 0x2C}));
  // Refusals come with different codes: start choice 2, which item 515 accepts, gives 0x4000 for
  // 517, while item 519 and start choice 4 give 52.
  EXPECT_EQ(w_tuning_start(p, 517, 2), 0x4000);
  EXPECT_EQ(w_tuning_start(p, 519, 3), 52);
  EXPECT_EQ(w_tuning_start(p, 514, 4), 52);
}

// The I/Q steps stop at the range of each value: the offsets at -8..7 with
// the fine range and -32..31 without, phase and gain at -128..127.
TEST_F(Rp258Test, IqStepsStopAtTheirRange) {
  U_PHONE_DATA& p = data();
  struct Row {
    WORD item;
    BYTE fine;
    signed char from;
    int steps;
    signed char to;
  };
  // The rows come mostly in pairs, one step onto the limit and one more from it. Longer steps are
  // cut as well: 6 plus 5 gives 7 in the fine range. At 127 a missing limit would wrap the signed
  // char to -128.
  const Row rows[] = {
      {348, 1, 6, 1, 7},       {348, 1, 7, 1, 7},       {348, 1, -7, -1, -8},    {348, 1, -8, -1, -8},
      {349, 1, 6, 5, 7},       {349, 1, -8, -3, -8},    {348, 0, 30, 1, 31},     {348, 0, 31, 1, 31},
      {348, 0, -31, -1, -32},  {348, 0, -32, -1, -32},  {349, 0, 7, 1, 8},       {349, 0, -8, -1, -9},
      {350, 0, 126, 1, 127},   {350, 0, 127, 1, 127},   {350, 0, -127, -1, -128}, {350, 0, -128, -1, -128},
      {351, 1, 126, 1, 127},   {351, 1, 127, 1, 127},   {351, 1, -127, -1, -128}, {351, 1, -128, -5, -128},
  };
  for (const Row& r : rows) {
    p.iq_fine = r.fine;
    signed char* value = r.item == 348 ? &p.iq_offset_i : r.item == 349 ? &p.iq_offset_q
                         : r.item == 350 ? &p.iq_phase : &p.iq_gain;
    *value = r.from;
    // A step that is cut short, or changes nothing, still returns 0.
    ASSERT_EQ(w_tune_iq_step(p, r.item, r.steps), 0) << r.item;
    EXPECT_EQ(*value, r.to) << r.item << " fine " << int(r.fine) << " from " << int(r.from) << " " << r.steps;
  }
}

TEST_F(Rp258Test, IqTuningStartAndEnd) {
  U_PHONE_DATA& p = data();
  phone_.eeprom[29] = {2, 0xFE, 3, 0xFD};
  p.tx_data_type = 256;
  ASSERT_EQ(w_tuning_start(p, 514, 3), 0);
  EXPECT_EQ(p.iq_gain, 2);
  EXPECT_EQ(p.iq_phase, -2);
  EXPECT_EQ(p.active_unit, kTransmitter);
  EXPECT_EQ(p.traffic_channel, 60);
  EXPECT_EQ(p.tx_data_type, 257);
  ASSERT_EQ(w_tuning_change(p, 348, 40), 0);
  // The offset starts at 3, so 40 steps would give 43; without the fine range it stops at 31.
  EXPECT_EQ(p.iq_offset_i, 31);
  ASSERT_EQ(w_tuning_end(p, 514, 6), 0);
  EXPECT_EQ(phone_.eeprom[29], (std::vector<BYTE>{2, 0xFE, 31, 0xFD}));
  EXPECT_EQ(phone_.eeprom[25][0], BYTE(p.iq_i[0]));
  EXPECT_EQ(phone_.eeprom[25][1], BYTE(p.iq_q[0]));
  forget();
  // The 6 has already stored the values; 7 puts the radio back to receiving.
  ASSERT_EQ(w_tuning_end(p, 514, 7), 0);
  EXPECT_EQ(p.active_unit, kReceiver);
  EXPECT_EQ(sent().front(), "E9 03 29 02 70 1E");
}

TEST_F(Rp258Test, ValueReads) {
  U_PHONE_DATA& p = data();
  struct Case {
    WORD item, value;
    int word;  // the A/D word it also fills, or -1
  };
  for (const Case& c : {Case{256, 25, -1}, Case{269, 25, -1}, Case{257, 0x2A, -1}, Case{261, 400, kAd261},
                        Case{271, 400, kAd261}, Case{262, 80, -1}, Case{263, 150, kAd263}, Case{264, 200, kAd264},
                        Case{266, 300, kAdCharger}, Case{267, 612, kAdBattery}, Case{268, 500, kAd268}}) {
    // Cleared for each case, so that a word filled by an earlier one, such as the one 261 and 271
    // share, cannot make a later check pass.
    std::memset(p.ad, 0, sizeof p.ad);
    WORD v = 0;
    ASSERT_EQ(w_value_read(p, c.item, &v), 0) << c.item;
    EXPECT_EQ(v, c.value) << c.item;
    if (c.word >= 0) {
      EXPECT_EQ(p.ad[c.word], c.value) << c.item;
    }
  }
  WORD v = 0;
  // 265 and 270 lie between items that can be read but are refused themselves.
  EXPECT_EQ(w_value_read(p, 265, &v), 52);
  EXPECT_EQ(w_value_read(p, 270, &v), 52);
}

TEST_F(Rp258Test, AudioRowsAndDisplaySteps) {
  U_PHONE_DATA& p = data();
  ASSERT_EQ(w_audio_loop_set(0, 265), 0);
  const BYTE row5[7] = {32, 36, 255, 255, 193, 128, 15};
  // The row index is the high byte of the cell address and the low byte is 0xFF, so n = 4 reads
  // cell 0x04FF.
  for (int n = 0; n < 7; ++n) EXPECT_EQ(phone_.cells[WORD(n << 8 | 0xFF)], row5[n]) << n;
  forget();
  ASSERT_EQ(w_audio_loop_set(0, 257), 0);
  EXPECT_EQ(sent().back(), "E9 03 29 02 70 0A");  // rows 0..3 end with the 0x0A request
  ASSERT_EQ(w_audio_path_set(257), 0);
  EXPECT_EQ(phone_.cells[0x04FF], 66);
  EXPECT_EQ(phone_.cells[0x02FF], 0);
  EXPECT_EQ(w_audio_loop_set(0, 261), 52);
  forget();
  ASSERT_EQ(w_display_step(p, 259), 0);
  EXPECT_EQ(sent(), (std::vector<std::string>{"E9 06 E5 2E 01 07 00 5E 00", "E9 03 E5 08 00 00"}));
  EXPECT_EQ(w_display_step(p, 258), 52);
}

TEST_F(Rp258Test, IdentityAndSettings) {
  U_PHONE_DATA& p = data();
  char text[32] = {};
  ASSERT_EQ(w_serial_number_read(text, sizeof text), 0);
  EXPECT_STREQ(text, "440123/45/678901/2");
  EXPECT_EQ(w_serial_number_read(text, 15), 52);
  // The size counts the terminator: 5 just holds 0501, and 8 just holds the seven digits below.
  ASSERT_EQ(w_product_code_read(256, text, 5), 0);
  EXPECT_STREQ(text, "0501");
  EXPECT_EQ(w_product_code_read(257, text, 7), 52);
  ASSERT_EQ(w_product_code_read(258, text, 8), 0);
  EXPECT_STREQ(text, "1234567");
  DWORD psn = 0;
  ASSERT_EQ(w_psn_read(&psn), 0);
  EXPECT_EQ(psn, 1234567u);

  ASSERT_EQ(w_factory_digits_write(257, "9081"), 0);
  // Two digits are packed into a byte, the first in the high half.
  EXPECT_EQ(phone_.eeprom[46], (std::vector<BYTE>{0x90, 0x81}));
  // Here 4 counts the digits only. The text held 1234567 before, so the match below shows that a
  // terminator is written as a fifth character, and the buffer needs room for it.
  ASSERT_EQ(w_factory_digits_read(257, text, 4), 0);
  EXPECT_STREQ(text, "9081");
  EXPECT_EQ(w_factory_digits_write(257, "90A1"), 52);
  EXPECT_EQ(w_factory_digits_write(256, "9081"), 0x4000);

  ASSERT_EQ(w_scm_entry_write(256, 5, "ANNA", "+3581"), 0);
  char name[21], number[31];
  ASSERT_EQ(w_scm_entry_read(256, 5, name, sizeof name, number, sizeof number), 0);
  EXPECT_STREQ(name, "ANNA");
  EXPECT_STREQ(number, "+3581");
  EXPECT_EQ(w_scm_entry_read(265, 5, name, sizeof name, number, sizeof number), 52);
  // The same write passed just before; with this fault it fails with 103, not the 102 that a
  // silent phone gives in the I/Q start check.
  phone_.add_fault({Fault::Set, 0x1F, 0x1B, 0, 1, 3, 0x80});
  EXPECT_EQ(w_scm_entry_write(256, 5, "ANNA", "+3581"), 103);

  forget();
  ASSERT_EQ(w_defaults_set(p, 257), 0);
  // The last frame is the one that enters local mode, so the phone ends there after the defaults
  // are set.
  EXPECT_EQ(sent(), (std::vector<std::string>{"E9 01 1F 13", "E9 01 1F 10", "E9 05 1F 0D 32 37 30 47", "E9 01 1F 0F"}));
  EXPECT_EQ(w_defaults_set(p, 260), 52);
  EXPECT_EQ(w_afc_value_set(p, 260, 0), 0x4000);
  EXPECT_EQ(w_afc_value_set(p, 263, 0), 52);
  EXPECT_EQ(w_agc_set(p, 256, 0), 53);  // only in continuous reception
}

TEST_F(Rp258Test, PowerUpTestsBySelection) {
  U_PHONE_DATA& p = data();
  // A result of 9 is planted for test 6. It reaches the record only if the tests are really run,
  // which tells selection 260 from 259.
  phone_.outcome[6] = 9;
  // 259 reads what the phone found at power-up, without a run or a restart.
  ASSERT_EQ(w_test_select(p, 259), 0);
  forget();
  ASSERT_EQ(w_power_up_tests_read(p), 0);
  EXPECT_EQ(sent(), (std::vector<std::string>{"E9 01 1F CC", "E9 03 29 02 70 CE"}));
  EXPECT_EQ(p.self_test_results[6], 0);
  // 260 runs tests 5..9, then restarts the phone.
  ASSERT_EQ(w_test_select(p, 260), 0);
  forget();
  ASSERT_EQ(w_power_up_tests_read(p), 0);
  // The bytes E0 03 00, low byte first, make 0x0003E0: bits 5 to 9, one for each test asked for.
  EXPECT_EQ(sent().front(), "E9 05 1F CB 18 E0 03 00");
  EXPECT_EQ(p.self_test_results[6], 9);
  EXPECT_EQ(phone_.restarts, 1);
  // A silent signal processor.
  phone_.add_fault({Fault::Silent, 0x29, 0x70, 1, -1});
  // The read still returns 0 when the signal processor is silent; the failure shows only as 254 in
  // dsp_test_result.
  ASSERT_EQ(w_power_up_tests_read(p), 0);
  EXPECT_EQ(p.dsp_test_result, 254);
  EXPECT_EQ(w_test_select(p, 262), 52);
  EXPECT_EQ(p.test_selection, 0);
}

}  // namespace
}  // namespace rp258_test
