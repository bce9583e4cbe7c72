// Local-mode builders against the simulated phone: one row each, then the
// refusals (wrong echo, wrong status, silence, oversized requests, short
// replies).
#include "fixture.h"

#include <cstring>

namespace {

using P = sim::Kp31xPhone;

TEST(LocalRows, DspAndMdi) {
  static WORD w[20];
  static BYTE buf[300];
  static BYTE st;
  static float a, b, c, af[3], fe[3];
  static short si[150], sq[150];
  const WORD ch[6] = {1, 2, 3, 124, 124, 124};
  run_rows({
      {"dsp_mem_read", [] { WORD e, n; return msg_loc_dsp_mem_read(2, 0x10, 8, 1, &st, &e, &n, nullptr, buf); },
       {1, 2, 0x00, 0x10, 4, 1}, 0, "",
       [](P& p) { p.st.dsp[{2, 0x10}] = 0xABCD; },
       [](P&) { EXPECT_EQ(buf[0], 0xAB); EXPECT_EQ(buf[1], 0xCD); }},
      {"dsp_mem_read odd", [] { return msg_loc_dsp_mem_read(2, 0x10, 7, 1, nullptr, nullptr, nullptr, nullptr, buf); },
       {}, 100, "msg_loc_dsp_mem_read: 'data_len % 2 != 0'", nullptr, nullptr, false},
      {"dsp_mem_read echo", [] { WORD e = 0; BYTE s = 0; WORD r = msg_loc_dsp_mem_read(0, 0x20, 2, 0, &s, &e, nullptr, nullptr, buf); EXPECT_EQ(e, 0x21); return r; },
       {1, 0, 0, 0x20, 1, 0}, 112, "msg_loc_dsp_mem_read: 'temp_address != address'",
       [](P& p) { p.answer_wrongly(0x40, 1, -1, [](Bytes& d) { d[3] = 0x21; }); }},
      {"dsp_mem_write", [] { const BYTE d[4] = {1, 2, 3, 4}; return msg_loc_dsp_mem_write(1, 0x30, 4, d); },
       {2, 1, 0, 0x30, 2, 0, 1, 2, 3, 4}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ((p.st.dsp[{1, 0x31}]), 0x0304); }},
      {"dsp_mem_write 250 bytes", [] { static BYTE d[250]; return msg_loc_dsp_mem_write(1, 0, 250, d); },
       {}, 100, "msg_loc_dsp_mem_write: 'data_len > 255'", nullptr, nullptr, false},
      {"bitmask", [] { return msg_loc_dsp_bitmask_write(2, 12, 0xFF00, 0x0001); },
       {3, 2, 0, 12, 0xFF, 0, 0, 1}},
      {"data_flow", [] { return msg_loc_data_flow_set(2); }, {4, 2}},
      {"rssi_cal", [] { return msg_loc_rssi_calibration(60, &st, w); }, {5, 60}, 0, "", nullptr,
       [](P&) { EXPECT_EQ(w[0], 100); EXPECT_EQ(w[19], 290); }},
      {"rx_cal", [] { return msg_loc_rx_calibration(60, &st, w, &a, &b, &c); }, {5, 60}, 0, "", nullptr,
       [](P&) { EXPECT_EQ(a, -50.0f); EXPECT_EQ(b, 1.0f); EXPECT_EQ(c, 2.0f); }},
      {"freq_err", [] { return msg_loc_frequency_error_read(&st, af, fe); }, {6, 0}, 0, "",
       [](P& p) { p.st.afc_dac = 500; },
       [](P& p) { EXPECT_EQ(af[0], 159.0f); EXPECT_NEAR(fe[1], p.frequency_error(500), 1e-3); }},
      {"freq_err status", [] { return msg_loc_frequency_error_read(&st, af, fe); }, {6, 0}, 112,
       "msg_loc_frequency_error_read: 'resp status not OK'",
       [](P& p) { p.answer_wrongly(0x40, 6, -1, [](Bytes& d) { d[1] = 1; }); }},
      {"frame_set", [] { return msg_loc_frame_set(37, 37, 40, 1, 2, 600); },
       {7, 0, 0, 37, 0, 37, 0, 40, 1, 2, 0x02, 0x58}, 0, "", nullptr,
       [](P& p) { EXPECT_TRUE(p.st.frame_running); EXPECT_EQ(p.st.afc_dac, 600); }},
      {"frame_stop", [] { return msg_loc_frame_stop(); }, {8, 0}},
      {"ext_audio", [] { WORD v; return msg_loc_ext_audio_loop(1000, &v); }, {9, 0, 0x03, 0xE8}},
      {"rx_burst", [] { return msg_loc_read_rx_burst(1, si, sq); }, {12, 1}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(si[1], 0); EXPECT_EQ(si[0], -p.st.burst_amplitude); EXPECT_EQ(sq[3], p.st.burst_amplitude); }},
      {"rx_burst null", [] { return msg_loc_read_rx_burst(1, nullptr, sq); }, {}, 100,
       "msg_loc_read_rx_burst: 'Null check: (sample_i)&&(sample_q)'", nullptr, nullptr, false},
      {"rssi", [] { WORD r = 0; WORD rc = msg_loc_rssi_read(&r); EXPECT_EQ(r, 0x1200); return rc; }, {15, 0}},
      {"dc_offset", [] { return msg_mdi_modulator_dc_offset(3, 4, &st); }, {118, 2, 2, 14, 3, 4}},
      {"mod_table part 4", [] { return msg_mdi_modulator_table(4, nullptr, &st); }, {}, 100,
       "msg_mdi_modulator_table: 'part > 3'", nullptr, nullptr, false},
      {"loop_back", [] { return msg_mdi_type_loop_back(3, 2, 1); }, {118, 3, 0x1D, 0x38}},
      {"loop_back 4", [] { return msg_mdi_type_loop_back(4, 0, 0); }, {}, 100,
       "msg_mdi_type_loop_back: 'tch > 2 || s > 1 || tch_hs > 3'", nullptr, nullptr, false},
      {"power_level", [] { return msg_mdi_call_power_level_set(5, 7, 0); }, {118, 2, 4, 31, 0, 5, 7, 0}},
      {"setting_30", [] { return msg_mdi_setting_30_write(9); }, {118, 3, 9, 0x30}},
      {"setting_08", [] { return msg_mdi_setting_08_write(9); }, {118, 3, 9, 0x08}},
  });
  // The channel bitmap, whatever the message area held before.
  {
    vtest::VirtualTime t;
    P p;
    fake_ktx::reset(&p);
    std::memset(msg_buffer.req_ktx_msg.data, 0xEE, sizeof msg_buffer.req_ktx_msg.data);
    ASSERT_EQ(msg_mdi_call_channel_list_set(ch), 0);
    Bytes q = fake_ktx::last_data();
    ASSERT_EQ(q.size(), 69u);
    for (int i = 5; i < 69; ++i)
      EXPECT_EQ(q[i], i == 68 ? 0x07 : i == 53 ? 0x08 : 0) << i;
    EXPECT_EQ(p.st.call_channels, (std::set<WORD>{1, 2, 3, 124}));
  }
}

