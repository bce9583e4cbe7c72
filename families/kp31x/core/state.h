// The library-wide state every control object of this library shares: one
// instance per loaded library, zero at load unless a value is given.
#pragma once

#include <plat/types.h>

#include <ktx/ktx.h>

#include <cstddef>
#include <string>

namespace kp31x::core {

inline constexpr int kSlots = 10;
inline constexpr std::size_t kVersionChars = 200;
inline constexpr std::size_t kPsnChars = 20;
inline constexpr std::size_t kDesignatorChars = 15;
inline constexpr std::size_t kSerialChars = 20;

struct LibraryState {
  WORD connection = 0;  // 1 while the phone connection is open
  // True from a KTX_INIT of the library's record that answered 0 to its
  // KTX_EXIT (a flash-only connection holds none).
  bool ktx_open = false;
  WORD identified = 0;  // 1 after a successful identification
  WORD port[kSlots] = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
  WORD irq[kSlots] = {4, 4, 4, 4, 4, 4, 4, 0, 0, 0};
  WORD base[kSlots] = {0x3F8, 0x3F8, 0x3F8, 0x3F8, 0x3F8, 0x3F8, 0x3F8, 0, 0, 0};
  WORD box_bus[kSlots] = {};
  WORD bus_type[kSlots] = {1};
  WORD product_found = 0;
  // Identity texts: each one byte longer than its limit, so that a text as
  // long as the limit still ends with a zero byte.
  char version[kVersionChars + 1] = {};
  char psn[kPsnChars + 1] = {};
  char designator[kDesignatorChars + 1] = {};
  char designator_name[kDesignatorChars + 1] = {};  // the same, safe as a name
  char serial[kSerialChars + 1] = {};

  // The main object's copies (cellular type, phone mode, project) and the
  // SIM-lock flag.
  BYTE cellular_copy = 0, mode_copy = 0, project_copy = 0;
  WORD sim_lock = 0;
  // The RF state the band, main and RF classes share.
  short continuous_channel = -1;
  WORD rf_operation_mode = 0;
  short rf_agc_gain = 0;
  // The record's power level when the RF test began: its BASE and TEST
  // pseudo-levels mean nothing to the other tests, so the test's end puts
  // this one back in their place.
  WORD rf_level_before_test = 0;

  // The copy of the connection record after a bus-box open; the flash class
  // reads the bus-box settings from it.
  KTX_CONNECTION box_record{};

  // The product serial number of the phone last identified by the version
  // entry point.
  std::string last_psn;
};

LibraryState& state();
// Back to the values at load (tests and the library's exit).
void reset_state();

// Copies at most `limit` characters of `text` into `field` (limit + 1
// bytes), padding with zero bytes; the field always ends with one.
void copy_text(char* field, std::size_t limit, const char* text);

// Only [A-Za-z0-9_-] of a phone-supplied text, others made '_', for use as
// a file-name component or a profile section; the raw text stays for display.
std::string safe_name(const char* text);

// True when the procedure layer holds the phone's data; otherwise stores
// the general error in the object (a phone that can only be flashed, or no
// connection), so that no procedure runs without it.
}  // namespace kp31x::core
inline namespace kp31x_cb1 {
class C_COREPCISTATUS;
}
namespace kp31x::core {
bool phone_data_ready(C_COREPCISTATUS& object);

// The string id of a status of this library's table (11000..11020).
WORD status_index(WORD status);

}  // namespace kp31x::core

// The flash-only and band values the exported classes keep as data.
