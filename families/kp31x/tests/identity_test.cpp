// Identity, information, values, settings, presets, warranty and SIM data.
#include "proc_fixture.h"
#include "proc/pci_identity.h"

#include <cstring>
#include <functional>

namespace {

class IdentityTest : public ProcTest {
 protected:
  // A googletest ASSERT cannot be used in a constructor because it returns from the function, so a
  // failed start is recorded with EXPECT and the test body still runs.
  IdentityTest() { EXPECT_EQ(start(8), 0); }
};

TEST_F(IdentityTest, SerialNumber) {
  char buffer[30] = "old";
  // The number has 18 characters, so 19 is the smallest length that also holds the NUL.
  EXPECT_EQ(pci_serial_number_read(buffer, 19), 0);
  EXPECT_EQ(std::string(buffer), "357001/23/456789/0");
  phone.clear_requests();
  // A length of 18 is refused before anything is sent, as the empty request list shows.
  EXPECT_EQ(pci_serial_number_read(buffer, 18), 18);
  EXPECT_TRUE(phone.requests().empty());
  // The phone answers, but with a bad status byte. The read gives 17 and also empties the buffer,
  // which still held the number from the first call.
  phone.answer_wrongly(0x40, 102, -1, [](Bytes& r) { r[1] = 0; });
  EXPECT_EQ(pci_serial_number_read(buffer, 30), 17);
  EXPECT_EQ(std::string(buffer), "");
  EXPECT_EQ(text(), "pci_serial_number_read: 'status_field != OK'");
}

TEST_F(IdentityTest, InformationTexts) {
  phone.st.info[1] = "V 05.10";
  phone.st.info[16] = "ABCDEFGHIJ";
  struct Row {
    WORD id, length;
    WORD rc;
    std::string out;
    const char* text;
    WORD code;  // the stored error code
  };
  const std::string ver = PCI_VER;
  // A buffer that is too short gives 22 and the text cut to fit: length 5 leaves "V 30" and the
  // NUL. The ten letters of 2201 need length 11, and with 10 only nine arrive. An id that cannot
  // be read gives 16 and leaves the buffer empty.
  const Row rows[] = {
      {2100, 200, 0, "V 05.10", "", 0},
      {2106, 200, 0, ver, "", 0},
      {2106, 5, 22, "V 30", "pci_info_read: 'strlen (PCI_VER) >= len'", 22},
      {2201, 11, 0, "ABCDEFGHIJ", "", 0},
      {2201, 10, 22, "ABCDEFGHI", "pci_info_read: '(strlen(info)+1) > len'", 22},
      {2202, 50, 194, "", "pci_info_read: 'loc_status == LOC_ERROR_NO_VERSION'", 194},
      {2105, 50, 16, "", "", 16},
      {2104, 50, 16, "", "pci_info_read: 'default:'", 16},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    char buffer[200] = {};
    EXPECT_EQ(pci_info_read(r.id, buffer, r.length), r.rc);
    EXPECT_EQ(std::string(buffer), r.out);
    EXPECT_EQ(text(), r.text);
    // The stored error code has to follow each call, also back to 0 after a success, so the rows
    // mix good and bad results.
    EXPECT_EQ(pci_last_error_code_get(), r.code);
  }
  EXPECT_EQ(std::count(ver.begin(), ver.end(), '\n'), 4);
  EXPECT_EQ(ver.substr(0, 17), "V 30.05\n30-01-98\n");
  EXPECT_EQ(pci_info_write(2107), 0);
  // The version goes to the phone as digits only, so "V 30.05" is written as "3005".
  EXPECT_EQ(phone.st.info[11], "3005");
  EXPECT_EQ(pci_info_write(2100), 16);
}

TEST_F(IdentityTest, ValuesRead) {
  // Each channel holds 10 plus its own number, so a result names the channel it came from: 2306
  // gives 15 and therefore reads channel 5.
  phone.st.ad = {10, 11, 12, 13, 14, 15, 16, 17};
  phone.st.scaled[5] = 4100;
  phone.st.rssi = 0x1234;  // 4660 / 64 = 72
  phone.st.blocks[{2, 0x2000E}] = {0x04};
  phone.st.blocks[{1, 257}] = {0x12, 0x34};
  struct Row {
    WORD id;
    WORD rc;
    DWORD value;
  };
  // For 2300 the raw 4660 is first divided by 64 to 72 with the fraction dropped, and the value
  // returned is 720, ten times that. The unknown id 9999 gives 16.
  const Row rows[] = {{2300, 0, 720}, {2303, 0, 1},   {2329, 0, 0},    {2306, 0, 15},
                      {2307, 0, 4100}, {2308, 0, 15}, {2310, 0, 12},   {2312, 0, 14},
                      {2314, 0, 13},  {2359, 0, 10},  {2363, 0, 17},   {2369, 0, 16},
                      {2370, 0, phone.ad_channel_1()},  {2330, 0, 600}, {2345, 0, 1},    {2366, 0, 0x1234},
                      {2368, 0, 2000}, {2383, 0, 0x1234}, {2384, 0, 20}, {2385, 0, 0},
                      {2311, 0, 14},  {9999, 16, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // The 77 shows that the value is written in each case; even the refused id sets it to 0.
    DWORD value = 77;
    EXPECT_EQ(pci_value_read(r.id, &value), r.rc);
    EXPECT_EQ(value, r.value);
  }
  // The readings are also kept in the shared record, here the 17 of channel 7.
  EXPECT_EQ(rec().ad_values[7], 17);
  // The reply carries 9 in its second byte, which the read takes as an invalid channel and reports
  // as 19.
  phone.answer_wrongly(0x40, 145, -1, [](Bytes& r) { r[1] = 9; });
  DWORD value;
  EXPECT_EQ(pci_value_read(2313, &value), 19);
  EXPECT_EQ(text(), "pci_value_read: bsi: 'INVALID CHANNEL!'");
  phone.clear_faults();
  // A missing card is a valid answer: the call succeeds and the value is 0.
  phone.st.sim_present = false;
  EXPECT_EQ(pci_value_read(2345, &value), 0);
  EXPECT_EQ(value, 0u);
}

TEST_F(IdentityTest, SimPresenceTellsASilentPhoneFromAMissingCard) {
  struct Row {
    const char* name;
    // Sets up the fault for the row. It runs after clear_faults, so the faults of the rows before
    // do not add up.
    std::function<void(sim::Kp31xPhone&)> fault;
    WORD rc;  // also the stored error code
    // A nullptr means that the error text is not compared for this row.
    const char* text;
  };
  const Row rows[] = {
      // A refused SIM access keeps the documented answer: 0 and no error.
      {"access refused", [](sim::Kp31xPhone& p) { p.answer_wrongly(0x40, 114, 29, [](Bytes& r) { r[2] = 0; }, 1); },
       0, ""},
      // A phone that does not answer is reported as such, at either request.
      {"type read unanswered", [](sim::Kp31xPhone& p) { p.stay_silent(0x40, 114, 19); }, 129, nullptr},
      {"access open unanswered", [](sim::Kp31xPhone& p) { p.stay_silent(0x40, 114, 29); }, 129, nullptr},
      {"silent phone", [](sim::Kp31xPhone& p) { p.stay_silent(0x40); }, 129, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    phone.clear_faults();
    r.fault(phone);
    DWORD value = 77;
    EXPECT_EQ(pci_value_read(2345, &value), r.rc);
    // The value is 0 both for a refused access and for a silent phone. Only the return code tells
    // a caller which of the two it was.
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(pci_last_error_code_get(), r.rc);
    if (r.text) {
      EXPECT_EQ(text(), r.text);
    }
  }
}

TEST_F(IdentityTest, ImsiReadClosesSimAccessOnEveryPath) {
  char imsi[20];
  phone.st.sim_access_log.clear();
  EXPECT_EQ(pci_sim_imsi_read(imsi, sizeof imsi), 0);
  // The log holds 1 for opening the SIM access and 2 for closing it.
  EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));
  phone.st.sim_access_log.clear();
  // Only the data read in the middle goes unanswered, so the access is already open when the call
  // fails. The 2 must still follow, or the access would be left open in the phone.
  phone.stay_silent(0x40, 114, 27);
  EXPECT_NE(pci_sim_imsi_read(imsi, sizeof imsi), 0);
  EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));
}

