/*
 * Simulates a phone that answers a service station's messages from one shared state, `st`. The
 * constructor fills `st` with defaults and registers a handler for each message type and command.
 * handle() logs a request, looks for a planned fault, lets VersionPhone produce the replies and
 * may then alter the first one. Local-mode messages go through local(), which picks a handler by
 * command byte; user-data messages go through answer_user_data(), which picks one by message type
 * and request code. Handlers read and write the same `st`, so what one request stores shapes the
 * answers to later ones.
 */
#include <sim/kp31x_phone.h>

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr BYTE kLocal = 0x40;
constexpr BYTE kBoxRegistration = 0x45;
constexpr BYTE kUnsolicited = 0x7E;  // a type no request waits for

// A user-data refusal: the request code + 2 with the reason.
void refusal(DataWriter& o, const DataReader& in, BYTE reason) {
  // Assigning the whole vector drops the 0 and code + 1 that answer_user_data() has already
  // written, so a handler can refuse only in place of its answer, not after part of it. Request
  // code 1 refused with 141 gives 0, 3, 141.
  o.d = {0, BYTE(in.b(1) + 2), reason};
}

}  // namespace

// The handlers registered here capture `this`, so the handlers in a copy of the object would still
// act on the `st` of the original.
Kp31xPhone::Kp31xPhone() {
  st.info[1] = version_text();
  st.info[5] = "0512";
  st.prod_info = {{1, "0501234"}, {2, "0701234"}, {3, "SN1234567"}, {4, "0500000"}, {5, "12A"}};
  st.warranty = {{1, "123456"}, {2, "0199"}, {3, "0299"}, {4, "0399"}, {5, "\1"}, {6, "\0"}, {7, "0198"}};
  st.ui_codes = {{1, "12345"}, {10, "0000"}};
  st.ft_display = {{1, "CH 0037 RX -67"}};
  // Gain codes run 100, 110 up to 290; the A/D references below run 0, 64 up to 960.
  for (int i = 0; i < 20; ++i) st.gain_codes[i] = WORD(100 + 10 * i);
  for (int i = 0; i < 16; ++i) st.ad_refs[i] = WORD(64 * i);
  // Blocks are keyed by memory mode and handle, the same pair that commands 212 and 213 take from
  // a request. Words are stored high byte first.
  st.blocks[{1, 257}] = {0x09, 0x3E};  // 2366
  st.blocks[{1, 260}] = {0x12, 0x34};
  st.blocks[{1, 263}] = {0x20, 0x00, 0x00, 0x10, 0x00, 0x64};
  st.blocks[{2, 0x2000E}] = {0x06};
  // The tuning blocks a local-mode start reloads, for the first band (offset
  // 0) and the second band of a dual-band phone (offset 5): TX I/Q (I, Q,
  // amplitude, phase), 20 power level factors and the base level, and the
  // 20 receiver gain codes (rising DAC values of 0 to 57 dB).
  for (DWORD offset : {0u, 5u}) {
    // The second band uses the same three blocks five handles up: 277, 278 and 279 beside 272, 273
    // and 274.
    st.blocks[{1, 272 + offset}] = {0x00, 0x00, 0x00, 0x00};
    std::vector<BYTE> levels, codes;
    // Twenty words of 0x2000 and the base level 0x0200 make a block of 42 bytes.
    for (int i = 0; i < 20; ++i) levels.insert(levels.end(), {BYTE(0x20), BYTE(0x00)});
    levels.insert(levels.end(), {0x02, 0x00});
    for (int i = 0; i < 20; ++i) {
      // The codes rise from -400 to 360 in steps of 40. The cast to short and then WORD keeps
      // negative ones in two's complement: -400 is stored as 0xFE, 0x70.
      const WORD code = WORD(short(-400 + 40 * i));
      codes.insert(codes.end(), {BYTE(code >> 8), BYTE(code)});
    }
    st.blocks[{1, 273 + offset}] = levels;
    st.blocks[{1, 274 + offset}] = codes;
  }
  // The reply for a missing lock, a 1 and 22 zeros in command 138, has this same length of 23
  // bytes.
  st.sim_lock[1] = std::vector<BYTE>(23, 0);
  st.scm_capacity = {{2, 100}, {3, 50}, {11, 1}};
  // Menu settings: six in the first pass, three in the second.
  st.ui_settings = {{{0, 0}, 1}, {{0, 1}, 0}, {{0, 2}, 3}, {{0, 3}, 1},
                    {{0, 4}, 2}, {{0, 5}, 0}, {{1, 0}, 4}, {{1, 1}, 1}, {{1, 2}, 0}};
  add_tuning_measurements();
  add_signal_processor_commands();
  add_main_processor_commands();
  add_sim_commands();
  add_user_data_requests();
  // Local mode has one message type for all its commands, while user data is spread over four
  // types that share one handler; that handler chooses the table by the type of the request.
  on(MsgFormat::Extended, kLocal, [this](const Message& m) { return local(m); });
  for (BYTE t : {BYTE(3), BYTE(5), BYTE(17), BYTE(19)})
    on(MsgFormat::Extended, t, [this](const Message& m) { return answer_user_data(m); });
  on(MsgFormat::Extended, kBoxRegistration, [this](const Message& m) {
    return std::vector<Message>{
        reply_to(m, kBoxRegistration, {0x85, st.box_registration_status})};
  });
}

// ---------------------------------------------------------------------------
// Faults

void Kp31xPhone::stay_silent(BYTE type, int b0, int b1, int times) {
  // A negative b0 or b1 matches any byte, and a negative `times` keeps the rule for good.
  rules_.push_back({type, b0, b1, true, nullptr, times});
}

// The change gets the data of the first reply only; follow-up messages go out as they are.
void Kp31xPhone::answer_wrongly(BYTE type, int b0, int b1, Change change, int times) {
  rules_.push_back({type, b0, b1, false, std::move(change), times});
}

