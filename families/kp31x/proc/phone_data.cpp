// The phone record, the band objects and the layer's start and shutdown.
#include "proc/phone_data.h"

#include "pcic/pcic.h"
#include "proc/pci_self_test.h"
#include "proc/pci_status.h"

#include <cstring>
#include <new>

using namespace kp31x;

// Owned by this file: pci_constructor allocates the record, and pci_destructor or a failed
// construction frees it and puts the pointer back to null. Other code tells by the null whether
// the layer is started.
PHONE_DATA_STR* phone_data = nullptr;
// Also owned here, but pci_band_object_create may replace the object while the record lives on, so
// a copy of this pointer must not be kept across a band change.
pci_system* pciSystem = nullptr;

// ---------------------------------------------------------------------------
// Error holder: one store shared by every instance.

pci_error::pci_error() { err_report_code_set(0); }
pci_error::~pci_error() = default;
const char* pci_error::pci_error_text_get() { return err_report_text_get(); }
void pci_error::pci_error_text_set(const char* text) { err_report_text_set(text); }
WORD pci_error::pci_error_code_get() { return err_report_code_get(); }
void pci_error::pci_error_code_set(WORD code) { err_report_code_set(code); }

// ---------------------------------------------------------------------------
// Band objects

pci_system::~pci_system() = default;
WORD pci_system::pci_has_error() { return error_.pci_error_code_get() != 0 ? 1 : 0; }
// Stores the code and returns it too, so that each base operation is a single line. The output
// parameters of those operations stay unwritten.
WORD pci_system::not_supported() {
  error_.pci_error_code_set(PCI_NOT_SUPPORTED);
  return PCI_NOT_SUPPORTED;
}
WORD pci_system::pci_prod_info_read(WORD, char*, WORD) { return not_supported(); }
WORD pci_system::pci_prod_info_write(WORD, const char*) { return not_supported(); }
WORD pci_system::pci_rx_tx_freq_get(WORD, DWORD*, DWORD*) { return not_supported(); }
WORD pci_system::pci_duplex_freq_get(DWORD*) { return not_supported(); }
WORD pci_system::pci_system_limits_get(WORD, WORD*, WORD*) { return not_supported(); }

namespace {
// The order is first and last channel, lowest and highest power level, first transmit frequency
// and duplex spacing in Hz, then the two failure texts. The lowest power has the larger number,
// since GSM power levels count downwards in output: 19 is weaker than 5.
const pci_band_rule kGsm = {
    1, 124, 19, 5, 890200000, 45000000,
    "GSM_pci_rx_tx_freq_get:             '(channel < min_ch)||(channel > max_ch)'",
    "GSM_pci_system_limits_get: 'default:'"};
const pci_band_rule kPcn = {
    512, 885, 15, 0, 1710200000, 95000000,
    "PCN_pci_rx_tx_freq_get: \t    '(channel < min_ch)||(channel > max_ch)'",
    "PCN_pci_system_limits_get: 'default:'"};
const pci_band_rule kPcs = {
    512, 810, 15, 0, 1850200000, 80000000,
    "PCS_pci_rx_tx_freq_get: \t    '(channel < min_ch)||(channel > max_ch)'",
    "PCS_pci_system_limits_get: 'default:'"};
}  // namespace

// The bands differ only in their rule, so each public constructor hands its own to the protected
// one. The object keeps just the pointer, which stays valid because the rules have static storage.
pci_gsm::pci_gsm() : pci_gsm(&kGsm) {}
pci_gsm::~pci_gsm() = default;
pci_pcn::pci_pcn() : pci_gsm(&kPcn) {}
pci_pcn::~pci_pcn() = default;
pci_pcs::pci_pcs() : pci_gsm(&kPcs) {}
pci_pcs::~pci_pcs() = default;

