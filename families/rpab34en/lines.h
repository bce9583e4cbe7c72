// The texts RPAB34EN's dialogs show for the phone's values, made apart from
// the dialogs.
#pragma once

#include <plat/types.h>

#include <string>

namespace rpab34en {

// What the line of one TX power level depends on.
struct TxLineContext {
  WORD base_level;
  WORD test_level;
  WORD project;
  WORD revision;
  bool gsm;
};

// The list line of TX power level `level` with its coefficient; `adjustable`:
// the level is tuned directly (and may show its target power).
std::string tx_power_line(const TxLineContext& c, WORD level, float coefficient, bool adjustable);

// The line of self test `index` (its label comes from the string table):
// "(p):" for an entry whose flags have bit 0, else "...:"; tests the phone
// cannot run show "Not executable" in place of the result.
std::string self_test_line(const std::string& label, WORD flags, WORD index, WORD revision,
                           const std::string& result);

}  // namespace rpab34en

namespace rpab34en {

// The A/D readings text: `ad` holds battery voltage, charge voltage,
// battery size, battery temperature, A/D reference, accessory detection,
// LCD temperature and hook information; `labels` the eight labels by
// string id from 13600. The LCD temperature is shown for `lcd` phones only.
std::string adc_text(const WORD (&ad)[8], const std::string (&labels)[8], bool lcd);

// A call-simulation monitoring channel as shown and as the control object
// holds it: with the object's flag 0 it holds channel - 511.
unsigned shown_channel(WORD held, WORD flag);
WORD held_channel(unsigned shown, WORD flag);

}  // namespace rpab34en