// Each read of 2315 returns the next reference value, so the position is kept between calls. After
// eight values a read gives 9999999 as the end mark and the next one starts again at the first.
// The second round proves the restart; the upper eight of the 16 stored values are not returned.
TEST_F(IdentityTest, ReferenceValuesCycle) {
  for (int i = 0; i < 16; ++i) phone.st.ad_refs[i] = WORD(100 + i);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 8; ++i) {
      DWORD value = 0;
      EXPECT_EQ(pci_value_read(2315, &value), 0);
      EXPECT_EQ(value, DWORD(100 + i));
    }
    DWORD value = 0;
    EXPECT_EQ(pci_value_read(2315, &value), 0);
    EXPECT_EQ(value, 9999999u);
  }
}

TEST_F(IdentityTest, ValuesWritten) {
  struct Row {
    WORD id;
    std::int32_t value;
    WORD rc;
    const char* text;
  };
  // The pwm value may run from -255 to 255, and 256 on either side is refused with 17. The
  // charging value ends at 255 and is refused with 18. An id that cannot be written gives 16.
  const Row rows[] = {
      {2323, -255, 0, ""},
      {2323, 200, 0, ""},
      {2323, 256, 17, "pci_value_write: pwm: 'invalid data in parameter value!'"},
      {2323, -256, 17, "pci_value_write: pwm: 'invalid data in parameter value!'"},
      {2365, 3, 0, ""},
      {2365, 256, 18, "pci_value_write: charging: 'invalid parameter!'"},
      {2366, 0xABCD, 0, ""},
      {2368, -700, 0, ""},
      {2384, 25, 0, ""},
      {2385, 9, 0, ""},
      {2329, 5, 0, ""},
      {2386, 6, 0, ""},
      {2305, 0, 0, ""},
      {2300, 0, 16, "pci_value_write: 'default:'"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // The parameter is unsigned, so a negative value wraps: -255 is passed as 4294967041 and has
    // to be read as signed again on the other side.
    EXPECT_EQ(pci_value_write(r.id, DWORD(r.value)), r.rc);
    EXPECT_EQ(text(), r.text);
  }
  // The checks from here on look at the state after all rows. The two refused pwm values came
  // after 200, so 200 shows that they did not reach the phone.
  EXPECT_EQ(phone.st.pwm_sel, 200);
  EXPECT_EQ(phone.st.pwm_value, 1);
  // The word is stored high byte first.
  EXPECT_EQ((phone.st.blocks[{1, 257}]), (Bytes{0xAB, 0xCD}));
  EXPECT_EQ(rec().sleep_time, -700);
  EXPECT_EQ(rec().base_offset, 25.0f);
  EXPECT_EQ(rec().base_level_calculation, 1);
  EXPECT_EQ(phone.st.auxout, 5);
  EXPECT_EQ(phone.st.ibi, 6);
  EXPECT_EQ(phone.st.compensation, 60);
  EXPECT_EQ(pci_value_write(2323, DWORD(-255)), 0);
  // The sign travels apart from the size: -255 is sent as 255 followed by 0, whereas the positive
  // 200 above left a 1 in the second place.
  EXPECT_EQ(request(149), (Bytes{149, 255, 0}));
  EXPECT_EQ(request(142), (Bytes{142, 0}));
  // The reply has a zero status byte, so the write is reported as failed with 19 although the
  // phone did answer.
  phone.answer_wrongly(0x40, 154, -1, [](Bytes& r) { r[1] = 0; });
  EXPECT_EQ(pci_value_write(2329, 1), 19);
  EXPECT_EQ(text(), "pci_value_write: 'auxout write failed in hw driver!'");
}

// Values the phone takes as a byte or a word: the last that fits is written
// and reads back from the phone; one beyond is refused (18) with nothing sent.
TEST_F(IdentityTest, ByteAndWordValuesAtTheirEnds) {
  struct Row {
    WORD id;
    DWORD value;
    const char* refused;  // nullptr: written
    // Reads the value back from where the phone keeps it. It is empty for the display row, which
    // only checks the refusal.
    std::function<DWORD()> held;
  };
  // The values just beyond are chosen so that a silent cut would show: 0x105 cut to a byte and
  // 0x10005 cut to a word would both become 5, which is neither the old content nor the value
  // asked for.
  const Row rows[] = {
      {2329, 0xFF, nullptr, [this] { return DWORD(phone.st.auxout); }},
      {2329, 0x100, "pci_value_write: auxout: 'invalid parameter!'", [this] { return DWORD(phone.st.auxout); }},
      {2386, 0xFF, nullptr, [this] { return DWORD(phone.st.ibi); }},
      {2386, 0x105, "pci_value_write: asic: 'invalid parameter!'", [this] { return DWORD(phone.st.ibi); }},
      {2366, 0xFFFF, nullptr, [] {
         DWORD v = 0;
         return pci_value_read(2366, &v) == 0 ? v : DWORD(-1);
       }},
      {2366, 0x10005, "pci_value_write: memory word: 'invalid parameter!'", [this] {
         const Bytes& b = phone.st.blocks[{1, 257}];
         return b.size() == 2 ? DWORD(b[0] << 8 | b[1]) : DWORD(-1);
       }},
      {2382, 0x100, "pci_value_write: display: 'invalid parameter!'", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.id) + " " + std::to_string(r.value));
    // Each row starts from known contents, 7 and 0x1234, so a refused write can be seen to have
    // left them alone.
    phone.st.auxout = phone.st.ibi = 7;
    phone.st.blocks[{1, 257}] = Bytes{0x12, 0x34};
    phone.clear_requests();
    if (r.refused) {
      EXPECT_EQ(pci_value_write(r.id, r.value), 18);
      EXPECT_EQ(text(), r.refused);
      EXPECT_TRUE(phone.requests().empty());
      if (r.held) EXPECT_EQ(r.held(), r.id == 2366 ? 0x1234u : 7u);
      continue;
    }
    ASSERT_EQ(pci_value_write(r.id, r.value), 0) << text();
    EXPECT_EQ(r.held(), r.value);
  }
}

