/*
 * Plays the phone's end of the single-wire line, driven by arriving characters and timers.
 * Characters collect in buf_ until expected_length() is reached; rx_done() then checks the frame
 * and process() sorts it into acknowledgements, registration, rate changes and messages for the
 * phone model. Outgoing frames pass through queue() and pump_tx(), which puts one at a time in
 * current_. A frame that needs an ACK then moves to waiting_ until pc_ack() or ack_timeout()
 * releases it. While that slot is taken, urgent frames still go out and data frames wait.
 */
#include <sim/phonebus.h>

#include <algorithm>

namespace sim {
namespace {

constexpr BYTE kExt = 0x1F;
constexpr BYTE kAckMark = 0x7F;
constexpr BYTE kRegAnswerMark = 0x7E;
constexpr BYTE kBroadcast = 0xFF;
constexpr BYTE kRegRequestType = 0xE9;
constexpr BYTE kRegType = 0xD0;
constexpr BYTE kAnnounceType = 0xD8;
constexpr BYTE kAnnounceDest = 0xF8;
constexpr BYTE kRateType = 0xEC;
constexpr std::size_t kMaxFrame = 1100;

const Format kBusFormat{9600, 8, plat::line::Parity::Odd, 1};

// The rates are single bits: 4 gives 19200, while 3, with two bits set, gives 0, which process()
// reports as a violation.
DWORD rate_of_bit(BYTE bit) {
  switch (bit) {
    case 1: return 4800;
    case 2: return 9600;
    case 4: return 19200;
    case 8: return 38400;
    default: return 0;
  }
}

}  // namespace

PhoneBus::PhoneBus(PhoneBusConfig config, std::unique_ptr<PhoneModel> phone)
    : Peer(kBusFormat), config_(config), phone_(std::move(phone)) {}

// length_byte is written as given and not compared with data, so the caller must make the two
// agree.
std::vector<BYTE> PhoneBus::short_frame(BYTE dst, BYTE src, BYTE length_byte, BYTE type,
                                        const std::vector<BYTE>& data, BYTE seq) {
  std::vector<BYTE> f;
  f.reserve(data.size() + 6);
  for (BYTE b : {dst, src, length_byte, type}) f.push_back(b);
  for (BYTE b : data) f.push_back(b);
  f.push_back(seq);
  f.push_back(xor_of(f));
  return f;
}

std::vector<BYTE> PhoneBus::ext_frame(BYTE dst, BYTE src, BYTE type, const std::vector<BYTE>& body, BYTE seq) {
  std::vector<BYTE> f;
  f.reserve(body.size() + 8);
  // The high length byte goes first: a body of 1092 bytes (0x0444) is announced as 04 44.
  for (BYTE b : {kExt, dst, src, type, static_cast<BYTE>(body.size() >> 8), static_cast<BYTE>(body.size())})
    f.push_back(b);
  for (BYTE b : body) f.push_back(b);
  f.push_back(seq);
  f.push_back(xor_of(f));
  return f;
}

void PhoneBus::attach(plat::line::Endpoint* pc) {
  Peer::attach(pc);
  // The adapter is powered; DCD (and its change) stays clear.
  if (pc) pc->set_modem({true, true, false, false});
}

void PhoneBus::on_char(BYTE value, const Format& fmt) {
  Micros now = plat::clk::peek_us();
  // One wire: the PC hears its own character.
  if (pc_) pc_->send_char(value, fmt);
  // The echo still occupies the wire after the character has arrived, so the quiet time in
  // pump_tx() counts from the echo's end.
  line_end_ = std::max(now, tx_end()) + char_us(fmt);
  if (current_) {
    // The PC started while the phone was sending: give way, send it again later.
    ++stats_.collisions;
    // Sending stops before current_ is emptied, because the completion callback dereferences it.
    // The frame returns to the front of its queue with its resend count untouched.
    stop_sending();
    Out o = std::move(*current_);
    current_.reset();
    (current_urgent_ ? urgent_ : data_).push_front(std::move(o));
  }
  if (garbled(fmt)) rx_bad_ = true;
  buf_.push_back(value);
  std::size_t want = expected_length();
  // Past the cap the length is no longer compared, so an overlong frame stays one frame until the
  // line falls quiet and is counted bad once.
  if (buf_.size() > kMaxFrame) {
    rx_bad_ = true;
  } else if (want && buf_.size() == want) {
    rx_done();
  }
  timers_.cancel(rx_timer_);
  // At 9600 bit/s and 11 bits a character, two characters take about 2.29 ms and set the gap; at
  // 38400 they take 0.57 ms and the 2 ms floor applies.
  Micros gap = std::max<Micros>(2000, 2 * char_us(format()));
  rx_timer_ = timers_.in(gap, [this] {
    rx_timer_ = 0;
    if (!buf_.empty()) {
      ++stats_.bad_frames;  // cut short
      buf_.clear();
    }
    rx_bad_ = false;
    pump_tx();
  });
}

// Returns 0 while too few bytes are in to tell. The bytes around the data number 6 in a short
// frame and 8 in an extended one, so length byte 05 means 11 bytes in all. The marks are tested
// before the mask, or 7F would read as 127 data bytes.
std::size_t PhoneBus::expected_length() const {
  if (buf_.empty()) return 0;
  if (buf_[0] == kExt) {
    if (buf_.size() >= 4 && buf_[3] == kAckMark) return 6;
    if (buf_.size() < 6) return 0;
    return ((static_cast<std::size_t>(buf_[4]) << 8) | buf_[5]) + 8;
  }
  if (buf_.size() < 3) return 0;
  if (buf_[2] == kAckMark) return 5;
  if (buf_[2] == kRegAnswerMark) return 8;
  return (buf_[2] & 0x7F) + 6u;
}

void PhoneBus::rx_done() {
  std::vector<BYTE> f = std::move(buf_);
  // buf_ must be empty before process() queues an answer, because pump_tx() holds back while it
  // contains bytes.
  buf_.clear();
  // An intact frame XORs to 0 with its checksum included: 00 E9 01 EC 84 00 gives 80, and the
  // final 80 cancels it.
  bool bad = rx_bad_ || xor_of(f) != 0;
  rx_bad_ = false;
  if (bad) {
    ++stats_.bad_frames;
    return;
  }
  process(f);
}

void PhoneBus::process(const std::vector<BYTE>& f) {
  Message m;
  if (f[0] != kExt) {
    BYTE dst = f[0], src = f[1], lb = f[2];
    if (lb == kAckMark) {
      pc_ack(f[0], f[1], f[3]);
      return;
    }
    std::size_t len = lb & 0x7F;
    BYTE type = f[3];
    std::vector<BYTE> data(f.begin() + 4, f.begin() + 4 + static_cast<long>(len));
    // Handled ahead of take(), so a registration request is neither acknowledged nor checked for
    // repeats. In the extended format announcing_ stops a repeated request from queueing a second
    // announcement while the first is open.
    if (type == kRegRequestType && len == 5 && data[1] == 0x02) {
      ++stats_.registration_requests;
      BYTE ru = data[2];
      registered_ = false;
      if (!config_.extended) {
        BYTE given = config_.given_unit < 0 ? ru : static_cast<BYTE>(config_.given_unit);
        std::vector<BYTE> a = {src, static_cast<BYTE>(config_.unit << 3), kRegAnswerMark, given, 0x00, ru,
                               next_seq()};
        a.push_back(xor_of(a));
        queue(Out{a, false, [this] { registered_ = true; }}, true);
      } else if (!announcing_) {
        announcing_ = true;
        queue(Out{ext_frame(kAnnounceDest, config_.unit, kAnnounceType, {0x55}, next_seq()), true,
                  [this] { announcing_ = false; }},
              false);
      }
      return;
    }
    // A short address holds the unit in its upper five bits: 18 is unit 3.
    if (!take(f, dst, (dst >> 3) == config_.unit)) return;
    if (type == kRateType && len >= 1 && dst != kBroadcast) {
      BYTE bit = data[0] & 0x0F;
      DWORD rate = rate_of_bit(bit);
      if (!rate || (data[0] & 0x80) == 0) {
        violation("bit-rate request " + std::to_string(data[0]));
        return;
      }
      std::vector<BYTE> answer = short_frame(src, static_cast<BYTE>(config_.unit << 3), 1, kRateType, {bit}, next_seq());
      // The answer and its ACK still travel at the old rate, so the format changes in the callback
      // that runs after the ACK.
      queue(Out{answer, true, [this, rate] { set_format({rate, 8, plat::line::Parity::Odd, 1}); }}, false);
      return;
    }
    m.format = MsgFormat::Short;
    m.dest = dst;
    m.src = src;
    m.type = short_type_code(type);
    m.data = std::move(data);
  } else {
    BYTE dst = f[1], src = f[2], type = f[3];
    if (type == kAckMark) {
      pc_ack(f[1], f[2], f[4]);
      return;
    }
    std::size_t len = (static_cast<std::size_t>(f[4]) << 8) | f[5];
    std::vector<BYTE> body(f.begin() + 6, f.begin() + 6 + static_cast<long>(len));
    if (type == kRegType && len >= 1 && body[0] == 0x04) {
      // The PC's answer to the announcement: complete the registration.
      queue(Out{ext_frame(src, config_.unit, kRegType, {0x05}, next_seq()), false,
                [this] { registered_ = true; }},
            true);
      return;
    }
    if (!take(f, dst, dst == config_.unit)) return;
    m.format = MsgFormat::Extended;
    m.frame_id = kExt;
    m.dest = dst;
    m.src = src;
    m.type = type;
    if (len >= 1) m.extra_1 = body[0];
    if (len >= 2) m.extra_2 = body[1];
    if (len > 2) m.data.assign(body.begin() + 2, body.end());
  }
  deliver(m);
}

bool PhoneBus::take(const std::vector<BYTE>& f, BYTE dst, bool for_this_unit) {
  if (dst != kBroadcast && !for_this_unit) return false;
  if (dst != kBroadcast) ack(f);  // a broadcast is not acknowledged
  // The whole frame is compared, sequence number included, and just with the last one taken: the
  // same request under a new number counts as new.
  if (f == last_frame_) {
    ++stats_.duplicates;  // its ACK was lost: acknowledged again, not acted on
    return false;
  }
  last_frame_ = f;
  ++stats_.frames;
  return true;
}

void PhoneBus::ack(const std::vector<BYTE>& f) {
  ++stats_.acks_sent;
  std::vector<BYTE> a;
  if (f[0] == kExt) {
    a = {kExt, f[2], f[1], kAckMark, f[f.size() - 2]};
  } else {
    // A frame whose length byte has bit 7 set has its ACK sent to destination 0.
    a = {static_cast<BYTE>((f[2] & 0x80) ? 0 : f[1]), f[0], kAckMark, f[f.size() - 2]};
  }
  a.push_back(xor_of(a));
  queue(Out{a, false, {}}, true);
}

void PhoneBus::pc_ack(BYTE our_src, BYTE our_dst, BYTE seq) {
  ++stats_.acks_received;
  if (!waiting_) return;
  const auto& w = waiting_->bytes;
  bool ext = w[0] == kExt;
  BYTE src = ext ? w[2] : w[1];
  BYTE dst = ext ? w[1] : w[0];
  // The caller passes the ACK's destination as our_src: a frame starting E9 00 with sequence 0 is
  // released by 00 E9 7F 00.
  if (our_src != src || our_dst != dst || seq != w[w.size() - 2]) return;
  timers_.cancel(ack_timer_);
  Out done = std::move(*waiting_);
  waiting_.reset();
  if (done.after) done.after();
  pump_tx();
}

void PhoneBus::deliver(const Message& m) {
  stats_.to_phone.push_back(m);
  if (!phone_) return;
  for (const Message& r : phone_->handle(m)) {
    std::vector<BYTE> f;
    if (r.format == MsgFormat::Short) {
      auto type = short_type_byte(r.type);
      // Length bytes 7E and 7F are marks, which leaves 7D (125) as the largest count. A skipped
      // reply uses up no sequence number.
      if (!type || r.data.size() > 125) continue;  // nothing the bus can carry
      f = short_frame(r.dest, r.src, static_cast<BYTE>(r.data.size()), *type, r.data, next_seq());
    } else {
      std::vector<BYTE> body = {r.extra_1, r.extra_2};
      body.insert(body.end(), r.data.begin(), r.data.end());
      f = ext_frame(r.dest, r.src, r.type, body, next_seq());
    }
    timers_.in(config_.reply_delay_us, [this, f = std::move(f)] { queue(Out{f, true, {}}, false); });
  }
}

void PhoneBus::queue(Out o, bool urgent) {
  (urgent ? urgent_ : data_).push_back(std::move(o));
  pump_tx();
}

void PhoneBus::pump_tx() {
  if (current_ || transmitting() || !buf_.empty()) return;  // a PC frame in progress ends with its own call
  bool urgent = !urgent_.empty();
  // Urgent frames pass an occupied waiting_ slot. They must not want an ACK themselves, since
  // sent() would overwrite the frame waiting there.
  if (!urgent && (data_.empty() || waiting_)) return;
  Micros now = plat::clk::peek_us();
  Micros ready = line_end_ + config_.quiet_us;
  if (now < ready) {
    // When the timer fires, pump_tx() works out the ready time afresh, so characters that came
    // meanwhile postpone the sending again.
    if (!pump_timer_) pump_timer_ = timers_.at(ready, [this] {
      pump_timer_ = 0;
      pump_tx();
    });
    return;
  }
  auto& q = urgent ? urgent_ : data_;
  current_ = std::move(q.front());
  q.pop_front();
  current_urgent_ = urgent;
  send(current_->bytes, [this] {
    Out o = std::move(*current_);
    current_.reset();
    line_end_ = tx_end();
    sent(std::move(o));
    pump_tx();
  });
}

void PhoneBus::sent(Out o) {
  if (!o.wants_ack) {
    if (o.after) o.after();
    return;
  }
  if (o.resends < 0) o.resends = config_.resends;
  waiting_ = std::move(o);
  timers_.cancel(ack_timer_);
  ack_timer_ = timers_.in(config_.ack_wait_us, [this] {
    ack_timer_ = 0;
    ack_timeout();
  });
}

void PhoneBus::ack_timeout() {
  if (!waiting_) return;
  Out o = std::move(*waiting_);
  waiting_.reset();
  if (o.resends <= 0) {
    ++stats_.given_up;
    // The callback that clears announcing_ does not run for a frame given up; without this, later
    // registration requests would bring no announcement.
    if (o.bytes[0] == kExt && o.bytes[3] == kAnnounceType) announcing_ = false;
    pump_tx();
    return;
  }
  --o.resends;
  ++stats_.resends;
  // Sent again before anything else of its kind.
  data_.push_front(std::move(o));
  pump_tx();
}

std::unique_ptr<PhoneBus> make_phonebus(const std::string& text, std::string* error) {
  Args args;
  if (!args.parse(text, error)) return nullptr;
  std::set<std::string> known = {"format", "unit", "give", "model", "version", "versionfile", "type"};
  known.merge(model_keys(args));
  std::string unknown = args.unknown(known);
  if (!unknown.empty()) {
    if (error) *error = "unknown phone bus argument: " + unknown;
    return nullptr;
  }
  PhoneBusConfig c;
  bool ok = true;
  std::string format = args.get("format", "ext");
  if (format == "short") c.extended = false;
  else if (format != "ext") ok = false;
  long unit = args.get_int("unit", c.unit, &ok);
  long give = args.get_int("give", c.given_unit, &ok);
  // Checked before narrowing to BYTE, where 256 would turn into unit 0. Unit 31 is the largest
  // whose shifted short address, F8, fits a byte.
  if (unit < 0 || unit > 31 || give < -1 || give > 31) ok = false;
  if (!ok) {
    if (error) *error = "bad phone bus argument value in \"" + text + "\"";
    return nullptr;
  }
  c.unit = static_cast<BYTE>(unit);
  c.given_unit = static_cast<int>(give);
  auto phone = make_model(args, error);
  if (!phone) return nullptr;
  return std::make_unique<PhoneBus>(c, std::move(phone));
}

}  // namespace sim
