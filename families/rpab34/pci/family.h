// The points where a family library built from these sources differs from
// the others, and the context that holds the library's family.
//
// RPAB34 and RPAB67 are one source set: each library selects its traits
// when it starts, and every difference is read from them here, never from a
// copy of the code. Tests select either family in one process and run the
// same tables over both.
#pragma once

#include <fncore/frame.h>
#include <plat/types.h>

namespace rqfam {

struct Traits {
  // The library object's identity (version, family, access, file name).
  const fncore::LibraryTexts* texts;
  // Variants whose phones have the extended features.
  const char* extended_variants;
  // The phone state reply carries a tenth byte (read as item 316).
  bool phone_state_byte10;
  // Audio setting 317 sets a high-power flag that raises a GSM phone's top
  // TX level to 19.
  bool high_power_flag;
  // Any non-zero extended-range flag raises the GSM top TX level to 19
  // (else only the flag 1).
  bool top_level_any_range_flag;
  // The default TX power values of levels 0 to 19.
  const float* gsm_tx_defaults;
  const float* pcn_tx_defaults;
  // Audio setting 301 also switches the second path (parameter 17, item 320).
  bool audio_second_path;
  // Audio setting 318 writes the phone's memory.
  bool audio_memory_setting;
  // Factory set offers item 264.
  bool factory_item_264;
  // The lowest LCD contrast accepted.
  BYTE lcd_contrast_min;
  // Normal mode reads the phone settings block (the IMEI handling type).
  bool phone_settings_block;
  // Self tests 5 (always), and 3 and 12 on extended phones of the extended
  // range, are left out of single runs; test 12 also out of run-all.
  bool self_test_skips;
  // The battery calibration measures two points (else one, ended without
  // the order check).
  bool battery_two_points;
  // The network class reads the IMEI and offers the message operations.
  bool network_messages;
  // Service numbers carry a 16-character name (else three short numbers).
  bool service_number_names;
  // The last index of the user settings' menu bytes.
  BYTE menu_last_index;
  // The product profile of the extended class leaves its last option out
  // for a GSM phone without the extended range (else: always eight).
  bool profile_option_by_range;
};

// The families built from these sources.
extern const Traits kRpab34;
extern const Traits kRpab67;

// The library-wide context: the family the library serves.
struct Context {
  const Traits* traits = &kRpab34;
};
Context& context();
inline const Traits& traits() { return *context().traits; }
// Selects the family (at the module's start, or a test's).
inline void select(const Traits& t) { context().traits = &t; }

// True for a variant with the extended features.
bool extended_variant(char variant);

}  // namespace rqfam
