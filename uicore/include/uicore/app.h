// The application object of a user-interface library.
//
// Each library holds exactly one, of class C_CoreUiDllApp or of a family
// class derived from it, built when the library starts and deleted when it
// is unloaded. It owns the functionality library's main object, the library's
// window object, the fixed font, the paths of the library's ini files, the
// status text the main program shows and the id of the menu it installs. The
// entry points (uicore/entries.h) call its virtual operations, so a family
// changes behaviour by overriding one.
//
// It also gives the library's message boxes: ShowPrompt and its wrappers make
// a box from string ids, with an optional reason and recommended actions.
#pragma once

#include <uicore/control.h>

#include <plat/fw.h>
#include <plat/types.h>

#include <memory>
#include <string>

class C_CoreUiDllWin;

namespace uicore {

// Where the libraries that compile the framework in differ from each other.
struct UiPolicy {
  // InitInstance reads the bus priorities of KTX.INI and the COM ports of
  // SYSTEM.INI into the main object (families whose library talks through
  // the transfer interface); a family without them overrides ReadBusSettings.
  bool ktx_priority = true;
  // Without the priorities: the one phone-bus port of VARDO.INI [Z2BUS]
  // "Port" with its IRQ and base from SYSTEM.INI, handed to the main object.
  bool phone_bus_port = false;
  // The TX power tuning list tunes on every selection change, also right
  // after a step key (where the common rule only resets the step).
  bool tx_power_tunes_on_every_selection = false;
  // The library's build date in its description text.
  const char* build_date = __DATE__;
};

// The library's fixed font: face, height in pixels, fixed pitch.
struct FixedFont {
  const char* face = "Courier New";
  int height = 15;
  HFONT handle = nullptr;
};

}  // namespace uicore

class C_CoreUiDllApp : public plat::fw::LibApp {
 public:
  C_CoreUiDllApp(LPCSTR version, LPCSTR model, LPCSTR access, LPCSTR application_name,
                 uicore::UiPolicy policy = {});
  ~C_CoreUiDllApp() override;

  // Module directory, ini paths, the QDRS files, the bus settings. TRUE.
  BOOL InitInstance() override;

  // The operations the entry points call, in their slot order.
  virtual void* CreateUIHandler(HWND main_window, HWND host_window);
  virtual WORD DestroyUIHandler();
  virtual WORD SetFnWindow(DWORD value);
  virtual std::string ReadUIDllDescription(LPSTR buffer, WORD length);
  virtual std::string ReadUIDllVersion(LPSTR buffer, WORD length);
  virtual WORD RequiredMenuId();
  virtual std::string GetStatusMessage(LPSTR buffer, WORD length);
  virtual LPCSTR GetCursorStyle();
  virtual int ShowMessageBox(LPCSTR text, LPCSTR caption, UINT style, UINT help_id);
  virtual void SetStatusMessage(const std::string& title, const std::string& text);
  virtual WORD IsBusy();
  virtual void SetBusy(WORD flag);
  virtual void SetRequiredMenuId(WORD id);
  virtual std::string GetErrorText(UINT id);
  virtual WORD DllInterfaceVersion();

  // Prompts from string ids. ShowPrompt's caption "" is the application name.
  int ShowPrompt(UINT prompt_id, const std::string& caption, UINT explanation_id, UINT style);
  BOOL PromptOkCancel(UINT prompt_id, const std::string& caption, BOOL with_cancel);
  BOOL PromptYesNo(UINT prompt_id, const std::string& caption);
  int PromptError(UINT prompt_id, const std::string& caption, UINT explanation_id);
  // The message ShowPrompt builds (without showing it).
  std::string ComposePrompt(UINT prompt_id, UINT explanation_id) const;

  // A dialog's stored position in VARDO.LWS, under its title.
  BOOL RestoreWindowPlacement(HWND window, const std::string& title);
  void SaveWindowPlacement(HWND window, const std::string& title);

  void ReadPortSettings();
  void ReadPhoneBusPort();
  void ReadPrioritySettings();
  // 0x prefix, 1 to 4 hexadecimal digits; 0 for anything else.
  static WORD ParseHex(const std::string& text);
  // The IRQ and base address of COM1 to COM4 from SYSTEM.INI [386Enh]
  // COMnIrq and COMnBase as a library that reads them itself takes them:
  // each port's own when a key is missing, each text taken with at most
  // `longest` characters, 0 for a text that is no number; 0 and 0 for any
  // other port. The framework's own port reading follows the machine's rule
  // instead (an unusable value said and replaced by the port's default).
  static void ReadComPort(int port, WORD* irq, WORD* base, std::size_t longest = std::string::npos);

  // The library's string of that id ("" when it has none) and whether it exists.
  std::string LoadText(UINT id, bool* found = nullptr) const;

  uicore::FnMain* FnMain() const { return m_pFnMain.get(); }
  C_CoreUiDllWin* MainWindow() const { return m_pMainWnd; }
  HWND MainFrame() const { return m_hMainFrame; }
  HWND HostWindow() const { return m_hHost; }
  const uicore::FixedFont& Font() const { return m_font; }
  const uicore::UiPolicy& Policy() const { return m_policy; }
  // The directory of the library's files (VARDO.INI, VARDO.LWS, KTX.INI):
  // the station directory, which the library shares with the main program.
  const std::string& ModuleDir() const { return m_moduleDir; }
  const std::string& ProfileName() const { return m_profile; }  // VARDO.INI
  const std::string& LwsPath() const { return m_lwsPath; }
  const std::string& KtxIniPath() const { return m_ktxIniPath; }
  const std::string& ActRepairFile() const { return m_actRepairFile; }
  const std::string& PsnFile() const { return m_psnFile; }
  const std::string& AppName() const { return m_appName; }
  // The help context of the message box being shown (0x30000 + its id).
  DWORD PromptContext() const { return m_promptContext; }

 protected:
  // The bus settings InitInstance reads; by default the priorities of
  // KTX.INI and the ports of SYSTEM.INI.
  virtual void ReadBusSettings();
  // Hands the window object to the functionality library (its SETUIWINDOW).
  virtual void HandWindowToFn(C_CoreUiDllWin* window);

  // The family constructor stores its objects here; the family destructor
  // deletes them (the window first: it may still use the main object).
  std::unique_ptr<uicore::FnMain> m_pFnMain;
  C_CoreUiDllWin* m_pMainWnd = nullptr;
  void DeleteObjects();

 private:
  friend class C_CoreUiDllWin;
  uicore::UiPolicy m_policy;
  uicore::FixedFont m_font;
  std::string m_appName, m_moduleDir, m_profile, m_lwsPath, m_ktxIniPath;
  std::string m_actRepairFile, m_psnFile;
  std::string m_version, m_model, m_access;
  std::string m_status;
  WORD m_busy = 0;
  WORD m_menuId;
  DWORD m_promptContext = 0;
  HWND m_hMainFrame = nullptr;
  HWND m_hHost = nullptr;
  HCURSOR m_savedCursor = nullptr;
};

// The library's one application object and its window object.
C_CoreUiDllApp* GetUiApp();
C_CoreUiDllWin* GetUiWnd();

namespace uicore {
// Made by the library's start-up (uicore/entries.h); deleted at its exit.
void set_app(C_CoreUiDllApp* app);
// Copies `text` into a caller's buffer of an 8-bit length: at most
// length-1 characters and the terminator, nothing for length 0.
void copy_out(LPSTR buffer, WORD length, const std::string& text);
}  // namespace uicore
