/*
 * Answers bus requests for the simulated phone from tables of handlers that the constructor fills
 * once the memories and texts have their starting values. A request enters through handle, which
 * logs it, looks for a matching fault, lets the base class pick the handler and then alters, holds
 * back or passes on the replies. The handlers share the phone's maps and counters, so a write in
 * one request shows in later reads. The AFC words written by one signal-processor request likewise
 * decide the frequency error that a later one reports.
 */
#include <sim/rp258_phone.h>

#include <sim/bytes.h>

#include <algorithm>
#include <cmath>

namespace sim {

BYTE rp258::code(BYTE type_byte) { return short_type_code(type_byte); }

namespace {

using namespace rp258;

// EEPROM items and their sizes, by hardware project.
struct ItemSize {
  // The first size is used without kp270 and the second with it; item 9, for example, has 85 or 59
  // bytes.
  int item;
  std::size_t first, second;
};
constexpr ItemSize kItems[] = {
    {0, 34, 32}, {2, 64, 64}, {3, 17, 17}, {4, 10, 8},   {9, 85, 59},  {11, 16, 16}, {22, 2, 2},
    {23, 2, 2},  {25, 64, 64}, {26, 64, 64}, {27, 64, 64}, {28, 64, 64}, {29, 4, 4},   {32, 2, 2},
    {33, 7, 7},  {35, 7, 7},  {40, 3, 3},  {46, 2, 2},   {48, 5, 5},   {51, 40, 40},
};

}  // namespace

// hz_per_unit is declared before config_ and so is initialised first, while the parameter still
// holds its values; config_ then takes them by move.
Rp258Phone::Rp258Phone(Rp258Config config)
    : hz_per_unit(config.kp270 ? 5388.142158977753 : 21552.276777602692), config_(std::move(config)) {
  const std::string band = config_.pcn ? "PCN" : "GSM";
  texts.version = "V 2.13\n12-05-97\n" + config_.mark + "\n(c) SIMULATED";
  texts.identity = "SN 2137 " + config_.mark + "XG\n" + (config_.kp270 ? "KP270 " : "KP381 ") + band;
  texts.kind2 = "V5.55 DSP\n04-03-97";
  texts.kind3 = "HW 0A";
  texts.kind8 = "MCU 1.2";
  texts.product_code = "0501";
  // This fixes the size of each item: later reads and writes are limited by it and never resize
  // the vector.
  for (const ItemSize& i : kItems) eeprom[i.item].assign(config_.kp270 ? i.second : i.first, 0);
  // The copy does not check the size, so a text must fit its item: "W0125" exactly fills the 5
  // bytes of item 48.
  auto put = [this](int item, const std::string& s) { std::copy(s.begin(), s.end(), eeprom[item].begin()); };
  put(11, "4401234567890123");
  put(33, "0502345");
  put(35, "1234567");
  put(48, "W0125");
  eeprom[46] = {0x12, 0x34};
  eeprom[32] = {0x50, 0x00};
  eeprom[40] = {0xE0, 0x01, 0x00};
  // Entry 25 is 1000; entry 26 would be 1040 and is held at 1023, stored as 03 FF, as are the rest
  // up to 31.
  for (int k = 0; k < 32; ++k) {  // a ramp rising to 1023, high byte first
    const WORD w = WORD(std::min(1023, k * 40));
    eeprom[2][2 * k] = BYTE(w >> 8);
    eeprom[2][2 * k + 1] = BYTE(w);
  }
  // The product serial number 1234567 at cells 56..59, high byte first.
  cells[56] = 0x00;
  // 1234567 is 0x12D687, which with a leading zero byte gives 00 12 D6 87.
  cells[57] = 0x12;
  cells[58] = 0xD6;
  cells[59] = 0x87;
  cells[0x0904] = 0x2A;
  for (int k = 0; k < 20; ++k) rssi[k] = WORD(100 + 15 * k);
  ad = {{0, 612}, {1, 300}, {2, 400}, {3, 500}, {4, 200}, {5, 150}, {7, 80}};
  // The power-up tests ran at switch-on and passed; 20..23 do not exist.
  results.fill(0);
  for (int n = 20; n < 24; ++n) results[n] = 255;
  user_settings = {{1, "1234567890"}, {2, "12345"}, {3, "0000"}};
  user_data[{5, 0}] = {"HELLO", "HELLO"};
  add_controller();
  add_memory();
  add_dsp();
  add_e5();
}

// The first rule that matches and has runs left wins, so the order of adding matters. A match uses
// up one run even when the phone then has no reply to spoil; a negative count is never lowered and
// so lasts until the faults are cleared.
Rp258Phone::FaultRule* Rp258Phone::fault_for(const Message& m) {
  for (FaultRule& f : faults_) {
    if (f.times == 0 || code(f.type) != m.type) continue;
    // A negative sub matches any data; otherwise a request too short to have the byte at that
    // position does not match.
    if (f.sub >= 0 && (f.position >= m.data.size() || m.data[f.position] != f.sub)) continue;
    if (f.times > 0) --f.times;
    return &f;
  }
  return nullptr;
}

std::vector<Message> Rp258Phone::handle(const Message& request) {
  requests.push_back(request);
  FaultRule* f = fault_for(request);
  // Replies held back by an earlier Late fault go out ahead of this request's own, even if this
  // request is itself silenced or delayed.
  Out out = std::move(late_);
  late_.clear();
  // The return comes before the handler runs, so a silenced request is logged but changes nothing
  // else in the phone.
  if (f && f->fault == Fault::Silent) return out;
  Out replies = BasicPhone::handle(request);
  // Only the first reply is altered: of the ten noise frames, the other nine stay intact.
  if (f && !replies.empty()) {
    Message& r = replies.front();
    // Taken before the switch because WrongType overwrites the type.
    const bool dsp_reply = r.type == code(kDspReply);
    switch (f->fault) {
      case Fault::WrongType: r.type = code(dsp_reply ? kControllerReply : kDspReply); break;
      // The length can only shrink: a 3-byte reply with index 10 stays at 3 bytes, and index 0
      // cuts it to 2.
      case Fault::Short: r.data.resize(std::min<std::size_t>(r.data.size(), f->index ? f->index : 2)); break;
      case Fault::WrongEcho: {
        // Signal-processor replies repeat the function at data 2, the others are altered at data
        // 0. Inverting all bits ensures a mismatch, such as 0xC8 becoming 0x37.
        const std::size_t k = dsp_reply ? 2 : 0;
        if (r.data.size() > k) r.data[k] ^= 0xFF;
        break;
      }
      case Fault::Set:
        // An index past the end lengthens the reply, with zeros in the gap.
        if (r.data.size() <= f->index) r.data.resize(f->index + 1);
        r.data[f->index] = f->value;
        break;
      case Fault::Late:
        // The whole list is kept, not just the first reply, and leaves with the next request.
        late_ = std::move(replies);
        return out;
      case Fault::Silent: break;
    }
  }
  out.insert(out.end(), replies.begin(), replies.end());
  return out;
}

Rp258Phone::Out Rp258Phone::reply(const Message& request, BYTE type_byte, std::vector<BYTE> data) {
  return {reply_to(request, code(type_byte), std::move(data))};
}

Rp258Phone::Handler Rp258Phone::echoing(BYTE type_byte, Fill fill) {
  // The handler outlives this call, so it owns its copy of fill; the echoed byte is written first
  // and fill can only append to it.
  return [this, type_byte, fill = std::move(fill)](const Message& m) {
    const DataReader in{m.data};
    DataWriter o;
    o.u8(in.b(0));
    fill(in, o);
    return reply(m, type_byte, o.d);
  };
}

std::vector<BYTE>* Rp258Phone::item(int number) {
  // A lookup with find leaves the map alone, so asking for an unknown item does not create an
  // empty one.
  auto it = eeprom.find(number);
  return it == eeprom.end() ? nullptr : &it->second;
}

// Test n is bit n % 8 of mask byte n / 8, lowest bit first: the mask 00 02 runs test 9 alone.
// Tests not selected, or beyond the mask's end, keep their earlier result.
void Rp258Phone::run_tests(const std::vector<BYTE>& mask) {
  for (int n = 0; n < 24; ++n)
    if (std::size_t(n / 8) < mask.size() && (mask[n / 8] >> (n % 8) & 1)) results[n] = outcome[n];
}

void Rp258Phone::reset_defaults() {
  // The default values also clear the factory digits.
  eeprom[46] = {0x00, 0x00};
  user_settings[2] = "12345";
}

// ---------------------------------------------------------------------------
// Controller requests, type 0x1F: the sub-code in data 0, echoed in the
// 0xC9 reply.

void Rp258Phone::add_controller() {
  Table& t = subcodes(MsgFormat::Short, code(kController), 0);
  auto answer = [this](Fill fill) { return echoing(kControllerReply, std::move(fill)); };
  // Band select: only the phone's own band letter is answered.
  t.on(0x0D, [this](const Message& m) -> Out {
    const char own = config_.pcn ? 'P' : 'G';
    // The reply does not name the band; a caller learns it from which letter gets an answer.
    if (m.data.size() < 5 || m.data[4] != own) return {};
    return reply(m, kControllerReply, {0x0D});
  });
  t.on(0xC8, answer([this](const DataReader& in, DataWriter& o) {
    static const std::string none;
    const BYTE kind = in.b(1);
    const std::string& s = kind == 0 ? texts.version : kind == 1 ? texts.identity : kind == 3 ? texts.kind3
                           : kind == 4 ? texts.product_code : none;
    o.u8(kind).text0(s);
  }));
  t.on(0xCB, answer([this](const DataReader& in, DataWriter& o) {
    // The mask starts at data 2. The minimum keeps the start within a shorter request, which then
    // gives an empty mask and runs no test.
    run_tests(std::vector<BYTE>(in.d.begin() + std::min<std::size_t>(2, in.d.size()), in.d.end()));
    o.u8(1);
  }));
  t.on(0xCE, answer([this](const DataReader&, DataWriter& o) {
    o.u8(bus_error_code).u8(BYTE(bus_errors.size()));
    std::vector<BYTE> detail(96, 0);
    // The detail block always has 96 bytes, room for 16 entries of 6 bytes; unused ones stay zero
    // and entries after the sixteenth are left out.
    for (std::size_t e = 0; e < bus_errors.size() && 6 * e + 6 <= detail.size(); ++e)
      for (int w = 0; w < 3; ++w) {
        detail[6 * e + 2 * w] = BYTE(bus_errors[e][w] >> 8);
        detail[6 * e + 2 * w + 1] = BYTE(bus_errors[e][w]);
      }
    o.raw(detail);
  }));
  t.on(0xCA, answer([this](const DataReader&, DataWriter& o) {
    ++minimum_mode;
    o.u8(1);
  }));
  t.on(0xCC, answer([this](const DataReader&, DataWriter& o) {
    o.u8(24).raw(std::vector<BYTE>(results.begin(), results.end()));
  }));
  t.on(0x0F, [this](const Message&) -> Out {
    // No reply is sent. The mode lasts until the 0xE5 request 03 sets it back to Normal.
    mode = Mode::Local;
    return {};
  });
  t.on(0x10, [](const Message&) -> Out { return {}; });
  t.on(0x16, answer([](const DataReader&, DataWriter&) {}));
  t.on(0x26, answer([](const DataReader& in, DataWriter& o) { o.u8(in.b(1)).u8(0); }));
  // A negative temperature goes out in two's complement: -5 is sent as 0xFB.
  t.on(0x2C, answer([this](const DataReader&, DataWriter& o) { o.u8(BYTE(temperature)); }));
  t.on(0x1A, answer([this](const DataReader& in, DataWriter& o) {
    const auto it = user_data.find({in.b(1), in.b(2)});
    o.u8(in.b(1)).u8(in.b(2)).u8(0x83);
    if (it == user_data.end()) {
      o.u8(0).u8(0);
    } else {
      o.text0(it->second.first).text0(it->second.second);
    }
  }));
  t.on(0x1B, answer([this](const DataReader& in, DataWriter& o) {
    // The second text starts one separator byte after the first: with "HELLO" at data 3 it is read
    // from data 9.
    const std::string first = in.text(3);
    user_data[{in.b(1), in.b(2)}] = {first, in.text(3 + first.size() + 1)};
    o.u8(in.b(1)).u8(in.b(2)).u8(0x82);
  }));
  for (BYTE d : {0x13, 0x14, 0x15})
    t.on(d, answer([this, d](const DataReader&, DataWriter&) {
      // The three requests do the same reset and differ only in their counter: 0x14 raises
      // defaults[1].
      ++defaults[d - 0x13];
      reset_defaults();
    }));
  t.on(0x27, answer([this](const DataReader& in, DataWriter& o) {
    const BYTE item = in.b(1);
    // Each size leaves one zero after the starting text, as in 10 digits and a zero for item 1. A
    // longer stored text is cut to the size in the reply only, since s is a copy.
    const std::size_t size = item == 1 ? 11 : item == 2 ? 6 : 5;
    std::string s = user_settings[item];
    s.resize(size, '\0');
    o.u8(item).u8(1).str(s);
  }));
  t.on(0x2B, answer([this](const DataReader& in, DataWriter& o) {
    user_settings[in.b(1)] = in.text(2);
    o.u8(in.b(1)).u8(1);
  }));

  // Type 0x21: a range of the phone's tables reset; the reply 0xC7 carries 01.
  on(MsgFormat::Short, code(kRange), [this](const Message& m) -> Out {
    if (m.data.empty() || m.data[0] != 1) return {};
    return reply(m, kRangeReply, {0x01});
  });
}

// ---------------------------------------------------------------------------
// Memory: EEPROM items (kind 1, area 02 00 00) and signal-processor words
// (kind 2, area 01 00), read with 0x20 and written with 0x28 and 0x29 02 73.

void Rp258Phone::add_memory() {
  on(MsgFormat::Short, code(kMemoryRead), [this](const Message& m) -> Out {
    const DataReader in{m.data};
    if (in.b(0) != 2) return {};
    const BYTE kind = in.b(1), count = in.b(7);
    const WORD address = in.w(5);
    DataWriter o;
    if (kind == 1) {
      const std::vector<BYTE>* it = item(address);
      // The count is cut to the item's size: asking for 64 bytes of item 11 gives 16. An unknown
      // item is still answered, with count 0 and no data.
      const std::size_t n = it ? std::min<std::size_t>(count, it->size()) : 0;
      o.u8(2).u8(kind).u8(in.b(2)).u8(in.b(3)).u16(address).u8(BYTE(n));
      if (n) o.raw(std::vector<BYTE>(it->begin(), it->begin() + long(n)));
      return reply(m, kEepromReadReply, o.d);
    }
    if (kind == 2) {
      o.u8(2).u8(0).u8(kind).u8(in.b(2)).u8(in.b(3)).u8(in.b(4)).u16(address).u8(count);
      // The count is in bytes, so 5 gives two words. Words never written read as 0, and the
      // address wraps after 0xFFFF.
      for (unsigned k = 0; k < count / 2u; ++k) o.u16(dsp[WORD(address + k)]);
      return reply(m, kDspReply, o.d);
    }
    return {};
  });
  on(MsgFormat::Short, code(kEepromWrite), [this](const Message& m) -> Out {
    const DataReader in{m.data};
    if (in.b(0) != 1) return {};
    const WORD address = in.w(3);
    const BYTE count = in.b(5);
    std::vector<BYTE>* it = item(address);
    BYTE stored = 0;
    // A write is stored whole or not at all: an unknown item, too many bytes or a message shorter
    // than its 6-byte header plus count leaves the item unchanged and reports 0 stored.
    if (it && count <= it->size() && m.data.size() >= 6u + count) {
      std::copy(m.data.begin() + 6, m.data.begin() + 6 + count, it->begin());
      stored = count;
    }
    DataWriter o;
    o.u8(1).u8(in.b(1)).u8(in.b(2)).u16(address).u8(stored);
    return reply(m, kEepromWriteReply, o.d);
  });
}

// With AFC word 0 and the default slope and zero point the error is about -3400 Hz. Without kp270
// that is -323 units, sent as 0xFEBD.
WORD Rp258Phone::frequency_word() const {
  const double hz = hz_per_step * (afc_word_ - afc_zero);
  return WORD(short(std::lround(hz * 2048 / hz_per_unit)));
}

// ---------------------------------------------------------------------------
// Signal-processor requests: type 0x29, data 0 = 02, data 1 the function;
// function 0x70 carries a sub-function in data 2. Replies are 0xC4 with
// data 0 = 02 and data 2 = the request's data 2.

void Rp258Phone::add_dsp() {
  Table& t = subcodes(MsgFormat::Short, code(kDsp), 1);
  // The common acknowledgement, used as the fallback and by the parameter block. It logs the
  // request even when data 0 is not 2 and no reply follows.
  auto plain = [this](const Message& m) -> Out {
    dsp_commands.push_back(m.data);
    const DataReader in{m.data};
    if (in.b(0) != 2) return {};
    return reply(m, kDspReply, {0x02, 0x00, in.b(2)});
  };
  t.otherwise(plain);
  t.on(0x73, [this](const Message& m) -> Out {
    dsp_commands.push_back(m.data);
    const DataReader in{m.data};
    const WORD address = in.w(5);
    const BYTE count = in.b(7);
    for (unsigned k = 0; k < count / 2u; ++k) {
      const WORD a = WORD(address + k), v = in.w(8 + 2 * k);
      dsp[a] = v;
      if (a == 0x7F24) afc_param_ = v;
      // The command takes the parameter latched so far. Words are handled in rising address order,
      // so a block starting at 0x7F23 would use the old parameter; 0x7F24 has to be written by an
      // earlier request.
      if (a == 0x7F23 && v == 4) afc_word_ = short(afc_param_);
      // The I/Q range query answers in the parameter word's bit 4.
      if (a == 0x7F23 && v == 16) dsp[0x7F24] = WORD((dsp[0x7F24] & ~0x10) | (iq_fine ? 0x10 : 0));
    }
    return reply(m, kDspReply, {0x02, 0x00, 0x02});
  });
  // The parameter block (KP270: mode and 59 bytes): kept as sent.
  t.on(0x3C, [this, plain](const Message& m) -> Out {
    dsp_block.assign(m.data.begin() + std::min<std::ptrdiff_t>(2, std::ptrdiff_t(m.data.size())), m.data.end());
    // plain also logs the request, so logging it here would record it twice.
    return plain(m);
  });
  t.on(0x70, [this](const Message& m) -> Out {
    dsp_commands.push_back(m.data);
    const DataReader in{m.data};
    const BYTE f = in.b(2);
    DataWriter o;
    // The header is written before the switch: most cases just append to it, and an unknown
    // sub-function is answered with the header alone.
    o.u8(2).u8(0).u8(f);
    switch (f) {
      case 0xC8: {
        const std::string& s = in.b(3) == 2 ? texts.kind2 : texts.kind8;
        o.u8(in.b(3)).text0(s);
        break;
      }
      case 0x04: o.u16(dsp_04); break;
      case 0x05: o.u16(frequency_word()); break;
      case 0x09: {
        const WORD hz = in.w(3);
        // The level is that of the first step at or above the asked frequency, with the last for
        // anything over 1000: 650 Hz gives the 1000 Hz level.
        o.u16(audio[hz <= 300 ? 0 : hz <= 1000 ? 1 : 2]);
        break;
      }
      case 0x1F:
        // The two projects answer in different layouts: here 18 bytes follow the header, otherwise
        // the echoed selector and 20 words.
        if (config_.kp270) {  // the calibration: offset, NIF gain, terms
          o.u16(WORD(rssi_offset)).u8(BYTE(nif_gain));
          for (signed char t : rssi_terms) o.u8(BYTE(t));
          break;
        }
        o.u8(in.b(3));
        for (WORD w : rssi) o.u16(w);
        break;
      case 0x08: {
        // Ten frames of fifteen (first, second) sample pairs, numbered 1..10.
        Out frames;
        for (int k = 0; k < 10; ++k) {
          DataWriter fr;
          fr.u8(2).u8(0).u8(0x08).u8(BYTE(k + 1));
          for (int j = 0; j < 15; ++j) {
            // The index runs on across the frames, so the pattern does not restart with each one.
            const int i = 15 * k + j;
            // Multiplying before dividing keeps the integer steps: at size 300, pair 0 is (-300,
            // -300) and pair 1 is (120, 0). Both values stay within plus and minus the amplitude.
            fr.u16(WORD(short(noise_amplitude * ((i * 7) % 11 - 5) / 5)));
            fr.u16(WORD(short(noise_amplitude * ((i * 3) % 7 - 3) / 3)));
          }
          frames.push_back(reply_to(m, code(kDspReply), fr.d));
        }
        return frames;
      }
      case 0xCE: o.u8(dsp_test_code).u8(0); break;
      default: break;
    }
    return reply(m, kDspReply, o.d);
  });
}

// ---------------------------------------------------------------------------
// The 0xE5 requests: data 0 is the id, echoed in the 0xE6 reply.

void Rp258Phone::add_e5() {
  Table& t = subcodes(MsgFormat::Short, code(kE5), 0);
  auto answer = [this](Fill fill) { return echoing(kE6, std::move(fill)); };
  // The software version the scan asks for: data 00 03.
  t.on(0x00, [this](const Message& m) -> Out {
    if (m.data.size() < 2 || m.data[1] != 3) return {};
    DataWriter o;
    o.u8(0).u8(3).text0(texts.version);
    return reply(m, kE6, o.d);
  });
  t.on(0x03, [this](const Message& m) -> Out {
    // A restart is counted and ends local mode; memories, test results and AFC words keep their
    // values.
    ++restarts;
    mode = Mode::Normal;
    return reply(m, kE6, {0x03});
  });
  // A cell that was never set reads as 0.
  t.on(0x24, answer([this](const DataReader& in, DataWriter& o) { o.u8(0).u8(cells[in.w(3)]); }));
  t.on(0x1F, answer([this](const DataReader& in, DataWriter& o) {
    cells[in.w(3)] = in.b(5);
    o.u8(0).u8(1);
  }));
  t.on({0x23, 0x2E}, answer([this](const DataReader& in, DataWriter& o) {
    cells[in.w(3)] = in.b(5);
    o.u8(0).u8(1);
  }));
  t.on({0x07, 0x08}, answer([](const DataReader&, DataWriter& o) { o.u8(0); }));
  t.on(0x29, answer([this](const DataReader& in, DataWriter& o) {
    // The values start at data 5 and fill consecutive cells from the address in data 3 and 4.
    for (std::size_t k = 5; k < in.d.size(); ++k) cells[WORD(in.w(3) + k - 5)] = in.d[k];
    o.u8(0).u8(1);
  }));
  t.on(0x2A, answer([this](const DataReader& in, DataWriter& o) {
    o.u8(0);
    // Count 4 at address 56 returns the starting serial number, 00 12 D6 87.
    for (unsigned k = 0; k < in.b(1); ++k) o.u8(cells[WORD(in.w(3) + k)]);
  }));
  // A channel without a value reads as 0.
  t.on(0x22, answer([this](const DataReader& in, DataWriter& o) { o.u8(0).u16(ad[in.b(3)]); }));
  t.on(0x32, answer([](const DataReader&, DataWriter& o) { o.u8(0).u8(1); }));
  t.on(0x33, answer([this](const DataReader&, DataWriter& o) { o.u8(0).u8(phone_state); }));
  // These are acknowledged by their echoed id alone and change nothing in the phone.
  t.on({0x21, 0x2D, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F}, answer([](const DataReader&, DataWriter&) {}));
}

}  // namespace sim
