// Cursors, icons, sound, the help engine, the shell's open verb and the
// common dialogs (file open and save, print setup).
#include "internal.h"

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/resource.h>

#include <QFileDialog>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace plat::win::detail {

// Implements cursor, icon, beep, help, open and common dialog calls on top of Qt and host
// processes. A hook that is set gets its call first and, except for beeps, may leave it to the
// built-in behaviour. WinHelp looks for a readable page and hands it to ShellExecute, which maps
// the path with host_path and starts an opener program. Both file dialogs share one routine that
// pumps messages until the dialog closes and then fills the caller's record. Hooks, current cursor
// and dialog error are plain globals without locking.
std::string host_path(const std::string& dos) { return plat::path::to_host(dos); }

namespace {

// A cursor handle here is just the resource id cast to a pointer, so there is nothing to allocate
// or free.
HCURSOR g_cursor = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(IDC_ARROW));
FileDialogHook g_file_hook;
PrintDialogHook g_print_hook;
HelpHook g_help_hook;
ShellHook g_shell_hook;
BeepHook g_beep_hook;
// Cleared when a file dialog starts, so a FALSE result with 0 here reads as a cancel rather than
// an error.
DWORD g_commdlg_error = 0;

// Ids without a case, such as those of a program's own cursors, fall through to the arrow.
int cursor_shape(std::uintptr_t id) {
  switch (id) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZE:
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
  }
  return Qt::ArrowCursor;
}

