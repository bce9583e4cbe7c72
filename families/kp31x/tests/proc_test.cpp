// The phone record, the band objects, the layer's start, and the self tests.
#include "proc_fixture.h"

#include <cstring>
#include <typeinfo>

namespace {

// ---------------------------------------------------------------------------
// Channels, frequencies and limits of every band

struct FreqRow {
  // Copied into the simulated phone's cellular_type before the layer starts. 8 and 13 lead to the
  // GSM band object, 9 to PCN and 12 to PCS, so the type 13 row must give GSM figures.
  BYTE type;
  WORD channel;
  // 0 for a channel inside the band, 17 for one just outside either end.
  WORD rc;
  // Both in Hz. The refused rows carry 0 here, which the test does not read for them.
  DWORD rx, tx;
};

// Each row gets its own fixture, whose constructor shuts the layer down first, so no band object
// from the row before can answer.
class BandFreq : public ProcTest, public ::testing::WithParamInterface<FreqRow> {};

TEST_P(BandFreq, ChannelToFrequencies) {
  const FreqRow& r = GetParam();
  // Fatal on purpose: without a band object the frequency call would return 24 and hide the real
  // cause.
  ASSERT_EQ(start(r.type), 0);
  // 1 is not a frequency any row expects, so it shows whether the call wrote its outputs.
  DWORD rx = 1, tx = 1;
  EXPECT_EQ(kp310_pci_rx_tx_freq_get(r.channel, &rx, &tx), r.rc);
  if (r.rc == 0) {
    EXPECT_EQ(rx, r.rx);
    EXPECT_EQ(tx, r.tx);
  } else {
    EXPECT_EQ(rx, 1u);  // nothing computed
    // Searched for rather than compared whole, because the text starts with the name of the band's
    // own function, such as PCN_pci_rx_tx_freq_get.
    EXPECT_NE(text().find("'(channel < min_ch)||(channel > max_ch)'"), std::string::npos);
  }
  // The start cleared the request list, so an empty list here shows that the frequencies are
  // worked out locally without asking the phone.
  EXPECT_TRUE(phone.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bands, BandFreq,
    ::testing::Values(FreqRow{8, 1, 0, 935200000, 890200000},
                      FreqRow{8, 124, 0, 959800000, 914800000}, FreqRow{8, 0, 17, 0, 0},
                      FreqRow{8, 125, 17, 0, 0},
                      FreqRow{9, 512, 0, 1805200000, 1710200000},
                      FreqRow{9, 885, 0, 1879800000, 1784800000}, FreqRow{9, 511, 17, 0, 0},
                      FreqRow{9, 886, 17, 0, 0}, FreqRow{12, 512, 0, 1930200000, 1850200000},
                      FreqRow{12, 810, 0, 1989800000, 1909800000}, FreqRow{12, 811, 17, 0, 0},
                      FreqRow{13, 60, 0, 947000000, 902000000}));

TEST_F(ProcTest, FrequencyTextsNameTheBand) {
  DWORD rx, tx;
  ASSERT_EQ(start(9), 0);
  // Channel 1 is valid in GSM but lies below PCN's first channel, 512, so this also shows that the
  // limits come from the started band.
  EXPECT_EQ(kp310_pci_rx_tx_freq_get(1, &rx, &tx), 17);
  // The stored text is cut at PCI_LAST_ERROR_TEXT_MAX, so the expected text has to be cut in the
  // same way.
  EXPECT_EQ(text(), std::string("PCN_pci_rx_tx_freq_get: \t    '(channel < min_ch)||(channel > max_ch)'")
                        .substr(0, PCI_LAST_ERROR_TEXT_MAX));
}

struct LimitRow {
  BYTE type;
  // 4906 asks for the channel range, lowest first. 4907 asks for the power levels with the larger
  // number first, such as 19 and 5 for GSM.
  WORD id;
  WORD rc;
  // A refused row expects 7 in both, the value the test puts there before the call.
  WORD first, second;
  // In Hz, the distance between the two directions: 935.2 MHz - 890.2 MHz = 45 MHz for GSM channel
  // 1.
  DWORD duplex;
  const char* text;
};

// The refused ids also check that the duplex spacing does not depend on the call before it: it is
// still right after a limits call that failed.
TEST_F(ProcTest, LimitsAndDuplexOfEveryBand) {
  const LimitRow rows[] = {
      {8, 4906, 0, 1, 124, 45000000, ""},
      {8, 4907, 0, 19, 5, 45000000, ""},
      {9, 4906, 0, 512, 885, 95000000, ""},
      {9, 4907, 0, 15, 0, 95000000, ""},
      {12, 4906, 0, 512, 810, 80000000, ""},
      {12, 4907, 0, 15, 0, 80000000, ""},
      {8, 4908, 16, 7, 7, 45000000, "GSM_pci_system_limits_get: 'default:'"},
      {9, 1, 16, 7, 7, 95000000, "PCN_pci_system_limits_get: 'default:'"},
      {12, 0, 16, 7, 7, 80000000, "PCS_pci_system_limits_get: 'default:'"},
  };
  for (const LimitRow& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.type) << " " << r.id);
    // Needed between rows: constructing over an existing record keeps the old band object, so the
    // next type would be answered with the previous band's limits.
    pci_destructor();
    ASSERT_EQ(start(r.type), 0);
    // A refused id must leave both outputs alone, so 7 has to survive in those rows.
    WORD first = 7, second = 7;
    EXPECT_EQ(kp310_pci_system_limits_get(r.id, &first, &second), r.rc);
    EXPECT_EQ(first, r.first);
    EXPECT_EQ(second, r.second);
    EXPECT_EQ(text(), r.text);
    DWORD spacing = 0;
    EXPECT_EQ(kp310_pci_duplex_freq_get(&spacing), 0);
    EXPECT_EQ(spacing, r.duplex);
  }
}

