// The third family's RF control object: the radio state of local mode in
// the user's channel numbering. Every operation reads the current
// connection's phone data; without one, getters answer 0 and the status
// becomes 53.
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

class FNCORE_API C_WPCIRF : public C_COREPCIBASE {
 public:
  BOOL SETDATATOPHONE() override;
  virtual BOOL SETCONTMODECHANNELTOPHONE();
  virtual BOOL ISTX();
  virtual BOOL SETTX(BOOL on);
  virtual WORD GETTXPOWERLEVEL();
  virtual WORD SETTXPOWERLEVEL(WORD level);
  virtual WORD GETTXPOWERLEVELMIN();
  virtual WORD GETTXPOWERLEVELMAX();
  virtual WORD GETTXPOWERLEVELBASE();
  virtual WORD GETTXPOWERLEVELTEST();
  virtual WORD GETTXPOWERLEVELCOUNT();
  virtual BOOL ISCONTMODE();
  virtual BOOL SETCONTMODE(BOOL on);
  virtual WORD GETTXDATATYPE();
  virtual WORD SETTXDATATYPE(WORD type);
  virtual WORD GETCHANNEL();
  virtual WORD SETCHANNEL(WORD channel);
  virtual WORD GETCONTMODECHANNEL();
  virtual WORD SETCONTMODECHANNEL(WORD channel);
  virtual WORD GETMONITORINGCHANNEL();
  virtual WORD SETMONITORINGCHANNEL(WORD channel);
  virtual double GETRXFREQUENCY(WORD channel);
  virtual double GETTXFREQUENCY(WORD channel);
  virtual WORD GETAGCDBVALUE();
  virtual WORD SETAGCDBVALUE(WORD value);
  virtual short GETAFCVALUE();
  virtual short SETAFCVALUE(short value);
  virtual WORD GETTXPOWERLEVELINDEX();
  virtual WORD CONVERTINDEXTOTXPOWERLEVEL(WORD index);
  virtual WORD GETCHANNELMIN();
  virtual WORD GETCHANNELMAX();
  virtual WORD GETAGCDBVALUEMIN();
  virtual WORD GETAGCDBVALUEMAX();
  virtual short GETAFCVALUEMIN();
  virtual short GETAFCVALUEMAX();
  virtual WORD GETGSMTXPOWERLEVELMIN();
  virtual WORD GETGSMTXPOWERLEVELMAX();
  virtual WORD GETPCNTXPOWERLEVELMIN();
  virtual WORD GETPCNTXPOWERLEVELMAX();
};

}  // inline namespace fncore_cb2