TEST(LocalRows, Mcu) {
  static BYTE b7[7], buf[300], st, r1, r2, r3;
  static char t1[40], t2[40];
  static WORD v[16], word;
  static DWORD addr;
  run_rows({
      {"ms_mode local", [] { return msg_loc_ms_mode(2, b7, &word); }, {100, 2}, 0, "", nullptr,
       [](P&) { EXPECT_EQ(b7[0], 2); EXPECT_EQ(b7[3], 8); EXPECT_EQ(word, 0x0102); }},
      {"factory_set", [] { return msg_loc_factory_set(127, 1, &st); }, {101, 127, 1}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(p.st.factory_sets[127], 1); }},
      {"serial", [] { char a[16]; WORD rc = msg_loc_serial_number_read(&st, a, 16); EXPECT_STREQ(a, "357001234567890"); return rc; }, {102}},
      {"serial small", [] { char a[15]; return msg_loc_serial_number_read(&st, a, 15); }, {}, 100,
       "msg_loc_serial_number_read: 'max_len < LOC_SERIAL_NUMBER_LENGTH'", nullptr, nullptr, false},
      {"serial not ok", [] { char a[16]; return msg_loc_serial_number_read(&st, a, 16); }, {102}, 0,
       "msg_loc_serial_number_read: 'resp_ktx_msg.data [resp_start + 1] != OK'",
       [](P& p) { p.answer_wrongly(0x40, 102, -1, [](Bytes& d) { d[1] = 0; }); }},
      {"ad_conv 4 of 8", [] { BYTE n; WORD rc = msg_loc_ad_conv_read(&n, v, 4); EXPECT_EQ(n, 8); EXPECT_EQ(v[2], 700); return rc; }, {104}},
      {"memory_read", [] { BYTE me, rl; WORD rc = msg_loc_memory_read(1, 257, 2, &me, &addr, &rl, buf); EXPECT_EQ(buf[0] << 8 | buf[1], 2366); return rc; },
       {212, 1, 0, 0, 1, 1, 2}},
      {"memory_read echo", [] { std::memset(buf, 0, 16); BYTE me, rl; WORD rc = msg_loc_memory_read(1, 0x12345, 16, &me, &addr, &rl, buf); EXPECT_EQ(addr, 0x12344u); EXPECT_EQ(buf[0], 0); return rc; },
       {212, 1, 0x00, 0x01, 0x23, 0x45, 16}, 18, "msg_loc_memory_read: 'response address or mode wrong!'",
       [](P& p) { p.st.blocks[{1, 0x12345}] = Bytes(16, 9); p.answer_wrongly(0x40, 212, -1, [](Bytes& d) { d[5] = 0x44; }); }},
      {"memory_write", [] { const BYTE d[2] = {7, 8}; return msg_loc_memory_write(3, 271, 2, d, nullptr, nullptr, nullptr); },
       {213, 3, 0, 0, 1, 15, 2, 7, 8}, 0, "", nullptr, [](P& p) { EXPECT_EQ((p.st.blocks[{3, 271}]), (Bytes{7, 8})); }},
      {"memory_write echo", [] { const BYTE d[1] = {7}; return msg_loc_memory_write(3, 271, 1, d, nullptr, nullptr, nullptr); },
       {213, 3, 0, 0, 1, 15, 1, 7}, 112,
       // the store keeps 80 characters of the text
       std::string("msg_loc_memory_write: 'address!=temp_address_res || mode!=resp_ktx_msg.data[resp_start+1]'").substr(0, 80),
       [](P& p) { p.answer_wrongly(0x40, 213, -1, [](Bytes& d) { d[1] = 1; }); }},
      {"user_memory_write 112", [] { return msg_loc_user_memory_write(1, 2, std::string(50, 'a').c_str(), std::string(57, 'b').c_str(), &r1, &r2, &r3); },
       [] { Bytes q{108, 1, 2}; q.insert(q.end(), 50, 'a'); q.push_back(0); q.insert(q.end(), 57, 'b'); q.push_back(0); return q; }()},
      {"user_memory_write 113", [] { return msg_loc_user_memory_write(1, 2, std::string(50, 'a').c_str(), std::string(58, 'b').c_str(), &r1, &r2, &r3); },
       {}, 100, "msg_loc_user_memory_write: 'len > LOC_DATA_LEN_IN_ONE_MSG'", nullptr, nullptr, false},
      {"user_memory round trip", [] { msg_loc_user_memory_write(1, 2, "Ann", nullptr, &r1, &r2, &r3); return msg_loc_user_memory_read(1, 2, &r1, &r2, &r3, t1, 40, t2, 40); },
       {109, 1, 2}, 0, "", nullptr, [](P&) { EXPECT_STREQ(t1, "Ann"); EXPECT_STREQ(t2, ""); EXPECT_EQ(r3, 1); }},
      {"ui_code_read", [] { WORD rc = msg_loc_ui_code_read(1, &r1, &r2, t1, 6); EXPECT_STREQ(t1, "12345"); return rc; }, {110, 1}},
      {"ui_code_write", [] { return msg_loc_ui_code_write(10, "4321", &r1, &r2); }, {111, 10, '4', '3', '2', '1', 0}},
      {"ui_settings_write 111", [] { static BYTE d[111]; return msg_loc_ui_settings_write(1, 2, 111, d, &r1, &r2); }, {}, 100,
       "msg_loc_ui_settings_write: 'amount+2 > LOC_DATA_LEN_IN_ONE_MSG'", nullptr, nullptr, false},
      {"ui_settings round trip", [] { BYTE d = 0x5A; msg_loc_ui_settings_write(1, 3, 1, &d, &r1, &r2); buf[0] = 0; WORD rc = msg_loc_ui_settings_read(1, 3, 1, &r1, &r2, &r3, buf); EXPECT_EQ(buf[0], 0x5A); return rc; }, {133, 1, 3, 1}},
      {"graph_msg round trip", [] { BYTE d[84]; std::memset(d, 0x11, 84); msg_loc_ui_graph_disp_msg_write(2, 84, d, &r1, &r2); BYTE len; return msg_loc_ui_graph_disp_msg_read(2, &r1, &r2, &len, buf, 10); },
       {135, 2}, 0, "", nullptr, [](P&) { EXPECT_EQ(buf[9], 0x11); }},
      // Six graphic messages, 0 to 5: the phone answers 0 for the seventh.
      {"graph_msg last index", [] { BYTE d[84]; std::memset(d, 0x22, 84); msg_loc_ui_graph_disp_msg_write(5, 84, d, &r1, &r2); BYTE len = 0; WORD rc = msg_loc_ui_graph_disp_msg_read(5, &r1, &r2, &len, buf, 10); EXPECT_EQ(r2, 1); EXPECT_EQ(len, 84); return rc; },
       {135, 5}, 0, "", nullptr, [](P& p) { EXPECT_EQ(p.st.graph_msgs[5], Bytes(84, 0x22)); }},
      {"graph_msg read past the last", [] { BYTE len = 9; r2 = 9; WORD rc = msg_loc_ui_graph_disp_msg_read(6, &r1, &r2, &len, buf, 10); EXPECT_EQ(r1, 6); EXPECT_EQ(r2, 0); EXPECT_EQ(len, 0); return rc; },
       {135, 6}},
      {"graph_msg write past the last", [] { BYTE d[84] = {}; r2 = 9; WORD rc = msg_loc_ui_graph_disp_msg_write(6, 84, d, &r1, &r2); EXPECT_EQ(r2, 0); return rc; },
       [] { Bytes q{134, 6, 84}; q.resize(87); return q; }()},
      {"ft_display", [] { WORD rc = msg_loc_ft_display_read(1, &st, t1, 40); EXPECT_STREQ(t1, "CH 0037 RX -67"); return rc; }, {126, 1}},
      {"nsps_read", [] { BYTE a, b, c, d; WORD rc = msg_loc_nsps_read(&a, &b, &c, &d); EXPECT_EQ(d, 'a'); return rc; }, {136}},
      {"nsps_write", [] { return msg_loc_nsps_write(4, 0, 0, 0, 'b'); }, {137, 4, 0, 0, 0, 'b'}},
      {"trace_stop", [] { return msg_loc_event_trace_stop(); }, {113}},
      {"counter", [] { BYTE n; WORD rc = msg_loc_counter_read(1, 2, 3, &r1, &r2, &n, v, 2); EXPECT_EQ(n, 3); EXPECT_EQ(v[1], 2); return rc; }, {115, 1, 2, 3}},
      {"sleep_ratio", [] { return msg_loc_sleep_clock_ratio_get(&word); }, {162}},
      {"aud_loop", [] { return msg_loc_internal_aud_loop(5, &st); }, {128, 5}},
      {"call mode 0", [] { return msg_loc_call(0, "12345", &st); }, {124, 0}},
      {"call 112", [] { return msg_loc_call(1, std::string(112, '1').c_str(), &st); }, {}, 100,
       "msg_loc_call: 'len > LOC_DATA_LEN_IN_ONE_MSG'", nullptr, nullptr, false},
      {"rx_control", [] { return msg_loc_rx_control(37, 40, 600, 300, 0, 1); }, {119, 0, 37, 0, 40, 0x02, 0x58, 0x01, 0x2C, 0, 1}},
      {"tx_control", [] { return msg_loc_tx_control(37, 5, 2, 1); }, {120, 0, 37, 5, 2, 1}},
      {"power_factor", [] { return msg_loc_tx_power_factor_write(0x100, 700); }, {121, 1, 0, 0x02, 0xBC}, 0, "", nullptr,
       [](P& p) { EXPECT_GE(p.ad_channel_1(), 100); }},
      {"tuning_values", [] { const WORD t[8] = {1, 2, 3, 4, 5, 6, 7, 8}; return msg_loc_tuning_values_write(4096, t); },
       {122, 0x10, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, 0, "", nullptr, [](P& p) { EXPECT_EQ(p.st.tuning[4], 5); }},
      {"pp_read", [] { BYTE pp[4]; WORD rc = msg_loc_pp_read(pp, 4); EXPECT_EQ(pp[3], 4); return rc; }, {106}},
      {"pp_write", [] { const BYTE pp[4] = {9, 8, 7, 6}; return msg_loc_pp_write(pp); }, {107, 9, 8, 7, 6}},
  });
}

