// The application as the station's dialogs see it.
#include <app/application.h>

namespace {

// Holds no state beyond the reference to the application, so a dialog that stays open across an
// exchange of the phone libraries gets the current objects on its next call. The application owns
// this host and has to outlive it.
class AppDialogHost : public DialogHost {
 public:
  explicit AppDialogHost(vardoApp& app) : app_(app) {}
  HINSTANCE GetCommonModule() override { return app_.GetCommonModule(); }
  HWND GetMainWindow() override { return app_.GetMainFrame() ? app_.GetMainFrame()->GetHandle() : nullptr; }
  C_StationSettings* GetSettings() override { return app_.GetSettings(); }
  C_ValidatorFile* GetValidator() override { return app_.GetValidator(); }
  C_LanguageTable* GetLanguageTable() override { return app_.GetLanguageTable(); }
  // The login record may be absent: then nobody counts as logged in, the id is empty, and setting,
  // saving or restoring the login does nothing.
  bool IsLoggedIn() override { return Login() && Login()->IsLoggedIn(); }
  std::string GetLoginId() override { return Login() ? Login()->GetUserId() : std::string(); }
  void SetLogin(bool logged_in, const std::string& id, const std::string& name) override {
    if (!Login()) return;
    Login()->SetLoggedIn(logged_in);
    Login()->SetUserId(id);
    Login()->SetUserName(name);
  }
  void SaveLoginState() override {
    if (Login()) Login()->SaveState();
  }
  void RestoreLoginState() override {
    if (Login()) Login()->RestoreState();
  }
  void ApplyLogin() override { app_.ApplyLogin(); }
  bool IsRescanOn() override { return app_.IsRescanOn(); }
  void SetRescanOn(bool on) override { app_.SetRescanState(on); }
  int GetRescanPeriod() override { return app_.GetRescanPeriod(); }
  int SetScanTimerValue(int seconds) override { return app_.SetScanTimerValue(seconds); }
  // Only the found type is stored here; the libraries are exchanged by a later load or type-change
  // command.
  void SetFoundPhoneType(const std::string& type) override { app_.SetNewPhoneType(type.c_str()); }
  void SetForced(bool forced) override { app_.SetForced(forced); }
  bool IsPhoneLoaded() override { return app_.IsPhoneLoaded(); }
  // Null while no phone pair is loaded. The handle belongs to the pair, so ask again after an
  // exchange and do not keep it.
  HINSTANCE GetUiModule() override {
    return app_.GetPhoneInterface() ? app_.GetPhoneInterface()->GetUIModule() : nullptr;
  }
  HINSTANCE GetFnModule() override {
    return app_.GetPhoneInterface() ? app_.GetPhoneInterface()->GetFNModule() : nullptr;
  }
  const char* GetUiDescription() override { return app_.GetUIDescription(); }
  const char* GetFnDescription() override { return app_.GetFNDescription(); }
  C_GpibModule* GetGpibModule() override { return app_.GetGpibModule(); }

 private:
  C_LoginRecord* Login() { return app_.GetLoginRecord(); }
  vardoApp& app_;
};

}  // namespace

DialogHost& vardoApp::GetDialogHost() {
  // Made at the first request and kept, so references handed out earlier stay good.
  if (!dialog_host_) dialog_host_ = std::make_unique<AppDialogHost>(*this);
  return *dialog_host_;
}
