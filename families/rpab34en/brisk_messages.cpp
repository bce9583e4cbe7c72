/*
 * Copies messages, VAS settings, ringing tones and topics between a phone and a bkm::Content, one
 * entry at a time. The network object's public buffers carry most of the data: reading calls the
 * phone and then copies the buffers out, writing fills the buffers and then calls. Reading a list
 * ends at the first entry that the phone says does not exist. Both directions stop at the first
 * failure and undo nothing, so the content or the phone may be left partly filled.
 */
#include "brisk_messages.h"

#include <algorithm>
#include <cstring>

namespace rpab34en::brisk {
namespace {

namespace bkm = rq::bkm;

// The file's limits are the object's buffers.
static_assert(sizeof(C_RQPCINETWORK::m_abOtaPart) == bkm::kPartSize);
static_assert(sizeof(C_RQPCINETWORK::m_abVasFirst) == bkm::kVasSize);
static_assert(sizeof(C_RQPCINETWORK::m_abVasSecond) == bkm::kVasSize);
// Strictly larger, unlike the raw buffers above, to leave room for the NUL after a text of full
// length.
static_assert(sizeof(C_RQPCINETWORK::m_szVasName) > bkm::kNameSize);
static_assert(sizeof(C_RQPCINETWORK::m_szImei) > bkm::kImeiMax);

// Indexes the phone counts in a byte: 0 to 255.
constexpr int kIndexes = 256;

// A topic text as the file keeps it: at most 20 characters, NUL-padded.
std::array<BYTE, bkm::kTopicSize> topic_field(const char* text) {
  // Zeroed first, so the rest of a short text is NUL. A text of full length fills the field and
  // has no NUL at all.
  std::array<BYTE, bkm::kTopicSize> field{};
  const std::size_t n = strnlen(text, field.size());
  std::copy_n(reinterpret_cast<const BYTE*>(text), n, field.begin());
  return field;
}

// The file's text back into one of the object's: at most 20 characters.
template <std::size_t N>
void topic_text(char (&text)[N], const std::array<BYTE, bkm::kTopicSize>& field) {
  // The NUL goes to index 20 when the field is full, so the target needs at least 21 characters.
  static_assert(N > bkm::kTopicSize);
  const std::size_t n = strnlen(reinterpret_cast<const char*>(field.data()), field.size());
  std::memcpy(text, field.data(), n);
  text[n] = '\0';
}

bool empty(const std::array<BYTE, bkm::kTopicSize>& field) { return field[0] == 0; }

Outcome read_messages(C_RQPCINETWORK& network, bkm::Content& content) {
  for (int g = 0; g < bkm::kGroups; ++g) {
    auto& messages = content.groups[g];
    messages.clear();
    // An int, because a BYTE would wrap from 255 to 0 and never reach 256. The cast at the call is
    // exact for this range.
    for (int m = 0; m < kIndexes; ++m) {
      std::vector<bkm::Part> parts;
      // The first part tells how many there are; each part may say again.
      int count = 255;
      // Parts count from 1. If part 1 reports 3, parts 2 and 3 follow and the loop ends. The 255
      // only lets the first pass run.
      for (int p = 1; p <= count; ++p) {
        BYTE exists = 0, reported = 0, length = 0;
        if (!network.GETOTADATAFROMPHONE(BYTE(g), BYTE(m), BYTE(p), &exists, &reported, &length))
          return Outcome::kPhoneFailed;
        if (!exists) break;
        bkm::Part part;
        part.count = reported;
        part.length = length;
        // Takes the whole buffer whatever the length, so bytes past part.length are whatever the
        // buffer held.
        std::copy_n(network.m_abOtaPart, part.data.size(), part.data.begin());
        parts.push_back(part);
        count = reported;
      }
      // A message whose first part is missing ends the group.
      if (parts.empty()) break;
      messages.push_back(std::move(parts));
    }
  }
  return Outcome::kDone;
}

Outcome read_vas(C_RQPCINETWORK& network, bkm::Content& content) {
  content.vas1.clear();
  // The first type has at most two entries, so a BYTE can count them without wrapping.
  for (BYTE index = 0; index < 2; ++index) {
    BYTE exists = 0, length = 0;
    if (!network.GETVASSETTINGFROMPHONE(1, index, &exists, &length)) return Outcome::kPhoneFailed;
    if (!exists) break;
    content.vas1.push_back({bkm::Bytes(network.m_abVasFirst, network.m_abVasFirst + length),
                            bkm::Bytes(network.m_abVasSecond, network.m_abVasSecond + length)});
  }
  content.vas0.clear();
  for (int index = 0; index < kIndexes; ++index) {
    BYTE exists = 0, length = 0;
    if (!network.GETVASSETTINGFROMPHONE(0, BYTE(index), &exists, &length)) return Outcome::kPhoneFailed;
    if (!exists) break;
    bkm::VasType0 v{bkm::Bytes(network.m_abVasFirst, network.m_abVasFirst + length),
                    bkm::Bytes(network.m_abVasSecond, network.m_abVasSecond + length), {}};
    std::copy_n(reinterpret_cast<const BYTE*>(network.m_szVasName), v.name.size(), v.name.begin());
    content.vas0.push_back(std::move(v));
  }
  return Outcome::kDone;
}

Outcome read_tones_and_topics(C_RQPCINETWORK& network, bkm::Content& content) {
  content.tones.clear();
  for (int index = 0; index < kIndexes; ++index) {
    BYTE exists = 0;
    std::array<BYTE, 3> tone{};
    if (!network.GETSCMRINGINGTONEFROMPHONE(BYTE(index), &exists, tone.data())) return Outcome::kPhoneFailed;
    if (!exists) break;
    content.tones.push_back(tone);
  }
  content.topics.clear();
  for (int index = 0; index < kIndexes; ++index) {
    BYTE exists = 0;
    if (!network.GETCBTOPICFROMPHONE(BYTE(index), &exists)) return Outcome::kPhoneFailed;
    if (!exists) break;
    content.topics.push_back({topic_field(network.m_szTopicFirst), topic_field(network.m_szTopicSecond)});
  }
  return Outcome::kDone;
}

// A write's outcome from its call and the phone's answer.
Outcome sent(BOOL ok, BYTE result) {
  if (!ok) return Outcome::kPhoneFailed;
  // Any answer but 1 is a refusal, which is kept apart from a call that did not get through.
  return result == 1 ? Outcome::kDone : Outcome::kPhoneRefused;
}

Outcome send_vas(C_RQPCINETWORK& network, BYTE type, BYTE index, const bkm::Bytes& first, const bkm::Bytes& second) {
  // The file's lengths were checked against these buffers when it was read.
  std::copy(first.begin(), first.end(), network.m_abVasFirst);
  std::copy(second.begin(), second.end(), network.m_abVasSecond);
  BYTE result = 0;
  // One length goes out for both buffers, so first and second must be equally long, as read_vas
  // makes them.
  const BOOL ok = network.SETVASSETTINGTOPHONE(type, BYTE(first.size()), index, &result);
  return sent(ok, result);
}

}  // namespace

Outcome read_from_phone(C_RQPCINETWORK& network, bkm::Content& content) {
  // The steps share one signature and run in this order. A failure in a later one leaves the lists
  // already read in the content.
  for (auto step : {read_messages, read_vas, read_tones_and_topics})
    if (const Outcome o = step(network, content); o != Outcome::kDone) return o;
  return Outcome::kDone;
}

// Sends only what the content holds and never asks the phone to remove an entry, so entries beyond
// the end of a list are not touched here.
Outcome write_to_phone(C_RQPCINETWORK& network, const bkm::Content& content) {
  for (int g = 0; g < bkm::kGroups; ++g) {
    const auto& messages = content.groups[g];
    for (std::size_t m = 0; m < messages.size(); ++m)
      for (std::size_t p = 0; p < messages[m].size(); ++p) {
        const bkm::Part& part = messages[m][p];
        std::copy(part.data.begin(), part.data.end(), network.m_abOtaPart);
        BYTE result = 0;
        const BOOL ok =
            network.SETOTADATATOPHONE(BYTE(g), BYTE(m), BYTE(p + 1), part.count, part.length, &result);
        if (const Outcome o = sent(ok, result); o != Outcome::kDone) return o;
      }
  }
  network.m_szVasName[0] = '\0';  // the first type has no name
  for (std::size_t i = 0; i < content.vas1.size(); ++i)
    if (const Outcome o = send_vas(network, 1, BYTE(i), content.vas1[i].first, content.vas1[i].second);
        o != Outcome::kDone)
      return o;
  for (std::size_t i = 0; i < content.vas0.size(); ++i) {
    const bkm::VasType0& v = content.vas0[i];
    std::memcpy(network.m_szVasName, v.name.data(), v.name.size());
    network.m_szVasName[v.name.size()] = '\0';
    // A refused setting is a failure like any other entry's.
    if (const Outcome o = send_vas(network, 0, BYTE(i), v.first, v.second); o != Outcome::kDone) return o;
  }
  for (std::size_t i = 0; i < content.tones.size(); ++i) {
    BYTE result = 0;
    const BOOL ok = network.SETSCMRINGINGTONETOPHONE(BYTE(i), content.tones[i].data(), &result);
    if (const Outcome o = sent(ok, result); o != Outcome::kDone) return o;
  }
  for (std::size_t i = 0; i < content.topics.size(); ++i) {
    const bkm::Topic& t = content.topics[i];
    // A topic with both texts empty ends the list: nothing after it is sent, even if a later topic
    // has text.
    if (empty(t.first) && empty(t.second)) break;
    topic_text(network.m_szTopicFirst, t.first);
    topic_text(network.m_szTopicSecond, t.second);
    BYTE result = 0;
    const BOOL ok = network.SETCBTOPICTOPHONE(BYTE(i), &result);
    if (const Outcome o = sent(ok, result); o != Outcome::kDone) return o;
  }
  return Outcome::kDone;
}

}  // namespace rpab34en::brisk
