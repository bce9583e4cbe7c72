// The label settings of tagprint.ini: the label blanks, and per printer its
// blank and scale factor with the default label printer.
#pragma once

#include <fldialogs/label_ini.h>
#include <fldialogs/services.h>

#include <dialogs/vtdialog.h>

#include <string>
#include <vector>

namespace fl {

class C_DlgConfigLabelBlanks : public VTDialog {
 public:
  C_DlgConfigLabelBlanks(HWND parent, const Services& services);

 protected:
  void SetupWindow() override;
  void ShowBlankOffsets();
  void OffsetChanged(int id);
  void CmAddBlank();
  void CmRemoveBlank();
  void CmLabelBlanksOk();

 private:
  BlankStr* Selected();
  const Services& services_;
  LabelINI ini_;
  std::vector<BlankStr> blanks_;
};

class C_DlgAddLabelBlank : public VTDialog {
 public:
  // Names are checked against the blanks of the list being edited.
  C_DlgAddLabelBlank(HWND parent, const Services& services, const std::vector<BlankStr>& blanks);
  const BlankStr& GetBlank() const { return blank_; }

 protected:
  void CmAddBlankOk();

 private:
  const Services& services_;
  const std::vector<BlankStr>& blanks_;
  BlankStr blank_;
};

class C_DlgConfigLabelPrinters : public VTDialog {
 public:
  C_DlgConfigLabelPrinters(HWND parent, const Services& services);

 protected:
  void SetupWindow() override;
  void FillPrinterList();
  void ShowPrinterSettings();
  void PrinterBlankChanged();
  void MultiplyChanged();
  void CmChoosePrinter();
  void CmLabelPrintersOk();

 private:
  PrintStr* Selected();
  const Services& services_;
  LabelINI ini_;
  DefaultPrinter default_;
  std::vector<PrintStr> printers_;
  std::vector<BlankStr> blanks_;
  std::string none_;
};

}  // namespace fl
