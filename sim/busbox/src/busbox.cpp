/*
 * Takes the PC's bytes one at a time, assembles and checks frames, acknowledges them where asked,
 * and turns new ones into Messages that the box answers itself or hands to the phone model. Bytes
 * run from on_char through rx_byte to frame_complete and handle. Replies go the other way:
 * queue_reply delays them, next_reply sends the front of out_, and reply_out or reply_timeout
 * removes it and starts the next. One receive timer serves both stalled frames and discarded ones.
 */
#include <sim/busbox.h>

namespace sim {
namespace {

constexpr Micros kFrameTimeoutUs = 489000;  // silence inside a frame ends it
constexpr Micros kBadQuietUs = 30000;       // a bad frame is NAKed after this much quiet
constexpr Micros kAckWaitUs = 489000;
// Sendings after the first: an unanswered reply goes out four times and is given up after 4 x 489
// ms = 1.956 s of waiting.
constexpr int kResends = 3;
// Counts the two extra bytes too, so at most 1025 bytes of data.
constexpr std::size_t kMaxBody = 1027;      // the longest body the PC sends
// A repeated id is a resend only this soon after the frame it repeats (the
// PC gives up after three resends 489 ms apart); later it is a new frame of
// a station that started counting again.
constexpr Micros kDuplicateWindowUs = 2000000;
constexpr Micros kDsrEdgeUs = 1000;

const Format kConnectFormat{9600, 8, plat::line::Parity::None, 1};

// The rate byte of the connect frame.
DWORD connect_rate(BYTE code) {
  switch (code) {
    case 1: return 9600;
    case 2: return 19200;
    case 3: return 38400;
    case 4: return 57600;
    case 5: return 115200;
    // Zero means no such rate: the caller reports a violation and keeps the present rate.
    default: return 0;
  }
}

}  // namespace

BusBox::BusBox(BusBoxConfig config, std::unique_ptr<PhoneModel> phone)
    : Peer(kConnectFormat), config_(std::move(config)), phone_(std::move(phone)) {}

std::vector<BYTE> BusBox::frame(BYTE sync, BYTE msg_id, const Message& m) {
  // The length field includes extra_1 and extra_2. One data byte gives n = 3 and a frame of 16
  // bytes: n plus 13 for syncs, header and trailer.
  std::size_t n = m.data.size() + 2;
  std::vector<BYTE> f;
  f.reserve(n + 13);
  for (BYTE b : {sync, sync, m.frame_id, m.dest, m.src, m.type, static_cast<BYTE>(n >> 8),
                 static_cast<BYTE>(n), m.extra_1, m.extra_2})
    f.push_back(b);
  for (BYTE b : m.data) f.push_back(b);
  f.push_back(0x01);
  f.push_back(msg_id);
  f.push_back(xor_of(f, 2));
  f.push_back(sync);
  f.push_back(sync);
  return f;
}

void BusBox::attach(plat::line::Endpoint* pc) {
  Peer::attach(pc);
  if (!pc) return;
  dtr_ = pc->modem_out().dtr;
  // Power-up: DSR comes up with an edge, so that the PC forgets stale ids.
  pc->set_modem({true, false, false, false});
  timers_.in(kDsrEdgeUs, [this] {
    // The PC may have been detached before the timer runs.
    if (pc_) pc_->set_modem({true, true, false, false});
  });
}

void BusBox::on_modem(const plat::line::ModemOut& m) {
  if (m.dtr != dtr_) {
    // After either change of DTR the next frame counts as new, whatever its id.
    last_id_[0] = last_id_[1] = -1;
    // The PC let go of the box: it is back at the connect rate.
    if (!m.dtr) set_format(kConnectFormat);
  }
  dtr_ = m.dtr;
}

void BusBox::on_char(BYTE value, const Format& fmt) {
  if (garbled(fmt)) {
    // More garbled bytes only prolong the quiet time, so one bad stretch is counted once.
    if (rx_ == Rx::Discard) {
      arm_rx_timer(kBadQuietUs);
    } else {
      rx_bad("line error");
    }
    return;
  }
  rx_byte(value);
}

void BusBox::arm_rx_timer(Micros us) {
  timers_.cancel(rx_timer_);
  rx_timer_ = timers_.in(us, [this] {
    rx_timer_ = 0;
    if (rx_ == Rx::Discard) {
      // Only a frame that asked for an acknowledgement gets a NAK. One cut short gets it about 519
      // ms after its last byte: 489 ms of silence, then 30 ms of quiet.
      if (sync_ == kSyncAck) send_control(kNak);
      rx_reset();
    } else if (rx_ != Rx::Idle) {
      rx_bad("frame cut short");
    }
  });
}

void BusBox::rx_reset() {
  timers_.cancel(rx_timer_);
  rx_ = Rx::Idle;
  sync_ = 0;
  one_byte_ = 0;
  trailer_left_ = 0;
  buf_.clear();
}

// Leaves sync_ as it was, because the timer needs it to decide on the NAK.
void BusBox::rx_bad(const char*) {
  ++stats_.bad_frames;
  buf_.clear();
  rx_ = Rx::Discard;
  arm_rx_timer(kBadQuietUs);
}

void BusBox::rx_byte(BYTE b) {
  switch (rx_) {
    case Rx::Discard:
      arm_rx_timer(kBadQuietUs);
      return;
    case Rx::Idle:
      if (b != kSyncAck && b != kSyncNoAck) return;  // noise between frames
      sync_ = b;
      rx_ = Rx::Syncs;
      break;
    case Rx::Syncs:
      if (b == kSyncAck || b == kSyncNoAck) {
        sync_ = b;  // the same sync again, or the other kind instead
      } else if (b == kAck || b == kNak) {
        one_byte_ = b;
        trailer_left_ = 2;
        rx_ = Rx::Trailer;
      } else {
        // The buffer starts at the frame id, without the syncs; every index into buf_ counts from
        // there.
        buf_.assign(1, b);
        rx_ = Rx::Body;
      }
      break;
    case Rx::Body: {
      buf_.push_back(b);
      if (buf_.size() < 6) break;
      std::size_t n = (static_cast<std::size_t>(buf_[4] & 0x7F) << 8) | buf_[5];
      if (n > kMaxBody) {
        rx_bad("frame too long");
        return;
      }
      // Six header bytes, n of body, then 0x01, message id and xor. With n = 3 that is 12 bytes,
      // the last three at 9, 10 and 11.
      if (buf_.size() == n + 9) {
        // The xor byte is included, so an intact frame comes to zero.
        if (xor_of(buf_) != 0) {
          rx_bad("checksum");
          return;
        }
        // Tested after the checksum, so that line damage is not reported as a violation by the PC.
        if (buf_[n + 6] != 0x01) {
          violation("data frame without 0x01 before its message id");
          rx_bad("trailer");
          return;
        }
        trailer_left_ = 2;
        rx_ = Rx::Trailer;
      }
      break;
    }
    case Rx::Trailer: {
      // An ACK or NAK ends in 0x99; a data frame ends in the sync it began with.
      BYTE want = one_byte_ ? kSyncNoAck : sync_;
      if (b != want) {
        rx_bad("trailing sync");
        return;
      }
      if (--trailer_left_ == 0) {
        timers_.cancel(rx_timer_);
        if (one_byte_) {
          // Saved first because rx_reset clears it. A data frame is reset only afterwards, since
          // frame_complete still reads buf_ and sync_.
          BYTE kind = one_byte_;
          rx_reset();
          short_frame_complete(kind);
        } else {
          frame_complete();
          rx_reset();
        }
        return;
      }
      break;
    }
  }
  // Restarted by each byte that leaves the frame open, so the limit is on silence, not on the
  // frame's whole length.
  arm_rx_timer(kFrameTimeoutUs);
}

void BusBox::short_frame_complete(BYTE kind) {
  if (kind == kAck) {
    ++stats_.acks_received;
    if (!waiting_ack_) return;
    timers_.cancel(ack_timer_);
    waiting_ack_ = false;
    reply_out();
    return;
  }
  ++stats_.naks_received;
  if (!waiting_ack_) return;
  timers_.cancel(ack_timer_);
  // A NAK uses up one of the resends, just as a time-out does.
  reply_timeout();
}

void BusBox::frame_complete() {
  std::size_t n = (static_cast<std::size_t>(buf_[4] & 0x7F) << 8) | buf_[5];
  BYTE id = buf_[n + 7];
  int kind = sync_ == kSyncAck ? 0 : 1;
  if ((kind == 0) != (id < 128)) violation("message id " + std::to_string(id) + " of the wrong kind");
  if (kind == 0) {
    if (faults_ && faults_->next_frame_naked()) {
      // Returns before the id is noted, so the PC's resend is taken as new.
      send_control(kNak);
      return;
    }
    // Acknowledged before the test for a repeat: a PC that missed the first ACK would otherwise go
    // on resending.
    send_control(kAck);
  }
  Micros now = plat::clk::peek_us();
  bool repeat = id == last_id_[kind] && now - last_id_at_[kind] < kDuplicateWindowUs;
  last_id_[kind] = id;
  // Repeats renew the time as well, so the window runs from the latest sending.
  last_id_at_[kind] = now;
  if (repeat) {
    ++stats_.duplicates;
    return;
  }
  ++stats_.frames;
  Message m;
  m.format = MsgFormat::Extended;
  m.frame_id = buf_[0];
  m.dest = buf_[1];
  m.src = buf_[2];
  m.type = buf_[3];
  if (n >= 1) m.extra_1 = buf_[6];
  if (n >= 2) m.extra_2 = buf_[7];
  // The data follows the two extra bytes: n = 3 takes just buf_[8].
  if (n > 2) m.data.assign(buf_.begin() + 8, buf_.begin() + 6 + n);
  handle(m);
}

void BusBox::handle(const Message& m) {
  if (m.frame_id == kBoxFrameId && m.dest == kBoxAddress) {
    box_command(m);
    return;
  }
  // Recorded even when no phone is present to answer.
  stats_.to_phone.push_back(m);
  if (!config_.phone_present || !phone_) return;
  for (Message& r : phone_->handle(m)) queue_reply(std::move(r), config_.reply_delay_us);
}

void BusBox::box_command(const Message& m) {
  const auto& d = m.data;
  if (m.type == kVersionRequest && d.size() >= 2 && d[0] == 0 && d[1] == 3) {
    std::vector<BYTE> text = {0x00, 0x03};
    text.insert(text.end(), config_.box_version.begin(), config_.box_version.end());
    text.push_back(0);
    queue_reply(reply_to(m, kVersionReply, std::move(text)), config_.reply_delay_us);
    return;
  }
  if (m.type != 0x45 || d.empty()) {
    violation("unknown box request of type " + std::to_string(m.type));
    return;
  }
  switch (d[0]) {
    case 0x01: {  // connect
      BYTE code = d.size() > 7 ? d[7] : 0;
      DWORD rate = connect_rate(code);
      if (!rate) violation("connect with rate byte " + std::to_string(code));
      // The new rate waits until the reply is out, and acknowledged if that is asked for, so the
      // PC reads the answer at the old rate. A reply given up leaves the rate alone.
      queue_reply(reply_to(m, 0x45, {0x81}), config_.reply_delay_us, [this, rate] {
        if (rate) set_format({rate, 8, plat::line::Parity::None, 1});
      });
      return;
    }
    case 0x05: {  // registration, time-out in ms
      // High byte first: 0x01 0xF4 is 500 ms. Without a phone, status 3 comes after that whole
      // time; with one, after registration_us or the time-out, whichever is shorter, but never
      // before reply_delay_us.
      Micros t = d.size() > 2 ? ((static_cast<Micros>(d[1]) << 8) | d[2]) * 1000 : 0;
      bool present = config_.phone_present;
      BYTE status = present ? config_.registration_status : 3;
      Micros delay = present ? std::min(config_.registration_us, t) : t;
      queue_reply(reply_to(m, 0x45, {0x85, status}), std::max(delay, config_.reply_delay_us));
      return;
    }
    case 0x0B:  // self-test: one state byte for the long request, five for the short
      if (d.size() >= 3)
        queue_reply(reply_to(m, 0x45, {0x88, config_.selftest_state}), config_.reply_delay_us);
      else
        queue_reply(reply_to(m, 0x45, {0x88, 1, 1, 1, 1, 1}), config_.reply_delay_us);
      return;
    default:
      violation("unknown box command " + std::to_string(d[0]));
  }
}

void BusBox::queue_reply(Message m, Micros delay, std::function<void()> after) {
  // The delay passes before the reply joins out_, so the queue is in order of falling due, not of
  // asking.
  timers_.in(delay, [this, m = std::move(m), after = std::move(after)]() mutable {
    out_.push_back(Out{std::move(m), std::move(after)});
    next_reply();
  });
}

void BusBox::send_control(BYTE kind) {
  if (kind == kAck) ++stats_.acks_sent;
  else ++stats_.naks_sent;
  send({kSyncNoAck, kind, kSyncNoAck, kSyncNoAck});
}

void BusBox::next_reply() {
  if (out_busy_ || out_.empty()) return;
  out_busy_ = true;
  int kind = config_.ack_replies ? 0 : 1;
  BYTE id = next_id_[kind];
  // The ids wrap within their kind, 127 to 0 and 255 to 128. Resends reuse in_transit_ and so keep
  // their id.
  next_id_[kind] = kind == 0 ? static_cast<BYTE>((id + 1) & 0x7F) : static_cast<BYTE>(id == 255 ? 128 : id + 1);
  in_transit_ = frame(kind == 0 ? kSyncAck : kSyncNoAck, id, out_.front().m);
  resends_left_ = kResends;
  send(in_transit_, [this] {
    if (config_.ack_replies) {
      // The wait begins in the callback of send, not at the call; an ACK before that is counted
      // but changes nothing.
      waiting_ack_ = true;
      ack_timer_ = timers_.in(kAckWaitUs, [this] {
        ack_timer_ = 0;
        reply_timeout();
      });
    } else {
      reply_out();
    }
  });
}

void BusBox::reply_out() {
  auto after = std::move(out_.front().after);
  out_.pop_front();
  out_busy_ = false;
  // Runs before the next reply starts, so a change of rate already holds for that one.
  if (after) after();
  next_reply();
}

void BusBox::reply_timeout() {
  if (resends_left_ == 0) {
    waiting_ack_ = false;
    ++stats_.replies_dropped;
    // The reply's after is dropped with it and does not run.
    out_.pop_front();
    out_busy_ = false;
    next_reply();
    return;
  }
  --resends_left_;
  ++stats_.resends;
  // Not waiting while the resend is on its way; the callback starts a fresh wait.
  waiting_ack_ = false;
  send(in_transit_, [this] {
    waiting_ack_ = true;
    ack_timer_ = timers_.in(kAckWaitUs, [this] {
      ack_timer_ = 0;
      reply_timeout();
    });
  });
}

std::unique_ptr<BusBox> make_busbox(const std::string& text, std::string* error) {
  Args args;
  if (!args.parse(text, error)) return nullptr;
  std::set<std::string> known = {"present", "regstatus", "boxversion", "ackreplies", "selftest", "model",
                                 "version", "versionfile", "type"};
  // The model's own keys depend on the arguments, so they are added before unknown names are
  // looked for.
  known.merge(model_keys(args));
  std::string unknown = args.unknown(known);
  if (!unknown.empty()) {
    if (error) *error = "unknown bus box argument: " + unknown;
    return nullptr;
  }
  BusBoxConfig c;
  // Shared by the getters below and tested once after them; an absent argument keeps the default
  // of BusBoxConfig.
  bool ok = true;
  c.phone_present = args.get_bool("present", c.phone_present, &ok);
  c.registration_status = static_cast<BYTE>(args.get_int("regstatus", c.registration_status, &ok));
  c.box_version = args.get("boxversion", c.box_version);
  c.ack_replies = args.get_bool("ackreplies", c.ack_replies, &ok);
  c.selftest_state = static_cast<BYTE>(args.get_int("selftest", c.selftest_state, &ok));
  if (!ok) {
    if (error) *error = "bad bus box argument value in \"" + text + "\"";
    return nullptr;
  }
  auto phone = make_model(args, error);
  if (!phone) return nullptr;
  return std::make_unique<BusBox>(c, std::move(phone));
}

}  // namespace sim
