/*
 * Turns menu commands into modal dialogs and runs the fault-log procedure: detect a changed phone,
 * read its record, write a partial entry, and complete that entry once the repair is known.
 * Dialogs get their objects from the application when a command arrives, through its dialog host
 * or a fresh set of fault-log services. The procedure's steps share last_psn_, which names the
 * phone whose partial entry was last written here, and the status_ buffer. An unfinished entry of
 * the earlier phone must be offered before last_psn_ is replaced, because afterwards it can no
 * longer be matched.
 */
#include <app/main_frame.h>

#include <app/application.h>
#include <app/framework_error.h>

#include "cursors.h"

#include <app/trace.h>
#include <dialogs/about.h>
#include <dialogs/buses.h>
#include <dialogs/gpib.h>
#include <dialogs/station_dialogs.h>
#include <faultlog/logger.h>
#include <fldialogs/config_dialog.h>
#include <fldialogs/edit_dialogs.h>
#include <fldialogs/entry_dialogs.h>
#include <fldialogs/label_dialogs.h>
#include <fldialogs/swap_dialogs.h>

#include <plat/resource.h>
#include <plat/window.h>

#include <cstring>

namespace {

// Other sources declare some of these numbers again to enable or handle the same commands, so a
// changed value has to be changed there too.
constexpr UINT kCmExit = 0xE000;
constexpr UINT kCmPhoneScan = 0xE001;
constexpr UINT kCmFaultLogActivate = 0xE002;
constexpr UINT kCmConfigFaultLog = 0xE003;
constexpr UINT kCmConfigOptions = 0xE004;
constexpr UINT kCmDirectories = 0xE005;
constexpr UINT kCmEditFaultLogFile = 0xE00E;
constexpr UINT kCmPhoneOpen = 0xE010;
constexpr UINT kCmConfigGpib = 0xE030;
constexpr UINT kCmLogin = 0xE031;
constexpr UINT kCmZapsCentre = 0xE040;
constexpr UINT kCmZapsSwap = 0xE041;
constexpr UINT kCmConfigLabelBlank = 0xE053;
constexpr UINT kCmConfigLabelPrinter = 0xE054;
constexpr UINT kCmConfigBuses = 0xE056;
constexpr UINT kCmFaultLogEntry = 0xE300;

constexpr UINT kStringTitle = 17;
constexpr UINT kStringCompleteLast = 29;
constexpr UINT kStringManualEntry = 30;
constexpr UINT kStringFaultLogTitle = 36;
constexpr UINT kStringReadingPhone = 45;
constexpr UINT kStringWritingFaultLog = 46;
constexpr UINT kStringNoFaultLogData = 63;
constexpr UINT kStringNoDataFor = 81;
constexpr UINT kStringNotLogged = 95;

// The fields of the phone record: a terminator at the start of each leaves
// every text empty.
constexpr std::size_t kPhoneFieldStarts[] = {0, 8, 14, 32, 42, 54, 62, 68, 80};
// One of the field starts above, so a cleared record reads as an empty PSN; the next field starts
// at 42.
constexpr std::size_t kPsnOffset = 32;

void hourglass() { app::WaitCursor(); }
void arrow() { app::ArrowCursor(); }

// Drops trailing spaces only, and takes null as empty: "AB12  " becomes "AB12", while leading
// spaces stay. PSNs are compared and stored in this form, since record fields may be padded with
// blanks.
std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// What the fault-log dialogs use of the station, over the frame.
fl::Services FaultLogServices(vardoApp& app, HWND frame) {
  fl::Services s;
  s.main_window = frame;
  s.module = app.GetCommonModule();
  s.settings = app.GetSettings();
  s.validator = app.GetValidator();
  s.language = app.GetLanguageCode();
  s.env = app.GetFaultLogEnv();
  s.prompts = fl::StationPrompts(frame, s.module);
  // The callback holds the application by reference and the one below holds the link as a bare
  // pointer, so the services are built anew for each command and must not be kept beyond it.
  s.status = [&app](const char* text) { app.SetStatusText(text); };
  // Without a link the phone type and the record reader stay unset. With one, result 0 alone
  // counts as a record read; the reader does not tell the other codes apart.
  if (PhoneLink* link = app.GetPhoneLink()) {
    s.phone_type = link->GetPhoneType();
    s.read_phone_record = [link](char* record) { return link->ReadFaultLogData(record) == 0; };
  }
  return s;
}

// The services are a local of this call and live until the modal dialog has returned. The dialog's
// result is dropped, so this suits dialogs after which nothing more has to be done.
template <typename Dlg, typename... Args>
void RunFaultLogDialog(vardoApp& app, HWND frame, Args&&... args) {
  const fl::Services services = FaultLogServices(app, frame);
  Dlg dlg(frame, services, std::forward<Args>(args)...);
  dlg.Execute();
}

}  // namespace

