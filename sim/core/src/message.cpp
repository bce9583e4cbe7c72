#include <sim/message.h>

#include <array>
#include <cstdio>

namespace sim {
namespace {
// Codes 0..6 are those of the transfer interface's short format; the third
// family's libraries write their frames with type bytes of their own, which
// follow from code 7 on.
constexpr std::array<BYTE, kShortTypeCount> kTypeBytes = {0x1F, 0xC9, 0xC8, 0xE5, 0xE6, 0x39, 0xDC,
                                                          0x20, 0x21, 0x28, 0x29, 0xC4, 0xC5, 0xC7};
}

Message reply_to(const Message& request, BYTE type, std::vector<BYTE> data) {
  Message r = request;
  r.dest = request.src;
  r.src = request.dest;
  r.type = type;
  r.data = std::move(data);
  return r;
}

std::optional<BYTE> short_type_byte(BYTE code) {
  if (code < kTypeBytes.size()) return kTypeBytes[code];
  return std::nullopt;
}

BYTE short_type_code(BYTE type_byte) {
  for (std::size_t i = 0; i < kTypeBytes.size(); ++i)
    if (kTypeBytes[i] == type_byte) return static_cast<BYTE>(i);
  return kNoTypeCode;
}

std::string describe(const Message& m) {
  char buf[64];
  std::string s;
  if (m.format == MsgFormat::Extended) {
    std::snprintf(buf, sizeof buf, "ext %02X %02X>%02X %02X [%02X %02X]", m.frame_id, m.src, m.dest,
                  m.type, m.extra_1, m.extra_2);
  } else {
    std::snprintf(buf, sizeof buf, "short %02X>%02X code %u", m.src, m.dest, m.type);
  }
  s = buf;
  for (BYTE b : m.data) {
    std::snprintf(buf, sizeof buf, " %02X", b);
    s += buf;
  }
  return s;
}

}  // namespace sim
