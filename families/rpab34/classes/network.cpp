// The network settings class: the network search settings, the operator,
// and the message settings a technician saves and restores (over-the-air
// parts, VAS settings, ringing tones of the short code memory, cell
// broadcast topics).
#include <rpab34/settings.h>

#include "classes/classes.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/items.h"

#include <fncore/state.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace fncore::pci;
using rqcls::data;

namespace {

WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }

// The network search control: the phone's letters 'a' to 'd' are 260 to 263.
constexpr WORD kControlFirst = 260;
constexpr BYTE kControlLetters = 4;
// The phone keeps the codes as three and two BCD digits.
constexpr int kCountryMax = 999, kNetworkMax = 99;

bool digits_only(const char* text) {
  for (const char* p = text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// A message reply echoes the selectors of its request in its first bytes.
bool echoes(const BYTE* head, std::initializer_list<BYTE> selectors) {
  std::size_t i = 0;
  for (BYTE s : selectors)
    if (head[i++] != s) return false;
  return true;
}

// The counts the phone keeps (sub-command 152): entries of the short code
// memory first, then the number of cell broadcast topics and the lengths of
// a topic's two texts.
struct Counts {
  BYTE bytes[7] = {};
  BYTE topic_first_length() const { return bytes[2]; }
  BYTE topic_second_length() const { return bytes[3]; }
};

}  // namespace

inline namespace fncore_cb2 {

C_RQPCINETWORK::C_RQPCINETWORK() = default;
C_RQPCINETWORK::~C_RQPCINETWORK() = default;

WORD C_RQPCINETWORK::GETOPERATORNAMEMAXLEN() {
  const RQ_PHONE_DATA* d = data();
  return d && d->variant == ' ' ? 8 : 10;
}

bool C_RQPCINETWORK::messages_allowed() {
  const RQ_PHONE_DATA* d = data();
  return rqcls::policy().network_messages && d && rqcls::extended_range(*d);
}

BOOL C_RQPCINETWORK::GETDATAFROMPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  rqcls::ReadSteps steps;
  BYTE search[3] = {};
  WORD s = pci(rq_msg_loc_network_read(search));
  if (s == kOk) {
    m_nMinTime = search[0];
    m_nMaxTime = search[1];
    if (search[2] >= 'a' && search[2] < 'a' + kControlLetters) m_nControl = WORD(kControlFirst + search[2] - 'a');
    else s = kInvalidData;
  }
  if (!steps.next(s)) return SETSTATUS(steps.result());

  WORD country = 0, network = 0;
  char name[32] = {};
  s = rq_pci_operator_read(0, &country, &network, name, sizeof name);
  if (s == kOk) {
    std::snprintf(m_szCountryCode, sizeof m_szCountryCode, "%d", int(country % 1000));
    std::snprintf(m_szNetworkCode, sizeof m_szNetworkCode, "%d", int(network % 100));
    fncore::copy_out(m_szOperatorName, std::size_t(GETOPERATORNAMEMAXLEN()) + 1, name);
  } else {
    m_szCountryCode[0] = m_szNetworkCode[0] = m_szOperatorName[0] = 0;
  }
  if (!steps.next(s)) return SETSTATUS(steps.result());

  if (rqcls::policy().network_messages && rqcls::extended_range(*data())) steps.next(GETIMEIFROMPHONE() ? 0 : m_nStatus);
  return SETSTATUS(steps.result());
}

BOOL C_RQPCINETWORK::SETDATATOPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  // Everything is checked before anything is written.
  m_szCountryCode[sizeof m_szCountryCode - 1] = m_szNetworkCode[sizeof m_szNetworkCode - 1] = 0;
  m_szOperatorName[sizeof m_szOperatorName - 1] = 0;
  if (m_nControl < kControlFirst || m_nControl >= kControlFirst + kControlLetters || m_nMinTime > 255 ||
      m_nMaxTime > 255)
    return SETSTATUS(kInvalidParameter);
  if (!*m_szCountryCode || !*m_szNetworkCode || !digits_only(m_szCountryCode) || !digits_only(m_szNetworkCode))
    return SETSTATUS(kInvalidParameter);
  if (std::strlen(m_szOperatorName) > GETOPERATORNAMEMAXLEN()) return SETSTATUS(kInvalidParameter);
  const int country = std::atoi(m_szCountryCode), network = std::atoi(m_szNetworkCode);
  if (country > kCountryMax || network > kNetworkMax) return SETSTATUS(kInvalidParameter);
  const BYTE search[4] = {BYTE(m_nMinTime), BYTE(m_nMaxTime), BYTE('a' + (m_nControl - kControlFirst)), 0};
  if (!SETSTATUS(pci(rq_msg_loc_network_write(search)))) return FALSE;
  return SETSTATUS(rq_pci_operator_name_write(WORD(country), WORD(network), m_szOperatorName));
}

