// Demo of the window layer: a frame with a menu, accelerators, a status bar
// and a client window; its "Dialog..." command runs a dialog from a template.
//
//   windemo                  runs on the desktop
//   windemo --screenshot D   writes D/frame.png and D/dialog.png and exits
#include <plat/resource.h>
#include <plat/window.h>

#include <cstring>
#include <string>

namespace {

// Builds a small program from constant menu, accelerator and dialog tables and runs it on the
// window layer. main registers two window classes, creates the frame, client and status bar, and
// then either enters the message loop or saves two pictures. Commands from the menu and from F2
// both end up in frame_proc, which runs the dialog modally. The screenshot path shows the same
// dialog template modelessly, so that main keeps control while the dialog is on screen.
constexpr WORD kCmdDialog = 101, kCmdExit = 102, kCmdAbout = 103;

const plat::res::MenuItem kFileItems[] = {
    {"&Dialog...\tF2", kCmdDialog, 0, nullptr, 0},
    {nullptr, 0, plat::res::kMenuSeparator, nullptr, 0},
    {"E&xit", kCmdExit, 0, nullptr, 0},
};
const plat::res::MenuItem kHelpItems[] = {{"&About", kCmdAbout, plat::res::kMenuGrayed, nullptr, 0}};
// The last number in each popup row is the length of its item array, counted by hand. Adding an
// item to kFileItems means raising the 3 here as well.
const plat::res::MenuItem kBar[] = {
    {"&File", 0, plat::res::kMenuPopup, kFileItems, 3},
    {"&Help", 0, plat::res::kMenuPopup, kHelpItems, 1},
};
const plat::res::Menu kMenu{{1, nullptr}, kBar, 2};
const plat::res::Accel kAccels[] = {{plat::res::kAccelVirtKey, VK_F2, kCmdDialog}};
const plat::res::AccelTable kAccelTable{{1, nullptr}, kAccels, 1};

// WS_GROUP on "&Normal" opens the radio group and WS_GROUP on "OK" closes it, so 205 and 206
// exclude each other and nothing else. Moving these rows or dropping the style changes which
// buttons clear one another.
const plat::res::DialogItem kItems[] = {
    {"BUTTON", 0xFFFF, "Phone", BS_GROUPBOX | WS_VISIBLE, 0, 6, 4, 148, 58},
    {"STATIC", 0xFFFF, "&Type:", SS_LEFT | WS_VISIBLE, 0, 12, 18, 30, 8},
    {"EDIT", 201, "", ES_LEFT | ES_UPPERCASE | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 46, 16, 100, 12},
    {"STATIC", 0xFFFF, "&Port:", SS_LEFT | WS_VISIBLE, 0, 12, 34, 30, 8},
    {"COMBOBOX", 202, "", CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, 0, 46, 32, 100, 60},
    {"BUTTON", 203, "&Rescan", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 0, 12, 48, 60, 10},
    {"LISTBOX", 204, "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP, 0, 160, 8, 80, 54},
    {"BUTTON", 205, "&Normal", BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE | WS_TABSTOP, 0, 12, 68, 50, 10},
    {"BUTTON", 206, "&Local", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 70, 68, 50, 10},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_VISIBLE | WS_TABSTOP, 0, 130, 84, 50, 14},
    {"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 190, 84, 50, 14},
};
const plat::res::Dialog kDialog{{100, nullptr}, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 20, 20, 248,
                                104, "Phone Settings", "MS Sans Serif", 8, nullptr, nullptr, kItems,
                                static_cast<WORD>(sizeof kItems / sizeof kItems[0])};

INT_PTR dialog_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  switch (m) {
    case WM_INITDIALOG:
      SetDlgItemText(h, 201, "kp31x");
      for (const char* p : {"COM1", "COM2", "COM3", "COM4"}) SendDlgItemMessage(h, 202, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
      // The strings must be in the list first, since an index is refused while the list is empty.
      // Index 1 is "COM2"; without a sort style the order of adding is kept.
      SendDlgItemMessage(h, 202, CB_SETCURSEL, 1, 0);
      for (const char* p : {"Quick Info", "RF Controls", "Self Tests", "Flash Phone"})
        SendDlgItemMessage(h, 204, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
      SendDlgItemMessage(h, 204, LB_SETCURSEL, 2, 0);
      CheckDlgButton(h, 203, BST_CHECKED);
      CheckRadioButton(h, 205, 206, 205);
      return TRUE;
    case WM_CTLCOLORDLG:
      // For this message the brush itself is the return value, not a TRUE or FALSE for handled.
      return reinterpret_cast<INT_PTR>(GetStockBrush(LTGRAY_BRUSH));
    case WM_COMMAND:
      if (command_id(wp) == IDOK || command_id(wp) == IDCANCEL) {
        EndDialog(h, command_id(wp));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Stays null until main has created the bar. Messages that reach frame_proc earlier do no harm,
// because set_status_text ignores a handle it doesn't know.
HWND g_status = nullptr;

LRESULT client_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 12, 12, "WinVardo window layer demo", -1);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_COMMAND:
      switch (command_id(wp)) {
        case kCmdDialog:
          plat::win::set_status_text(g_status, 0, "Running the dialog");
          // Returns only after dialog_proc has called EndDialog, so "Ready" appears once the
          // dialog is gone.
          DialogBoxIndirectParam(nullptr, &kDialog, h, dialog_proc, 0);
          plat::win::set_status_text(g_status, 0, "Ready");
          return 0;
        case kCmdExit:
          DestroyWindow(h);
          return 0;
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  std::string shots;
  // Stopping one short of argc guarantees that a value follows the option. A trailing --screenshot
  // without a directory is ignored, and of several the last wins.
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--screenshot")) shots = argv[i + 1];
  WNDCLASS wc{};
  wc.lpfnWndProc = frame_proc;
  wc.lpszClassName = "VardoDemoFrame";
  RegisterClass(&wc);
  wc.lpfnWndProc = client_proc;
  wc.lpszClassName = "VardoDemoClient";
  wc.hbrBackground = GetStockBrush(WHITE_BRUSH);
  RegisterClass(&wc);
  HWND frame = CreateWindow("VardoDemoFrame", "WinVardo Demo", WS_OVERLAPPEDWINDOW, 40, 40, 560, 360, nullptr,
                            LoadMenuIndirect(&kMenu), nullptr, nullptr);
  // The 10 by 10 size is a placeholder; set_client lays the frame out.
  HWND client = CreateWindow("VardoDemoClient", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
  g_status = plat::win::create_status_bar(frame, {50}, {10});
  plat::win::set_client(frame, client);
  plat::win::set_status_text(g_status, 0, "Ready");
  plat::win::set_status_text(g_status, 1, "No User");
  plat::win::set_frame_accelerators(frame, LoadAcceleratorsIndirect(&kAccelTable));
  ShowWindow(frame, SW_SHOWNORMAL);
  if (shots.empty()) return plat::win::run_loop();

  plat::win::pump_waiting();
  bool ok = plat::win::save_png(frame, shots + "/frame.png");
  HWND dlg = CreateDialogIndirectParam(nullptr, &kDialog, frame, dialog_proc, 0);
  ShowWindow(dlg, SW_SHOW);
  plat::win::pump_waiting();
  // save_png stands before ok so that the second picture is still written when the first one
  // failed.
  ok = plat::win::save_png(dlg, shots + "/dialog.png") && ok;
  DestroyWindow(dlg);
  DestroyWindow(frame);
  return ok ? 0 : 1;
}
