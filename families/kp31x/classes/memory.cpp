/*
 * Reads and writes phone memory for processor 0 and, through separate DSP calls, for processors 1
 * to 4. Callers set processor, address, length and data first, then call READDATA or WRITEDATA,
 * which check the sizes against m_aData and choose the request. A continuous read repeats the last
 * request from the shared msg_buffer, so no other message may come between its steps. A small
 * symbol table for ids, lengths and names stands beside it.
 */
#include <kp31x/memory.h>

#include "msg/msg.h"
#include "pcic/pcic.h"

#include <cmath>
#include <cstring>

inline namespace kp31x_cb1 {

// ---------------------------------------------------------------------------
// The symbol table: 20 positions, a count of at most 19.

C_31XMEMORYSYMBOLS::C_31XMEMORYSYMBOLS() = default;
C_31XMEMORYSYMBOLS::~C_31XMEMORYSYMBOLS() = default;

// At count 19 the entry goes into position 19 and SETCOUNT refuses 20, so a further ADD overwrites
// that last position.
void C_31XMEMORYSYMBOLS::ADD(WORD id, WORD length, LPCSTR name) {
  INSERT(m_nCount, id, length, name);
  SETCOUNT(WORD(m_nCount + 1));
}
void C_31XMEMORYSYMBOLS::INSERT(WORD position, WORD id, WORD length, LPCSTR name) {
  if (position >= 20) return;
  m_nIds[position] = id;
  m_nLengths[position] = length;
  m_sNames[position] = name ? name : "";
}
WORD C_31XMEMORYSYMBOLS::GETID(WORD position) const { return position < 20 ? m_nIds[position] : 0; }
void C_31XMEMORYSYMBOLS::SETID(WORD position, WORD id) {
  if (position < 20) m_nIds[position] = id;
}
WORD C_31XMEMORYSYMBOLS::GETLENGTH(WORD position) const { return position < 20 ? m_nLengths[position] : 0; }
void C_31XMEMORYSYMBOLS::SETLENGTH(WORD position, WORD length) {
  if (position < 20) m_nLengths[position] = length;
}
LPCSTR C_31XMEMORYSYMBOLS::GETNAME(WORD position) const { return position < 20 ? m_sNames[position].c_str() : ""; }
void C_31XMEMORYSYMBOLS::SETNAME(WORD position, LPCSTR name) {
  if (position < 20) m_sNames[position] = name ? name : "";
}
WORD C_31XMEMORYSYMBOLS::GETCOUNT() const { return m_nCount; }
void C_31XMEMORYSYMBOLS::SETCOUNT(WORD count) {
  if (count < 20) m_nCount = count;
}

// ---------------------------------------------------------------------------

C_31XPCIMEMORYREADWRITE::C_31XPCIMEMORYREADWRITE() { std::memset(m_aData, 0x30, sizeof m_aData); }
C_31XPCIMEMORYREADWRITE::~C_31XPCIMEMORYREADWRITE() = default;

BYTE C_31XPCIMEMORYREADWRITE::memory_code(BYTE processor) {
  static constexpr BYTE kCodes[] = {0xFF, 3, 0, 2, 1};
  return processor <= 4 ? kCodes[processor] : 0xFF;
}

BYTE C_31XPCIMEMORYREADWRITE::GETADDRESSMODELOC(BYTE processor) {
  // The stored modes 0, 1 and 2 become 2, 1 and 3 in the request.
  switch (GETADDRESSMODE(processor)) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 3;
    default: return 0;
  }
}

BYTE C_31XPCIMEMORYREADWRITE::GETADDRESSMODE(BYTE processor) {
  if (processor > 4) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  return m_nAddressMode[processor];
}

WORD C_31XPCIMEMORYREADWRITE::GETLENGTH(BYTE processor) {
  if (processor > 4) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  return m_nLength[processor];
}

DWORD C_31XPCIMEMORYREADWRITE::GETSTARTADDRESS(BYTE processor) {
  if (processor > 4) return SETSTATUS(PCI_INVALID_PARAMETER) && FALSE;
  // In mode 1 processor 0 is addressed by m_nSymbolId, so its start address has no meaning and
  // reads as 0.
  if (processor == 0 && m_nAddressMode[0] == 1) return 0;
  return m_nStartAddress[processor];
}

