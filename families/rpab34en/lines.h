// The texts RPAB34EN's dialogs show for the phone's values, made apart from
// the dialogs.
#pragma once

#include "traits.h"

#include <plat/types.h>

#include <string>
#include <vector>

namespace rpab34en {

// What the line of one TX power level depends on.
struct TxLineContext {
  WORD base_level;
  WORD test_level;
  WORD project;
  WORD revision;
  bool gsm;
};

// The list line of TX power level `level`: the level (BASE, TEST), a TAB and
// the coefficient, then a TAB and the target power where it has one; `adjustable`:
// the level is tuned directly (and may show its target power, where the
// family's list has that column).
std::string tx_power_line(const UiTraits& t, const TxLineContext& c, WORD level, float coefficient,
                          bool adjustable);
// The caption over the TX power list, or null where the template's stays.
const char* tx_power_header(const UiTraits& t);

// The line of self test `index` (its label comes from the string table):
// "(p):" for an entry whose flags have bit 0, else "...:"; where the family
// says so, tests the phone cannot run show "Not executable" in place of the
// result.
std::string self_test_line(const UiTraits& t, const std::string& label, WORD flags, WORD index, WORD revision,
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

namespace rpab34en {

// A TX I/Q DC offset as a percentage of its range (truncated toward zero).
int iq_percent(int offset);

// The AFC diagram: the header, then for a good measurement the low, middle
// and high DAC values with their voltages and frequency errors.
std::string afc_text(bool measured, const short (&dac)[3], const float (&error)[3]);

// The RSSI calibration's lines: 20 steps of 3 dB with DAC, voltage and
// difference, or (the project without an AGC) 4 values, with their voltage
// where the family shows it; and the caption over the 4 values.
std::vector<std::string> rssi_lines(const UiTraits& t, bool four_values, const short* values,
                                    const float* differences);
const char* rssi_four_values_header(const UiTraits& t);

// The AFC generator level when VARDO.INI has none.
float afc_default_level(const UiTraits& t, WORD project);

// The A/D calibrations' texts; `measured` false: the measurement failed.
// The one-value text serves the charger, and the battery where the family
// measures one point.
std::string battery_ad_text(bool measured, WORD low, WORD high);
std::string charger_ad_text(bool measured, WORD value);

}  // namespace rpab34en

namespace rpab34en {

// One line of the Quick Info window; a marked line shows selected.
struct InfoLine {
  std::string text;
  bool marked;
  bool operator==(const InfoLine&) const = default;
};

// The radio state the RF Information view shows.
struct RfView {
  bool tx, cont;
  WORD level, base_level, test_level, data_type;
  WORD cont_channel, channel, monitoring_channel;
  double cont_mhz, channel_mhz, monitoring_mhz;  // TX or RX frequencies as the unit
  WORD agc_db;
  short afc;
  WORD antenna_path;
  bool has_agc;
};

std::vector<InfoLine> rf_info_lines(const RfView& v);
// The short view: the phone's version and serial number, its cellular type
// (8 GSM, 9 PCN) and the SIM-lock line.
std::vector<InfoLine> quick_info_lines(const std::string& version, const std::string& serial, WORD cellular,
                                       bool sim_locks);

}  // namespace rpab34en

namespace rpab34en {

// A repair date as the warranty takes it: "MMYY", four digits.
bool valid_repair_date(const std::string& text);
// The current month and year as a repair date.
std::string repair_date(int month, int year);
// A service number: three digits.
bool valid_service_number(const std::string& text);

}  // namespace rpab34en
