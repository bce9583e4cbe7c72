#include <rp258/kp270.h>

#include "classes/common.h"
#include "items/items.h"
#include "msg/requests.h"

#include <fncore/frame.h>
#include <fncore/state.h>

#include <plat/clock.h>
#include <plat/text.h>

#include <cctype>
#include <cstring>
#include <new>

using namespace rp258;
using fncore::pci::kGeneral;
using fncore::pci::kInvalidParameter;
using fncore::pci::kInvalidUse;

namespace {

// Runs an engine operation on the current phone data; without a connection
// the status is 53.
template <typename Op>
BOOL engine_step(C_COREPCISTATUS& object, Op op) {
  U_PHONE_DATA* p = data_or_fail(object);
  return p && object.SETSTATUS(op(*p));
}

}  // namespace

inline namespace fncore_cb2 {

// --- phone main -------------------------------------------------------------

BOOL C_270PCIMAIN::ISKP381(WORD reread) {
  if (reread && w_product_data_read(277, identity_text(), 200) != 0) std::strcpy(identity_text(), "Error");
  const WORD type = GETPHONETYPE();
  return type == 9 || type == 10;
}

BOOL C_270PCIMAIN::SETLOCALMODETOPHONE() {
  if (ISKP381(0)) return C_WPCIMAIN::SETLOCALMODETOPHONE();
  char version[24] = {};
  C_CoreFnDllApp* app = GetFnApp();
  if (app && app->GetPhoneVersion(version, 19) != 0 && app->connection())
    SETSTATUS(app->connection()->GETSTATUS());
  // The KP270 classes a library chose for the first phone must not drive
  // one of another type.
  if (PHONETYPECHANGED()) return SETSTATUS(kInvalidUse);
  U_PHONE_DATA* p = data_or_fail(*this);
  if (p) SETSTATUS(m_engine.PCILOCALMODESET(*p, SELFTESTSOK() ? 259 : 256));
  // The phone settles in local mode, whatever the result.
  plat::clk::wait_us(3000000);
  return p && ISSTATUSOK();
}

// --- settings ---------------------------------------------------------------

C_270PCIUSERORANGE::C_270PCIUSERORANGE() : m_szLockCode{} {
  m_szSecurityId[0] = m_szWakeUpMessage[0] = 0;
}

BOOL C_270PCIUSERORANGE::GETDATAFROMPHONE() {
  m_bWakeUpKnown = false;
  BYTE b[6] = {};
  if (!SETSTATUS(w_msg_user_setting_read(3, b, 5))) return FALSE;
  fncore::copy_out(m_szLockCode, 5, reinterpret_cast<char*>(b));
  std::memset(b, 0, sizeof b);
  if (!SETSTATUS(w_msg_user_setting_read(2, b, 6))) return FALSE;
  char id[7] = {};
  std::memcpy(id, b, 6);
  fncore::copy_out(m_szSecurityId, 6, id);
  return READWAKEUPMESSAGE();
}

BOOL C_270PCIUSERORANGE::SETDATATOPHONE() {
  SETSTATUS(0);
  // Both are checked before either is written. The message is held as the
  // PC shows the phone's letters (OEM); the letters allowed are ANSI ones.
  if (!CHECKLOCKCODE(m_szLockCode, nullptr)) return SETSTATUS(kInvalidParameter);
  // A field filled to its end is read no further, and refused as too long.
  char held[sizeof m_szWakeUpMessage + 1] = {}, ansi[sizeof held] = {}, oem[sizeof held] = {};
  std::memcpy(held, m_szWakeUpMessage, sizeof m_szWakeUpMessage);
  OemToAnsi(held, ansi);
  if (m_bWakeUpKnown && !CHECKWAKEUPMESSAGECHARS(ansi, nullptr)) return SETSTATUS(kInvalidParameter);
  AnsiToOem(ansi, oem);
  if (!SETSTATUS(w_msg_user_setting_write(3, m_szLockCode))) return FALSE;
  return m_bWakeUpKnown ? SENDWAKEUPMESSAGE(oem) : TRUE;
}

BOOL C_270PCIUSERORANGE::CHECKLOCKCODE(LPCSTR text, LPSTR out) {
  if (!text || std::strlen(text) != 4) return FALSE;
  for (int k = 0; k < 4; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c > 127 || !std::isalnum(c)) return FALSE;
  }
  if (out) std::strcpy(out, text);
  return TRUE;
}

BOOL C_270PCIFACTORY::SETDATATOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (m_nMode == 0) return SETSTATUS(w_defaults_set(*p, 256));
  WORD r = w_msg_defaults_13();
  if (r == 0) r = w_msg_defaults_14();
  return SETSTATUS(r);
}

