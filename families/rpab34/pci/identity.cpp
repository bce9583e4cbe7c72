// Product information, warranty items, the serial number, modes and
// factory settings.
#include "pci/pci.h"

#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/family.h"
#include "pci/item_codes.h"
#include "pci/phone_data.h"
#include "pcit/tuning.h"

#include <fncore/core.h>

#include <cctype>
#include <cstdio>
#include <cstring>

using namespace fncore::pci;

namespace {

WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }


// A text reply read into the caller's buffer: the phone's status converted,
// 301 when it has no such item, 52 when the text did not fit.
WORD text_result(WORD transfer, BYTE status, std::size_t size) {
  // The transfer result comes first because the status means nothing when no reply arrived. The
  // length test at the end looks at the shared reply, so this must run before another request
  // replaces it. With size 10, nine characters fit; ten give an error although the buffer already
  // holds the first nine.
  if (transfer) return pci(transfer);
  if (status == 1) return kNoProductInfo;
  if (status != 0) return rq_pci_reply_status_convert(status);
  // The builder keeps at most size - 1 characters of the phone's text.
  return rqmsg::reply().text_length(19) >= size ? kInvalidParameter : WORD(kOk);
}

}  // namespace

WORD rq_pci_prod_info_read(WORD item, LPSTR buffer, WORD size) {
  static constexpr RqItemCode kCodes[] = {{256, 5}, {277, 1}, {278, 9}, {279, 3}, {280, 10},
                                        {281, 4}, {285, 6}, {286, 7}, {288, 2}, {289, 8}};
  const int code = rq_code_of(kCodes, item);
  // An item outside the table is refused here, before anything is sent to the phone.
  if (code < 0 || !buffer || size == 0) return rq_pci_store(kInvalidParameter);
  BYTE status = 0;
  const WORD r = rq_msg_loc_prod_info_read(BYTE(code), &status, reinterpret_cast<BYTE*>(buffer), size);
  return rq_pci_store(text_result(r, status, size));
}

WORD rq_pci_prod_info_text_read(WORD item, LPSTR buffer, WORD size) {
  static constexpr RqItemCode kCodes[] = {{257, 1}, {258, 2}, {306, 3}};
  const int code = rq_code_of(kCodes, item);
  // The buffer must be larger than this minimum: at least 10 bytes for item 306 and 8 for the
  // others.
  const WORD min = item == 306 ? 9 : 7;
  if (code < 0 || !buffer || size <= min) return rq_pci_store(kInvalidParameter);
  BYTE status = 0;
  const WORD r = rq_msg_loc_prod_info_text_read(BYTE(code), &status, buffer, size);
  return rq_pci_store(text_result(r, status, size));
}

WORD rq_pci_warranty_read(WORD item, LPSTR buffer, WORD size) {
  if (item < 256 || item > 261 || !buffer || size == 0 || (item == 256 && size <= 15))
    return rq_pci_store(kInvalidParameter);
  // Items 256 to 261 become codes 1 to 6.
  const BYTE code = static_cast<BYTE>(item - 255);
  BYTE status = 0;
  char text[128] = {};
  const WORD r = rq_msg_loc_warranty_read(code, &status, text, sizeof text);
  if (r) return rq_pci_store(pci(r));
  if (status) return rq_pci_store(rq_pci_reply_status_convert(status));
  const char* shown = text;
  // Items 260 and 261 answer with a binary first byte, which is turned into a word here; the other
  // items are shown as received.
  if (item == 260) shown = text[0] == 1 ? "TRUE" : "FALSE";
  if (item == 261) {
    static constexpr const char* kStates[] = {"USE", "DEFECTIVE", "EXCHANGE"};
    // The cast to BYTE keeps a negative char from slipping under the limit and indexing before the
    // table. 2 gives EXCHANGE, 3 is invalid data.
    if (BYTE(text[0]) > 2) return rq_pci_store(kInvalidData);
    shown = kStates[BYTE(text[0])];
  }
  // The text is refused, not cut, and the caller's buffer stays unchanged: DEFECTIVE needs 10
  // bytes with its terminator.
  if (std::strlen(shown) >= size) return rq_pci_store(kInvalidParameter);
  std::strcpy(buffer, shown);
  return rq_pci_store(kOk);
}

