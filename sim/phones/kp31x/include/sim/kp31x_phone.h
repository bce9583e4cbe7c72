// A simulated first-family phone: answers the local-mode requests (message
// type 0x40: signal processor, main processor, SIM), the user-data messages
// (types 3, 5, 17, 19), the software-version request and the bus box's
// registration, and keeps what they read and write. Each request is a small
// handler in a table by its command byte or request code.
//
// Lines choose it with "model=kp31x". Tests reach its state directly and can
// make it stay silent, refuse or answer wrongly, per message type and the
// first one or two data bytes (local mode: the command byte and, for
// command 114, the sub-code; user data: 0 and the request code).
#pragma once

#include <sim/bytes.h>
#include <sim/handler_table.h>
#include <sim/kp31x_tuning.h>
#include <sim/phone.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class Kp31xPhone : public VersionPhone {
 public:
  Kp31xPhone();

  std::vector<Message> handle(const Message& request) override;

  // ---- Fault injection. A rule selects requests by type and by data bytes
  // 0 and 1 (-1: any); `times` requests (-1: all) are affected.
  using Change = std::function<void(std::vector<BYTE>& reply_data)>;
  void stay_silent(BYTE type, int b0 = -1, int b1 = -1, int times = -1);
  // The first reply's data is changed before it goes out.
  void answer_wrongly(BYTE type, int b0, int b1, Change change, int times = -1);
  // User data: the refusal code (request + 2) with the reason in r[2].
  void refuse(BYTE type, BYTE request_code, BYTE reason, int times = -1);
  void clear_faults() { rules_.clear(); }

  // Every request received, in order.
  const std::vector<Message>& requests() const { return requests_; }
  void clear_requests() { requests_.clear(); }

  // ---- State
  struct ScmEntry {
    std::string number, name;
    BYTE group = 0;
    bool operator==(const ScmEntry&) const = default;
  };
  struct CliGroup {
    std::string name;
    BYTE x = 0, y = 0;
    std::vector<BYTE> logo;
  };
  struct State {
    // Mode and identity
    BYTE phone_mode = 1;  // 2 in local mode
    BYTE init_self_test = 1, project = 3, cellular_type = 8, byte5 = 0, power_range = 0,
         byte7 = 0;
    WORD mode_word = 0x0102;
    bool unsolicited_after_normal = true;
    std::vector<BYTE> mode_requests;
    std::map<BYTE, BYTE> factory_sets;  // preset code -> value
    std::string serial = "357001234567890";
    std::map<BYTE, std::string> info, prod_info, warranty, ui_codes, ft_display;
    std::array<std::vector<BYTE>, 6> graph_msgs;
    std::array<BYTE, 4> product_profile = {1, 2, 3, 4};
    std::map<std::pair<BYTE, BYTE>, std::pair<std::string, std::string>> user_memory;
    std::array<BYTE, 4> nsps = {1, 0, 2, 'a'};
    std::vector<BYTE> nsps_writes;
    bool trace_on = false;
    std::vector<BYTE> trace_mask;
    // Memory: main processor blocks by (mode, block handle), signal
    // processor words by (mode, word address).
    std::map<std::pair<BYTE, DWORD>, std::vector<BYTE>> blocks;
    std::map<std::pair<BYTE, WORD>, WORD> dsp;
    std::map<std::pair<BYTE, BYTE>, std::vector<BYTE>> ui_blocks;  // local UI settings
    // RF control and tuning
    std::vector<BYTE> rx_control, tx_control, frame;  // the last request's parameters
    bool frame_running = false;
    WORD power_factor = 0, base_dac = 0;
    BYTE iq_selector = 0, iq_value = 0, dc_x = 0, dc_y = 0, data_flow = 0;
    std::array<WORD, 8> tuning = {};
    std::vector<WORD> tuning_masks;
    std::array<WORD, 32> diagram = {};
    BYTE diagram_selector = 0;
    WORD tone_frequency = 0, ear_volume = 0, compensation = 0;
    BYTE tone_on = 0, charge_control = 0, auxout = 0, ibi = 0, audio_loop = 0, pwm_sel = 0,
         pwm_value = 0, call_mode = 0;
    std::string call_number;
    DWORD sleep_time = 0;
    BYTE sleep_mode = 0;
    // Call simulation (command 118)
    BYTE loop_back = 0, setting_30 = 0, setting_08 = 0;
    std::array<BYTE, 3> call_power = {};
    std::set<WORD> call_channels;
    std::vector<BYTE> call_data;
    std::array<std::array<WORD, 32>, 4> modulator = {};
    // Measurements
    std::array<WORD, 8> ad = {512, 0, 700, 300, 400, 0, 350, 0};
    WORD base_threshold = 160;  // A/D channel 1 reads >= 100 from this base DAC on
    double afc_slope = 0.01;    // frequency error per DAC step
    int afc_zero = 100;         // the DAC value without frequency error
    WORD afc_dac = 0;           // the last AFC value of a frame set
    WORD rssi = 0x1200;
    std::array<WORD, 20> gain_codes = {};
    short cal_a = -50, cal_b = 2048, cal_c = 4096;
    bool burst_signal = true;
    short burst_amplitude = 1000;
    std::array<WORD, 16> ad_refs = {};
    std::map<BYTE, WORD> scaled;  // per channel
    std::vector<WORD> ad_samples = {500, 502, 498, 501, 499};
    WORD vibra_w1 = 900, vibra_w2 = 300, sleep_ratio = 0x1234;
    BYTE cs_status = 0x84;
    std::vector<WORD> counters = {1, 2, 3};
    // Self tests
    std::array<BYTE, 40> self_test_results = {};
    BYTE first_failed = 0;
    std::array<BYTE, 5> startup_bitmap = {0xFF, 0xFF, 0xFF, 0x1F, 0};
    std::vector<BYTE> self_test_run;
    DWORD keys_a = 0xFFFFFFFF, keys_b = 0;
    // SIM
    bool sim_present = true;
    std::array<BYTE, 4> card_type = {1, 2, 3, 1};
    std::vector<BYTE> imsi = {0x29, 0x44, 0x10, 0x32, 0x54, 0x76, 0x98, 0x10, 0x32};
    std::vector<BYTE> sim_id = {0x98, 0x44, 0x10, 0x32, 0x54, 0x76, 0x98, 0x10, 0x32, 0x54};
    std::array<std::array<BYTE, 11>, 2> sim_data = {};
    BYTE sim_access = 2;  // 1 open, 2 closed
    std::vector<BYTE> sim_access_log;
    std::map<BYTE, std::vector<BYTE>> sim_lock;  // by lock type: r[1..23]
    // Infrared: selector 0 arms the test, 1 goes out on the IR link (answered
    // only when the link works), 2 reads whether the IR message came.
    bool ir_link_works = true;
    bool ir_armed = false, ir_received = false;
    std::vector<BYTE> ir_frame_ids;
    // User data
    std::map<BYTE, std::map<BYTE, ScmEntry>> scm;  // memory code -> location -> entry
    std::map<BYTE, BYTE> scm_capacity = {{2, 100}, {3, 50}, {11, 1}};
    std::map<BYTE, CliGroup> groups;
    std::map<BYTE, std::pair<BYTE, BYTE>> speed_keys;  // key -> (memory, location)
    // Menu settings the phone has: (pass, index) -> value.
    std::map<std::pair<BYTE, BYTE>, BYTE> ui_settings;
    std::set<std::pair<BYTE, BYTE>> unsupported_settings;
    std::string welcome_text;
    BYTE welcome_w = 0, welcome_h = 0;
    std::vector<BYTE> welcome_bitmap;
    std::map<BYTE, std::vector<BYTE>> mode_names;  // selector -> the named-text item as sent
    BYTE mode_count = 8;  // modes 0 .. mode_count - 1; one without a name reads empty
    std::map<BYTE, std::vector<BYTE>> operator_logos;
    WORD year = 2000;
    BYTE month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool clock_valid = true;
    BYTE alarm_state = 1, alarm_t1 = 0, alarm_t2 = 0;
    std::vector<std::vector<BYTE>> calendar;  // items as sent, from the tag on
    BYTE box_registration_status = 0;
  };
  State st;
  // The conditions the tuning measurements follow.
  Kp31xTuningModel tuning;

  // What A/D channel 1 reads: low below the base threshold, then rising
  // with the base DAC.
  WORD ad_channel_1() const;
  // The frequency error at an AFC DAC value.
  double frequency_error(int afc) const;

 private:
  using In = DataReader;
  using Out = DataWriter;
  using More = std::vector<Message>;
  // A request's handler: writes the reply's data after what its table put
  // there (the command byte, the sub-code, the reply code) and any messages
  // that follow the reply; false: the phone stays silent.
  using Command = std::function<bool(const Message& request, const In& in, Out& o, More* more)>;

  struct Rule {
    BYTE type;
    int b0, b1;
    bool silent;
    Change change;
    int times;
  };
  Rule* rule_for(const Message& request);
  std::vector<Message> local(const Message& request);
  std::vector<Message> answer_user_data(const Message& request);
  void add_signal_processor_commands();
  void add_main_processor_commands();
  void add_sim_commands();
  void add_user_data_requests();
  // The user-data requests of a message type, by request code (data byte 1).
  HandlerTable<Command>& user_data(BYTE type);
  BYTE sim_ok() const { return st.sim_present ? 1 : 0; }
  // The measurements that follow the tuning model, tried before the fixed
  // answers; a handler that declines leaves the request to them.
  void add_tuning_measurements();
  int model_raw(int channel) const;

  HandlerTable<Command> local_{0};   // local mode, by command byte
  HandlerTable<Command> tuning_{0};  // the same, following the tuning model
  HandlerTable<Command> sim_{1};    // local-mode command 114, by sub-code
  std::map<BYTE, HandlerTable<Command>> user_data_;
  std::vector<Rule> rules_;
  std::vector<Message> requests_;
};

}  // namespace sim
