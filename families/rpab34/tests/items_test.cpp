// The item procedures against the simulated phone.
#include "fixture.h"
#include "pci/items.h"
#include "pci/pci.h"
#include "pci/phone_data.h"

#include <cstring>
#include <string>

namespace {

using Items = PhoneDataTest;

TEST_F(Items, RefusedWithoutSending) {
  open(' ');
  // Taken before the table, because the calls run while the table is being initialised, in the
  // order of its rows. Comparing with this mark at the end shows that none of them sent a request.
  const std::size_t mark = phone.requests().size();
  DWORD v = 0;
  const struct {
    const char* name;
    WORD result;
  } table[] = {
      {"reading item 308", rq_pci_item_read(308, &v)},
      {"audio setting 317 on variant ' '", rq_pci_audio_setting(317, 1)},
      {"warranty 257 of \"12a\"", rq_pci_warranty_write(257, "12a")},
      {"warranty 258 of five digits", rq_pci_warranty_write(258, "12345")},
      {"warranty 261 of another word", rq_pci_warranty_write(261, "BROKEN")},
      {"audio loop 261", rq_pci_audio_loop(261)},
      {"antenna path 1", rq_pci_antenna_path(1)},
      {"transmitter 258", rq_pci_tx_set(258)},
      {"factory setting 259", rq_pci_factory_set(259)},
      {"self-test id 999", rq_pci_self_test_mark(999, true)},
      {"display pattern before the start", rq_pci_display_test(261)},
  };
  for (const auto& row : table) EXPECT_NE(row.result, 0) << row.name;
  EXPECT_EQ(table[0].result, 52);
  // The last row has a result of its own: a pattern is asked for although item 256 has not yet
  // started the display test.
  EXPECT_EQ(table[10].result, 306);
  EXPECT_EQ(phone.requests().size(), mark);
}

TEST_F(Items, Readings) {
  open('!');
  phone.st.param_values[42] = 400;
  phone.st.param_values[4] = 3;
  phone.st.generator_dbm = -70.5;
  phone.st.receiving = true;
  // Item 267 scales the raw 400: 400 * 0.0091603 + 0.495 is 4.159, times 100 and cut to a whole
  // number 415. Item 269 is -705 held in a DWORD; it goes through long because converting a
  // negative double straight to an unsigned type is undefined.
  const struct {
    WORD item;
    DWORD value;
  } table[] = {{267, DWORD((400 * 0.0091603 + 0.495) * 100)},
               {269, DWORD(long(-70.5 * 10))},
               {289, '!'},
               {290, 8},
               {294, 60},
               {296, 19},  // the top level of a high-power '!' phone once the flag is set below
               {302, 1},
               {305, 600},
               {306, 512},
               {312, 900},
               {261, 1}};
  // The flag comes first, as the top level computed on the next step depends on it.
  d().high_power = 1;
  d().power_level = rq_pci_top_tx_level(d());
  for (const auto& row : table) {
    // A start value that no row expects, so a read that succeeds without storing anything is
    // noticed.
    DWORD v = 0xDEAD;
    EXPECT_EQ(rq_pci_item_read(row.item, &v), 0) << row.item;
    EXPECT_EQ(v, row.value) << row.item;
  }
}

TEST_F(Items, RadioAndAudio) {
  open(' ');
  // With continuous mode off the receiver is still set to channel 62, but the transmitter is
  // refused with 52 further down until the mode is switched on.
  ASSERT_EQ(rq_pci_continuous_mode_set(62, 3, RQ_OFF), 0);
  EXPECT_EQ(phone.st.rx_channel, 62);
  EXPECT_EQ(phone.st.rx_flag, 0);
  ASSERT_EQ(rq_pci_receiver_control(262, 0), 0);
  EXPECT_EQ(phone.st.rx_gain, 1);
  ASSERT_EQ(rq_pci_receiver_control(258, -20), 0);
  EXPECT_EQ(short(phone.st.agc), -20);  // the manual value goes as it is
  ASSERT_EQ(rq_pci_tx_set(RQ_ON), 52);   // transmitting needs continuous mode
  ASSERT_EQ(rq_pci_continuous_mode_set(62, 3, RQ_ON), 0);
  ASSERT_EQ(rq_pci_tx_set(RQ_ON), 0);
  EXPECT_TRUE(phone.st.transmitting);
  EXPECT_EQ(rq_pci_receiver_control(261, 0), 53);  // not while transmitting
  ASSERT_EQ(rq_pci_audio_loop(258), 0);
  // One call sets two fields: the loop item itself, 258, and the first audio path, which becomes
  // 257.
  EXPECT_EQ(d().audio_loop_item, 258);
  EXPECT_EQ(d().audio_path_first, 257);
  ASSERT_EQ(rq_pci_audio_setting(280, 1), 0);
  EXPECT_EQ(phone.st.param_writes[17], (std::vector<BYTE>{0x02, 0xFF, 255}));
  ASSERT_EQ(rq_pci_audio_setting(318, 1), 0);
  EXPECT_EQ((phone.st.memory[{1, 13, 0}]), (std::vector<BYTE>{2}));
  ASSERT_EQ(rq_pci_antenna_path(257), 0);
  // Path 257 travels as code 130 in sub-command 131.
  EXPECT_EQ(phone.requests().back().data, (std::vector<BYTE>{1, 4, 131, 130}));
}

TEST_F(Items, IdentityItems) {
  open(' ');
  char b[64];
  // The calls are kept as functions so that each runs on a freshly cleared buffer. Sizes include
  // the terminator: the serial number has 18 characters and needs 19 bytes. A short buffer gives
  // 52 in each case, but the product code still delivers what fits, "NHE" in 4 bytes; a null text
  // means the buffer is not checked.
  const struct {
    const char* name;
    std::function<WORD()> call;
    WORD result;
    const char* text;
  } table[] = {
      {"product code", [&] { return rq_pci_prod_info_read(256, b, sizeof b); }, 0, "NHE-4"},
      {"product code cut", [&] { return rq_pci_prod_info_read(256, b, 4); }, 52, "NHE"},
      {"product type", [&] { return rq_pci_prod_info_text_read(257, b, 8); }, 0, "0510123"},
      {"product type into 7", [&] { return rq_pci_prod_info_text_read(257, b, 7); }, 52, nullptr},
      {"serial number", [&] { return rq_pci_serial_number_read(b, 19); }, 0, "357001/23/456789/0"},
      {"serial number into 18", [&] { return rq_pci_serial_number_read(b, 18); }, 52, nullptr},
      {"warranty 256", [&] { return rq_pci_warranty_read(256, b, 17); }, 0, "1234567890123456"},
      {"warranty 260", [&] { return rq_pci_warranty_read(260, b, sizeof b); }, 0, "TRUE"},
      {"warranty 261", [&] { return rq_pci_warranty_read(261, b, sizeof b); }, 0, "DEFECTIVE"},
  };
  // The phone's index is the item number less 255, so these are items 260 and 261. They hold a
  // code byte, not text: 1 reads back as TRUE for one and DEFECTIVE for the other.
  phone.st.warranty[5] = "\x01";
  phone.st.warranty[6] = "\x01";
  for (const auto& row : table) {
    std::memset(b, 0, sizeof b);
    EXPECT_EQ(row.call(), row.result) << row.name;
    if (row.text) EXPECT_STREQ(b, row.text) << row.name;
  }
  // Refusals are reported by the command concerned, 301 for the product information and 302 for
  // the warranty. Each fault is cleared before the next step so that it cannot affect it.
  phone.refuse(200, 1);
  EXPECT_EQ(rq_pci_prod_info_read(256, b, sizeof b), 301);
  phone.clear_faults();
  phone.refuse(204, 7);
  EXPECT_EQ(rq_pci_warranty_read(257, b, sizeof b), 302);
  phone.clear_faults();
  phone.st.serial_flag = 0;
  EXPECT_EQ(rq_pci_serial_number_read(b, 19), 51);
  ASSERT_EQ(rq_pci_warranty_write(261, "EXCHANGE"), 0);
  // The word EXCHANGE is stored as code 2, while item 256 below is stored as the digits given.
  EXPECT_EQ(phone.st.warranty[6], std::string(1, '\x02'));
  ASSERT_EQ(rq_pci_warranty_write(256, "1234"), 0);
  EXPECT_EQ(phone.st.warranty[1], "1234");
}

// The flag is compared with 1, not with zero: 2, 3 and 255 fail with 51 just as 0 does.
TEST_F(Items, AMemoryItemReadHoldsOnlyWithFlagOne) {
  const struct {
    BYTE flag;  // the reply's byte 19
    WORD result;
  } rows[] = {{0, 51}, {1, 0}, {2, 51}, {3, 51}, {255, 51}};
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.flag));
    open(' ');
    phone.st.memory_items[{3, 1}] = {"Office", "555"};
    phone.answer_wrongly(0, 109, [&](std::vector<sim::Message>& r) { r[0].data[5] = row.flag; }, 1);
    char t[32] = "x", u[32] = "x";
    EXPECT_EQ(rq_pci_memory_item_read(259, 1, t, 31, u, 31), row.result);
    // Released in each pass, since the next row opens the block again.
    rq_pci_phone_data_free();
  }
}

