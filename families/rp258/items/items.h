// The third family's item operations: one phone operation per item number
// (from 256 on), often several requests in a row, on the phone data. Each
// returns a PCI status: 0; 52 for an item it does not know; 0x4000 for an
// item it knows but does not support; or the first failing request's.
#pragma once

#include "data/phone_data.h"
#include "tune/tune.h"

#include <plat/types.h>

namespace rp258 {

// Mode changes.
WORD w_normal_mode_enter(U_PHONE_DATA& p);
WORD w_normal_mode(U_PHONE_DATA& p);
WORD w_local_mode_set(U_PHONE_DATA& p, WORD item, const RadioProject& radio = kp381_radio());
WORD w_active_unit_set(U_PHONE_DATA& p, WORD unit, const RadioProject& radio = kp381_radio());
// Channels in the user's numbering; a channel outside the band gives 52.
WORD w_channels_set(U_PHONE_DATA& p, WORD channel, WORD second, WORD mode);

// Tuning: kind 2 starts from defaults, 3 from the phone's values; op 4
// calculates, 5 stores, 6 does both, 7 ends.
WORD w_tuning_start(U_PHONE_DATA& p, WORD item, WORD kind);
// The seven mode words into the saved settings, as a start does first.
void w_tuning_save_mode_words(U_PHONE_DATA& p);
// After a start that failed part-way: the seven mode words the start saved
// are put back and applied to the radio; what that sends may fail too, and
// the start's failure is what the caller reports.
void w_tuning_abandon(U_PHONE_DATA& p, const RadioProject& radio = kp381_radio());
WORD w_tuning_change(U_PHONE_DATA& p, WORD item, int steps);
WORD w_tuning_end(U_PHONE_DATA& p, WORD item, WORD op);
// The end steps both hardware projects share: the I/Q, A/D and noise
// tunings (op as for w_tuning_end, known to be 4..7); false, and nothing
// done, for another item.
bool w_tuning_end_shared(U_PHONE_DATA& p, WORD item, WORD op, WORD* status);
// The end of the TX power tuning: in local mode the parameters go out and
// the receiver comes back.
WORD w_tune_tx_power_end(U_PHONE_DATA& p, const RadioProject& radio = kp381_radio());

// Tests and readings.
WORD w_test_select(U_PHONE_DATA& p, WORD item);
WORD w_power_up_tests_read(U_PHONE_DATA& p);
WORD w_display_step(U_PHONE_DATA& p, WORD item);
WORD w_audio_path_set(WORD item);
WORD w_audio_loop_set(WORD level, WORD item);
WORD w_value_read(U_PHONE_DATA& p, WORD item, WORD* value);
WORD w_ad_item_read(U_PHONE_DATA& p, WORD item, WORD* value);

// Identity and settings.
WORD w_product_data_read(WORD item, LPSTR buffer, WORD size);
WORD w_product_code_read(WORD item, LPSTR buffer, WORD size);
WORD w_serial_number_read(LPSTR buffer, WORD size);
WORD w_psn_read(DWORD* value);
WORD w_factory_digits_write(WORD item, LPCSTR text);
WORD w_factory_digits_read(WORD item, LPSTR text, WORD count);
WORD w_defaults_set(U_PHONE_DATA& p, WORD item);
WORD w_scm_entry_read(WORD list, WORD index, LPSTR name, WORD name_size, LPSTR number, WORD number_size);
WORD w_scm_entry_write(WORD list, WORD index, LPCSTR name, LPCSTR number);
WORD w_afc_value_set(U_PHONE_DATA& p, WORD item, WORD value);
WORD w_agc_set(U_PHONE_DATA& p, WORD item, WORD value);
WORD w_reference_set(U_PHONE_DATA& p, WORD item, float value);

}  // namespace rp258
