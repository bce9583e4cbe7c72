// RPAB34's RF class: the RF controls dialog's view of the radio settings
// the library holds (transmitter, power level, continuous mode, channels,
// data type, AGC and AFC) and the operation that sends them to the phone.
//
// Pointer members point into the library's phone data and are bound again
// by every operation; the accessors answer 0 while the library holds none.
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

class FNCORE_API C_RQPCIRF : public C_COREPCIBASE {
 public:
  C_RQPCIRF();
  ~C_RQPCIRF() override;
  // Antenna path (extended phones), then the transmitter or the receiver.
  BOOL SETDATATOPHONE() override;
  // The base power level; the test flag.
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;

  // The continuous-mode channel to the phone (receiving only, else 52).
  virtual BOOL SETCONTMODECHANNELTOPHONE();
  virtual BOOL ISTX();
  virtual void SETTX(BOOL on);
  virtual WORD GETTXPOWERLEVEL();
  virtual void SETTXPOWERLEVEL(WORD level);
  virtual WORD GETTXPOWERLEVELMIN();
  virtual WORD GETTXPOWERLEVELMAX();
  virtual WORD GETTXPOWERLEVELBASE();
  virtual WORD GETTXPOWERLEVELTEST();
  virtual WORD GETTXPOWERLEVELCOUNT();
  virtual BOOL ISCONTMODE();
  virtual void SETCONTMODE(BOOL on);
  virtual WORD GETTXDATATYPE();  // 0, 1 or 2
  virtual void SETTXDATATYPE(WORD type);
  virtual WORD GETCHANNEL();
  virtual void SETCHANNEL(WORD channel);
  virtual WORD GETCONTMODECHANNEL();
  virtual void SETCONTMODECHANNEL(WORD channel);
  virtual WORD GETMONITORINGCHANNEL();
  virtual void SETMONITORINGCHANNEL(WORD channel);
  // MHz; 0 for a phone of neither band.
  virtual double GETRXFREQUENCY(WORD channel);
  virtual double GETTXFREQUENCY(WORD channel);
  virtual WORD GETAGCDBVALUE();
  // Stored in whole steps of 3 dB; a value beyond the band's range is
  // refused with 52.
  virtual BOOL SETAGCDBVALUE(WORD value);
  virtual short GETAFCVALUE();
  virtual void SETAFCVALUE(short value);
  // The power level as an index of the dialog's list: the levels from the
  // minimum, then the base and the test level.
  virtual WORD GETTXPOWERLEVELINDEX();
  virtual WORD CONVERTINDEXTOTXPOWERLEVEL(WORD index);
  virtual WORD GETCHANNELMIN();
  virtual WORD GETCHANNELMAX();
  virtual WORD GETAGCDBVALUEMIN();
  virtual WORD GETAGCDBVALUEMAX();
  virtual short GETAFCVALUEMIN();
  virtual short GETAFCVALUEMAX();
  virtual WORD GETANTENNAPATH();
  virtual void SETANTENNAPATH(WORD path);  // 0, 1 or 2
  virtual WORD GETGSMTXPOWERLEVELMIN();
  virtual WORD GETGSMTXPOWERLEVELMAX();
  virtual WORD GETPCNTXPOWERLEVELMIN();
  virtual WORD GETPCNTXPOWERLEVELMAX();

  WORD* m_pnTransmitter = nullptr;
  WORD* m_pnPowerLevel = nullptr;
  WORD* m_pnContMode = nullptr;
  WORD* m_pnChannel = nullptr;
  WORD* m_pnContModeChannel = nullptr;
  WORD* m_pnMonitoringChannel = nullptr;
  WORD* m_pnDataType = nullptr;
  WORD* m_pnAgcDb = nullptr;
  WORD* m_pnAfc = nullptr;
  BYTE* m_pExtendedRange = nullptr;
  BYTE* m_pBand = nullptr;
  char* m_pVariant = nullptr;
  WORD m_nAntennaPath = 0;

 protected:
  // Binds the pointers; false while the library holds no phone data.
  bool bind();
  bool pcn();
};

}  // inline namespace fncore_cb2
