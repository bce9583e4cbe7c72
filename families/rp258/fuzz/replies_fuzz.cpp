// Fuzz target: phone replies into the third family's requests, through the
// tests' stand-in phone-bus driver. A phone made of the input answers every
// request: a control byte (both high bits: no reply, so the wait runs to its
// time-out; bits 0-1: 0 or 1 the reply type the request's kind has, 2 the
// request's own type, 3 any type the next input byte names; bits 2-3: that
// many leading bytes of the request repeated), a length byte and that many
// data bytes. The input's other bytes choose the calls and their arguments.
// Results go into buffers of exactly the size given, so a write past one is
// caught. (The waits run on virtual time, tick by tick: few replies miss,
// to keep the runs many.)
#include "bus/transport.h"
#include "data/phone_data.h"
#include "msg/requests.h"

#include <fake_hlb.h>
#include <fncore/state.h>
#include <plat/clock.h>
#include <support/fuzz_input.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

fuzzing::Input in;
using fuzzing::bytes;
using fuzzing::text;

// The reply type byte each request type byte is answered with.
BYTE reply_type_byte(BYTE request) {
  switch (request) {
    case 0x1F: return 0xC9;
    case 0x20: return 0xC8;
    case 0x21: return 0xC7;
    case 0x28: return 0xC5;
    case 0x29: return 0xC4;
    case 0xE5: return 0xE6;
    default: return request;
  }
}

class InputPhone : public sim::PhoneModel {
 public:
  std::vector<sim::Message> handle(const sim::Message& request) override {
    const BYTE control = in.byte();
    if (in.empty() || (control & 0xC0) == 0xC0) return {};
    BYTE type = request.type;
    if ((control & 3) < 2) {
      if (auto byte = sim::short_type_byte(request.type)) type = sim::short_type_code(reply_type_byte(*byte));
    } else if ((control & 3) == 3) {
      type = BYTE(in.byte() % sim::kShortTypeCount);
    }
    const std::size_t echoed = std::min<std::size_t>(request.data.size(), control >> 2 & 3);
    std::vector<BYTE> data(request.data.begin(), request.data.begin() + echoed);
    for (BYTE n = in.byte(); n > 0 && data.size() < 255; --n) data.push_back(in.byte());
    return {sim::reply_to(request, type == sim::kNoTypeCode ? 0 : type, std::move(data))};
  }
};

using Call = std::function<void()>;

const std::vector<Call>& calls() {
  static const std::vector<Call> table = {
      [] { WORD kind = in.byte(), n = in.byte(); auto b = text(n); rp258::w_msg_product_data_read(kind, b.data(), n); },
      [] {
        WORD bits = in.byte(), result;
        auto mask = bytes((bits + 7u) / 8);
        rp258::w_msg_self_test_run(bits, mask.data(), &result, 3);
      },
      [] {
        WORD kind = in.byte() % 3, n = in.byte(), code, count;
        auto b = bytes(n);
        rp258::w_msg_self_test_details_read(kind, &code, &count, b.data(), n);
      },
      [] { WORD result; rp258::w_msg_minimum_mode_set(&result); },
      [] { WORD n = in.byte(), count; auto b = bytes(n); rp258::w_msg_self_test_results_read(&count, b.data(), n); },
      [] { signed char v; rp258::w_msg_temperature_read(&v); },
      [] {
        WORD kind = in.byte(), index = in.byte(), n1 = in.byte(), n2 = in.byte(), code;
        auto t1 = text(n1 + 1u), t2 = text(n2 + 1u);  // at most n characters and their terminator
        rp258::w_msg_user_data_read(kind, index, &code, t1.data(), n1, t2.data(), n2);
      },
      [] { WORD item = in.byte(), n = in.byte(); auto b = bytes(n); rp258::w_msg_user_setting_read(item, b.data(), n); },
      [] {
        WORD kind = 1 + in.byte() % 2;
        BYTE a1 = in.byte(), a2 = in.byte(), a3 = in.byte();
        WORD address = in.word(), n = in.byte();
        auto b = bytes(n);
        rp258::w_msg_memory_read(kind, a1, a2, a3, address, n, b.data());
      },
      [] { double v; rp258::w_msg_dsp_04_read(&v); },
      [] { double v; rp258::w_msg_frequency_error_read(&v); },
      [] { WORD level; rp258::w_msg_audio_level_read(in.word(), &level); },
      [] { WORD samples[20]; rp258::w_msg_rssi_samples_read(in.byte(), samples); },
      [] { short first[150], second[150]; rp258::w_msg_noise_samples_read(in.byte(), first, second); },
      [] { BYTE v; rp258::w_msg_cell_read(in.word(), &v); },
      [] { WORD address = in.word(), n = in.byte(); auto b = bytes(n); rp258::w_msg_block_read(address, b.data(), n); },
      [] { WORD v; rp258::w_msg_ad_read(in.word(), &v); },
      [] { BYTE code; rp258::w_msg_phone_state_read(&code); },
      [] { WORD state; rp258::w_msg_phone_state_get(&state); },
      [] { rp258::w_msg_band_select(1 + in.byte() % 2); },
      [] { rp258::w_msg_mcu_16_request(); },
  };
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::use_virtual_time();
  InputPhone phone;
  fake_hlb::reset(&phone);
  fncore::reset_core_state();
  rp258::reset_library_state();
  std::memset(&rp258::msg_frame(), 0, sizeof(rp258::W_MSG_FRAME));
  in = fuzzing::Input{data, size};
  while (!in.empty()) calls()[in.byte() % calls().size()]();
  rp258::free_phone_data();
  fake_hlb::reset(nullptr);
  return 0;
}
