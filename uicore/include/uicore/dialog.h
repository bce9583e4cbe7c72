// The dialog bases of every user-interface library.
//
//  - C_CoreDialog: a dialog that opens where it was last closed (its
//    position is kept in VARDO.LWS under its title) and offers the library's
//    fixed font.
//  - C_CorePciBaseDialog: a dialog bound to one control object of the
//    functionality library. It owns the sequence every phone dialog follows:
//    local mode, test on, tuning on and a read at the start; Read and Write
//    buttons; a write on OK; test and tuning off at the end; status texts
//    while the phone works; error boxes that name the failed step and say why.
//  - C_CoreMessageDialog: a modeless progress window with a Cancel button
//    for long loops (CheckCancel keeps the station responsive). It is shown
//    and painted as it is made, before the work it tells of starts, and is
//    centred on its owner each time: it keeps no position, so it never takes
//    the stored place of the dialog whose title it borrows.
//
// A command handler makes the control object, makes the dialog over it, runs
// it and deletes both; the dialog never owns the control object.
#pragma once

#include <uicore/control.h>

#include <plat/fw.h>

#include <functional>
#include <memory>
#include <string>

class C_CoreDialog : public plat::fw::Dlg {
 public:
  // A template of the library's resources.
  C_CoreDialog(UINT template_id, HWND parent);
  ~C_CoreDialog() override;

  virtual HFONT GetFixedFont();
  virtual std::string GetTitle();
  void OnDestroy() override;
  virtual HFONT GetFieldFont();
  void SetTitle(const std::string& text);
  BOOL OnInitDialog() override;

  // Gives a control the fixed (or field) font.
  void UseFixedFont(int id);
  void UseFieldFont(int id);

 protected:
  // The stored position is applied once the whole init (the derived
  // classes' too) has run, so it is looked up under the final title.
  BOOL InitDialogHook() override;
  HFONT m_pFont = nullptr;
  // Whether the window's position is kept in VARDO.LWS under its title.
  bool m_bKeepsPlacement = true;
};

class C_CorePciBaseDialog : public C_CoreDialog {
 public:
  C_CorePciBaseDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent);
  ~C_CorePciBaseDialog() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // An edit's change notification marks the dialog modified only when the
  // technician typed the change: a text the dialog sets itself (its fields
  // filled after a read or a write) notifies too, and must not.
  bool EvCommand(UINT id, HWND control, UINT code) override;

  // TRUE (and the error box shown) when the control object's status is not 0.
  virtual BOOL CheckPciError(UINT prompt_id);
  virtual BOOL SetTuneOn();
  virtual BOOL SetTestOn();
  virtual BOOL ChangeTune();
  virtual void ReadFromPhone();
  virtual void WriteToPhone();
  void SetModified(WORD flag);

  uicore::PciObject& Control() { return *m_pControl; }
  WORD IsOk() const { return m_bOk; }
  WORD IsModified() const { return m_bModified; }
  WORD LastReadOk() const { return m_bLastReadOk; }

 protected:
  // Brackets one phone step with its status text and checks its result.
  BOOL Step(const char* action, BOOL (uicore::PciObject::*op)(), UINT prompt_id);
  // The read and the write, with or without their status texts.
  void Read(bool with_status);
  void Write(bool with_status);

  std::unique_ptr<uicore::PciObject> m_pControl;
  WORD m_bOk = 1;
  UINT m_nWriteConfirmPrompt = 0;
  UINT m_nReadConfirmPrompt = 0;
  UINT m_nReadPrompt;
  UINT m_nWritePrompt;
  UINT m_nTunePrompt;
  UINT m_nTestPrompt;
  UINT m_nChangePrompt;
  WORD m_bModified = 0;
  WORD m_bModifiedAfterRead = 0;
  WORD m_bReadAtStart = 0;
  WORD m_bLastReadOk = 0;
  WORD m_bTuningNeeded;
  WORD m_bTestNeeded;
  WORD m_bCloseOnStartFailure = 1;
  WORD m_bRefreshQuickInfo = 0;
  WORD m_bLocalModeNeeded = 0;
};

namespace uicore {

// While it lives, a dialog whose phone work runs takes no input: a click or
// a key given meanwhile is dropped, never run once the work ends (what was
// waiting is let through, and dropped, before the dialog takes input again).
class InputHeld {
 public:
  explicit InputHeld(HWND dialog);
  ~InputHeld();
  InputHeld(const InputHeld&) = delete;
  InputHeld& operator=(const InputHeld&) = delete;

 private:
  HWND dialog_;
  bool was_enabled_;
};

}  // namespace uicore

class C_CoreMessageDialog : public C_CoreDialog {
 public:
  C_CoreMessageDialog(HWND parent, const std::string& caption);
  C_CoreMessageDialog(HWND parent, const std::string& caption, const std::string& text);
  ~C_CoreMessageDialog() override;

  void SetText(const std::string& text);
  // Processes the window messages waiting now, one at a time, while Cancel
  // was not pressed; TRUE when Cancel was pressed or the program is quitting.
  BOOL CheckCancel();
  BOOL IsCancelled() { return CheckCancel(); }
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void OnCancel() override;

 protected:
  BOOL InitDialogHook() override;

 private:
  std::string m_message;
  // One flag serves every message window of the library.
  static WORD s_bCancel;
};

namespace uicore {

// While it lives, Cancel in the progress window stops the functionality
// library's transfer at its next request: the library asks its stop check
// (set with `set_check`, as each library names it) before every request,
// and the check lets the windows paint and take the click meanwhile.
class CancelAtNextRequest {
 public:
  using SetCheck = void (*)(std::function<bool()>);
  using Stopped = bool (*)();
  CancelAtNextRequest(C_CoreMessageDialog* progress, SetCheck set_check, Stopped stopped)
      : set_check_(set_check), stopped_(stopped) {
    set_check_([progress] { return progress && progress->CheckCancel(); });
  }
  ~CancelAtNextRequest() { set_check_({}); }
  CancelAtNextRequest(const CancelAtNextRequest&) = delete;
  CancelAtNextRequest& operator=(const CancelAtNextRequest&) = delete;
  // True when Cancel stopped a request of the transfer.
  bool cancelled() const { return stopped_(); }

 private:
  SetCheck set_check_;
  Stopped stopped_;
};

}  // namespace uicore
