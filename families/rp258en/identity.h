// The phone identity window (32799): what the phone says it is, read at
// once and again at every new command while the window stays open.
#pragma once

#include <uicore/common_dialogs.h>

#include <rp258/settings.h>

#include <string>

namespace rp258en {

// The identity text: eleven lines, each a 29-character label and the view's
// field beside it, every line ended by "\r\n".
std::string phone_id_text(const C_WPCIVIEWPHONEID& view);

}  // namespace rp258en

// Template 131 over the view the UI window keeps.
class C_WPhoneIdInfoDialog : public C_CorePhoneIdInfoDialog {
 public:
  C_WPhoneIdInfoDialog(C_WPCIVIEWPHONEID& view, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  C_WPCIVIEWPHONEID& m_view;
};
