// The Brisk Messages file (.bkm): a phone's over-the-air messages, VAS
// settings, the ringing tones of its short code memory entries and its cell
// broadcast topics, with the phone's IMEI so that a file goes back only to
// the phone it came from.
//
// Layout, all bytes (L = the IMEI's length):
//   L, the IMEI without its last five characters;
//   the OTA part records, 112 bytes each: the part count the phone reported,
//     the length, the 110-byte part buffer; group 0..5, message 0.., part 1..;
//   at most two type-1 VAS settings: length, first data, second data;
//   the type-0 VAS settings: first data, second data (with the length of the
//     last type-1 setting; they have none of their own), the 20-byte name;
//   the ringing tones, three bytes each; the topics, 20 + 20 bytes each;
//   the part counts: for each group, one byte per message and a closing 0;
//   a 15-byte trailer: IMEI characters L-5..L-3, the six message counts, the
//     type-0 count, IMEI characters L-2, L-1 and a 0, the tone count, the
//     topic count.
// The trailer and the part counts are found from the end of the file.
#pragma once

#include <plat/types.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace rq::bkm {

inline constexpr int kGroups = 6;
inline constexpr std::size_t kPartSize = 110;
// The longest part the phone takes back: its write sends one byte past the
// part's data, and the 110-byte buffer must hold it.
inline constexpr std::size_t kPartMax = kPartSize - 1;
inline constexpr std::size_t kVasSize = 110;  // the control object's VAS buffers
inline constexpr std::size_t kNameSize = 20;
inline constexpr std::size_t kTopicSize = 20;
inline constexpr std::size_t kImeiMin = 5;
inline constexpr std::size_t kImeiMax = 20;  // the control object's IMEI text
inline constexpr std::size_t kTrailerSize = 15;

using Bytes = std::vector<BYTE>;

struct Part {
  BYTE count = 0;   // the part count the phone reported with it
  BYTE length = 0;  // at most kPartMax
  std::array<BYTE, kPartSize> data{};
};
struct VasType1 {
  Bytes first, second;  // `length` bytes each
};
struct VasType0 {
  Bytes first, second;  // the length of the last type-1 setting
  std::array<BYTE, kNameSize> name{};
};
struct Topic {
  std::array<BYTE, kTopicSize> first{}, second{};
};

struct Content {
  std::string imei;
  // For each group its messages, for each message its parts.
  std::array<std::vector<std::vector<Part>>, kGroups> groups;
  std::vector<VasType1> vas1;  // at most two
  std::vector<VasType0> vas0;
  std::vector<std::array<BYTE, 3>> tones;
  std::vector<Topic> topics;
};

// The file, or nothing (with the reason) when the content cannot be stored
// so that it reads back the same: an IMEI of fewer than 5 or more than 20
// characters, more than 255 messages, tones or topics, a part longer than
// 109 bytes (the phone could never take it back), more than two type-1 settings, or type-0 settings whose data
// differ in length from the last type-1 setting (or with none before them).
std::optional<Bytes> encode(const Content& content, std::string* why = nullptr);

// The content of a file, or nothing when any length or position in it does
// not fit the file, or a part is longer than the phone takes. The type-1 settings are as many (two, one or none) as
// make the sections end exactly where the part counts begin.
std::optional<Content> decode(const Bytes& file);

}  // namespace rq::bkm
