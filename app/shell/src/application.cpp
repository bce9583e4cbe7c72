/*
 * Brings the station up, runs its timer and takes it down again. InitMainWindow loads the language
 * module first, because later failures take their texts from it, then creates the settings,
 * configuration and windows, and starts the timer. EvTimer counts down and posts the scan command
 * or polls the fault log. ProcessAppMessage intercepts commands: some open help, and some id
 * ranges scan the phone first and are dropped when PostScanResult says so. The frame reaches the
 * loaded library pair through an adapter that looks the pair up on each call.
 */
#include <app/application.h>

#include <app/framework_error.h>
#include <app/message_error.h>
#include <app/trace.h>
#include <dialogs/vtdialog.h>
#include <gpibif/gpibif.h>

#include <plat/module.h>
#include <plat/resource.h>
#include <plat/text.h>
#include <plat/window.h>

namespace {

constexpr UINT kCmPhoneScan = 0xE001;
constexpr UINT kCmHelpGeneral = 0xE801;
constexpr UINT kCmHelpSwiftar = 0xE805;
constexpr UINT kStringCaption = 1;
constexpr UINT kStringNoIniFile = 18;
constexpr UINT kStringNoZ2BusPort = 20;
constexpr UINT kStringStatusReady = 1004;
constexpr WORD kAppMenu = 100;
constexpr WORD kAccelerators = 100;
constexpr COLORREF kUiBackground = RGB(128, 128, 255);

constexpr const char* kUiClass = "VardoUIWindow";
constexpr const char* kFnClass = "VardoFNWindow";

// Passes over a name that is already registered, so a second application object in the same
// process can go through InitMainWindow again.
void register_class(const char* name, UINT style, HICON icon, HBRUSH background) {
  WNDCLASS existing;
  if (GetClassInfo(nullptr, name, &existing)) return;
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = DefWindowProc;
  wc.hIcon = icon;
  wc.hCursor = LoadCursor(nullptr, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(IDC_ARROW)));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  if (!RegisterClass(&wc)) throw FrameworkError(std::string("cannot register the window class ") + name);
}

std::string load_string(HINSTANCE module, UINT id) {
  // Texts longer than 255 characters are cut here.
  char text[256];
  LoadString(module, id, text, sizeof text);
  return text;
}

}  // namespace

// ---- C_LoginRecord ----

void C_LoginRecord::SaveState() {
  saved_logged_in_ = logged_in_;
  saved_id_ = user_id_;
  saved_name_ = user_name_;
}

void C_LoginRecord::RestoreState() {
  // The saved copy is left in place, so restoring twice gives the same state.
  logged_in_ = saved_logged_in_;
  user_id_ = saved_id_;
  user_name_ = saved_name_;
}

// ---- vardoApp ----

vardoApp::vardoApp(bool start_flag) : plat::fw::Application("WinVardo", plat::mod::program_instance()), start_flag_(start_flag) {
  DebugTrace("The Application Constructor\n");
  common_.show_error = [](const char* text, const char* caption) { MessageBox(nullptr, text, caption, MB_OK); };
  // The lambda makes a virtual call when the command arrives, so an override of CmPhoneScan in a
  // derived class is the one that runs.
  Table().OnCommand(kCmPhoneScan, [this] { CmPhoneScan(); });
  RegisterPhoneCommands();
  RegisterMenuCommands();
  // With no pair loaded the frame may be showing a menu of the common module, so an empty menu
  // takes its place before that module is replaced. The frame is checked because the module is
  // first loaded before the frame exists.
  common_.before_replace = [this] {
    if (!phone_ && frame_ && frame_->GetHandle()) {
      DebugTrace(" Unload menu");
      frame_->AssignMenu(CreateMenu());
    }
  };
}

