// The simulated second-family phone on the phone bus (short format).
//
// Test requests (type code 0, bus 0x1F) carry a receiver byte, the value 4
// and a sub-command; the phone answers with type code 1 (0xC9), the first
// three bytes echoed and its values behind them. Parameter requests (type
// code 3, 0xE5) carry a message id and two selector bytes; the answer
// (type code 4, 0xE6) echoes the id and the first selector and carries its
// value behind them. A type-code-3 request with data 00 03 is the main
// program's software-version request, answered with the version text.
//
// The phone keeps its identity texts, its memory banks (tuning blocks), its
// radio settings and measurements that follow them; it can stay silent,
// refuse with a status byte or answer wrongly, per request.
#pragma once

#include <sim/bytes.h>
#include <sim/handler_table.h>
#include <sim/phone.h>

#include <plat/types.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace sim {

inline constexpr const char* kRpab34PhoneType = "RPA-3";
inline constexpr const char* kRpab67PhoneType = "RPA-6";

// What sets the fourth family's phones apart from the second family's on the
// wire: a phone state reply of nine data bytes, the variants '*' and '+'
// besides ' ', '!' and ')', and no phone settings block (sub-command 145).
// A phone's family follows the type line of its version text.
struct RpabFamily {
  bool state_byte10;    // the state reply carries a tenth byte
  BYTE variant;         // the hardware variant a new phone reports
  bool settings_block;  // sub-command 145 is answered
  const char* product_code;  // product text 1, the code a repair is logged under
};
inline constexpr RpabFamily kSecondFamily = {true, ' ', true, "0510123"};
inline constexpr RpabFamily kFourthFamily = {false, '*', false, "0520123"};
// The family of a phone type ("RPA-6", "RPB-6", "RPA-7", "RPB-7": the
// fourth; any other the second).
const RpabFamily& rpab_family_of_type(const std::string& phone_type);
// The family by the type line (the third) of a version text.
const RpabFamily& rpab_family_of(const std::string& version_text);

// The menu settings a new phone holds, keyed as graphics (selector, index).
inline std::map<std::pair<BYTE, BYTE>, std::vector<BYTE>> new_phone_menus() {
  std::map<std::pair<BYTE, BYTE>, std::vector<BYTE>> menus;
  for (BYTE i = 0; i <= 38; ++i) menus[{1, i}] = {0};
  return menus;
}

struct RpabState {
  // The phone state reply (sub-command 100, operation 1).
  BYTE mode = 1;  // 2 = local mode
  BYTE state2 = 0, variant = ' ', band = 8, state5 = 0, extended_range = 0, state7 = 0;
  WORD state_word = 0;
  BYTE state_byte10 = 0;
  bool short_state_reply = false;  // 12 data bytes after the echo: no byte 10

  std::map<BYTE, std::string> prod_info;  // sub-command 200 by code (1: the version text)
  std::map<BYTE, std::string> prod_text;  // sub-command 202 by code (3: the PSN, decimal)
  // Sub-command 204 by item. Items 5 and 6 hold one code byte each: 5 is 1
  // while the warranty holds, 6 the state (0 in use, 1 defective, 2 exchange).
  std::map<BYTE, std::string> warranty;
  std::string serial = "357001234567890";
  BYTE serial_flag = 1;
  BYTE sim_lock = 0;
  std::array<BYTE, 16> settings_block{};
  // The A/D readings (sub-command 104). Value 2 reads the battery type: a
  // new phone sits on a bench battery whose type the calibrations take.
  std::array<WORD, 8> ad{512, 600, 30, 300, 400, 450, 800, 900};

  // Memory by (area, high address byte, address): bank, block and offset 0
  // for the tuning blocks.
  std::map<std::tuple<BYTE, BYTE, WORD>, std::vector<BYTE>> memory;

  // The radio as the last receiver and transmitter control left it.
  WORD rx_channel = 0, rx_monitoring = 0, afc = 0, agc = 0;
  BYTE rx_flag = 0, rx_gain = 0;
  bool receiving = false, transmitting = false;
  WORD tx_channel = 0;
  BYTE tx_level = 0;
  std::array<WORD, 2> power_factor{};
  double generator_dbm = -60.0;  // what the receiver measures
  WORD afc_zero = 120;           // the AFC value at which the frequency error is 0
  double afc_hz_per_step = 0.04;

