// The application's phone commands: the scan, the exchange of the library
// pair when the phone type changes, loading and unloading the pair, and the
// scans that the number-programming module and the bus table ask for.
#include <app/application.h>

#include "cursors.h"

#include <app/ktx_ini.h>
#include <app/language.h>
#include <app/trace.h>

#include <plat/resource.h>
#include <plat/text.h>
#include <plat/window.h>

#include <cstring>

namespace {

constexpr UINT kCmPhoneTypeChanged = 0xE00F;
constexpr UINT kCmPhoneOpen = 0xE010;
constexpr UINT kCmPhoneClose = 0xE011;
constexpr UINT kCmPhoneNew = 0xE012;
constexpr UINT kCmPhoneLoad = 0xE013;
constexpr UINT kCmPhoneUnload = 0xE014;
constexpr UINT kCmSwiftarScan = 0xE052;
constexpr UINT kCmPhoneKtxScan = 0xE057;

constexpr UINT kStringScanning = 1001;
constexpr UINT kStringExchanging = 1005;
constexpr int kMsgEnglishInstead = 16;
constexpr int kMsgCreateUiFailed = 6;
constexpr int kMsgCreateFnFailed = 10;
constexpr int kMsgForcedNoPhone = 34;
constexpr int kMsgForcedOtherPhone = 35;

constexpr const char* kNone = "NONE";

// Marks a scan or a load at work for as long as it lives.
class Busy {
 public:
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
};


}  // namespace

void vardoApp::RegisterPhoneCommands() {
  Table().OnCommand(kCmPhoneTypeChanged, [this] { CmPhoneTypeChanged(); });
  Table().OnCommand(kCmPhoneOpen, [this] { CmPhoneOpen(); });
  Table().OnCommand(kCmPhoneClose, [this] { CmPhoneClose(); });
  Table().OnCommand(kCmPhoneNew, [this] { CmPhoneNew(); });
  Table().OnCommand(kCmPhoneLoad, [this] { CmPhoneLoad(); });
  Table().OnCommand(kCmPhoneUnload, [this] { CmPhoneUnload(); });
  Table().OnCommand(kCmSwiftarScan, [this] { CmSwiftarScan(); });
  Table().OnCommand(kCmPhoneKtxScan, [this] { CmPhoneKTXScan(); });
}

bool vardoApp::HasFrame() const { return frame_ && frame_->GetHandle(); }

void vardoApp::ShowStatusNow(UINT string_id) {
  LoadString(common_.Get(), string_id, status_text_, sizeof status_text_);
  SetStatusText(status_text_);
}

void vardoApp::ReadDescriptions() {
  DebugTrace("Description Load\n");
  ui_description_[0] = fn_description_[0] = '\0';
  phone_->Procs().READUIDLLDESCRIPTION(ui_description_, sizeof ui_description_ - 1);
  phone_->Procs().READFNDLLDESCRIPTION(fn_description_, sizeof fn_description_ - 1);
  ui_description_[sizeof ui_description_ - 1] = '\0';
  fn_description_[sizeof fn_description_ - 1] = '\0';
  lstrcpy(default_status_text_, ui_description_);
}

void vardoApp::CmPhoneScan() {
  DebugTrace("CmPhoneScan\n");
  changed_ = none_ = false;
  if (simulation_ || !HasFrame() || !version_query_) return;
  // A scan never runs inside another scan or a load (a message box of a load
  // runs a message loop of its own), nor inside the library's work with the
  // phone: one posted before a library dialog opened is taken by the
  // dialog's loop or its progress window, in the middle of the library's
  // exchanges, and is dropped there (the timer posts the next one).
  if (busy_ || LibraryBusy()) return;
  Busy busy(busy_);
  // The status text is painted before the scan blocks; nothing else runs.
  ShowStatusNow(kStringScanning);
  app::WaitCursor();

  version_query_->Query(phone_.get());
  lstrcpy(found_type_, version_query_->GetPhoneType());
  if (std::strcmp(found_type_, loaded_type_) != 0) {
    DebugTrace("Phone changed FROM: %s TO: %s\n", loaded_type_, found_type_);
    changed_ = true;
    none_ = std::strcmp(found_type_, kNone) == 0;
    if (!forced_ && (conditional_load_ || !none_)) {
      C_KtxIni().WriteProductFound(version_query_->GetFoundSlot());
      PostMessage(frame_->GetHandle(), WM_COMMAND, kCmPhoneTypeChanged, 0);
    }
  }
  if (phone_ && !none_) ReadDescriptions();
  app::ArrowCursor();
  SetStatusText(nullptr);
}

void vardoApp::CmPhoneTypeChanged() {
  if (busy_) return;  // the next scan sees the change again
  Busy busy(busy_);
  app::WaitCursor();
  if (HasFrame()) ShowStatusNow(kStringExchanging);
  DebugTrace("old : %s, new : %s\n", loaded_type_, found_type_);
  if (LoadRequired(loaded_type_, found_type_) == 1) {
    DebugTrace("Phone Type HAS Changed\n");
    UnloadPair();
    if (std::strcmp(found_type_, kNone) != 0) LoadPair();
  }
  SetStatusText(nullptr);
  app::ArrowCursor();
}

