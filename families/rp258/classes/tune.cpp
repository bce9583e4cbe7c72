#include <rp258/tune.h>

#include "classes/common.h"
#include "items/items.h"
#include "tune/tune.h"

#include <cstdlib>
#include <cstring>

using namespace rp258;
using fncore::pci::kGeneral;
using fncore::pci::kInvalidParameter;


inline namespace fncore_cb2 {

// --- the common tuning steps ------------------------------------------------------

BOOL C_WPCITUNE::SETTUNEON() {
  if (GETTUNENAME() == 0) return SETSTATUS(kGeneral);
  if (GETTUNESTART() != 1 && GETTUNESTART() != 2) return SETSTATUS(kInvalidParameter);
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (SETSTATUS(w_tuning_start(*p, GETTUNENAME(), GETTUNESTART() == 1 ? 2 : 3))) SETTUNEFLAG(1);
  return ISSTATUSOK();
}

BOOL C_WPCITUNE::SETTUNEOFF() {
  if (!ISTUNEON()) return ISSTATUSOK();
  U_PHONE_DATA* p = data_or_fail(*this);
  if (p) SETSTATUS(w_tuning_end(*p, GETTUNENAME(), 7));
  SETTUNEFLAG(0);
  return p && ISSTATUSOK();
}

BOOL C_WPCITUNE::SETDATATOPHONE() {
  if (GETTUNENAME() == 0 || !ISTUNEON()) return SETSTATUS(kGeneral);
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && SETSTATUS(w_tuning_end(*p, GETTUNENAME(), 5));
}

// --- TX power ---------------------------------------------------------------------

C_WPCITXPOW::C_WPCITXPOW() {
  SETTUNENAME(515);
  CREATETXPOWERLEVELTABLE();
}

C_WPCITXPOW::~C_WPCITXPOW() { delete[] m_pnLevelTable; }

BOOL C_WPCITXPOW::CREATETXPOWERLEVELTABLE() {
  delete[] m_pnLevelTable;
  m_nLevelCount = 19;
  m_pnLevelTable = new WORD[19];
  for (int n = 0; n < 16; ++n) m_pnLevelTable[n] = static_cast<WORD>(293 + 3 * n);
  m_pnLevelTable[16] = 377;
  m_pnLevelTable[17] = 378;
  m_pnLevelTable[18] = 0;
  return TRUE;
}

BOOL C_WPCITXPOW::SETDATATOPHONE() {
  if (!ISTUNEON()) return SETSTATUS(kGeneral);
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  float* c = p->tx_power;
  if (is_gsm(*p)) {
    for (int l = 0; l < 5; ++l) c[l] = c[5];
  } else {
    for (int l = 11; l < 16; ++l) c[l] = c[10];
  }
  return SETSTATUS(w_tuning_end(*p, 515, 5));
}

BOOL C_WPCITXPOW::CHANGETUNE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (m_nSelectedIndex >= m_nLevelCount - 1) return SETSTATUS(kInvalidParameter);
  return SETSTATUS(w_tuning_change(*p, m_pnLevelTable[m_nSelectedIndex], m_nSteps));
}

BOOL C_WPCITXPOW::CALCULATE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && SETSTATUS(w_tuning_end(*p, 515, 4));
}

BOOL C_WPCITXPOW::ISLEVELSINORDER() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && SETSTATUS(w_tune_levels_in_order(*p));
}

BOOL C_WPCITXPOW::ISLEVELADJUSTABLE(WORD level) {
  const U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  static constexpr WORD kGsm[] = {5, 13, 15, 16, 17}, kPcn[] = {0, 8, 10, 16, 17};
  for (WORD l : is_gsm(*p) ? kGsm : kPcn)
    if (l == level) return TRUE;
  return FALSE;
}

float* C_WPCITXPOW::TXPOWERTABLE() {
  return with_data(*this, [](U_PHONE_DATA& p) { return p.tx_power; });
}

// --- TX I/Q -----------------------------------------------------------------------

C_WPCITXIQ::C_WPCITXIQ() { SETTUNENAME(514); }

BOOL C_WPCITXIQ::SETTUNEON() {
  if (GETTUNESTART() != 1 && GETTUNESTART() != 2) return SETSTATUS(kInvalidParameter);
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  WORD r = w_tuning_start(*p, 514, GETTUNESTART() == 1 ? 2 : 3);
  if (r == 0) {
    p->operation_mode = kBurst;
    r = w_active_unit_set(*p, kTransmitter);
  }
  // A start that failed part-way may have left the transmitter on: the
  // radio goes back to the settings the start replaced.
  if (r != 0) w_tuning_abandon(*p);
  SETTUNEFLAG(r == 0);
  return SETSTATUS(r);
}

BOOL C_WPCITXIQ::CHANGETUNE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  const int n = m_nSteps;
  switch (m_nSelectedIndex) {
    case 0:
    case 1: {
      const int v = m_nSelectedIndex == 0 ? p->iq_offset_i : p->iq_offset_q;
      if ((v > 30 && n > 0) || (v <= -32 && n < 0)) return TRUE;
      return SETSTATUS(w_tuning_change(*p, m_nSelectedIndex == 0 ? 348 : 349, n));
    }
    case 2:
      if ((p->iq_phase > 9 && n > 0) || (p->iq_phase <= -10 && n < 0)) return TRUE;
      return SETSTATUS(w_tuning_change(*p, 350, n));
    case 3:
      if ((p->iq_gain > 9 && n > 0) || (p->iq_gain < -9 && n < 0)) return TRUE;
      return SETSTATUS(w_tuning_change(*p, 351, n));
    default: return SETSTATUS(kInvalidParameter);
  }
}