// For power levels `first` is the weakest level and so the larger number, 19 and 5 for GSM 900; do
// not take the pair as minimum and maximum. An unknown id leaves both outputs untouched.
WORD pci_gsm::pci_system_limits_get(WORD id, WORD* first, WORD* second) {
  switch (id) {
    case PCI_LIMIT_CHANNELS:
      *first = band_->min_ch;
      *second = band_->max_ch;
      return PCI_OK;
    case PCI_LIMIT_POWER_LEVELS:
      *first = band_->lowest_power;
      *second = band_->highest_power;
      return PCI_OK;
    default:
      return pci_fail(PCI_UNKNOWN_ID, band_->limits_text);
  }
}

WORD pci_gsm::pci_duplex_freq_get(DWORD* spacing) {
  *spacing = band_->spacing;
  return PCI_OK;
}

// Channels lie 200 kHz apart, counted from the band's first channel, and receive lies above
// transmit by the duplex spacing. GSM 900 channel 62 gives tx = 890200000 + 200000 * 61 =
// 902400000 Hz and rx = 947400000 Hz; GSM 1800 channel 512 gives 1710200000 and 1805200000 Hz.
WORD pci_gsm::pci_rx_tx_freq_get(WORD channel, DWORD* rx, DWORD* tx) {
  WORD min_ch = 0, max_ch = 0;
  if (WORD rc = pci_system_limits_get(PCI_LIMIT_CHANNELS, &min_ch, &max_ch)) return rc;
  // Must come before the subtraction below, where a channel under min_ch would give a huge offset.
  // The outputs are not written in this case.
  if (channel < min_ch || channel > max_ch) return pci_fail(PCI_INVALID_DATA, band_->freq_text);
  DWORD spacing = 0;
  if (WORD rc = pci_duplex_freq_get(&spacing)) {
    *rx = *tx = 0;
    return rc;
  }
  *tx = band_->first_tx + DWORD(200000) * DWORD(channel - band_->min_ch);
  *rx = *tx + spacing;
  return PCI_OK;
}

// ---------------------------------------------------------------------------
// Product information, shared by every band

