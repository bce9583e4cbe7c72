// The tuning classes over the tuning items of the phone data.
#include <rpab34/tune.h>

#include "classes/classes.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/items.h"
#include "pci/pci.h"
#include "pcit/handlers.h"
#include "pcit/tuning.h"

using namespace fncore::pci;
using rqcls::data;

namespace {

// The start mode of a tune start value.
WORD start_mode_of(WORD tune_start) {
  // Only 2 and 3 choose a bank; 0, 1 and other values start from the phone data.
  switch (tune_start) {
    case 2: return RQ_START_BANK1;
    case 3: return RQ_START_BANK3;
    default: return RQ_START_DATA;
  }
}

// A/D value 2 tells the battery in use: the calibrations need a reading
// within this window.
constexpr WORD kBatteryLow = 6, kBatteryHigh = 50;

// The string that explains a wrong battery.
constexpr WORD kWrongBatteryString = 11200;

}  // namespace

inline namespace fncore_cb2 {

// ---------------------------------------------------------------------------
// C_RQPCITUNE

C_RQPCITUNE::C_RQPCITUNE() = default;
C_RQPCITUNE::~C_RQPCITUNE() = default;

// Starts the item named by m_nTuneName. The flag m_bTune records whether that worked, and both
// SETTUNEOFF and SETDATATOPHONE depend on it.
BOOL C_RQPCITUNE::SETTUNEON() {
  if (m_nTuneName == 0) return SETSTATUS(kInvalidParameter);
  if (!data()) return SETSTATUS(kGeneral);
  const WORD mode = start_mode_of(m_nTuneStart);
  // Starting from bank 1 needs the combined tuning block in the data first.
  if (mode == RQ_START_BANK1) {
    // Any status other than 0 ends the start here, with the flag cleared so that a later save is
    // refused.
    if (WORD s = rq_pci_mode_set(257)) {
      m_bTune = 0;
      return SETSTATUS(s);
    }
  }
  const BOOL ok = SETSTATUS(rq_pci_tune_on(m_nTuneName, mode));
  m_bTune = ok ? 1 : 0;
  return ok;
}

BOOL C_RQPCITUNE::SETTUNEOFF() {
  if (!m_bTune) return ISSTATUSOK();
  // The flag goes first, so a cancel that fails is not sent a second time.
  m_bTune = 0;
  return SETSTATUS(rq_pci_tune_off(m_nTuneName, RQ_END_CANCEL));
}

// Ends the tuning with a write instead of a cancel, and only while one is running. The flag is
// left set.
BOOL C_RQPCITUNE::SETDATATOPHONE() {
  if (m_nTuneName == 0 || !m_bTune) return SETSTATUS(kGeneral);
  return SETSTATUS(rq_pci_tune_off(m_nTuneName, RQ_END_WRITE));
}

// ---------------------------------------------------------------------------
// C_RQPCITXPOW

C_RQPCITXPOW::C_RQPCITXPOW() {
  m_nTuneName = 515;
  m_nTuneStart = 0;
  CREATETXPOWERLEVELTABLE();
  // Without phone data the pointer stays as it was; SETTUNEON sets it again once data is known to
  // exist.
  if (RQ_PHONE_DATA* d = data()) m_pfTxPower = d->tx_power;
}

C_RQPCITXPOW::~C_RQPCITXPOW() { delete[] m_pnParameters; }

void C_RQPCITXPOW::CREATETXPOWERLEVELTABLE() {
  // Releasing the old table first lets the method be called again, and the destructor frees the
  // last one.
  delete[] m_pnParameters;
  m_pnParameters = new WORD[m_nParameters];
  // The parameters of levels 0..21, then the end of the table.
  for (WORD i = 0; i + 1 < m_nParameters; ++i) m_pnParameters[i] = kTxPowerParameters[i];
  m_pnParameters[m_nParameters - 1] = 0;
}

BOOL C_RQPCITXPOW::SETTUNEON() {
  if (!C_RQPCITUNE::SETTUNEON()) return FALSE;
  // The base class has already refused a missing data block, so data() can be used here without
  // another check.
  m_pfTxPower = data()->tx_power;
  // Tuning begins at the base level with a change of 0 steps, so CHANGETUNE selects the level's
  // parameter without moving it.
  m_nIndex = 20;
  m_nSteps = 0;
  return CHANGETUNE();
}

BOOL C_RQPCITXPOW::CHANGETUNE() {
  // The terminating entry has no level behind it.
  if (m_nIndex >= m_nParameters - 1) return SETSTATUS(kInvalidParameter);
  return SETSTATUS(rq_pci_tuning_change(m_pnParameters[m_nIndex], m_nSteps));
}

// Ends the tuning with a computation from the measured values rather than a write.
BOOL C_RQPCITXPOW::CALCULATE() { return SETSTATUS(rq_pci_tune_off(515, RQ_END_COMPUTE)); }

BOOL C_RQPCITXPOW::ISLEVELSINORDER() {
  if (!data()) return SETSTATUS(kGeneral);
  // The answer is the outcome of the check itself; it is not stored as the object's status.
  return rq_pcit_tx_power_check(*data()) == kOk;
}

// Adjustable are the first level, the top level, the one two below the top, and 20. With a top of
// 15 that makes 13 and 15 besides the first level and 20.
BOOL C_RQPCITXPOW::ISLEVELADJUSTABLE(WORD level) {
  if (!data()) return FALSE;
  const WORD top = rq_pci_top_tx_level(*data());
  return level == rq_pci_first_tx_level(*data()) || level == top || level == top - 2 || level == 20;
}

// ---------------------------------------------------------------------------
// C_RQPCITXIQ

C_RQPCITXIQ::C_RQPCITXIQ() {
  m_nTuneName = 514;
  m_nTuneStart = 0;
  bind();
}
C_RQPCITXIQ::~C_RQPCITXIQ() = default;

void C_RQPCITXIQ::bind() {
  RQ_PHONE_DATA* d = data();
  m_pOffsetA = d ? &d->iq_offset_a : nullptr;
  m_pOffsetB = d ? &d->iq_offset_b : nullptr;
  m_pAmplitude = d ? &d->iq_amplitude : nullptr;
  m_pPhase = d ? &d->iq_phase : nullptr;
  m_pVariant = d ? &d->variant : nullptr;
}

BOOL C_RQPCITXIQ::CHANGETUNE() {
  bind();
  if (!data()) return SETSTATUS(kGeneral);
  // Per selector the parameter and the values past which a step in the
  // same direction changes nothing.
  struct Limit {
    // The low limit is inclusive for three of the selectors: at -16 a step down is already dropped
    // for the offsets, while selector 3 at -9 still takes one and stops at -10.
    WORD parameter;
    int high, low;
    bool low_inclusive;
  };
  static constexpr Limit kLimits[] = {
      {348, 14, -16, true}, {349, 14, -16, true}, {350, 9, -10, true}, {351, 9, -9, false}};
  if (m_nSelector >= 4) return SETSTATUS(kInvalidParameter);
  const Limit& limit = kLimits[m_nSelector];
  // The order must match kLimits, with phase at 2 and amplitude at 3. The values are signed, as
  // the low limits are negative.
  const signed char* values[] = {m_pOffsetA, m_pOffsetB, m_pPhase, m_pAmplitude};
  const int value = *values[m_nSelector];
  const bool at_low = limit.low_inclusive ? value <= limit.low : value < limit.low;
  // A step further out is dropped and reported as success, while a step back is still sent. For
  // selector 0 a value of 14 can go up once more; at 15 a further step up does nothing.
  if ((value > limit.high && m_nSteps > 0) || (at_low && m_nSteps < 0)) return SETSTATUS(kOk);
  return SETSTATUS(rq_pci_tuning_change(limit.parameter, m_nSteps));
}

// Together with GETPHASEDIFFHIGH this gives a window around 90: 80 to 100 for variant ')', and 85
// to 95 for the others or when there is no phone data.
WORD C_RQPCITXIQ::GETPHASEDIFFLOW() {
  bind();
  return m_pVariant && *m_pVariant == ')' ? 80 : 85;
}

WORD C_RQPCITXIQ::GETPHASEDIFFHIGH() {
  bind();
  return m_pVariant && *m_pVariant == ')' ? 100 : 95;
}

// ---------------------------------------------------------------------------
// C_RQPCIRSSI

C_RQPCIRSSI::C_RQPCIRSSI() {
  m_nTuneName = 512;
  m_nTuneStart = 1;
  bind();
}
C_RQPCIRSSI::~C_RQPCIRSSI() = default;

void C_RQPCIRSSI::bind() {
  RQ_PHONE_DATA* d = data();
  m_pnRssi = d ? d->rssi : nullptr;
  m_pfGainSteps = d ? d->gain_steps : nullptr;
}

BOOL C_RQPCIRSSI::SETTUNEON() {
  bind();
  if (!data()) return SETSTATUS(kGeneral);
  // The object lives until the return and so spans the start in the base class. It takes a
  // reference to the data, which is why the check comes before it.
  rqcls::ContinuousChannel channel(*data());
  return C_RQPCITUNE::SETTUNEON();
}

BOOL C_RQPCIRSSI::GETDATAFROMPHONE() { return SETSTATUS(rq_pci_tune_off(512, RQ_END_COMPUTE)); }

BOOL C_RQPCIRSSI::reference(WORD parameter, float value) {
  bind();
  // The value is handed over by address, but it is this method's own copy, so the caller's number
  // does not change.
  return SETSTATUS(rq_pci_tuning_value_get(parameter, &value));
}

BOOL C_RQPCIRSSI::SETLOWREFTOPHONE(float value) { return reference(354, value); }
BOOL C_RQPCIRSSI::SETHIGHREFTOPHONE(float value) { return reference(355, value); }

// ---------------------------------------------------------------------------
// C_RQPCIAFC

C_RQPCIAFC::C_RQPCIAFC() {
  m_nTuneName = 513;
  m_nTuneStart = 1;
  bind();
}
C_RQPCIAFC::~C_RQPCIAFC() = default;

void C_RQPCIAFC::bind() {
  RQ_PHONE_DATA* d = data();
  m_pnPoints = d ? d->afc_points : nullptr;
  m_pfLowError = d ? &d->low_frequency_error : nullptr;
  m_pfCentreError = d ? &d->centre_frequency_error : nullptr;
  m_pfHighError = d ? &d->high_frequency_error : nullptr;
}

// Here the reading is itself the start of tuning 513. Setting the flag on success lets
// SETDATATOPHONE write the result and SETTUNEOFF cancel it.
BOOL C_RQPCIAFC::GETDATAFROMPHONE() {
  bind();
  if (!data()) return SETSTATUS(kGeneral);
  rqcls::ContinuousChannel channel(*data());
  const BOOL ok = SETSTATUS(rq_pci_tune_on(513, RQ_START_DATA));
  if (ok) m_bTune = 1;
  return ok;
}

// ---------------------------------------------------------------------------
// C_RQPCIADBAT

C_RQPCIADBAT::C_RQPCIADBAT() {
  m_nTuneName = 518;
  m_nTuneStart = 2;
  // The derived charger class binds again in its own constructor, because its part does not exist
  // yet when this call runs.
  C_RQPCIADBAT::bind();
}
C_RQPCIADBAT::~C_RQPCIADBAT() = default;

void C_RQPCIADBAT::bind() {
  RQ_PHONE_DATA* d = data();
  m_pnFirstPoint = d ? &d->first_battery_point : nullptr;
  m_pnSecondPoint = d ? &d->second_battery_point : nullptr;
}

WORD C_RQPCIADBAT::GETSTATUSINDEX() {
  // Only the wrong-battery status has a text of its own; the others go to the base class.
  if (m_nStatus == RQ_PCI_WRONG_BATTERY) return kWrongBatteryString;
  return C_RQPCITUNE::GETSTATUSINDEX();
}

bool C_RQPCIADBAT::battery_ok(WORD read_item) {
  bind();
  if (!data()) return SETSTATUS(kGeneral);
  DWORD value = 0;
  // The item is read before A/D value 2 is looked at, so the window is not tested against a value
  // when the reading failed.
  if (!SETSTATUS(rq_pci_item_read(read_item, &value))) return false;
  const WORD battery = data()->ad[2];
  // Both ends of the window are accepted: 6 and 50 pass, 5 and 51 are refused.
  if (battery < kBatteryLow || battery > kBatteryHigh) return SETSTATUS(RQ_PCI_WRONG_BATTERY);
  return true;
}

BOOL C_RQPCIADBAT::SETTUNEON() {
  // Clearing the flag first means that a refused battery leaves no calibration that could be
  // saved.
  m_bTune = 0;
  if (!battery_ok(306)) return FALSE;
  BOOL ok = SETSTATUS(rq_pci_tune_on(518, RQ_START_BANK1));
  // A one-point calibration measures its point as the tuning starts.
  if (ok && !rqcls::policy().battery_two_points) {
    float measured = 0;
    // If this measurement fails, the flag stays 0 although the tuning item has started, and a
    // later save is refused.
    ok = SETSTATUS(rq_pci_tuning_value_get(453, &measured));
  }
  m_bTune = ok ? 1 : 0;
  return ok;
}

// With one point only item 306 is read again. With two, m_nPoint chooses: 1 measures value 453 and
// stores the first point, anything else measures 454 and stores the second.
BOOL C_RQPCIADBAT::GETDATAFROMPHONE() {
  bind();
  if (!data()) return SETSTATUS(kGeneral);
  DWORD value = 0;
  if (!rqcls::policy().battery_two_points) return SETSTATUS(rq_pci_item_read(306, &value));
  const bool first = m_nPoint == 1;
  float measured = 0;
  if (!SETSTATUS(rq_pci_tuning_value_get(first ? 453 : 454, &measured))) return FALSE;
  if (!SETSTATUS(rq_pci_item_read(306, &value))) return FALSE;
  // A reading with the top bit set is no voltage.
  if (value & 0x8000) return SETSTATUS(kInvalidData);
  (first ? *m_pnFirstPoint : *m_pnSecondPoint) = WORD(value);
  // Item 306 is read once more after the point has been stored, and the status of this last read
  // is the result.
  return SETSTATUS(rq_pci_item_read(306, &value));
}

// ---------------------------------------------------------------------------
// C_RQPCIADCHA

C_RQPCIADCHA::C_RQPCIADCHA() {
  m_nTuneName = 517;
  m_nTuneStart = 2;
  C_RQPCIADCHA::bind();
}
C_RQPCIADCHA::~C_RQPCIADCHA() = default;

void C_RQPCIADCHA::bind() {
  // The base version must run first, as it points the first point at the battery's value; the line
  // below then replaces it. Without phone data the null pointer stays.
  C_RQPCIADBAT::bind();
  // The charger's one point is A/D value 1.
  if (RQ_PHONE_DATA* d = data()) m_pnFirstPoint = &d->ad[1];
}

BOOL C_RQPCIADCHA::SETTUNEON() {
  // No tuning item runs, yet the flag lets the save write the calibration.
  m_bTune = battery_ok(305) ? 1 : 0;
  return m_bTune;
}

// The number read is dropped; callers see the charger's value through m_pnFirstPoint.
BOOL C_RQPCIADCHA::GETDATAFROMPHONE() {
  bind();
  DWORD value = 0;
  return SETSTATUS(rq_pci_item_read(305, &value));
}

// ---------------------------------------------------------------------------
// C_QPCILCDTUNE

C_QPCILCDTUNE::C_QPCILCDTUNE() {
  m_nTuneName = 546;
  m_nTuneStart = 1;
  if (RQ_PHONE_DATA* d = data()) {
    // Creating the object already changes the phone data: the contrast is set to 8 there, though
    // nothing is sent.
    m_pContrast = &d->lcd_contrast;
    *m_pContrast = 8;
  }
}
C_QPCILCDTUNE::~C_QPCILCDTUNE() = default;

BOOL C_QPCILCDTUNE::CHANGETUNE() {
  if (!data()) return SETSTATUS(kGeneral);
  m_pContrast = &data()->lcd_contrast;
  // The sum is made in int so that a step below 0 stays negative instead of wrapping. Contrast 1
  // to 31 is sent; from 31 a step up gives 32, which is dropped and reported as success.
  const int next = int(*m_pContrast) + m_nStep;
  if (next <= 0 || next >= 32) return SETSTATUS(kOk);
  return SETSTATUS(rq_pci_tuning_value_set(457, float(next)));
}

// ---------------------------------------------------------------------------
// C_QPCIADLCD

C_QPCIADLCD::C_QPCIADLCD() {
  m_nTuneName = 547;
  m_nTuneStart = 2;
}
C_QPCIADLCD::~C_QPCIADLCD() = default;

BOOL C_QPCIADLCD::SETTUNEON() {
  if (!data()) return SETSTATUS(kGeneral);
  // The stop request has to succeed before the tuning starts. The base class then sees start value
  // 2, so it sets mode 257 and starts from bank 1.
  if (!SETSTATUS(_KTX_ERROR_TO_PCI(rq_msg_dsp_frame_stop()))) return FALSE;
  return C_RQPCITUNE::SETTUNEON();
}

BOOL C_QPCIADLCD::SETDATATOPHONE() {
  // The A/D value is handed over as a change of parameter 458 before the base class ends the
  // tuning with a write; if that change fails, nothing is written.
  if (!SETSTATUS(rq_pci_tuning_change(458, m_nAdValue))) return FALSE;
  return C_RQPCITUNE::SETDATATOPHONE();
}

}  // inline namespace fncore_cb2