TEST(LocalRows, InformationAndMeasurements) {
  static BYTE buf[300], st, r1, r2;
  static char t[40];
  static WORD v[16], word;
  run_rows({
      {"info_read", [] { std::memset(buf, 0, 40); WORD rc = msg_loc_info_read(1, buf, 7, &st); EXPECT_EQ(std::string((char*)buf, 7), "V 05.11"); return rc; }, {200, 1}},
      {"info_write", [] { return msg_loc_info_write(11, "3005", &st); }, {201, 11, '3', '0', '0', '5', 0}},
      {"prod_info_read", [] { WORD rc = msg_loc_prod_info_read(3, t, 5, &st); EXPECT_STREQ(t, "SN12"); return rc; }, {202, 3}},
      {"warranty_write 5", [] { return msg_loc_warranty_write(5, "\2", &st); }, {205, 5, 2}},
      {"warranty_write 2", [] { return msg_loc_warranty_write(2, "0199", &st); }, {205, 2, '0', '1', '9', '9', 0}},
      {"warranty_read", [] { WORD rc = msg_loc_warranty_read(1, t, 40, &st); EXPECT_STREQ(t, "123456"); return rc; }, {204, 1}},
      {"self_test_run", [] { const BYTE bm[5] = {1, 2, 3, 4, 5}; return msg_loc_self_test_run(bm, &st); }, {206, 29, 1, 2, 3, 4}},
      {"self_test_result", [] { return msg_loc_self_test_result_get(buf); }, {207}},
      {"self_test_info", [] { return msg_loc_self_test_info(5, &r1, &r2, buf, 3); }, {208, 5}},
      {"startup_write", [] { const BYTE bm[4] = {0xF0, 0, 0, 1}; return msg_loc_startup_self_test_write(bm, &st); }, {210, 29, 0xF0, 0, 0, 1}},
      {"startup_read", [] { return msg_loc_startup_self_test_read(buf, &st); }, {209}},
      {"ui_test", [] { WORD rc = msg_loc_ui_test(1, 3, buf); EXPECT_EQ(buf[0], 0xFF); EXPECT_EQ(buf[4], 0); return rc; }, {211, 1, 3}},
      {"cs_status", [] { return msg_loc_cs_status_get(&st); }, {141}},
      {"charge", [] { return msg_loc_charge_control(3); }, {142, 3}},
      {"tone", [] { return msg_loc_tone_set(2500, 1); }, {143, 1, 0x09, 0xC4}},
      {"ear_volume", [] { return msg_loc_ear_volume_set(300); }, {144, 0, 0x01, 0x2C}},
      {"battery", [] { WORD rc = msg_loc_battery_voltage_get(&word); EXPECT_EQ(word, 700); return rc; }, {145, 2}},
      {"battery silent", [] { return msg_loc_battery_voltage_get(&word); }, {145, 2}, 113,
       "msg_loc_battery_voltage_get: ktx_msg_io: ad_scaled_value 'status != KTX_OK'", [](P& p) { p.stay_silent(0x40, 145); }},
      {"scaled", [] { return msg_loc_ad_scaled_value_read(4, &st, &word); }, {145, 4}},
      {"sleep", [] { return msg_loc_sleep(120000, 3, &st); }, {146, 0x00, 0x01, 0xD4, 0xC0, 3}},
      {"ad_ref 3", [] { std::memset(v, 0xFF, sizeof v); WORD rc = msg_loc_ad_ref_read(3, &r1, &r2, v); EXPECT_EQ(v[5], 320); EXPECT_EQ(v[6], 0xFFFF); return rc; }, {147}},
      {"ad_ref 12", [] { WORD rc = msg_loc_ad_ref_read(12, &r1, &r2, v); EXPECT_EQ(v[15], 960); return rc; }, {147}},
      {"ir_test IR", [] { return msg_loc_ir_test(1, &st); }, {148, 1}, 0, "", nullptr,
       [](P& p) { EXPECT_EQ(fake_ktx::last_request().frame_id, 28); EXPECT_EQ(fake_ktx::last_timeout(), 30); (void)p; }},
      {"ir_test IR silent", [] { return msg_loc_ir_test(1, &st); }, {148, 1}, 113, "msg_loc_ir_test: ktx_msg_io: IR: 'status != KTX_OK'",
       [](P& p) { p.st.ir_link_works = false; }},
      {"ir_test ZBUS silent", [] { return msg_loc_ir_test(2, &st); }, {148, 2}, 113, "msg_loc_ir_test: ktx_msg_io: ZBUS: 'status != KTX_OK'",
       [](P& p) { p.stay_silent(0x40, 148); }, [](P&) { EXPECT_EQ(fake_ktx::last_request().frame_id, 31); }},
      {"pwm", [] { return msg_loc_pwm_write(1, 200, &st); }, {149, 1, 200}},
      {"tx_iq", [] { return msg_loc_tx_iq_set(3, 4); }, {150, 3, 4}},
      {"ad_value", [] { BYTE n; WORD rc = msg_loc_ad_value_read(2, 7, 3, &r1, &r2, &n, v); EXPECT_EQ(n, 3); EXPECT_EQ(v[2], 498); return rc; }, {151, 2, 7, 3}},
      {"band", [] { return msg_loc_band_select(1, &r1, &r2); }, {152, 1}},
      {"auxout", [] { return msg_loc_auxout_write(1, &st); }, {154, 1}},
      {"audcx", [] { return msg_loc_audcx_txc_compensation(0x1234, &st); }, {156, 0x12, 0x34}},
      {"vibra", [] { WORD a, b; WORD rc = msg_loc_vibra_test(10, &st, &a, &b); EXPECT_EQ(a - b, 600); return rc; }, {161, 10}},
      {"ibi", [] { return msg_loc_ibi_write(2, &st); }, {170, 2}},
      {"info_write 253", [] { return msg_loc_info_write(1, std::string(253, 'x').c_str(), &st); }, {}, 100,
       "msg_loc_info_write: 'data_len > 255'", nullptr, nullptr, false},
  });
}

