// KP31XEN's application object and its window: the first family's
// user-interface library on the common framework.
#pragma once

#include <uicore/app.h>
#include <uicore/window.h>

#include <kp31x/band_bus.h>
#include <kp31x/main.h>
#include <kp31x/rf.h>

#include <memory>
#include <string>
#include <vector>

class C_31XUiDllApp : public C_CoreUiDllApp {
 public:
  C_31XUiDllApp();
  ~C_31XUiDllApp() override;
  WORD DllInterfaceVersion() override;

  C_31XPCIMAIN& Main() const;

 protected:
  void HandWindowToFn(C_CoreUiDllWin* window) override;
};

// The window's command table: the phone initialisation and its modes, the
// band, and the dialogs built so far.
class C_31XUiDllWin : public C_CoreUiDllWin {
 public:
  C_31XUiDllWin();
  ~C_31XUiDllWin() override;

  void ShowQuickInfo() override;
  void CloseInfoWindows() override;
  std::vector<HWND> InfoWindows() override;
  // Shows the phone identity window, reading the phone again when it is open.
  void ShowPhoneIdInfo();

  // The objects the window keeps for several dialogs (null until made).
  C_31XPCIRF* Rf() const { return m_pRf.get(); }
  C_31XPCIBAND* Band() const { return m_pBand.get(); }
  C_31XPCIRF& RfObject();      // made on first use
  C_31XPCIBAND& BandObject();  // made on first use

  // The commands' handlers.
  void OnPhoneChanged();
  void OnNormalMode();
  void OnLocalMode();
  void OnBand(WORD band);
  void OnRfControls();
  // The short code memory, settings file and user settings commands.
  void AddMemoryCommands();
  // The flash commands (flash_commands.cpp).
  void AddFlashCommands();
  // The information, factory and settings commands (info_commands.cpp).
  void AddInfoCommands();
  void OnAbout();
  void OnFactoryValues();
  void OnProductProfile();
  void OnStartupSelfTests();
  void OnProductionData();
  void OnWarrantyState();
  void OnRestoreDefaults();

 private:
  std::unique_ptr<C_31XPCIRF> m_pRf;
  std::unique_ptr<C_31XPCIBAND> m_pBand;
  C_CoreDialog* m_pPhoneIdInfo = nullptr;  // the modeless identity window, owned
};

namespace kp31xen {

inline constexpr WORD kBandGsm = 2000;
inline constexpr WORD kBandPcn = 2001;
// The dual-band model whose RF defaults are kept per band.
inline constexpr const char* kDualBand = "RTD-2";

C_31XUiDllApp& app();
C_31XUiDllWin* window();

// The VARDO.INI section of the phone's RF defaults: designator + "RF", and
// for the dual-band model the band's name after it. False for the dual-band
// model on another band: then no defaults apply.
bool rf_section(std::string* section);

}  // namespace kp31xen
