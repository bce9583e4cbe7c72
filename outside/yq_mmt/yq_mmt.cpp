// YQ_MMT.DLL: the fast-bus driver. One connection per COM port; a handle is
// the port's index 0..3. Messages travel as frames of our own framing with
// the fast-bus header (0x1E, dest, src, type, length high, length low) and
// the body.
#include <ktx/driver_if.h>
#include <serialframe/port.h>

#include <plat/clock.h>
#include <plat/module.h>

#include <cstring>
#include <type_traits>

namespace {

using serialframe::Frame;
using serialframe::Port;

constexpr std::int16_t kBadSetting = -1;
constexpr std::int16_t kPortBusy = -2;
constexpr WORD kBadHandle = 0xFF01;
constexpr WORD kLongestBody = 4098;

// Handles 0..3 stand for COM ports 1..4. A port that is not open gives null just like a handle out
// of range, so the entries need one test for both.
Port* port_of(WORD handle) {
  if (handle > 3) return nullptr;
  Port& p = Port::of(handle + 1);
  return p.is_open() ? &p : nullptr;
}

DWORD le32(const BYTE* p) {
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

std::int16_t ybus_open(void* record) {
  if (!record) return kBadSetting;
  ktx::drv::YbusOpen r;
  // Copied out byte by byte because the caller's record need not be aligned for the structure.
  std::memcpy(&r, record, sizeof r);
  if (r.com_port < 1 || r.com_port > 4) return kBadSetting;
  Port& p = Port::of(r.com_port);
  // Tested before open, so a second caller cannot disturb a connection already in use.
  if (p.is_open()) return kPortBusy;
  if (!p.open(r.com_port, r.base, r.irq, le32(r.bit_rate))) return kBadSetting;
  // COM3 yields handle 2; port_of adds the one back.
  return std::int16_t(r.com_port - 1);
}

WORD ybus_close(WORD handle) {
  Port* p = port_of(handle);
  if (!p) return kBadHandle;
  p->close();
  return 0;
}

// No state is kept: the call only tells whether the handle is open.
WORD ybus_state_set(WORD handle, WORD) { return port_of(handle) ? 0 : kBadHandle; }

// Answers 0 when handed on, 1 for a bad handle or null frame, 2 for a body that is too long.
WORD ybus_msg_send(WORD handle, void* frame) {
  Port* p = port_of(handle);
  if (!p || !frame) return 1;
  const BYTE* f = static_cast<const BYTE*>(frame);
  // The length is high byte first: 0x01, 0x02 means 258 body bytes, so 264 are read from the
  // caller's buffer, header included.
  const size_t body = size_t(f[4]) << 8 | f[5];
  if (body > kLongestBody) return 2;
  p->send(serialframe::kData, std::vector<BYTE>(f, f + 6 + body));
  return 0;
}

WORD ybus_msg_get(WORD handle, void* buffer, WORD room) {
  Port* p = port_of(handle);
  Frame fr;
  if (!p || !buffer || !p->take(serialframe::kData, &fr)) return ktx::drv::kYbusNone;
  // The frame has already left the queue, so a retry with a larger buffer gets the next message,
  // not this one.
  if (fr.payload.size() > room) return ktx::drv::kYbusTooLong;  // dropped
  std::memcpy(buffer, fr.payload.data(), fr.payload.size());
  return ktx::drv::kYbusGot;
}

// Asks the peer to register us and waits for its answer: 0 accepted, 1 none,
// 2 refused.
WORD ybus_registration(WORD handle, WORD milliseconds) {
  Port* p = port_of(handle);
  if (!p) return kBadHandle;
  p->send(serialframe::kRegister, {});
  // The unsigned difference below stays right when the tick count wraps. The test comes last, so
  // even a wait of 0 looks for the answer once.
  const DWORD start = GetTickCount();
  Frame fr;
  do {
    // An answer without a body counts as refused.
    if (p->take(serialframe::kRegistered, &fr))
      return !fr.payload.empty() && fr.payload[0] == 0 ? 0 : 2;
    // Waiting on the process clock runs due events and watched descriptors meanwhile; under
    // virtual time it also moves the clock, without which the loop would not end.
    plat::clk::wait_us(1000);
  } while (GetTickCount() - start < milliseconds);
  return 1;
}

WORD ybus_serial_read(WORD handle, void* buffer, WORD count) {
  Port* p = port_of(handle);
  if (!p || !buffer) return 0;
  return WORD(p->read_raw(static_cast<BYTE*>(buffer), count));
}

WORD ybus_serial_write(WORD handle, const void* bytes, WORD count) {
  Port* p = port_of(handle);
  if (!p || !bytes) return 0;
  p->write(static_cast<const BYTE*>(bytes), count);
  return count;
}

void on_exit() { Port::close_all(); }

using plat::mod::entry_address;

const plat::mod::Export kExports[] = {
    {1, "_YBUS_OPEN", entry_address(ybus_open)},
    {2, "_YBUS_CLOSE", entry_address(ybus_close)},
    {3, "_YBUS_STATE_SET", entry_address(ybus_state_set)},
    {4, "_YBUS_MSG_SEND", entry_address(ybus_msg_send)},
    {5, "_YBUS_MSG_GET", entry_address(ybus_msg_get)},
    {6, "_YBUS_REGISTRATION", entry_address(ybus_registration)},
    {7, "_YBUS_SERIAL_READ", entry_address(ybus_serial_read)},
    {8, "_YBUS_SERIAL_WRITE", entry_address(ybus_serial_write)},
};

// The entries have exactly the shapes KTX binds.
static_assert(std::is_same_v<decltype(&ybus_open), ktx::drv::YbusOpenFn>);
static_assert(std::is_same_v<decltype(&ybus_msg_get), ktx::drv::YbusMsgGet>);
static_assert(std::is_same_v<decltype(&ybus_serial_write), ktx::drv::YbusSerialWrite>);

}  // namespace

VARDO_MODULE(kExports, nullptr, on_exit)