TEST_F(Items, SettingsRoundTrips) {
  open(' ');
  ASSERT_EQ(rq_pci_memory_item_write(259, 1, "Office", "555"), 0);
  // Item 259 is kept under 3, its number less 256. Item 260 therefore looks under 4, where nothing
  // has been written, and gets 51.
  EXPECT_EQ((phone.st.memory_items[{3, 1}].second), "555");
  char t[32], u[32];
  ASSERT_EQ(rq_pci_memory_item_read(259, 1, t, 31, u, 31), 0);
  EXPECT_STREQ(t, "Office");
  EXPECT_STREQ(u, "555");
  EXPECT_EQ(rq_pci_memory_item_read(260, 1, t, 31, u, 31), 51);  // an empty location

  ASSERT_EQ(rq_pci_ui_data_write(256, "Hello!"), 0);
  char ui[16];
  ASSERT_EQ(rq_pci_ui_data_read(256, ui, sizeof ui), 0);
  EXPECT_STREQ(ui, "Hello!");

  std::vector<BYTE> bands(415);
  // The pattern wraps after 255, so byte 256 is 0 again and byte 414 is 158.
  for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = BYTE(i);
  ASSERT_EQ(rq_pci_wakeup_write(bands.data()), 0);
  std::vector<BYTE> back(416, 0);
  // Reading needs a buffer one byte larger than the 415 bytes of data; exactly 415 is refused with
  // 52.
  EXPECT_EQ(rq_pci_wakeup_read(back.data(), 415), 52);
  ASSERT_EQ(rq_pci_wakeup_read(back.data(), 416), 0);
  EXPECT_EQ(std::vector<BYTE>(back.begin(), back.begin() + 415), bands);

  static const BYTE note[3] = {7, 8, 9};
  ASSERT_EQ(rq_pci_graphics_write(258, note, 3), 0);
  BYTE got[8] = {};
  BYTE count = 0;
  ASSERT_EQ(rq_pci_graphics_read(258, got, 8, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Bytes(got, got + 3), (Bytes{7, 8, 9}));
  EXPECT_EQ(phone.requests().back().data[3], 2);  // notes: selector 2

  ASSERT_EQ(rq_pci_operator_name_write(244, 1, "NET"), 0);
  // The codes go as swapped digit pairs: 244 becomes 42 F4, with F filling the missing digit, and
  // network 01 becomes 10. The name follows with its terminating zero.
  EXPECT_EQ(phone.requests().back().data, (std::vector<BYTE>{1, 4, 139, 0, 0x42, 0xF4, 0x10, 'N', 'E', 'T', 0}));
  WORD country = 0, network = 0;
  char name[16];
  ASSERT_EQ(rq_pci_operator_read(1, &country, &network, name, sizeof name), 0);
  EXPECT_EQ(country, 244);
  EXPECT_EQ(network, 1);
  EXPECT_STREQ(name, "NET");
}

TEST_F(Items, SelfTestTablesAndTheDisplayTest) {
  open(' ');
  EXPECT_EQ(rq_self_tests.count, 24);
  EXPECT_EQ(rq_self_tests.ids[0], 338);
  EXPECT_EQ(rq_self_tests.ids[14], 343);
  EXPECT_EQ(rq_self_tests.ids[49], 264);  // room for all fifty
  // Set 259 marks test 308 but not 338; marking 338 by hand then adds it to the selection.
  ASSERT_EQ(rq_pci_self_test_use_set(259), 0);
  bool on = false;
  ASSERT_EQ(rq_pci_self_test_marked(308, &on), 0);
  EXPECT_TRUE(on);
  ASSERT_EQ(rq_pci_self_test_marked(338, &on), 0);
  EXPECT_FALSE(on);
  ASSERT_EQ(rq_pci_self_test_mark(338, true), 0);
  ASSERT_EQ(rq_pci_self_test_marked(338, &on), 0);
  EXPECT_TRUE(on);
  EXPECT_EQ(rq_pci_self_test_use_set(263), 52);

  rq_self_tests.startup[0] = 0x05;
  ASSERT_EQ(rq_pci_startup_tests_write(), 0);
  // The 24 after the sub-command is the number of tests, whose bits take three bytes; 0x05 marks
  // the first and third bits of the first byte.
  EXPECT_EQ(phone.requests().back().data, (std::vector<BYTE>{1, 4, 210, 24, 0x05, 0, 0}));
  // Cleared so that the 0x05 expected below has to come from the phone.
  rq_self_tests.startup[0] = 0;
  ASSERT_EQ(rq_pci_startup_tests_read(), 0);
  EXPECT_EQ(rq_self_tests.startup[0], 0x05);

  ASSERT_EQ(rq_pci_display_test(256), 0);
  EXPECT_TRUE(phone.st.display_test);
  ASSERT_EQ(rq_pci_display_test(262), 0);
  EXPECT_EQ(phone.requests().back().data, (std::vector<BYTE>{1, 4, 211, 3, 2}));
  // Item 256 is a toggle: the first call started the display test and this one ends it.
  ASSERT_EQ(rq_pci_display_test(256), 0);
  EXPECT_FALSE(phone.st.display_test);
}

}  // namespace
