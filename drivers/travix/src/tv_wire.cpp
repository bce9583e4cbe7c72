/*
 * Builds the bytes of outgoing frames and buffers received ones. A frame is staged first, because
 * its trailer is computed from the staged bytes and a message id, which MessageIds can supply. The
 * ring works independently of both and counts wraps to tell full from empty when its indexes meet.
 */
#include "tv_wire.h"

#include <travix/tv_mmt.h>

namespace travix {

std::vector<BYTE> stage_frame(const BYTE* frame, bool ack) {
  const WORD body = static_cast<WORD>(frame[4] | frame[5] << 8);
  if (body > kTvMaxBody) return {};
  std::vector<BYTE> out;
  out.reserve(kSyncCount + 6 + body);
  out.insert(out.end(), kSyncCount, ack ? kSyncAck : kSyncNoAck);
  out.insert(out.end(), frame, frame + 6 + body);
  // The caller's length is low byte first: 05 00 leaves as 00 05.
  std::swap(out[kSyncCount + 4], out[kSyncCount + 5]);
  return out;
}

std::array<BYTE, 5> frame_trailer(const std::vector<BYTE>& staged, BYTE msg_id) {
  BYTE x = 0;
  for (std::size_t i = kSyncCount; i < staged.size(); ++i) x ^= staged[i];
  x ^= kTrailerMark;
  x ^= msg_id;
  const BYTE sync = staged.empty() ? kSyncNoAck : staged[0];
  return {kTrailerMark, msg_id, x, sync, sync};
}

std::array<BYTE, 4> one_byte_frame(BYTE what) {
  return {kSyncNoAck, what, kSyncNoAck, kSyncNoAck};
}

BYTE MessageIds::next(bool ack) {
  if (ack) {
    const BYTE id = ack_;
    ack_ = static_cast<BYTE>((ack_ + 1) & 0x7F);
    return id;
  }
  const BYTE id = no_ack_;
  no_ack_ = no_ack_ == 255 ? 128 : static_cast<BYTE>(no_ack_ + 1);
  return id;
}

bool RxRing::push(WORD entry) {
  if (full()) {
    // The newest entry sits just behind w_; with w_ at 0 this marks slot 4095.
    e_[(w_ + kSize - 1) % kSize] |= kOverrun;
    return false;
  }
  e_[w_] = entry;
  if (++w_ == kSize) {
    w_ = 0;
    ++wwrap_;
  }
  return true;
}

WORD RxRing::pop() {
  if (empty()) return 0;
  const WORD v = e_[r_];
  if (++r_ == kSize) {
    r_ = 0;
    ++rwrap_;
  }
  return v;
}

}  // namespace travix