BYTE C_31XPCIMEMORYREADWRITE::GETREADMODELOC() const { return m_bContinuous == 1 ? 0 : 1; }

void C_31XPCIMEMORYREADWRITE::SETREADMODECONT(WORD flag) {
  // Ignored for processor 0, so the processor must be chosen before this flag is set.
  if (m_nProcessor >= 1 && m_nProcessor <= 4) m_bContinuous = flag ? 1 : 0;
}

// Works from the last character to the first: "1A" gives 10 * 1 + 1 * 16 = 26. Only capital A to F
// count as hexadecimal letters; other letters count as 0.
DWORD C_31XPCIMEMORYREADWRITE::CONVERTSTRINGHEXATODWORD(LPCSTR text, WORD length) {
  double value = 0;
  for (int i = length - 1, power = 0; i >= 0; --i, ++power) {
    const char c = text[i];
    int digit;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) digit = 0;
    else digit = c - '0';
    value += digit * std::pow(16.0, power);
  }
  // Goes through a signed type because characters below '0' can make the sum negative, and
  // converting a negative double straight to unsigned is undefined.
  return static_cast<DWORD>(static_cast<long long>(value));
}

// The first character is always bit 15, however short the text is: "101" gives 32768 + 8192 =
// 40960.
DWORD C_31XPCIMEMORYREADWRITE::STRINGBITSTODEC(LPCSTR bits) {
  DWORD value = 0;
  for (int i = 0; i < 16 && bits[i]; ++i)
    if (bits[i] == '1') value += DWORD(1) << (15 - i);
  return value;
}

namespace {
// At most 8 hexadecimal digits of an address text.
WORD address_digits(LPCSTR hex) { return WORD(std::min<std::size_t>(hex ? std::strlen(hex) : 0, 8)); }
}  // namespace

// Stored for the processor selected at this moment. At most eight digits are used, which fits a
// DWORD, and a null text gives address 0.
void C_31XPCIMEMORYREADWRITE::SETSTARTADDRESS(LPCSTR hex) {
  if (m_nProcessor > 4) return;
  m_nStartAddress[m_nProcessor] = CONVERTSTRINGHEXATODWORD(hex, address_digits(hex));
}

void C_31XPCIMEMORYREADWRITE::SETTMPADDRESS(LPCSTR hex) {
  m_nTmpAddress = CONVERTSTRINGHEXATODWORD(hex, address_digits(hex));
}

void C_31XPCIMEMORYREADWRITE::SETDATA(LPCSTR hex_pairs) { SETDATA(hex_pairs, 0); }

// Two characters make one byte, and a lone last one is dropped: "1A2F3" stores 0x1A and 0x2F.
void C_31XPCIMEMORYREADWRITE::SETDATA(LPCSTR hex_pairs, WORD position) {
  // Pairs beyond the 200 data bytes are left out.
  const std::size_t n = hex_pairs ? std::strlen(hex_pairs) / 2 : 0;
  for (std::size_t i = 0; i < n && position + i < kDataBytes; ++i)
    m_aData[position + i] = BYTE(CONVERTSTRINGHEXATODWORD(hex_pairs + 2 * i, 2));
}

BOOL C_31XPCIMEMORYREADWRITE::READDATA() {
  WORD rc = 0;
  if (m_nProcessor == 0) {
    const DWORD address = m_nAddressMode[0] == 1 ? m_nSymbolId : m_nStartAddress[0];
    // The limit also keeps the length within the BYTE it is cast to in the request.
    if (m_nLength[0] > kDataBytes) return SETSTATUS(PCI_INVALID_PARAMETER);
    rc = pcic_mem_read(GETADDRESSMODELOC(0), address, BYTE(m_nLength[0]), m_aData);
  } else if (m_nProcessor <= 4) {
    // DSP lengths count two-byte words, so 100 words fill the 200 data bytes.
    if (m_nLength[m_nProcessor] * 2 > kDataBytes) return SETSTATUS(PCI_INVALID_PARAMETER);
    rc = pcic_dsp_read(memory_code(m_nProcessor), WORD(m_nStartAddress[m_nProcessor]),
                       BYTE(m_nLength[m_nProcessor] * 2), GETREADMODELOC(), m_aData);
  }
  return SETSTATUS(rc);
}

