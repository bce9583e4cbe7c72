// The application's menus, status bar, cursor, language change and help.
#include <app/application.h>

#include <dialogs/about.h>

#include <app/file_names.h>
#include <app/language.h>
#include <app/trace.h>

#include <plat/resource.h>
#include <plat/text.h>
#include <plat/window.h>

#include <cstring>

namespace {

// These numbers are posted or declared by other sources as well, so both sides have to keep the
// same values.
constexpr UINT kCmUpdateMenu = 0xE015;
constexpr UINT kCmChangeLanguage = 0xE016;
constexpr UINT kCmStatusChanged = 0xE017;
constexpr UINT kCmCursorStyleChanged = 0xE018;
constexpr UINT kCmHelpIndex = 0xE800;
constexpr UINT kCmHelpGeneral = 0xE801;
constexpr UINT kCmHelpAbout = 0xE802;
constexpr UINT kCmHelpHowTo = 0xE803;
// The help items of a family library's menus that its window may leave.
constexpr UINT kCmLibraryHelpIndex = 57666;
constexpr UINT kCmLibraryHelpOnHelp = 57667;

// Items of the station's menus that the application enables.
constexpr UINT kCmFaultLogActivate = 0xE002;
constexpr UINT kCmEditFaultLogFile = 0xE00E;
constexpr UINT kCmPhoneOpen = 0xE010;
constexpr UINT kCmPhoneClose = 0xE011;
constexpr UINT kCmConfigGpib = 0xE030;
constexpr UINT kCmSwiftar = 0xE050;
constexpr UINT kCmConfigSwiftar = 0xE051;
constexpr UINT kCmSwiftarPhone = 0xEE00;
constexpr UINT kCmLabelBlank = 0xE053;
constexpr UINT kCmLabelPrinter = 0xE054;

constexpr WORD kAppMenu = 100;
constexpr int kMsgNoHelp = 2;

// An id that the popup does not contain is left without effect, so UpdateMenuState can run its
// whole list over whichever popup is opening.
void enable(HMENU popup, UINT id, bool on) { EnableMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }

}  // namespace

// The two library help numbers lead to the same handlers as the station's own index and how-to
// items, so a help command left over by a library's window still opens help.
void vardoApp::RegisterMenuCommands() {
  Table().OnCommand(kCmUpdateMenu, [this] { CmUpdateMenu(); });
  Table().OnCommand(kCmChangeLanguage, [this] { CmChangeLanguage(); });
  Table().OnCommand(kCmStatusChanged, [this] { CmStatusChanged(); });
  Table().OnCommand(kCmCursorStyleChanged, [this] { SetCursorFromLibrary(); });
  Table().OnCommand(kCmHelpIndex, [this] { CmHelpIndex(); });
  Table().OnCommand(kCmHelpGeneral, [this] { CmHelpGeneral(); });
  Table().OnCommand(kCmHelpAbout, [this] { CmHelpAbout(); });
  Table().OnCommand(kCmHelpHowTo, [this] { CmHelpHowTo(); });
  Table().OnCommand(kCmLibraryHelpIndex, [this] { CmHelpIndex(); });
  Table().OnCommand(kCmLibraryHelpOnHelp, [this] { CmHelpHowTo(); });
}

void vardoApp::SetStatusText(const char* text) {
  DebugTrace("vardoApp::SetStatusText");
  // Null selects the default text, which is the user-interface library's description while a pair
  // is loaded and empty after unloading. ShowStatusNow loads its string straight into status_text_
  // and passes that buffer, so the copy onto itself is skipped.
  if (text != status_text_) lstrcpy(status_text_, text ? text : default_status_text_);
  if (!HasFrame() || !frame_->GetStatusBar()) return;
  frame_->SetStatusText(0, status_text_);
  // Paints at once, because callers often start blocking work with the phone right after this and
  // no paint message would be handled until it ends.
  UpdateWindow(frame_->GetHandle());
}