// The request is still carried out before its reply is replaced, so a write that is refused this
// way may have changed `st` all the same. The rule expects 0 in byte 0, so it fits user-data
// requests.
void Kp31xPhone::refuse(BYTE type, BYTE request_code, BYTE reason, int times) {
  answer_wrongly(type, 0, request_code,
                 [request_code, reason](std::vector<BYTE>& d) {
                   d = {0, BYTE(request_code + 2), reason};
                 },
                 times);
}

// The first rule that fits wins, in the order the rules were added. A spent rule stays in the list
// with `times` at 0 and is passed over, so a later rule for the same request then takes its turn.
Kp31xPhone::Rule* Kp31xPhone::rule_for(const Message& m) {
  for (Rule& r : rules_) {
    if (r.times == 0 || r.type != m.type) continue;
    // A request too short to hold the byte a rule asks for does not match it; the size test also
    // guards the access.
    if (r.b0 >= 0 && (m.data.empty() || m.data[0] != r.b0)) continue;
    if (r.b1 >= 0 && (m.data.size() < 2 || m.data[1] != r.b1)) continue;
    // Finding a rule uses it up: with `times` at 2 the next two matching requests are affected and
    // the third is answered normally. A negative count is left alone and so never reaches 0.
    if (r.times > 0) --r.times;
    return &r;
  }
  return nullptr;
}

std::vector<Message> Kp31xPhone::handle(const Message& request) {
  requests_.push_back(request);
  Rule* rule = rule_for(request);
  // A silent rule returns before the handlers run, so the request leaves its mark in the log but
  // does not change `st`.
  if (rule && rule->silent) return {};
  std::vector<Message> replies = VersionPhone::handle(request);
  // A request that gets no reply has nothing to change, yet the rule's count has already gone
  // down.
  if (rule && rule->change && !replies.empty()) rule->change(replies.front().data);
  return replies;
}

// Models a stage that stays off below a threshold: a reading of 20 under it, then 100 plus a
// quarter of the excess, held to the 10-bit limit. An excess of 400 reads 200, and from 3692 on
// the reading stays at 1023.
WORD Kp31xPhone::ad_channel_1() const {
  if (st.base_dac < st.base_threshold) return 20;
  return WORD(std::min(1023, 100 + (st.base_dac - st.base_threshold) / 4));
}

// The error is a straight line through zero at afc_zero; command 6 samples it at three points.
double Kp31xPhone::frequency_error(int afc) const { return st.afc_slope * (afc - st.afc_zero); }

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Local mode: a command byte, then its parameters. The reply repeats the
// command byte; a command the phone does not know goes unanswered.