vardoApp::~vardoApp() {
  DebugTrace("Application Destructor\n");
  // Comes first, while the frame, the windows and the common module that unloading may need are
  // all still there.
  CmPhoneUnload();
  if (frame_ && frame_->GetHandle()) KillTimer(frame_->GetHandle(), kTimerId);
  SetMainWindow(nullptr);
  // The menu of the resource module goes before the module itself.
  if (frame_ && frame_->GetHandle()) frame_->AssignMenu(nullptr);
  common_.module.reset();
  gpib_.reset();
  version_query_.reset();
  login_.reset();
  validator_.reset();
  // Withdraws the shared pointer before the configuration it refers to is destroyed on the next
  // line.
  SetStationConfiguration(nullptr);
  configuration_.reset();
  common_.languages.reset();
  settings_.reset();
  // FNWindow is a child of the frame and goes before it. UIWindow, the frame's client, goes after
  // it.
  fn_window_.reset();
  frame_.reset();
  ui_window_.reset();
}

HINSTANCE vardoApp::GetCommonModule() {
  DebugTrace("GetCommonModule\n");
  return common_.Get();
}

C_ValidatorFile* vardoApp::GetValidator() {
  DebugTrace("GetValidator\n");
  return validator_.get();
}

HWND vardoApp::GetStatusBar() {
  DebugTrace("GetStatusBar\n");
  return frame_ ? frame_->GetStatusBar() : nullptr;
}

// Answers 1 when the period was stored and 0 when there are no settings or the write failed. In
// that case the running period and countdown stay as they were.
int vardoApp::SetScanTimerValue(int seconds) {
  DebugTrace("SetScanTimerValue\n");
  if (!settings_ || settings_->WriteRescanPeriod(seconds) != 0) return 0;
  // Reads the period back instead of taking the argument, so the timer runs with the value the
  // settings will also give at the next start.
  rescan_period_ = settings_->ReadRescanPeriod();
  scan_countdown_ = rescan_period_;
  return 1;
}

// The functions handed out capture this object, so the result must not be used after the
// application is gone. Without a configuration the station, user and directory fields keep their
// defaults.
FaultLogEnv vardoApp::GetFaultLogEnv() {
  FaultLogEnv env;
  if (configuration_) {
    env.settings.station_id = configuration_->GetStationId();
    env.settings.user_id = configuration_->GetUserId();
    env.settings.fault_log_dir = configuration_->GetFaultLogDir();
  }
  // The setting is in minutes and the fault log wants seconds: 5 becomes 300.
  if (settings_) env.settings.lock_stale_seconds = 60 * settings_->ReadLockStaleMinutes();
  env.load_string = [this](unsigned id) { return load_string(common_.Get(), id); };
  env.other_languages = [this](unsigned id) {
    std::vector<std::string> texts;
    for (const LanguageRow& row : LanguageRows()) {
      // Skips the language in use. Each other module is loaded just for its one string, which is
      // copied into the list, and a language whose module does not load is left out.
      if (lstrcmpi(row.code, common_.language_code) == 0) continue;
      C_ModuleLoader module(CommonModuleFile(row.code).c_str(), nullptr);
      if (module.IsLoaded()) texts.push_back(load_string(module.GetModule(), id));
    }
    return texts;
  };
  env.message = [this](HWND parent, const std::string& title, const std::string& text, unsigned help) {
    ShowMessage(parent, IDD_MESSAGE_ERROR, title, text, common_.Get(), static_cast<long>(help));
  };
  // The line goes through "%s" so that a percent sign in it is not taken for a format.
  env.trace = [](const std::string& line) { DebugTrace("%s", line.c_str()); };
  return env;
}

void vardoApp::LoadGpibInterface() {
  DebugTrace("Loading the GPIB module\n");
  // Lets go of the old module before the new one is loaded. Assignment alone would construct the
  // new one first and have both loaded for a moment.
  gpib_.reset();
  gpib_ = std::make_unique<C_GpibModule>(common_.language_code);
  if (gpib_->IsLoaded()) return;
  gpib_ = std::make_unique<C_GpibModule>("EN");
  if (!gpib_->IsLoaded()) DebugTrace(" FAILED\n");
}