// The choice follows phone_ alone, so loading and unloading must set or clear it before calling
// this. UnloadPair does so and destroys the pair only afterwards, which puts the application's
// menu in place while the library is still there.
void vardoApp::CmUpdateMenu() {
  DebugTrace("CmUpdateMenu\n");
  if (!HasFrame()) return;
  HMENU menu = nullptr;
  if (phone_) {
    DebugTrace(" DLL Menu");
    menu = LoadMenu(phone_->GetUIModule(), MAKEINTRESOURCE(phone_->GetMenuId()));
  } else {
    DebugTrace(" App Menu");
    menu = LoadMenu(common_.Get(), MAKEINTRESOURCE(kAppMenu));
  }
  frame_->AssignMenu(menu);
  DrawMenuBar(frame_->GetHandle());
}

void vardoApp::UpdateMenuState(HMENU popup) {
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    // Submenus are addressed by position, since they have no command id of their own.
    if (GetSubMenu(popup, i)) EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | MF_ENABLED);
  }
  // Closing is offered only for a forced phone, and the same flag puts the check mark on the open
  // item.
  enable(popup, kCmPhoneClose, forced_);
  CheckMenuItem(popup, kCmPhoneOpen, MF_BYCOMMAND | (forced_ ? MF_CHECKED : MF_UNCHECKED));
  const bool logged_in = login_ && login_->IsLoggedIn();
  // The configuration's senses are those of the file: IsFaultLogActive is
  // true when the file says FaultLogActive=False.
  if (!logged_in || !configuration_ || configuration_->IsFaultLogActive()) {
    enable(popup, kCmFaultLogActivate, false);
    enable(popup, kCmEditFaultLogFile, false);
  } else {
    enable(popup, kCmFaultLogActivate, true);
    // The log file can be edited only while manual entry is off.
    enable(popup, kCmEditFaultLogFile, !configuration_->IsManualEntry());
  }
  enable(popup, kCmConfigGpib, IsGpibLoaded());
  // The two outside modules are looked for once, at the first popup.
  if (swiftar_present_ < 0) swiftar_present_ = app::ModuleFileExists("swiftar.dll") ? 1 : 0;
  // A value below zero means not looked for yet. The 0 or 1 found is kept, so a file added later
  // goes unnoticed by later popups.
  if (tagprint_present_ < 0) tagprint_present_ = app::ModuleFileExists("TAGPRINT.DLL") ? 1 : 0;
  for (UINT id : {kCmSwiftar, kCmConfigSwiftar, kCmSwiftarPhone}) enable(popup, id, swiftar_present_ == 1);
  for (UINT id : {kCmLabelBlank, kCmLabelPrinter}) enable(popup, id, tagprint_present_ == 1);
}

// The order matters: the new code is stored first, then the common module is loaded for it, and
// only then the phone pair, which is built from both. During a scan or load the command is
// dropped, not postponed.
void vardoApp::CmChangeLanguage() {
  DebugTrace("CmChangeLanguage\n");
  if (busy_) return;
  if (common_.languages) {
    lstrcpy(common_.language_code, common_.languages->GetCode());
    lstrcpy(common_.language_name, common_.languages->GetName());
  }
  C_IniReader().WriteLanguage(common_.language_code);
  LoadCommonModule(common_);
  LoadGpibInterface();
  if (phone_) {
    // The pair is freed and loaded again in the new language: the old
    // user-interface library's handler goes with its library, and the new one
    // gets its own.
    char type[16];
    // Unloading sets loaded_type_ to "NONE", and found_type_ may name a phone from a later scan.
    // The copy carries the loaded type across: it is saved, the pair is unloaded, the copy becomes
    // the found type, and the load uses that.
    lstrcpy(type, loaded_type_);
    CmPhoneUnload();
    lstrcpy(found_type_, type);
    CmPhoneLoad();
  }
  // Without a phone this is the call that brings in the application's menu in the new language; it
  // also covers a load that failed.
  CmUpdateMenu();
}

