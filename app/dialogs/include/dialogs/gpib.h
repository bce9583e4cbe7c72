// The GPIB instruments of the station: which instruments hang on the bus at
// which address (vardo.ini [GPIB]), over the instrument module's knowledge.
#pragma once

#include <dialogs/vtdialog.h>

#include <gpibif/gpibif.h>

#include <string>

// A list box that tells its dialog about double clicks.
class C_GpibListBox : public plat::fw::ListBox {
 public:
  using plat::fw::ListBox::ListBox;
  int GetCaretIndex() const;
  void SetCaretIndex(int index);
  // Caret and selection on one line.
  void Point(int index);
};

// Asks for the bus address of one instrument.
class C_DlgGpibAddress : public VTDialog {
 public:
  C_DlgGpibAddress(HWND parent, HINSTANCE module, const std::string& name, int address);
  // The address typed (its first two characters), after OK.
  int GetAddress() const { return address_; }

 private:
  struct Buffer {
    char name[80];
    char address[3];
  };
  void CmOk() override;
  Buffer buffer_{};
  plat::fw::Static name_;
  plat::fw::Edit address_edit_;
  int address_ = 0;
};

class C_DlgGpib : public VTDialog {
 public:
  static constexpr int kMaxAddress = 30;

  C_DlgGpib(HWND parent, WORD template_id, HINSTANCE module, C_GpibModule* gpib);
  void SetupWindow() override;
  void CmOk() override;
  void CmAdd();
  void CmRemove();
  void CmTest();
  void EditAddress();
  void ShowDescription();
  // Every configured address from 1 to 30 and none twice; shows the first failure.
  bool CheckAddresses();

 protected:
  void DestroyHook() override;

 private:
  static std::string Line(int address, const std::string& name);
  static int AddressOf(const std::string& line);
  static std::string NameOf(const std::string& line);
  int FindName(const std::string& name) const;
  void Error(const std::string& text);
  bool Bound();

  C_GpibModule* gpib_;
  C_GpibListBox configured_;
  C_GpibListBox available_;
};
