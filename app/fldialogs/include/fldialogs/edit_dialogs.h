// Editing the full log afterwards: the search criteria, then the list of the
// matching records, from which one is corrected in the repair-entry dialog
// and written back.
#pragma once

#include <fldialogs/services.h>

#include <dialogs/vtdialog.h>
#include <faultlog/entry.h>

#include <memory>
#include <string>

namespace fl {

class C_DlgFaultLogEditSearch : public VTDialog {
 public:
  // Every field of the criteria record is emptied.
  C_DlgFaultLogEditSearch(HWND parent, const Services& services, CFaultLogEntry* criteria);
  ~C_DlgFaultLogEditSearch() override;

 protected:
  void SetupWindow() override;
  void CmEditSearchOk();
  void ToggleSearchPsnBase();

 private:
  const Services& services_;
  CFaultLogEntry* criteria_;
  std::unique_ptr<C_FieldEdit> operators_;
};

class C_DlgFaultLogEditList : public VTDialog {
 public:
  // Pads the criteria record.
  C_DlgFaultLogEditList(HWND parent, const Services& services, CFaultLogEntry* criteria);

  // Whether a record matches: every criteria field that is not all blanks
  // equals the record's field.
  static bool Matches(const CFaultLogEntry& criteria, const CFaultLogEntry& record);

 protected:
  void SetupWindow() override;
  int FillMatchList();
  void CloseForNoMatch();
  void CmEditRecord();
  void RefillMatchList() { FillMatchList(); }

 private:
  struct Match {
    long number;
    std::string psn, date;  // as the list shows the record (to check it is still there)
  };
  std::string ItemFor(const CFaultLogEntry& record) const;

  const Services& services_;
  CFaultLogEntry* criteria_;
  std::vector<Match> matches_;
};

}  // namespace fl
