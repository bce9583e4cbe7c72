/*
 * Answers short-format test and parameter requests from tables of handlers that read and change
 * one shared state. The constructor picks the family from the version text, fills the state and
 * then registers the handlers by sub-command or parameter id. Apart from the version request, a
 * request is recorded, handled and only then passed through the fault rules, so a silenced request
 * has still changed the state. Handlers write just the values; the echoed bytes, the type code and
 * the addresses are added around them. What one sub-command stores, such as the AFC value, another
 * reads back or measures from.
 */
#include <sim/rpab34_phone.h>

#include <cmath>

namespace sim {

namespace {

// Tuning blocks of banks 1 and 3 and their lengths; bank 2 holds the
// phone's option byte at 0x8030 (high address byte 255).
struct Block {
  BYTE block, length;
};
// Numbers 10 and 11 are left out, so on a new phone a read of them finds no cell and answers
// length 0.
constexpr Block kBlocks[] = {{0, 42}, {1, 10}, {2, 64}, {3, 93}, {4, 64}, {5, 64}, {6, 64},
                             {7, 64}, {8, 4},  {9, 40}, {12, 1}, {13, 1}};

}  // namespace

const RpabFamily& rpab_family_of_type(const std::string& phone_type) {
  for (const char* fourth : {"RPA-6", "RPB-6", "RPA-7", "RPB-7"})
    if (phone_type == fourth) return kFourthFamily;
  return kSecondFamily;
}

const RpabFamily& rpab_family_of(const std::string& version_text) {
  std::size_t at = 0;
  // Two newlines are stepped over to reach the third line; a text with fewer leaves npos here and
  // counts as the second family.
  for (int line = 0; line < 2 && at != std::string::npos; ++line) {
    at = version_text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return kSecondFamily;
  const std::size_t end = version_text.find_first_of("\n ", at);
  return rpab_family_of_type(version_text.substr(at, end == std::string::npos ? end : end - at));
}

// The family is fixed here, because the set of handlers depends on it. The handlers hold this, so
// they serve only the object at its present address.
RpabPhone::RpabPhone(std::string version_text) : family_(rpab_family_of(version_text)), version_(version_text) {
  st.short_state_reply = !family_.state_byte10;
  st.variant = family_.variant;
  st.prod_info = {{1, version_text}, {2, "0500"}, {3, "A"}, {4, "B"},  {5, "NHE-4"},
                  {6, "C"},          {7, "D"},    {8, "E"}, {9, "F"},  {10, "G"}};
  st.prod_text = {{1, family_.product_code}, {2, "1234567"}, {3, "123456"}};
  // Item 6 is built with a length of 1 because a literal holding only a zero byte would make an
  // empty string.
  st.warranty = {{1, "1234567890123456"}, {2, "0198"}, {3, "0298"}, {4, "0398"}, {5, "\x01"}, {6, std::string(1, '\0')}};
  // The block number stands in the high address byte and the address is 0, so block 3 of bank 1 is
  // the cell {1, 3, 0} with 93 zero bytes.
  for (BYTE bank : {1, 3})
    for (const Block& b : kBlocks) st.memory[{bank, b.block, 0}] = std::vector<BYTE>(b.length, 0);
  st.memory[{2, 255, 0x8030}] = {0x02};
  add_controller_requests();
  add_signal_processor_requests();
  add_settings_requests();
  add_parameter_requests();
  on(MsgFormat::Short, 0, [this](const Message& m) { return answer(m); });
  on(MsgFormat::Short, 3, [this](const Message& m) { return answer(m); });
  // The software-version request of the extended format, too.
  on(MsgFormat::Extended, kVersionRequest, [this](const Message& m) { return version_.handle(m); });
}

// The text is kept twice, for sub-command 200 and for the version request, and both must change
// together. The first copy is taken before the move, which may empty text. The family stays as the
// constructor chose it.
void RpabPhone::set_version_text(std::string text) {
  st.prod_info[1] = text;
  version_.set_version_text(std::move(text));
}

std::vector<BYTE> RpabPhone::subcommands() const {
  std::vector<BYTE> subs;
  for (const Message& m : requests_)
    if (m.type == 0 && m.data.size() > 2) subs.push_back(m.data[2]);
  return subs;
}

void RpabPhone::stay_silent(int type_code, int sub, int times) {
  rules_.push_back({type_code, sub, Rule::Silent, 0, nullptr, times});
}
void RpabPhone::refuse(int sub, BYTE status, int times) {
  rules_.push_back({0, sub, Rule::Refuse, status, nullptr, times});
}
// The change gets the whole list of replies and is called even when the list is empty, as for an
// unknown sub-command.
void RpabPhone::answer_wrongly(int type_code, int sub, Change change, int times) {
  rules_.push_back({type_code, sub, Rule::Wrong, 0, std::move(change), times});
}

std::vector<Message> RpabPhone::answer(const Message& request) {
  requests_.push_back(request);
  // The main program's software-version request.
  if (request.type == 3 && request.data.size() >= 2 && request.data[0] == 0 && request.data[1] == 3)
    return version_.handle(request);
  // A request too short to hold a sub-command or id gets -1, which only a rule for any sub-command
  // matches.
  const int sub = request.type == 0 ? (request.data.size() > 2 ? request.data[2] : -1)
                                    : (request.data.empty() ? -1 : request.data[0]);
  std::vector<Message> replies =
      request.type == 0 ? run(tests_, request, 3) : run(params_, request, 2);
  // Rules apply in the order they were added and can add up on one reply. A spent rule stays in
  // the list at 0 and is passed over; -1 is never counted down. A silent rule ends the loop, so
  // later rules keep their count.
  for (Rule& r : rules_) {
    if (r.times == 0) continue;
    if (r.type_code != -1 && r.type_code != request.type) continue;
    if (r.sub != -1 && r.sub != sub) continue;
    if (r.times > 0) --r.times;
    switch (r.kind) {
      case Rule::Silent: return {};
      case Rule::Refuse: {
        // For sub-command 200 the reply starts with three echoed bytes and the code, so its status
        // is at 4; for 119 the status follows the echo at 3. The size test leaves a shorter reply
        // as it is.
        const std::size_t at = sub >= 200 ? 4 : 3;
        if (!replies.empty() && replies[0].data.size() > at) replies[0].data[at] = r.status;
        break;
      }
      case Rule::Wrong: r.change(replies); break;
    }
  }
  return replies;
}

std::vector<Message> RpabPhone::run(const HandlerTable<Handler>& table, const Message& request, std::size_t echo) {
  const Handler* h = table.find(request.data);
  if (!h) return {};
  Reply reply;
  // A request shorter than the echo is filled up with zeros, so the values always start at the
  // same place.
  for (std::size_t i = 0; i < echo; ++i) reply.out.u8(i < request.data.size() ? request.data[i] : 0);
  if (!(*h)(DataReader{request.data}, reply)) return {};
  std::vector<Message> out = {reply_to(request, BYTE(request.type + 1), std::move(reply.out.d))};
  // Handlers leave the addresses of further messages open; these go back to the sender like the
  // reply, after it and in the order added.
  for (Message& m : reply.extra) {
    m.format = request.format;
    m.dest = request.src;
    m.src = request.dest;
    out.push_back(std::move(m));
  }
  return out;
}

void RpabPhone::add_controller_requests() {
  auto status_only = [](const DataReader&, Reply& r) {
    r.out.u8(0);
    return true;
  };
  tests_.on(1, [this](const DataReader& in, Reply& r) {  // memory read
    const BYTE area = in.b(3), high = in.b(4), length = in.b(7);
    const WORD address = in.w(5);
    r.out.u8(area).u8(high).u16(address);
    auto it = st.memory.find({area, high, address});
    if (it == st.memory.end()) {
      r.out.u8(0);
      return true;
    }
    const std::size_t n = std::min<std::size_t>(length, it->second.size());
    // The length byte tells the cell's full size, not the bytes that follow: a read of 10 from a
    // 42-byte block answers 42 and then 10 bytes.
    r.out.u8(BYTE(it->second.size()));
    r.out.raw(std::vector<BYTE>(it->second.begin(), it->second.begin() + long(n)));
    return true;
  });
  tests_.on(2, [this](const DataReader& in, Reply& r) {  // memory write
    const BYTE area = in.b(3), high = in.b(4), length = in.b(7);
    const WORD address = in.w(5);
    // A write creates the cell if need be and replaces it whole: four bytes written to a 42-byte
    // block leave a cell of four.
    std::vector<BYTE>& cell = st.memory[{area, high, address}];
    const std::string bytes = in.bytes(8, length);
    cell.assign(bytes.begin(), bytes.end());
    r.out.u8(area).u8(high).u16(address).u8(0);
    return true;
  });
  tests_.on(100, [this](const DataReader& in, Reply& r) {  // phone state and modes
    // The mode changes before the reply is written, so the reply shows the new one. Operation 3
    // sets mode 1, and values other than 2 and 3 only read the state.
    switch (in.b(3)) {
      case 2: st.mode = 2; break;
      case 3: st.mode = 1; break;
      default: break;
    }
    r.out.u8(st.mode).u8(st.state2).u8(st.variant).u8(st.band).u8(st.state5).u8(st.extended_range).u8(st.state7);
    r.out.u16(st.state_word);
    if (!st.short_state_reply) r.out.u8(st.state_byte10);
    // Normal mode: the phone announces itself with one more message.
    if (in.b(3) == 3) {
      Message note;
      note.format = MsgFormat::Short;
      note.type = 2;
      note.data = {1, 4, 0};
      r.extra.push_back(note);
    }
    return true;
  });
  tests_.on(101, status_only);  // factory settings
  tests_.on(102, [this](const DataReader&, Reply& r) {
    r.out.u8(st.serial_flag).text0(st.serial);
    return true;
  });
  tests_.on(104, [this](const DataReader&, Reply& r) {
    r.out.u8(BYTE(st.ad.size()));
    for (WORD v : st.ad) r.out.u16(v);
    return true;
  });
  tests_.on(118, [this](const DataReader& in, Reply& r) {
    // The two added to the length cover byte 3 and the length byte itself: a length of 6 keeps the
    // eight bytes from 3 to 10.
    const std::string p = in.bytes(3, std::size_t(in.b(4)) + 2);
    st.dsp_messages.emplace_back(p.begin(), p.end());
    r.out.u8(0);
    return true;
  });
  tests_.on(119, [this](const DataReader& in, Reply& r) {
    st.rx_channel = in.w(3);
    st.rx_monitoring = in.w(5);
    st.afc = in.w(7);
    st.agc = in.w(9);
    st.rx_flag = in.b(11);
    st.rx_gain = in.b(12);
    // Receiver and transmitter control each switch the other off. Sub-command 15 reads the
    // generator's level only while receiving is set, and the AFC value taken here moves the
    // answers of sub-command 6.
    st.receiving = true;
    st.transmitting = false;
    r.out.u8(0);
    return true;
  });
  tests_.on(120, [this](const DataReader& in, Reply& r) {
    st.tx_channel = in.w(3);
    st.tx_level = in.b(5);
    st.transmitting = true;
    st.receiving = false;
    r.out.u8(0);
    return true;
  });
  tests_.on(121, [this](const DataReader& in, Reply& r) {
    st.power_factor = {in.w(3), in.w(5)};
    r.out.u8(0);
    return true;
  });
  tests_.on(122, [this](const DataReader& in, Reply& r) {
    std::vector<WORD> v;
    for (int i = 0; i < 8; ++i) v.push_back(in.w(5 + 2 * std::size_t(i)));
    st.ad_calibration[in.w(3)] = v;
    r.out.u8(0);
    return true;
  });
  tests_.on({127, 128, 131}, status_only);
  tests_.on(138, [this](const DataReader&, Reply& r) {
    r.out.u8(st.sim_lock).u8(0).u8(0);
    for (int i = 0; i < 8; ++i) r.out.u8(0);
    r.out.u16(0).u16(0);
    for (int i = 0; i < 5; ++i) r.out.u8(0);
    return true;
  });
  if (family_.settings_block) {
    tests_.on(145, [this](const DataReader&, Reply& r) {
      for (BYTE b : st.settings_block) r.out.u8(b);
      return true;
    });
  }
  // Makes a read handler that refers to the map itself, so later writes show in the next answer.
  // Behind the code comes 0 and the text, or 1 and a zero byte when nothing is stored.
  auto text_of = [](std::map<BYTE, std::string>& texts) {
    return [&texts](const DataReader& in, Reply& r) {
      auto it = texts.find(in.b(3));
      r.out.u8(in.b(3));
      if (it == texts.end()) {
        r.out.u8(1).u8(0);  // nothing stored under that code
      } else {
        r.out.u8(0).text0(it->second);
      }
      return true;
    };
  };
  tests_.on(200, text_of(st.prod_info));
  tests_.on(202, text_of(st.prod_text));
  tests_.on(204, text_of(st.warranty));
  tests_.on(205, [this](const DataReader& in, Reply& r) {
    const BYTE item = in.b(3);
    // Items 5 and 6 are code bytes for which 0 is a valid value, so they are taken as one raw byte
    // and not as text.
    st.warranty[item] = item == 5 || item == 6 ? std::string(1, char(in.b(4))) : in.text(4);
    r.out.u8(item).u8(0);
    return true;
  });
  tests_.on(206, [this](const DataReader& in, Reply& r) {  // self-test run
    // The count is held to the 40 results there are; the map has one bit a test, rounded up to
    // whole bytes, so 9 tests take 2 bytes.
    const std::size_t count = std::min<std::size_t>(in.b(3), st.self_test_results.size());
    const std::string map = in.bytes(4, (count + 7) / 8);
    st.self_test_runs.emplace_back(map.begin(), map.end());
    for (std::size_t n = 0; n < count; ++n) {
      // The lowest bit comes first: test 10 is bit 2 of byte 1. A test that is not selected keeps
      // its earlier result.
      if (!((BYTE(map[n / 8]) >> (n % 8)) & 1)) continue;
      auto failed = st.self_test_failures.find(BYTE(n));
      st.self_test_results[n] = failed == st.self_test_failures.end() ? 0 : failed->second;
    }
    r.out.u8(0);
    return true;
  });
  tests_.on(207, [this](const DataReader&, Reply& r) {
    r.out.u8(0);
    for (BYTE b : st.self_test_results) r.out.u8(b);
    return true;
  });
}

void RpabPhone::add_settings_requests() {
  auto zeros = [](std::size_t n) {
    return [n](const DataReader&, Reply& r) {
      for (std::size_t i = 0; i < n; ++i) r.out.u8(0);
      return true;
    };
  };
  tests_.on({103, 146}, zeros(1));
  tests_.on(137, [this](const DataReader& in, Reply& r) {  // network search settings
    for (std::size_t i = 0; i < st.network.size(); ++i) st.network[i] = in.b(3 + i);
    r.out.u8(0);
    return true;
  });
  add_message_requests();
  tests_.on(139, [this](const DataReader& in, Reply& r) {  // operator name: stored
    st.operator_country = WORD(in.b(4) << 8 | in.b(5));
    st.operator_network = in.b(6);
    st.operator_name = in.text(7);
    r.out.u8(0).u8(1);
    return true;
  });
  tests_.on(106, [this](const DataReader&, Reply& r) {
    r.out.raw(st.profile);
    return true;
  });
  tests_.on(107, [this](const DataReader& in, Reply& r) {  // the profile's two bytes
    st.profile[0] = in.b(3);
    st.profile[1] = in.b(4);
    r.out.u8(0);
    return true;
  });
  tests_.on(108, [this](const DataReader& in, Reply& r) {
    const std::string first = in.text(5);
    // The second text starts behind the first and its closing zero: a first text of four
    // characters puts it at 10.
    st.memory_items[{in.b(3), in.b(4)}] = {first, in.text(5 + first.size() + 1)};
    r.out.u8(0).u8(0).u8(1);
    return true;
  });
  tests_.on(109, [this](const DataReader& in, Reply& r) {
    auto it = st.memory_items.find({in.b(3), in.b(4)});
    if (it == st.memory_items.end()) {
      r.out.u8(0).u8(0).u8(0);
    } else {
      r.out.u8(0).u8(0).u8(1).text0(it->second.first).text0(it->second.second);
    }
    return true;
  });
  tests_.on(110, [this](const DataReader& in, Reply& r) {
    auto it = st.ui_data.find(in.b(3));
    r.out.u8(0).u8(it == st.ui_data.end() ? 0 : 1);
    if (it != st.ui_data.end()) r.out.text0(it->second);
    for (int i = 0; i < 13; ++i) r.out.u8(0);
    return true;
  });
  tests_.on(111, [this](const DataReader& in, Reply& r) {
    st.ui_data[in.b(3)] = in.text(4);
    r.out.u8(0).u8(1);
    return true;
  });
  tests_.on(114, [](const DataReader& in, Reply& r) {
    r.out.u8(in.b(3)).u8(1);
    if (in.b(3) == 19) r.out.u32(0);
    if (in.b(3) == 27) r.out.u8(2).u8(0x12).u8(0x34);
    return true;
  });
  tests_.on(124, zeros(1));
  tests_.on(132, [this](const DataReader& in, Reply& r) {
    const std::string d = in.bytes(6, in.b(5));
    st.graphics[{in.b(3), in.b(4)}] = std::vector<BYTE>(d.begin(), d.end());
    r.out.u8(0).u8(1);
    return true;
  });
  tests_.on(133, [this](const DataReader& in, Reply& r) {
    const std::vector<BYTE>& g = st.graphics[{in.b(3), in.b(4)}];
    r.out.u8(0).u8(1).u8(BYTE(g.size())).raw(g);
    return true;
  });
  tests_.on(134, [this](const DataReader& in, Reply& r) {
    const std::string d = in.bytes(4, 83);
    st.wakeup[in.b(3) % 5].assign(d.begin(), d.end());
    r.out.u8(1);
    return true;
  });
  tests_.on(135, [this](const DataReader& in, Reply& r) {
    // A copy is filled up to 83 bytes, so the stored band keeps its size and the reply its length.
    std::vector<BYTE> band = st.wakeup[in.b(3) % 5];
    band.resize(83, 0);
    r.out.u8(1).raw(band);
    return true;
  });
  tests_.on(136, [this](const DataReader&, Reply& r) {
    r.out.u8(st.network[0]).u8(st.network[1]).u8(st.network[2]);
    return true;
  });
  tests_.on(140, [this](const DataReader&, Reply& r) {
    r.out.u8(1).u8(1).u16(st.operator_country).u8(st.operator_network).text0(st.operator_name);
    return true;
  });
  tests_.on(150, [this](const DataReader& in, Reply& r) {  // a value-added service: two fields and a name
    const BYTE type = in.b(3);
    auto it = st.vas.find({type, in.b(4)});
    // An absent service is answered from an empty one: flag 0 and length 0. One length byte serves
    // both fields, and a type other than 1 carries a name cut or filled to 20 bytes.
    const RpabState::VasSetting none;
    const RpabState::VasSetting& v = it == st.vas.end() ? none : it->second;
    r.out.u8(type).u8(in.b(4)).u8(it == st.vas.end() ? 0 : 1).u8(BYTE(v.first.size())).raw(v.first).raw(v.second);
    if (type != 1) {
      std::string name = v.name;
      name.resize(20, '\0');
      r.out.str(name);
    }
    return true;
  });
  tests_.on(151, [this](const DataReader& in, Reply& r) {  // a value-added service stored
    st.vas_writes.emplace_back(in.d.begin() + 3, in.d.end());
    // Type, length, index, the two fields, the name.
    const std::size_t n = in.b(4);
    // With n = 2 the fields are at 6 and 8 and the name at 10.
    const std::string first = in.bytes(6, n), second = in.bytes(6 + n, n);
    st.vas[{in.b(3), in.b(5)}] = {std::vector<BYTE>(first.begin(), first.end()),
                                  std::vector<BYTE>(second.begin(), second.end()), in.text(6 + 2 * n)};
    r.out.u8(in.b(3)).u8(in.b(5)).u8(1);
    return true;
  });
  tests_.on(152, [this](const DataReader&, Reply& r) {
    for (BYTE b : st.counts) r.out.u8(b);
    return true;
  });
  // One handler serves both writes and tells them apart by byte 2. Code 1 of 201 goes through
  // set_version_text, so both copies of the text follow.
  tests_.on({201, 203}, [this](const DataReader& in, Reply& r) {
    // Code 1 of the product information is the software version: a flash
    // programmer writes it, and the phone reports it from then on.
    if (in.b(2) == 201 && in.b(3) == 1) set_version_text(in.text(4));
    else (in.b(2) == 201 ? st.prod_info : st.prod_text)[in.b(3)] = in.text(4);
    r.out.u8(in.b(3)).u8(0);
    return true;
  });
  tests_.on(209, [this](const DataReader&, Reply& r) {
    r.out.u8(0).u8(BYTE(st.startup_tests.size())).raw(st.startup_tests);
    return true;
  });
  tests_.on(210, [this](const DataReader& in, Reply& r) {
    const std::string map = in.bytes(4, (std::size_t(in.b(3)) + 7) / 8);
    st.startup_tests.assign(map.begin(), map.end());
    r.out.u8(0);
    return true;
  });
  tests_.on(211, [this](const DataReader& in, Reply& r) {
    if (in.b(3) == 1) st.display_test = true;
    if (in.b(3) == 2) st.display_test = false;
    r.out.u8(0).u8(0);
    for (int i = 0; i < 8; ++i) r.out.u8(0);
    return true;
  });
  tests_.on(4, zeros(1));
}

// The message settings: each reply echoes the request's selectors, then
// tells whether the item exists (reads) or was stored (writes, 1).
void RpabPhone::add_message_requests() {
  tests_.on(148, [this](const DataReader& in, Reply& r) {  // over-the-air part read
    r.out.u8(in.b(3)).u8(in.b(4)).u8(in.b(5));
    auto it = st.ota.find({in.b(3), in.b(4), in.b(5)});
    std::vector<BYTE> part = it == st.ota.end() ? std::vector<BYTE>{} : it->second.data;
    // The length is written before the part is filled up to 110 bytes, so a part of 20 answers 20,
    // its bytes and 90 zeros.
    r.out.u8(it == st.ota.end() ? 0 : 1).u8(it == st.ota.end() ? 0 : it->second.parts).u8(BYTE(part.size()));
    part.resize(110, 0);
    r.out.raw(part);
    return true;
  });
  tests_.on(149, [this](const DataReader& in, Reply& r) {  // over-the-air part write
    const std::string data = in.bytes(8, in.b(7));
    st.ota[{in.b(3), in.b(4), in.b(5)}] = {in.b(6), std::vector<BYTE>(data.begin(), data.end())};
    r.out.u8(in.b(3)).u8(in.b(4)).u8(in.b(5)).u8(1);
    return true;
  });
  tests_.on(143, [this](const DataReader& in, Reply& r) {  // ringing tone write
    st.ringing[in.b(3)] = {in.b(4), in.b(5), in.b(6)};
    r.out.u8(in.b(3)).u8(1);
    return true;
  });
  tests_.on(144, [this](const DataReader& in, Reply& r) {  // ringing tone read
    auto it = st.ringing.find(in.b(3));
    r.out.u8(in.b(3)).u8(it == st.ringing.end() ? 0 : 1);
    for (int i = 0; i < 3; ++i) r.out.u8(it == st.ringing.end() ? 0 : it->second[std::size_t(i)]);
    return true;
  });
  tests_.on(141, [this](const DataReader& in, Reply& r) {  // cell broadcast topic write
    const std::string first = in.text(4);
    st.topics[in.b(3)] = {first, in.text(4 + first.size() + 1)};
    r.out.u8(in.b(3)).u8(1);
    return true;
  });
  tests_.on(142, [this](const DataReader& in, Reply& r) {  // cell broadcast topic read
    auto it = st.topics.find(in.b(3));
    r.out.u8(in.b(3)).u8(it == st.topics.end() ? 0 : 1);
    r.out.text0(it == st.topics.end() ? "" : it->second.first).text0(it == st.topics.end() ? "" : it->second.second);
    return true;
  });
}

void RpabPhone::add_signal_processor_requests() {
  tests_.on(5, [this](const DataReader& in, Reply& r) {  // RSSI calibration step
    // Twenty readings, 3 dB apart, offset by the step's value.
    r.out.u8(0);
    // Step 5 gives 205, 229 and so on up to 661: 24 units make the 3 dB.
    for (int i = 0; i < 20; ++i) r.out.u16(WORD(200 + 24 * i + in.b(3)));
    return true;
  });
  tests_.on(6, [this](const DataReader&, Reply& r) {  // frequency error at three AFC points
    r.out.u8(0);
    const int x[3] = {int(st.afc) - 300, int(st.afc), int(st.afc) + 300};
    for (int v : x) r.out.u16(WORD(short(v)));
    for (int v : x) {
      // A line with a slight bend, zero at afc_zero. With afc 0 and the new phone's zero at 120,
      // the middle point is -120 steps off: -4.8 + 0.144 = -4.656, sent as -9535 in units of
      // 1/2048.
      const double y = (v - int(st.afc_zero)) * st.afc_hz_per_step + 1e-5 * (v - int(st.afc_zero)) * (v - int(st.afc_zero));
      r.out.u16(WORD(short(std::lround(y * 2048))));
    }
    return true;
  });
  tests_.on({7, 8}, [](const DataReader&, Reply& r) {
    r.out.u8(0);
    return true;
  });
  tests_.on(12, [this](const DataReader& in, Reply& r) {  // receiver burst: ten replies
    // A sine of the generator's amplitude, the level byte scaling it.
    const double amplitude = 8 * in.b(3) + 1;
    // The amplitude comes from byte 3 alone: 0 gives 1 and 255 gives 2041. The angle runs on over
    // the messages, so the ten bursts of 15 pairs join into one wave of 150 samples.
    auto burst = [&](int seq, DataWriter& w) {
      w.u8(BYTE(seq));
      for (int k = 0; k < 15; ++k) {
        const double a = 0.3 * ((seq - 1) * 15 + k);
        w.u16(WORD(short(std::lround(amplitude * std::cos(a)))));
        w.u16(WORD(short(std::lround(amplitude * 0.5 * std::sin(a)))));
      }
    };
    burst(1, r.out);
    // The first burst is the reply itself, for which run() writes the echo; the other nine must
    // write the bytes 1, 4 and 12 themselves.
    for (int seq = 2; seq <= 10; ++seq) {
      DataWriter w;
      w.u8(1).u8(4).u8(12);
      burst(seq, w);
      Message m;
      m.format = MsgFormat::Short;
      m.type = 1;
      m.data = w.d;
      r.extra.push_back(m);
    }
    return true;
  });
  tests_.on(15, [this](const DataReader&, Reply& r) {  // RSSI, 1/64 dB
    // When not receiving, the level is fixed at -110 dBm, sent as -7040 (0xE480); the new phone's
    // -60 dBm is -3840 (0xF100).
    const double dbm = st.receiving ? st.generator_dbm : -110.0;
    r.out.u16(WORD(short(std::lround(dbm * 64))));
    return true;
  });
}

void RpabPhone::add_parameter_requests() {
  auto read = [this](const DataReader& in, Reply& r) {
    const WORD v = st.param_values.count(in.b(0)) ? st.param_values[in.b(0)] : WORD(0);
    if (in.b(0) == 4) r.out.u8(BYTE(v));
    else r.out.u16(v);
    return true;
  };
  auto write = [this](const DataReader& in, Reply& r) {
    // The first three bytes are the id and the two selectors. The size test keeps the subtraction
    // from wrapping around for a shorter request.
    const std::string p = in.bytes(3, in.d.size() > 3 ? in.d.size() - 3 : 0);
    st.param_writes[in.b(0)] = std::vector<BYTE>(p.begin(), p.end());
    r.out.u8(0);
    return true;
  };
  params_.on({4, 40, 41, 42}, read);
  params_.on({5, 8, 17, 38, 61, 74, 78}, write);
  params_.on({69, 72}, [this](const DataReader& in, Reply& r) {
    r.out.u8(BYTE(st.param_values.count(in.b(0)) ? st.param_values[in.b(0)] : 0));
    return true;
  });
}

}  // namespace sim