BOOL C_31XPCIMEMORYREADWRITE::WRITEDATA() {
  WORD rc = 0;
  if (m_nProcessor == 0) {
    DWORD address, count;
    if (m_nAddressMode[0] == 1) {
      address = m_nSymbolId;
      // A symbol write takes its size from the length; the other modes take it from the inclusive
      // range, so 0x10 to 0x12 is 3 bytes.
      count = m_nLength[0];
    } else {
      if (m_nWriteEnd < m_nWriteStart) return SETSTATUS(PCI_INVALID_PARAMETER);
      address = m_nWriteStart;
      count = m_nWriteEnd - m_nWriteStart + 1;
    }
    if (count > kDataBytes) return SETSTATUS(PCI_INVALID_PARAMETER);
    rc = pcic_mem_write(GETADDRESSMODELOC(0), address, BYTE(count), m_aData);
  } else if (m_nProcessor <= 4 && m_nAction == 3) {
    rc = DSPBITMASKWRITE(memory_code(m_nProcessor), WORD(m_nStartAddress[m_nProcessor]), WORD(m_nResetMask),
                         WORD(m_nSetMask));
  } else if (m_nProcessor <= 4) {
    // The end is compared first because the unsigned subtraction would wrap if it lay before the
    // start. Words 0x10 to 0x12 make 2 * 2 + 2 = 6 bytes.
    if (m_nWriteEnd < m_nWriteStart || (m_nWriteEnd - m_nWriteStart) * 2 + 2 > kDataBytes)
      return SETSTATUS(PCI_INVALID_PARAMETER);
    rc = pcic_dsp_write(memory_code(m_nProcessor), WORD(m_nWriteStart),
                        BYTE((m_nWriteEnd - m_nWriteStart) * 2 + 2), m_aData);
  }
  return SETSTATUS(rc);
}

BYTE C_31XPCIMEMORYREADWRITE::DSPBITMASKWRITE(BYTE memory, WORD address, WORD reset_mask, WORD set_mask) {
  return BYTE(ktx_status_to_pci(msg_loc_dsp_bitmask_write(memory, address, reset_mask, set_mask)));
}

BOOL C_31XPCIMEMORYREADWRITE::CONTREADSTART() { return READDATA(); }

BOOL C_31XPCIMEMORYREADWRITE::CONTREAD() {
  // An extended send counted the two body bytes into the record's length;
  // the request goes again as it was built.
  const WORD connection = msg_buffer.connection.connection;
  // The length is lowered in this copy, so the shared request is not shortened again with each
  // repeat.
  KTX_MESSAGE request = msg_buffer.req_ktx_msg;
  if (KTX_MSG_FORMAT_GET(connection) == KTX_MSG_FORMAT_EXTENDED && request.data_len >= 2) request.data_len -= 2;
  return SETSTATUS(ktx_status_to_pci(
      KTX_MSG_IO(connection, &request, &msg_buffer.resp_ktx_msg, KTX_MSG_TYPE_DATA_1_CHECK, 5)));
}

BOOL C_31XPCIMEMORYREADWRITE::CONTREADEND() {
  if (m_nProcessor > 4) return SETSTATUS(PCI_INVALID_PARAMETER);
  const WORD length = m_nLength[m_nProcessor];
  // Sends a read of length 0 while the continuous flag is still set, so a DSP request carries the
  // continuous mode. The flag is cleared afterwards, and the caller's length comes back whether or
  // not the read succeeded.
  m_nLength[m_nProcessor] = 0;
  const BOOL ok = READDATA();
  m_bContinuous = 0;
  m_nLength[m_nProcessor] = length;
  return ok;
}

}  // inline namespace kp31x_cb1