TEST_F(IdentityTest, SettingsAndPresets) {
  phone.st.ui_codes[1] = "12345";
  char buffer[10] = {};
  // Five digits and the NUL need a length of 6, and 5 is refused with 22.
  EXPECT_EQ(pci_settings_read(2500, buffer, 6), 0);
  EXPECT_EQ(std::string(buffer), "12345");
  EXPECT_EQ(pci_settings_read(2500, buffer, 5), 22);
  EXPECT_EQ(pci_settings_read(2501, buffer, 10), 16);
  phone.st.ui_codes.clear();
  // With no code in the phone the read gives 17 and empties the buffer, so the "12345" of the
  // first read does not remain.
  EXPECT_EQ(pci_settings_read(2500, buffer, 10), 17);
  EXPECT_EQ(std::string(buffer), "");
  EXPECT_EQ(pci_settings_write(2500, "54321"), 0);
  // Id 2500 goes to code 1 in the phone, while 2504 below goes to code 10.
  EXPECT_EQ(phone.st.ui_codes[1], "54321");
  EXPECT_EQ(pci_settings_write(2504, "11111"), 0);
  EXPECT_EQ(phone.st.ui_codes[10], "11111");
  EXPECT_EQ(pci_settings_write(2505, "1"), 16);
  EXPECT_EQ(text(), "pci_settings_write: 'default'");
  vtest::TempDir dir;
  // The file has one number per line. The second and third, 05 and 02, select the setting and the
  // last, 07, is its new value.
  const std::string file = dir.write("ui.txt", "01\r\n05\r\n02\r\n07\r\n");
  phone.st.ui_settings[{5, 2}] = 0;
  EXPECT_EQ(pci_settings_write(2503, file.c_str()), 0);
  EXPECT_EQ((phone.st.ui_settings[{5, 2}]), 7);
  // Each preset id goes with the code byte that has to appear in the request. The ids have gaps:
  // 2602 lies between valid ones and is still refused.
  const std::pair<WORD, BYTE> presets[] = {{2600, 127}, {2601, 8}, {2605, 16}, {2607, 56}, {2610, 2}};
  for (auto [id, code] : presets) {
    EXPECT_EQ(pci_preset(id), 0);
    EXPECT_EQ(request(101), (Bytes{101, code, 0}));
  }
  EXPECT_EQ(pci_preset(2602), 16);
  EXPECT_EQ(text(), "pci_preset: 'default:");
}

