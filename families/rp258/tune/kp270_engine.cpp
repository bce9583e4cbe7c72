/*
 * Keeps the TX power, AFC and RSSI calibration of one radio project as floats, and converts them
 * to and from the fixed-point words of the DSP parameter block and the EEPROM items. A tuning runs
 * from PCITUNINGSTART, through value changes, to PCITUNINGEND, which calculates, stores or ends
 * according to its op code. The steps shared with other projects live in the w_tune functions;
 * radio_of hands them callbacks, so that they come back to this engine for its own power level,
 * AFC, AGC and parameter block. Operation mode and active unit travel in the U_PHONE_DATA record,
 * whose saved_settings carry the state from before a tuning to its end step. Values are checked
 * for range before they are coded, because the coding itself truncates and wraps.
 */
#include <rp258/kp270_engine.h>

#include "data/phone_data.h"
#include "items/items.h"
#include "msg/coding.h"
#include "msg/frame.h"
#include "msg/requests.h"
#include "tune/tune.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace rp258;
using fncore::pci::kInvalidParameter;
using fncore::pci::kNotSupported;

namespace {

constexpr WORD kAfcItem = 261;
// Holds 17 bytes: the RSSI offset word and the fifteen compensation terms.
constexpr WORD kItemRssiCompensation = 3;

// Truncation towards zero into a word or a byte; a negative value keeps its
// two's-complement bits.
WORD word_of(double v) { return static_cast<WORD>(static_cast<int>(std::trunc(v))); }
// The detour through int gives negative values a defined wrap: -16.0 becomes 0xF0. The value must
// already lie within int, which the codable checks below see to.
BYTE byte_of(double v) { return static_cast<BYTE>(static_cast<int>(std::trunc(v))); }
short get_short(const BYTE* b) { return static_cast<short>(get_word(b)); }
signed char get_char(BYTE b) { return static_cast<signed char>(b); }

// The highest level number of the band's range, which is also its weakest: the default tables fall
// as the level rises.
WORD last_level(const U_PHONE_DATA& u) { return is_gsm(u) ? 15 : 10; }

// The TX power table words as both the block and EEPROM item 0 begin.
void put_tx_table(const float* table, BYTE* b) {
  // One unit is 1/16384, so 0.015 is coded as 245 and 1.0 as 16384. The base coefficient is not
  // among these sixteen words.
  for (int k = 0; k < 16; ++k) put_word(b + 2 * k, word_of(16384.0 * table[k]));
}

// Whether each value fits the word or byte it is coded into. The table words
// are read back unsigned; the slope and the AFC coefficients are measured
// signed and read back unsigned, so either reading of their word holds.
bool tx_table_codable(const float* table) {
  return std::all_of(table, table + 16, [](float c) { return fits_word(16384.0 * c); });
}
bool afc_codable(const C_270MSG& e) {
  return fits_word_bits(8192.0 * e.m_fAfcSlope) &&
         std::all_of(std::begin(e.m_afAfcCoefficient), std::end(e.m_afAfcCoefficient),
                     [](float c) { return fits_word_bits(2048.0 * c); });
}
// With 32 steps per unit in a signed byte, a term can run from -4 to just under 4.
bool rssi_terms_codable(const C_270MSG& e) {
  return std::all_of(std::begin(e.m_afRssiTerm), std::end(e.m_afRssiTerm),
                     [](float t) { return fits_signed_char(32.0 * t); });
}
// Covers each value BUILDBLOCK codes, since that method does no checking of its own. The parameter
// is a byte already and needs no test.
bool block_codable(const C_270MSG& e) {
  return tx_table_codable(e.m_afTxPower) && afc_codable(e) && fits_short(64.0 * e.m_fRssiOffset) &&
         fits_signed_char(32.0 * e.m_fNifGainCorrection) && rssi_terms_codable(e);
}
// The words the power level sends: the ramp scaled by the level's
// coefficient in local burst mode, else the table.
bool level_codable(const float* table, const U_PHONE_DATA& u) {
  // Outside local mode the whole table is sent, so an entry that does not fit blocks the other
  // levels too.
  if (u.phone_mode != kLocalMode) return tx_table_codable(table);
  // Local continuous mode sends a constant ramp, which has nothing to check.
  if (u.operation_mode != kBurst) return true;
  const double c = table[std::min<WORD>(u.tx_power_level, kBaseLevel)];
  // Must stay the same formula as the ramp in PCICSENDTXPOWERLEVEL, or that method could send
  // wrapped words.
  return std::all_of(std::begin(u.ramp), std::end(u.ramp), [c](WORD r) { return fits_short(c * r - 512); });
}

// The engine's own steps where the radio takes its settings; the AFC value
// goes out as 0.
RadioProject radio_of(C_270PCI* engine) {
  // The entries are positional: level, AFC, AGC, block read, block send, context. The context is
  // the bare engine pointer, so the table must not outlive the engine; the callers here build a
  // new one for each call.
  return {
      [](U_PHONE_DATA& u, void* e) { return static_cast<C_270PCI*>(e)->PCICSENDTXPOWERLEVEL(u); },
      [](U_PHONE_DATA& u, void* e) { return static_cast<C_270PCI*>(e)->PCICSENDAFC(u, 0); },
      [](U_PHONE_DATA& u, void* e) { return static_cast<C_270PCI*>(e)->PCICSENDAGC(u); },
      [](U_PHONE_DATA& u, void* e) { return static_cast<C_270PCI*>(e)->PCISENDDSPPARAMETERSASKING(u); },
      [](U_PHONE_DATA& u, void* e) { return static_cast<C_270PCI*>(e)->PCICSENDDSPPARAMETERS(u); },
      engine,
  };
}

}  // namespace

