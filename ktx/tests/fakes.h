// Test doubles for KTX: an in-memory adapter and a loader of fake modules.
#pragma once

#include "internal.h"

#include <vtest/env.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ktx::test {

// An adapter that keeps what is sent and hands out queued messages.
class FakeAdapter : public Adapter {
 public:
  WORD open_result = KTX_OK;
  WORD close_result = KTX_OK;
  WORD registration_result = KTX_OK;
  WORD send_result = KTX_OK;
  WORD receive_error = KTX_OK;  // non-zero: every receive answers it
  WORD format_after_open = KTX_MSG_FORMAT_EXTENDED;
  int opens = 0, closes = 0, receives = 0;
  WORD last_registration_ms = 0;
  std::vector<KTX_MESSAGE> sent;
  std::deque<KTX_MESSAGE> inbox;
  // Called at each receive, before the inbox is looked at (time passes, a
  // message arrives later, ...).
  std::function<void(int)> on_receive;

  WORD open(KTX_CONNECTION& c) override {
    ++opens;
    c.msg_format = format_after_open;
    return open_result;
  }
  WORD close(KTX_CONNECTION&) override {
    ++closes;
    return close_result;
  }
  WORD registration(KTX_CONNECTION&, WORD ms) override {
    last_registration_ms = ms;
    return registration_result;
  }
  WORD send(KTX_CONNECTION&, KTX_MESSAGE& m) override {
    sent.push_back(m);
    return send_result;
  }
  WORD receive(KTX_CONNECTION&, KTX_MESSAGE& m, WORD) override {
    if (on_receive) on_receive(receives);
    ++receives;
    if (receive_error) return receive_error;
    if (inbox.empty()) return KTX_NO_MESSAGE;
    m = inbox.front();
    inbox.pop_front();
    return KTX_OK;
  }
};

// Fake modules, loaded by file name (without regard to case) and bound by
// entry name (without regard to case), like the platform's loader.
class FakeModules {
 public:
  struct Module {
    std::map<std::string, void*> entries;
    int loads = 0;
    int frees = 0;
  };

  FakeModules() {
    self_ = this;
    set_loader(&kLoader);
  }
  ~FakeModules() {
    reset_state();
    unload_all_adapters();
    set_loader(nullptr);
    self_ = nullptr;
  }

  // Adds (or returns) a module with the given file name.
  Module& add(const std::string& file) { return modules_[upper(file)]; }
  template <class F>
  void entry(const std::string& file, const std::string& name, F fn) {
    add(file).entries[upper(name)] = reinterpret_cast<void*>(fn);
  }
  void remove_entry(const std::string& file, const std::string& name) {
    add(file).entries.erase(upper(name));
  }
  Module& operator[](const std::string& file) { return add(file); }
  // Loads still in effect.
  int held(const std::string& file) {
    Module& m = add(file);
    return m.loads - m.frees;
  }

 private:
  static std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static HINSTANCE load(LPCSTR file) {
    auto it = self_->modules_.find(upper(file));
    if (it == self_->modules_.end()) return reinterpret_cast<HINSTANCE>(std::uintptr_t(2));
    ++it->second.loads;
    return reinterpret_cast<HINSTANCE>(&it->second);
  }
  static void free(HINSTANCE h) { ++reinterpret_cast<Module*>(h)->frees; }
  static void* proc(HINSTANCE h, LPCSTR name) {
    auto& e = reinterpret_cast<Module*>(h)->entries;
    auto it = e.find(upper(name));
    return it == e.end() ? nullptr : it->second;
  }
  static inline FakeModules* self_ = nullptr;
  static inline const Loader kLoader{load, free, proc};
  std::map<std::string, Module> modules_;
};

// Every KTX test starts from a fresh library state on virtual time.
class KtxTest : public ::testing::Test {
 protected:
  KtxTest() : time_(100) { reset(); }
  ~KtxTest() override { reset(); }
  static void reset() {
    for (WORD t = 0; t < 8; ++t) set_adapter(t, nullptr);
    reset_state();
  }
  static KTX_CONNECTION connection(WORD bus_type, WORD mode = 0) {
    KTX_CONNECTION c{};
    c.bus_type = bus_type;
    c.mode = mode;
    return c;
  }
  // The records the station's callers fill: the phone bus on COM2 (IRQ 3,
  // 0x2F8) and the fast bus on COM2 at 115200 bit/s.
  static KTX_CONNECTION phone_record(WORD bus_type = KTX_BUS_ZBUS, WORD mode = 0) {
    KTX_CONNECTION c = connection(bus_type, mode);
    c.word(KTX_W_ZBUS_BIT_RATE) = 2;
    c.word(KTX_W_ZBUS_COM_PORT) = 2;
    c.word(KTX_W_ZBUS_UNIT) = 29;
    c.word(KTX_W_ZBUS_ADDRESS) = 1;
    c.word(KTX_W_ZBUS_REG_TIMEOUT) = 1;
    c.word(KTX_W_ZBUS_RATE_WAIT) = 3;
    c.word(KTX_W_ZBUS_IRQ) = 3;
    c.word(KTX_W_ZBUS_BASE) = 0x2F8;
    return c;
  }
  static KTX_CONNECTION fast_record(WORD bus_type = KTX_BUS_YBUS_UU) {
    KTX_CONNECTION c = connection(bus_type);
    c.word(KTX_W_YBUS_BUFFER_SIZE) = WORD(25000);
    c.word(KTX_W_YBUS_TIME) = 2000;
    c.word(KTX_W_YBUS_COM_PORT) = 2;
    c.word(KTX_W_YBUS_BIT_RATE) = 6;
    c.word(KTX_W_YBUS_BYTE) = 0x12;
    c.word(12) = 1;
    c.word(KTX_W_YBUS_IRQ) = 3;
    c.word(KTX_W_YBUS_BASE) = 0x2F8;
    return c;
  }
  static DWORD now_ms() { return DWORD(plat::clk::peek_us() / 1000); }

  vtest::VirtualTime time_;
};

inline KTX_MESSAGE message(WORD type, std::vector<BYTE> data = {}, WORD format = 1) {
  KTX_MESSAGE m{};
  m.msg_format = format;
  m.msg_type = type;
  m.data_len = WORD(data.size());
  std::copy(data.begin(), data.end(), m.data);
  return m;
}

}  // namespace ktx::test