// A failed creation throws before anything is attached to the window. The command handlers are
// registered before SetupWindow, because that may queue the login command at once.
MainFrame::MainFrame(vardoApp& app, const char* title, HWND client, bool login_at_start)
    : app_(app), login_at_start_(login_at_start) {
  if (!Create(kClassName, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 600, nullptr)) {
    throw FrameworkError("cannot create the main frame");
  }
  // The client window becomes the frame's child and fills its client area.
  SetParent(client, GetHandle());
  SetClientWindow(client);
  ShowWindow(client, SW_SHOW);
  // The timer runs on the frame; its work is the application's.
  OnMessage(WM_TIMER, [this](WPARAM, LPARAM) {
    // The timer message still goes on to the default processing after the application's work.
    app_.EvTimer();
    return DefaultProcessing();
  });
  SetupCommands();
  RegisterNumberProgramming();
  SetupWindow();
}

MainFrame::~MainFrame() = default;

void MainFrame::SetupWindow() {
  // Posted, not sent: the dialog opens when messages are next dispatched and does not hold up the
  // constructor in a modal loop.
  if (login_at_start_) PostMessage(GetHandle(), WM_COMMAND, kCmLogin, 0);
}

// Builds the dialog from the forwarded arguments, runs it modally and returns its result. The
// trace text goes through "%s", so a percent sign in it is harmless; null leaves the trace out.
template <typename D, typename... A>
int MainFrame::RunDialog(const char* trace, A&&... args) {
  if (trace) DebugTrace("%s", trace);
  auto dlg = std::make_unique<D>(std::forward<A>(args)...);
  return dlg->Execute();
}