// ---------------------------------------------------------------------------
// Start against phones of each type

struct InitRow {
  // power_range makes a difference in the GSM rows: 0 gives level 15 and references 5, 11, 15,
  // while 1 gives level 19 and references 5, 15, 19. The PCS row sets it to 1 and still expects
  // level 15.
  BYTE type, power_range;
  // The record's mode_band: 2000 for GSM, 2001 for PCN, 2002 for PCS.
  WORD band;
  // A pointer, because std::type_info cannot be copied into a row.
  const std::type_info* object;
  WORD level, channel, monitoring;
  float rx_sens_gain;
  BYTE offset;
  BYTE refs[3];
  // Entries 0, 8 and 20 of power_level_values. Some are written as fractions of 16384, so 10002 /
  // 16384 is about 0.610.
  float level_0, level_8, level_20;
};

TEST_F(ProcTest, InitOnEveryPhoneType) {
  const InitRow rows[] = {
      {8, 0, 2000, &typeid(pci_gsm), 15, 60, 1, 93.0f, 0, {5, 11, 15}, 10002 / 16384.0f,
       5787 / 16384.0f, 0.151f},
      {8, 1, 2000, &typeid(pci_gsm), 19, 60, 1, 93.0f, 0, {5, 15, 19}, 10002 / 16384.0f,
       5787 / 16384.0f, 0.151f},
      {9, 0, 2001, &typeid(pci_pcn), 15, 700, 512, 81.0f, 0, {0, 7, 15}, 10142 / 16384.0f,
       4113 / 16384.0f, 0.183f},
      {12, 1, 2002, &typeid(pci_pcs), 15, 661, 512, 81.0f, 0, {0, 7, 15}, 10142 / 16384.0f,
       4113 / 16384.0f, 0.183f},
      {13, 0, 2000, &typeid(pci_gsm), 15, 60, 1, 93.0f, 0, {5, 11, 15}, 10002 / 16384.0f,
       5787 / 16384.0f, 0.151f},
  };
  for (const InitRow& r : rows) {
    SCOPED_TRACE(int(r.type));
    // Without this the second construction would refresh just the mode fields and leave the
    // defaults and band object of the previous row.
    pci_destructor();
    ASSERT_EQ(start(r.type, r.power_range), 0) << text();
    // Must come before the typeid below, which throws std::bad_typeid when it is applied to a
    // dereferenced null pointer.
    ASSERT_NE(pciSystem, nullptr);
    // typeid looks at the object behind the base pointer, so this checks which band class was
    // created, not the declared type.
    EXPECT_EQ(typeid(*pciSystem), *r.object);
    const PHONE_DATA_STR& d = rec();
    EXPECT_EQ(d.mode_band, r.band);
    EXPECT_EQ(d.cellular_type, r.type);
    // Compared with the simulated phone's own state, as this field and the reply word come from
    // its answer and not from defaults.
    EXPECT_EQ(d.project, phone.st.project);
    EXPECT_EQ(d.mode_reply_word, phone.st.mode_word);
    EXPECT_EQ(d.tx_power_level, r.level);
    EXPECT_EQ(d.channel, r.channel);
    EXPECT_EQ(d.monitoring_channel, r.monitoring);
    EXPECT_EQ(d.rx_sens.gain, r.rx_sens_gain);
    EXPECT_EQ(d.tuning_memory_offset, r.offset);
    EXPECT_EQ(Bytes(d.tx_pwr_ref_levels, d.tx_pwr_ref_levels + 3), Bytes(r.refs, r.refs + 3));
    // Compared with a small tolerance, since these values come from divisions and decimal
    // fractions that a float cannot hold exactly.
    EXPECT_FLOAT_EQ(d.power_level_values[0], r.level_0);
    EXPECT_FLOAT_EQ(d.power_level_values[8], r.level_8);
    EXPECT_FLOAT_EQ(d.power_level_values[20], r.level_20);
    EXPECT_EQ(d.operation_mode, 1402);
    EXPECT_EQ(d.tx_data_type, 1601);
    EXPECT_EQ(d.agc.gain, 81);
    EXPECT_EQ(d.sleep_time, 2000);
    EXPECT_EQ(d.base_offset, 20.0f);
    // Tests have indexes below 29. The slots from 29 on hold the filler id 0xF032, which the next
    // checks sample at 29 and 49.
    EXPECT_EQ(pci_self_test_bytemap_size, 29);
    EXPECT_EQ(d.self_test_ids[27], 0xF05F);
    EXPECT_EQ(d.self_test_ids[29], 0xF032);
    EXPECT_EQ(d.self_test_ids[49], 0xF032);
    // Groups: 3101 .. 3104 as bitmaps of test indexes.
    EXPECT_EQ(Bytes(d.self_test_groups[0], d.self_test_groups[0] + 4),
              (Bytes{0x94, 0xD0, 0x17, 0x00}));
    // Bit n of byte m stands for test index 8 * m + n. For group 3102, 0x0A gives indexes 1 and 3,
    // and 0x02 in the second byte gives 8 + 1 = 9.
    EXPECT_EQ(Bytes(d.self_test_groups[1], d.self_test_groups[1] + 4),
              (Bytes{0x0A, 0x02, 0x00, 0x00}));
    // Group 3103 holds the single index 6, the test with id 0xF05A.
    EXPECT_EQ(Bytes(d.self_test_groups[2], d.self_test_groups[2] + 4),
              (Bytes{0x40, 0x00, 0x00, 0x00}));
    // Group 3104 holds indexes 1, 8 + 5 = 13 and 16 + 3 = 19.
    EXPECT_EQ(Bytes(d.self_test_groups[3], d.self_test_groups[3] + 4),
              (Bytes{0x02, 0x20, 0x08, 0x00}));
  }
}

