// The simulated bus box: the adapter between a COM port and a phone.
//
// Frames on its line (8N1, 9600 bit/s until a connect asks for another rate):
//   S S id dest src type Nhi Nlo body[N] 01 msgid xor S S
// S is 0x55 when the frame wants an acknowledgement, 0x99 when not; xor
// covers id .. msgid. ACK is 99 66 99 99, NAK 99 AA 99 99. Message ids count
// 0..127 for acknowledged frames, 128..255 for the others; a repeated id of a
// kind is acknowledged again but not acted on (within two seconds: later it
// comes from a station that started counting again).
//
// Frames with frame id 4 for destination 0x18 are the box's own commands
// (connect, registration, version, self-test); every other frame goes to the
// phone model and its replies come back as frames.
#pragma once

#include <sim/faults.h>
#include <sim/peer.h>
#include <sim/phone.h>

#include <memory>
#include <string>
#include <vector>

namespace sim {

struct BusBoxConfig {
  bool phone_present = true;
  BYTE registration_status = 1;  // answered to a registration with a phone (1 or 2)
  std::string box_version = "TV 3.01 BUS BOX  TVA-1";
  BYTE selftest_state = 0xF8;    // all parts good
  bool ack_replies = false;      // send replies with 0x55 and wait for the PC's ACK
  Micros reply_delay_us = 1000;  // after the ACK, before a reply
  Micros registration_us = 30000;  // a phone present answers a registration this soon
};

class BusBox : public Peer {
 public:
  static constexpr BYTE kBoxFrameId = 4;
  static constexpr BYTE kBoxAddress = 0x18;
  static constexpr BYTE kSyncAck = 0x55, kSyncNoAck = 0x99, kAck = 0x66, kNak = 0xAA;

  BusBox(BusBoxConfig config, std::unique_ptr<PhoneModel> phone);

  void attach(plat::line::Endpoint* pc) override;
  void on_char(BYTE value, const Format& fmt) override;
  void on_modem(const plat::line::ModemOut& m) override;

  PhoneModel* phone() { return phone_.get(); }
  BusBoxConfig& config() { return config_; }
  void set_faults(std::shared_ptr<FaultPolicy> p) { faults_ = std::move(p); }

  struct Stats {
    int frames = 0;          // good data frames from the PC
    int duplicates = 0;      // of them, repeats by id
    int bad_frames = 0;      // checksum, length, line errors, time-outs
    int acks_sent = 0, naks_sent = 0;
    int acks_received = 0, naks_received = 0;
    int resends = 0;         // of the box's own acknowledged frames
    int replies_dropped = 0; // acknowledged replies given up after the resends
    std::vector<Message> to_phone;  // what went to the phone model
  };
  const Stats& stats() const { return stats_; }

  // Builds a frame as the box puts it on the wire.
  static std::vector<BYTE> frame(BYTE sync, BYTE msg_id, const Message& m);

 private:
  enum class Rx { Idle, Syncs, Body, Trailer, Discard };
  void rx_byte(BYTE b);
  void rx_bad(const char* why);
  void rx_reset();
  void arm_rx_timer(Micros us);
  void frame_complete();
  void short_frame_complete(BYTE kind);
  void handle(const Message& m);
  void box_command(const Message& m);
  void queue_reply(Message m, Micros delay, std::function<void()> after = {});
  void send_control(BYTE kind);
  void next_reply();
  void reply_out();
  void reply_timeout();

  BusBoxConfig config_;
  std::unique_ptr<PhoneModel> phone_;
  std::shared_ptr<FaultPolicy> faults_;
  Stats stats_;

  // Receiving.
  Rx rx_ = Rx::Idle;
  BYTE sync_ = 0;
  BYTE one_byte_ = 0;  // 0x66 or 0xAA of an ACK/NAK, else 0
  int trailer_left_ = 0;
  std::vector<BYTE> buf_;
  plat::clk::EventId rx_timer_ = 0;
  int last_id_[2] = {-1, -1};  // acknowledged, unacknowledged
  Micros last_id_at_[2] = {0, 0};

  // Sending replies: one at a time; an acknowledged one until its ACK.
  struct Out {
    Message m;
    std::function<void()> after;  // when it is out (and acknowledged)
  };
  std::deque<Out> out_;
  bool out_busy_ = false;
  std::vector<BYTE> in_transit_;
  bool waiting_ack_ = false;
  int resends_left_ = 0;
  plat::clk::EventId ack_timer_ = 0;
  BYTE next_id_[2] = {0, 128};
  bool dtr_ = false;
};

// "present=0|1,regstatus=1,boxversion=<text>,ackreplies=0|1,selftest=<state>"
// and the phone model's arguments. nullptr with an error text when wrong.
std::unique_ptr<BusBox> make_busbox(const std::string& args, std::string* error);

}  // namespace sim
