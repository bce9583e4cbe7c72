// The KP270 phones' classes of the dialogs they share with the KP381
// phones. Each is its KP381 twin over the KP270 control class: the same
// template, controls and behaviour, except the identity window (no
// manufacturing date) and the ADC readings (no board temperature). A twin
// takes only its KP270 control class, so a command cannot give it an
// object of the other set.
#pragma once

#include "app.h"
#include "dialogs.h"
#include "identity.h"
#include "user_settings.h"

#include <rp258/kp270.h>

#include <utility>

namespace rp258en {

template <typename Kp381Dialog, typename Kp381Control, typename Kp270Control>
class Kp270Twin : public Kp381Dialog {
 public:
  using Kp381 = Kp381Dialog;
  using Kp381Object = Kp381Control;
  using Kp270Object = Kp270Control;
  // The control object, then what the KP381 dialog takes after it (the RF
  // object, the parent).
  template <typename... Rest>
  explicit Kp270Twin(Kp270Control& control, Rest&&... rest) : Kp381Dialog(control, std::forward<Rest>(rest)...) {}
};

// A command's dialog for the phone there is now: the KP270 class over a new
// KP270 control object, or its KP381 twin over a new KP381 one, run
// modally; `rest` follows the control object in the constructor.
template <typename Kp270Dialog, typename... Rest>
void run_modal(Rest&&... rest) {
  if (class_set() == ClassSet::Kp270) {
    auto control = make_kp270<typename Kp270Dialog::Kp270Object>();
    Kp270Dialog dialog(*control, rest...);
    dialog.DoModal();
  } else {
    typename Kp270Dialog::Kp381Object control;
    typename Kp270Dialog::Kp381 dialog(control, rest...);
    dialog.DoModal();
  }
}

}  // namespace rp258en

class C_270UserSettingsDialog : public rp258en::Kp270Twin<C_WUserSettingsDialog, C_WPCIUSER, C_270PCIUSER> {
  using Kp270Twin::Kp270Twin;
};
class C_270StartUpSelfTestsDialog
    : public rp258en::Kp270Twin<C_WStartUpSelfTestsDialog, C_WPCISTUPSTS, C_270PCISTUPSTS> {
  using Kp270Twin::Kp270Twin;
};
class C_270CallSimDialog : public rp258en::Kp270Twin<C_WCallSimDialog, C_WPCICALLSIM, C_270PCICALLSIM> {
  using Kp270Twin::Kp270Twin;
};
class C_270NoiseSensDialog : public rp258en::Kp270Twin<C_WNoiseSensDialog, C_WPCINOISESENS, C_270PCINOISESENS> {
  using Kp270Twin::Kp270Twin;
};
class C_270DisplayTestsDialog : public rp258en::Kp270Twin<C_WDisplayTestsDialog, C_WPCIDISPLAY, C_270PCIDISPLAY> {
  using Kp270Twin::Kp270Twin;
};
class C_270BatteryAdDialog : public rp258en::Kp270Twin<C_WBatteryAdDialog, C_WPCIADBAT, C_270PCIADBAT> {
  using Kp270Twin::Kp270Twin;
};
class C_270ChargerAdDialog : public rp258en::Kp270Twin<C_WChargerAdDialog, C_WPCIADCHA, C_270PCIADCHA> {
  using Kp270Twin::Kp270Twin;
};

// Six readings: the KP270 phones have no board temperature.
class C_270AdcReadingsDialog : public rp258en::Kp270Twin<C_WAdcReadingsDialog, C_WPCIADCREAD, C_270PCIADCREAD> {
 public:
  C_270AdcReadingsDialog(C_270PCIADCREAD& adc, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_270PCIADCREAD& m_adc;
};

// Ten lines: the KP270 phones keep no manufacturing date.
class C_270PhoneIdInfoDialog
    : public rp258en::Kp270Twin<C_WPhoneIdInfoDialog, C_WPCIVIEWPHONEID, C_270PCIVIEWPHONEID> {
 public:
  C_270PhoneIdInfoDialog(C_270PCIVIEWPHONEID& view, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_270PCIVIEWPHONEID& m_view;
};