BOOL C_RQPCINETWORK::GETIMEIFROMPHONE() {
  char imei[sizeof m_szImei] = {};
  BYTE flag = 0;
  if (!SETSTATUS(pci(rq_msg_loc_serial_number_read(imei, sizeof imei, &flag)))) return FALSE;
  if (flag != 1) return SETSTATUS(kInvalidData);
  fncore::copy_out(m_szImei, sizeof m_szImei, imei);
  return TRUE;
}

BOOL C_RQPCINETWORK::GETOTADATAFROMPHONE(BYTE group, BYTE message, BYTE part, BYTE* exists, BYTE* parts,
                                          BYTE* length) {
  if (!messages_allowed()) return SETSTATUS(kInvalidParameter);
  const BYTE request[3] = {group, message, part};
  BYTE head[6] = {};
  BYTE buffer[110] = {};
  if (!SETSTATUS(pci(rq_msg_loc_ota_read(request, head, buffer)))) return FALSE;
  if (!echoes(head, {group, message, part})) return SETSTATUS(kWrongResponse);
  if (exists) *exists = head[3];
  if (parts) *parts = head[4];
  if (length) *length = head[5];
  std::memcpy(m_abOtaPart, buffer, sizeof m_abOtaPart);
  return TRUE;
}

BOOL C_RQPCINETWORK::SETOTADATATOPHONE(BYTE group, BYTE message, BYTE part, BYTE parts, BYTE length, BYTE* result) {
  if (!messages_allowed()) return SETSTATUS(kInvalidParameter);
  if (length >= sizeof m_abOtaPart) return SETSTATUS(kInvalidParameter);
  const BYTE request[4] = {group, message, part, parts};
  BYTE head[4] = {};
  if (!SETSTATUS(pci(rq_msg_loc_ota_write(request, length, m_abOtaPart, head)))) return FALSE;
  if (!echoes(head, {group, message, part})) return SETSTATUS(kWrongResponse);
  if (result) *result = head[3];
  return TRUE;
}

BOOL C_RQPCINETWORK::GETVASSETTINGFROMPHONE(BYTE type, BYTE index, BYTE* exists, BYTE* length) {
  if (!messages_allowed()) return SETSTATUS(kInvalidParameter);
  BYTE head[4] = {};
  BYTE first[sizeof m_abVasFirst] = {}, second[sizeof m_abVasSecond] = {};
  char name[sizeof m_szVasName] = {};
  if (!SETSTATUS(pci(rq_msg_loc_vas_read(type, index, head, first, second, sizeof first, name, sizeof name))))
    return FALSE;
  if (!echoes(head, {type, index})) return SETSTATUS(kWrongResponse);
  if (exists) *exists = head[2];
  if (length) *length = head[3];
  std::memcpy(m_abVasFirst, first, sizeof m_abVasFirst);
  std::memcpy(m_abVasSecond, second, sizeof m_abVasSecond);
  std::memcpy(m_szVasName, name, sizeof m_szVasName);
  return TRUE;
}

BOOL C_RQPCINETWORK::SETVASSETTINGTOPHONE(BYTE type, BYTE length, BYTE index, BYTE* result) {
  if (!messages_allowed()) return SETSTATUS(kInvalidParameter);
  if (length > sizeof m_abVasFirst) return SETSTATUS(kInvalidParameter);
  m_szVasName[sizeof m_szVasName - 1] = 0;
  BYTE head[3] = {};
  if (!SETSTATUS(pci(rq_msg_loc_vas_write(type, length, index, m_abVasFirst, m_abVasSecond, m_szVasName, head))))
    return FALSE;
  if (!echoes(head, {type, index})) return SETSTATUS(kWrongResponse);
  if (result) *result = head[2];
  return TRUE;
}

