// The phone-bus wire format: frames the driver builds and the rules by which
// a received frame is complete. The checksum (XOR of every byte before it)
// is added on the wire.
#pragma once

#include <plat/types.h>

#include <vector>

namespace zbus {

using Frame = std::vector<BYTE>;

inline constexpr BYTE kExtendedMark = 0x1F;
inline constexpr BYTE kBroadcast = 0xFF;
inline constexpr BYTE kAckLength = 0x7F;        // short length byte / extended type of an ACK
inline constexpr BYTE kRegAnswerLength = 0x7E;  // short length byte of a registration answer
inline constexpr int kMaxReceived = 130;        // a received frame this long is dropped

BYTE xor_of(const BYTE* p, int n);

// A short frame's data length: its length byte without bit 7.
inline int short_length(BYTE length_byte) { return length_byte & 0x7F; }

// The ACK of a received frame (without sequence-number checksum, which the
// wire adds): short [source, destination, 0x7F, seq] (first byte 0 when the
// frame's length byte has bit 7), extended [0x1F, source, destination, 0x7F, seq].
Frame ack_for(const BYTE* frame, int count, bool extended);

// The PC's registration frames, without checksum.
Frame short_registration_request(BYTE registration_unit, BYTE seq);
Frame extended_registration_answer(BYTE own_unit, BYTE seq);

// A caller's frame staged for queueing (without sequence number), or empty
// when it does not fit a transmit buffer. Short: caller's address, length,
// type, data; extended: the 6-byte header (length low byte first) and body.
Frame stage_short(const BYTE* frame, BYTE destination, BYTE unit);
Frame stage_extended(const BYTE* frame, BYTE unit);

// True when `count` bytes with XOR 0 make a complete frame of the given format.
bool frame_complete(const BYTE* f, int count, bool extended);

inline constexpr int kMaxExtendedBody = 1021;

}  // namespace zbus
