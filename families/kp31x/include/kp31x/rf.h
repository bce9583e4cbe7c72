// The RF test class: operation mode, channels, transmit power level and data
// type, the receiver's AGC and the AFC value, with the limits of the attached
// phone's band. Its values live in the phone data (the procedures see them)
// and in the library-wide RF state.
#pragma once

#include <kp31x/core.h>

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIRF : public C_COREPCIBASE {
 public:
  C_31XPCIRF();
  ~C_31XPCIRF() override;
  void UPDATERFINFORMATION();

  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  virtual BOOL SETCONTMODECHANNELTOPHONE();
  virtual BOOL ISTX();
  virtual void SETTX(int flag);
  virtual WORD GETTXPOWERLEVEL();
  virtual void SETTXPOWERLEVEL(WORD level);
  virtual WORD GETTXPOWERLEVELMIN();
  virtual WORD GETTXPOWERLEVELMAX();
  virtual WORD GETTXPOWERLEVELBASE();
  virtual WORD GETTXPOWERLEVELTEST();
  virtual WORD GETTXPOWERLEVELCOUNT();
  virtual BOOL ISCONTMODE();
  virtual void SETCONTMODE(int flag);
  virtual WORD GETTXDATATYPE();
  virtual void SETTXDATATYPE(WORD index);
  virtual WORD GETCHANNEL();
  virtual void SETCHANNEL(WORD channel);
  virtual WORD GETCONTMODECHANNEL();
  virtual void SETCONTMODECHANNEL(WORD channel);
  virtual WORD GETMONITORINGCHANNEL();
  virtual void SETMONITORINGCHANNEL(WORD channel);
  virtual double GETRXFREQUENCY(WORD channel);
  virtual double GETTXFREQUENCY(WORD channel);
  virtual short GETAGCDBVALUE();
  virtual void SETAGCDBVALUE(short value);
  virtual WORD GETTXPOWERLEVELINDEX(WORD level);
  virtual WORD CONVERTINDEXTOTXPOWERLEVEL(WORD index);
  virtual WORD GETCHANNELMIN();
  virtual WORD GETCHANNELMAX();
  virtual short GETAGCDBVALUEMIN();
  virtual short GETAGCDBVALUEMAX();
  virtual short GETAGCABSVALUEMIN();
  virtual short GETAGCABSVALUEMAX();
  virtual short GETAGCABSVALUE();
  virtual void SETAGCABSVALUE(WORD value);
  virtual BOOL GETAGCFRONTEND();
  virtual void SETAGCFRONTEND(int flag);
  virtual int GETAFCVALUEMIN();
  virtual int GETAFCVALUEMAX();
  WORD GETAFCVALUE();
  void SETAFCVALUE(WORD value);

  short m_nAgcAbs = 0;

 protected:
  virtual WORD GETGSMTXPOWERLEVELMIN();
  virtual WORD GETGSMTXPOWERLEVELMAX();
  virtual WORD GETPCNTXPOWERLEVELMIN();
  virtual WORD GETPCNTXPOWERLEVELMAX();
  virtual WORD GETDCS1900TXPOWERLEVELMIN();
  virtual WORD GETDCS1900TXPOWERLEVELMAX();

 private:
  enum class Band { Gsm, Pcn, Dcs1900, Other };
  Band band() const;
  void set_mode(WORD mode);
};

}  // inline namespace kp31x_cb1