  std::map<WORD, std::vector<WORD>> ad_calibration;  // sub-command 122 by channel word
  std::vector<std::vector<BYTE>> dsp_messages;       // sub-command 118 parameter bytes
  std::array<BYTE, 40> self_test_results{};
  // Self-test runs (sub-command 206): the bit maps as sent, and the result
  // a test number gives when it runs (0, passed, unless set here).
  std::vector<std::vector<BYTE>> self_test_runs;
  std::map<BYTE, BYTE> self_test_failures;
  // Settings the phone keeps: product profile, memory items by (location,
  // type), user-interface data, wake-up graphic bands, graphics and notes,
  // network search settings, start-up self-test selection.
  // The product profile (sub-command 106): a new phone keeps service
  // numbers (bit 0x02 of byte 1), as the phones the bench sees do.
  std::vector<BYTE> profile = {0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // A new phone keeps its three service numbers (location 10).
  std::map<std::pair<BYTE, BYTE>, std::pair<std::string, std::string>> memory_items = {
      {{10, 0}, {"Emergency", "112"}},
      {{10, 1}, {"Customer care", "123"}},
      {{10, 2}, {"Voice mail", "121"}},
      // ... and its wake-up message (location 3), empty.
      {{3, 0}, {"", ""}}};
  // A new phone holds its user-interface text (0) and its security code (1).
  std::map<BYTE, std::string> ui_data = {{0, ""}, {1, "12345"}};
  std::array<std::vector<BYTE>, 5> wakeup{};
  // A new phone holds its menu settings: one byte for each of indexes 0 to
  // 38 of selector 1, all 0.
  std::map<std::pair<BYTE, BYTE>, std::vector<BYTE>> graphics = new_phone_menus();
  // The network search settings (sub-commands 136 and 137): the minimum and
  // the maximum search time in seconds, the key control letter ('a' to 'd')
  // and a byte the phone keeps unread. A new phone holds a working setting.
  std::array<BYTE, 4> network{5, 60, 'a', 0};
  // The operator (sub-commands 139 and 140): the country code as BCD digits
  // (244 is 0x42F4), the network code (01 is 0x10) and the name.
  WORD operator_country = 0x42F4;
  BYTE operator_network = 0x10;
  std::string operator_name = "SIM NET";
  // The message settings: over-the-air parts by (group, message, part) with
  // the message's part count, ringing tones and cell broadcast topics by
  // index, and the counts of sub-command 152 (short code memory entries,
  // topics, the lengths of a topic's two texts).
  struct OtaPart {
    BYTE parts = 1;
    std::vector<BYTE> data;
  };
  std::map<std::tuple<BYTE, BYTE, BYTE>, OtaPart> ota;
  std::map<BYTE, std::array<BYTE, 3>> ringing;
  std::map<BYTE, std::pair<std::string, std::string>> topics;
  std::array<BYTE, 7> counts{};
  // Value-added services by (type, index): two data fields of one length,
  // and a name (type 1 has none). A new phone keeps one of types 1 and 2.
  struct VasSetting {
    std::vector<BYTE> first, second;
    std::string name;
  };
  std::map<std::pair<BYTE, BYTE>, VasSetting> vas = {{{1, 1}, {{0x11, 0x12}, {0x21, 0x22}, ""}},
                                                     {{2, 1}, {{0x11, 0x12}, {0x21, 0x22}, "SERVICE NAME........"}}};
  std::vector<std::vector<BYTE>> vas_writes;  // sub-command 151 parameters
  std::vector<BYTE> startup_tests = std::vector<BYTE>(4, 0);
  bool display_test = false;
  std::map<BYTE, WORD> param_values;  // what parameter reads answer, by id
  std::map<BYTE, std::vector<BYTE>> param_writes;  // the last parameters written, by id
};

class RpabPhone : public BasicPhone {
 public:
  explicit RpabPhone(std::string version_text = make_version_text(kRpab34PhoneType));
  // The family chosen by the version text's type line when it was made.
  const RpabFamily& family() const { return family_; }
  void set_version_text(std::string text);
  const std::string& version_text() const { return version_.version_text(); }

  RpabState st;

  // Every request the phone received, in order.
  const std::vector<Message>& requests() const { return requests_; }
  // The test requests' sub-commands in order (type code 0 only).
  std::vector<BYTE> subcommands() const;

  // ---- Fault injection: rules by type code (-1 any) and sub-command or
  // parameter id (-1 any), for the next `times` matching requests (-1 all).
  void stay_silent(int type_code = -1, int sub = -1, int times = -1);
  // The status byte of the reply (byte 18 for the product and warranty
  // information requests, 17 otherwise) becomes `status`.
  void refuse(int sub, BYTE status, int times = -1);
  // The replies are changed before they are sent.
  using Change = std::function<void(std::vector<Message>&)>;
  void answer_wrongly(int type_code, int sub, Change change, int times = -1);
  void clear_faults() { rules_.clear(); }

 private:
  struct Rule {
    int type_code, sub;
    enum Kind { Silent, Refuse, Wrong } kind;
    BYTE status;
    Change change;
    int times;
  };
  std::vector<Message> answer(const Message& request);
  // A handler writes the reply's values behind the echoed bytes and may add
  // further messages; false: the phone stays silent.
  struct Reply {
    DataWriter out;
    std::vector<Message> extra;
  };
  using Handler = std::function<bool(const DataReader& in, Reply& reply)>;
  void add_controller_requests();
  void add_signal_processor_requests();
  void add_settings_requests();
  void add_message_requests();
  void add_parameter_requests();
  std::vector<Message> run(const HandlerTable<Handler>& table, const Message& request, std::size_t echo);

  HandlerTable<Handler> tests_{2};
  HandlerTable<Handler> params_{0};

  const RpabFamily& family_;
  VersionPhone version_;
  std::vector<Message> requests_;
  std::vector<Rule> rules_;
};

}  // namespace sim
