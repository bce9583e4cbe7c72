// RP258EN's application object and its window: the third family's
// user-interface library on the common framework, over RP258.so's control
// classes.
#pragma once

#include <uicore/app.h>
#include <uicore/window.h>

#include <rp258/kp270.h>
#include <rp258/rf.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace rp258en {
// The two control class sets RP258 exports: the KP381 phones' and the
// KP270 project's. Every phone command asks anew which one the phone takes.
enum class ClassSet { Kp381, Kp270 };
ClassSet class_set();
}  // namespace rp258en

class C_WUiDllApp : public C_CoreUiDllApp {
 public:
  C_WUiDllApp();
  ~C_WUiDllApp() override;

  C_270PCIMAIN& Main() const;

 protected:
  // RP258 posts the phone changes (40005) to this window.
  void HandWindowToFn(C_CoreUiDllWin* window) override;
};

// The window's command table: the phone initialisation and its modes, the
// default values and the dialogs.
class C_WUiDllWin : public C_CoreUiDllWin {
 public:
  C_WUiDllWin();
  ~C_WUiDllWin() override;

  // Makes the RF object when there is none yet (the Quick Info window
  // stands on it), then the Quick Info window of its class set.
  void ShowQuickInfo() override;

  // The RF object shared by local mode, the Quick Info window, Quick
  // Testing and the RF dialogs: made on first use with the class set the
  // phone takes then, and kept (with that class) until a phone of the other
  // hardware project comes or the window goes.
  C_WPCIRF* Rf() const { return m_pRf.get(); }
  C_WPCIRF& RfObject();
  // 40005: a phone of the other class set drops the objects made for the
  // last one's (the RF object and the identity view, with the Quick Info
  // and identity windows over them), so that the next use makes them for
  // this phone.
  void OnPhoneChanged();

  void OnNormalMode();
  void OnLocalMode();
  // 1: the user-interface default values (32841), 0: the factory ones (32849).
  void OnDefaultValues(WORD mode);

  // The identity window (32799): opened once, read again while it is open.
  void ShowPhoneIdInfo();
  void CloseInfoWindows() override;
  std::vector<HWND> InfoWindows() override;

 private:
  std::unique_ptr<C_WPCIRF> m_pRf;
  rp258en::ClassSet m_rfSet = rp258en::ClassSet::Kp381;  // the set m_pRf was made for
  // Like the RF object, the identity view keeps the class it was made with.
  std::unique_ptr<C_WPCIVIEWPHONEID> m_pPhoneId;
  C_CoreDialog* m_pPhoneIdInfo = nullptr;  // the modeless identity window, owned
};

namespace rp258en {

C_WUiDllApp& app();
C_WUiDllWin* window();

// Quick/RF Info (32848) and Quick Testing (32845).
void add_quick_commands(C_WUiDllWin& window);
// TX I/Q tuning (32832) and RSSI calibration (32829).
void add_rf_tuning_commands(C_WUiDllWin& window);

// The KP270 classes' tuning engine, in the application's main object.
C_270PCI* engine();

// A KP270 control object, on the engine when its class tunes through one.
template <typename Kp270>
std::unique_ptr<Kp270> make_kp270() {
  if constexpr (std::is_constructible_v<Kp270, C_270PCI*>) {
    return std::make_unique<Kp270>(engine());
  } else {
    return std::make_unique<Kp270>();
  }
}

// A control object of the set the phone takes now: `Kp381` plain, `Kp270`
// on the engine when it takes one.
template <typename Kp381, typename Kp270>
std::unique_ptr<Kp381> make_control() {
  if (class_set() == ClassSet::Kp381) return std::make_unique<Kp381>();
  return make_kp270<Kp270>();
}

}  // namespace rp258en