// A phone of a type without a band object leaves no record: the next
// construction fails the same way instead of answering with a half record.
TEST_F(ProcTest, UnknownTypeLeavesNoRecord) {
  // start clears the error store after the init, so the failure text is checked further down,
  // after a direct kp310_init.
  EXPECT_EQ(start(7), 19);
  EXPECT_EQ(phone_data, nullptr);
  EXPECT_EQ(pciSystem, nullptr);
  phone.st.cellular_type = 7;
  // Had the first failure left a record behind, this call would take the path for an existing
  // record and report success without a band object.
  EXPECT_EQ(pci_constructor(), 19);
  EXPECT_EQ(phone_data, nullptr);
  EXPECT_EQ(kp310_init(), 19);
  EXPECT_EQ(text(), "pci_constructor: 'invalidphone_data->cellular_type!'");
  char buffer[20];
  DWORD f;
  WORD w;
  // The wrappers differ in their arguments, so each call is wrapped in a lambda that borrows the
  // buffers above by reference.
  const struct {
    std::function<WORD()> call;
    const char* text;
  } wrappers[] = {
      {[&] { return kp310_pci_prod_info_read(4900, buffer, 20); },
       "kp310_pci_prod_info_read: 'pciSystem == NULL'"},
      {[&] { return kp310_pci_prod_info_write(4900, "1"); },
       "kp310_pci_prod_info_write: 'pciSystem == NULL'"},
      {[&] { return kp310_pci_rx_tx_freq_get(1, &f, &f); },
       "kp310_pci_rx_tx_freq_get: 'pciSystem == NULL'"},
      {[&] { return kp310_pci_duplex_freq_get(&f); },
       "kp310_pci_duplex_freq_get: 'pciSystem == NULL'"},
      {[&] { return kp310_pci_system_limits_get(4906, &w, &w); },
       "kp310_pci_system_limits_get: 'pciSystem == NULL'"},
  };
  // Each wrapper has to test for the band object before it uses it, return 24, and name itself in
  // the text.
  for (const auto& c : wrappers) {
    EXPECT_EQ(c.call(), 24);
    EXPECT_EQ(text(), c.text);
  }
}