BOOL C_RQPCINETWORK::GETSCMRINGINGTONEFROMPHONE(BYTE index, BYTE* exists, BYTE* tone) {
  if (!messages_allowed()) return SETSTATUS(kInvalidParameter);
  BYTE head[5] = {};
  if (!SETSTATUS(pci(rq_msg_loc_ringing_read(index, head)))) return FALSE;
  if (!echoes(head, {index})) return SETSTATUS(kWrongResponse);
  if (exists) *exists = head[1];
  if (tone) std::memcpy(tone, head + 2, 3);
  return TRUE;
}

BOOL C_RQPCINETWORK::SETSCMRINGINGTONETOPHONE(BYTE index, const BYTE* tone, BYTE* result) {
  if (!messages_allowed()) return SETSTATUS(kInvalidParameter);
  if (!tone) return SETSTATUS(kInvalidParameter);
  const BYTE request[4] = {index, tone[0], tone[1], tone[2]};
  BYTE head[2] = {};
  if (!SETSTATUS(pci(rq_msg_loc_ringing_write(request, head)))) return FALSE;
  if (!echoes(head, {index})) return SETSTATUS(kWrongResponse);
  if (result) *result = head[1];
  return TRUE;
}

BOOL C_RQPCINETWORK::GETCBTOPICFROMPHONE(BYTE index, BYTE* exists) {
  if (!messages_allowed()) return SETSTATUS(kInvalidParameter);
  Counts counts;
  if (!SETSTATUS(pci(rq_msg_loc_counts_read(counts.bytes)))) return FALSE;
  BYTE head[2] = {};
  char first[sizeof m_szTopicFirst] = {}, second[sizeof m_szTopicSecond] = {};
  const WORD first_max = std::min<WORD>(counts.topic_first_length(), sizeof first - 1);
  const WORD second_max = std::min<WORD>(counts.topic_second_length(), sizeof second - 1);
  if (!SETSTATUS(pci(rq_msg_loc_topic_read(index, head, first, first_max, second, second_max)))) return FALSE;
  if (!echoes(head, {index})) return SETSTATUS(kWrongResponse);
  if (exists) *exists = head[1];
  fncore::copy_out(m_szTopicFirst, sizeof m_szTopicFirst, first);
  fncore::copy_out(m_szTopicSecond, sizeof m_szTopicSecond, second);
  return TRUE;
}

BOOL C_RQPCINETWORK::SETCBTOPICTOPHONE(BYTE index, BYTE* result) {
  if (!messages_allowed()) return SETSTATUS(kInvalidParameter);
  Counts counts;
  if (!SETSTATUS(pci(rq_msg_loc_counts_read(counts.bytes)))) return FALSE;
  BYTE head[2] = {};
  if (!SETSTATUS(pci(rq_msg_loc_topic_write(index, m_szTopicFirst, counts.topic_first_length(), m_szTopicSecond,
                                            counts.topic_second_length(), head))))
    return FALSE;
  if (!echoes(head, {index})) return SETSTATUS(kWrongResponse);
  if (result) *result = head[1];
  return TRUE;
}

// Three digits d0 d1 d2: d0 in bits 8-11, d1 in bits 12-15, d2 in bits 0-3
// and 0xF in bits 4-7 (no digit).
WORD C_RQPCINETWORK::STR2MCC(LPCSTR text) {
  if (!text || std::strlen(text) < 3) return 0;
  const WORD d0 = BYTE(text[0]), d1 = BYTE(text[1]), d2 = BYTE(text[2]);
  return WORD(((d0 * 256) & 0xFFF) | (d1 * 4096) | (d2 & 15) | 0xF0);
}

void C_RQPCINETWORK::MCC2STR(WORD code, LPSTR text) {
  if (!text) return;
  text[0] = char('0' + (code >> 8 & 15));
  text[1] = char('0' + (code >> 12 & 15));
  text[2] = char('0' + (code & 15));
  text[3] = 0;
}

// Two digits d0 d1: d0 in bits 0-3, d1 in bits 4-7, and bit 12 set.
WORD C_RQPCINETWORK::STR2MNC(LPCSTR text) {
  if (!text || std::strlen(text) < 2) return 0;
  const WORD d0 = BYTE(text[0]), d1 = BYTE(text[1]);
  return WORD(((d1 * 16) & 255) | (d0 & 15) | 0x1000);
}

void C_RQPCINETWORK::MNC2STR(WORD code, LPSTR text) {
  if (!text) return;
  text[0] = char('0' + (code & 15));
  text[1] = char('0' + (code >> 4 & 15));
  text[2] = 0;
}

}  // inline namespace fncore_cb2
