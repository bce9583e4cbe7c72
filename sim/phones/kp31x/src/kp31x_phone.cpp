#include <sim/kp31x_phone.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

constexpr BYTE kLocal = 0x40;
constexpr BYTE kBoxRegistration = 0x45;
constexpr BYTE kUnsolicited = 0x7E;  // a type no request waits for

// Request bytes; beyond the request's end they read as 0.
struct In {
  const std::vector<BYTE>& d;
  BYTE b(std::size_t k) const { return k < d.size() ? d[k] : 0; }
  WORD w(std::size_t k) const { return WORD(b(k) << 8 | b(k + 1)); }
  DWORD l(std::size_t k) const { return DWORD(w(k)) << 16 | w(k + 2); }
  DWORD t(std::size_t k) const { return DWORD(b(k)) << 16 | w(k + 1); }
  // A NUL-terminated text from k (to the end when it has no NUL).
  std::string text(std::size_t k) const {
    std::string s;
    for (; k < d.size() && d[k]; ++k) s += char(d[k]);
    return s;
  }
  std::string bytes(std::size_t k, std::size_t n) const {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += char(b(k + i));
    return s;
  }
};

struct Out {
  std::vector<BYTE> d;
  Out& u8(unsigned v) { d.push_back(BYTE(v)); return *this; }
  Out& u16(unsigned v) { return u8(v >> 8).u8(v); }
  Out& u24(DWORD v) { return u8(v >> 16).u16(v); }
  Out& u32(DWORD v) { return u16(v >> 16).u16(v); }
  Out& raw(const std::vector<BYTE>& v) { d.insert(d.end(), v.begin(), v.end()); return *this; }
  Out& str(const std::string& s) { d.insert(d.end(), s.begin(), s.end()); return *this; }
  Out& text0(const std::string& s) { return str(s).u8(0); }
};

}  // namespace

Kp31xPhone::Kp31xPhone() {
  st.info[1] = version_text();
  st.info[5] = "0512";
  st.prod_info = {{1, "0501234"}, {2, "0701234"}, {3, "SN1234567"}, {4, "0500000"}, {5, "12A"}};
  st.warranty = {{1, "123456"}, {2, "0199"}, {3, "0299"}, {4, "0399"}, {5, "\1"}, {6, "\0"}};
  st.ui_codes = {{1, "12345"}, {10, "0000"}};
  st.ft_display = {{1, "CH 0037 RX -67"}};
  for (int i = 0; i < 20; ++i) st.gain_codes[i] = WORD(100 + 10 * i);
  for (int i = 0; i < 16; ++i) st.ad_refs[i] = WORD(64 * i);
  st.blocks[{1, 257}] = {0x09, 0x3E};  // 2366
  st.blocks[{1, 260}] = {0x12, 0x34};
  st.blocks[{1, 263}] = {0x20, 0x00, 0x00, 0x10, 0x00, 0x64};
  st.blocks[{2, 0x2000E}] = {0x06};
  st.sim_lock[1] = std::vector<BYTE>(23, 0);
  st.scm_capacity = {{2, 100}, {3, 50}, {11, 1}};
  on(MsgFormat::Extended, kLocal, [this](const Message& m) { return local(m); });
  for (BYTE t : {BYTE(3), BYTE(5), BYTE(17), BYTE(19)})
    on(MsgFormat::Extended, t, [this](const Message& m) { return user_data(m); });
  on(MsgFormat::Extended, kBoxRegistration, [this](const Message& m) {
    return std::vector<Message>{
        reply_to(m, kBoxRegistration, {0x85, st.box_registration_status})};
  });
}

// ---------------------------------------------------------------------------
// Faults

void Kp31xPhone::stay_silent(BYTE type, int b0, int b1, int times) {
  rules_.push_back({type, b0, b1, true, nullptr, times});
}

void Kp31xPhone::answer_wrongly(BYTE type, int b0, int b1, Change change, int times) {
  rules_.push_back({type, b0, b1, false, std::move(change), times});
}

void Kp31xPhone::refuse(BYTE type, BYTE request_code, BYTE reason, int times) {
  answer_wrongly(type, 0, request_code,
                 [request_code, reason](std::vector<BYTE>& d) {
                   d = {0, BYTE(request_code + 2), reason};
                 },
                 times);
}