int vardoApp::LoadRequired(const char* loaded_type, const char* found_type) {
  DebugTrace("LoadRequired()");
  C_IniReader ini;
  char a[80], b[80];
  bool same = false;
  if (ini.ReadUserInterface(loaded_type, a, sizeof a) == kFound &&
      ini.ReadUserInterface(found_type, b, sizeof b) == kFound && std::strcmp(a, b) == 0) {
    DebugTrace("UI NOT Reqd");
    if (ini.ReadFunctionality(loaded_type, a, sizeof a) == kFound &&
        ini.ReadFunctionality(found_type, b, sizeof b) == kFound && std::strcmp(a, b) == 0) {
      DebugTrace("FN NOT Reqd");
      same = true;
    }
  }
  if (!same) return 1;
  DebugTrace("Load NOT Reqd");
  lstrcpy(loaded_type_, found_type);
  return 0;
}

bool vardoApp::SetNewPhoneType(const char* type) {
  lstrcpy(found_type_, type);
  DebugTrace("Setting New Phone Type to %s\n", found_type_);
  return true;
}

void vardoApp::CmPhoneOpen() { DebugTrace("vardoApp::CmPhoneOpen()"); }

void vardoApp::CmPhoneClose() {
  DebugTrace("vardoApp::CmPhoneClose()");
  if (busy_) return;
  if (!simulation_) CmPhoneUnload();
  forced_ = false;
}

void vardoApp::CmPhoneNew() {
  DebugTrace("vardoApp::CmPhoneNew()");
  if (busy_) return;
  CmPhoneScan();
  C_KtxIni ktx_ini;
  if (version_query_) ktx_ini.WriteProductFound(version_query_->GetFoundSlot());
  CmPhoneTypeChanged();
  ktx_ini.WriteProductFound(-1);
}

void vardoApp::CmPhoneLoad() {
  DebugTrace("vardoApp::CmPhoneLoad()");
  if (busy_) return;
  Busy busy(busy_);
  LoadPair();
}

void vardoApp::CmPhoneUnload() {
  DebugTrace("vardoApp::CmPhoneUnload()");
  if (busy_) return;
  Busy busy(busy_);
  UnloadPair();
}

void vardoApp::LoadPair() {
  std::unique_ptr<C_PhoneInterface> aside = std::move(phone_);
  const char* code = common_.language_code;
  std::unique_ptr<C_PhoneInterface> pair;
  if (DLLsAvailable(code, 1, found_type_)) {
    pair = std::make_unique<C_PhoneInterface>(found_type_, code, common_.Get());
  } else {
    if (DLLsAvailable("EN", 1, found_type_)) {
      app::ShowNumberedMessage(common_.Get(), kMsgEnglishInstead, HasFrame() ? frame_->GetHandle() : nullptr);
    }
    pair = std::make_unique<C_PhoneInterface>(found_type_, "EN", common_.Get());
  }
  if (!pair->IsLoaded()) {
    forced_ = false;
    pair.reset();
    phone_ = std::move(aside);
    return;
  }
  aside.reset();
  lstrcpy(loaded_type_, found_type_);
  // The pair is the application's before its handlers are made: the
  // user-interface library asks for its menu and status text while it starts.
  phone_ = std::move(pair);
  HWND frame = HasFrame() ? frame_->GetHandle() : nullptr;
  void* fn = phone_->Procs().CREATEFNHANDLER(frame, fn_window_ ? fn_window_->GetHandle() : nullptr);
  if (!fn) {
    app::ShowNumberedMessage(common_.Get(), kMsgCreateFnFailed, frame);
    forced_ = false;
    UnloadPair();
    return;
  }
  void* ui = phone_ ? phone_->Procs().CREATEUIHANDLER(frame, GetUIWindow()) : nullptr;
  if (!ui) {
    app::ShowNumberedMessage(common_.Get(), kMsgCreateUiFailed, frame);
    forced_ = false;
    UnloadPair();
    return;
  }
  phone_->Procs().SETUIWINDOW(ui);
  phone_->Procs().SETFNWINDOW(fn);
  ReadDescriptions();
  SetStatusText(nullptr);
  CmUpdateMenu();
}

void vardoApp::UnloadPair() {
  std::unique_ptr<C_PhoneInterface> pair = std::move(phone_);
  lstrcpy(loaded_type_, kNone);
  default_status_text_[0] = ui_description_[0] = fn_description_[0] = '\0';
  if (HasFrame()) {
    SetStatusText(nullptr);
    CmUpdateMenu();
  }
  pair.reset();
}

void vardoApp::CmSwiftarScan() {
  if (!HasFrame() || !version_query_ || busy_) return;
  Busy busy(busy_);
  version_query_->Query(phone_.get());
  const char* type = version_query_->GetPhoneType();
  C_KtxIni ktx_ini;
  if (std::strcmp(type, kNone) != 0) {
    ktx_ini.WriteProductFound(version_query_->GetFoundSlot());
    frame_->SetSwiftarPhoneType(type);
  } else {
    ktx_ini.WriteProductFound(-1);
    frame_->SetSwiftarPhoneType("");
  }
}

void vardoApp::CmPhoneKTXScan() {
  DebugTrace("CmPhoneKTXScan");
  if (!version_query_ || busy_) return;
  Busy busy(busy_);
  version_query_->ScanPorts();
  C_KtxIni().WriteProductFound(version_query_->GetFoundSlot());
}

bool vardoApp::PostScanResult() {
  if (!changed_) return false;
  if (!forced_) return true;
  app::ShowNumberedMessage(common_.Get(), none_ ? kMsgForcedNoPhone : kMsgForcedOtherPhone,
                           HasFrame() ? frame_->GetHandle() : nullptr);
  return true;
}
