// TLINK.DLL: the link driver. The open record names the port: word 0 the COM
// port 1..4, word 2 the UART base (0: the port's), byte 4 the IRQ line (0:
// the port's), the bit rate at 6. A handle is the COM port number. Messages
// travel as frames of our own framing holding the link message as given
// (8 header bytes and the data).
#include <ktx/driver_if.h>
#include <serialframe/port.h>

#include <plat/module.h>

#include <cstring>
#include <type_traits>

namespace {

using namespace ktx::drv;
using serialframe::Frame;
using serialframe::Port;

constexpr LONG kHeader = 8;
constexpr LONG kLongest = kHeader + 4096;

// The message tlink_read last handed out, until the next read.
std::vector<BYTE> g_current[4];

Port* port_of(LONG handle) {
  if (handle < 1 || handle > 4) return nullptr;
  Port& p = Port::of(int(handle));
  return p.is_open() ? &p : nullptr;
}

DWORD le32(const BYTE* p) {
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

LONG tlink_open(void* record) {
  if (!record) return kTlinkNoPort;
  TlinkOpen r;
  std::memcpy(&r, record, sizeof r);
  const int com = r.word_6;
  if (com < 1 || com > 4) return kTlinkNoPort;
  Port& p = Port::of(com);
  if (p.is_open() || !p.open(com, r.word_10, r.byte_9, le32(r.bit_rate))) return kTlinkOpenFailure;
  g_current[com - 1].clear();
  return com;
}

LONG tlink_close(LONG handle) {
  Port* p = port_of(handle);
  if (!p) return kTlinkBadHandle;
  p->close();
  g_current[handle - 1].clear();
  return 0;
}

LONG tlink_write(LONG handle, const void* bytes, LONG count) {
  Port* p = port_of(handle);
  if (!p) return kTlinkBadHandle;
  if (!bytes || count < kHeader || count > kLongest) return kTlinkFailure;
  const BYTE* b = static_cast<const BYTE*>(bytes);
  p->send(serialframe::kData, std::vector<BYTE>(b, b + count));
  return count;
}

LONG tlink_read(LONG handle, const BYTE** data, LONG, LONG room) {
  Port* p = port_of(handle);
  if (!p) return kTlinkBadHandle;
  if (!data) return kTlinkFailure;
  Frame fr;
  if (!p->take(serialframe::kData, &fr)) return 0;
  const LONG n = LONG(fr.payload.size());
  if (n > room) return n;  // does not fit: dropped
  std::vector<BYTE>& current = g_current[handle - 1];
  current = std::move(fr.payload);
  *data = current.data();
  return n;
}

void on_exit() { Port::close_all(); }

using plat::mod::entry_address;

const plat::mod::Export kExports[] = {
    {1, "TLINK_OPEN", entry_address(tlink_open)},
    {2, "TLINK_CLOSE", entry_address(tlink_close)},
    {3, "TLINK_WRITE", entry_address(tlink_write)},
    {4, "TLINK_READ", entry_address(tlink_read)},
};

static_assert(std::is_same_v<decltype(&tlink_open), TlinkOpenFn>);
static_assert(std::is_same_v<decltype(&tlink_read), TlinkRead>);

}  // namespace

VARDO_MODULE(kExports, nullptr, on_exit)
