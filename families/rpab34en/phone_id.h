// The Phone Identity Information window (template 131): twelve identity
// items read from the phone, each with its own status.
#pragma once

#include "phone_id_text.h"

#include <uicore/common_dialogs.h>

#include <memory>

namespace rpab34en {

// The window owns its control object; it is made before the base that is
// handed it.
struct PhoneIdHolder {
  std::unique_ptr<C_RQPCIVIEWPHONEID> m_pPhoneId = std::make_unique<C_RQPCIVIEWPHONEID>();
};

}  // namespace rpab34en

class C_RQPhoneIdInfoDialog : private rpab34en::PhoneIdHolder, public C_CorePhoneIdInfoDialog {
 public:
  C_RQPhoneIdInfoDialog();
  void DoDataExchange(plat::fw::DataExchange& dx) override;
};
