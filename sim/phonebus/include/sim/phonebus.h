// The simulated phone bus: a phone behind the single-wire adapter.
//
// One wire (8O1, 9600 bit/s): every character the PC sends comes back to it
// (the adapter's echo), DCD stays clear. Frames:
//   short     dst src L type data[L] seq xor     (L 0x7F: ACK, 0x7E: registration answer)
//   extended  1F dst src type Lhi Llo body[L] seq xor
// xor covers every byte before it. The phone acknowledges every frame for
// its unit, answers registration (short: the registration answer; extended:
// the announcement, then the completion), hands data frames to the phone
// model and sends its replies as frames that the PC acknowledges. It sends
// only when the line has been quiet for a while, and gives way when the PC
// starts sending in the middle of one of its frames.
#pragma once

#include <sim/peer.h>
#include <sim/phone.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct PhoneBusConfig {
  bool extended = true;       // registers in the extended format, else in the short one
  BYTE unit = 0;              // the phone's own unit
  int given_unit = -1;        // short registration: unit given to the PC (-1: the PC's own)
  Micros quiet_us = 2000;     // quiet line before the phone sends
  Micros ack_wait_us = 275000; // for the PC's ACK of a frame of the phone's (5 slow ticks, as the PC waits)
  int resends = 5;
  Micros reply_delay_us = 1000;
};

class PhoneBus : public Peer {
 public:
  PhoneBus(PhoneBusConfig config, std::unique_ptr<PhoneModel> phone);

  void attach(plat::line::Endpoint* pc) override;
  void on_char(BYTE value, const Format& fmt) override;

  PhoneModel* phone() { return phone_.get(); }
  PhoneBusConfig& config() { return config_; }
  // The extended registration went through (announcement acknowledged,
  // completion sent), or a short registration answer was sent.
  bool registered() const { return registered_; }

  struct Stats {
    int frames = 0;       // good frames from the PC for this phone
    int duplicates = 0;
    int bad_frames = 0;   // checksum, line errors, cut short
    int acks_sent = 0, acks_received = 0;
    int collisions = 0, resends = 0, given_up = 0;
    int registration_requests = 0;
    std::vector<Message> to_phone;
  };
  const Stats& stats() const { return stats_; }

  // Frames as they go on the wire, checksum included.
  static std::vector<BYTE> short_frame(BYTE dst, BYTE src, BYTE length_byte, BYTE type,
                                       const std::vector<BYTE>& data, BYTE seq);
  static std::vector<BYTE> ext_frame(BYTE dst, BYTE src, BYTE type, const std::vector<BYTE>& body, BYTE seq);

 private:
  struct Out {
    std::vector<BYTE> bytes;
    bool wants_ack = false;
    std::function<void()> after;  // once it is out (and acknowledged)
    int resends = -1;             // left; set when it is first out
  };
  std::size_t expected_length() const;
  void rx_done();
  void process(const std::vector<BYTE>& f);
  void pc_ack(BYTE our_src, BYTE our_dst, BYTE seq);
  // A data frame for this unit is acknowledged; true when it is new.
  bool take(const std::vector<BYTE>& f, BYTE dst, bool for_this_unit);
  void ack(const std::vector<BYTE>& f);
  void deliver(const Message& m);
  void queue(Out o, bool urgent);
  void pump_tx();
  void sent(Out o);
  void ack_timeout();
  BYTE next_seq() { return seq_++; }

  PhoneBusConfig config_;
  std::unique_ptr<PhoneModel> phone_;
  Stats stats_;

  std::vector<BYTE> buf_;
  bool rx_bad_ = false;
  plat::clk::EventId rx_timer_ = 0;
  Micros line_end_ = 0;
  std::vector<BYTE> last_frame_;

  std::deque<Out> urgent_, data_;
  std::optional<Out> current_;  // on the wire
  bool current_urgent_ = false;
  std::optional<Out> waiting_;  // out, waiting for the PC's ACK
  plat::clk::EventId ack_timer_ = 0, pump_timer_ = 0;
  BYTE seq_ = 0;
  bool announcing_ = false;
  bool registered_ = false;
};

// "format=ext|short,unit=<n>,give=<n>" and the phone model's arguments.
std::unique_ptr<PhoneBus> make_phonebus(const std::string& args, std::string* error);

}  // namespace sim