void vardoApp::CmStatusChanged() {
  DebugTrace("CmStatusChanged()\n");
  if (!phone_ || !HasFrame() || !frame_->GetStatusBar()) return;
  char text[128] = {};
  // The library is told 127 of the 128 bytes, and the last byte is then set to zero, so the text
  // ends even if the library fills all it was given.
  phone_->Procs().GETSTATUSMESSAGE(text, sizeof text - 1);
  text[sizeof text - 1] = '\0';
  SetStatusText(text);
}

void vardoApp::SetCursorFromLibrary() {
  if (!phone_) return;
  // The answer may be a number disguised as a pointer. IS_INTRESOURCE accepts values below 65536,
  // such as 32514 for IDC_WAIT, and never reads memory through them; null is ruled out first.
  LPCSTR name = phone_->Procs().GETCURSORSTYLE();
  // A system cursor by its id; any other answer (the common framework's empty
  // text included) gives the arrow.
  HCURSOR cursor = name && IS_INTRESOURCE(name) ? LoadCursor(nullptr, name) : nullptr;
  SetCursor(cursor ? cursor : LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
}

std::string vardoApp::CmHelpFileName() {
  DebugTrace("CmHelpFileName");
  // The cast through LONG keeps the sign where long is wider than 32 bits: a context of 0xFFFFFFFF
  // is tested as -1, not as 4294967295.
  if (phone_ && IsFamilyHelpContext(static_cast<long>(static_cast<LONG>(help_context_)))) {
    return FamilyHelpFile(phone_->GetUIPrefix(), phone_->GetLanguage());
  }
  return MainHelpFile(common_.language_code);
}

// Without a frame both the help call and the failure message go out with no owner window.
void vardoApp::Help(const std::string& file, UINT command, DWORD data) {
  if (!WinHelp(HasFrame() ? frame_->GetHandle() : nullptr, file.c_str(), command, data)) {
    app::ShowNumberedMessage(common_.Get(), kMsgNoHelp, HasFrame() ? frame_->GetHandle() : nullptr);
  }
}

void vardoApp::CmHelpIndex() {
  const std::string file = CmHelpFileName();
  DebugTrace("CmHelpIndex: %s\n", file.c_str());
  Help(file, HELP_INDEX, 0);
}

void vardoApp::CmHelpGeneral() {
  // The file is chosen before the context is reset below, because the choice between family and
  // main help depends on it.
  const std::string file = CmHelpFileName();
  DebugTrace("CmHelpGeneral: %s 0x%lX (%ld)\n", file.c_str(), static_cast<unsigned long>(help_context_),
             static_cast<long>(help_context_));
  const DWORD context = help_context_;
  // The context serves one request. It is copied and cleared before help opens, so a later request
  // does not inherit it.
  help_context_ = 0;
  Help(file, HELP_CONTEXT, context);
}

void vardoApp::CmHelpHowTo() {
  DebugTrace("CmHelpHowTo\n");
  Help(CmHelpFileName(), HELP_HELPONHELP, 0);
}

void vardoApp::CmHelpSwiftar() {
  DebugTrace("CmHelpSwiftar: 0x%lX (%ld)\n", static_cast<unsigned long>(help_context_),
             static_cast<long>(help_context_));
  const DWORD context = help_context_;
  help_context_ = 0;
  // The file depends on the language alone, so it can be named after the context is cleared.
  Help(SwiftarHelpFile(common_.language_code), HELP_CONTEXT, context);
}

void vardoApp::CmHelpAbout() {
  DebugTrace("CmHelpAbout\n");
  if (!HasFrame()) return;
  // Both descriptions are empty while no phone pair is loaded, since unloading clears them.
  vardoAboutDlg dlg(frame_->GetHandle(), IDD_ABOUT, ui_description_, fn_description_, common_.Get(), GetDialogHost());
  dlg.Execute();
}
