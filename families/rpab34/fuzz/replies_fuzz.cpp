// Fuzz target: phone replies into the second and fourth families' message
// and phone-data layers, through the tests' stand-in phone-bus driver. The
// first input byte chooses the family (bit 0: the fourth). A phone made of
// the input answers every request: a control byte (both high bits: no
// reply, so the wait runs to its time-out; bit 6 alone: the data bytes only;
// otherwise the request's leading bytes lead the reply, as a phone's reply
// repeats them; bits 0-1 both set: a reply of the request's own type code,
// not the one after it), a length byte and that many data bytes. (The waits
// run on virtual time, tick by tick: few replies miss, to keep the runs
// many.) The input's other bytes choose the calls and
// their arguments. Results go into buffers of exactly the size given, so a
// write past one is caught.
#include "fake_hlb.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/family.h"
#include "pci/pci.h"
#include "pci/phone_data.h"

#include <plat/clock.h>
#include <support/fuzz_input.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

fuzzing::Input in;
using fuzzing::bytes;
using fuzzing::text;

class InputPhone : public sim::PhoneModel {
 public:
  std::vector<sim::Message> handle(const sim::Message& request) override {
    const BYTE control = in.byte();
    if (in.empty() || (control & 0xC0) == 0xC0) return {};
    std::vector<BYTE> data;
    // A test request's first three bytes are repeated, a parameter request's two.
    const std::size_t echoed = std::min<std::size_t>(request.data.size(), request.type == 0 ? 3 : 2);
    if (!(control & 0x40)) data.assign(request.data.begin(), request.data.begin() + echoed);
    for (BYTE n = in.byte(); n > 0 && data.size() < 255; --n) data.push_back(in.byte());
    // A reply's type code follows its request's; bits 0-1 both set repeat the request's.
    const BYTE type = (control & 3) == 3 ? request.type : BYTE((request.type + 1) % sim::kShortTypeCount);
    return {sim::reply_to(request, type, std::move(data))};
  }
};

using Call = std::function<void()>;

