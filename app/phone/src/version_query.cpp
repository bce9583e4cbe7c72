/*
 * Fetches the phone's version text and cuts it into four short lines. Query asks the loaded
 * library pair when it is complete and otherwise lets ScanPorts try the slots of ktx.ini; both
 * leave their text in reply_, which ExtractLine then splits. A C_KtxLink opens its connection in
 * the constructor and closes it in the destructor, so one slot is released before the next is
 * tried. Status 0 means success throughout.
 */
#include <app/version_query.h>

#include <app/ktx_ini.h>
#include <app/phone_interface.h>
#include <app/settings.h>
#include <app/trace.h>

#include <plat/text.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kVersionRequest = 0xD1, kVersionReply = 0xD2;
constexpr BYTE kShortVersionRequest = 3, kShortVersionReply = 4;
constexpr BYTE kTimeoutSeconds = 1;

// The connection records of the scan (every other word 0).
void fill_phone_bus(KTX_CONNECTION& c, int bus_type, int port) {
  C_IniReader ini;
  c.bus_type = static_cast<WORD>(bus_type);
  c.word(KTX_W_ZBUS_BIT_RATE) = 2;
  c.word(KTX_W_ZBUS_COM_PORT) = static_cast<WORD>(port);
  c.word(KTX_W_ZBUS_UNIT) = 29;
  c.word(KTX_W_ZBUS_ADDRESS) = 1;
  c.word(KTX_W_ZBUS_REG_TIMEOUT) = 1;
  c.word(KTX_W_ZBUS_RATE_WAIT) = 3;
  c.word(KTX_W_ZBUS_IRQ) = ini.ReadComIrq(port);
  c.word(KTX_W_ZBUS_BASE) = ini.ReadComBase(port);
}

void fill_bus_box(KTX_CONNECTION& c, int port, int unit) {
  c.bus_type = KTX_BUS_TRAVIX;
  c.word(KTX_W_TV_CONNECT_10) = 2;
  c.word(KTX_W_TV_COM_PORT) = static_cast<WORD>(port);
  c.word(KTX_W_TV_CONNECT_TIMEOUT) = 1;
  c.word(7) = 3;
  c.word(KTX_W_TV_IRQ) = 0;   // the port's default
  c.word(KTX_W_TV_BASE) = 0;  // the port's default
  c.word(KTX_W_TV_FRAME_ID) = static_cast<WORD>(unit);
  c.word(KTX_W_TV_BIT_RATE) = 2;
  c.word(KTX_W_TV_CONNECT_13) = 6;
}

// Cuts the text to fit and terminates it: size 5 turns "abcdef" into "abcd". Size 0 writes
// nothing.
void copy_bounded(char* out, std::size_t size, const char* text) {
  if (size == 0) return;
  std::size_t n = 0;
  while (n + 1 < size && text[n]) {
    out[n] = text[n];
    ++n;
  }
  out[n] = '\0';
}

}  // namespace

// ---- C_KtxLink ----

C_KtxLink::C_KtxLink(int bus_type, int port, int unit) {
  if (bus_type == KTX_BUS_ZBUS || bus_type == KTX_BUS_KWX6) {
    DebugTrace("KTX Bus type is ZBUS!");
    fill_phone_bus(connection_, bus_type, port);
  } else if (bus_type == KTX_BUS_TRAVIX) {
    DebugTrace("KTX Bus type is TRAVIX!");
    fill_bus_box(connection_, port, unit);
  } else {
    DebugTrace("KTX Bus type is not supported!");
    // status_ keeps its initial KTX_NOT_INITIALIZED and open_ stays false, so a request returns
    // that status and the destructor closes nothing.
    return;
  }
  status_ = LOBYTE(KTX_INIT(&connection_));
  open_ = status_ == KTX_OK;
}

C_KtxLink::~C_KtxLink() {
  if (open_) KTX_EXIT(connection_.connection);
}

WORD C_KtxLink::RequestSoftwareVersion(char* buffer, std::size_t size) {
  // Gives back the reason the link did not open and leaves the buffer untouched.
  if (!open_) return status_;
  // The connection's message format decides the request's header fields and which request and
  // reply pair is used.
  const bool extended = KTX_MSG_FORMAT_GET(connection_.connection) != 0;
  KTX_MESSAGE request{};
  request.msg_format = extended ? KTX_MSG_FORMAT_EXTENDED : KTX_MSG_FORMAT_KCP2;
  request.src_dev = extended ? 16 : 0;
  request.msg_type = extended ? kVersionRequest : kShortVersionRequest;
  request.data_len = 3;
  request.extra_2 = extended ? 1 : 0;
  request.data[0] = 0;
  request.data[1] = 3;
  request.data[2] = 0;
  // The whole reply record starts zeroed: KTX copies only what it received.
  KTX_MESSAGE reply{};
  reply.msg_type = extended ? kVersionReply : kShortVersionReply;
  reply.data[0] = 0;
  status_ = KTX_MSG_IO(connection_.connection, &request, &reply, KTX_MSG_TYPE_DATA_1_CHECK, kTimeoutSeconds);
  if (status_ == KTX_OK && size > 0) {
    // The text runs from data byte 2 to the end of the received data; in the
    // extended format the data length counts the two leading body bytes too.
    const int body = reply.msg_format == KTX_MSG_FORMAT_EXTENDED ? 2 : 0;
    // An extended reply with data_len 20 gives end 18, so bytes 2 to 17 are text. A data_len of 1
    // would give -1; the clamp makes it 0 and the text comes out empty.
    const int end = std::clamp(static_cast<int>(reply.data_len) - body, 0, KTX_MAX_DATA);
    std::size_t n = 0;
    for (int i = 2; i < end && n + 1 < size && reply.data[i]; ++i) buffer[n++] = static_cast<char>(reply.data[i]);
    buffer[n] = '\0';
  }
  return status_;
}