// Starts a program with arguments (no shell), detached. True when it ran.
bool spawn_detached(const std::vector<std::string>& args) {
  int fds[2];
  // Close-on-exec is what makes the pipe a signal: a successful exec closes the last write end and
  // the parent reads end of file.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    ::setsid();
    pid_t grand = ::fork();
    // The middle process reports a failed second fork through its exit status, since no program
    // would then exist to write to the pipe.
    if (grand != 0) ::_exit(grand < 0 ? 1 : 0);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    // Reached only when exec failed; this byte turns the parent's read from 0 into 1.
    char fail = 1;
    ssize_t ignored = ::write(fds[1], &fail, 1);
    (void)ignored;
    ::_exit(127);
  }
  ::close(fds[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Our own write end must be closed by now, or this read would never see end of file.
  char buf;
  ssize_t n = ::read(fds[0], &buf, 1);  // EOF when exec succeeded
  ::close(fds[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

// Strips spaces only, not tabs; a string of nothing but spaces becomes empty.
std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The filter pairs of an OPENFILENAME, in Qt's form.
QStringList filters_of(const OPENFILENAME& ofn) {
  QStringList out;
  const char* p = ofn.lpstrFilter;
  while (p && *p) {
    std::string desc = p;
    p += desc.size() + 1;
    // A description without a pattern ends the list and is dropped.
    if (!*p) break;
    std::string pat = p;
    p += pat.size() + 1;
    std::string pats;
    std::size_t start = 0;
    while (start <= pat.size()) {
      std::size_t semi = pat.find(';', start);
      std::string one = trim(pat.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
      if (!one.empty()) pats += (pats.empty() ? "" : " ") + one;
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    std::string d = trim(desc);
    out << QString::fromStdString(plat::text::ansi_to_utf8(d + " (" + pats + ")"));
  }
  return out;
}

// Completes the caller's record from the chosen host path, as the dialog does.
BOOL finish_ofn(bool save, OPENFILENAME* ofn, std::string path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  // The default extension may come as "*.txt", ".txt" or "txt"; each turns "/tmp/a" into
  // "/tmp/a.txt". A name that already has an extension is left alone.
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt && !p.has_extension()) {
    std::string ext = ofn->lpstrDefExt;
    if (ext.rfind("*.", 0) == 0) ext = ext.substr(2);
    if (!ext.empty() && ext[0] == '.') ext = ext.substr(1);
    path += "." + ext;
    p = fs::path(path);
  }
  // Tested after the extension was added, so it is the completed name that must exist.
  if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !fs::exists(p)) {
    g_commdlg_error = 0;
    return FALSE;
  }
  if ((ofn->Flags & OFN_PATHMUSTEXIST) && !fs::exists(p.parent_path().empty() ? fs::path(".") : p.parent_path()))
    return FALSE;
  // The buffer needs one byte more than the path for the terminator: a path of 10 bytes requires
  // nMaxFile of at least 11. Nothing in the record has been changed before this point.
  if (!ofn->lpstrFile || ofn->nMaxFile <= path.size()) {
    g_commdlg_error = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  std::size_t slash = path.find_last_of('/');
  // Both offsets count bytes from the start of lpstrFile. For "/tmp/a.txt" the name starts at 5
  // and the extension at 7. In "/a.b/c" the dot lies before the name, so the extension offset is
  // the path's length, 6, where the terminator is.
  ofn->nFileOffset = static_cast<WORD>(slash == std::string::npos ? 0 : slash + 1);
  std::size_t dot = path.find_last_of('.');
  ofn->nFileExtension =
      static_cast<WORD>(dot == std::string::npos || dot < ofn->nFileOffset ? path.size() : dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    std::string title = path.substr(ofn->nFileOffset);
    // A title too long for its buffer is cut, not refused; one byte is kept for the terminator.
    std::size_t n = std::min<std::size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  // The working directory follows the chosen file unless the caller forbids it. A failure to
  // change is ignored through ec, as the choice itself is already complete.
  if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
    std::error_code ec;
    fs::current_path(p.parent_path().empty() ? fs::path(".") : p.parent_path(), ec);
  }
  return TRUE;
}

// Modal by hand: disables our enabled top-level windows, pumps messages until the dialog finishes,
// then enables them again before the record is filled.
BOOL file_dialog(bool save, OPENFILENAME* ofn) {
  g_commdlg_error = 0;
  if (!ofn) return FALSE;
  std::string chosen;
  if (g_file_hook) {
    // The hook returns 0 for a cancel and 1 for a path in chosen, which passes the same checks as
    // a real choice. Other values go on to the Qt dialog.
    int r = g_file_hook(save, *ofn, &chosen);
    if (r == 0) return FALSE;
    if (r == 1) return finish_ofn(save, ofn, chosen);
  }
  qt_ensure_app();
  QFileDialog dlg;
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (ofn->lpstrTitle) dlg.setWindowTitle(QString::fromStdString(plat::text::ansi_to_utf8(ofn->lpstrTitle)));
  if (!(ofn->Flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList f = filters_of(*ofn);
  if (!f.isEmpty()) {
    dlg.setNameFilters(f);
    // nFilterIndex counts from 1, so 2 selects f[1]; 0 selects the first filter. An index past the
    // list leaves Qt's own selection.
    int idx = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    if (idx < f.size()) dlg.selectNameFilter(f[idx]);
  }
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
    dlg.setDirectory(QString::fromStdString(host_path(ofn->lpstrInitialDir)));
  if (ofn->lpstrFile && *ofn->lpstrFile)
    dlg.selectFile(QString::fromStdString(plat::text::ansi_to_utf8(ofn->lpstrFile)));
  bool done = false;
  int result = 0;
  QObject::connect(&dlg, &QDialog::finished, [&](int r) {
    done = true;
    result = r;
  });
  // Remembers only windows that were enabled, so that one the program had disabled itself stays
  // disabled afterwards.
  std::vector<HWND> disabled;
  for (HWND t : plat::win::top_level_windows())
    if (IsWindowEnabled(t)) {
      EnableWindow(t, FALSE);
      disabled.push_back(t);
    }
  dlg.show();
  while (!done) {
    int code = 0;
    if (!plat::win::pump_one(true, &code)) {
      // A quit message ended the inner loop; it is posted again so that the caller's loop sees it
      // too. The dialog then counts as cancelled.
      PostQuitMessage(code);
      break;
    }
  }
  // Messages ran meanwhile, so a window may have been destroyed since it was recorded.
  for (HWND t : disabled)
    if (IsWindow(t)) EnableWindow(t, TRUE);
  if (!done || result != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return FALSE;
  return finish_ofn(save, ofn, dlg.selectedFiles().front().toStdString());
}

}  // namespace
}  // namespace plat::win::detail

using namespace plat::win::detail;

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  auto id = reinterpret_cast<std::uintptr_t>(name);
  // A value above 0xFFFF is a pointer to a name, not an integer id; named cursors become the
  // arrow.
  if (id > 0xFFFF) id = IDC_ARROW;
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  // Keeps the handle as given, even if cursor_shape has no case for it, so GetCursor and the next
  // SetCursor return exactly what was set.
  g_cursor = cursor;
  qt_set_cursor(cursor_shape(reinterpret_cast<std::uintptr_t>(cursor)));
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  auto id = reinterpret_cast<std::uintptr_t>(name);
  // Without an instance, the standard icons are represented by their ids; everything else is
  // looked up as a resource.
  if (!instance && id >= IDI_APPLICATION && id <= IDI_ASTERISK) return reinterpret_cast<HICON>(id);
  return icon_from_resource(instance, name);
}

BOOL MessageBeep(UINT type) {
  if (g_beep_hook) {
    g_beep_hook(type);
    return TRUE;
  }
  qt_beep();
  return TRUE;
}

// Results follow the Windows convention: above 32 means success, so 33 stands for a started
// program and the SE_ERR codes for failures.
HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, int) {
  auto code = [](int n) { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(n)); };
  std::string v = verb ? verb : "open";
  if (!file) return code(SE_ERR_FNF);
  if (g_shell_hook) {
    int r = 0;
    // A hook that returns false declines, and the call goes on as if there were none. It sees the
    // path as the caller wrote it, before mapping.
    if (g_shell_hook(v, file, &r)) return code(r);
  }
  if (!ieq(v, "open")) return code(SE_ERR_NOASSOC);
  std::string host = host_path(file);
  if (!std::filesystem::exists(host)) return code(SE_ERR_FNF);
  const char* opener = std::getenv("VARDO_OPENER");
  // Each element reaches the program as one argument with no shell between, so spaces and quotes
  // in the path need no escaping.
  std::vector<std::string> args{opener && *opener ? opener : "xdg-open", host};
  if (parameters && *parameters) args.emplace_back(parameters);
  return code(spawn_detached(args) ? 33 : SE_ERR_NOASSOC);
}

BOOL WinHelp(HWND owner, LPCSTR help_file, UINT command, DWORD data) {
  std::string file = help_file ? help_file : "";
  if (g_help_hook) {
    BOOL ok = FALSE;
    // The hook's return value says whether it handled the call; ok is the result passed to the
    // caller.
    if (g_help_hook(file, command, data, &ok)) return ok;
  }
  // Nothing is kept open between calls here, so quitting help has nothing to do.
  if (command == HELP_QUIT) return TRUE;
  if (file.empty()) return FALSE;
  // A help file of the old format cannot be shown: a page of the same name
  // with .html or .txt stands in for it.
  std::string base = file;
  std::size_t dot = base.find_last_of('.');
  std::size_t sep = base.find_last_of("\\/");
  // Only a dot in the last path component starts an extension: "guide.hlp" loses it, while
  // "docs.v2\\guide" stays whole. Both separators count because the path is not mapped yet.
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) base.erase(dot);
  for (const char* ext : {".html", ".htm", ".txt"}) {
    std::string candidate = base + ext;
    if (std::filesystem::exists(host_path(candidate))) {
      auto r = reinterpret_cast<std::uintptr_t>(ShellExecute(owner, "open", candidate.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
      return r >= 32;
    }
  }
  return FALSE;
}

BOOL GetOpenFileName(OPENFILENAME* ofn) { return file_dialog(false, ofn); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return file_dialog(true, ofn); }
DWORD CommDlgExtendedError() { return g_commdlg_error; }

namespace {

struct Printer {
  std::string device, driver, port;
};

// Asking for a null key yields all key names of the section, each ended by a NUL; each key is then
// read for its value. "winspool,LPT1:,15,45" gives driver "winspool" and port "LPT1:"; a value
// without a comma is all driver, with an empty port.
std::vector<Printer> printers() {
  std::vector<Printer> out;
  std::vector<char> keys(5100);
  DWORD n = ::GetProfileString("PrinterPorts", nullptr, "", keys.data(), static_cast<DWORD>(keys.size()));
  for (DWORD i = 0; i < n && keys[i];) {
    std::string device = &keys[i];
    i += static_cast<DWORD>(device.size() + 1);
    char value[256];
    ::GetProfileString("PrinterPorts", device.c_str(), "", value, sizeof value);
    std::string v = value;
    std::size_t comma = v.find(',');
    Printer p{device, v.substr(0, comma), ""};
    if (comma != std::string::npos) {
      std::size_t next = v.find(',', comma + 1);
      p.port = v.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    }
    out.push_back(p);
  }
  return out;
}

struct PrintRun {
  std::vector<Printer> list;
  int chosen = -1;
};
// Points at PrintDlg's local record and is set only while its dialog runs; print_proc gets its
// data this way.
PrintRun* g_print_run = nullptr;

// Entries are added in list order and the combo box has no sort style, so the selected index is
// also the index into list.
INT_PTR print_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) {
    for (auto& p : g_print_run->list)
      SendDlgItemMessage(h, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((p.device + " on " + p.port).c_str()));
    SendDlgItemMessage(h, 100, CB_SETCURSEL, 0, 0);
    return TRUE;
  }
  if (m == WM_COMMAND && (command_id(wp) == IDOK || command_id(wp) == IDCANCEL)) {
    // The selection must be read before EndDialog, while the combo box still exists.
    if (command_id(wp) == IDOK) g_print_run->chosen = static_cast<int>(SendDlgItemMessage(h, 100, CB_GETCURSEL, 0, 0));
    EndDialog(h, command_id(wp));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL PrintDlg(PRINTSETUP* ps) {
  if (!ps) return FALSE;
  if (g_print_hook) {
    BOOL ok = FALSE;
    if (g_print_hook(ps, &ok)) return ok;
  }
  PrintRun run;
  run.list = printers();
  if (run.list.empty()) return FALSE;
  // The combo box id 100 is the one print_proc addresses, and the count at the end of the template
  // must match this array.
  static const plat::res::DialogItem items[] = {
      {"STATIC", 0xFFFF, "&Printer:", SS_LEFT | WS_VISIBLE, 0, 8, 8, 40, 10},
      {"COMBOBOX", 100, "", CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, 0, 50, 6, 150, 80},
      {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 60, 30, 50, 14},
      {"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 120, 30, 50, 14}};
  static const plat::res::Dialog tmpl{{-1, "PrintSetup"}, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0,
                                      40, 40, 210, 52, "Print Setup", nullptr, 0, nullptr, nullptr, items, 4};
  g_print_run = &run;
  int r = DialogBoxIndirectParam(nullptr, &tmpl, ps->hwndOwner, print_proc, 0);
  g_print_run = nullptr;
  // chosen stays -1 unless OK was pressed with an entry selected, so the index below is within the
  // list.
  if (r != IDOK || run.chosen < 0) return FALSE;
  const Printer& p = run.list[static_cast<std::size_t>(run.chosen)];
  ps->driver = p.driver;
  ps->device = p.device;
  ps->port = p.port;
  return TRUE;
}

namespace plat::win {

// Callers test a hook before using it, so setting an empty one brings the built-in behaviour back.
void set_file_dialog_hook(FileDialogHook hook) { detail::g_file_hook = std::move(hook); }
void set_print_dialog_hook(PrintDialogHook hook) { detail::g_print_hook = std::move(hook); }
void set_help_hook(HelpHook hook) { detail::g_help_hook = std::move(hook); }
void set_shell_hook(ShellHook hook) { detail::g_shell_hook = std::move(hook); }
void set_beep_hook(BeepHook hook) { detail::g_beep_hook = std::move(hook); }

// Like the three queries after it, works on windows get_local finds; for others the result is
// false or an empty list.
bool save_png(HWND window, const std::string& host_path) {
  detail::Window* w = detail::get_local(window);
  return w && detail::qt_save_png(*w, host_path);
}

std::vector<std::string> shown_items(HWND list_or_combo) {
  detail::Window* w = detail::get_local(list_or_combo);
  return w ? detail::qt_shown_items(*w) : std::vector<std::string>{};
}

bool shows_whole_text(HWND edit_or_combo) {
  detail::Window* w = detail::get_local(edit_or_combo);
  return w && detail::qt_shows_whole_text(*w);
}

bool grab(HWND window, Picture& picture) {
  detail::Window* w = detail::get_local(window);
  return w && detail::qt_grab(*w, &picture.width, &picture.height, &picture.pixels);
}

}  // namespace plat::win
