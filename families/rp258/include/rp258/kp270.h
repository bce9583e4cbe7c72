// The control classes of the KP270 phones. The third family's library
// serves two hardware projects: C_270PCIMAIN::ISKP381 tells which set of
// control classes a phone takes, the C_WPCI classes (KP381) or these. Each
// is its KP381 twin except where it says so here; the tuning and radio
// operations of those given an engine go through it (the engine inside the
// C_270PCIMAIN of the user-interface library).
#pragma once

#include <rp258/connection.h>
#include <rp258/kp270_engine.h>
#include <rp258/main.h>
#include <rp258/rf.h>
#include <rp258/settings.h>
#include <rp258/tests.h>
#include <rp258/tune.h>

inline namespace fncore_cb2 {

class FNCORE_API C_270PCIMAIN : public C_WPCIMAIN {
 public:
  BOOL SETLOCALMODETOPHONE() override;
  // True for the KP381 phones (types 9 and 10); with `reread` non-zero the
  // identity text is read from the phone first.
  static BOOL ISKP381(WORD reread);
  C_270PCI& ENGINE() { return m_engine; }

 private:
  C_270PCI m_engine;
};

class FNCORE_API C_270PCIUSER : public C_WPCIUSER {};
class FNCORE_API C_270PCIPPS : public C_WPCIPPS {};
class FNCORE_API C_270PCISTUPSTS : public C_WPCISTUPSTS {};
class FNCORE_API C_270PCIAUDIO : public C_WPCIAUDIO {};
class FNCORE_API C_270PCINOISESENS : public C_WPCINOISESENS {};
class FNCORE_API C_270PCIPOWERUPST : public C_WPCIPOWERUPST {};
class FNCORE_API C_270PCIDISPLAY : public C_WPCIDISPLAY {};
class FNCORE_API C_270PCIADBAT : public C_WPCIADBAT {};
class FNCORE_API C_270PCIADCHA : public C_WPCIADCHA {};

// The lock code and wake-up message of one operator's phones.
class FNCORE_API C_270PCIUSERORANGE : public C_WPCIUSER {
 public:
  C_270PCIUSERORANGE();
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  // Exactly four ASCII letters or digits. The wake-up message takes the
  // check of C_WPCIUSER; the security id and the message are its fields.
  virtual BOOL CHECKLOCKCODE(LPCSTR text, LPSTR out);
  char m_szLockCode[5];
};

class FNCORE_API C_270PCIFACTORY : public C_WPCIFACTORY {
 public:
  BOOL SETDATATOPHONE() override;
};

class FNCORE_API C_270PCIVIEWPHONEID : public C_WPCIVIEWPHONEID {
 public:
  C_270PCIVIEWPHONEID() { m_bReadFactoryDigits = false; }
};

class FNCORE_API C_270PCISCM : public C_WPCISCM {
 public:
  WORD GETNUMBEROFENTRIES() override;
};

class FNCORE_API C_270PCICALLSIM : public C_WPCICALLSIM {
 public:
  explicit C_270PCICALLSIM(C_270PCI* engine) : m_pEngine(engine) {}
  BOOL SETTESTOFF() override;

 protected:
  WORD SENDPARAMETERBLOCK() override;

 private:
  C_270PCI* m_pEngine;
};

// The KP270 dialog shows the hook information too, so the readings are the
// KP381 ones.
class FNCORE_API C_270PCIADCREAD : public C_WPCIADCREAD {};

class FNCORE_API C_270PCIST : public C_WPCIST {
 public:
  explicit C_270PCIST(C_270PCI* engine) : m_pEngine(engine) {}
  BOOL SETTESTOFF() override;

 private:
  C_270PCI* m_pEngine;
};

class FNCORE_API C_270PCIRF : public C_WPCIRF {
 public:
  explicit C_270PCIRF(C_270PCI* engine) : m_pEngine(engine) {}
  BOOL SETDATATOPHONE() override;
  BOOL SETCONTMODECHANNELTOPHONE() override;
  WORD GETTXPOWERLEVELTEST() override;  // the base level, 16
  WORD GETTXPOWERLEVELCOUNT() override;
  WORD GETTXPOWERLEVELINDEX() override;
  WORD CONVERTINDEXTOTXPOWERLEVEL(WORD index) override;

 private:
  C_270PCI* m_pEngine;
};

class FNCORE_API C_270PCITXPOW : public C_WPCITXPOW {
 public:
  explicit C_270PCITXPOW(C_270PCI* engine);
  ~C_270PCITXPOW() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
  BOOL CHANGETUNE() override;
  BOOL CREATETXPOWERLEVELTABLE() override;
  virtual BOOL CALCULATE();
  virtual BOOL ISLEVELSINORDER();
  virtual BOOL ISLEVELADJUSTABLE(WORD level);
  // 18 items: levels 0..15, the base (378), then 0.
  const WORD* LEVELTABLE() const { return m_pnOwnLevelTable; }
  WORD LEVELCOUNT() const { return m_nOwnLevelCount; }

 private:
  WORD* m_pnOwnLevelTable = nullptr;
  WORD m_nOwnLevelCount = 0;
  C_270PCI* m_pEngine;
};

class FNCORE_API C_270PCITXIQ : public C_WPCITXIQ {
 public:
  explicit C_270PCITXIQ(C_270PCI* engine) : m_pEngine(engine) {}
  BOOL SETTUNEON() override;

 private:
  C_270PCI* m_pEngine;
};

class FNCORE_API C_270PCIRSSI : public C_WPCITUNE {
 public:
  explicit C_270PCIRSSI(C_270PCI* engine);
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
  // The engine's values are in dB already.
  virtual float CONVERTOFFSETTODB(float x);
  virtual float CONVERTCORRECTIONTODB(float x);
  virtual WORD GETRSSILOWCHANNEL();
  virtual WORD GETRSSIHIGHCHANNEL();
  virtual float GETNIFGAINCORRECTION();

 private:
  C_270PCI* m_pEngine;
};

class FNCORE_API C_270PCIAFC : public C_WPCITUNE {
 public:
  explicit C_270PCIAFC(C_270PCI* engine);
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTUNEOFF() override;

 private:
  C_270PCI* m_pEngine;
};

}  // inline namespace fncore_cb2