signed char* C_WPCITXIQ::OFFSETI() {
  return with_data(*this, [](U_PHONE_DATA& p) { return &p.iq_offset_i; });
}
signed char* C_WPCITXIQ::OFFSETQ() {
  return with_data(*this, [](U_PHONE_DATA& p) { return &p.iq_offset_q; });
}
signed char* C_WPCITXIQ::GAIN() {
  return with_data(*this, [](U_PHONE_DATA& p) { return &p.iq_gain; });
}
signed char* C_WPCITXIQ::PHASE() {
  return with_data(*this, [](U_PHONE_DATA& p) { return &p.iq_phase; });
}

// --- RSSI ---------------------------------------------------------------------------

C_WPCIRSSI::C_WPCIRSSI() {
  SETTUNENAME(512);
  SETTUNESTART(2);
}

BOOL C_WPCIRSSI::GETDATAFROMPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && SETSTATUS(w_tuning_end(*p, 512, 4));
}

BOOL C_WPCIRSSI::SETTUNEON() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  const WORD was = ISTUNEON();
  on_continuous_channel(*p, [this] { return static_cast<WORD>(C_WPCITUNE::SETTUNEON()); });
  SETTUNEFLAG(was || ISSTATUSOK());
  return ISSTATUSOK();
}

BOOL C_WPCIRSSI::SETLOWREFTOPHONE(float level) {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && SETSTATUS(w_reference_set(*p, kRssiLowReference, level));
}

BOOL C_WPCIRSSI::SETHIGHREFTOPHONE(float level) {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p && SETSTATUS(w_reference_set(*p, kRssiHighReference, level));
}

WORD C_WPCIRSSI::GETRSSILOWCHANNEL() {
  const U_PHONE_DATA* p = data_or_fail(*this);
  return p ? (is_gsm(*p) ? 50 : 670) : 0;
}

WORD C_WPCIRSSI::GETRSSIHIGHCHANNEL() {
  const U_PHONE_DATA* p = data_or_fail(*this);
  return p ? (is_gsm(*p) ? 70 : 730) : 0;
}

BOOL C_WPCIRSSI::USENEWLEVELS() {
  char text[81] = {};
  if (!SETSTATUS(w_product_data_read(279, text, sizeof text))) return FALSE;
  // "V5.55": the major version after the first character, the minor after the first '.'.
  const int major = std::atoi(text[0] ? text + 1 : text);
  const char* dot = std::strchr(text, '.');
  const int minor = dot ? std::atoi(dot + 1) : 0;
  return major > 5 || (major == 5 && minor > 54);
}

WORD* C_WPCIRSSI::RSSIWORDS() {
  return with_data(*this, [](U_PHONE_DATA& p) { return p.rssi_words; });
}

float* C_WPCIRSSI::RSSICOEFFICIENTS() {
  return with_data(*this, [](U_PHONE_DATA& p) { return p.rssi_coefficients; });
}

// --- AFC ----------------------------------------------------------------------------

C_WPCIAFC::C_WPCIAFC() {
  SETTUNENAME(513);
  SETTUNESTART(1);
}

BOOL C_WPCIAFC::GETDATAFROMPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  const WORD was = ISTUNEON();
  SETSTATUS(on_continuous_channel(*p, [p] { return w_tuning_start(*p, 513, 3); }));
  SETTUNEFLAG(was || ISSTATUSOK());
  return ISSTATUSOK();
}

float* C_WPCIAFC::WORKINGVALUES() {
  return with_data(*this, [](U_PHONE_DATA& p) { return p.afc_working_values; });
}
WORD* C_WPCIAFC::AFCVALUE() {
  return with_data(*this, [](U_PHONE_DATA& p) { return &p.afc_value; });
}
signed char* C_WPCIAFC::TEMPERATURE() {
  return with_data(*this, [](U_PHONE_DATA& p) { return &p.temperature; });
}
float* C_WPCIAFC::COEFFICIENTS() {
  return with_data(*this, [](U_PHONE_DATA& p) { return p.afc_coefficients; });
}

// --- battery and charger A/D ----------------------------------------------------------

C_WPCIADBAT::C_WPCIADBAT() {
  SETTUNENAME(518);
  SETTUNESTART(2);
}

BOOL C_WPCIADBAT::SETTUNEON() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (p && SETSTATUS(w_tuning_start(*p, GETTUNENAME(), 3))) SETTUNEFLAG(1);
  return p && ISSTATUSOK();
}

BOOL C_WPCIADBAT::GETDATAFROMPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  WORD value = 0;
  return p && SETSTATUS(w_value_read(*p, 267, &value));
}

WORD* C_WPCIADBAT::ADWORD() {
  const int word = GETTUNENAME() == 517 ? kAdCharger : kAdBattery;
  return with_data(*this, [word](U_PHONE_DATA& p) { return &p.ad[word]; });
}

C_WPCIADCHA::C_WPCIADCHA() { SETTUNENAME(517); }

BOOL C_WPCIADCHA::GETDATAFROMPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  WORD value = 0;
  return p && SETSTATUS(w_value_read(*p, 266, &value));
}

}  // inline namespace fncore_cb2