namespace {

// One row drives both directions: min_len is what a reader's buffer must hold, max_chars and
// digits_only are what a written text must obey. In each row min_len is max_chars plus one for the
// terminator.
struct ProdItem {
  WORD id;
  bool info_request;  // hardware version: an information request
  // Unique only within one kind of request: 5 stands in two rows, and info_request decides which
  // message carries it.
  BYTE code;
  WORD min_len;
  bool digits_only;
  WORD max_chars;
  const char* short_text;
};

constexpr ProdItem kProdItems[] = {
    {PCI_PROD_CODE, false, 1, 8, true, 7, "GSM_pci_prod_info_read: 'len < LOC_PROD_CODE_DIGITS+1'"},
    {PCI_PROD_ORDER_NUMBER, false, 2, 8, true, 7,
     "GSM_pci_prod_info_read: len<LOC_PROD_ORDER_NUMBER_DIGITS+1"},
    {PCI_PROD_NUMBER, false, 3, 10, false, 9,
     "GSM_pci_prod_info_read: 'len < LOC_PROD_NUMBER_DIGITS+1'"},
    {PCI_PROD_HW_VERSION, true, 5, 5, true, 4, "GSM_pci_prod_info_read: 'len < LOC_PROD_HW_DIGITS+1'"},
    {PCI_PROD_CODE_BASIC, false, 4, 8, true, 7,
     "GSM_pci_prod_info_read: 'len<LOC_PROD_CODE_BASIC_DIGITS+1'"},
    {PCI_PROD_FLASH_CODE, false, 5, 6, false, 5,
     "GSM_pci_prod_info_read: len<LOC_PROD_FLASH_CODE_DIGITS+1"},
};

// Returns null for an id that has no row; both callers turn that into PCI_INVALID_PARAMETER.
const ProdItem* prod_item(WORD id) {
  for (const ProdItem& item : kProdItems)
    if (item.id == id) return &item;
  return nullptr;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Tests each character up to the terminator or max_count, whichever comes first. An empty text
// passes.
WORD check_text(const char* text, WORD max_count, bool (*ok)(char), const char* bad_text,
                const char* long_text) {
  WORD i = 0;
  for (; i < max_count && text[i]; ++i)
    if (!ok(text[i])) return pci_fail(PCI_INVALID_PARAMETER, bad_text);
  // Looks one place past the last allowed character, and only when all max_count places were
  // filled. With max_count 7, "1234567" ends at text[7] and passes, while "12345678" has '8' there
  // and is too long.
  if (i == max_count && text[i]) return pci_fail(PCI_INVALID_PARAMETER, long_text);
  return PCI_OK;
}

}  // namespace

WORD pci_gsm::pci_prod_info_read(WORD id, char* buffer, WORD len) {
  const ProdItem* item = prod_item(id);
  if (!item) return pci_fail(PCI_INVALID_PARAMETER, "GSM_pci_prod_info_read: 'default:'");
  // Refuses a short buffer before the phone is asked. It also keeps len at 5 or more, so that len
  // - 1 below cannot wrap.
  if (len < item->min_len) return pci_fail(PCI_BUFFER_TOO_SMALL, item->short_text);
  // The phone's text is taken whole, so that one too long for the caller is
  // seen as such.
  char info[256] = {};
  BYTE status = 0;
  // The information request is offered one byte less than the array has, so the zero in the last
  // place still ends the text.
  const WORD rc = item->info_request
                      ? msg_loc_info_read(item->code, reinterpret_cast<BYTE*>(info), sizeof info - 1,
                                          &status)
                      : msg_loc_prod_info_read(item->code, info, sizeof info, &status);
  // Two failures are kept apart: rc says that the exchange itself failed, while status is the
  // phone's own verdict and has a meaning only after a good exchange.
  if (rc) return pci_mapped(rc);
  // Taken out before the general mapping, so that missing information gets its own status, which a
  // caller can tell from a real error.
  if (status == 1) return pci_fail(PCI_NO_PRODUCT_INFO,
                                   "GSM_pci_prod_info_read: loc_status==LOC_ERROR_NO_VERSION");
  if (WORD code = loc_status_to_pci(status))
    return pci_fail(code, "GSM_pci_prod_info_read: 'loc_status != LOC_OK'");
  const std::size_t n = strnlen(info, sizeof info - 1);
  // A text that does not fit is still handed over cut and terminated, along with the failure. With
  // len 8 and nine characters from the phone, 10 > 8, so the first seven characters and a zero are
  // copied.
  if (n + 1 > len) {
    std::memcpy(buffer, info, len - 1u);
    buffer[len - 1] = 0;
    return pci_fail(PCI_BUFFER_TOO_SMALL, "GSM_pci_prod_info_read: '(strlen(info)+1) > len'");
  }
  std::memcpy(buffer, info, n + 1);
  pci_clear();
  return PCI_OK;
}

WORD pci_gsm::pci_prod_info_write(WORD id, const char* text) {
  const ProdItem* item = prod_item(id);
  if (!item) return pci_fail(PCI_INVALID_PARAMETER, "GSM_pci_prod_info_write: 'default:'");
  // The text is checked before anything is sent, so a refused one leaves the phone's data as it
  // was. The check has already stored its own error text, and its status is passed on as it is.
  if (WORD rc = item->digits_only ? pci_is_digit_check(text, item->max_chars)
                                  : pci_is_alpha_or_digit_check(text, item->max_chars))
    return rc;
  BYTE status = 0;
  const WORD rc = item->info_request ? msg_loc_info_write(item->code, text, &status)
                                     : msg_loc_prod_info_write(item->code, text, &status);
  if (rc) return pci_mapped(rc);
  if (WORD code = loc_status_to_pci(status))
    return pci_fail(code, "GSM_pci_prod_info_write: 'error from mcu'");
  return PCI_OK;
}

WORD pci_is_digit_check(const char* text, WORD max_count) {
  return check_text(text, max_count, is_digit, "pci_is_digit_check: 'isdigit(info[i]) == 0'",
                    "pci_is_digit_check: 'info[i] != NULL, info too long!'");
}

WORD pci_is_alpha_or_digit_check(const char* text, WORD max_count) {
  return check_text(text, max_count, is_alnum, "pci_is_alpha_or_digit_check: 'info[i] is invalid!'",
                    "pci_is_alpha_or_digit_check:             'info[i] != NULL, info too long!'");
}

// ---------------------------------------------------------------------------
// Start and shutdown

void pci_self_test_ids_init(PHONE_DATA_STR* data) {
  // Marks all 50 slots unused first; the loop below then overwrites the first 29, so slots 29 to
  // 49 keep the mark.
  for (WORD& id : data->self_test_ids) id = PCI_NO_SELF_TEST;
  pci_self_test_bytemap_size = PCI_SELF_TEST_TABLE_SIZE;
  for (int i = 0; i < PCI_SELF_TEST_TABLE_SIZE; ++i)
    data->self_test_ids[i] = pci_self_test_table[i].id;
}

// Returns the raw builder status and stores no PCI error, so callers pass a failure through
// pci_mapped.
WORD pci_ms_mode_request(BYTE mode) {
  BYTE bytes[7] = {};
  WORD word = 0;
  const WORD rc = msg_loc_ms_mode(mode, bytes, &word);
  // On failure the record keeps its old mode fields. Without a record the request has still been
  // sent and only the reply is dropped.
  if (rc || !phone_data) return rc;
  PHONE_DATA_STR& d = *phone_data;
  d.phone_mode = bytes[0];
  d.init_self_test = bytes[1];
  d.project = bytes[2];
  d.cellular_type = bytes[3];
  d.mode_reply_5 = bytes[4];
  d.power_range_flag = bytes[5];
  d.mode_reply_7 = bytes[6];
  d.mode_reply_word = word;
  return rc;
}

// Needs an existing record, because the band id is stored in it at the end. An id other than GSM
// 900 or GSM 1800 selects the pci_pcs object.
WORD pci_band_object_create(WORD band) {
  // The old object goes first. Each branch below then assigns pciSystem, and the non-throwing new
  // yields null on failure, so the freed address does not remain in it.
  delete pciSystem;
  switch (band) {
    case PCI_BAND_GSM900:
      pciSystem = new (std::nothrow) pci_gsm;
      if (!pciSystem) return pci_fail(PCI_MEMORY_ERROR, "'pciSystem = new pci_gsm' failed!");
      break;
    case PCI_BAND_GSM1800:
      pciSystem = new (std::nothrow) pci_pcn;
      if (!pciSystem) return pci_fail(PCI_MEMORY_ERROR, "'pciSystem = new pci_pcn' failed!");
      break;
    default:
      pciSystem = new (std::nothrow) pci_pcs;
      if (!pciSystem) return pci_fail(PCI_MEMORY_ERROR, "'pciSystem = new pci_pcs' failed!");
      break;
  }
  phone_data->mode_band = band;
  return PCI_OK;
}

namespace {

// The new record's phone mode, band object and tuning defaults.
WORD phone_record_build() {
  // Has to come first: the reply fills in cellular_type, from which the band is chosen. Mode 1
  // only queries.
  if (WORD rc = pci_ms_mode_request(1)) return pci_mapped(rc);
  WORD band;
  switch (phone_data->cellular_type) {
    case PCI_TYPE_GSM900:
    // A dual-band phone starts out with the GSM 900 object.
    case PCI_TYPE_DUAL: band = PCI_BAND_GSM900; break;
    case PCI_TYPE_GSM1800: band = PCI_BAND_GSM1800; break;
    case PCI_TYPE_GSM1900: band = PCI_BAND_GSM1900; break;
    default: return pci_fail(PCI_GENERAL_ERROR, "pci_constructor: 'invalidphone_data->cellular_type!'");
  }
  if (WORD rc = pci_band_object_create(band)) return rc;
  return pcic_default_values_set();
}

}  // namespace

// A record made by a complete open is kept and only the phone's mode asked
// again; a new one that cannot be completed leaves nothing behind, so that
// the next open starts afresh.
WORD pci_constructor() {
  pci_clear();
  // A record found here comes from a complete start, because a failed one removes both objects
  // below. The band object and the tuning values are therefore left as they are.
  if (phone_data) {
    if (WORD rc = pci_ms_mode_request(1)) return pci_mapped(rc);
    return PCI_OK;
  }
  phone_data = new (std::nothrow) PHONE_DATA_STR{};
  if (!phone_data)
    return pci_fail(PCI_MEMORY_ERROR, "'phone_data = (PHONE_DATA_STR *)new PHONE_DATA_STR' failed!");
  // Done before the phone is contacted, as it needs nothing but the library's table.
  pci_self_test_ids_init(phone_data);
  const WORD rc = phone_record_build();
  // Both objects are removed together: the band object may already exist when a later step fails,
  // and a leftover record would make the next call take the short way above.
  if (rc) {
    delete phone_data;
    phone_data = nullptr;
    delete pciSystem;
    pciSystem = nullptr;
  }
  return rc;
}

void pci_destructor() {
  // Tells the phone to shut down before the local state goes. The result is ignored, so the
  // objects are freed even if the phone does not answer, and no reply is wanted, hence the null
  // pointers.
  msg_loc_ms_mode(4, nullptr, nullptr);
  delete phone_data;
  phone_data = nullptr;
  delete pciSystem;
  pciSystem = nullptr;
}

WORD kp310_init() {
  // A failed construction answers its own status.
  if (pci_constructor() == 0 && !phone_data) return pci_fail(PCI_GENERAL_ERROR, "kp310_init: 'phone_data == NULL'");
  // The status is read from the last-error store, which pci_constructor emptied on entry, and not
  // from that function's return value.
  return pci_last_error_code_get();
}

// The sense is reversed: 1 means there is no record, 0 means there is one. Asking also wipes the
// last error, so read that first if it is still needed.
WORD pci_phone_data_missing() {
  pci_clear();
  return phone_data ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Band-independent wrappers

WORD kp310_pci_prod_info_read(WORD id, char* buffer, WORD len) {
  pci_clear();
  // This wrapper and the four below can be called before the start or after shutdown, when there
  // is no band object; they then answer PCI_NO_PHONE_SYSTEM and leave the outputs alone.
  if (!pciSystem) return pci_fail(PCI_NO_PHONE_SYSTEM,
                                  "kp310_pci_prod_info_read: 'pciSystem == NULL'");
  return pciSystem->pci_prod_info_read(id, buffer, len);
}

WORD kp310_pci_prod_info_write(WORD id, const char* text) {
  pci_clear();
  if (!pciSystem) return pci_fail(PCI_NO_PHONE_SYSTEM,
                                  "kp310_pci_prod_info_write: 'pciSystem == NULL'");
  return pciSystem->pci_prod_info_write(id, text);
}

WORD kp310_pci_rx_tx_freq_get(WORD channel, DWORD* rx, DWORD* tx) {
  pci_clear();
  if (!pciSystem) return pci_fail(PCI_NO_PHONE_SYSTEM,
                                  "kp310_pci_rx_tx_freq_get: 'pciSystem == NULL'");
  return pciSystem->pci_rx_tx_freq_get(channel, rx, tx);
}

WORD kp310_pci_duplex_freq_get(DWORD* spacing) {
  pci_clear();
  if (!pciSystem) return pci_fail(PCI_NO_PHONE_SYSTEM,
                                  "kp310_pci_duplex_freq_get: 'pciSystem == NULL'");
  return pciSystem->pci_duplex_freq_get(spacing);
}

WORD kp310_pci_system_limits_get(WORD id, WORD* first, WORD* second) {
  pci_clear();
  if (!pciSystem) return pci_fail(PCI_NO_PHONE_SYSTEM,
                                  "kp310_pci_system_limits_get: 'pciSystem == NULL'");
  return pciSystem->pci_system_limits_get(id, first, second);
}
