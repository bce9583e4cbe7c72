// SIM requests (command 114, matched on the command byte and the sub-code;
// r[2] is the SIM operation's status) and the SIM-lock read (command 138).
// None of them stores an exchange text.
#include "msg/exchange.h"

#include <algorithm>

using namespace kp31x;

namespace {
WORD sim_io(const char* name, const Req& q, std::size_t need) {
  return loc_io(Loc{name, 1, kSub}, q, need);
}
Req sim_req(BYTE sub) {
  Req q;
  q.u8(114).u8(sub);
  return q;
}
// The sub-codes whose reply is r[1], r[2].
WORD r1_r2(const char* name, const Req& q, BYTE* r1, BYTE* r2) {
  if (WORD rc = sim_io(name, q, 3)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  return KTX_OK;
}
WORD status_only(const char* name, const Req& q, BYTE* status) {
  if (WORD rc = sim_io(name, q, 3)) return rc;
  put(status, Rep().u8(2));
  return KTX_OK;
}
WORD id_read(const char* name, BYTE sub, BYTE* status, BYTE* length, BYTE* buffer, WORD size) {
  if (WORD rc = sim_io(name, sim_req(sub), 3)) return rc;
  const Rep r;
  put(status, r.u8(2));
  if (r.u8(2) == 1) {
    put(length, r.u8(3));
    r.copy(4, buffer, std::min<unsigned>(size, r.u8(3)));
  }
  return KTX_OK;
}
}  // namespace

WORD msg_sim_access_set(BYTE access, BYTE* status) {
  return status_only("msg_sim_access_set", sim_req(29).u8(access), status);
}

WORD msg_sim_req_17(BYTE* status, DWORD* value) {
  if (WORD rc = sim_io("msg_sim_req_17", sim_req(17), 6)) return rc;
  const Rep r;
  put(status, r.u8(2));
  put(value, r.u24(3));
  return KTX_OK;
}

WORD msg_sim_req_9(DWORD value, BYTE* status) {
  return status_only("msg_sim_req_9", sim_req(9).u24(value), status);
}

WORD msg_sim_req_18(BYTE selector, BYTE* r2, BYTE* r3, DWORD* value) {
  if (WORD rc = sim_io("msg_sim_req_18", sim_req(18).u8(selector), 7)) return rc;
  const Rep r;
  put(r2, r.u8(2));
  put(r3, r.u8(3));
  put(value, r.u24(4));
  return KTX_OK;
}

WORD msg_sim_req_8(BYTE mode, DWORD value, BYTE* r2, BYTE* r3) {
  if (WORD rc = sim_io("msg_sim_req_8", sim_req(8).u8(mode).u8(0).u24(value), 4)) return rc;
  const Rep r;
  if (mode != 0) put(r2, r.u8(2));
  put(r3, r.u8(3));
  return KTX_OK;
}

WORD msg_sim_req_10(DWORD value24, WORD value16, BYTE byte, BYTE* status) {
  return status_only("msg_sim_req_10",
                     sim_req(10).u8(0).u24(value24).u8(0).u16(value16).u8(byte), status);
}

WORD msg_sim_card_type_read(BYTE* status, BYTE* a, BYTE* b, BYTE* c, BYTE* d) {
  const char* name = "msg_sim_card_type_read";
  if (WORD rc = sim_io(name, sim_req(19), 3)) return rc;
  const Rep r;
  put(status, r.u8(2));
  if (r.u8(2) == 1) {
    if (!r.has(7)) return short_reply(name);
    put(a, r.u8(3));
    put(b, r.u8(4));
    put(c, r.u8(5));
    put(d, r.u8(6));
  }
  return KTX_OK;
}

WORD msg_sim_req_20(BYTE* area4) {
  if (WORD rc = sim_io("msg_sim_req_20", sim_req(20), 6)) return rc;
  Rep().copy(2, area4, 4);
  return KTX_OK;
}

WORD msg_sim_req_21(BYTE* status, BYTE* buffer, WORD count) {
  if (WORD rc = sim_io("msg_sim_req_21", sim_req(21), 3)) return rc;
  const Rep r;
  put(status, r.u8(2));
  r.copy(3, buffer, count);
  return KTX_OK;
}

WORD msg_sim_req_22(BYTE* status, BYTE* byte) {
  if (WORD rc = sim_io("msg_sim_req_22", sim_req(22), 4)) return rc;
  const Rep r;
  put(status, r.u8(2));
  put(byte, r.u8(3));
  return KTX_OK;
}

WORD msg_sim_req_25(BYTE* status, DWORD* value24, WORD* value16, BYTE* byte) {
  const char* name = "msg_sim_req_25";
  if (WORD rc = sim_io(name, sim_req(25), 3)) return rc;
  const Rep r;
  put(status, r.u8(2));
  if (r.u8(2) == 1) {
    if (!r.has(10)) return short_reply(name);
    put(value24, r.u24(3));
    put(value16, r.u16(7));
    put(byte, r.u8(9));
  }
  return KTX_OK;
}

WORD msg_sim_req_26(BYTE* byte) {
  if (WORD rc = sim_io("msg_sim_req_26", sim_req(26), 3)) return rc;
  put(byte, Rep().u8(2));
  return KTX_OK;
}

WORD msg_sim_imsi_read(BYTE* status, BYTE* length, BYTE* buffer, WORD size) {
  return id_read("msg_sim_imsi_read", 27, status, length, buffer, size);
}

WORD msg_sim_id_read(BYTE* status, BYTE* length, BYTE* buffer, WORD size) {
  return id_read("msg_sim_id_read", 28, status, length, buffer, size);
}

WORD msg_sim_data_read(BYTE selector, BYTE* area11) {
  if (WORD rc = sim_io("msg_sim_data_read", sim_req(30).u8(selector), 13)) return rc;
  Rep().copy(2, area11, 11);
  return KTX_OK;
}

WORD msg_sim_code_req(BYTE sub_code, BYTE* r1, BYTE* r2) {
  return r1_r2("msg_sim_code_req", sim_req(sub_code), r1, r2);
}

WORD msg_sim_state_req(BYTE sub_code, BYTE* r1, BYTE* r2, BYTE* r3) {
  if (WORD rc = sim_io("msg_sim_state_req", sim_req(sub_code), 4)) return rc;
  const Rep r;
  put(r1, r.u8(1));
  put(r2, r.u8(2));
  put(r3, r.u8(3));
  return KTX_OK;
}

WORD msg_sim_text_req_a(BYTE sub_code, const char* text, BYTE* r1, BYTE* r2) {
  return r1_r2("msg_sim_text_req_a", sim_req(sub_code).text0(text), r1, r2);
}

WORD msg_sim_text_req_b(BYTE sub_code, const char* text, BYTE* r1, BYTE* r2) {
  return r1_r2("msg_sim_text_req_b", sim_req(sub_code).text0(text), r1, r2);
}

WORD msg_sim_two_texts_req(BYTE sub_code, const char* text1, const char* text2, BYTE* r1,
                           BYTE* r2) {
  return r1_r2("msg_sim_two_texts_req", sim_req(sub_code).text0(text1).text0(text2), r1, r2);
}

WORD msg_loc_sim_lock_read(BYTE selector, BYTE* bytes6, BYTE* area8, WORD* w1, WORD* w2,
                           BYTE* bytes5) {
  Req q;
  q.u8(138).u8(selector);
  if (WORD rc = loc_io(Loc{"msg_loc_sim_lock_read", 1, 0}, q, 24)) return rc;
  const Rep r;
  r.copy(1, bytes6, 6);
  r.copy(7, area8, 8);
  put(w1, r.u16(15));
  put(w2, r.u16(17));
  r.copy(19, bytes5, 5);
  return KTX_OK;
}
