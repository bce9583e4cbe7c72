// The two modeless information windows of the UI window: Quick Info (the
// phone's identity summary, or in local mode its RF state) and the phone
// identity information (twenty items read from the phone).
#pragma once

#include "info_rules.h"

#include <uicore/common_dialogs.h>

#include <kp31x/tests.h>

#include <memory>
#include <string>

class C_QuickInfoDialog : public C_CoreQuickInfoDialog {
 public:
  explicit C_QuickInfoDialog(HWND parent);

  // Its place is kept under one name whichever view it shows.
  std::string GetTitle() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  // What the window shows now, read from the main, RF and band objects.
  kp31xen::QuickInfoFacts Facts();
};

namespace kp31xen {
// The identity window owns its control object; it is made before the base
// that is handed it.
struct PhoneIdHolder {
  std::unique_ptr<C_31XPCIVIEWPHONEID> m_pPhoneId = std::make_unique<C_31XPCIVIEWPHONEID>();
};

// The identity text: each item's label, then its text or, when the phone
// could not give it, the text of its status.
std::string phone_id_text(C_31XPCIVIEWPHONEID& items);
}  // namespace kp31xen

class C_PhoneIdInfoDialog : private kp31xen::PhoneIdHolder, public C_CorePhoneIdInfoDialog {
 public:
  explicit C_PhoneIdInfoDialog(HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
};
