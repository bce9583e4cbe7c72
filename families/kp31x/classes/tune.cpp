/*
 * Carries out the phone's calibrations: A/D converter, charge current, AFC, receiver, transmitter
 * I/Q and transmitter power. A tuning needs its name and start kind first, from TUNESTART or a
 * constructor; then it is switched on, its value read or changed, and the result saved or dropped
 * when it ends. The base class gives the common procedure, and derived classes replace steps that
 * need a battery check, waits or other calls. Several classes work through pointers into the
 * shared phone_data.
 */
#include <kp31x/tune.h>

#include "classes/band_bus.h"
#include <kp31x/rf.h>
#include "core/state.h"
#include "frame/frame.h"
#include "pcit/pcit.h"
#include "proc/pci_identity.h"
#include "proc/pci_proc.h"

#include <cstdint>
#include <new>

using kp31x::core::phone_data_ready;

inline namespace kp31x_cb1 {

// ---------------------------------------------------------------------------
// C_31XPCITUNE

C_31XPCITUNE::C_31XPCITUNE() = default;
C_31XPCITUNE::~C_31XPCITUNE() = default;

BOOL C_31XPCITUNE::SETTUNEON() {
  // Name 0 means that no tuning has been chosen yet.
  if (!GETTUNENAME()) return SETSTATUS(PCI_INVALID_PARAMETER);
  if (!phone_data_ready(*this)) return FALSE;
  WORD mode;
  switch (GETTUNESTART()) {
    case 2: mode = PCI_READ_PHONE; break;
    case 3: mode = PCI_READ_PHONE_MODE3; break;
    default: mode = PCI_DEFAULT; break;
  }
  // Start kind 2 has the mode and the band set before the procedure starts; the other kinds skip
  // this.
  if (mode == PCI_READ_PHONE) {
    SETSTATUS(pci_ms_mode_set(0x4));
    C_31XPCIBAND band;
    band.DOBANDSELECTION();
  }
  if (ISSTATUSOK()) {
    SETSTATUS(pci_proc_start(GETTUNENAME(), mode));
    if (ISSTATUSOK()) SETTUNEFLAG(1);
  }
  return ISSTATUSOK();
}

BOOL C_31XPCITUNE::SETTUNEOFF() {
  if (ISTUNEON()) {
    SETSTATUS(pci_proc_end(GETTUNENAME(), PCI_EXIT));
    // The flag falls even if the end request failed, so a second call sends nothing.
    SETTUNEFLAG(0);
  }
  return ISSTATUSOK();
}

BOOL C_31XPCITUNE::SETDATATOPHONE() {
  // Saves without clearing the flag, so SETTUNEOFF must still end the procedure.
  if (GETTUNENAME() && ISTUNEON()) return SETSTATUS(pci_proc_end(GETTUNENAME(), PCI_SAVE));
  return SETSTATUS(PCI_GENERAL_ERROR);
}

// ---------------------------------------------------------------------------
// A/D calibrations

C_31XPCIADBAT::C_31XPCIADBAT() = default;
C_31XPCIADBAT::C_31XPCIADBAT(WORD) {}
C_31XPCIADBAT::~C_31XPCIADBAT() = default;

// A wrong battery has its own index, so it can be told from other errors.
WORD C_31XPCIADBAT::GETSTATUSINDEX() {
  return GETSTATUS() == PCI_WRONG_BATTERY ? 11200 : C_31XPCITUNE::GETSTATUSINDEX();
}

void C_31XPCIADBAT::TUNESTART() {
  SETTUNENAME(PCI_TUNE_BATT_VOLTAGE);
  SETTUNESTART(2);
  m_dVRef = 0.0;
}

bool C_31XPCIADBAT::battery_ok() {
  if (!phone_data_ready(*this)) return false;
  DWORD value = 0;
  SETSTATUS(pci_value_read(2314, &value));
  // A failed read counts as size 0, which is below 318, so it ends as PCI_WRONG_BATTERY and not as
  // the read error. Sizes 318 to 369 pass, both ends included.
  const std::int32_t size = ISSTATUSOK() ? static_cast<std::int32_t>(value) : 0;
  if (size < 318 || size > 369) SETSTATUS(PCI_WRONG_BATTERY);
  return ISSTATUSOK();
}

BOOL C_31XPCIADBAT::start_with(WORD value_id) {
  // Ends a tuning that is still running before the battery is checked and a new one begins.
  SETTUNEOFF();
  if (battery_ok()) {
    // Starts the procedure directly and not through the base SETTUNEON, so no band selection takes
    // place. TUNESTART must have set the name.
    SETSTATUS(pci_proc_start(GETTUNENAME(), PCI_READ_PHONE));
    if (ISSTATUSOK())
      SETSTATUS(value_id == 4255 ? pcit_batt_voltage_value_set(value_id, 10.0)
                                 : pcit_charge_voltage_value_set(value_id, 10.0));
  }
  SETTUNEFLAG(ISSTATUSOK() ? 1 : 0);
  return ISSTATUSOK();
}

BOOL C_31XPCIADBAT::SETTUNEON() { return start_with(4255); }
// The result is value 4253, not the 4255 written at the start.
BOOL C_31XPCIADBAT::GETDATAFROMPHONE() { return SETSTATUS(pci_tuning_value_get(4253, &m_dVRef, PCI_PC)); }
double C_31XPCIADBAT::GETVREF() const { return m_dVRef; }
BOOL C_31XPCIADBAT::ISINALLOWEDRANGE() { return m_dVRef >= m_dLow && m_dVRef <= m_dHigh; }

C_31XPCIADCHA::C_31XPCIADCHA() {
  // Replaces the limits of the battery class; the inherited range check then uses these.
  m_dLow = 470.0;
  m_dHigh = 570.0;
}
C_31XPCIADCHA::~C_31XPCIADCHA() = default;
void C_31XPCIADCHA::TUNESTART() { SETTUNENAME(PCI_TUNE_CHARGE_VOLTAGE); }
BOOL C_31XPCIADCHA::SETTUNEON() { return start_with(4252); }
BOOL C_31XPCIADCHA::GETDATAFROMPHONE() { return SETSTATUS(pci_tuning_value_get(4252, &m_dVRef, PCI_PC)); }

namespace {
// The battery check of the BSI calibration, through a battery object.
struct BatteryCheck : C_31XPCIADBAT {
  bool ok() { return battery_ok(); }
};
}  // namespace

C_31XPCIADBSI::C_31XPCIADBSI() = default;
C_31XPCIADBSI::~C_31XPCIADBSI() = default;
WORD C_31XPCIADBSI::GETSTATUSINDEX() {
  return GETSTATUS() == PCI_WRONG_BATTERY ? 11200 : C_31XPCITUNE::GETSTATUSINDEX();
}
void C_31XPCIADBSI::TUNESTART() {
  SETTUNENAME(1);
  SETTUNESTART(2);
  m_dVRef = 0.0;
}
BOOL C_31XPCIADBSI::SETTUNEON() {
  SETTUNEOFF();
  BatteryCheck check;
  const bool ok = check.ok();
  // The check ran on another object. Without this copy a wrong battery would not reach this
  // object's status, which the flag and GETSTATUSINDEX depend on.
  SETSTATUS(check.GETSTATUS());
  if (ok) SETSTATUS(pcit_bsi_tuning_start(PCI_DEFAULT));
  SETTUNEFLAG(ISSTATUSOK() ? 1 : 0);
  return ISSTATUSOK();
}
// Sent whether or not a tuning is marked as running, so SETTUNEON also ends one that this object
// did not start.
BOOL C_31XPCIADBSI::SETTUNEOFF() { return SETSTATUS(pcit_bsi_tuning_end(PCI_EXIT)); }
BOOL C_31XPCIADBSI::SETDATATOPHONE() { return SETSTATUS(pcit_bsi_tuning_end(PCI_SAVE_EXIT)); }
BOOL C_31XPCIADBSI::GETDATAFROMPHONE() { return SETSTATUS(pcit_ad_converter_value_load(4355, &m_dVRef)); }

C_31XPCIADBTEMP::C_31XPCIADBTEMP() = default;
C_31XPCIADBTEMP::~C_31XPCIADBTEMP() = default;
WORD C_31XPCIADBTEMP::GETSTATUSINDEX() { return C_31XPCITUNE::GETSTATUSINDEX(); }
void C_31XPCIADBTEMP::TUNESTART() {
  SETTUNENAME(PCI_TUNE_AD_CONVERTER);
  SETTUNESTART(2);
  m_dVRef = 0.0;
}
BOOL C_31XPCIADBTEMP::SETTUNEON() {
  SETTUNEOFF();
  // Unlike the battery voltage and BSI tunings, this one starts without a battery size check.
  return SETSTATUS(pcit_batt_temp_tuning_start(PCI_DEFAULT));
}
BOOL C_31XPCIADBTEMP::SETTUNEOFF() { return SETSTATUS(pcit_batt_temp_tuning_end(PCI_EXIT)); }
BOOL C_31XPCIADBTEMP::SETDATATOPHONE() { return SETSTATUS(pcit_batt_temp_tuning_end(PCI_SAVE_EXIT)); }
BOOL C_31XPCIADBTEMP::GETDATAFROMPHONE() { return SETSTATUS(pcit_ad_converter_value_load(4356, &m_dVRef)); }

// ---------------------------------------------------------------------------
// Charge current

C_31XPCICHACURRCALIBRATION::C_31XPCICHACURRCALIBRATION() = default;
C_31XPCICHACURRCALIBRATION::~C_31XPCICHACURRCALIBRATION() = default;

void C_31XPCICHACURRCALIBRATION::TUNESTART() {
  SETTUNENAME(PCI_TUNE_CHARGE_CURRENT);
  SETTUNESTART(1);
  m_dResult = 0.0;
}

BOOL C_31XPCICHACURRCALIBRATION::SETTUNEON() {
  SETTUNEOFF();
  if (!phone_data_ready(*this)) return FALSE;
  // Two writes half a second apart prepare the phone before the procedure starts; their results
  // are not looked at.
  pci_value_write(2365, 4);
  fn_wait_ms(500);
  pci_value_write(2365, 1);
  const BOOL started = C_31XPCITUNE::SETTUNEON();
  // Waits after the start before the first value is written.
  fn_wait_ms(200);
  if (started) SETSTATUS(pci_tuning_value_set(PCI_TVAL_CHARGE_CURRENT, 10.0, PCI_PHONE));
  return ISSTATUSOK();
}

BOOL C_31XPCICHACURRCALIBRATION::SETTUNEOFF() {
  // Nothing to end counts as success and clears an older error, so SETTUNEON begins with status 0.
  if (!ISTUNEON()) return SETSTATUS(0);
  // The last result read decides: 400 is saved, 305 is dropped. GETDATAFROMPHONE must therefore
  // run before switching off, as the 0.0 from TUNESTART is out of range. Restarting a running
  // tuning passes here too and may save it.
  SETSTATUS(pci_proc_end(GETTUNENAME(), ISINALLOWEDRANGE() ? PCI_SAVE_EXIT : PCI_EXIT));
  SETTUNEFLAG(0);
  return ISSTATUSOK();
}

BOOL C_31XPCICHACURRCALIBRATION::GETDATAFROMPHONE() {
  return SETSTATUS(pci_tuning_value_get(PCI_TVAL_CHARGE_CURRENT, &m_dResult, PCI_PC));
}
double C_31XPCICHACURRCALIBRATION::GETRESULT() const { return m_dResult; }
BOOL C_31XPCICHACURRCALIBRATION::ISINALLOWEDRANGE() { return m_dResult >= 306.0 && m_dResult <= 500.0; }

// ---------------------------------------------------------------------------
// AFC and RSSI

C_31XPCIAFC::C_31XPCIAFC() {
  if (!phone_data) return;
  // Pointers into phone_data, not copies. The getters test phone_data again on each call, since it
  // may be gone by then, and give 0 in that case.
  m_pnPoints = phone_data->afc.points;
  m_pfErrors = phone_data->afc.errors;
  m_pfSlope = &phone_data->afc.slope;
  m_pfPswSlope = &phone_data->afc.psw_slope;
  m_pfInitValue = &phone_data->afc.init_value;
}
C_31XPCIAFC::~C_31XPCIAFC() = default;
BOOL C_31XPCIAFC::GETDATAFROMPHONE() { return ISSTATUSOK(); }
float C_31XPCIAFC::GETPSWSLOPE() { return m_pfPswSlope && phone_data ? *m_pfPswSlope : 0.0f; }
float C_31XPCIAFC::GETAFCINITVALUE() { return m_pfInitValue && phone_data ? *m_pfInitValue : 0.0f; }
// Scaled by 8192 to the unit of the limits in ISAFCSLOPEFAILED: 0.02 becomes 163.84, which passes
// in the low system.
float C_31XPCIAFC::GETAFCSLOPE() { return m_pfSlope && phone_data ? *m_pfSlope * 8192.0f : 0.0f; }

namespace {
enum class System { Low, High, None };
// Chooses the set of limits. A dual-band phone goes by the band in use, the others by their type;
// None means that no limits apply and the slope checks report no failure.
System afc_system() {
  if (!phone_data) return System::None;
  switch (phone_data->cellular_type) {
    case PCI_TYPE_GSM900: return System::Low;
    case PCI_TYPE_GSM1800:
    case PCI_TYPE_GSM1900: return System::High;
    case PCI_TYPE_DUAL:
      return phone_data->mode_band == PCI_BAND_GSM900   ? System::Low
             : phone_data->mode_band == PCI_BAND_GSM1800 ? System::High
                                                        : System::None;
    default: return System::None;
  }
}
// A value equal to a limit is still inside.
bool outside(float v, float low, float high) { return v < low || v > high; }
}  // namespace

BOOL C_31XPCIAFC::ISPSWSLOPEFAILED() {
  switch (afc_system()) {
    case System::Low: return outside(GETPSWSLOPE(), 250, 415);
    case System::High: return outside(GETPSWSLOPE(), 125, 200);
    default: return FALSE;
  }
}
BOOL C_31XPCIAFC::ISAFCSLOPEFAILED() {
  switch (afc_system()) {
    // The limits of the two systems do not overlap: 200 passes here and fails in the high one.
    case System::Low: return outside(GETAFCSLOPE(), 135, 220);
    case System::High: return outside(GETAFCSLOPE(), 270, 418);
    default: return FALSE;
  }
}
// One range for all systems. A missing phone gives 0, which lies inside, so it is not reported as
// failed.
BOOL C_31XPCIAFC::ISAFCINITVALUEFAILED() { return outside(GETAFCINITVALUE(), -500, 500); }

C_31XPCIRSSI::C_31XPCIRSSI() {
  SETTUNENAME(PCI_TUNE_RX);
  SETTUNESTART(1);
  if (phone_data) {
    m_pnGainCodes = phone_data->gain_codes;
    m_pfRssi = phone_data->rssi_calc;
  }
}
C_31XPCIRSSI::~C_31XPCIRSSI() = default;
BOOL C_31XPCIRSSI::SETTUNEON() {
  C_31XPCITUNE::SETTUNEON();
  // A tuning that was already on keeps its flag even if this start failed.
  if (ISTUNEON() || ISSTATUSOK()) SETTUNEFLAG(1);
  return ISSTATUSOK();
}
BOOL C_31XPCIRSSI::GETDATAFROMPHONE() { return SETSTATUS(pci_proc_end(PCI_TUNE_RX, PCI_PREPARE)); }
BOOL C_31XPCIRSSI::SETLOWREFTOPHONE(float level) {
  return SETSTATUS(pci_tuning_value_set(PCI_TVAL_RX_1, level, PCI_PHONE));
}
BOOL C_31XPCIRSSI::SETHIGHREFTOPHONE(float level) {
  return SETSTATUS(pci_tuning_value_set(PCI_TVAL_RX_2, level, PCI_PHONE));
}

// ---------------------------------------------------------------------------
// TX I/Q

C_31XPCITXIQ::C_31XPCITXIQ() {
  SETTUNENAME(PCI_TUNE_TX_IQ);
  SETTUNESTART(0);
  if (!phone_data) return;
  // In the order of the selection CHANGETUNE steps: I offset (4346), Q
  // offset (4347), phase (4348), amplitude (4349).
  signed char* iq = phone_data->tx_iq;
  m_pIq[0] = &iq[2];
  m_pIq[1] = &iq[3];
  m_pIq[2] = &iq[1];
  m_pIq[3] = &iq[0];
  // Power level 10 holds for the life of this object; the former level is kept for the destructor.
  m_nSavedPowerLevel = phone_data->tx_power_level;
  phone_data->tx_power_level = 10;
}

C_31XPCITXIQ::~C_31XPCITXIQ() {
  // Restores the level only in the same phone data that the constructor changed; in newer data the
  // saved level would be foreign.
  if (phone_data && m_pIq[0] == &phone_data->tx_iq[2]) phone_data->tx_power_level = m_nSavedPowerLevel;
}

BOOL C_31XPCITXIQ::CHANGETUNE() {
  if (m_nSelected > 3) return SETSTATUS(PCI_INVALID_PARAMETER);
  if (!phone_data_ready(*this)) return FALSE;
  BYTE flag = 0;
  // Selection 2 addresses value 4348, the phase.
  return SETSTATUS(pcit_tx_iq_value_change(WORD(4346 + m_nSelected), short(m_nChange), &flag));
}

// ---------------------------------------------------------------------------
// TX power

C_31XPCITXPOW::C_31XPCITXPOW() {
  SETTUNENAME(PCI_TUNE_TX_POWER);
  SETTUNESTART(0);
  CREATETXPOWERLEVELTABLE();
  if (phone_data) m_pfLevelValues = phone_data->power_level_values;
  // The first coefficient is a placeholder that SETTUNEON replaces with a reading from the phone
  // in the 1800 and 1900 bands.
  m_pdCoefficients = new (std::nothrow) double[5]{0.0, 30.0, 16.0, 14.0, 0.0};
}

C_31XPCITXPOW::~C_31XPCITXPOW() {
  delete[] m_pnLevelIds;
  delete[] m_pdCoefficients;
}

BOOL C_31XPCITXPOW::CREATETXPOWERLEVELTABLE() {
  m_pnLevelIds = new (std::nothrow) WORD[23];
  if (!m_pnLevelIds) return FALSE;
  // Levels 0 to 20 have ids four apart: level 5 is 4276 and level 20 is 4336. The two places after
  // them bring the count to 23.
  for (int i = 0; i <= 20; ++i) m_pnLevelIds[i] = WORD(4256 + 4 * i);
  m_pnLevelIds[21] = 0xF07A;
  m_pnLevelIds[22] = 0;
  m_nLevelCount = 23;
  return TRUE;
}

BOOL C_31XPCITXPOW::SETTUNEON() {
  const BOOL started = C_31XPCITUNE::SETTUNEON();
  SETTUNEFLAG(started ? 1 : 0);
  if (phone_data && m_pdCoefficients &&
      (phone_data->mode_band == PCI_BAND_GSM1800 || phone_data->mode_band == PCI_BAND_GSM1900)) {
    DWORD value = 0;
    const WORD rc = pci_value_read(2369, &value);
    SETSTATUS(rc);
    // The reading is signed, so it passes through a 32-bit signed type before it becomes a double;
    // a direct conversion would turn -1 into 4294967295.
    if (rc == 0) m_pdCoefficients[0] = double(static_cast<std::int32_t>(value));
  }
  if (!started) return FALSE;
  C_31XPCIRF rf;
  // Begins at the level given by GETTXPOWERLEVELMAX and calls CHANGETUNE with a change of 0, so
  // that level is addressed without a step.
  m_nLevelIndex = rf.GETTXPOWERLEVELMAX();
  m_nChange = 0;
  return CHANGETUNE();
}

BOOL C_31XPCITXPOW::SETTUNEOFF() { return C_31XPCITUNE::SETTUNEOFF(); }

BOOL C_31XPCITXPOW::CHANGETUNE() {
  if (!m_pnLevelIds || m_nLevelIndex >= m_nLevelCount) return SETSTATUS(PCI_INVALID_PARAMETER);
  if (!phone_data_ready(*this)) return FALSE;
  BYTE flag = 0;
  return SETSTATUS(pcit_power_level_value_change(m_pnLevelIds[m_nLevelIndex], short(m_nChange), &flag));
}

BOOL C_31XPCITXPOW::DCSCHANGETUNE() { return ISSTATUSOK(); }

BOOL C_31XPCITXPOW::CALCULATE() {
  if (!phone_data_ready(*this)) return FALSE;
  // Coefficients go out for the two single-band types alone, and before the prepare request below.
  if (m_pdCoefficients &&
      (phone_data->cellular_type == PCI_TYPE_GSM1900 || phone_data->cellular_type == PCI_TYPE_GSM1800))
    SETSTATUS(pci_tuning_coefficients_set(PCI_COEFFICIENTS_5, 5, m_pdCoefficients));
  return SETSTATUS(pci_proc_end(PCI_TUNE_TX_POWER, PCI_PREPARE));
}

BOOL C_31XPCITXPOW::ISLEVELSINORDER() {
  if (!phone_data_ready(*this)) return FALSE;
  // The result of the order check becomes the status, so a FALSE can also mean that no phone was
  // ready.
  return SETSTATUS(pcic_tx_pwr_levels_order_check());
}

BOOL C_31XPCITXPOW::ISLEVELADJUSTABLE(WORD level) {
  if (!phone_data) return FALSE;
  const PHONE_DATA_STR& d = *phone_data;
  auto any = [level](std::initializer_list<WORD> levels) {
    for (WORD l : levels)
      if (l == level) return true;
    return false;
  };
  // The order of the tests matters: single-band types first, then a dual-band phone outside GSM
  // 900. What remains uses the GSM 900 lists, where level 19 is adjustable only with the power
  // range flag and level 11 only without it.
  if (d.cellular_type == PCI_TYPE_GSM1800 || d.cellular_type == PCI_TYPE_GSM1900) return any({0, 7, 8, 15});
  if (d.cellular_type == PCI_TYPE_DUAL && d.mode_band != PCI_BAND_GSM900) return any({0, 11, 15});
  return d.power_range_flag ? any({5, 15, 19}) : any({5, 11, 15});
}

void C_31XPCITXPOW::SETBASELEVELCALCULATION(WORD flag) {
  // Kept in phone_data, so it outlives this object; without a phone the setting is dropped
  // silently.
  if (phone_data) phone_data->base_level_calculation = BYTE(flag);
}
void C_31XPCITXPOW::SETBASEOFFSET(float offset) {
  if (phone_data) phone_data->base_offset = offset;
}
float C_31XPCITXPOW::GETBASEOFFSET() { return phone_data ? phone_data->base_offset : 0.0f; }

C_31XPCIEMCALIBRATION::C_31XPCIEMCALIBRATION() = default;
C_31XPCIEMCALIBRATION::~C_31XPCIEMCALIBRATION() = default;

}  // inline namespace kp31x_cb1