std::vector<Message> Kp31xPhone::local(const Message& request) {
  // Handlers may count on at least the command byte being there, because an empty request stops
  // here.
  if (request.data.empty()) return {};
  const In in{request.data};
  std::vector<Message> more;
  Out o;
  o.u8(request.data[0]);
  const Command* model = tuning_.find(request.data);
  // The tuning handlers get the first chance. One that returns false, for instance because its
  // part of the model is not set, passes the request on to the plain table.
  if (!model || !(*model)(request, in, o, &more)) {
    const Command* command = local_.find(request.data);
    if (!command) return {};
    // Throws away what a tuning handler may have written before it declined, leaving only the
    // command byte for the plain handler to build on.
    o.d.resize(1);
    // False means no reply at all, while true with nothing written still sends the bare command
    // byte as an acknowledgement.
    if (!(*command)(request, in, o, &more)) return {};
  }
  std::vector<Message> out{reply_to(request, kLocal, std::move(o.d))};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

// Commands 0..15: the signal processor.
void Kp31xPhone::add_signal_processor_commands() {
  // memory read: words from the address
  local_.on(1, [this](const Message&, const In& in, Out& o, More*) {
    // The count keeps seven bits, so one request moves at most 127 words. The address is cut to 16
    // bits and wraps from 0xFFFF to 0. Reading a word that was never written adds it to the map as
    // 0.
    const BYTE mode = in.b(1), words = in.b(4) & 0x7F;
    const WORD addr = in.w(2);
    o.u8(mode).u16(addr).u8(words).u8(in.b(5));
    for (unsigned i = 0; i < words; ++i) o.u16(st.dsp[{mode, WORD(addr + i)}]);
    return true;
  });
  // Counterpart of command 1 with the same header; the words start at byte 6, two bytes each.
  local_.on(2, [this](const Message&, const In& in, Out&, More*) {
    const BYTE mode = in.b(1), words = in.b(4) & 0x7F;
    for (unsigned i = 0; i < words; ++i) st.dsp[{mode, WORD(in.w(2) + i)}] = in.w(6 + 2 * i);
    return true;
  });
  // word w1 := (word & w2) | w3
  local_.on(3, [this](const Message&, const In& in, Out&, More*) {
    WORD& word = st.dsp[{in.b(1), in.w(2)}];
    // The first mask says which bits survive and the second which are set: 0x1234 with masks
    // 0xFF00 and 0x0056 becomes 0x1256.
    word = WORD((word & in.w(4)) | in.w(6));
    return true;
  });
  local_.on(4, [this](const Message&, const In& in, Out&, More*) {
    st.data_flow = in.b(1);
    return true;
  });
  local_.on(5, [this](const Message&, const In&, Out& o, More*) {
    o.u8(0);
    for (WORD g : st.gain_codes) o.u16(g);
    o.u16(WORD(st.cal_a)).u16(0).u16(WORD(st.cal_b)).u16(WORD(st.cal_c));
    return true;
  });
  // three AFC points around the last AFC value and their errors
  local_.on(6, [this](const Message&, const In&, Out& o, More*) {
    o.u8(0);
    // Computed in int so that the lower point may fall below zero: an AFC value of 100 gives -241,
    // 100 and 441, and -241 is sent as 0xFF0F.
    const int a[3] = {int(st.afc_dac) - 341, int(st.afc_dac), int(st.afc_dac) + 341};
    for (int v : a) o.u16(WORD(short(v)));
    // Errors are sent in units of 1/2048, so 0.5 becomes 1024. Without the clamp an error of 16 or
    // more would overflow the signed word and come out with the wrong sign.
    for (int v : a)
      o.u16(WORD(short(std::clamp<long>(std::lround(frequency_error(v) * 2048), -32768, 32767))));
    return true;
  });
  // Keeps the frame without its two leading bytes. The AFC value it carries becomes the middle
  // point of command 6 and stays so after command 8 stops the frame.
  local_.on(7, [this](const Message& request, const In& in, Out&, More*) {
    const std::vector<BYTE>& q = request.data;
    st.frame.assign(q.begin() + std::min<std::size_t>(2, q.size()), q.end());
    st.afc_dac = in.w(10);
    st.frame_running = true;
    return true;
  });
  local_.on(8, [this](const Message&, const In&, Out&, More*) {
    st.frame_running = false;
    return true;
  });
  local_.on(9, [this](const Message&, const In& in, Out& o, More*) {
    // The loop state is shared with command 128, which stores its own parameter there; the 9 marks
    // that this command set it last.
    st.audio_loop = 9;
    o.u8(0).u16(in.w(2) / 2);
    return true;
  });
  // ten burst messages of 15 I/Q pairs
  local_.on(12, [this](const Message& request, const In&, Out& o, More* more) {
    for (int i = 1; i <= 10; ++i) {
      Out m;
      m.u8(12).u8(i);
      for (int k = 0; k < 15; ++k) {
        // Counts pairs across all ten messages, 0 to 149. As 15 is no multiple of 4, counting
        // afresh in each message would break the four-step pattern at every message border.
        const int n = 15 * (i - 1) + k;
        const short amp = st.burst_signal ? st.burst_amplitude : 0;
        m.u16(WORD(short(amp * ((n % 4) - 1 - (n % 4 == 3 ? 1 : 0)))));
        m.u16(WORD(short(amp * ((n + 1) % 4 == 0 ? 1 : 0))));
      }
      // The first burst message becomes the reply itself, replacing `o.d` because `m` already
      // starts with the command byte. The other nine follow it in order through `more`.
      if (i == 1)
        o.d = m.d;
      else
        more->push_back(reply_to(request, kLocal, m.d));
    }
    return true;
  });
  local_.on(15, [this](const Message&, const In&, Out& o, More*) {
    o.u8(0).u16(st.rssi);
    return true;
  });
}

// The main processor's commands.
void Kp31xPhone::add_main_processor_commands() {
  local_.on(100, [this](const Message& request, const In& in, Out& o, More* more) {
    const BYTE mode = in.b(1);
    st.mode_requests.push_back(mode);
    // Modes other than 2, 3 and 4 change nothing, so such a request merely reads the current
    // state. The reply gives the mode after the change.
    if (mode == 2) st.phone_mode = 2;
    if (mode == 3 || mode == 4) st.phone_mode = 1;
    o.u8(st.phone_mode).u8(st.init_self_test).u8(st.project).u8(st.cellular_type)
        .u8(st.byte5).u8(st.power_range).u8(st.byte7).u16(st.mode_word);
    // Goes out behind the reply to a switch to mode 3, so a station must cope with a message it
    // did not ask for.
    if (mode == 3 && st.unsolicited_after_normal)
      more->push_back(reply_to(request, kUnsolicited, {0}));
    return true;
  });
  local_.on(101, [this](const Message&, const In& in, Out& o, More*) {
    st.factory_sets[in.b(1)] = in.b(2);
    o.u8(0);
    return true;
  });
  local_.on(102, [this](const Message&, const In&, Out& o, More*) {
    o.u8(1).text0(st.serial);
    return true;
  });
  local_.on(104, [this](const Message&, const In&, Out& o, More*) {
    o.u8(8);
    // Channel 1 is computed from the base DAC value that command 121 sets; the other seven are
    // stored values.
    for (int i = 0; i < 8; ++i) o.u16(i == 1 ? ad_channel_1() : st.ad[i]);
    return true;
  });
  // memory read by block handle
  local_.on(212, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE mode = in.b(1), len = in.b(6);
    const DWORD addr = in.l(2);
    auto it = st.blocks.find({mode, addr});
    std::vector<BYTE> bytes = it == st.blocks.end() ? std::vector<BYTE>{} : it->second;
    // The resize can only shorten: the reply has the smaller of the block's size and the length
    // asked for. A handle without a block answers length 0 rather than staying silent.
    bytes.resize(std::min<std::size_t>(bytes.size(), len));
    o.u8(mode).u32(addr).u8(BYTE(bytes.size())).raw(bytes);
    return true;
  });
  local_.on(213, [this](const Message& request, const In& in, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    const BYTE mode = in.b(1), len = in.b(6);
    // Replaces the whole block, so a shorter write also shrinks it. Both ends are held to the
    // request's size, which keeps the iterators valid when fewer bytes arrive than the length byte
    // promises.
    st.blocks[{mode, in.l(2)}].assign(q.begin() + std::min<std::size_t>(7, q.size()),
                                      q.begin() + std::min<std::size_t>(7 + len, q.size()));
    o.u8(mode).u32(in.l(2)).u8(len);
    return true;
  });
  local_.on(108, [this](const Message&, const In& in, Out& o, More*) {
    const std::string t1 = in.text(3);
    // The second text starts after the first and its end byte: with "AB" at bytes 3 and 4 and the
    // end at 5, it begins at 6.
    const std::string t2 = in.text(4 + t1.size());
    st.user_memory[{in.b(1), in.b(2)}] = {t1, t2};
    o.u8(in.b(1)).u8(in.b(2)).u8(1);
    return true;
  });
  local_.on(109, [this](const Message&, const In& in, Out& o, More*) {
    auto it = st.user_memory.find({in.b(1), in.b(2)});
    if (it == st.user_memory.end()) {
      o.u8(in.b(1)).u8(in.b(2)).u8(0);
    } else {
      // The status tells how much is there: 0 for no entry, 1 for an entry without a second text,
      // 2 for both texts.
      o.u8(in.b(1)).u8(in.b(2)).u8(it->second.second.empty() ? 1 : 2);
      o.text0(it->second.first).text0(it->second.second);
    }
    return true;
  });
  local_.on(110, [this](const Message&, const In& in, Out& o, More*) {
    auto it = st.ui_codes.find(in.b(1));
    if (it == st.ui_codes.end()) { o.u8(in.b(1)).u8(0); return true; }
    o.u8(in.b(1)).u8(1).text0(it->second);
    return true;
  });
  local_.on(111, [this](const Message&, const In& in, Out& o, More*) {
    st.ui_codes[in.b(1)] = in.text(2);
    o.u8(in.b(1)).u8(1);
    return true;
  });
  local_.on(132, [this](const Message& request, const In& in, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    const BYTE amount = in.b(3);
    st.ui_blocks[{in.b(1), in.b(2)}].assign(
        q.begin() + std::min<std::size_t>(4, q.size()),
        q.begin() + std::min<std::size_t>(4 + amount, q.size()));
    o.u8(in.b(1)).u8(0);
    return true;
  });
  local_.on(133, [this](const Message&, const In& in, Out& o, More*) {
    std::vector<BYTE> v = st.ui_blocks[{in.b(1), in.b(2)}];
    // Pads a copy with zeros, so the stored block keeps its size. A block of 7, 8 read with amount
    // 4 answers 7 as the first data byte, then the amount 4, then 8, 0, 0.
    v.resize(std::max<std::size_t>(v.size(), in.b(3)));
    // r[4] is the first data byte and r[5] the amount the station copies
    o.u8(in.b(1)).u8(in.b(2)).u8(1).u8(v.empty() ? 0 : v[0]).u8(in.b(3));
    if (v.size() > 1) o.raw(std::vector<BYTE>(v.begin() + 1, v.end()));
    return true;
  });
  local_.on(134, [this](const Message& request, const In& in, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    const BYTE index = in.b(1);
    // Only indexes 0 to 5 exist; the check must come before graph_msgs is accessed, here and in
    // command 135.
    if (index >= 6) { o.u8(index).u8(0); return true; }
    st.graph_msgs[index].assign(q.begin() + std::min<std::size_t>(3, q.size()), q.end());
    o.u8(index).u8(1);
    return true;
  });
  local_.on(135, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE index = in.b(1);
    if (index >= 6) { o.u8(index).u8(0).u8(0); return true; }
    o.u8(index).u8(1).u8(BYTE(st.graph_msgs[index].size())).raw(st.graph_msgs[index]);
    return true;
  });
  local_.on(126, [this](const Message&, const In& in, Out& o, More*) {
    auto it = st.ft_display.find(in.b(1));
    // Here 0 means found and 1 means missing, the reverse of the status in commands 110 and 134.
    o.u8(it == st.ft_display.end() ? 1 : 0).text0(it == st.ft_display.end() ? "" : it->second);
    return true;
  });
  local_.on(136, [this](const Message&, const In&, Out& o, More*) {
    for (BYTE b : st.nsps) o.u8(b);
    return true;
  });
  local_.on(137, [this](const Message& request, const In& in, Out&, More*) {
    const std::vector<BYTE>& q = request.data;
    // Skipping one byte is always possible, since local() has turned away empty requests.
    st.nsps_writes.assign(q.begin() + 1, q.end());
    // The selector is compared as a number, not as bits, so 3 changes none of the values. Each
    // selector has its value at a place of its own: byte 2, 4 or 5.
    if (in.b(1) == 1) st.nsps[0] = in.b(2);
    if (in.b(1) == 2) st.nsps[2] = in.b(4);
    if (in.b(1) == 4) st.nsps[3] = in.b(5);
    return true;
  });
  local_.on(112, [this](const Message& request, const In&, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    st.trace_on = true;
    st.trace_mask.assign(q.begin() + 1, q.end());
    o.u8(1);
    return true;
  });
  local_.on(113, [this](const Message&, const In&, Out&, More*) {
    st.trace_on = false;
    return true;
  });
  local_.on(115, [this](const Message&, const In& in, Out& o, More*) {
    o.u8(in.b(1)).u8(in.b(2)).u8(BYTE(st.counters.size()));
    for (WORD c : st.counters) o.u16(c);
    return true;
  });
  local_.on(162, [this](const Message&, const In&, Out& o, More*) {
    o.u16(st.sleep_ratio);
    return true;
  });
  local_.on(128, [this](const Message&, const In& in, Out& o, More*) {
    st.audio_loop = in.b(1);
    o.u8(0);
    return true;
  });
  local_.on(124, [this](const Message&, const In& in, Out& o, More*) {
    st.call_mode = in.b(1);
    st.call_number = in.text(2);
    o.u8(0);
    return true;
  });
  local_.on(119, [this](const Message& request, const In&, Out&, More*) {
    const std::vector<BYTE>& q = request.data;
    st.rx_control.assign(q.begin() + 1, q.end());
    return true;
  });
  local_.on(120, [this](const Message& request, const In&, Out&, More*) {
    const std::vector<BYTE>& q = request.data;
    st.tx_control.assign(q.begin() + 1, q.end());
    return true;
  });
  local_.on(121, [this](const Message&, const In& in, Out&, More*) {
    st.power_factor = in.w(1);
    // This value moves A/D channel 1, so a station that raises the base level sees the reading of
    // command 104 follow.
    st.base_dac = in.w(3);
    return true;
  });
  local_.on(122, [this](const Message&, const In& in, Out&, More*) {
    st.tuning_masks.push_back(in.w(1));
    // Bits 8 to 15 of the mask choose which of the eight values to take over, and each value has a
    // fixed place whether chosen or not. Mask 0x0500 sets tuning[0] from byte 3 and tuning[2] from
    // byte 7, leaving the rest as they were.
    for (int i = 0; i < 8; ++i)
      if (in.w(1) & (1u << (8 + i))) st.tuning[i] = in.w(3 + 2 * i);
    return true;
  });
  local_.on(106, [this](const Message&, const In&, Out& o, More*) {
    for (BYTE b : st.product_profile) o.u8(b);
    return true;
  });
  local_.on(107, [this](const Message&, const In& in, Out&, More*) {
    for (int i = 0; i < 4; ++i) st.product_profile[i] = in.b(1 + i);
    return true;
  });
  local_.on(127, [this](const Message&, const In& in, Out&, More*) {
    st.diagram_selector = in.b(1);
    for (int i = 0; i < 32; ++i) st.diagram[i] = in.w(2 + 2 * i);
    return true;
    // Information, product information, warranty: status 0 is OK.
    return true;
  });
  // One handler serves three tables chosen by the command byte; a missing entry answers status 1
  // and a 0 in place of its text.
  local_.on({200, 202, 204}, [this](const Message& request, const In& in, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    auto& table = q[0] == 200 ? st.info : q[0] == 202 ? st.prod_info : st.warranty;
    auto it = table.find(in.b(1));
    o.u8(in.b(1));
    if (it == table.end()) { o.u8(1).u8(0); return true; }
    o.u8(0);
    // Warranty items 5 and 6 are single bytes, not texts. They go out as one raw byte, and an
    // empty entry as 0 because it has no first character to read.
    if (q[0] == 204 && (in.b(1) == 5 || in.b(1) == 6))
      o.u8(it->second.empty() ? 0 : BYTE(it->second[0]));
    else
      o.text0(it->second);
    return true;
  });
  local_.on({201, 203, 205}, [this](const Message& request, const In& in, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    auto& table = q[0] == 201 ? st.info : q[0] == 203 ? st.prod_info : st.warranty;
    // Mirrors the read side: warranty items 5 and 6 take exactly one byte, which may be zero,
    // where reading them as text would stop at it.
    table[in.b(1)] = (q[0] == 205 && (in.b(1) == 5 || in.b(1) == 6)) ? in.bytes(2, 1)
                                                                      : in.text(2);
    // New software (a flash programmer writes information 1) answers the
    // version request with its own text too, and starts without the
    // customer's wake-up text and menu settings: the flash erases them.
    if (q[0] == 201 && in.b(1) == 1) {
      set_version_text(st.info[1]);
      st.welcome_text.clear();
      // The values go to 0 but the keys stay. If the entries were erased, reading a setting would
      // be refused as a pass the phone does not have.
      for (auto& setting : st.ui_settings) setting.second = 0;
    }
    o.u8(in.b(1)).u8(0);
    return true;
  });
  local_.on(206, [this](const Message& request, const In&, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    st.self_test_run.assign(q.begin() + 1, q.end());
    o.u8(st.first_failed);
    return true;
  });
  local_.on(207, [this](const Message&, const In&, Out& o, More*) {
    o.u8(0);
    for (BYTE r : st.self_test_results) o.u8(r);
    return true;
  });
  local_.on(208, [](const Message&, const In& in, Out& o, More*) {
    o.u8(in.b(1)).u8(0).u8(0xAA).u8(0x55).u8(in.b(1));
    return true;
  });
  local_.on(209, [this](const Message&, const In&, Out& o, More*) {
    o.u8(0).u8(0);
    for (BYTE b : st.startup_bitmap) o.u8(b);
    return true;
  });
  local_.on(210, [this](const Message&, const In& in, Out& o, More*) {
    // The parameter counts bits and is rounded up to whole bytes: 10 bits take 2 bytes. The loop
    // also stops at the end of the bitmap, so a large count cannot write past it.
    const std::size_t n = (in.b(1) + 7u) / 8u;
    for (std::size_t i = 0; i < n && i < st.startup_bitmap.size(); ++i)
      st.startup_bitmap[i] = in.b(2 + i);
    o.u8(0);
    return true;
  });
  local_.on(211, [this](const Message&, const In& in, Out& o, More*) {
    o.u8(in.b(1)).u8(in.b(2)).u8(0).u32(st.keys_a).u32(st.keys_b);
    return true;
  });
  local_.on(141, [this](const Message&, const In&, Out& o, More*) {
    o.u8(st.cs_status);
    return true;
  });
  local_.on(142, [this](const Message&, const In& in, Out&, More*) {
    st.charge_control = in.b(1);
    return true;
  });
  local_.on(143, [this](const Message&, const In& in, Out&, More*) {
    st.tone_on = in.b(1);
    st.tone_frequency = in.w(2);
    return true;
  });
  local_.on(144, [this](const Message&, const In& in, Out&, More*) {
    st.ear_volume = in.w(2);
    return true;
  });
  local_.on(145, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE ch = in.b(1);
    auto it = st.scaled.find(ch);
    // A scaled value wins over the raw conversion, and a channel above 7 without one reads 0.
    o.u8(ch).u16(it != st.scaled.end() ? it->second : ch < 8 ? st.ad[ch] : 0);
    return true;
  });
  local_.on(146, [this](const Message&, const In& in, Out& o, More*) {
    st.sleep_time = in.l(1);
    st.sleep_mode = in.b(5);
    o.u8(0);
    return true;
  });
  local_.on(147, [this](const Message&, const In&, Out& o, More*) {
    o.u8(0).u8(16);
    for (WORD r : st.ad_refs) o.u16(r);
    return true;
  });
  local_.on(148, [this](const Message& request, const In& in, Out& o, More*) {
    // Logged before the selector is looked at, so attempts that go unanswered are recorded too.
    st.ir_frame_ids.push_back(request.frame_id);
    const BYTE sel = in.b(1);
    if (sel == 0) {
      st.ir_armed = true;
      st.ir_received = false;
    } else if (sel == 1) {
      // The test runs in three steps: 0 arms the receiver and clears the result, 1 sends, 2 asks
      // whether anything arrived. A broken link leaves step 1 unanswered, and sending without
      // arming first leaves the result at 0.
      if (!st.ir_link_works) return false;
      st.ir_received = st.ir_armed;
    }
    o.u8(0).u8(sel == 2 ? (st.ir_received ? 1 : 0) : 0);
    return true;
  });
  local_.on(149, [this](const Message&, const In& in, Out& o, More*) {
    st.pwm_sel = in.b(1);
    st.pwm_value = in.b(2);
    o.u8(0);
    return true;
  });
  local_.on(150, [this](const Message&, const In& in, Out&, More*) {
    st.iq_selector = in.b(1);
    st.iq_value = in.b(2);
    return true;
  });
  local_.on(151, [this](const Message&, const In& in, Out& o, More*) {
    // Gives no more samples than there are and reports the real number, so asking for 20 when 8
    // are stored answers 8.
    const BYTE n = std::min<BYTE>(in.b(3), BYTE(st.ad_samples.size()));
    o.u8(in.b(1)).u8(0).u8(n);
    for (BYTE i = 0; i < n; ++i) o.u16(st.ad_samples[i]);
    return true;
  });
  local_.on(152, [](const Message&, const In& in, Out& o, More*) {
    o.u8(0).u8(in.b(1));
    return true;
  });
  local_.on(154, [this](const Message&, const In& in, Out& o, More*) {
    st.auxout = in.b(1);
    o.u8(1);
    return true;
  });
  local_.on(156, [this](const Message&, const In& in, Out& o, More*) {
    st.compensation = in.w(1);
    o.u8(0);
    return true;
  });
  local_.on(161, [this](const Message&, const In&, Out& o, More*) {
    o.u8(0).u16(st.vibra_w1).u16(st.vibra_w2);
    return true;
  });
  local_.on(170, [this](const Message&, const In& in, Out& o, More*) {
    st.ibi = in.b(1);
    o.u8(1);
    return true;
  });
  local_.on(138, [this](const Message&, const In& in, Out& o, More*) {
    auto it = st.sim_lock.find(in.b(1));
    if (it == st.sim_lock.end()) { o.u8(1); o.raw(std::vector<BYTE>(22, 0)); return true; }
    o.raw(it->second);
    return true;
  });
  // call simulation and modulator settings
  local_.on(118, [this](const Message& request, const In& in, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    // In this form byte 3 names the setting and byte 2 holds its value; an unknown setting is
    // still acknowledged.
    if (in.b(1) == 3) {
      if (in.b(3) == 0x38) st.loop_back = in.b(2);
      if (in.b(3) == 0x30) st.setting_30 = in.b(2);
      if (in.b(3) == 0x08) st.setting_08 = in.b(2);
      return true;
    }
    switch (in.b(3)) {
      case 14: st.dc_x = in.b(4); st.dc_y = in.b(5); o.u8(0); break;
      case 13:
        // The row test sits in the loop condition, so a row above 3 stores nothing but still
        // answers 0.
        for (int i = 0; i < 32 && in.b(5) < 4; ++i) st.modulator[in.b(5)][i] = in.w(6 + 2 * i);
        o.u8(0);
        break;
      case 31: st.call_power = {in.b(5), in.b(6), in.b(7)}; break;
      case 15:
        st.call_channels.clear();
        // The channel bitmap runs backwards: byte 68 holds channels 1 to 8 and byte 5 holds 505 to
        // 512. Bit 7 of byte 67 gives 1 * 8 + 7 + 1, channel 16. The set is cleared first, so each
        // request replaces the whole list.
        for (int byte = 0; byte < 64; ++byte)
          for (int bit = 0; bit < 8; ++bit)
            if (in.b(68 - byte) & (1 << bit)) st.call_channels.insert(WORD(byte * 8 + bit + 1));
        break;
      case 2: st.call_data.assign(q.begin() + 4, q.end()); break;
      default: break;
    }
    return true;
  });
  // SIM requests: command 114 and a sub-code, repeated in the reply.
  local_.on(114, [this](const Message& request, const In& in, Out& o, More* more) {
    const Command* command = sim_.find(request.data);
    // An unknown sub-code leaves the whole request unanswered, just like an unknown command.
    if (!command) return false;
    o.u8(in.b(1));
    return (*command)(request, in, o, more);
  });
}