TEST_F(IdentityTest, Warranty) {
  struct Row {
    WORD id;
    const char* value;
    WORD rc;
    const char* text;
  };
  // Id 2701 takes exactly four digits: a letter among them and a fifth digit are both refused with
  // 18, each with its own text. The state names of 2705 are case-sensitive.
  const Row writes[] = {
      {2701, "0599", 0, ""},
      {2701, "05a9", 18, "pci_warr_info_write: 'isdigit(info[i]) == 0'"},
      {2701, "05999", 18, "pci_warr_info_write: 'info[i] != '"},
      {2700, "1234567890123456", 0, ""},
      {2704, "TRUE", 0, ""},
      {2705, "EXCHANGE", 0, ""},
      {2705, "exchange", 18, "pci_warr_info_write: PCI_WARR_INFO_STATE: 'state \"exchange\" not known!'"},
      {2706, "1234", 0, ""},
      {2707, "1", 18, "pci_warr_info_write: 'default:'"},
  };
  for (const Row& r : writes) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(pci_warr_info_write(r.id, r.value), r.rc);
    EXPECT_EQ(text(), r.text);
  }
  // The states are stored as one byte and not as text: EXCHANGE as 2 and TRUE as 1.
  EXPECT_EQ(phone.st.warranty[6], std::string(1, '\2'));
  EXPECT_EQ(phone.st.warranty[5], std::string(1, '\1'));
  struct Read {
    WORD id, length;
    WORD rc;
    std::string out;
  };
  // The length must include the NUL, so "0599" needs 5. For 2704 and 2705 the limit is fixed and
  // not taken from the text: TRUE would fit in 5 but 6 is required, and EXCHANGE would fit in 9
  // but 10 is required. A refused read empties the buffer.
  const Read reads[] = {{2701, 5, 0, "0599"}, {2701, 4, 18, ""},       {2704, 6, 0, "TRUE"},
                        {2704, 5, 18, ""},    {2705, 10, 0, "EXCHANGE"}, {2705, 9, 18, ""},
                        {2700, 17, 0, "1234567890123456"}, {2706, 5, 0, "1234"},
                        {2706, 4, 18, ""},    {2708, 20, 18, ""}};
  for (const Read& r : reads) {
    SCOPED_TRACE(r.id);
    char buffer[30] = "old";
    EXPECT_EQ(pci_warr_info_read(r.id, buffer, r.length), r.rc);
    EXPECT_EQ(std::string(buffer), r.out);
  }
  // A state byte without a known name is refused and its number put in the error text.
  phone.st.warranty[6] = "\x05";
  char buffer[20];
  EXPECT_EQ(pci_warr_info_read(2705, buffer, 20), 18);
  EXPECT_EQ(text(), "pci_warr_info_read: PCI_WARR_INFO_STATE: 'state (5) not known!'");
}