// The dialog handlers fetch modules, settings and validator when they run, not at registration, so
// a language change or phone exchange in between is picked up by the next command.
void MainFrame::SetupCommands() {
  OnCommand(kCmPhoneOpen, [this] {
    RunDialog<C_DlgForceLoad>("MainFrame::CM_PHONE_OPEN\n", GetHandle(), IDD_FORCE_LOAD, app_.GetDialogHost(),
                              app_.GetCommonModule());
  });
  OnCommand(kCmDirectories, [this] {
    RunDialog<C_DlgDirectories>("MainFrame::CM_DIRECTORIES\n", GetHandle(), app_.GetCommonModule());
  });
  OnCommand(kCmConfigOptions, [this] {
    RunDialog<C_DlgOptions>("MainFrame::CM_CONFIGOPTIONS\n", GetHandle(), IDD_OPTIONS, app_.GetDialogHost(),
                            app_.GetValidator(), app_.GetCommonModule());
  });
  OnCommand(kCmConfigGpib, [this] {
    RunDialog<C_DlgGpib>("CmConfigGpib()", GetHandle(), IDD_GPIB, app_.GetCommonModule(), app_.GetGpibModule());
  });
  OnCommand(kCmConfigBuses, [this] {
    RunDialog<C_DlgBuses>("MainFrame::CM_CONFIG_BUSES", GetHandle(), app_.GetCommonModule());
  });
  OnCommand(kCmLogin, [this] {
    RunDialog<C_DlgLogin>(nullptr, GetHandle(), IDD_LOGIN, app_.GetDialogHost(), app_.GetValidator(),
                          app_.GetCommonModule());
  });
  OnCommand(kCmConfigFaultLog, [this] {
    DebugTrace("MainFrame::CM_CONFIG_FAULTLOG\n");
    RunFaultLogDialog<fl::C_DlgFaultLogConfig>(app_, GetHandle());
  });
  OnCommand(kCmEditFaultLogFile, [this] {
    DebugTrace("MainFrame::CM_EDIT_FAULT_LOG_FILE\n");
    const fl::Services services = FaultLogServices(app_, GetHandle());
    // Both dialogs receive the same criteria object by address, so it has to outlive them. Leaving
    // the search with anything but OK ends the command before the list opens.
    CFaultLogEntry criteria;
    fl::C_DlgFaultLogEditSearch search(GetHandle(), services, &criteria);
    if (search.Execute() != IDOK) return;
    fl::C_DlgFaultLogEditList edit(GetHandle(), services, &criteria);
    edit.Execute();
  });
  OnCommand(kCmZapsCentre, [this] { RunFaultLogDialog<fl::C_ZAPSSwpConf>(app_, GetHandle()); });
  OnCommand(kCmConfigLabelBlank, [this] {
    DebugTrace("MainFrame::CM_CONFIG_LABEL_BLANK");
    RunFaultLogDialog<fl::C_DlgConfigLabelBlanks>(app_, GetHandle());
  });
  OnCommand(kCmConfigLabelPrinter, [this] {
    DebugTrace("MainFrame::CM_CONFIG_LABEL_PRINTER");
    RunFaultLogDialog<fl::C_DlgConfigLabelPrinters>(app_, GetHandle());
  });
  OnCommand(kCmZapsSwap, [this] {
    // Without a loaded phone the command is ignored without a message.
    if (app_.IsPhoneLoaded()) RunFaultLogDialog<fl::C_ZAPSSwap>(app_, GetHandle());
  });
  OnCommand(kCmFaultLogActivate, [this] { CmFaultLogActivate(); });
  OnCommand(kCmFaultLogEntry, [this] { CmFaultLogEntry(); });
  // Goes through WM_CLOSE, the same way as closing the window by hand, so closing is handled in
  // one place.
  OnCommand(kCmExit, [this] { PostMessage(GetHandle(), WM_CLOSE, 0, 0); });

  // F1 held in a menu: the highlighted command becomes a help request.
  OnMessage(WM_ENTERIDLE, [this](WPARAM source, LPARAM) {
    // The high bit of GetKeyState means the key is down at present. Help mode is set before the
    // Return key is posted, because Return picks the highlighted item and the resulting command
    // must already find the mode on.
    if (source == MSGF_MENU && (GetKeyState(VK_F1) & 0x8000)) {
      app_.SetHelpMode(true);
      PostMessage(GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
      return LRESULT(0);
    }
    return DefaultProcessing();
  });
  OnMessage(WM_ENTERMENULOOP, [this](WPARAM, LPARAM) {
    app_.BeginMenuLoop();
    return DefaultProcessing();
  });
  OnMessage(WM_EXITMENULOOP, [this](WPARAM, LPARAM) {
    app_.EndMenuLoop();
    return DefaultProcessing();
  });
  // The library sees the popup first, then the application enables the
  // station's items of it.
  OnMessage(WM_INITMENUPOPUP, [this](WPARAM popup, LPARAM index) {
    // SendMessage returns only after the client has handled the popup, so the application's item
    // states are applied last. The high word is passed as 0, which marks the popup as not being
    // the window menu.
    if (HWND client = GetClientWindow()) SendMessage(client, WM_INITMENUPOPUP, popup, MAKELONG(LOWORD(index), 0));
    app_.UpdateMenuState(reinterpret_cast<HMENU>(popup));
    return LRESULT(0);
  });
}

// Each call overwrites status_, so a text still needed must be shown or copied before the next
// load. LoadString cuts a longer string to the buffer.
void MainFrame::LoadStatusString(UINT id) { LoadString(app_.GetCommonModule(), id, status_, sizeof status_); }

// Closing is never refused: the unfinished entry is merely offered first, and declining it or
// failing to write it still lets the frame close. The offer needs a logged-in user and automatic
// prompting switched off.
bool MainFrame::CanClose() {
  DebugTrace("CanClose");
  C_LoginRecord* login = app_.GetLoginRecord();
  C_Configuration* configuration = StationConfiguration();
  if (login && login->IsLoggedIn() && configuration && !configuration->IsAutoPrompt()) FaultLogLast();
  return true;
}

// ---- Fault log ----

void MainFrame::ClearPhoneData(char* data) {
  // The blanks give unread positions a defined content, and the terminators make each field read
  // as empty. A reader that fills bytes 32 to 39 with "AB12" and blanks replaces the terminator at
  // 32, and the PSN then reads as "AB12" after trimming.
  std::memset(data, ' ', kPhoneDataSize);
  for (std::size_t at : kPhoneFieldStarts) data[at] = '\0';
}

// True needs both a phone of the loaded type and the link's word that it differs from the given
// PSN. False therefore does not prove that the same phone is still there: it also covers a missing
// link, a failed query and a phone of another type.
bool MainFrame::PhoneChanged(const char* psn) {
  PhoneLink* link = app_.GetPhoneLink();
  if (!link) return false;
  hourglass();
  LoadStatusString(kStringReadingPhone);
  app_.SetStatusText(status_);
  bool answer = false;
  std::string read_type;
  if (link->QueryPhoneType(read_type)) {
    const std::string loaded_type = link->GetPhoneType();
    // The link belongs to the loaded library pair, so a phone of another type is not asked for its
    // PSN; the mismatch is traced and the answer stays false.
    if (read_type == loaded_type) {
      answer = link->PhoneChanged(psn ? psn : "");
    } else {
      DebugTrace("DLL = %s PHONE = %s", loaded_type.c_str(), read_type.c_str());
    }
  }
  arrow();
  // Null brings back the default status text.
  app_.SetStatusText(nullptr);
  return answer;
}

// Returns true for result 0 only. Result 1 means the phone has no fault-log data and opens a
// message the user must answer; other codes give a beep and a status text naming the phone type.
// The caller clears the buffer beforehand.
bool MainFrame::ReadFaultLogPhoneData(char* data) {
  PhoneLink* link = app_.GetPhoneLink();
  if (!link) return false;
  hourglass();
  LoadStatusString(kStringReadingPhone);
  app_.SetStatusText(status_);
  const int result = link->ReadFaultLogData(data);
  HINSTANCE module = app_.GetCommonModule();
  if (result == 1) {
    LoadStatusString(kStringNoFaultLogData);
    ShowMessage(GetHandle(), IDD_MESSAGE_NOTICE, ModuleString(module, kStringFaultLogTitle),
                ModuleString(module, kStringNoFaultLogData), module, 0);
  } else if (result != 0) {
    const std::string text = ModuleString(module, kStringNoDataFor) + link->GetPhoneType();
    // The text is passed as an argument, not as the format, so a percent sign in the type is
    // copied literally, and an overlong text is cut to fit.
    std::snprintf(status_, sizeof status_, "%s", text.c_str());
    MessageBeep(MB_ICONEXCLAMATION);
  }
  app_.SetStatusText(status_[0] ? status_ : nullptr);
  arrow();
  return result == 0;
}

bool MainFrame::CreatePartialEntry(char* data) {
  hourglass();
  LoadStatusString(kStringWritingFaultLog);
  app_.SetStatusText(status_);
  const FaultLogEnv env = app_.GetFaultLogEnv();
  bool ok;
  {
    // The inner block destroys the logger before the cursor is restored and the result is
    // reported.
    C_FaultLogger log(GetHandle(), env, data);
    log.NewEntry(C_FaultLogger::kAutomaticEntry);
    ok = log.AddPartialEntry();
  }
  arrow();
  if (!ok) {
    DebugTrace("CREATE PARTIAL ENTRY FAILED");
    ShowNotLogged();
  } else {
    app_.SetStatusText(nullptr);
  }
  return ok;
}

// An entry the fault log refused stays on the status bar (the log has shown
// why): the repair is never taken for logged.
void MainFrame::ShowNotLogged() {
  LoadStatusString(kStringNotLogged);
  app_.SetStatusText(status_);
  MessageBeep(MB_ICONEXCLAMATION);
}

// The callers take 1 as consent and any other answer as refusal; the same holds for
// AskManualEntry.
int MainFrame::AskCompleteLast() {
  HINSTANCE module = app_.GetCommonModule();
  return ShowMessage(GetHandle(), IDD_MESSAGE_QUESTION, ModuleString(module, kStringTitle),
                     ModuleString(module, kStringCompleteLast), module, 0x8001);
}

int MainFrame::AskManualEntry() {
  HINSTANCE module = app_.GetCommonModule();
  return ShowMessage(GetHandle(), IDD_MESSAGE_QUESTION, ModuleString(module, kStringTitle),
                     ModuleString(module, kStringManualEntry), module, 0x8000);
}

// The dialog works on the logger's own record through the pointer. Nothing is written here: on
// true the caller still has to add the entry.
bool MainFrame::ServiceEdit(C_FaultLogger& log) {
  DebugTrace("Service Edit");
  const fl::Services services = FaultLogServices(app_, GetHandle());
  fl::C_DlgFaultLogService dlg(GetHandle(), services, &log, log.GetRecord(), true);
  return dlg.Execute() == IDOK;
}

// The log must already hold the partial entry in its record. The completed entry is written only
// after OK, and false stands for a cancelled dialog as well as a refused write.
bool MainFrame::RepairEntry(C_FaultLogger& log) {
  const fl::Services services = FaultLogServices(app_, GetHandle());
  fl::C_DlgFaultLogRepair dlg(GetHandle(), services, &log, log.GetRecord(), true);
  if (dlg.Execute() != IDOK) return false;
  hourglass();
  LoadStatusString(kStringWritingFaultLog);
  app_.SetStatusText(status_);
  const bool ok = log.CompleteEntry(*log.GetRecord());
  arrow();
  if (!ok) {
    DebugTrace("COMPLETE ENTRY FAILED");
    ShowNotLogged();
  } else {
    app_.SetStatusText(nullptr);
  }
  return ok;
}

void MainFrame::FaultLogLast() {
  DebugTrace("FaultLogLast");
  char data[kPhoneDataSize];
  ClearPhoneData(data);
  const FaultLogEnv env = app_.GetFaultLogEnv();
  C_FaultLogger log(GetHandle(), env, data);
  std::string psn;
  // The newest partial entry is offered only if it belongs to the phone last logged by this frame.
  // last_psn_ is stored trimmed, so the log's PSN is trimmed before the comparison.
  if (!log.GetLastPartialPsn(psn) || trimmed(psn.c_str()) != last_psn_) return;
  // The lookup fills the logger's record, which RepairEntry then edits and completes.
  if (!log.FindPartialEntry(last_psn_, *log.GetRecord())) return;
  if (AskCompleteLast() == 1) RepairEntry(log);
}

// Does nothing unless the phone changed. The earlier phone's entry is offered first, while
// last_psn_ still names it; then the new phone is read and logged. If reading or writing fails,
// last_psn_ keeps its old value.
void MainFrame::PollFaultLog() {
  DebugTrace("MainFrame::PollFaultLog\n");
  if (!PhoneChanged(last_psn_)) return;
  C_Configuration* configuration = StationConfiguration();
  if (configuration && !configuration->IsAutoPrompt()) FaultLogLast();
  char data[kPhoneDataSize];
  ClearPhoneData(data);
  if (ReadFaultLogPhoneData(data) && CreatePartialEntry(data)) {
    // The field need not be terminated, so at most 8 bytes are taken: "AB12" followed by four
    // blanks gives "AB12", and eight filled bytes give all eight.
    const std::string psn = trimmed(std::string(data + kPsnOffset, strnlen(data + kPsnOffset, 8)).c_str());
    std::snprintf(last_psn_, sizeof last_psn_, "%s", psn.c_str());
  }
}

// With manual entry set, the user edits the service data and a partial entry is stored. Otherwise
// an entry goes straight to the repair dialog and is completed, either typed by hand after consent
// or looked up after being written from the phone.
void MainFrame::CmFaultLogEntry() {
  C_Configuration* configuration = StationConfiguration();
  if (!configuration) return;
  const FaultLogEnv env = app_.GetFaultLogEnv();
  char data[kPhoneDataSize];
  std::unique_ptr<C_FaultLogger> log;
  if (configuration->IsManualEntry()) {
    ClearPhoneData(data);
    if (!PhoneChanged("")) {
      if (AskManualEntry() == 1) {
        log = std::make_unique<C_FaultLogger>(GetHandle(), env, data);
        log->NewEntry(C_FaultLogger::kManualEntry);
      }
    } else if (ReadFaultLogPhoneData(data)) {
      log = std::make_unique<C_FaultLogger>(GetHandle(), env, data);
      log->NewEntry(C_FaultLogger::kAutomaticEntry);
    }
    // log is still null if the user declined or the phone could not be read, and the command then
    // ends without writing. A cancelled dialog ends it the same way.
    if (log && ServiceEdit(*log)) {
      hourglass();
      LoadStatusString(kStringWritingFaultLog);
      app_.SetStatusText(status_);
      const bool ok = log->AddPartialEntry();
      arrow();
      if (!ok) {
        DebugTrace("ADD PARTIAL ENTRY FAILED");
        ShowNotLogged();
      } else {
        app_.SetStatusText(nullptr);
      }
    }
    return;
  }
  // This has to come before last_psn_ is replaced below, since FaultLogLast matches against it.
  if (!configuration->IsAutoPrompt() && PhoneChanged(last_psn_)) FaultLogLast();
  ClearPhoneData(data);
  if (!PhoneChanged("")) {
    if (AskManualEntry() != 1) return;
    log = std::make_unique<C_FaultLogger>(GetHandle(), env, data);
    log->NewEntry(C_FaultLogger::kManualEntry);
  } else {
    // The repair entry is opened only for the phone whose partial entry was
    // just written, never for the one seen before.
    if (!ReadFaultLogPhoneData(data) || !CreatePartialEntry(data)) return;
    const std::string psn = trimmed(std::string(data + kPsnOffset, strnlen(data + kPsnOffset, 8)).c_str());
    std::snprintf(last_psn_, sizeof last_psn_, "%s", psn.c_str());
    log = std::make_unique<C_FaultLogger>(GetHandle(), env, data);
    // A new logger reads back the entry that CreatePartialEntry stored through its own logger, so
    // the repair works on the stored record.
    if (!log->FindPartialEntry(last_psn_, *log->GetRecord())) return;
  }
  RepairEntry(*log);
}

void MainFrame::CmFaultLogActivate() {
  PostMessage(GetHandle(), WM_COMMAND, kCmPhoneScan, 0);
  // Dispatches waiting messages between the two posts, so the scan can be handled before the entry
  // command is queued and asks about the phone.
  plat::win::pump_waiting();
  PostMessage(GetHandle(), WM_COMMAND, kCmFaultLogEntry, 0);
}

LRESULT MainFrame::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    // The menu goes with the frame.
    AssignMenu(nullptr);
  }
  return DecoratedFrame::WindowProc(message, wparam, lparam);
}
