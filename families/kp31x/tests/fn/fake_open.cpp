// The open, registration and close of the fake transfer interface: per bus
// type the result KTX_INIT gives and whether a registration succeeds; every
// call recorded.
#include "fake_open.h"

#include <cstring>

namespace {

struct OpenState {
  std::map<WORD, WORD> init_result;  // by bus type; missing: bus not there
  WORD registration = KTX_OK;
  WORD version_check = KTX_OK;
  std::vector<fake_open::Call> calls;
  bool open = false;
} o;

}  // namespace

namespace fake_open {

void reset() { o = OpenState{}; }
void bus_answers(WORD bus_type, WORD result) { o.init_result[bus_type] = result; }
void registration(WORD result) { o.registration = result; }
void version_check(WORD result) { o.version_check = result; }
const std::vector<Call>& calls() { return o.calls; }
void clear_calls() { o.calls.clear(); }
bool is_open() { return o.open; }

std::vector<WORD> inits() {
  std::vector<WORD> ports;
  for (const Call& c : o.calls)
    if (c.what == "init") ports.push_back(c.record.word(1) * 100 + c.record.word(5) + c.record.word(8));
  return ports;
}

}  // namespace fake_open

extern "C" {

WORD KTX_VERSION_CHECK(LPCSTR) {
  o.calls.push_back({"version", {}, 0});
  return o.version_check;
}

LPCSTR KTX_VERSION_GET() { return "06.03.00"; }

WORD KTX_INIT(KTX_CONNECTION* c) {
  o.calls.push_back({"init", *c, 0});
  auto it = o.init_result.find(c->bus_type);
  const WORD rc = it == o.init_result.end() ? WORD(KTX_HARDWARE_SUPPORT_PROBLEM) : it->second;
  if (rc == 0) {
    c->connection = 0;
    o.open = true;
  }
  return WORD(c->bus_type << 8 | rc);
}

WORD KTX_REGISTRATION(WORD connection, WORD timeout) {
  o.calls.push_back({"registration", {}, timeout});
  return connection == 0 && o.open ? o.registration : WORD(KTX_INVALID_PARAMETER);
}

WORD KTX_EXIT(WORD connection) {
  o.calls.push_back({"exit", {}, connection});
  const bool was = o.open;
  o.open = false;
  return was ? 0 : WORD(KTX_INVALID_PARAMETER);
}

}  // extern "C"
