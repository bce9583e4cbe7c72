// Helpers of the information and settings dialogs' data exchanges.
#pragma once

#include <uicore/app.h>
#include <uicore/dialog.h>

#include <plat/window.h>

#include <functional>
#include <string>

namespace kp31xen {

// A typed value that fails its form check: the dialog's error box names the
// field, the focus goes to it, and the exchange stops so that nothing is
// written.

[[noreturn]] inline void refuse_field(C_CoreDialog& dialog, int control_id, UINT prompt_id) {
  GetUiApp()->PromptError(prompt_id, dialog.GetTitle(), 0);
  if (HWND field = dialog.GetDlgItem(control_id)) {
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  }
  throw plat::fw::ExchangeFailed();
}

// Fills a list of `count` item lines. Lines already there are replaced in
// place, so a reload keeps the selection; a new list starts at item 0. The
// selection (in *item) goes back to the list.
inline void fill_item_lines(HWND list, int count, const std::function<std::string(int)>& line, int* item) {
  if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
    for (int i = 0; i < count; ++i) {
      SendMessage(list, LB_DELETESTRING, i, 0);
      SendMessage(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(line(i).c_str()));
    }
  } else {
    for (int i = 0; i < count; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line(i).c_str()));
    *item = 0;
  }
  SendMessage(list, LB_SETCURSEL, *item, 0);
}

}  // namespace kp31xen