WORD rq_pci_warranty_write(WORD item, LPCSTR text) {
  if (item < 256 || item > 261 || !text) return rq_pci_store(kInvalidParameter);
  char value[2] = {};
  // Items 256 to 259 take digits only, up to 16 for item 256 and up to 4 for the rest. An empty
  // text passes both checks.
  if (item <= 259) {
    const std::size_t n = std::strlen(text);
    if (n > (item == 256 ? 16u : 4u)) return rq_pci_store(kInvalidParameter);
    for (std::size_t i = 0; i < n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return rq_pci_store(kInvalidParameter);
  } else if (item == 260) {
    // The comparison is exact, so every text other than TRUE is written as 0.
    value[0] = std::strcmp(text, "TRUE") == 0 ? 1 : 0;
    text = value;
  } else {
    static constexpr const char* kStates[] = {"USE", "DEFECTIVE", "EXCHANGE"};
    int state = -1;
    for (int i = 0; i < 3; ++i)
      if (std::strcmp(text, kStates[i]) == 0) state = i;
    if (state < 0) return rq_pci_store(kInvalidParameter);
    // The second byte of value stays 0, so the state travels as a text of one character; state 0
    // is then an empty text.
    value[0] = static_cast<char>(state);
    text = value;
  }
  BYTE status = 0;
  const WORD r = rq_msg_loc_warranty_write(static_cast<BYTE>(item - 255), text, &status);
  if (r) return rq_pci_store(pci(r));
  return rq_pci_store(rq_pci_reply_status_convert(status));
}

WORD rq_pci_serial_number_read(LPSTR buffer, WORD size) {
  // Fifteen digits and three slashes need 18 characters, plus the terminator.
  if (!buffer || size <= 18) return rq_pci_store(kInvalidParameter);
  char digits[16] = {};
  BYTE flag = 0;
  const WORD r = rq_msg_loc_serial_number_read(digits, sizeof digits, &flag);
  if (r) return rq_pci_store(pci(r));
  if (flag != 1) return rq_pci_store(kInvalidData);
  // Digits 123456789012345 become 123456/78/901234/5. Limiting each offset to the text's length
  // keeps it inside a short number and leaves the later parts empty: 1234567 gives 123456/7//.
  std::snprintf(buffer, size, "%.6s/%.2s/%.6s/%.1s", digits, digits + std::min<std::size_t>(6, std::strlen(digits)),
                digits + std::min<std::size_t>(8, std::strlen(digits)),
                digits + std::min<std::size_t>(14, std::strlen(digits)));
  return rq_pci_store(kOk);
}

// Item 261 goes to normal mode and returns at once. Item 259 runs the steps of 256, 257 and 258 in
// that order: local mode, parameter block, receiver command. Each step runs only if the one before
// succeeded, and the first error is the result.
WORD rq_pci_mode_set(WORD item) {
  WORD status = kOk;
  switch (item) {
    case 261: {
      status = pci(rq_msg_loc_phone_state(3, nullptr));
      // The phone announces normal mode with one more message of its own.
      if (status == kOk)
        status = pci(_KTX_MSG_WAIT(rq_msg_buffer.connection.index, &rq_msg_buffer.reply, nullptr, RQ_TIMEOUT) & 0xFF);
      return rq_pci_store(status);
    }
    case 256:
    case 257:
    case 258:
    case 259: break;
    default: return rq_pci_store(kInvalidParameter);
  }
  if (item == 256 || item == 259) {
    status = pci(rq_msg_loc_phone_state(2, nullptr));
    // The mode byte is otherwise only read when the block is opened: record
    // the change here, or the mode answers local mode only after a new
    // connection. (Normal mode needs nothing: it identifies the phone again.)
    if (status == kOk && rq_phone_data) rq_phone_data->phone_mode = RQ_PHONE_MODE_LOCAL;
  }
  if (status == kOk && (item == 257 || item == 259)) status = rq_pcit_parameter_block_read();
  if (status == kOk && (item == 258 || item == 259)) status = rq_pcic_rf_rx_control_command_send();
  return rq_pci_store(status);
}

WORD rq_pci_factory_set(WORD item) {
  static constexpr RqItemCode kCodes[] = {{256, 127}, {257, 8}, {258, 16}, {260, 56}, {262, 128}, {263, 2}, {264, 255}};
  const int code = rq_code_of(kCodes, item);
  // Item 264 exists only where the family's traits offer it. It is also the one item sent with 1
  // as the second argument.
  if (code < 0 || (item == 264 && !rqfam::traits().factory_item_264)) return rq_pci_store(kInvalidParameter);
  return rq_pci_store(pci(rq_msg_loc_mode_param_set(BYTE(code), item == 264 ? 1 : 0)));
}