// The SIM's requests, by sub-code; most answer whether a card is there.
void Kp31xPhone::add_sim_commands() {
  sim_.on(29, [this](const Message&, const In& in, Out& o, More*) {
    st.sim_access = in.b(2);
    // sim_access keeps only the latest value; the log keeps the sequence, so a test can check the
    // order of the requests.
    st.sim_access_log.push_back(in.b(2));
    o.u8(1);
    return true;
  });
  sim_.on(19, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok);
    // Without a usable card the reply ends at the status byte, so a station must check that before
    // reading on.
    if (ok) for (BYTE b : st.card_type) o.u8(b);
    return true;
  });
  sim_.on({27, 28}, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE sub = in.b(1);
    const BYTE ok = sim_ok();
    // Both requests share one layout, status, length and bytes; only the source differs.
    const auto& v = sub == 27 ? st.imsi : st.sim_id;
    o.u8(ok);
    if (ok) o.u8(BYTE(v.size())).raw(v);
    return true;
  });
  sim_.on(30, [this](const Message&, const In& in, Out& o, More*) {
    // Any nonzero selector means the second set. This reply has no status byte in front of the
    // data.
    const auto& d = st.sim_data[in.b(2) ? 1 : 0];
    o.raw(std::vector<BYTE>(d.begin(), d.end()));
    return true;
  });
  sim_.on(17, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok).u24(0x010203);
    return true;
  });
  sim_.on({9, 10}, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok);
    return true;
  });
  sim_.on(18, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    // Here the card status is the second byte, behind a fixed 0, as it is for sub-code 8 below;
    // the requests above have it first.
    o.u8(0).u8(ok).u24(0x040506);
    return true;
  });
  sim_.on(8, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(0).u8(ok);
    return true;
  });
  sim_.on(20, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok).u8(2).u8(3).u8(4);
    return true;
  });
  sim_.on(21, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok).u8(9).u8(8).u8(7).u8(6);
    return true;
  });
  sim_.on(22, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok).u8(0x42);
    return true;
  });
  sim_.on(25, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok).u24(0x0A0B0C).u8(0).u16(0x0D0E).u8(0x0F);
    return true;
  });
  sim_.on(26, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok);
    return true;
  });
  sim_.on({23, 24}, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok).u8(3);
    return true;
  });
  sim_.on({2, 3, 4, 5, 6, 7, 11, 12}, [this](const Message&, const In&, Out& o, More*) {
    const BYTE ok = sim_ok();
    o.u8(ok);
    return true;
  });
}