TEST_F(ProcTest, InitWithoutAnswerGivesNoResponse) {
  // Command 100 is the mode request the start depends on. With no answer to it, no band object may
  // be created.
  phone.stay_silent(0x40, 100);
  EXPECT_EQ(kp310_init(), 129);
  EXPECT_EQ(pciSystem, nullptr);
}

TEST_F(ProcTest, SecondConstructionRefreshesOnlyTheModeFields) {
  ASSERT_EQ(start(8), 0);
  PHONE_DATA_STR* before = phone_data;
  pci_system* band = pciSystem;
  // A value that exists only in the record; it would go back to 60, the GSM default, if the record
  // were filled again.
  rec().channel = 99;
  phone.st.project = 42;
  // The phone now reports the PCN type, yet the band object must stay the one made at the first
  // start.
  phone.st.cellular_type = 9;
  EXPECT_EQ(pci_constructor(), 0);
  EXPECT_EQ(phone_data, before);
  EXPECT_EQ(pciSystem, band);
  EXPECT_EQ(rec().project, 42);
  EXPECT_EQ(rec().channel, 99);
  // One mode request and nothing else: the second construction repeats no other part of the start.
  EXPECT_EQ(commands(), (std::vector<int>{100}));
  EXPECT_EQ(request(100), (Bytes{100, 1}));
}

TEST_F(ProcTest, ShutdownSendsModeFourAndDropsEverything) {
  ASSERT_EQ(start(8), 0);
  pci_destructor();
  // The request has to go out before the record is dropped; the simulated phone still lists it
  // afterwards.
  EXPECT_EQ(request(100), (Bytes{100, 4}));
  EXPECT_EQ(phone_data, nullptr);
  EXPECT_EQ(pciSystem, nullptr);
  EXPECT_EQ(pci_phone_data_missing(), 1);
}

// ---------------------------------------------------------------------------
// Product information

