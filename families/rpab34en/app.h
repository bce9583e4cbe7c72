// RPAB34EN's application object and its window: the second family's
// user-interface library on the common framework, over RPAB34.so's control
// classes.
#pragma once

#include "traits.h"

#include <uicore/app.h>
#include <uicore/window.h>

#include <rpab34/main.h>
#include <rpab34/rf.h>

#include <memory>
#include <string>

class C_RQUiDllApp : public C_CoreUiDllApp {
 public:
  C_RQUiDllApp();
  ~C_RQUiDllApp() override;

  C_RQPCIMAIN& Main() const;

 protected:
  // The phone-bus port of [Z2BUS] with its IRQ and base from SYSTEM.INI.
  void ReadBusSettings() override;
};

// The window's command table: the phone initialisation and its modes and
// the dialogs.
class C_RQUiDllWin : public C_CoreUiDllWin {
 public:
  C_RQUiDllWin();
  ~C_RQUiDllWin() override;

  void ShowQuickInfo() override;
  void ShowPhoneIdInfo();  // made once, read again on later calls
  void CloseInfoWindows() override;

  // The RF object shared by local mode, Quick Testing and the RF view
  // (null until made), and the same made on first use.
  C_RQPCIRF* Rf() const { return m_pRf.get(); }
  C_RQPCIRF& RfObject();

  void OnNormalMode();
  void OnLocalMode();
  void OnUiDevDefaults();

 private:
  std::unique_ptr<C_RQPCIRF> m_pRf;
  C_CoreDialog* m_pPhoneIdInfo = nullptr;  // the modeless identity window, owned
};

namespace rpab34en {

C_RQUiDllApp& app();
C_RQUiDllWin* window();

// The main object's answers the dialogs ask for anew each time.
WORD project();
// 0 for a family whose main object has no revision level.
WORD revision();
// The phone's project has the LCD (and the antenna path).
bool lcd_phone();
bool gsm();

// The designator in the form safe for a section name of VARDO.INI: what
// is not a letter, a digit, '_' or '-' becomes '_' (the text comes from
// the phone).
std::string section_name(const char* designator);
// The VARDO.INI section of the phone's values of one kind: designator +
// `suffix` ("RF", "CALLSIM", "LEVELS").
std::string phone_section(const char* suffix);

}  // namespace rpab34en