Kp31xPhone::Rule* Kp31xPhone::rule_for(const Message& m) {
  for (Rule& r : rules_) {
    if (r.times == 0 || r.type != m.type) continue;
    if (r.b0 >= 0 && (m.data.empty() || m.data[0] != r.b0)) continue;
    if (r.b1 >= 0 && (m.data.size() < 2 || m.data[1] != r.b1)) continue;
    if (r.times > 0) --r.times;
    return &r;
  }
  return nullptr;
}

std::vector<Message> Kp31xPhone::handle(const Message& request) {
  requests_.push_back(request);
  Rule* rule = rule_for(request);
  if (rule && rule->silent) return {};
  std::vector<Message> replies = VersionPhone::handle(request);
  if (rule && rule->change && !replies.empty()) rule->change(replies.front().data);
  return replies;
}

WORD Kp31xPhone::ad_channel_1() const {
  if (st.base_dac < st.base_threshold) return 20;
  return WORD(std::min(1023, 100 + (st.base_dac - st.base_threshold) / 4));
}

double Kp31xPhone::frequency_error(int afc) const { return st.afc_slope * (afc - st.afc_zero); }

// ---------------------------------------------------------------------------
// Local mode

std::vector<Message> Kp31xPhone::local(const Message& request) {
  const std::vector<BYTE>& q = request.data;
  if (q.empty()) return {};
  std::vector<Message> more;
  std::vector<BYTE> data;
  const BYTE cmd = q[0];
  if (tuning_reply(request, &data, &more)) {
  } else if (cmd <= 15)
    data = dsp(q, &more, request);
  else if (cmd == 114)
    data = sim_request(q);
  else
    data = mcu(q, request, &more);
  if (data.empty()) return {};
  std::vector<Message> out{reply_to(request, kLocal, std::move(data))};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

std::vector<BYTE> Kp31xPhone::dsp(const std::vector<BYTE>& q, std::vector<Message>* more,
                                  const Message& request) {
  const In in{q};
  Out o;
  o.u8(q[0]);
  switch (q[0]) {
    case 1: {  // memory read: words from the address
      const BYTE mode = in.b(1), words = in.b(4) & 0x7F;
      const WORD addr = in.w(2);
      o.u8(mode).u16(addr).u8(words).u8(in.b(5));
      for (unsigned i = 0; i < words; ++i) o.u16(st.dsp[{mode, WORD(addr + i)}]);
      break;
    }
    case 2: {
      const BYTE mode = in.b(1), words = in.b(4) & 0x7F;
      for (unsigned i = 0; i < words; ++i) st.dsp[{mode, WORD(in.w(2) + i)}] = in.w(6 + 2 * i);
      break;
    }
    case 3: {  // word w1 := (word & w2) | w3
      WORD& word = st.dsp[{in.b(1), in.w(2)}];
      word = WORD((word & in.w(4)) | in.w(6));
      break;
    }
    case 4: st.data_flow = in.b(1); break;
    case 5:
      o.u8(0);
      for (WORD g : st.gain_codes) o.u16(g);
      o.u16(WORD(st.cal_a)).u16(0).u16(WORD(st.cal_b)).u16(WORD(st.cal_c));
      break;
    case 6: {  // three AFC points around the last AFC value and their errors
      o.u8(0);
      const int a[3] = {int(st.afc_dac) - 341, int(st.afc_dac), int(st.afc_dac) + 341};
      for (int v : a) o.u16(WORD(short(v)));
      for (int v : a)
        o.u16(WORD(short(std::clamp<long>(std::lround(frequency_error(v) * 2048), -32768, 32767))));
      break;
    }
    case 7:
      st.frame.assign(q.begin() + std::min<std::size_t>(2, q.size()), q.end());
      st.afc_dac = in.w(10);
      st.frame_running = true;
      break;
    case 8: st.frame_running = false; break;
    case 9: st.audio_loop = 9; o.u8(0).u16(in.w(2) / 2); break;
    case 12:  // ten burst messages of 15 I/Q pairs
      for (int i = 1; i <= 10; ++i) {
        Out m;
        m.u8(12).u8(i);
        for (int k = 0; k < 15; ++k) {
          const int n = 15 * (i - 1) + k;
          const short amp = st.burst_signal ? st.burst_amplitude : 0;
          m.u16(WORD(short(amp * ((n % 4) - 1 - (n % 4 == 3 ? 1 : 0)))));
          m.u16(WORD(short(amp * ((n + 1) % 4 == 0 ? 1 : 0))));
        }
        if (i == 1)
          o.d = m.d;
        else
          more->push_back(reply_to(request, kLocal, m.d));
      }
      break;
    case 15: o.u8(0).u16(st.rssi); break;
    default: return {};
  }
  return o.d;
}

std::vector<BYTE> Kp31xPhone::mcu(const std::vector<BYTE>& q, const Message& request,
                                  std::vector<Message>* more) {
  const In in{q};
  Out o;
  o.u8(q[0]);
  switch (q[0]) {
    case 100: {
      const BYTE mode = in.b(1);
      st.mode_requests.push_back(mode);
      if (mode == 2) st.phone_mode = 2;
      if (mode == 3 || mode == 4) st.phone_mode = 1;
      o.u8(st.phone_mode).u8(st.init_self_test).u8(st.project).u8(st.cellular_type)
          .u8(st.byte5).u8(st.power_range).u8(st.byte7).u16(st.mode_word);
      if (mode == 3 && st.unsolicited_after_normal)
        more->push_back(reply_to(request, kUnsolicited, {0}));
      break;
    }
    case 101: st.factory_sets[in.b(1)] = in.b(2); o.u8(0); break;
    case 102: o.u8(1).text0(st.serial); break;
    case 104:
      o.u8(8);
      for (int i = 0; i < 8; ++i) o.u16(i == 1 ? ad_channel_1() : st.ad[i]);
      break;
    case 212: {  // memory read by block handle
      const BYTE mode = in.b(1), len = in.b(6);
      const DWORD addr = in.l(2);
      auto it = st.blocks.find({mode, addr});
      std::vector<BYTE> bytes = it == st.blocks.end() ? std::vector<BYTE>{} : it->second;
      bytes.resize(std::min<std::size_t>(bytes.size(), len));
      o.u8(mode).u32(addr).u8(BYTE(bytes.size())).raw(bytes);
      break;
    }
    case 213: {
      const BYTE mode = in.b(1), len = in.b(6);
      st.blocks[{mode, in.l(2)}].assign(q.begin() + std::min<std::size_t>(7, q.size()),
                                        q.begin() + std::min<std::size_t>(7 + len, q.size()));
      o.u8(mode).u32(in.l(2)).u8(len);
      break;
    }
    case 108: {
      const std::string t1 = in.text(3);
      const std::string t2 = in.text(4 + t1.size());
      st.user_memory[{in.b(1), in.b(2)}] = {t1, t2};
      o.u8(in.b(1)).u8(in.b(2)).u8(1);
      break;
    }
    case 109: {
      auto it = st.user_memory.find({in.b(1), in.b(2)});
      if (it == st.user_memory.end()) {
        o.u8(in.b(1)).u8(in.b(2)).u8(0);
      } else {
        o.u8(in.b(1)).u8(in.b(2)).u8(it->second.second.empty() ? 1 : 2);
        o.text0(it->second.first).text0(it->second.second);
      }
      break;
    }
    case 110: {
      auto it = st.ui_codes.find(in.b(1));
      if (it == st.ui_codes.end()) { o.u8(in.b(1)).u8(0); break; }
      o.u8(in.b(1)).u8(1).text0(it->second);
      break;
    }
    case 111: st.ui_codes[in.b(1)] = in.text(2); o.u8(in.b(1)).u8(1); break;
    case 132: {
      const BYTE amount = in.b(3);
      st.ui_blocks[{in.b(1), in.b(2)}].assign(
          q.begin() + std::min<std::size_t>(4, q.size()),
          q.begin() + std::min<std::size_t>(4 + amount, q.size()));
      o.u8(in.b(1)).u8(0);
      break;
    }
    case 133: {
      std::vector<BYTE> v = st.ui_blocks[{in.b(1), in.b(2)}];
      v.resize(std::max<std::size_t>(v.size(), in.b(3)));
      // r[4] is the first data byte and r[5] the amount the station copies
      o.u8(in.b(1)).u8(in.b(2)).u8(1).u8(v.empty() ? 0 : v[0]).u8(in.b(3));
      if (v.size() > 1) o.raw(std::vector<BYTE>(v.begin() + 1, v.end()));
      break;
    }
    case 134: {
      const BYTE index = in.b(1);
      if (index >= 6) { o.u8(index).u8(0); break; }
      st.graph_msgs[index].assign(q.begin() + std::min<std::size_t>(3, q.size()), q.end());
      o.u8(index).u8(1);
      break;
    }
    case 135: {
      const BYTE index = in.b(1);
      if (index >= 6) { o.u8(index).u8(0).u8(0); break; }
      o.u8(index).u8(1).u8(BYTE(st.graph_msgs[index].size())).raw(st.graph_msgs[index]);
      break;
    }
    case 126: {
      auto it = st.ft_display.find(in.b(1));
      o.u8(it == st.ft_display.end() ? 1 : 0).text0(it == st.ft_display.end() ? "" : it->second);
      break;
    }
    case 136: for (BYTE b : st.nsps) o.u8(b); break;
    case 137:
      st.nsps_writes.assign(q.begin() + 1, q.end());
      if (in.b(1) == 1) st.nsps[0] = in.b(2);
      if (in.b(1) == 2) st.nsps[2] = in.b(4);
      if (in.b(1) == 4) st.nsps[3] = in.b(5);
      break;
    case 112: st.trace_on = true; st.trace_mask.assign(q.begin() + 1, q.end()); o.u8(1); break;
    case 113: st.trace_on = false; break;
    case 115:
      o.u8(in.b(1)).u8(in.b(2)).u8(BYTE(st.counters.size()));
      for (WORD c : st.counters) o.u16(c);
      break;
    case 162: o.u16(st.sleep_ratio); break;
    case 128: st.audio_loop = in.b(1); o.u8(0); break;
    case 124: st.call_mode = in.b(1); st.call_number = in.text(2); o.u8(0); break;
    case 119: st.rx_control.assign(q.begin() + 1, q.end()); break;
    case 120: st.tx_control.assign(q.begin() + 1, q.end()); break;
    case 121: st.power_factor = in.w(1); st.base_dac = in.w(3); break;
    case 122:
      st.tuning_masks.push_back(in.w(1));
      for (int i = 0; i < 8; ++i)
        if (in.w(1) & (1u << (8 + i))) st.tuning[i] = in.w(3 + 2 * i);
      break;
    case 106: for (BYTE b : st.product_profile) o.u8(b); break;
    case 107: for (int i = 0; i < 4; ++i) st.product_profile[i] = in.b(1 + i); break;
    case 127:
      st.diagram_selector = in.b(1);
      for (int i = 0; i < 32; ++i) st.diagram[i] = in.w(2 + 2 * i);
      break;
    // Information, product information, warranty: status 0 is OK.
    case 200: case 202: case 204: {
      auto& table = q[0] == 200 ? st.info : q[0] == 202 ? st.prod_info : st.warranty;
      auto it = table.find(in.b(1));
      o.u8(in.b(1));
      if (it == table.end()) { o.u8(1).u8(0); break; }
      o.u8(0);
      if (q[0] == 204 && (in.b(1) == 5 || in.b(1) == 6))
        o.u8(it->second.empty() ? 0 : BYTE(it->second[0]));
      else
        o.text0(it->second);
      break;
    }
    case 201: case 203: case 205: {
      auto& table = q[0] == 201 ? st.info : q[0] == 203 ? st.prod_info : st.warranty;
      table[in.b(1)] = (q[0] == 205 && (in.b(1) == 5 || in.b(1) == 6)) ? in.bytes(2, 1)
                                                                        : in.text(2);
      // New software (a flash programmer writes information 1) answers the
      // version request with its own text too.
      if (q[0] == 201 && in.b(1) == 1) set_version_text(st.info[1]);
      o.u8(in.b(1)).u8(0);
      break;
    }
    case 206:
      st.self_test_run.assign(q.begin() + 1, q.end());
      o.u8(st.first_failed);
      break;
    case 207: {
      o.u8(0);
      for (BYTE r : st.self_test_results) o.u8(r);
      break;
    }
    case 208: o.u8(in.b(1)).u8(0).u8(0xAA).u8(0x55).u8(in.b(1)); break;
    case 209: o.u8(0).u8(0); for (BYTE b : st.startup_bitmap) o.u8(b); break;
    case 210: {
      const std::size_t n = (in.b(1) + 7u) / 8u;
      for (std::size_t i = 0; i < n && i < st.startup_bitmap.size(); ++i)
        st.startup_bitmap[i] = in.b(2 + i);
      o.u8(0);
      break;
    }
    case 211: o.u8(in.b(1)).u8(in.b(2)).u8(0).u32(st.keys_a).u32(st.keys_b); break;
    case 141: o.u8(st.cs_status); break;
    case 142: st.charge_control = in.b(1); break;
    case 143: st.tone_on = in.b(1); st.tone_frequency = in.w(2); break;
    case 144: st.ear_volume = in.w(2); break;
    case 145: {
      const BYTE ch = in.b(1);
      auto it = st.scaled.find(ch);
      o.u8(ch).u16(it != st.scaled.end() ? it->second : ch < 8 ? st.ad[ch] : 0);
      break;
    }
    case 146: st.sleep_time = in.l(1); st.sleep_mode = in.b(5); o.u8(0); break;
    case 147:
      o.u8(0).u8(16);
      for (WORD r : st.ad_refs) o.u16(r);
      break;
    case 148: {
      st.ir_frame_ids.push_back(request.frame_id);
      const BYTE sel = in.b(1);
      if (sel == 0) {
        st.ir_armed = true;
        st.ir_received = false;
      } else if (sel == 1) {
        if (!st.ir_link_works) return {};
        st.ir_received = st.ir_armed;
      }
      o.u8(0).u8(sel == 2 ? (st.ir_received ? 1 : 0) : 0);
      break;
    }
    case 149: st.pwm_sel = in.b(1); st.pwm_value = in.b(2); o.u8(0); break;
    case 150: st.iq_selector = in.b(1); st.iq_value = in.b(2); break;
    case 151: {
      const BYTE n = std::min<BYTE>(in.b(3), BYTE(st.ad_samples.size()));
      o.u8(in.b(1)).u8(0).u8(n);
      for (BYTE i = 0; i < n; ++i) o.u16(st.ad_samples[i]);
      break;
    }
    case 152: o.u8(0).u8(in.b(1)); break;
    case 154: st.auxout = in.b(1); o.u8(1); break;
    case 156: st.compensation = in.w(1); o.u8(0); break;
    case 161: o.u8(0).u16(st.vibra_w1).u16(st.vibra_w2); break;
    case 170: st.ibi = in.b(1); o.u8(1); break;
    case 138: {
      auto it = st.sim_lock.find(in.b(1));
      if (it == st.sim_lock.end()) { o.u8(1); o.raw(std::vector<BYTE>(22, 0)); break; }
      o.raw(it->second);
      break;
    }
    case 118: {  // call simulation and modulator settings
      if (in.b(1) == 3) {
        if (in.b(3) == 0x38) st.loop_back = in.b(2);
        if (in.b(3) == 0x30) st.setting_30 = in.b(2);
        if (in.b(3) == 0x08) st.setting_08 = in.b(2);
        break;
      }
      switch (in.b(3)) {
        case 14: st.dc_x = in.b(4); st.dc_y = in.b(5); o.u8(0); break;
        case 13:
          for (int i = 0; i < 32 && in.b(5) < 4; ++i) st.modulator[in.b(5)][i] = in.w(6 + 2 * i);
          o.u8(0);
          break;
        case 31: st.call_power = {in.b(5), in.b(6), in.b(7)}; break;
        case 15:
          st.call_channels.clear();
          for (int byte = 0; byte < 64; ++byte)
            for (int bit = 0; bit < 8; ++bit)
              if (in.b(68 - byte) & (1 << bit)) st.call_channels.insert(WORD(byte * 8 + bit + 1));
          break;
        case 2: st.call_data.assign(q.begin() + 4, q.end()); break;
        default: break;
      }
      break;
    }
    default: return {};
  }
  return o.d;
}

std::vector<BYTE> Kp31xPhone::sim_request(const std::vector<BYTE>& q) {
  const In in{q};
  const BYTE sub = in.b(1);
  Out o;
  o.u8(114).u8(sub);
  const BYTE ok = st.sim_present ? 1 : 0;
  switch (sub) {
    case 29:
      st.sim_access = in.b(2);
      st.sim_access_log.push_back(in.b(2));
      o.u8(1);
      break;
    case 19:
      o.u8(ok);
      if (ok) for (BYTE b : st.card_type) o.u8(b);
      break;
    case 27: case 28: {
      const auto& v = sub == 27 ? st.imsi : st.sim_id;
      o.u8(ok);
      if (ok) o.u8(BYTE(v.size())).raw(v);
      break;
    }
    case 30: {
      const auto& d = st.sim_data[in.b(2) ? 1 : 0];
      o.raw(std::vector<BYTE>(d.begin(), d.end()));
      break;
    }
    case 17: o.u8(ok).u24(0x010203); break;
    case 9: case 10: o.u8(ok); break;
    case 18: o.u8(0).u8(ok).u24(0x040506); break;
    case 8: o.u8(0).u8(ok); break;
    case 20: o.u8(ok).u8(2).u8(3).u8(4); break;
    case 21: o.u8(ok).u8(9).u8(8).u8(7).u8(6); break;
    case 22: o.u8(ok).u8(0x42); break;
    case 25: o.u8(ok).u24(0x0A0B0C).u8(0).u16(0x0D0E).u8(0x0F); break;
    case 26: o.u8(ok); break;
    case 23: case 24: o.u8(ok).u8(3); break;
    case 2: case 3: case 4: case 5: case 6: case 7: case 11: case 12: o.u8(ok); break;
    default: return {};
  }
  return o.d;
}

// ---------------------------------------------------------------------------
// User data

std::vector<Message> Kp31xPhone::user_data(const Message& request) {
  const std::vector<BYTE>& q = request.data;
  const In in{q};
  const BYTE code = in.b(1);
  Out o;
  o.u8(0).u8(code + 1);
  auto refusal = [&](BYTE reason) {
    o.d = {0, BYTE(code + 2), reason};
  };
  switch (request.type) {
    case 3:
      switch (code) {
        case 1: {  // entry read
          auto mem = st.scm.find(in.b(2));
          if (!st.scm_capacity.count(in.b(2))) { refusal(141); break; }
          const ScmEntry* e = nullptr;
          if (mem != st.scm.end()) {
            auto it = mem->second.find(in.b(3));
            if (it != mem->second.end()) e = &it->second;
          }
          if (!e) { refusal(142); break; }
          o.u8(in.b(3)).u8(BYTE(e->number.size())).str(e->number)
              .u8(BYTE(e->name.size())).str(e->name).u8(e->group);
          break;
        }
        case 4: {  // entry write
          const BYTE mem = in.b(2), loc = in.b(3);
          auto cap = st.scm_capacity.find(mem);
          if (cap == st.scm_capacity.end() || loc > cap->second) { refusal(141); break; }
          const std::size_t n = in.b(4), m = in.b(5 + n);
          st.scm[mem][loc] = {in.bytes(5, n), in.bytes(6 + n, m), in.b(6 + n + m)};
          break;
        }
        case 7: {
          auto cap = st.scm_capacity.find(in.b(2));
          if (cap == st.scm_capacity.end()) { refusal(141); break; }
          const std::size_t used = st.scm[in.b(2)].size();
          o.u8(in.b(2)).u8(BYTE(used)).u8(BYTE(cap->second - used));
          break;
        }
        case 16: {
          auto it = st.groups.find(in.b(2));
          if (it == st.groups.end()) { refusal(147); break; }
          const CliGroup& g = it->second;
          o.u8(in.b(2)).u8(BYTE(g.name.size())).str(g.name).u8(g.x).u8(g.y)
              .u16(WORD(g.logo.size())).raw(g.logo);
          break;
        }
        case 19: {
          const std::size_t l = in.b(3);
          CliGroup g{in.bytes(4, l), in.b(4 + l), in.b(5 + l), {}};
          const WORD w = in.w(6 + l);
          for (std::size_t i = 0; i < w; ++i) g.logo.push_back(in.b(8 + l + i));
          st.groups[in.b(2)] = g;
          break;
        }
        case 22: {
          const BYTE key = in.b(2);
          if (key < 2 || key > 9) { refusal(116); break; }
          auto it = st.speed_keys.find(key);
          if (it == st.speed_keys.end()) o.u8(2).u8(0);
          else o.u8(it->second.first).u8(it->second.second);
          break;
        }
        case 25: {
          const BYTE key = in.b(2);
          if (key < 2 || key > 9) { refusal(116); break; }
          st.speed_keys[key] = {in.b(3), in.b(4)};
          break;
        }
        default: refusal(0xFF); break;
      }
      break;
    case 5:
      switch (code) {
        case 16: case 19: {
          const std::pair<BYTE, BYTE> key{in.b(3), in.b(4)};
          if (st.unsupported_settings.count(key)) { refusal(125); break; }
          if (code == 16) { st.ui_settings[key] = in.b(5); break; }
          const BYTE v = st.ui_settings[key];
          o.u8(1).u8(v).u8(key.first).u8(key.second).u8(v).u8(0).u8(0).u8(0);
          break;
        }
        case 22: {  // welcome notes: the text item and the bitmap item
          o.u8(2).u8(2).u8(BYTE(st.welcome_text.size())).str(st.welcome_text);
          o.u8(1).u8(st.welcome_w).u8(st.welcome_h).raw(st.welcome_bitmap);
          break;
        }
        case 24: {
          if (in.b(3) == 2) {
            st.welcome_text = in.bytes(5, in.b(4));
          } else if (in.b(3) == 1) {
            st.welcome_w = in.b(4);
            st.welcome_h = in.b(5);
            const std::size_t n = std::size_t((st.welcome_w / 8) & 0x1F) * st.welcome_h;
            st.welcome_bitmap.assign(q.begin() + std::min<std::size_t>(6, q.size()),
                                     q.begin() + std::min<std::size_t>(6 + n, q.size()));
          }
          o.u8(1);
          break;
        }
        case 28: {  // a mode name: the named-text item as sent
          st.mode_names[in.b(5)].assign(q.begin() + std::min<std::size_t>(3, q.size()), q.end());
          o.u8(1);
          break;
        }
        case 26: {
          auto it = st.mode_names.find(in.b(2));
          if (it == st.mode_names.end()) { o.u8(1).u8(0); break; }
          o.u8(1).u8(1).raw(it->second);
          break;
        }
        case 48: {
          st.operator_logos[in.b(2)].assign(q.begin() + std::min<std::size_t>(3, q.size()), q.end());
          break;
        }
        default: refusal(0xFF); break;
      }
      break;
    case 17:
      switch (code) {
        case 96:
          st.year = in.w(5);
          st.month = in.b(7); st.day = in.b(8); st.hour = in.b(9);
          st.minute = in.b(10); st.second = in.b(11);
          st.clock_valid = true;
          o.u8(1);
          break;
        case 98:
          o.u8(st.clock_valid ? 1 : 0).u8(1).u8(1).u8(7).u16(st.year).u8(st.month).u8(st.day)
              .u8(st.hour).u8(st.minute).u8(st.second);
          break;
        case 107:
          st.alarm_t1 = in.b(6);
          st.alarm_t2 = in.b(7);
          st.alarm_state = 0;
          o.u8(1);
          break;
        case 109:
          o.u8(1).u8(1).u8(32).u8(3).u8(st.alarm_state).u8(st.alarm_t1).u8(st.alarm_t2);
          break;
        default: refusal(0xFF); break;
      }
      break;
    case 19:
      switch (code) {
        case 100:
          st.calendar.emplace_back(q.begin() + std::min<std::size_t>(3, q.size()), q.end());
          o.u8(1).u8(BYTE(st.calendar.size()));
          break;
        case 102: {
          const BYTE item = in.b(2);
          if (item < 1 || item > st.calendar.size()) { o.u8(147); break; }
          o.u8(1).u8(1).raw(st.calendar[item - 1]);
          break;
        }
        default: refusal(0xFF); break;
      }
      break;
    default: return {};
  }
  return {reply_to(request, request.type, o.d)};
}

}  // namespace sim