WORD C_270PCISCM::GETNUMBEROFENTRIES() {
  switch (C_WPCIMAIN::GETPHONETYPE()) {
    case 6: return 100;
    case 7:
    case 8: return 98;
    default: return 125;
  }
}

// --- tests ------------------------------------------------------------------

WORD C_270PCICALLSIM::SENDPARAMETERBLOCK() {
  U_PHONE_DATA* p = data_or_fail(*this);
  return p ? m_pEngine->PCICSENDDSPPARAMETERS(*p) : kGeneral;
}

BOOL C_270PCICALLSIM::SETTESTOFF() {
  if (ISTESTON() && engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCILOCALMODESET(p, 256); }))
    ENDCALLSIM();
  SETTESTFLAG(0);
  return ISSTATUSOK();
}

BOOL C_270PCIST::SETTESTOFF() {
  if (ISTESTON()) {
    U_PHONE_DATA* p = data_or_fail(*this);
    if (p) {
      WORD r = w_msg_phone_restart();
      if (r == 0) {
        plat::clk::wait_us(1000000);
        r = w_msg_band_select(p->band);
      }
      if (r == 0) r = m_pEngine->PCILOCALMODESET(*p, 259);
      SETSTATUS(r);
    }
  }
  SETTESTFLAG(0);
  return ISSTATUSOK();
}

// --- RF ---------------------------------------------------------------------

BOOL C_270PCIRF::SETDATATOPHONE() {
  return engine_step(*this, [this](U_PHONE_DATA& p) {
    // Continuous mode and the transmitter cannot run together.
    if (p.operation_mode == kContinuous && p.active_unit == kTransmitter) p.operation_mode = kBurst;
    return m_pEngine->PCIOPERATINGMODESET(p, p.active_unit == kTransmitter ? kTransmitter : kReceiver);
  });
}

BOOL C_270PCIRF::SETCONTMODECHANNELTOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (p->active_unit == kTransmitter) return SETSTATUS(kInvalidParameter);
  const WORD traffic = GETCHANNEL();
  SETSTATUS(m_pEngine->PCICHANNELSET(*p, user_channel(*p, p->continuous_channel),
                                     user_channel(*p, p->monitoring_channel), p->operation_mode));
  SETCHANNEL(traffic);
  return ISSTATUSOK();
}

WORD C_270PCIRF::GETTXPOWERLEVELTEST() { return kBaseLevel; }
WORD C_270PCIRF::GETTXPOWERLEVELCOUNT() { return GETTXPOWERLEVELMAX() - GETTXPOWERLEVELMIN() + 2; }

WORD C_270PCIRF::GETTXPOWERLEVELINDEX() {
  const WORD level = GETTXPOWERLEVEL();
  return level == GETTXPOWERLEVELTEST() ? GETTXPOWERLEVELCOUNT() - 1 : level - GETTXPOWERLEVELMIN();
}

WORD C_270PCIRF::CONVERTINDEXTOTXPOWERLEVEL(WORD index) {
  return GETTXPOWERLEVELCOUNT() - index == 1 ? GETTXPOWERLEVELTEST() : index + GETTXPOWERLEVELMIN();
}

// --- TX power and I/Q -------------------------------------------------------

C_270PCITXPOW::C_270PCITXPOW(C_270PCI* engine) : m_pEngine(engine) { CREATETXPOWERLEVELTABLE(); }

C_270PCITXPOW::~C_270PCITXPOW() { delete[] m_pnOwnLevelTable; }

BOOL C_270PCITXPOW::CREATETXPOWERLEVELTABLE() {
  delete[] m_pnOwnLevelTable;
  m_nOwnLevelCount = 0;
  m_pnOwnLevelTable = new (std::nothrow) WORD[18];
  if (!m_pnOwnLevelTable) return FALSE;
  for (int n = 0; n < 16; ++n) m_pnOwnLevelTable[n] = static_cast<WORD>(293 + 3 * n);
  m_pnOwnLevelTable[16] = 378;
  m_pnOwnLevelTable[17] = 0;
  m_nOwnLevelCount = 18;
  return TRUE;
}

BOOL C_270PCITXPOW::SETTUNEON() {
  if (GETTUNENAME() == 0) return SETSTATUS(kGeneral);
  if (ISSTATUSOK())
    SETTUNEFLAG(engine_step(*this, [this](U_PHONE_DATA& p) {
      return m_pEngine->PCITUNINGSTART(p, 515, GETTUNESTART() == 2 ? 3 : 2);
    }));
  return ISSTATUSOK();
}

BOOL C_270PCITXPOW::SETTUNEOFF() {
  if (ISTUNEON()) {
    engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGEND(p, 515, 7); });
    SETTUNEFLAG(0);
  }
  return ISSTATUSOK();
}