TEST_F(ProcTest, ProductInformationRead) {
  struct Row {
    WORD id;
    // The buffer size including the terminator. A 7-digit product code therefore needs 8, and a
    // size of 7 is refused with 22.
    WORD len;
    std::string phone_text;  // empty: the phone has no such text (status 1)
    // 22 means the buffer is too small, 18 an id this call does not know, and 194 that the phone
    // has no such text.
    WORD rc;
    // What the buffer holds afterwards. With a 12-character text and a size of 10, the first 9
    // characters are delivered and the call still returns 22.
    std::string out;
    std::string text;
  };
  const Row rows[] = {
      {4900, 8, "1234567", 0, "1234567", ""},
      {4900, 7, "1234567", 22, "", "GSM_pci_prod_info_read: 'len < LOC_PROD_CODE_DIGITS+1'"},
      {4901, 7, "1", 22, "", "GSM_pci_prod_info_read: len<LOC_PROD_ORDER_NUMBER_DIGITS+1"},
      {4902, 9, "1", 22, "", "GSM_pci_prod_info_read: 'len < LOC_PROD_NUMBER_DIGITS+1'"},
      {4903, 4, "1", 22, "", "GSM_pci_prod_info_read: 'len < LOC_PROD_HW_DIGITS+1'"},
      {4904, 7, "1", 22, "", "GSM_pci_prod_info_read: 'len<LOC_PROD_CODE_BASIC_DIGITS+1'"},
      {4905, 5, "1", 22, "", "GSM_pci_prod_info_read: len<LOC_PROD_FLASH_CODE_DIGITS+1"},
      {4906, 50, "1", 18, "", "GSM_pci_prod_info_read: 'default:'"},
      {4903, 5, "0412", 0, "0412", ""},
      {4905, 6, "AB12C", 0, "AB12C", ""},
      {4902, 10, "ABCDEFGHIJKL", 22, "ABCDEFGHI", "GSM_pci_prod_info_read: '(strlen(info)+1) > len'"},
      {4904, 8, "", 194, "", "GSM_pci_prod_info_read: loc_status==LOC_ERROR_NO_VERSION"},
  };
  ASSERT_EQ(start(8), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // Both stores are emptied, or the text of an earlier row would answer for a row whose phone
    // should have none.
    phone.st.prod_info.clear();
    phone.st.info.clear();
    // The code under which the phone keeps the text: 4900 to 4902 become 1 to 3, 4904 becomes 4
    // and 4905 becomes 5. 4903 also becomes 5, but in the other store.
    const BYTE code = r.id == 4903 ? 5 : BYTE(r.id == 4904 ? 4 : r.id == 4905 ? 5 : r.id - 4899);
    // 4903 is read from info and the rest from prod_info. An empty text adds no entry, which leads
    // to the 194 row.
    if (!r.phone_text.empty()) (r.id == 4903 ? phone.st.info : phone.st.prod_info)[code] = r.phone_text;
    // Zeroed, so a refusal that writes nothing reads back as an empty string.
    char buffer[50] = {};
    EXPECT_EQ(kp310_pci_prod_info_read(r.id, buffer, r.len), r.rc);
    EXPECT_EQ(std::string(buffer), r.out);
    EXPECT_EQ(text(), r.text);
  }
}

TEST_F(ProcTest, ProductInformationWrite) {
  struct Row {
    WORD id;
    const char* value;
    WORD rc;
    const char* text;
    Bytes sent;  // empty: nothing sent
  };
  // Product codes take digits only, up to seven; the flash code and product number also take
  // letters. An empty value is allowed and sends just the terminator. 4903 goes out with command
  // 201, the others with 203.
  const Row rows[] = {
      {4905, "A1b2C", 0, "", {203, 5, 'A', '1', 'b', '2', 'C', 0}},
      {4905, "A1b2C3", 18, "pci_is_alpha_or_digit_check:             'info[i] != NULL, info too long!'", {}},
      {4900, "12a4", 18, "pci_is_digit_check: 'isdigit(info[i]) == 0'", {}},
      {4900, "12345678", 18, "pci_is_digit_check: 'info[i] != NULL, info too long!'", {}},
      {4900, "", 0, "", {203, 1, 0}},
      {4903, "0413", 0, "", {201, 5, '0', '4', '1', '3', 0}},
      {4902, "AB-1", 18, "pci_is_alpha_or_digit_check: 'info[i] is invalid!'", {}},
      {4999, "1", 18, "GSM_pci_prod_info_write: 'default:'", {}},
  };
  // A PCN phone, yet the expected texts start with GSM_: the PCN band uses the GSM code for
  // product information.
  ASSERT_EQ(start(9), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    phone.clear_requests();
    EXPECT_EQ(kp310_pci_prod_info_write(r.id, r.value), r.rc);
    EXPECT_EQ(text(), std::string(r.text).substr(0, PCI_LAST_ERROR_TEXT_MAX));
    // Refused input has to be caught before anything is sent, so the phone never holds
    // half-checked text.
    if (r.sent.empty())
      EXPECT_TRUE(phone.requests().empty());
    else
      EXPECT_EQ(phone.requests().back().data, r.sent);
  }
  // Changes the status byte in the reply. The write itself is well formed, so 196 must come from
  // the phone's answer.
  phone.answer_wrongly(0x40, 203, -1, [](Bytes& r) { r[2] = 8; });
  EXPECT_EQ(kp310_pci_prod_info_write(4900, "1"), 196);
  EXPECT_EQ(text(), "GSM_pci_prod_info_write: 'error from mcu'");
}