TEST(LocalRows, Sim) {
  static BYTE st, a, b, c, d, len, buf[16], area[11], r2, r3;
  static DWORD v24;
  run_rows({
      {"access", [] { return msg_sim_access_set(1, &st); }, {114, 29, 1}, 0, "", nullptr, [](P& p) { EXPECT_EQ(p.st.sim_access, 1); }},
      {"card_type", [] { WORD rc = msg_sim_card_type_read(&st, &a, &b, &c, &d); EXPECT_EQ(b, 2); return rc; }, {114, 19}},
      {"card_type no sim", [] { a = 77; WORD rc = msg_sim_card_type_read(&st, &a, &b, &c, &d); EXPECT_EQ(st, 0); EXPECT_EQ(a, 77); return rc; }, {114, 19}, 0, "",
       [](P& p) { p.st.sim_present = false; }},
      {"imsi 8 of 9", [] { std::memset(buf, 0, 16); WORD rc = msg_sim_imsi_read(&st, &len, buf, 8); EXPECT_EQ(len, 9); EXPECT_EQ(buf[7], 0x10); EXPECT_EQ(buf[8], 0); return rc; }, {114, 27}},
      {"id", [] { return msg_sim_id_read(&st, &len, buf, 10); }, {114, 28}},
      {"data", [] { return msg_sim_data_read(1, area); }, {114, 30, 1}},
      {"req_17", [] { WORD rc = msg_sim_req_17(&st, &v24); EXPECT_EQ(v24, 0x010203u); return rc; }, {114, 17}},
      {"req_9", [] { return msg_sim_req_9(0x0A0B0C, &st); }, {114, 9, 0x0A, 0x0B, 0x0C}},
      {"req_18", [] { return msg_sim_req_18(1, &r2, &r3, &v24); }, {114, 18, 1}},
      {"req_8 mode 0", [] { r2 = 99; WORD rc = msg_sim_req_8(0, 0x010203, &r2, &r3); EXPECT_EQ(r2, 99); return rc; }, {114, 8, 0, 0, 1, 2, 3}},
      {"req_10", [] { return msg_sim_req_10(0x010203, 0x0405, 6, &st); }, {114, 10, 0, 1, 2, 3, 0, 4, 5, 6}},
      {"req_20", [] { return msg_sim_req_20(buf); }, {114, 20}},
      {"req_21", [] { return msg_sim_req_21(&st, buf, 4); }, {114, 21}},
      {"req_22", [] { return msg_sim_req_22(&st, &a); }, {114, 22}},
      {"req_25", [] { WORD w16; return msg_sim_req_25(&st, &v24, &w16, &a); }, {114, 25}},
      {"req_26", [] { return msg_sim_req_26(&a); }, {114, 26}},
      {"code_req", [] { return msg_sim_code_req(12, &a, &st); }, {114, 12}},
      {"state_req", [] { return msg_sim_state_req(23, &a, &st, &b); }, {114, 23}},
      {"text_a", [] { return msg_sim_text_req_a(2, "1234", &a, &st); }, {114, 2, '1', '2', '3', '4', 0}},
      {"text_b", [] { return msg_sim_text_req_b(4, "9", &a, &st); }, {114, 4, '9', 0}},
      {"two_texts", [] { return msg_sim_two_texts_req(6, "1234", "12345678", &a, &st); },
       {114, 6, '1', '2', '3', '4', 0, '1', '2', '3', '4', '5', '6', '7', '8', 0}},
      {"lock", [] { BYTE b6[6], a8[8], b5[5]; WORD w1, w2; return msg_loc_sim_lock_read(1, b6, a8, &w1, &w2, b5); }, {138, 1}},
      {"sub-code mismatch", [] { return msg_sim_req_22(&st, &a); }, {114, 22}, 113, "",
       [](P& p) { p.answer_wrongly(0x40, 114, 22, [](Bytes& d) { d[1] = 23; }); },
       [](P&) { EXPECT_EQ(plat::clk::now_us() / 1000000, 5u); }, true, 0},  // the SIM builders store nothing
  });
}