// When English fails too, gpib_ still points to an object, so a null check alone does not tell
// whether the module is usable.
bool vardoApp::IsGpibLoaded() const { return gpib_ && gpib_->IsLoaded(); }

namespace {

// The loaded pair as the frame asks it: the version query on the bus and
// the functionality library's entries.
class PairLink : public PhoneLink {
 public:
  // Keeps only the application and not the pair, so the link stays valid when one pair is
  // exchanged for another. With no pair the calls answer an empty type, false, -1 or null.
  explicit PairLink(vardoApp& app) : app_(app) {}
  std::string GetPhoneType() override {
    C_PhoneInterface* pair = app_.GetPhoneInterface();
    return pair ? pair->GetPhoneType() : "";
  }
  bool QueryPhoneType(std::string& type) override {
    C_PhoneVersionQuery* query = app_.GetVersionQuery();
    // On failure the caller's type is left untouched.
    if (!query || query->Query(app_.GetPhoneInterface()) != 0) return false;
    type = query->GetPhoneType();
    return true;
  }
  bool PhoneChanged(const char* psn) override {
    C_PhoneInterface* pair = app_.GetPhoneInterface();
    // A library without this entry counts as an unchanged phone.
    return pair && pair->Procs().PHONECHANGED && pair->Procs().PHONECHANGED(psn) != 0;
  }
  int ReadFaultLogData(char* record) override {
    C_PhoneInterface* pair = app_.GetPhoneInterface();
    // -1 keeps a missing pair or entry apart from 0 (read) and 1 (no data).
    if (!pair || !pair->Procs().READFAULTLOGDATA) return -1;
    return pair->Procs().READFAULTLOGDATA(reinterpret_cast<FAULT_LOG_PHONE_DATA*>(record));
  }
  HINSTANCE GetFnModule() override {
    C_PhoneInterface* pair = app_.GetPhoneInterface();
    return pair ? pair->GetFNModule() : nullptr;
  }

 private:
  vardoApp& app_;
};

}  // namespace

PhoneLink* vardoApp::GetPhoneLink() {
  if (phone_link_) return phone_link_;
  if (!phone_) return nullptr;
  if (!pair_link_) pair_link_ = std::make_unique<PairLink>(*this);
  return pair_link_.get();
}

void vardoApp::ApplyLogin() {
  if (frame_ && frame_->GetStatusBar()) frame_->SetStatusText(1, login_ ? login_->GetUserName() : std::string());
  if (configuration_ && login_) configuration_->SetUserId(login_->GetUserId().c_str());
}