// ---------------------------------------------------------------------------
// User data: byte 0 is 0 and byte 1 the request code; the reply has the
// request code + 1, a refusal the code + 2 and the reason.

HandlerTable<Kp31xPhone::Command>& Kp31xPhone::user_data(BYTE type) {
  // Creates the table for a type on first use and returns the existing one afterwards, so repeated
  // calls during registration add to the same table. The 1 makes it look handlers up by byte 1,
  // the request code.
  return user_data_.try_emplace(type, 1).first->second;
}

std::vector<Message> Kp31xPhone::answer_user_data(const Message& request) {
  const In in{request.data};
  Out o;
  // Writes the success header before the handler runs; a handler that adds nothing thus confirms
  // the request, and one that refuses overwrites it.
  o.u8(0).u8(in.b(1) + 1);
  // The handler's result is ignored, so unlike local mode a user-data request always gets a reply.
  // User-data handlers must not use their last argument, as it is null here.
  if (const Command* command = user_data(request.type).find(request.data))
    (*command)(request, in, o, nullptr);
  return {reply_to(request, request.type, o.d)};
}

void Kp31xPhone::add_user_data_requests() {
  // Type 3: the short code memory, caller groups and speed keys.
  // entry read
  user_data(3).on(1, [this](const Message&, const In& in, Out& o, More*) {
    auto mem = st.scm.find(in.b(2));
    // Keeps two cases apart: 141 for a memory the phone does not have, 142 for an empty location
    // in one it has.
    if (!st.scm_capacity.count(in.b(2))) { refusal(o, in, 141); return true; }
    const ScmEntry* e = nullptr;
    if (mem != st.scm.end()) {
      auto it = mem->second.find(in.b(3));
      if (it != mem->second.end()) e = &it->second;
    }
    if (!e) { refusal(o, in, 142); return true; }
    o.u8(in.b(3)).u8(BYTE(e->number.size())).str(e->number)
        .u8(BYTE(e->name.size())).str(e->name).u8(e->group);
    return true;
  });
  // entry write
  user_data(3).on(4, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE mem = in.b(2), loc = in.b(3);
    auto cap = st.scm_capacity.find(mem);
    if (cap == st.scm_capacity.end() || loc > cap->second) { refusal(o, in, 141); return true; }
    // The second length can be found only once the first is known. With a number of 3 bytes at 5
    // to 7, the name length is at 8, the name starts at 9 and the group follows the name.
    const std::size_t n = in.b(4), m = in.b(5 + n);
    st.scm[mem][loc] = {in.bytes(5, n), in.bytes(6 + n, m), in.b(6 + n + m)};
    return true;
  });
  user_data(3).on(7, [this](const Message&, const In& in, Out& o, More*) {
    auto cap = st.scm_capacity.find(in.b(2));
    if (cap == st.scm_capacity.end()) { refusal(o, in, 141); return true; }
    const std::size_t used = st.scm[in.b(2)].size();
    // Used and free places: 3 entries in a memory of 100 answer 3 and 97.
    o.u8(in.b(2)).u8(BYTE(used)).u8(BYTE(cap->second - used));
    return true;
  });
  user_data(3).on(16, [this](const Message&, const In& in, Out& o, More*) {
    auto it = st.groups.find(in.b(2));
    if (it == st.groups.end()) { refusal(o, in, 147); return true; }
    const CliGroup& g = it->second;
    o.u8(in.b(2)).u8(BYTE(g.name.size())).str(g.name).u8(g.x).u8(g.y)
        .u16(WORD(g.logo.size())).raw(g.logo);
    return true;
  });
  user_data(3).on(19, [this](const Message&, const In& in, Out&, More*) {
    const std::size_t l = in.b(3);
    CliGroup g{in.bytes(4, l), in.b(4 + l), in.b(5 + l), {}};
    // All offsets shift with the name length l: the logo's size is a word at 6 + l and its bytes
    // start at 8 + l.
    const WORD w = in.w(6 + l);
    for (std::size_t i = 0; i < w; ++i) g.logo.push_back(in.b(8 + l + i));
    st.groups[in.b(2)] = g;
    return true;
  });
  user_data(3).on(22, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE key = in.b(2);
    // Speed keys run from 2 to 9. A key in that range that was never set is no error and answers
    // 2, 0 below.
    if (key < 2 || key > 9) { refusal(o, in, 116); return true; }
    auto it = st.speed_keys.find(key);
    if (it == st.speed_keys.end()) o.u8(2).u8(0);
    else o.u8(it->second.first).u8(it->second.second);
    return true;
  });
  user_data(3).on(25, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE key = in.b(2);
    if (key < 2 || key > 9) { refusal(o, in, 116); return true; }
    st.speed_keys[key] = {in.b(3), in.b(4)};
    return true;
  });
  user_data(3).otherwise([](const Message&, const In& in, Out& o, More*) {
    // The answer to any request code of this type without a handler; types 5, 17 and 19 do the
    // same.
    refusal(o, in, 0xFF);
    return true;
  });

  // Type 5: settings and notes.
  // Menu settings, by pass (q[3]) and index (q[4]). A read answers the pass
  // in r[3] and the value in r[6]; past the last index of a pass r[3] is 255.
  // A pass the phone does not have, or a setting it does not have, is
  // refused with 125.
  user_data(5).on({16, 19}, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE code = in.b(1), pass = in.b(3), index = in.b(4);
    const std::pair<BYTE, BYTE> key{pass, index};
    auto it = st.ui_settings.find(key);
    // Checked before both reading and writing, so a setting marked as unsupported is refused even
    // when it has a value.
    if (st.unsupported_settings.count(key)) { refusal(o, in, 125); return true; }
    if (code == 16) {
      if (it == st.ui_settings.end()) { refusal(o, in, 125); return true; }
      it->second = in.b(5);
      return true;
    }
    if (it != st.ui_settings.end()) {
      o.u8(1).u8(pass).u8(index).u8(1).u8(it->second).u8(0).u8(0).u8(0);
      return true;
    }
    // Reached when the exact setting is missing. The first key at or after index 0 shows whether
    // the pass has any settings: with the defaults, pass 0 index 6 finds pass 0 and answers 255,
    // while pass 2 finds nothing and is refused. A station can thus read upwards until it meets
    // 255.
    auto in_pass = st.ui_settings.lower_bound({pass, 0});
    if (in_pass == st.ui_settings.end() || in_pass->first.first != pass) {
      refusal(o, in, 125);
      return true;
    }
    o.u8(1).u8(255).u8(index).u8(1).u8(0).u8(0).u8(0).u8(0);
    return true;
  });
  // welcome notes: the text item and the bitmap item
  user_data(5).on(22, [this](const Message&, const In&, Out& o, More*) {
    // The leading 2 counts the items; each then starts with its kind, 2 for the text and 1 for the
    // bitmap, the same kinds request 24 accepts.
    o.u8(2).u8(2).u8(BYTE(st.welcome_text.size())).str(st.welcome_text);
    o.u8(1).u8(st.welcome_w).u8(st.welcome_h).raw(st.welcome_bitmap);
    return true;
  });
  user_data(5).on(24, [this](const Message& request, const In& in, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    if (in.b(3) == 2) {
      st.welcome_text = in.bytes(5, in.b(4));
    } else if (in.b(3) == 1) {
      st.welcome_w = in.b(4);
      st.welcome_h = in.b(5);
      // Bitmap size in bytes: the width in whole bytes, held to five bits, times the height. A
      // bitmap 72 wide and 14 high takes 9 * 14 = 126 bytes.
      const std::size_t n = std::size_t((st.welcome_w / 8) & 0x1F) * st.welcome_h;
      st.welcome_bitmap.assign(q.begin() + std::min<std::size_t>(6, q.size()),
                               q.begin() + std::min<std::size_t>(6 + n, q.size()));
    }
    o.u8(1);
    return true;
  });
  // a mode name: the named-text item as sent
  user_data(5).on(28, [this](const Message& request, const In& in, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    if (in.b(5) >= st.mode_count) { o.u8(0); return true; }
    // The item is kept from byte 3 on, so the mode number in byte 5 is stored with it and request
    // 26 can send it back unchanged.
    st.mode_names[in.b(5)].assign(q.begin() + std::min<std::size_t>(3, q.size()), q.end());
    o.u8(1);
    return true;
  });
  user_data(5).on(26, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE mode = in.b(2);
    auto it = st.mode_names.find(mode);
    if (it == st.mode_names.end()) {
      // A mode that was never named answers an item with an empty name, its mode number in the
      // same place as in a stored one. A mode the phone does not have answers an item count of 0.
      if (mode < st.mode_count) o.u8(1).u8(1).u8(3).u8(2).u8(mode).u8(0);
      else o.u8(1).u8(0);
      return true;
    }
    o.u8(1).u8(1).raw(it->second);
    return true;
  });
  user_data(5).on(48, [this](const Message& request, const In& in, Out&, More*) {
    const std::vector<BYTE>& q = request.data;
    st.operator_logos[in.b(2)].assign(q.begin() + std::min<std::size_t>(3, q.size()), q.end());
    return true;
  });
  user_data(5).otherwise([](const Message&, const In& in, Out& o, More*) {
    refusal(o, in, 0xFF);
    return true;
  });

  // Type 17: the clock and the alarm.
  user_data(17).on(96, [this](const Message&, const In& in, Out& o, More*) {
    // The year is a word and the other fields single bytes, in the order request 98 returns them.
    // The clock counts as valid from the first setting on; it does not run, so a read returns the
    // time last set.
    st.year = in.w(5);
    st.month = in.b(7); st.day = in.b(8); st.hour = in.b(9);
    st.minute = in.b(10); st.second = in.b(11);
    st.clock_valid = true;
    o.u8(1);
    return true;
  });
  user_data(17).on(98, [this](const Message&, const In&, Out& o, More*) {
    o.u8(st.clock_valid ? 1 : 0).u8(1).u8(1).u8(7).u16(st.year).u8(st.month).u8(st.day)
        .u8(st.hour).u8(st.minute).u8(st.second);
    return true;
  });
  user_data(17).on(107, [this](const Message&, const In& in, Out& o, More*) {
    st.alarm_t1 = in.b(6);
    st.alarm_t2 = in.b(7);
    // Setting a new time also resets the state that request 109 reports.
    st.alarm_state = 0;
    o.u8(1);
    return true;
  });
  user_data(17).on(109, [this](const Message&, const In&, Out& o, More*) {
    o.u8(1).u8(1).u8(32).u8(3).u8(st.alarm_state).u8(st.alarm_t1).u8(st.alarm_t2);
    return true;
  });
  user_data(17).otherwise([](const Message&, const In& in, Out& o, More*) {
    refusal(o, in, 0xFF);
    return true;
  });

  // Type 19: the calendar.
  user_data(19).on(100, [this](const Message& request, const In&, Out& o, More*) {
    const std::vector<BYTE>& q = request.data;
    st.calendar.emplace_back(q.begin() + std::min<std::size_t>(3, q.size()), q.end());
    // The reply gives the new item's number, counted from 1, which request 102 takes to read it
    // back.
    o.u8(1).u8(BYTE(st.calendar.size()));
    return true;
  });
  user_data(19).on(102, [this](const Message&, const In& in, Out& o, More*) {
    const BYTE item = in.b(2);
    // Item numbers start at 1, so 0 is turned away before the subtraction below could wrap. The
    // 147 travels in a normal reply, 0, 103, 147, and not as a refusal with code 104.
    if (item < 1 || item > st.calendar.size()) { o.u8(147); return true; }
    o.u8(1).u8(1).raw(st.calendar[item - 1]);
    return true;
  });
  user_data(19).otherwise([](const Message&, const In& in, Out& o, More*) {
    refusal(o, in, 0xFF);
    return true;
  });
}

}  // namespace sim