void C_KtxLink::GetErrorText(char* buffer, std::size_t size) {
  // KTX is offered one byte less than the array holds, and the last byte is then set as
  // terminator.
  KTX_ERROR_NAME_GET(status_, error_text_, sizeof error_text_ - 1);
  error_text_[sizeof error_text_ - 1] = '\0';
  copy_bounded(buffer, size, error_text_);
  DebugTrace("KTX Error Msg:- %s", buffer);
}

// ---- C_PhoneVersionQuery ----

C_PhoneVersionQuery::C_PhoneVersionQuery() { lstrcpy(lines_[2], "NONE"); }

// For "A\r\nB\r\n TYPE1" and n = 2, two line feeds are passed, the blank is skipped and "TYPE1" is
// stored. A reply with too few lines gives an empty field.
void ExtractLine(const char* reply, int n, char* field) {
  const char* p = reply;
  for (int i = 0; i < n && *p; ++i) {
    while (*p && *p != '\n') ++p;
    if (*p) ++p;
  }
  while (*p == ' ' || *p == '\r') ++p;
  std::size_t k = 0;
  while (*p && *p != '\n' && *p != '\r' && k < C_PhoneVersionQuery::kLineSize - 1) field[k++] = *p++;
  field[k] = '\0';
}

WORD C_PhoneVersionQuery::Query(C_PhoneInterface* pair) {
  WORD result;
  if (pair && pair->IsLoaded() && pair->Procs().GETPHONEVERSION) {
    DebugTrace("DLL sw_vers_get");
    std::memset(reply_, 0, sizeof reply_);
    // The library uses only the low byte of the length, so 255 is the most that can be passed; the
    // full 258 would arrive as 2.
    result = pair->Procs().GETPHONEVERSION(reply_, 255);
    // A library may fill all 255 characters without a terminator.
    reply_[255] = '\0';
  } else {
    result = ScanPorts();
  }
  if (result != 0) {
    DebugTrace("KTX sw_ver_get ret %04x\n", result);
    // Clears the lines of an earlier success. After a failed scan reply_ still holds KTX's error
    // text, which GetReply returns.
    lines_[0][0] = lines_[1][0] = lines_[3][0] = '\0';
    lstrcpy(lines_[2], "NONE");
  } else {
    for (int i = 0; i < 4; ++i) ExtractLine(reply_, i, lines_[i]);
  }
  DebugTrace("Parse of rpc0 string gives:\n      %s, %s, %s, %s \n", lines_[0], lines_[1], lines_[3], lines_[2]);
  return result;
}

WORD C_PhoneVersionQuery::ScanPorts() {
  DebugTrace("APP sw_vers_get");
  found_slot_ = -1;
  WORD result = KTX_NOT_INITIALIZED;
  C_KtxIni ktx_ini;
  // Ends at the first answer or at the first slot whose bus is 0, which closes the list.
  for (int slot = 0; result != KTX_OK; ++slot) {
    const int bus = ktx_ini.GetPriorityBus(slot);
    if (bus == 0) break;
    const int port = ktx_ini.GetPriorityPort(slot);
    const int unit = ktx_ini.GetPriorityUnit(slot);
    // A slot is tried only if its port is assigned to the same bus; a skipped slot leaves the
    // result of the one before it.
    if (ktx_ini.ReadPortBus(port) != bus) {
      DebugTrace("Port %d not assigned a hardware", port);
      continue;
    }
    // Lives for one pass only, so the connection is closed before the next slot is opened.
    C_KtxLink link(bus, port, unit);
    DebugTrace("KTX Ver = %s", KTX_VERSION_GET());
    if (link.GetStatus() != KTX_OK) {
      result = link.GetStatus();
      link.GetErrorText(reply_, sizeof reply_);
      continue;
    }
    result = link.RequestSoftwareVersion(reply_, sizeof reply_);
    if (result != KTX_OK) {
      link.GetErrorText(reply_, sizeof reply_);
      continue;
    }
    found_slot_ = static_cast<short>(slot);
    // Done only after the phone has answered, so a port that failed is not written to the
    // settings.
    if (bus == KTX_BUS_ZBUS && unit == 31) C_IniReader().WriteZ2BusPort(port);
  }
  return result;
}