void vardoApp::InitMainWindow() {
  DebugTrace("InitMainWindow\n");
  // Room for a two-letter code and its zero.
  char code[3];
  C_IniReader().ReadLanguage(code);
  lstrcpy(common_.language_code, code);

  DebugTrace("Loading the common module\n");
  // Thrown as plain text because the message strings are in the very module that failed to load. A
  // handler therefore has to catch const char* as well as the two error classes.
  if (!LoadCommonModule(common_)) throw "Cannot load the common module";

  settings_ = std::make_unique<C_StationSettings>();
  if (!settings_->IniFileExists()) {
    throw C_MessageError(load_string(common_.Get(), kStringCaption), load_string(common_.Get(), kStringNoIniFile));
  }
  configuration_ = std::make_unique<C_Configuration>();
  SetStationConfiguration(configuration_.get());
  login_ = std::make_unique<C_LoginRecord>();
  validator_ = std::make_unique<C_ValidatorFile>();

  const int z2_port = settings_->ReadZ2BusPort();
  // A 0 for either the base address or the interrupt means the port is not configured, and
  // start-up ends here.
  if (settings_->ReadComBase(z2_port) == 0 || settings_->ReadComIrq(z2_port) == 0) {
    throw C_MessageError(load_string(common_.Get(), kStringCaption), load_string(common_.Get(), kStringNoZ2BusPort));
  }
  LoadGpibInterface();
  rescan_period_ = settings_->ReadRescanPeriod();
  rescan_state_ = settings_->ReadRescanState();
  // Must come after the stored rescan state is read, since simulation overrides it and turns
  // automatic scans off.
  if (settings_->IsSimulation()) {
    rescan_state_ = false;
    simulation_ = true;
    lstrcpy(found_type_, "SIMULATION");
  }
  version_query_ = std::make_unique<C_PhoneVersionQuery>();

  // The classes, and the client's brush with them, live as long as the process.
  static const HBRUSH ui_background = CreateSolidBrush(kUiBackground);
  register_class(kUiClass, 0, nullptr, ui_background);
  register_class(kFnClass, 0, nullptr, nullptr);
  register_class(MainFrame::kClassName, CS_PUBLISHED,
                 LoadIcon(plat::mod::program_instance(), MAKEINTRESOURCE(2)), nullptr);

  // Created without a parent and ahead of the frame, because the frame's constructor takes its
  // handle as the client.
  ui_window_ = std::make_unique<plat::fw::Window>();
  if (!ui_window_->Create(kUiClass, "UIWindow", WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr)) {
    throw FrameworkError("cannot create the window UIWindow");
  }
  // A command sent to UIWindow that the family's library leaves (the phone
  // scan of its flash dialog, the help commands) is the main frame's. The
  // frame offers its commands to UIWindow's table, not to this procedure, so
  // nothing comes back here.
  ui_window_->OnMessage(WM_COMMAND, [this](WPARAM wp, LPARAM lp) -> LRESULT {
    // The frame is made after this handler is installed, so a command arriving before then is
    // answered with 0.
    return frame_ ? SendMessage(frame_->GetHandle(), WM_COMMAND, wp, lp) : 0;
  });
  frame_ = std::make_unique<MainFrame>(*this, GetName().c_str(), ui_window_->GetHandle(), start_flag_);
  // Needs the frame's handle as its parent, so it can only follow the frame.
  fn_window_ = std::make_unique<plat::fw::Window>();
  if (!fn_window_->Create(kFnClass, "FNWindow", WS_CHILD, 0, 0, 0, 0, frame_->GetHandle())) {
    throw FrameworkError("cannot create the window FNWindow");
  }
  // The program's accelerator table is loaded once and kept for the process.
  static const HACCEL accelerators = LoadAccelerators(plat::mod::program_instance(), MAKEINTRESOURCE(kAccelerators));
  plat::win::set_frame_accelerators(frame_->GetHandle(), accelerators);

  frame_->AddStatusBar({50}, {10}, 10);
  frame_->SetStatusText(1, "No User");
  LoadString(common_.Get(), kStringStatusReady, status_text_, sizeof status_text_);
  SetStatusText(status_text_);
  CmUpdateMenu();
  SetMainWindow(frame_.get());
  SetTimer(frame_->GetHandle(), kTimerId, kTimerMs, nullptr);
  frame_->SetStatusText(0, "");
}

bool vardoApp::LibraryBusy() const {
  // A phone step of the user-interface library shows the wait cursor; its
  // dialogs are modal, and their progress windows pump messages inside them.
  return plat::win::in_modal() || GetCursor() == LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT));
}

