// Fuzz target: phone replies into the message, user-data and wrapper layers,
// through the tests' stand-in transfer interface. The layers start on the
// simulated phone, as the library does when a phone is found; then a phone
// made of the input answers every request: a control byte (high bit: no
// reply, so the wait runs to its time-out; bits 0-1: added to the request's
// type; bit 2: the reply repeats the request's first two data bytes), a
// length byte and that many data bytes. The input's other bytes choose the
// calls and their ids. Results go into buffers of exactly the size given, so
// a write past one is caught.
#include "fake_ktx.h"
#include "msg/msg.h"
#include "pci/pci_wrappers.h"
#include "proc/pci_identity.h"
#include "proc/pci_proc.h"

#include <plat/clock.h>
#include <support/fuzz_input.h>
#include <sim/kp31x_phone.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

fuzzing::Input in;
using fuzzing::text;

class InputPhone : public sim::PhoneModel {
 public:
  std::vector<sim::Message> handle(const sim::Message& request) override {
    const BYTE control = in.byte();
    if (in.empty() || (control & 0x80)) return {};
    std::vector<BYTE> data(in.byte() | ((control & 0x40) ? 0x300 : 0));
    data.reserve(1);  // an empty reply still has storage for the interface to copy from
    for (BYTE& b : data) b = in.byte();
    if ((control & 4) && data.size() >= 2 && request.data.size() >= 2) {
      data[0] = request.data[0];
      data[1] = request.data[1];
    }
    return {sim::reply_to(request, BYTE(request.type + (control & 3)), std::move(data))};
  }
};

// Each call with ids and sizes from the input, into buffers of that size.
using Call = std::function<void()>;

const std::vector<Call>& calls() {
  static const std::vector<Call> table = {
      [] { WORD id = in.word(), n = in.byte(); auto b = text(n); pci_info_read(id, b.data(), n); },
      [] { WORD id = in.word(), n = in.byte(); auto b = text(n); pci_sim_read(id, b.data(), n); },
      [] { WORD id = in.word(), n = in.byte(); auto b = text(n); pci_settings_read(id, b.data(), n); },
      [] { WORD id = in.word(), n = in.byte(); auto b = text(n); pci_warr_info_read(id, b.data(), n); },
      [] { WORD n = in.byte(); auto b = text(n); pci_serial_number_read(b.data(), n); },
      [] { WORD n = in.byte(); auto b = text(n); pci_sim_imsi_read(b.data(), n); },
      [] { WORD n = in.byte(); std::vector<BYTE> b(std::max<WORD>(n, 1)); pci_product_profile_read(b.data(), n); },
      [] { DWORD v; pci_value_read(in.word(), &v); },
      [] {
        WORD id = in.word();
        BYTE index = in.byte(), r2, r3;
        WORD n1 = in.byte(), n2 = in.byte();
        auto t1 = text(n1), t2 = text(n2);
        pci_user_memory_read(id, index, &r2, &r3, t1.data(), n1, t2.data(), n2);
      },
      [] {
        WORD type = in.word(), n = in.byte(), w1, w2, sum;
        BYTE flags[5], last, locked;
        auto b = text(n);
        pci_sim_lock_get(type, flags, b.data(), n, &w1, &w2, &last, &sum, &locked);
      },
      [] {
        WORD id = in.word();
        BYTE a = in.byte(), b = in.byte(), o1, o2, o3, o4;
        pci_ui_settings_read(id, a, b, &o1, &o2, &o3, &o4);
      },
      [] { double v; pci_auto_tune(in.word(), &v); },
      [] { DWORD s; pci_ms_state_get(&s); },
      [] { WORD s, d; pci_proc_status_get(in.word(), &s, &d); },
      [] { double v; WORD id = in.word(); pci_tuning_value_get(id, &v, in.byte()); },
      [] { BYTE a, b; pci_ddi_scm_memory_status_read(in.word(), &a, &b); },
      [] { WORD id; BYTE l; pci_ddi_scm_speed_key_read(in.byte(), &id, &l); },
      [] {
        BYTE group = in.byte(), x, y;
        WORD n = in.byte(), logo_size = in.word() % 1100, logo_length;
        auto name = text(n);
        std::vector<BYTE> logo(std::max<WORD>(logo_size, 1));
        pci_ddi_scm_cli_group_read(group, n, name.data(), &x, &y, logo_size, &logo_length, logo.data());
      },
      [] { BYTE o1, o2; BYTE b = in.byte(); pci_ddi_ui_settings_get(b, in.byte(), &o1, &o2); },
      [] {
        WORD n = in.byte(), bitmap_size = in.word() % 2100;
        BYTE w, h;
        auto t = text(n);
        std::vector<BYTE> bitmap(std::max<WORD>(bitmap_size, 1));
        pci_ddi_welcome_notes_read(n, t.data(), bitmap_size, &w, &h, bitmap.data());
      },
      [] { BYTE x; WORD n = in.byte(); BYTE mode = in.byte(); auto t = text(n); pci_ddi_mode_name_read(mode, n, t.data(), &x); },
      [] { BYTE on, t1, t2; pci_ddi_alarm_time_query(&on, &t1, &t2); },
      [] { DWORD v; pci_sim_req_17(&v); },
      [] { DWORD v; pci_sim_req_18(in.word(), &v); },
      [] { BYTE a[4]; pci_sim_req_20(a); },
      [] { BYTE a[4]; pci_sim_req_21(a); },
      [] { BYTE b; pci_sim_req_22(&b); },
      [] { DWORD v; WORD w; BYTE b; pci_sim_req_25(&v, &w, &b); },
      [] { BYTE b; pci_sim_req_26(&b); },
      [] { WORD id; pci_sim_state_get(in.byte(), &id); },
      [] { BYTE b7[7]; WORD w; msg_loc_ms_mode(in.byte(), b7, &w); },
  };
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::use_virtual_time();
  msg_buffer = MSG_BUFFER{};
  pci_self_test_bytemap_size = 29;
  pci_destructor();
  sim::Kp31xPhone phone;
  fake_ktx::reset(&phone);
  if (kp310_init() != 0) std::abort();  // the simulated phone always starts
  InputPhone input_phone;
  fake_ktx::reset(&input_phone);
  pci_last_error_set(0, "");
  in = fuzzing::Input{data, size};
  while (!in.empty()) calls()[in.byte() % calls().size()]();
  pci_destructor();
  fake_ktx::reset(nullptr);
  return 0;
}