// Silence runs to each builder's own time-out on the virtual clock.
TEST(LocalRefusals, TimeOutsOnVirtualTime) {
  struct {
    const char* name;
    BYTE cmd;
    std::function<WORD()> call;
    unsigned seconds;
  } rows[] = {
      {"5 s", 15, [] { return msg_loc_rssi_read(nullptr); }, 5},
      {"10 s", 101, [] { return msg_loc_factory_set(8, 0, nullptr); }, 10},
      {"30 s", 206, [] { const BYTE bm[4] = {}; return msg_loc_self_test_run(bm, nullptr); }, 30},
      {"30 s ad", 151, [] { return msg_loc_ad_value_read(1, 7, 3, nullptr, nullptr, nullptr, nullptr); }, 30},
  };
  for (const auto& r : rows) {
    vtest::VirtualTime t;
    sim::Kp31xPhone p;
    fake_ktx::reset(&p);
    p.stay_silent(0x40, r.cmd);
    const auto start = plat::clk::now_us();
    EXPECT_EQ(r.call(), 113) << r.name;
    const auto elapsed = plat::clk::now_us() - start;
    EXPECT_GE(elapsed, r.seconds * 1000000ull) << r.name;
    EXPECT_LT(elapsed, r.seconds * 1000000ull + 100000) << r.name;
  }
}