TEST_F(IdentityTest, SimData) {
  char buffer[30] = {};
  // The 20 digits and the NUL need exactly 21.
  EXPECT_EQ(pci_sim_read(2812, buffer, 21), 0);
  EXPECT_EQ(std::string(buffer), "89440123456789012345");
  phone.st.sim_data[1] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  phone.st.sim_access_log.clear();
  EXPECT_EQ(pci_sim_read(2814, buffer, 11), 0);
  // This item is raw data without a NUL, so it is compared byte by byte and a length of 11 is
  // enough for 11 bytes.
  EXPECT_EQ(Bytes(buffer, buffer + 11), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));
  // A failed data read still closes the SIM access it opened.
  for (WORD id : {2813, 2814}) {
    SCOPED_TRACE(id);
    phone.st.sim_access_log.clear();
    phone.stay_silent(0x40, 114, 30);
    EXPECT_EQ(pci_sim_read(id, buffer, 11), 129);
    EXPECT_EQ(pci_last_error_code_get(), 129);
    EXPECT_EQ(phone.st.sim_access_log, (Bytes{1, 2}));
    phone.clear_faults();
  }
  EXPECT_EQ(pci_sim_read(2814, buffer, 10), 18);
  EXPECT_EQ(pci_sim_read(2815, buffer, 30), 16);
  // The refusal text comes from pci_sim_imsi_read, so this id is passed on to it and its minimum
  // length of 10 applies.
  EXPECT_EQ(pci_sim_read(2811, buffer, 9), 18);
  EXPECT_EQ(text(), "pci_sim_imsi_read 'len < 10'");
  EXPECT_EQ(pci_sim_read(2811, buffer, 30), 0);
  EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{0x29, 0x44}));
}

