// The library's window object: attached to the host window the main program
// made for the library, it takes the commands of the library's menus. It
// owns the modeless Quick Info window; a family window adds its command
// table and the objects several dialogs borrow.
//
// A command the table does not handle goes on to the host window's own
// procedure (the main program routes it there), so a library can send the
// main program's commands, the phone scan among them, to its own window.
#pragma once

#include <plat/fw.h>

#include <vector>

class C_CoreDialog;

class C_CoreUiDllWin : public plat::fw::Window {
 public:
  C_CoreUiDllWin();
  ~C_CoreUiDllWin() override;

  // Creates and shows the Quick Info window (the family's class).
  virtual void ShowQuickInfo() = 0;
  // Deletes the modeless windows.
  virtual void CloseInfoWindows();
  // [ActRepair] PSN = the phone's PSN, into the ActRepair file; a write that
  // fails is said.
  virtual void WriteActRepair();

  C_CoreDialog* QuickInfo() const { return m_pQuickInfo; }
  // The member a modeless window clears when it is destroyed.
  C_CoreDialog** QuickInfoSlot() { return &m_pQuickInfo; }
  // The modeless windows open now (a message box disables them meanwhile).
  virtual std::vector<HWND> InfoWindows();
  // Reloads the Quick Info window's controls when it is open.
  void RefreshQuickInfo();
  // Refresh of the Quick Info window, then the focus back to this window.
  void RefreshAndFocus();

  // The main object's member that points to this window; cleared when the
  // window object goes.
  void SetBackPointer(C_CoreUiDllWin** member) { m_ppBack = member; }

 protected:
  C_CoreDialog* m_pQuickInfo = nullptr;

 private:
  C_CoreUiDllWin** m_ppBack = nullptr;
};