bool vardoApp::EvTimer() {
  // The counters are unsigned and stop at 0; one more decrement would wrap to 65535 and put the
  // scan off for hours.
  if (scan_countdown_ != 0) --scan_countdown_;
  if (fault_log_countdown_ != 0) --fault_log_countdown_;
  if (!frame_ || !frame_->GetHandle()) return false;
  // While the library works with the phone, what is due waits at 0 for the
  // next tick after.
  if (GetActiveWindow() == frame_->GetHandle() && !LibraryBusy()) {
    if (scan_countdown_ == 0) {
      DebugTrace("Scan EvTimer()");
      // Reloaded even when the scan is switched off, forced or simulated, so turning it on again
      // waits for the running period to end. With a period of 10 the next scan falls due ten ticks
      // later.
      scan_countdown_ = rescan_period_;
      if (rescan_state_ && !forced_ && !simulation_) {
        // Posted rather than called, so the scan runs from the message loop after the timer
        // handler has returned.
        PostMessage(frame_->GetHandle(), WM_COMMAND, kCmPhoneScan, 0);
      }
    }
    // While nobody is logged in or entry is manual, the countdown rests at 0, so the poll comes at
    // the first suitable tick after that changes.
    if (fault_log_countdown_ == 0 && login_ && login_->IsLoggedIn() && configuration_ &&
        !configuration_->IsManualEntry()) {
      DebugTrace("FL EvTimer()");
      fault_log_countdown_ = kFaultLogPeriod;
      if (phone_) frame_->PollFaultLog();
    }
  }
  return IsIconic(frame_->GetHandle());
}

void vardoApp::EndMenuLoop() {
  // Moves the mode into the one-command flag and clears it, so the choice outlives the menu loop
  // only until ProcessAppMessage or IdleAction uses it up.
  help_for_menu_command_ = help_mode_;
  help_mode_ = false;
}

bool vardoApp::IdleAction(long count) {
  // Whatever the menu posted as it closed has been taken by now.
  help_for_menu_command_ = false;
  return plat::fw::Application::IdleAction(count);
}

// True means the command has been dealt with or dropped; false leaves it to the normal dispatch.
bool vardoApp::ProcessAppMessage(MSG& msg) {
  if (msg.message != WM_COMMAND) return false;
  const UINT id = command_id(msg.wParam);
  DebugTrace("ProcessAppMessage");
  DebugTrace("WM_COMMAND : %04X ( %u ) %lx\n", id, id, static_cast<long>(msg.lParam));
  // F1 in a menu: the command the menu issued is the topic.
  if (help_for_menu_command_ && command_code(msg.wParam) == 0 && msg.lParam == 0 && id != kCmHelpGeneral) {
    // Cleared before help opens, so the mode serves one command and the next one runs normally.
    help_for_menu_command_ = false;
    help_context_ = id;
    CmHelpGeneral();
    return true;
  }
  if (id < 0xB000) return false;
  if (id == kCmHelpGeneral) {
    help_context_ = static_cast<DWORD>(msg.lParam);
    CmHelpGeneral();
    return true;
  }
  if (id == kCmHelpSwiftar) {
    help_context_ = static_cast<DWORD>(msg.lParam);
    CmHelpSwiftar();
    return true;
  }
  auto scan_and_load = [this](const char* trace) {
    DebugTrace("%s", trace);
    CmPhoneScan();
    return PostScanResult();
  };
  auto scan_and_conditional_load = [this](const char* trace) {
    DebugTrace("%s", trace);
    // Off only while the scan runs. It is back on before PostScanResult is called, so the exchange
    // decision inside the scan is the part that sees it cleared.
    conditional_load_ = false;
    CmPhoneScan();
    conditional_load_ = true;
    return PostScanResult();
  };
  // 0xE041 lies outside the range but is treated like it. For example 0xB123 scans first, while
  // 0xE050 matches none of these tests and goes on without a scan.
  if ((id >= 0xB000 && id <= 0xBFFF) || id == 0xE041) return scan_and_load("CM_RANGE_SCAN_AND_LOAD\n");
  if (id >= 0xC000 && id <= 0xCFFF) return scan_and_conditional_load("CM_RANGE_SCAN_AND_COND_LOAD\n");
  if (id >= 0xEE00 && id <= 0xEEFF) return scan_and_load("CM_APP_RANGE_SCAN_AND_LOAD\n");
  // The range stops at 0xEFFE, so 0xEFFF falls through to the normal dispatch.
  if (id >= 0xEF00 && id <= 0xEFFE) return scan_and_conditional_load("CM_APP_RANGE_SCAN_AND_COND_LOAD\n");
  return false;
}
