// The message buffer, the header builder and the one exchange every
// request builder makes.
#include "msg/rq_msg.h"

#include <rpab34/main.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

RQ_MSG_BUFFER rq_msg_buffer{};

void rq_msg_header_create(BYTE receiver, BYTE type_code, WORD n) {
  RQ_KTX_MESSAGE& req = rq_msg_buffer.request;
  RQ_KTX_MESSAGE& rep = rq_msg_buffer.reply;
  std::memset(&req, 0, sizeof req);
  std::memset(&rep, 0, sizeof rep);
  req.send_mode = 0;
  req.unit_code = receiver;
  req.type_code = type_code;
  if (type_code == RQ_TYPE_TEST) {
    req.data[0] = receiver;
    req.data[1] = 4;
    req.length = static_cast<WORD>(n + 2);
    rep.type_code = RQ_TYPE_TEST_REPLY;
  } else {
    req.length = n;
    rep.type_code = RQ_TYPE_PARAM_REPLY;
  }
}

std::size_t RqReply::text(std::size_t offset, char* out, std::size_t size) const {
  std::size_t k = offset;
  std::size_t n = 0;
  for (; has(k) && b(k) != 0; ++k)
    if (out && n + 1 < size) out[n++] = static_cast<char>(b(k));
  if (out && size) out[n] = 0;
  return has(k) ? k + 1 : k;
}

std::size_t RqReply::text_length(std::size_t offset) const {
  std::size_t n = 0;
  while (has(offset + n) && b(offset + n) != 0) ++n;
  return n;
}

namespace rqmsg {

namespace {

std::function<bool()> stop_check;
bool stopped = false;

WORD io(RQ_KTX_MATCH_FUNC match, WORD timeout, std::size_t need) {
  // Once stopped, every later request of the transfer stays unsent too.
  if (stop_check && (stopped || stop_check())) {
    stopped = true;
    return RQ_KTX_NO_MESSAGE;
  }
  const WORD result = _KTX_MSG_IO(rq_msg_buffer.connection.index, &rq_msg_buffer.request, &rq_msg_buffer.reply,
                                  match, timeout) & 0xFF;
  if (result != RQ_KTX_OK) return result;
  // A reply too short for what the caller reads would leave it reading the
  // bytes of an earlier reply.
  return reply().has(0, need) ? WORD(RQ_KTX_OK) : WORD(RQ_KTX_WRONG_RESPONSE);
}

}  // namespace

namespace {
void write_test(BYTE receiver, BYTE sub, const Bytes& params) {
  rq_msg_header_create(receiver, RQ_TYPE_TEST, static_cast<WORD>(params.size() + 1));
  RQ_KTX_MESSAGE& req = rq_msg_buffer.request;
  req.data[2] = sub;
  std::copy(params.begin(), params.end(), req.data + 3);
  rq_msg_buffer.reply.data[2] = sub;
}
}  // namespace

WORD test_echo17(BYTE receiver, BYTE sub, const Bytes& params, BYTE echo17, std::size_t need) {
  if (params.size() + 3 > kRqMaxData) return RQ_KTX_TOO_LONG;
  write_test(receiver, sub, params);
  rq_msg_buffer.reply.data[3] = echo17;
  return io(_KTX_MSG_TYPE_DATA_34_CHECK, RQ_TIMEOUT, need);
}

WORD test(BYTE receiver, BYTE sub, const Bytes& params, std::size_t need, WORD timeout) {
  if (params.size() + 3 > kRqMaxData) return RQ_KTX_TOO_LONG;
  write_test(receiver, sub, params);
  return io(_KTX_MSG_TYPE_DATA_3_CHECK, timeout, need);
}

WORD param(BYTE id, BYTE s1, BYTE s2, const Bytes& params, std::size_t need) {
  if (params.size() + 3 > kRqMaxData) return RQ_KTX_TOO_LONG;
  rq_msg_header_create(RQ_MCU, RQ_TYPE_PARAM, static_cast<WORD>(params.size() + 3));
  RQ_KTX_MESSAGE& req = rq_msg_buffer.request;
  req.data[0] = id;
  req.data[1] = s1;
  req.data[2] = s2;
  std::copy(params.begin(), params.end(), req.data + 3);
  rq_msg_buffer.reply.data[0] = id;
  return io(_KTX_MSG_TYPE_DATA_1_CHECK, RQ_TIMEOUT, need);
}

RqReply reply() { return RqReply(rq_msg_buffer.reply); }

WORD next(std::size_t need, WORD timeout) {
  const WORD result =
      _KTX_MSG_WAIT(rq_msg_buffer.connection.index, &rq_msg_buffer.reply, _KTX_MSG_TYPE_DATA_3_CHECK, timeout) & 0xFF;
  if (result != RQ_KTX_OK) return result;
  return reply().has(0, need) ? WORD(RQ_KTX_OK) : WORD(RQ_KTX_WRONG_RESPONSE);
}

std::size_t length_of(LPCSTR text) { return text ? std::strlen(text) : 0; }

void put_text0(Bytes& b, LPCSTR text) {
  for (std::size_t i = 0, n = length_of(text); i < n; ++i) b.push_back(static_cast<BYTE>(text[i]));
  b.push_back(0);
}

void put16(Bytes& b, WORD v) {
  b.push_back(static_cast<BYTE>(v >> 8));
  b.push_back(static_cast<BYTE>(v));
}

}  // namespace rqmsg

inline namespace fncore_cb2 {

void PCISETSTOPCHECK(std::function<bool()> check) {
  rqmsg::stop_check = std::move(check);
  rqmsg::stopped = false;
}

bool PCISTOPPED() { return rqmsg::stopped; }

}  // inline namespace fncore_cb2

WORD rq_pci_reply_status_convert(BYTE status) {
  switch (status) {
    case 0: return 0;
    case 2: return 305;
    case 7: return 302;
    case 8: return 303;
    default: return 53;
  }
}
