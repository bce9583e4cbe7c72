// A message as a simulated phone sees it, independent of the wire.
//
// The fields are those of the transfer interface's message record: the
// extended format has a frame id, destination, source, message type, the two
// body bytes that lead every extended frame (extra_1, extra_2) and the data;
// the short format of the phone bus has a destination and a source (address)
// byte, a type code (the bus translates it to and from its type byte)
// and the data.
#pragma once

#include <plat/types.h>

#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class MsgFormat : int { Short = 0, Extended = 1 };

struct Message {
  MsgFormat format = MsgFormat::Extended;
  BYTE frame_id = 0;
  BYTE dest = 0;
  BYTE src = 0;
  BYTE type = 0;  // extended: message type; short: type code
  BYTE extra_1 = 0;
  BYTE extra_2 = 0;
  std::vector<BYTE> data;
  bool operator==(const Message&) const = default;
};

// The reply to a request: same format, frame id and body bytes, destination
// and source swapped.
Message reply_to(const Message& request, BYTE type, std::vector<BYTE> data);

// Short-format type codes and the phone bus's type bytes.
inline constexpr BYTE kShortTypeCount = 14;
inline constexpr BYTE kNoTypeCode = 0xFF;
std::optional<BYTE> short_type_byte(BYTE code);
BYTE short_type_code(BYTE type_byte);  // kNoTypeCode when the byte has no code

// Readable form for test output and traces: "ext 1F 00>1D D2 [00 01] 00 03 ...".
std::string describe(const Message& m);

}  // namespace sim
