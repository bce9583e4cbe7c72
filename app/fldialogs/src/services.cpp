/*
 * Helpers shared by the fault log dialogs: prompts built on the message dialogs, a busy cursor
 * bound to a scope, and text access for edit fields and combo boxes. Combo items for codes have
 * the form code, space, description; FillCodeList builds them, and ShowComboText and CodeOf depend
 * on that form.
 */
#include <fldialogs/services.h>

#include <dialogs/vtdialog.h>

#include <plat/module.h>
#include <plat/window.h>

#include <vector>

namespace fl {

// The functions capture the window and module handles by value, so they can be called after this
// returns, as long as the parent window still exists.
Prompts StationPrompts(HWND parent, HINSTANCE module) {
  Prompts p;
  p.message = [parent, module](WORD template_id, const std::string& title, const std::string& text, long help) {
    return ShowMessage(parent, template_id, title, text, module, help);
  };
  p.input = [parent, module](const std::string& title, const std::string& prompt, long help, std::string& typed) {
    C_MessageDlg dlg(parent, kTemplateInput, title, prompt, module, help);
    // Any result but IDOK leaves typed unchanged. Otherwise it receives at most 50 characters.
    if (dlg.Execute() != IDOK) return false;
    char buffer[51] = {};
    dlg.GetInputText(buffer, sizeof buffer);
    typed = buffer;
    return true;
  };
  p.string = [module](UINT id) { return ModuleString(module, id); };
  return p;
}

BusyScope::BusyScope(const Services& services, UINT status_id) : services_(services) {
  services_.StatusString(status_id);
  // SetCursor returns the cursor it replaces, which the destructor puts back. There may have been
  // none, and the arrow is used then.
  old_ = SetCursor(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT)));
}

BusyScope::~BusyScope() {
  SetCursor(old_ ? old_ : LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
  services_.Status(nullptr);
}

std::string ItemText(HWND dialog, int id, std::size_t max) {
  // max counts characters, so one byte is added for the null. The buffer starts zeroed, so a
  // control that gives no text yields an empty string.
  std::vector<char> buf(max + 1);
  GetDlgItemText(dialog, id, buf.data(), static_cast<int>(buf.size()));
  return buf.data();
}

void SetItemText(HWND dialog, int id, const std::string& text) { SetDlgItemText(dialog, id, text.c_str()); }

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void FillCodeList(HWND combo, const ValidationCode* head, const std::string& first) {
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  if (!first.empty()) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first.c_str()));
  for (const ValidationCode* n = head; n; n = n->next.get()) {
    const std::string item = n->code + " " + n->description;
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
}

void ShowComboText(HWND combo, const std::string& text) {
  const int n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const LRESULT len = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0) continue;
    std::string item(static_cast<std::size_t>(len) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(len));
    // The added space makes the whole code match: "A1" finds "A1 Broken" but not "A12 Worn".
    if (item == text || item.rfind(text + " ", 0) == 0) {
      SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  // Without a matching item the text itself goes into the combo box, so a value that is not in the
  // list can still be shown.
  SetWindowText(combo, text.c_str());
}

// Returns the part before the first space: "A1 Broken" gives "A1", and an item without a space is
// returned whole. An empty item or one that starts with a space gives a single space, so the
// result is never empty.
std::string CodeOf(const std::string& item) {
  std::string code = item.substr(0, item.find(' '));
  return code.empty() ? std::string(" ") : code;
}

}  // namespace fl