TEST_F(IdentityTest, SimLock) {
  // The answer is built by hand, and each part gets its own values so that a wrong offset shows in
  // the result.
  Bytes record(23, 0);
  record[0] = 0;                            // status
  record[3] = 1;                            // third flag: locked
  record[6] = 0x4F;                         // first data byte
  record[7] = 0x12;
  record[18] = 1, record[19] = 2, record[20] = 3, record[21] = 4;  // counters
  record[14] = 0x01, record[15] = 0x02;     // first value
  phone.st.sim_lock[3] = record;
  BYTE flags[5], last = 9, locked = 0;
  WORD w1 = 0, w2 = 0, sum = 0;
  char buffer[16];
  EXPECT_EQ(pci_sim_lock_get(3, flags, buffer, 16, &w1, &w2, &last, &sum, &locked), 0);
  // Each data byte becomes two characters, and a half-byte that is no decimal digit becomes '?':
  // 0x4F gives "4?" and 0x12 gives "12".
  EXPECT_EQ(std::string(buffer).substr(0, 4), "4?12");
  EXPECT_EQ(std::strlen(buffer), 15u);
  EXPECT_EQ(locked, 1);
  // The four counters 1, 2, 3 and 4 are returned only as their sum.
  EXPECT_EQ(sum, 10);
  // The bytes 0x01 and 0x02 are joined high byte first.
  EXPECT_EQ(w1, 0x0102);
  EXPECT_EQ(last, 0);
  // Eight bytes hold seven characters and the NUL. The text is cut to that and the call returns
  // 22, so the buffer is filled although the call failed.
  EXPECT_EQ(pci_sim_lock_get(3, flags, buffer, 8, &w1, &w2, &last, &sum, &locked), 22);
  EXPECT_EQ(std::string(buffer), "4?12000");
  // A status byte other than 0 fails the call with 17, even though the rest of the record is
  // unchanged.
  record[0] = 1;
  phone.st.sim_lock[3] = record;
  EXPECT_EQ(pci_sim_lock_get(3, flags, buffer, 16, &w1, &w2, &last, &sum, &locked), 17);
}

TEST_F(IdentityTest, UiSettingsProfileAndAutoTune) {
  phone.st.ui_settings[{4, 5}] = 0;
  EXPECT_EQ(pci_ui_settings_write(5000, 4, 5, 6), 0);
  EXPECT_EQ((phone.st.ui_settings[{4, 5}]), 6);
  BYTE o1 = 0, o2 = 0, o3, o4;
  EXPECT_EQ(pci_ui_settings_read(5000, 4, 5, &o1, &o2, &o3, &o4), 0);
  EXPECT_EQ(o1, 4);  // the pass
  EXPECT_EQ(o2, 6);
  EXPECT_EQ(pci_ui_settings_read(5001, 4, 5, &o1, &o2, &o3, &o4), 18);
  // A setting the phone does not support gives 130 and not the 18 of a wrong parameter, so the two
  // can be told apart.
  phone.st.unsupported_settings.insert({4, 5});
  EXPECT_EQ(pci_ui_settings_write(5000, 4, 5, 6), 130);
  BYTE profile[4] = {};
  EXPECT_EQ(pci_product_profile_read(profile, 4), 0);
  EXPECT_EQ(Bytes(profile, profile + 4), (Bytes{1, 2, 3, 4}));
  // The profile has four bytes and no NUL, so 4 is just enough and 3 is refused.
  EXPECT_EQ(pci_product_profile_read(profile, 3), 18);
  const BYTE written[4] = {9, 8, 7, 6};
  EXPECT_EQ(pci_product_profile_write(written), 0);
  EXPECT_EQ(request(107), (Bytes{107, 9, 8, 7, 6}));
  // The 5 shows that the call itself sets the result to 0.
  double out = 5;
  EXPECT_EQ(pci_auto_tune(4251, &out), 0);
  EXPECT_EQ(out, 0.0);
  EXPECT_EQ(pci_auto_tune(4252, &out), 18);
}

}  // namespace