BOOL C_270PCITXPOW::SETDATATOPHONE() {
  if (GETTUNENAME() == 0 || !ISTUNEON()) return SETSTATUS(kGeneral);
  return engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGEND(p, 515, 5); });
}

BOOL C_270PCITXPOW::CALCULATE() {
  return engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGEND(p, 515, 4); });
}

BOOL C_270PCITXPOW::ISLEVELSINORDER() {
  return engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCICISPWRLEVELORDEROK(p); });
}

BOOL C_270PCITXPOW::ISLEVELADJUSTABLE(WORD level) {
  const U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  static constexpr WORD kGsm[] = {5, 13, 15, 16}, kPcn[] = {0, 8, 10, 16};
  for (WORD l : is_gsm(*p) ? kGsm : kPcn)
    if (l == level) return TRUE;
  return FALSE;
}

BOOL C_270PCITXPOW::CHANGETUNE() {
  // The last entry of the table ends it and is no level.
  if (m_nSelectedIndex + 1 >= m_nOwnLevelCount) return SETSTATUS(kInvalidParameter);
  const WORD item = m_pnOwnLevelTable[m_nSelectedIndex];
  return engine_step(*this,
                     [this, item](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGVALUECHANGE(p, item, m_nSteps); });
}

BOOL C_270PCITXIQ::SETTUNEON() {
  if (GETTUNENAME() == 0) return SETSTATUS(kGeneral);
  if (ISSTATUSOK())
    SETTUNEFLAG(engine_step(*this, [this](U_PHONE_DATA& p) {
      const WORD r = m_pEngine->PCITUNINGSTART(p, GETTUNENAME(), GETTUNESTART() == 2 ? 3 : 2);
      // A start that failed part-way may have left the transmitter on.
      if (r != 0) m_pEngine->PCITUNINGABANDON(p);
      return r;
    }));
  return ISSTATUSOK();
}

// --- RSSI and AFC -----------------------------------------------------------

C_270PCIRSSI::C_270PCIRSSI(C_270PCI* engine) : m_pEngine(engine) {
  SETTUNENAME(512);
  SETTUNESTART(2);
}

BOOL C_270PCIRSSI::SETTUNEON() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  if (GETTUNENAME() == 0) return SETSTATUS(kGeneral);
  const WORD was = ISTUNEON();
  if (ISSTATUSOK()) SETSTATUS(on_continuous_channel(*p, [this, p] { return m_pEngine->PCITUNINGSTART(*p, 512, 3); }));
  SETTUNEFLAG(was || ISSTATUSOK());
  return ISSTATUSOK();
}

BOOL C_270PCIRSSI::GETDATAFROMPHONE() {
  return engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGEND(p, 512, 4); });
}

BOOL C_270PCIRSSI::SETDATATOPHONE() {
  return engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGEND(p, 512, 5); });
}

BOOL C_270PCIRSSI::SETTUNEOFF() {
  return engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGEND(p, 512, 7); });
}

float C_270PCIRSSI::CONVERTOFFSETTODB(float x) { return x; }
float C_270PCIRSSI::CONVERTCORRECTIONTODB(float x) { return x; }
float C_270PCIRSSI::GETNIFGAINCORRECTION() { return m_pEngine->m_fNifGainCorrection; }

WORD C_270PCIRSSI::GETRSSILOWCHANNEL() {
  return with_data(*this, [](U_PHONE_DATA& p) { return WORD(is_gsm(p) ? 50 : 670); });
}

WORD C_270PCIRSSI::GETRSSIHIGHCHANNEL() {
  return with_data(*this, [](U_PHONE_DATA& p) { return WORD(is_gsm(p) ? 70 : 730); });
}

C_270PCIAFC::C_270PCIAFC(C_270PCI* engine) : m_pEngine(engine) {
  SETTUNENAME(513);
  SETTUNESTART(1);
}

BOOL C_270PCIAFC::GETDATAFROMPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  const WORD was = ISTUNEON();
  SETSTATUS(on_continuous_channel(*p, [this, p] { return m_pEngine->PCITUNINGSTART(*p, 513, 3); }));
  SETTUNEFLAG(was || ISSTATUSOK());
  return ISSTATUSOK();
}

BOOL C_270PCIAFC::SETDATATOPHONE() {
  if (GETTUNENAME() == 0 || !ISTUNEON()) return SETSTATUS(kGeneral);
  return engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGEND(p, 513, 5); });
}

BOOL C_270PCIAFC::SETTUNEOFF() {
  return engine_step(*this, [this](U_PHONE_DATA& p) { return m_pEngine->PCITUNINGEND(p, 513, 7); });
}

}  // inline namespace fncore_cb2