TEST(LocalRefusals, ShortReplies) {
  static WORD w[20];
  run_rows({
      {"short rssi", [] { return msg_loc_rssi_read(nullptr); }, {15, 0}, 112, "msg_loc_rssi_read: 'reply too short'",
       [](P& p) { p.answer_wrongly(0x40, 15, -1, [](Bytes& d) { d.resize(3); }); }},
      {"short calibration", [] { std::memset(w, 0, sizeof w); WORD rc = msg_loc_rssi_calibration(1, nullptr, w); EXPECT_EQ(w[0], 0); return rc; },
       {5, 1}, 112, "msg_loc_rssi_calibration: 'reply too short'",
       [](P& p) { p.answer_wrongly(0x40, 5, -1, [](Bytes& d) { d.resize(10); }); }},
  });
}

// A burst whose third message carries the wrong number: the first two are
// kept. The phone's third reply is changed on the way.
TEST_F(PhoneTest, BurstThirdMessageWrong) {
  class Tamper : public sim::PhoneModel {
   public:
    explicit Tamper(sim::Kp31xPhone* p) : p_(p) {}
    std::vector<sim::Message> handle(const sim::Message& m) override {
      auto out = p_->handle(m);
      if (out.size() == 10) out[2].data[1] = 4;
      return out;
    }
    sim::Kp31xPhone* p_;
  } tamper(&phone);
  fake_ktx::reset(&tamper);
  short si[150] = {}, sq[150] = {};
  EXPECT_EQ(msg_loc_read_rx_burst(0, si, sq), 112);
  EXPECT_NE(si[28], 0);
  EXPECT_EQ(si[30], 0);
}