inline namespace fncore_cb2 {

// --- C_270MSG ---------------------------------------------------------------

C_270MSG::C_270MSG()
    : m_afFrequencyError{}, m_fTunedFrequencyError(0), m_afAfcCoefficient{}, m_fAfcSlope(0), m_afTxPower{},
      m_afRssiTerm{}, m_fRssiOffset(0), m_fNifGainCorrection(0) {
  // The other coefficients start at zero until a table or block is read or the defaults are set;
  // the base has a usable value from the start.
  m_afTxPower[kBaseLevel] = 0.015f;
}

// Layout: table at 0, AFC slope at 32, three AFC coefficients at 34, RSSI offset at 40, gain
// correction at 42, fifteen RSSI terms at 43 and the parameter at 58. PARSEBLOCK has to mirror any
// change, and the caller must have passed block_codable first.
void C_270MSG::BUILDBLOCK(BYTE parameter, BYTE* b) const {
  put_tx_table(m_afTxPower, b);
  put_word(b + 32, word_of(8192.0 * m_fAfcSlope));
  for (int k = 0; k < 3; ++k) put_word(b + 34 + 2 * k, word_of(2048.0 * m_afAfcCoefficient[k]));
  put_word(b + 40, word_of(64.0 * m_fRssiOffset));
  b[42] = byte_of(32.0 * m_fNifGainCorrection);
  for (int n = 0; n < 15; ++n) b[43 + n] = byte_of(32.0 * m_afRssiTerm[n]);
  b[58] = parameter;
}

// The slope and AFC words are read unsigned: a slope of -0.5 is coded as 0xF000 and comes back as
// 7.5, which codes to 0xF000 again, so the bits survive the round trip. The base coefficient is
// not in the block and keeps its value.
void C_270MSG::PARSEBLOCK(const BYTE* b, U_PHONE_DATA& u) {
  for (int k = 0; k < 16; ++k) m_afTxPower[k] = static_cast<float>(get_word(b + 2 * k) / 16384.0);
  m_fAfcSlope = static_cast<float>(get_word(b + 32) / 8192.0);
  for (int k = 0; k < 3; ++k) m_afAfcCoefficient[k] = static_cast<float>(get_word(b + 34 + 2 * k) / 2048.0);
  m_fRssiOffset = static_cast<float>(get_short(b + 40) / 64.0);
  m_fNifGainCorrection = static_cast<float>(get_char(b[42]) / 32.0);
  // A block that never had its compensation terms measured keeps ours.
  if (std::any_of(b + 43, b + 58, [](BYTE v) { return v != 0; }))
    for (int n = 0; n < 15; ++n) m_afRssiTerm[n] = static_cast<float>(get_char(b[43 + n]) / 32.0);
  // Kept in the record so that PCICSENDDSPPARAMETERS can send the same byte back.
  u.parameter_byte = b[58];
}

WORD C_270MSG::MSGLOCFREQUENCYERRORREAD(float* value) {
  double reading = 0;
  if (WORD r = w_msg_frequency_error_read(&reading)) return r;
  *value = static_cast<float>(reading);
  return 0;
}

WORD C_270MSG::MSGMDIDSPPARAMETERS(BYTE mode, BYTE parameter) {
  // Refuses before anything is sent, so the phone does not get a partly wrapped block.
  if (!block_codable(*this)) return kInvalidParameter;
  BYTE block[kBlockSize];
  BUILDBLOCK(parameter, block);
  return msg::Request(false, 0x29).u8(2).u8(0x3C).u8(mode).raw(block, kBlockSize).send(0xC4, 2, 4, 3);
}

WORD C_270MSG::PCIRSSICALIBRATION(U_PHONE_DATA& u) {
  // The request's last byte is the reading parameter the other hardware
  // project uses for its low reference: the phone gets a defined value
  // rather than whatever an earlier request left in the frame.
  double version = 0;
  if (WORD r = w_tune_dsp_version(&version)) return r;
  const BYTE parameter = w_tune_rssi_parameter(u, version, kRssiLowReference);
  if (WORD r = msg::Request(false, 0x29).u8(2).u8(0x70).u8(0x1F).u8(parameter).send(0xC4, 2, 25, 3)) return r;
  // The last term is read from d[20]; the members change only once this check has passed.
  if (!msg::has(20)) return msg::kWrong;
  const BYTE* d = msg::reply_data();
  // The offset has 64 steps per unit, so a word of 0xFFC0 reads as -1.0; the gain correction and
  // the terms have 32.
  m_fRssiOffset = static_cast<float>(get_short(d + 3) / 64.0);
  m_fNifGainCorrection = static_cast<float>(get_char(d[5]) / 32.0);
  for (int n = 1; n <= 15; ++n) m_afRssiTerm[n - 1] = static_cast<float>(get_char(d[5 + n]) / 32.0);
  return 0;
}

WORD C_270MSG::PCISENDDSPPARAMETERSASKING(U_PHONE_DATA& u) {
  BYTE block[kBlockSize];
  if (WORD r = w_eeprom_read(kItemDspBlock, kBlockSize, block)) return r;
  PARSEBLOCK(block, u);
  return 0;
}

WORD C_270MSG::PCICSENDDSPPARAMETERS(U_PHONE_DATA& u) { return MSGMDIDSPPARAMETERS(0, u.parameter_byte); }

// --- C_270PCI: radio state --------------------------------------------------

WORD C_270PCI::PCILOCALMODESET(U_PHONE_DATA& u, WORD item) { return w_local_mode_set(u, item, radio_of(this)); }

WORD C_270PCI::PCIOPERATINGMODESET(U_PHONE_DATA& u, WORD unit) { return w_active_unit_set(u, unit, radio_of(this)); }

WORD C_270PCI::PCICSETACTIVEUNIT(U_PHONE_DATA& u) { return w_tune_active_unit_apply(u, radio_of(this)); }

// Both channels must lie in the band, even in continuous mode, where the second one is not used.
// An unknown mode is refused before the record changes; a failure while applying leaves the new
// channels and mode in place.
WORD C_270PCI::PCICHANNELSET(U_PHONE_DATA& u, WORD channel, WORD second, WORD mode) {
  if (!in_band(u, channel) || !in_band(u, second)) return kInvalidParameter;
  if (mode == kBurst) {
    u.traffic_channel = stored_channel(u, channel);
    u.monitoring_channel = stored_channel(u, second);
  } else if (mode == kContinuous) {
    u.continuous_channel = stored_channel(u, channel);
  } else {
    return kInvalidParameter;
  }
  u.operation_mode = mode;
  return PCICSETOPERATIONMODE(u);
}

WORD C_270PCI::PCICSETOPERATIONMODE(U_PHONE_DATA& u) { return w_tune_operation_apply(u, radio_of(this)); }

// Only item 261 sends a word. Its neighbours 256 to 260 and 262 are answered as not supported,
// anything else as invalid.
WORD C_270PCI::PCIAFCSET(U_PHONE_DATA& u, WORD item, short value) {
  if (item == kAfcItem) return PCICSENDAFC(u, value);
  if ((item >= 256 && item <= 260) || item == 262) return kNotSupported;
  return kInvalidParameter;
}

WORD C_270PCI::PCICSENDAFC(U_PHONE_DATA& u, short value) {
  // The AFC word only acts on the receiver of continuous mode.
  if (u.operation_mode != kContinuous) return 0;
  // The parameter goes before the command, and a failed write stops here, so command 4 is not
  // issued with an old parameter.
  if (WORD r = w_dsp_word_write(kDspParameter, static_cast<WORD>(value))) return r;
  return w_dsp_word_write(kDspCommand, 4);
}

// Unlike the shared w_tune_agc_send, this project passes the AGC word itself with command 7 and
// writes neither of the two AGC cells. Outside continuous reception it reports success without
// sending, so callers need not test first.
WORD C_270PCI::PCICSENDAGC(U_PHONE_DATA& u) {
  if (!both_continuous(u)) return 0;
  if (WORD r = w_dsp_word_write(kDspParameter, u.agc_manual ? u.agc_word : w_tune_agc_word(u))) return r;
  return w_dsp_word_write(kDspCommand, 7);
}

// Local mode writes a finished ramp of 32 words; otherwise the coefficient table is written and
// the level is selected by message.
WORD C_270PCI::PCICSENDTXPOWERLEVEL(U_PHONE_DATA& u) {
  // Level 16, the test level, takes the base coefficient.
  if (!level_codable(m_afTxPower, u)) return kInvalidParameter;
  const WORD level = std::min<WORD>(u.tx_power_level, kBaseLevel);
  const double c = m_afTxPower[level];
  if (u.phone_mode == kLocalMode) {
    BYTE ramp[64];
    // With a coefficient of 0.5 a ramp value of 1000 gives 500 - 512 = -12, sent as 0xFFF4. A ramp
    // value of 0 gives -512, which is the 0xFE00 written throughout in continuous mode.
    for (int i = 0; i < 32; ++i)
      put_word(ramp + 2 * i, u.operation_mode == kBurst ? word_of(c * u.ramp[i] - 512) : WORD(0xFE00));
    return w_msg_memory_write(2, 1, 0, kDspRamp, sizeof ramp, ramp);
  }
  BYTE table[32];
  put_tx_table(m_afTxPower, table);
  if (WORD r = w_msg_memory_write(2, 1, 0, kDspCoefficients, sizeof table, table)) return r;
  // Another level first, so the phone takes the level itself as a change.
  const WORD other = level >= last_level(u) ? level - 1 : level + 1;
  // On GSM level 4 goes out as 5 and then 4, level 15 as 14 and then 15.
  if (WORD r = w_msg_tx_power_level_set(1, 0, 1, 0, other)) return r;
  return w_msg_tx_power_level_set(1, 0, 1, 0, level);
}

// --- C_270PCI: tuning -------------------------------------------------------

WORD C_270PCI::PCITUNINGSTART(U_PHONE_DATA& u, WORD item, WORD kind) {
  w_tuning_save_mode_words(u);
  // Kind 3 starts from what the phone has stored; kind 2, where it is accepted, starts from zeros
  // or the default table.
  const bool stored = kind == 3;
  WORD r = 0;
  switch (item) {
    case 512: r = stored ? w_tune_rssi_start(u) : kNotSupported; break;
    case 513: r = stored ? PCITAFCTUNINGSTART(u) : kNotSupported; break;
    case 514:
      if (kind != 2 && kind != 3) return kInvalidParameter;
      // Cleared before the read, so a failed read leaves zeros and not the values of an earlier
      // tuning.
      u.iq_gain = u.iq_phase = u.iq_offset_i = u.iq_offset_q = 0;
      if (stored) r = w_tune_iq_read(u);
      if (r == 0) r = PCITTXIQTUNINGSTART(u);
      break;
    case 515:
      if (kind == 2) {
        PCICTXTBLINITIALIZE(u);
      } else if (kind == 3) {
        r = PCICSENDTXTBLASKING(u);
      } else {
        return kNotSupported;
      }
      // In local mode the tuning opens with the transmitter in burst mode at the last level. The
      // ramp is sent before TX control switches the transmitter on, so the first bursts already
      // use it.
      if (r == 0 && u.phone_mode == kLocalMode) {
        u.active_unit = kTransmitter;
        u.tx_power_level = last_level(u);
        u.operation_mode = kBurst;
        if (u.tx_data_type == 256) {
          u.tx_data_type = 257;
          w_tune_mode_settings_send(u);  // the transmitter is switched next in any case
        }
        r = PCICSENDTXPOWERLEVEL(u);
        if (r == 0) r = w_tune_tx_control_apply(u);
      }
      break;
    case 517: r = stored ? w_msg_ad_read(1, &u.ad[kAdCharger]) : kNotSupported; break;
    case 518: r = stored ? w_msg_ad_read(0, &u.ad[kAdBattery]) : kNotSupported; break;
    case 536: r = w_tune_noise_start(u); break;
    default: return kInvalidParameter;
  }
  // A start that fails leaves active_tuning as it was.
  if (r == 0) u.active_tuning = item;
  return r;
}

// Items 293, 296 and so on up to 338 stand for levels 0 to 15, and 378 for the base coefficient.
// Item 377, which the shared w_tune_power_step accepts, is refused here.
WORD C_270PCI::PCITUNINGVALUECHANGE(U_PHONE_DATA& u, WORD item, int steps) {
  if ((item >= 293 && item <= 338 && (item - 293) % 3 == 0) || item == 378)
    return PCITTXPOWERTUNINGVALUECHANGE(u, item, steps);
  if (item >= 348 && item <= 351) return w_tune_iq_step(u, item, steps);
  return kInvalidParameter;
}

WORD C_270PCI::PCITTXPOWERTUNINGVALUECHANGE(U_PHONE_DATA& u, WORD item, int steps) {
  int index = -1;
  if (item >= 293 && item <= 338 && (item - 293) % 3 == 0) index = (item - 293) / 3;
  if (item == 378) index = kBaseLevel;
  if (index < 0) return kInvalidParameter;
  float& c = m_afTxPower[index];
  const float before = c;
  const WORD level_before = u.tx_power_level;
  // Each step changes the coefficient by 0.73 percent, so ten steps up raise it by about 7.5
  // percent. Only one of the two loops runs; with zero steps the value is simply sent again.
  for (int n = 0; n < steps; ++n) c *= 1.0073f;
  for (int n = 0; n < -steps; ++n) c /= 1.0073f;
  if (steps > 0 && c > 1.0f) c = 1.0f;
  // A factor cannot move a coefficient off zero, so a downward step that ends there sets 0.001.
  if (steps < 0 && !(c > 0)) c = 0.001f;
  // Set before the check because level_codable looks up the coefficient by this level in local
  // mode.
  u.tx_power_level = static_cast<WORD>(index);
  // A step whose words would not fit is refused; the table keeps its entry.
  if (!level_codable(m_afTxPower, u)) {
    c = before;
    u.tx_power_level = level_before;
    return kInvalidParameter;
  }
  return PCICSENDTXPOWERLEVEL(u);
}

void C_270PCI::PCITUNINGABANDON(U_PHONE_DATA& u) { w_tuning_abandon(u, radio_of(this)); }

// Op 4 calculates, 5 stores what the engine holds, 6 does both and 7 ends the tuning.
WORD C_270PCI::PCITUNINGEND(U_PHONE_DATA& u, WORD item, WORD op) {
  if (op < 4 || op > 7) return kInvalidParameter;
  const bool calculate = op == 4 || op == 6, store = op == 5 || op == 6, end = op == 7;
  WORD r = 0;
  switch (item) {
    case 512:
      // Calibration data that failed to come in is not stored.
      if (calculate) r = PCIRSSICALIBRATION(u);
      if (store && r == 0) r = PCICSENDRSSITOEEPROM(u);
      if (end) {
        // Written by w_tune_rssi_start, so the end step relies on a start having run.
        u.operation_mode = u.saved_settings[0];
        u.active_unit = u.saved_settings[1];
        r = w_tune_tx_control_apply(u);
        if (r == 0 && both_continuous(u)) r = PCICSENDAGC(u);
      }
      break;
    case 513: {
      // The end step restores the radio whatever came before; a failed
      // measurement is neither stored nor hidden behind a later success.
      WORD first = 0;
      if (calculate) r = first = PCITAFCTUNINGPREPARE(u);
      if (store && first == 0) r = first = PCICSENDAFCDIAGRAMTOEEPROM();
      // A bare store leaves the radio alone; the other ops send its state again.
      if (op != 5) r = PCITAFCTUNINGEND(u, op);
      if (op == 6 && first) r = first;
      break;
    }
    case 515:
      if (calculate) r = PCICTXPWRTUNINGCALCULATION(u);
      // A nonzero answer means the levels are out of order, and such a table is not written.
      if (r == 0 && store) r = PCICISPWRLEVELORDEROK(u) ? kInvalidParameter : PCICSENDTXTBLTOEEPROM(u);
      if (r == 0 && end) r = w_tune_tx_power_end(u, radio_of(this));
      break;
    default:
      if (!w_tuning_end_shared(u, item, op, &r)) r = kInvalidParameter;
      break;
  }
  // Cleared even when the end step failed or the item is unknown.
  if (end) u.active_tuning = 0;
  return r;
}

// The words have the EEPROM scale, so 12648 becomes about 0.772. The level stretches the curve
// does not cover are flat, while levels 5 to 15 on GSM and 0 to 10 on the other band fall
// strictly, as the order check demands.
void C_270PCI::PCICTXTBLINITIALIZE(U_PHONE_DATA& u) {
  static constexpr WORD kGsm[16] = {12648, 12648, 12648, 12648, 12648, 12648, 9633, 7405,
                                    5734,  4489,  3555,  2834,  2277,  1851,  1523, 1261};
  static constexpr WORD kPcn[16] = {8683, 7045, 5832, 4898, 4194, 3653, 3227, 2916,
                                    2670, 2506, 2375, 2375, 2375, 2375, 2375, 2375};
  const WORD* k = is_gsm(u) ? kGsm : kPcn;
  for (int n = 0; n < 16; ++n) m_afTxPower[n] = static_cast<float>(k[n] / 16384.0);
  m_afTxPower[kBaseLevel] = 0.015f;
}

// The item holds only the sixteen level words, so the base coefficient stays as it is.
WORD C_270PCI::PCICSENDTXTBLASKING(U_PHONE_DATA&) {
  BYTE b[32];
  if (WORD r = w_eeprom_read(kItemTxTable, sizeof b, b)) return r;
  for (int k = 0; k < 16; ++k) m_afTxPower[k] = static_cast<float>(get_word(b + 2 * k) / 16384.0);
  return 0;
}

WORD C_270PCI::PCICSENDTXTBLTOEEPROM(U_PHONE_DATA&) {
  if (!tx_table_codable(m_afTxPower)) return kInvalidParameter;
  BYTE b[32];
  put_tx_table(m_afTxPower, b);
  return w_eeprom_write(kItemTxTable, sizeof b, b);
}

// Returns 0 when the order is right and an error code when it is not, so the result must not be
// read as a yes.
WORD C_270PCI::PCICISPWRLEVELORDEROK(U_PHONE_DATA& u) { return w_tune_levels_in_order(m_afTxPower, is_gsm(u)); }

WORD C_270PCI::PCICTXPWRTUNINGCALCULATION(U_PHONE_DATA& u) {
  // On error the levels between the adjusted ones are unchanged, but the fills below still run.
  const WORD r = w_tune_tx_curve(m_afTxPower, is_gsm(u));
  // The levels outside the adjusted range take the nearest adjusted one;
  // on the upper band level 15 keeps its own.
  if (is_gsm(u)) {
    std::fill(m_afTxPower, m_afTxPower + 5, m_afTxPower[5]);
  } else {
    std::fill(m_afTxPower + 11, m_afTxPower + 15, m_afTxPower[10]);
  }
  return r;
}

// The gain correction is measured together with these values but is not part of this item, so it
// is not checked here.
WORD C_270PCI::PCICSENDRSSITOEEPROM(U_PHONE_DATA&) {
  if (!fits_short(64.0 * m_fRssiOffset) || !rssi_terms_codable(*this)) return kInvalidParameter;
  BYTE b[17];
  put_word(b, word_of(64.0 * m_fRssiOffset));
  for (int n = 0; n < 15; ++n) b[2 + n] = byte_of(32.0 * m_afRssiTerm[n]);
  return w_eeprom_write(kItemRssiCompensation, sizeof b, b);
}

// Measures the frequency error at three AFC words and derives the coefficients and the slope. The
// calibration members are written only after all three readings succeeded.
WORD C_270PCI::PCITAFCTUNINGSTART(U_PHONE_DATA& u) {
  u.saved_settings[0] = u.operation_mode;
  u.saved_settings[1] = u.active_unit;
  // One constant serves both fields; w_tune_tx_control_apply accepts continuous mode only with the
  // receiver active.
  u.operation_mode = u.active_unit = kContinuous;
  WORD r = w_tune_tx_control_apply(u);
  if (r == 0) {
    busy_wait_ms(500);
    r = w_msg_dsp_1e_request();
  }
  // The three points: AFC 0, the lowest and the highest word. Each waits
  // for the synthesiser to settle; the pauses between run in any case.
  const short dac[3] = {0, -1024, 1023};
  float e[3] = {};
  for (int k = 0; k < 3; ++k) {
    busy_wait_ms(500);
    if (r) continue;
    r = PCIAFCSET(u, kAfcItem, dac[k]);
    if (r == 0) {
      busy_wait_ms(500);
      r = MSGLOCFREQUENCYERRORREAD(&e[k]);
    }
  }
  if (r) return r;
  float mid = e[0], lo = e[1], hi = e[2];
  // On the upper band the reading wraps at the ends of the AFC range.
  if (u.band == kPcn) {
    // A low-end reading of 3.0 becomes about -0.14, and a high-end reading of -1.0 about 2.14, so
    // the three points run in one direction again.
    if (lo > 0) lo -= static_cast<float>(std::numbers::pi);
    if (hi < 0) hi += static_cast<float>(std::numbers::pi);
  }
  m_afFrequencyError[0] = static_cast<float>(lo * kHzPerUnit);
  m_afFrequencyError[1] = static_cast<float>(mid * kHzPerUnit);
  m_afFrequencyError[2] = static_cast<float>(hi * kHzPerUnit);
  // Stored as low, middle, high, although the measurement began with the middle. The division
  // takes the values back to the unit of the raw reading.
  for (int k = 0; k < 3; ++k) m_afAfcCoefficient[k] = static_cast<float>(m_afFrequencyError[k] / kHzPerUnit);
  // 16376 is eight times 2047, the distance between the two end words. Readings of -1 and 1 give
  // 110 / 16376, about 0.0067, which is coded as 55.
  m_fAfcSlope = static_cast<float>((hi - lo) / 16376.0 * 55);
  return 0;
}

// Measures the error left at AFC 0. It needs the continuous mode set up by the start, since
// PCICSENDAFC sends nothing in any other.
WORD C_270PCI::PCITAFCTUNINGPREPARE(U_PHONE_DATA& u) {
  if (WORD r = PCIAFCSET(u, kAfcItem, 0)) return r;
  busy_wait_ms(500);
  float e = 0;
  if (WORD r = MSGLOCFREQUENCYERRORREAD(&e)) return r;
  m_fTunedFrequencyError = static_cast<float>(e * kHzPerUnit);
  return 0;
}

// Eight bytes: the slope, then the low, middle and high coefficients. The AFC value is not stored,
// unlike in the shared w_tune_afc_store.
WORD C_270PCI::PCICSENDAFCDIAGRAMTOEEPROM() {
  if (!afc_codable(*this)) return kInvalidParameter;
  BYTE b[8];
  put_word(b, word_of(8192.0 * m_fAfcSlope));
  for (int k = 0; k < 3; ++k) put_word(b + 2 + 2 * k, word_of(2048.0 * m_afAfcCoefficient[k]));
  return w_eeprom_write(kItemAfc, sizeof b, b);
}

// Only op 7 goes back to the saved mode and unit; after a calculation the radio stays in the
// tuning state. The parameter block goes last, so that the DSP gets the coefficients the engine
// now holds.
WORD C_270PCI::PCITAFCTUNINGEND(U_PHONE_DATA& u, WORD op) {
  if (op == 7) {
    u.operation_mode = u.saved_settings[0];
    u.active_unit = u.saved_settings[1];
  }
  if (WORD r = w_tune_tx_control_apply(u)) return r;
  if (both_continuous(u))
    if (WORD r = PCICSENDAGC(u)) return r;
  if (WORD r = PCICSENDAFC(u, 0)) return r;
  return PCICSENDDSPPARAMETERS(u);
}

WORD C_270PCI::PCITTXIQTUNINGSTART(U_PHONE_DATA& u) { return w_tune_iq_start(u, radio_of(this)); }

}  // inline namespace fncore_cb2
