// Flash programming: the wrapper of the flash programmer library (loaded
// from the program directory only) and the control class that closes the
// phone connection around a programming run, reopens it and checks the phone
// that answers afterwards. The class also asks the bus box for its version
// and self-test state, sets the phone's clock and reads its versions.
#pragma once

#include <kp31x/core.h>

#include <ktx/ktx.h>

inline namespace kp31x_cb1 {

struct FlashLibrary;

class KP31X_API C_COREFLASH {
 public:
  C_COREFLASH(WORD com_port, WORD lpt_port, WORD trace);
  virtual ~C_COREFLASH();
  C_COREFLASH(const C_COREFLASH&) = delete;
  C_COREFLASH& operator=(const C_COREFLASH&) = delete;

  void CREATEINITSTRING(LPSTR buffer);
  BOOL FLASHKCP3(LPCSTR flash_file, LPCSTR ppm_file);
  LPCSTR GETERRORMSG();
  void GETSTATUSMSG(LPSTR buffer, WORD length);
  void SETSTATUSWND(HWND window, WORD value);
  WORD ISUSABLE() const { return m_bUsable; }

 private:
  WORD m_nComPort;
  WORD m_nLptPort;
  WORD m_bUsable;
  FlashLibrary* m_pLibrary;
  char m_szError[100];
  HWND m_hStatusWnd;
  WORD m_bTrace;
};

// Offsets in the bus-box information block.
inline constexpr int kInfoSelfTest = 0, kInfoVersionText = 23, kInfoNumberText = 63,
                     kInfoNumber = 74, kInfoAdapter = 114, kInfoSize = 124;

class KP31X_API C_31XPCIFLASH : public C_COREPCIBASE {
 public:
  C_31XPCIFLASH();
  ~C_31XPCIFLASH() override;
  C_31XPCIFLASH(const C_31XPCIFLASH&) = delete;
  C_31XPCIFLASH& operator=(const C_31XPCIFLASH&) = delete;

  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  virtual BOOL ISFILEOK(LPCSTR file_name);

  void SETFLASHFILENAME(LPCSTR name);
  void SETPPMFILENAME(LPCSTR name);
  BOOL CHECKCONNECTEDPHONE();
  BOOL GETSWVERSION(LPSTR buffer);  // at least 201 bytes
  BOOL GETPSN(LPSTR buffer);        // at least 21 bytes
  LPCSTR GETHWVERSION();
  BOOL SETLOCALMODETOPHONE();
  BOOL ISLOCALMODE();
  BOOL SETTIME(WORD year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second);
  LPCSTR TVSWVERSIONGET();
  double UPDATETVSWVERSTRING(LPCSTR version);
  WORD SELFTESTCHK(BYTE flag);
  WORD ISKTXEXITDONE() const;
  WORD SETKTXEXITDONE(WORD flag);

  C_COREFLASH* flash_library() const { return m_pFlash; }
  const BYTE* info_block() const { return m_pInfo; }

  BYTE m_nComPort = 1;
  BYTE m_nLptPort = 1;
  WORD m_bFlashed = 0;
  char m_szFlashFile[256] = {};
  char m_szPpmFile[256] = {};
  char m_szHwVersion[34] = {};
  C_COREFLASH* m_pFlash = nullptr;
  WORD m_bTrace = 0;

 private:
  WORD m_bKtxExitDone = 0;
  char m_szTvSwVersion[201] = {};
  BYTE* m_pInfo;
  KTX_MESSAGE* m_pReply;
};

}  // inline namespace kp31x_cb1
