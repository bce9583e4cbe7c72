// The tuning engine of the KP270 phones. They keep their TX power table,
// AFC characteristic and RSSI compensation here rather than in the phone
// data, and their signal processor takes one 59-byte parameter block built
// from these members. The radio state (modes, channels, power level, ramp,
// AGC fields) stays in the library-wide phone data, which every operation
// takes as `u`. Each operation returns a PCI status: 0, the first failing
// request's, 52 for an item or value it does not know, 0x4000 for an item
// it knows but does not support, 101 for an unusable computation.
#pragma once

#include <fncore/core.h>

namespace rp258 {
struct U_PHONE_DATA;
}

inline namespace fncore_cb2 {

class FNCORE_API C_270MSG : public C_COREPCISTATUS {
 public:
  C_270MSG();
  ~C_270MSG() override = default;

  // The frequency error reading of the signal processor, in its own units.
  WORD MSGLOCFREQUENCYERRORREAD(float* value);
  // The parameter block from the members, with `parameter` as its last byte.
  WORD MSGMDIDSPPARAMETERS(BYTE mode, BYTE parameter);
  // The RSSI offset, NIF gain correction and compensation terms the phone
  // measured.
  WORD PCIRSSICALIBRATION(rp258::U_PHONE_DATA& u);
  // The parameter block from the EEPROM into the members, and back out to
  // the signal processor.
  WORD PCISENDDSPPARAMETERSASKING(rp258::U_PHONE_DATA& u);
  WORD PCICSENDDSPPARAMETERS(rp258::U_PHONE_DATA& u);

  // The block as it is sent and stored: 59 bytes.
  static constexpr int kBlockSize = 59;
  void BUILDBLOCK(BYTE parameter, BYTE* block) const;
  void PARSEBLOCK(const BYTE* block, rp258::U_PHONE_DATA& u);

  float m_afFrequencyError[3];    // Hz at AFC -1024, 0, 1023
  float m_fTunedFrequencyError;   // Hz at AFC 0 after the calculate step
  float m_afAfcCoefficient[3];    // the raw readings at low, middle, high
  float m_fAfcSlope;
  float m_afTxPower[17];          // levels 0..15, then the base (also level 16)
  float m_afRssiTerm[15];         // dB; term n belongs to 3 (n + 1) dB
  float m_fRssiOffset;            // dB
  float m_fNifGainCorrection;     // dB
};

class FNCORE_API C_270PCI : public C_270MSG {
 public:
  ~C_270PCI() override = default;

  WORD PCILOCALMODESET(rp258::U_PHONE_DATA& u, WORD item);
  WORD PCIOPERATINGMODESET(rp258::U_PHONE_DATA& u, WORD unit);
  WORD PCICSETACTIVEUNIT(rp258::U_PHONE_DATA& u);
  // Channels in the user's numbering.
  WORD PCICHANNELSET(rp258::U_PHONE_DATA& u, WORD channel, WORD second, WORD mode);
  WORD PCICSETOPERATIONMODE(rp258::U_PHONE_DATA& u);
  WORD PCIAFCSET(rp258::U_PHONE_DATA& u, WORD item, short value);
  WORD PCICSENDAFC(rp258::U_PHONE_DATA& u, short value);
  WORD PCICSENDAGC(rp258::U_PHONE_DATA& u);
  WORD PCICSENDTXPOWERLEVEL(rp258::U_PHONE_DATA& u);

  // Kind 2 starts from defaults, 3 from the phone; op 4 calculates, 5
  // stores, 6 does both, 7 ends.
  WORD PCITUNINGSTART(rp258::U_PHONE_DATA& u, WORD item, WORD kind);
  WORD PCITUNINGVALUECHANGE(rp258::U_PHONE_DATA& u, WORD item, int steps);
  WORD PCITTXPOWERTUNINGVALUECHANGE(rp258::U_PHONE_DATA& u, WORD item, int steps);
  WORD PCITUNINGEND(rp258::U_PHONE_DATA& u, WORD item, WORD op);
  // After a start that failed part-way: the saved mode words back on the
  // radio, as the other project's w_tuning_abandon.
  void PCITUNINGABANDON(rp258::U_PHONE_DATA& u);

  void PCICTXTBLINITIALIZE(rp258::U_PHONE_DATA& u);
  WORD PCICSENDTXTBLASKING(rp258::U_PHONE_DATA& u);
  WORD PCICSENDTXTBLTOEEPROM(rp258::U_PHONE_DATA& u);
  WORD PCICISPWRLEVELORDEROK(rp258::U_PHONE_DATA& u);
  WORD PCICTXPWRTUNINGCALCULATION(rp258::U_PHONE_DATA& u);
  WORD PCICSENDRSSITOEEPROM(rp258::U_PHONE_DATA& u);
  WORD PCITAFCTUNINGSTART(rp258::U_PHONE_DATA& u);
  WORD PCITAFCTUNINGPREPARE(rp258::U_PHONE_DATA& u);
  WORD PCICSENDAFCDIAGRAMTOEEPROM();
  WORD PCITAFCTUNINGEND(rp258::U_PHONE_DATA& u, WORD op);
  WORD PCITTXIQTUNINGSTART(rp258::U_PHONE_DATA& u);

  // Hertz per unit of the frequency-error reading.
  static constexpr double kHzPerUnit = 5388.142158977753;
};

}  // inline namespace fncore_cb2
