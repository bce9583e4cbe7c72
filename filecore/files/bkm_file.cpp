/*
 * Turns a Content into the bytes of a .bkm file and back. Encoding first has check refuse whatever
 * would not survive the one-byte counts and lengths, then appends the sections front to back.
 * Decoding starts at the end instead: the trailer gives the size of the part counts, these give
 * the number of part records, and a bounds-checked Reader walks the data in front of them. The
 * number of type-1 settings is stored nowhere, so decode tries two, one and none until read_tail
 * ends exactly at the counts.
 */
#include "files/bkm_file.h"

#include <numeric>

namespace rq::bkm {
namespace {

// Returns false so that a check can give its reason and leave in one statement; a null `why` drops
// the text.
bool refuse(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

bool check(const Content& c, std::string* why) {
  // encode cuts the IMEI at begin() + (L - 5) and end() - 5, which would lie before its start if
  // it were shorter than five characters.
  if (c.imei.size() < kImeiMin || c.imei.size() > kImeiMax)
    return refuse(why, "the IMEI must have 5 to 20 characters");
  for (const auto& messages : c.groups) {
    if (messages.size() > 255) return refuse(why, "more than 255 messages in a group");
    for (const auto& parts : messages) {
      // In the part counts a 0 closes the group, so a message without parts would be taken for
      // that mark.
      if (parts.empty() || parts.size() > 255) return refuse(why, "a message must have 1 to 255 parts");
      for (const Part& p : parts)
        if (p.length > kPartMax) return refuse(why, "a part longer than 109 bytes, which the phone does not take back");
    }
  }
  if (c.vas1.size() > 2) return refuse(why, "more than two type-1 VAS settings");
  for (const auto& v : c.vas1)
    if (v.first.size() > kVasSize || v.first.size() != v.second.size())
      return refuse(why, "a type-1 VAS setting of a wrong length");
  if (!c.vas0.empty()) {
    // Type-0 data carries no length of its own and is cut by that of the last type-1 setting, so
    // without one, or with another length, it could not be read back.
    if (c.vas1.empty()) return refuse(why, "type-0 VAS settings without a type-1 setting");
    const std::size_t length = c.vas1.back().first.size();
    for (const auto& v : c.vas0)
      if (v.first.size() != length || v.second.size() != length)
        return refuse(why, "a type-0 VAS setting whose length differs from the last type-1 one");
  }
  // Each of these counts is one byte in the trailer; 256 would be stored as 0.
  if (c.vas0.size() > 255 || c.tones.size() > 255 || c.topics.size() > 255)
    return refuse(why, "more than 255 VAS settings, tones or topics");
  return true;
}

// A cursor over the bytes from `at` up to `end`. A read takes all it asks for or fails without
// moving. The bytes are held by reference and must outlive the reader; a copy moves on its own,
// which lets decode retry from one position.
class Reader {
 public:
  Reader(const Bytes& b, std::size_t at, std::size_t end) : b_(b), at_(at), end_(end) {}
  bool take(std::size_t n, const BYTE** out) {
    // Compared by subtraction because at_ + n could wrap, while end_ - at_ cannot as long as the
    // reader starts no later than its end.
    if (n > end_ - at_) return false;
    *out = b_.data() + at_;
    at_ += n;
    return true;
  }
  bool byte(BYTE* out) {
    const BYTE* p;
    if (!take(1, &p)) return false;
    *out = *p;
    return true;
  }
  bool bytes(std::size_t n, Bytes* out) {
    const BYTE* p;
    if (!take(n, &p)) return false;
    out->assign(p, p + n);
    return true;
  }
  template <std::size_t N>
  bool array(std::array<BYTE, N>* out) {
    const BYTE* p;
    if (!take(N, &p)) return false;
    std::copy(p, p + N, out->begin());
    return true;
  }
  std::size_t at() const { return at_; }
  std::size_t left() const { return end_ - at_; }

 private:
  const Bytes& b_;
  std::size_t at_;
  std::size_t end_;
};

// The type-0 settings, tones and topics from `r` to its end, the type-0 data
// `length` bytes each; false unless they fill it exactly.
bool read_tail(Reader r, std::size_t length, bool have_length, BYTE vas0, BYTE tones, BYTE topics,
               Content& c) {
  if (vas0 != 0 && !have_length) return false;
  c.vas0.assign(vas0, {});
  for (auto& v : c.vas0)
    if (!r.bytes(length, &v.first) || !r.bytes(length, &v.second) || !r.array(&v.name)) return false;
  c.tones.assign(tones, {});
  for (auto& t : c.tones)
    if (!r.array(&t)) return false;
  c.topics.assign(topics, {});
  for (auto& t : c.topics)
    if (!r.array(&t.first) || !r.array(&t.second)) return false;
  // Bytes left over mean that the guessed number of type-1 settings was wrong, even though each
  // read succeeded.
  return r.left() == 0;
}

}  // namespace

std::optional<Bytes> encode(const Content& c, std::string* why) {
  if (!check(c, why)) return std::nullopt;
  const std::size_t L = c.imei.size();
  Bytes out;
  out.push_back(BYTE(L));
  // With 15 characters the first 10 go here and the last five into the trailer as three and two;
  // with 5 characters nothing is written here.
  out.insert(out.end(), c.imei.begin(), c.imei.begin() + (L - 5));
  for (const auto& messages : c.groups)
    for (const auto& parts : messages)
      for (const Part& p : parts) {
        out.push_back(p.count);
        out.push_back(p.length);
        // The whole 110-byte buffer is written whatever p.length says, which keeps each record at
        // 112 bytes.
        out.insert(out.end(), p.data.begin(), p.data.end());
      }
  for (const auto& v : c.vas1) {
    out.push_back(BYTE(v.first.size()));
    out.insert(out.end(), v.first.begin(), v.first.end());
    out.insert(out.end(), v.second.begin(), v.second.end());
  }
  for (const auto& v : c.vas0) {
    out.insert(out.end(), v.first.begin(), v.first.end());
    out.insert(out.end(), v.second.begin(), v.second.end());
    out.insert(out.end(), v.name.begin(), v.name.end());
  }
  for (const auto& t : c.tones) out.insert(out.end(), t.begin(), t.end());
  for (const auto& t : c.topics) {
    out.insert(out.end(), t.first.begin(), t.first.end());
    out.insert(out.end(), t.second.begin(), t.second.end());
  }
  // Two messages of 3 and 1 parts give the bytes 3, 1, 0; an empty group gives a single 0.
  for (const auto& messages : c.groups) {
    for (const auto& parts : messages) out.push_back(BYTE(parts.size()));
    out.push_back(0);  // the message that did not exist
  }
  // From here to the end 3 + 6 + 1 + 2 + 1 + 1 + 1 bytes are written. They must add up to
  // kTrailerSize in this order, since decode reads them at fixed offsets.
  out.insert(out.end(), c.imei.end() - 5, c.imei.end() - 2);
  for (const auto& messages : c.groups) out.push_back(BYTE(messages.size()));
  out.push_back(BYTE(c.vas0.size()));
  out.insert(out.end(), c.imei.end() - 2, c.imei.end());
  out.push_back(0);
  out.push_back(BYTE(c.tones.size()));
  out.push_back(BYTE(c.topics.size()));
  return out;
}

std::optional<Content> decode(const Bytes& file) {
  if (file.empty()) return std::nullopt;
  const std::size_t L = file[0];
  if (L < kImeiMin || L > kImeiMax) return std::nullopt;
  const std::size_t header = 1 + (L - 5);
  // Keeps the header and the trailer from overlapping, and so keeps counts_end - header below from
  // wrapping.
  if (file.size() < header + kTrailerSize) return std::nullopt;
  const BYTE* trailer = file.data() + file.size() - kTrailerSize;

  Content c;
  c.imei.assign(reinterpret_cast<const char*>(file.data() + 1), L - 5);
  c.imei.append(reinterpret_cast<const char*>(trailer), 3);
  c.imei.append(reinterpret_cast<const char*>(trailer + 10), 2);
  const BYTE* message_counts = trailer + 3;
  const BYTE vas0 = trailer[9], tones = trailer[13], topics = trailer[14];
  if (trailer[12] != 0) return std::nullopt;  // the IMEI's terminator

  std::size_t counts_size = 0;
  for (int g = 0; g < kGroups; ++g) counts_size += message_counts[g] + 1u;
  const std::size_t counts_end = file.size() - kTrailerSize;
  if (counts_size > counts_end - header) return std::nullopt;
  const std::size_t counts_at = counts_end - counts_size;

  // The part records, as many per message as its part count says.
  Reader r(file, header, counts_at);
  // `at` walks the counts while r walks the records before them. Each group uses up its message
  // count plus one byte, together exactly counts_size, so file[at] stays in front of the trailer.
  std::size_t at = counts_at;
  for (int g = 0; g < kGroups; ++g) {
    c.groups[g].resize(message_counts[g]);
    for (auto& parts : c.groups[g]) {
      // A message is stored only when its first part existed.
      if (file[at] == 0) return std::nullopt;
      parts.resize(file[at++]);
      for (Part& p : parts) {
        if (!r.byte(&p.count) || !r.byte(&p.length) || !r.array(&p.data)) return std::nullopt;
        if (p.length > kPartMax) return std::nullopt;
      }
    }
    if (file[at++] != 0) return std::nullopt;  // the group's closing 0
  }

  // Two type-1 settings is what is usual; a phone with fewer stores fewer.
  for (int type1 = 2; type1 >= 0; --type1) {
    // Each attempt works on copies, so a failed one leaves r and c as they were. Example: 7 bytes
    // left, holding one setting of length 3, with no type-0 settings, tones or topics. Two
    // settings fail for want of a second length byte; one setting uses 1 + 3 + 3 bytes and fits.
    // Where more than one number would fit, the larger wins.
    Reader v = r;
    Content tried = c;
    tried.vas1.resize(type1);
    bool ok = true;
    for (auto& s : tried.vas1) {
      BYTE length = 0;
      ok = v.byte(&length) && length <= kVasSize && v.bytes(length, &s.first) && v.bytes(length, &s.second);
      if (!ok) break;
    }
    if (!ok) continue;
    const std::size_t length = tried.vas1.empty() ? 0 : tried.vas1.back().first.size();
    if (read_tail(v, length, !tried.vas1.empty(), vas0, tones, topics, tried)) return tried;
  }
  return std::nullopt;
}

}  // namespace rq::bkm