// Two separate objects share one code and one text, so an error set through either is seen through
// the other.
TEST(PciError, OneStoreKeeps254Characters) {
  pci_error a;
  pci_error b;
  a.pci_error_text_set(std::string(300, 'x').c_str());
  EXPECT_EQ(std::strlen(b.pci_error_text_get()), 254u);
  // From here the order of calls matters: read the code before the text, because reading the text
  // resets the code to 0.
  b.pci_error_code_set(5);
  EXPECT_EQ(a.pci_error_code_get(), 5);
  EXPECT_EQ(a.pci_error_text_get(), nullptr);  // the code set emptied the text
  EXPECT_EQ(a.pci_error_code_get(), 0);        // the text get cleared the code
}

TEST(PciSystem, BaseAnswersNotSupported) {
  // Overrides nothing, so the calls below reach the base class's own versions.
  struct Bare : pci_system {};
  Bare bare;
  DWORD f;
  EXPECT_EQ(bare.pci_has_error(), 0);
  // The refusal also raises the error state: pci_has_error goes from 0 before this call to 1 after
  // it.
  EXPECT_EQ(bare.pci_duplex_freq_get(&f), 0x4000);
  EXPECT_EQ(bare.pci_has_error(), 1);
}

// ---------------------------------------------------------------------------
// Self tests

class SelfTest : public ProcTest {
 protected:
  // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
  // used in a constructor.
  SelfTest() { EXPECT_EQ(start(8), 0); }
  // Five bytes hold up to 40 tests. With 29 tests the selection uses four, and the fifth is
  // compared to show that it stays untouched.
  Bytes selection() const { return Bytes(phone_data->self_test_selection, phone_data->self_test_selection + 5); }
};

TEST_F(SelfTest, SelectionChanges) {
  struct Row {
    // id is 3100 for all tests, 3101 to 3104 for a group, or a single test id. Mode 1 switches on
    // and any other value off.
    WORD id, mode;
    WORD rc;
    Bytes before, after;
  };
  // A single id changes one bit: 0xF060 is index 28, so bit 4 of the fourth byte, and 0xFF becomes
  // 0xEF. A group replaces the whole selection, which is why 3103 also removes the bit set before
  // it, and switching 3101 off clears everything.
  const Row rows[] = {
      {3100, 1, 0, {0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0}},
      {3100, 0, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, {0, 0, 0, 0, 0}},
      {0xF05A, 1, 0, {0, 0, 0, 0, 0}, {0x40, 0, 0, 0, 0}},
      {0xF060, 0, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0xEF, 0}},
      {0xF060, 7, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0xEF, 0}},  // not 1: off
      {0x1234, 1, 18, {1, 2, 3, 4, 0}, {1, 2, 3, 4, 0}},
      {0xF032, 1, 18, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},  // slots past the count
      {3103, 1, 0, {0, 0, 0, 1, 0}, {0x40, 0, 0, 0, 0}},
      {3101, 0, 0, {9, 9, 9, 9, 0}, {0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    std::memcpy(rec().self_test_selection, r.before.data(), 5);
    // Stands for a result walk in progress. Each row expects it back at 0, the refused ones too.
    rec().self_test_cursor = 3;
    EXPECT_EQ(pci_self_test_set(3000, r.id, r.mode), r.rc);
    EXPECT_EQ(selection(), r.after);
    EXPECT_EQ(rec().self_test_cursor, 0);
  }
  EXPECT_EQ(text(), "");
  EXPECT_EQ(pci_self_test_set(3000, 0x1234, 1), 18);
  EXPECT_EQ(text(), "pci_self_test_set: 'mcu_test > pci_self_test_bytemap_size'");
  // Any other selection id is the start-up selection.
  EXPECT_EQ(pci_self_test_set(3007, 0xF052, 1), 0);
  // 0xF052 is index 1, so it sets bit 1 of the first byte, 0x02.
  EXPECT_EQ(rec().startup_self_test_selection[0], 0x02);
  WORD active = 9;
  EXPECT_EQ(pci_self_test_activation_get(3001, 0xF052, &active), 0);
  EXPECT_EQ(active, 1);
  // The same test is off in the run selection, which the last row cleared; the two selections must
  // not be mixed up.
  EXPECT_EQ(pci_self_test_activation_get(3000, 0xF052, &active), 0);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(pci_self_test_activation_get(3000, 0x1234, &active), 18);
  EXPECT_EQ(text(), "pci_self_test_activation_get: 'invalid test'");
}