const std::vector<Call>& calls() {
  static const std::vector<Call> table = {
      [] {
        BYTE area = in.byte(), high = in.byte(), n = in.byte(), available;
        WORD address = in.word();
        auto b = bytes(n);
        rq_msg_loc_memory_read(area, high, address, n, b.data(), &available);
      },
      [] { RqPhoneState s; rq_msg_loc_phone_state(in.byte(), &s); },
      [] { WORD n = in.byte(); BYTE flag; auto b = text(n); rq_msg_loc_serial_number_read(b.data(), n, &flag); },
      [] { BYTE max = in.byte(), count; std::vector<WORD> v(std::max<BYTE>(max, 1)); rq_msg_loc_ad_conv_read(max, v.data(), &count); },
      [] { BYTE lock[20]; rq_msg_loc_sim_lock_read(lock); },
      [] { BYTE block[16]; rq_msg_loc_settings_block_read(block); },
      [] { BYTE code = in.byte(), status; WORD n = in.byte(); auto b = bytes(n); rq_msg_loc_prod_info_read(code, &status, b.data(), n); },
      [] { BYTE code = in.byte(), status; WORD n = in.byte(); auto b = text(n); rq_msg_loc_prod_info_text_read(code, &status, b.data(), n); },
      [] { BYTE item = in.byte(), status; WORD n = in.byte(); auto b = text(n); rq_msg_loc_warranty_read(item, &status, b.data(), n); },
      [] { BYTE status; rq_msg_loc_internal_aud_loop(in.byte(), &status); },
      [] { WORD words[20]; BYTE status; rq_msg_dsp_rssi_value_set(short(in.word()), &status, words); },
      [] { float v[6]; rq_msg_dsp_frequency_error(v); },
      [] { short i[150], q[150]; rq_msg_dsp_burst_read(in.byte(), i, q); },
      [] { short v; rq_msg_loc_rssi_read(&v); },
      [] { BYTE id = in.byte(), s1 = in.byte(), s2 = in.byte(), v; rq_msg_param_byte(id, s1, s2, {}, &v); },
      [] { BYTE id = in.byte(), s1 = in.byte(), s2 = in.byte(); WORD v; rq_msg_param_word(id, s1, s2, &v); },
      [] { BYTE status; rq_msg_loc_sd_request(in.byte(), &status); },
      [] { BYTE n = in.byte(); auto b = bytes(n); rq_msg_loc_profile_read(b.data(), n); },
      [] {
        BYTE location = in.byte(), type = in.byte(), head[3];
        WORD n1 = in.byte(), n2 = in.byte();
        auto t1 = text(n1 + 1), t2 = text(n2 + 1);  // at most n characters and their terminator
        rq_msg_loc_user_memory_read(location, type, head, t1.data(), n1, t2.data(), n2);
      },
      [] { BYTE which = in.byte(), n = in.byte(), head[3]; auto b = bytes(n); rq_msg_loc_ui_data_read(which, head, b.data(), n); },
      [] {
        BYTE selector = in.byte(), value = in.byte(), max = in.byte(), status, count;
        auto b = bytes(max);
        rq_msg_loc_sim_request(selector, value, &status, b.data(), max, &count);
      },
      [] {
        BYTE b1 = in.byte(), b2 = in.byte(), max = in.byte(), head[3], count;
        auto b = bytes(max);
        rq_msg_loc_graphics_read(b1, b2, max, head, b.data(), &count);
      },
      [] { BYTE status, columns[83]; rq_msg_loc_wakeup_block_read(in.byte(), &status, columns); },
      [] { BYTE three[3]; rq_msg_loc_network_read(three); },
      [] { BYTE which = in.byte(), head[5]; WORD n = in.byte(); auto t = text(n + 1); rq_msg_loc_operator_read(which, head, t.data(), n); },
      [] {
        BYTE topic = in.byte(), head[3];
        WORD n1 = in.byte(), n2 = in.byte();
        auto t1 = text(n1 + 1), t2 = text(n2 + 1);
        rq_msg_loc_topic_read(topic, head, t1.data(), n1, t2.data(), n2);
      },
      [] { BYTE five[5]; rq_msg_loc_ringing_read(in.byte(), five); },
      [] { const BYTE three[3] = {in.byte(), in.byte(), in.byte()}; BYTE head6[6], part[110]; rq_msg_loc_ota_read(three, head6, part); },
      [] {
        BYTE type = in.byte(), index = in.byte(), max = in.byte(), head[4];
        WORD n = in.byte();
        auto first = bytes(max), second = bytes(max);
        auto name = text(n);
        rq_msg_loc_vas_read(type, index, head, first.data(), second.data(), max, name.data(), n);
      },
      [] { BYTE seven[7]; rq_msg_loc_counts_read(seven); },
      [] { BYTE n = in.byte(); auto r = bytes(n); rq_msg_loc_self_test_results(n, r.data()); },
      [] { BYTE n = in.byte(), status; auto map = bytes(n); rq_msg_loc_startup_tests_read(&status, map.data(), n); },
      [] { BYTE eight[8]; BYTE op = in.byte(); rq_msg_loc_display_test(op, in.byte(), eight); },
      [] { WORD item = in.word(), n = in.byte(); auto b = text(n); rq_pci_prod_info_read(item, b.data(), n); },
      [] { WORD item = in.word(), n = in.byte(); auto b = text(n); rq_pci_prod_info_text_read(item, b.data(), n); },
      [] { WORD item = in.word(), n = in.byte(); auto b = text(n); rq_pci_warranty_read(item, b.data(), n); },
      [] { WORD n = in.byte(); auto b = text(n); rq_pci_serial_number_read(b.data(), n); },
      [] {
        rq_pci_phone_data_free();
        rq_pci_phone_data_open();
      },
  };
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::use_virtual_time();
  if (size < 1) return 0;
  rqfam::select(data[0] & 1 ? rqfam::kRpab67 : rqfam::kRpab34);
  InputPhone phone;
  fake_hlb::reset(&phone);
  rqktx::reset();
  rq_msg_buffer = RQ_MSG_BUFFER{};
  rq_msg_buffer.connection = fake_hlb::phone_bus_record();
  if ((_KTX_INIT(&rq_msg_buffer.connection) & 0xFF) != 0) std::abort();  // the stand-in driver always opens
  in = fuzzing::Input{data + 1, size - 1};
  while (!in.empty()) calls()[in.byte() % calls().size()]();
  rq_pci_phone_data_free();
  rqktx::reset();
  fake_hlb::reset(nullptr);
  return 0;
}