// The security code passes through the code requests but never into a text.
TEST_F(PhoneTest, SecurityCodeNeverInATextOrTheStore) {
  phone.stay_silent(0x40, 111);
  EXPECT_EQ(msg_loc_ui_code_write(1, "98765", nullptr, nullptr), 113);
  EXPECT_EQ(text().find("98765"), std::string::npos);
  phone.clear_faults();
  phone.answer_wrongly(0x40, 110, -1, [](Bytes& d) { d.resize(2); });
  char code[8] = {};
  EXPECT_EQ(msg_loc_ui_code_read(1, nullptr, nullptr, code, 8), 112);
  EXPECT_EQ(text().find("12345"), std::string::npos);
}

}  // namespace

// New software written as information 1 (what a flash programmer does) is what
// the phone then answers the version request with.
TEST_F(PhoneTest, WrittenSoftwareVersionAnswersTheVersionRequest) {
  BYTE status = 0;
  ASSERT_EQ(msg_loc_info_write(1, "V 06.00\n01-03-98\nRTA-5\nFLASHED", &status), 0);
  EXPECT_EQ(phone.version_text(), "V 06.00\n01-03-98\nRTA-5\nFLASHED");
  ASSERT_EQ(msg_loc_info_write(11, "3005", &status), 0);
  EXPECT_EQ(phone.version_text(), "V 06.00\n01-03-98\nRTA-5\nFLASHED");
}