TEST_F(SelfTest, GroupSetRules) {
  // Index 0 is the invalid test, so a group that contains its bit is refused.
  const BYTE first_bit[5] = {0x01, 0, 0, 0, 0};
  EXPECT_EQ(pci_self_test_group_set(3101, first_bit, 29), 18);
  EXPECT_EQ(text(), "pci_self_test_group_set: 'INVALID SELF-TEST!'");
  // Bit 1 and bit 39, the last one that five bytes can hold.
  const BYTE bits[5] = {0x02, 0, 0, 0, 0x80};
  // 41 tests would need a sixth byte. The refusal must leave the test count at 29.
  EXPECT_EQ(pci_self_test_group_set(3101, bits, 41), 18);
  EXPECT_EQ(pci_self_test_bytemap_size, 29);
  EXPECT_EQ(pci_self_test_group_set(3105, bits, 29), 18);
  EXPECT_EQ(text(), "pci_self_test_group_set: 'default:'");
  // An accepted group also sets the global test count, which from then on decides how many bitmap
  // bytes are sent.
  EXPECT_EQ(pci_self_test_group_set(3102, bits, 40), 0);
  EXPECT_EQ(pci_self_test_bytemap_size, 40);
  EXPECT_EQ(rec().self_test_groups[1][4], 0x80);
  // A run of 40 tests sends five bitmap bytes.
  EXPECT_EQ(pci_self_test_set(3000, 3100, 1), 0);
  WORD failed;
  EXPECT_EQ(pci_self_test_run(&failed), 0);
  EXPECT_EQ(request(206), (Bytes{206, 40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(SelfTest, RunReportsTheFirstFailedTest) {
  WORD failed = 7;
  // With nothing selected the run is refused locally, before any request.
  EXPECT_EQ(pci_self_test_run(&failed), 20);
  EXPECT_EQ(text(), "pci_self_test_run: 'no tests defined!'");
  EXPECT_TRUE(phone.requests().empty());
  ASSERT_EQ(pci_self_test_set(3000, 3102, 1), 0);
  // The index the phone reports and the id expected for it. 0 means that no test failed, 29 falls
  // on a filler slot, and 60 is handed back as a plain number.
  const std::pair<BYTE, WORD> rows[] = {{0, 0}, {4, 0xF036}, {29, 0xF032}, {60, 60}};
  for (auto [index, id] : rows) {
    phone.st.first_failed = index;
    // A new run makes old results stale, so the cursor must return to 0 for the next result call
    // to fetch again.
    rec().self_test_cursor = 5;
    EXPECT_EQ(pci_self_test_run(&failed), 0);
    EXPECT_EQ(failed, id);
    EXPECT_EQ(rec().self_test_cursor, 0);
  }
  // The count, then the bitmap rounded up to whole bytes: 29 tests need four.
  EXPECT_EQ(request(206), (Bytes{206, 29, 0x0A, 0x02, 0, 0}));
  phone.stay_silent(0x40, 206);
  EXPECT_EQ(pci_self_test_run(&failed), 129);
}

TEST_F(SelfTest, ResultWalkReportsOneFailurePerCall) {
  phone.st.self_test_results = {};
  phone.st.self_test_results[1] = 5;
  // 0xFF is not counted as a failure: index 3 is missing from each list of reports below.
  phone.st.self_test_results[3] = 0xFF;
  phone.st.self_test_results[4] = 7;
  phone.st.self_test_results[9] = 3;
  struct Row {
    WORD id;
    // The ids expected from successive calls. 0 marks the end, and the second 0 for id 3100 shows
    // that a finished walk does not start again.
    std::vector<WORD> reports;
  };
  const Row rows[] = {
      {3100, {0xF052, 0xF036, 0xF040, 0, 0}},
      {3102, {0xF052, 0xF040, 0}},  // indexes 1, 3 and 9
      {3103, {0}},
      {0xF05A, {0xF05A, 0xF05A}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    rec().self_test_cursor = 0;
    phone.clear_requests();
    for (WORD want : r.reports) {
      WORD got = 1;
      EXPECT_EQ(pci_self_test_result_get(r.id, &got), 0);
      EXPECT_EQ(got, want);
    }
    // The results are fetched when the cursor is 0; later calls of the walk go on through the
    // stored copy.
    EXPECT_EQ(commands(), (std::vector<int>{207}));  // fetched once
  }
  WORD got;
  EXPECT_EQ(pci_self_test_result_get(0, &got), 18);
  EXPECT_EQ(text(), "pci_self_test_result_get: 'mcu_test == 0'");
  EXPECT_EQ(pci_self_test_result_get(0x4321, &got), 18);
  // A change of the selection fetches fresh results.
  pci_self_test_set(3000, 3100, 1);
  phone.clear_requests();
  phone.st.self_test_results = {};
  EXPECT_EQ(pci_self_test_result_get(3100, &got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(commands(), (std::vector<int>{207}));
  // A failed fetch is fetched again on the next call.
  rec().self_test_cursor = 0;
  // Just one request goes unanswered. The failed call must leave the cursor at 0, or the next one
  // would walk through results that never arrived.
  phone.stay_silent(0x40, 207, -1, 1);
  EXPECT_EQ(pci_self_test_result_get(3100, &got), 129);
  EXPECT_EQ(pci_self_test_result_get(3100, &got), 0);
}

TEST_F(SelfTest, Names) {
  struct Row {
    WORD id, length;
    WORD rc;
    std::string name;
  };
  // The name is cut to length - 1 characters. A length of 1 leaves room for none, and the empty
  // result is reported as 16 like an unknown id. A length of 0 writes nothing, so the old content
  // stays.
  const Row rows[] = {
      {0xF05F, 5, 22, "IMEI"},  // a name of length - 1 characters counts as cut
      {0xF05F, 6, 0, "IMEI"},
      {0xF052, 5, 22, "MCU_"},
      {0, 30, 0, "INVALID_SELF_TEST"},
      {0x1234, 30, 16, ""},
      {0xF060, 1, 16, ""},
      {0xF060, 0, 22, "old"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    char buffer[40] = "old";
    EXPECT_EQ(pci_self_test_name_get(r.id, buffer, r.length), r.rc);
    EXPECT_EQ(std::string(buffer), r.name);
  }
  char buffer[40];
  EXPECT_EQ(pci_self_test_name_get(0x1234, buffer, 40), 16);
  EXPECT_EQ(text(), "pci_self_test_name_get: 'strlen(test_name)==0'");
}

TEST_F(SelfTest, StartupSelectionRoundTrip) {
  phone.st.startup_bitmap = {0x11, 0x22, 0x33, 0x04, 0};
  EXPECT_EQ(pci_startup_self_test_get(), 0);
  // Four bytes are compared, as many as 29 tests need.
  EXPECT_EQ(Bytes(rec().startup_self_test_selection, rec().startup_self_test_selection + 4),
            (Bytes{0x11, 0x22, 0x33, 0x04}));
  rec().startup_self_test_selection[0] = 0x55;
  EXPECT_EQ(pci_startup_self_test_set(), 0);
  EXPECT_EQ(phone.st.startup_bitmap[0], 0x55);
  // Changes the status byte in the reply; the write must then return 21 instead of reporting
  // success.
  phone.answer_wrongly(0x40, 210, -1, [](Bytes& r) { r[1] = 2; });
  EXPECT_EQ(pci_startup_self_test_set(), 21);
}

}  // namespace
