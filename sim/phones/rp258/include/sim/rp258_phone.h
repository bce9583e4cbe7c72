// The simulated third-family phone on the phone bus.
//
// Requests arrive as short-format messages whose type code stands for the
// frame's type byte: controller requests 0x1F (replies 0xC9), 0x21 (0xC7),
// EEPROM and word reads 0x20 (0xC8, 0xC4), EEPROM writes 0x28 (0xC5),
// signal-processor requests 0x29 (0xC4) and the 0xE5 requests (0xE6). The
// phone keeps an EEPROM of numbered items, the signal processor's word
// memory, a map of controller cells, self-test results and a small radio
// model, and answers every reply in full. Faults make chosen replies
// silent, late, short or wrong.
#pragma once

#include <sim/bytes.h>
#include <sim/phone.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace sim {

// The phone's type bytes as message type codes.
namespace rp258 {
BYTE code(BYTE type_byte);
inline constexpr BYTE kController = 0x1F, kControllerReply = 0xC9;
inline constexpr BYTE kRange = 0x21, kRangeReply = 0xC7;
inline constexpr BYTE kMemoryRead = 0x20, kEepromReadReply = 0xC8;
inline constexpr BYTE kEepromWrite = 0x28, kEepromWriteReply = 0xC5;
inline constexpr BYTE kDsp = 0x29, kDspReply = 0xC4;
inline constexpr BYTE kE5 = 0xE5, kE6 = 0xE6;
}  // namespace rp258

struct Rp258Config {
  bool pcn = false;            // the phone's band: GSM ('G') or PCN ('P')
  std::string mark = "RPA-8";  // the model mark in the identity text and the version's type line
  bool kp270 = false;          // the second hardware project's EEPROM sizes
};

class Rp258Phone : public BasicPhone {
 public:
  explicit Rp258Phone(Rp258Config config = {});

  std::vector<Message> handle(const Message& request) override;

  // What the phone says about itself.
  struct Texts {
    std::string version;   // product data kind 0, and the scan's version answer
    std::string identity;  // kind 1
    std::string kind2;     // the signal processor's version text ("V5.55 ...")
    std::string kind3, kind8;
    std::string product_code;  // kind 4
  } texts;

  // Memories.
  std::map<int, std::vector<BYTE>> eeprom;  // by item; the item's size is its vector's
  std::map<WORD, WORD> dsp;                 // signal-processor words
  std::map<WORD, BYTE> cells;               // controller cells
  std::map<std::pair<int, int>, std::pair<std::string, std::string>> user_data;  // (kind, index)
  std::map<int, std::string> user_settings;  // 1 master code, 2 security id, 3 lock code

  // Self tests: a result byte per test number (255 until the test ran), what
  // a run gives each test, the signal processor's own result and the
  // bus-error details (entries of address, written and read words).
  std::array<BYTE, 24> results{};
  std::array<BYTE, 24> outcome{};
  BYTE dsp_test_code = 0;
  BYTE bus_error_code = 0;
  std::vector<std::array<WORD, 3>> bus_errors;

  // The radio: the frequency error in hertz is linear in the AFC word
  // (hz_per_step x (afc - afc_zero)); the reading carries it in units of
  // hz_per_unit / 2048, which differ between the hardware projects.
  double afc_zero = 120, hz_per_step = 58000.0 / 2047, hz_per_unit;
  int temperature = 25;
  std::array<WORD, 20> rssi{};             // the RSSI samples the phone reports
  int noise_amplitude = 300;               // noise samples: a fixed pattern of this size
  std::array<WORD, 3> audio = {90, 120, 120};  // levels at 300, 1000 and 3000 Hz
  std::map<int, WORD> ad;                  // A/D channels
  bool iq_fine = false;                   // the answer of the I/Q range query
  WORD dsp_04 = 64 * 25;
  BYTE phone_state = 0;
  // KP270 only: what its RSSI calibration reports (the offset in 1/64 dB,
  // the NIF gain correction and the fifteen compensation terms in 1/32 dB),
  // and the last parameter block the signal processor was sent (mode, then
  // the 59 bytes).
  short rssi_offset = 0;
  signed char nif_gain = 0;
  std::array<signed char, 15> rssi_terms{};
  std::vector<BYTE> dsp_block;

  // What the requests did.
  enum class Mode { Normal, Local };
  Mode mode = Mode::Normal;
  int restarts = 0, minimum_mode = 0, defaults[3] = {};
  std::vector<Message> requests;  // every request, in order
  std::vector<std::vector<BYTE>> dsp_commands;  // the DSP requests' data
  const Rp258Config& config() const { return config_; }
  // The AFC word the last AFC command set.
  short afc_word() const { return afc_word_; }

  // Faults, each for the first `times` matching requests (-1: all).
  enum class Fault { Silent, WrongType, Short, WrongEcho, Late, Set };
  struct FaultRule {
    Fault fault;
    BYTE type;               // the request's type byte
    int sub = -1;            // its data byte at `position`, or any
    std::size_t position = 0;
    int times = 1;
    std::size_t index = 0;   // Set: reply data byte `index` := value; Short: the length (2 when 0)
    BYTE value = 0;
  };
  void add_fault(FaultRule rule) { faults_.push_back(rule); }
  void clear_faults() { faults_.clear(); }

 private:
  using Out = std::vector<Message>;
  void add_controller();
  void add_memory();
  void add_dsp();
  void add_e5();
  Out reply(const Message& request, BYTE type_byte, std::vector<BYTE> data);
  // A handler whose reply of `type_byte` repeats the request's data 0 and
  // goes on with what `fill` writes.
  using Fill = std::function<void(const DataReader&, DataWriter&)>;
  Handler echoing(BYTE type_byte, Fill fill);
  FaultRule* fault_for(const Message& m);
  std::vector<BYTE>* item(int number);
  void run_tests(const std::vector<BYTE>& mask);
  void reset_defaults();
  WORD frequency_word() const;

  Rp258Config config_;
  std::vector<FaultRule> faults_;
  std::vector<Message> late_;
  WORD afc_param_ = 0;  // the parameter word, taken by the AFC command
  short afc_word_ = 0;
};

}  // namespace sim
