// The fault-log entry dialog (a phone found, or an entry by hand) and the
// repair-entry dialog that completes a repair record.
#pragma once

#include <fldialogs/services.h>
#include <fldialogs/yes_no_check.h>

#include <dialogs/vtdialog.h>
#include <faultlog/entry.h>
#include <faultlog/logger.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fl {

class C_DlgFaultLogService : public VTDialog {
 public:
  enum Kind { kText = 0, kCheck = 1, kCombo = 2, kStatic = 3, kFieldEdit = 4 };
  struct Binding {
    int control;
    int field;  // -1: none
    Kind kind;
    int limit;
    int display;  // 3: not transferred by the table; 5: phone-record data
    int macro;
  };

  C_DlgFaultLogService(HWND parent, const Services& services, C_FaultLogger* logger, CFaultLogEntry* record,
                       bool completing, WORD template_id = 6000);
  ~C_DlgFaultLogService() override;

  // The result codes of VALIDATEFAULTLOGDATA and what the dialog makes of
  // them: the text string and the control that gets the focus (0: none).
  struct ValidationAnswer {
    UINT text;
    int focus;
  };
  static ValidationAnswer AnswerFor(int result);

 protected:
  void SetupWindow() override;
  virtual void CmEntryOk();

  bool FillOperatorList();
  bool FillCountryList();
  bool FillTechniqueList();
  bool CompleteFromConfiguration();
  void RecordToControls(CFaultLogEntry& record, bool macro_only = false, bool all_fields_text = false);
  void ControlsToRecord(CFaultLogEntry& record, std::size_t max_text = 300, bool macro_only = false);
  void ShowPsn();
  // The shown PSN back into 8 hexadecimal digits; false (the control keeps
  // its text) when a decimal PSN is above FFFFFFFF.
  bool NormalisePsn();
  void TogglePsnBase();
  bool LookUpProduct(bool complain);
  void RememberProductCode();
  virtual void ProductCodeChanged();
  void UpdateOkButton();
  void EnablePhoneFields();
  int RepairTime() const;
  // The question about the repair time (below one minute, above the
  // product's longest time) and its help topic; "" when there is none.
  std::string RepairTimeText(long& help) const;
  // The field edits' keys and the text limits.
  void PrepareControls();
  int MaxTimeToRepair() const;
  bool ValidateWithLibrary();
  // A key of the product section (UserInterface or Functionality); false and
  // the message when it is missing.
  bool ReadProductLibraryName(bool functionality, std::string& prefix, UINT missing_text);
  // A manual entry: the controls through a scratch record into the phone
  // record, checked by the product's library.
  bool CheckManualEntry();
  // A decimal PSN above FFFFFFFF is refused with a message.
  bool CheckPsn();
  bool IsManual() const;
  std::string Text(UINT id) const { return services_.String(id); }
  int Message(WORD tmpl, UINT title, const std::string& text, long help = 0) const;
  void AddBindings(const std::vector<Binding>& rows);
  void Focus(int id);

  const Services& services_;
  C_FaultLogger* logger_;
  CFaultLogEntry* record_;
  bool completing_;
  std::string product_section_;
  std::string field39_;
  std::string remembered_product_;
  std::vector<Binding> bindings_;
  std::map<int, std::unique_ptr<C_FieldEdit>> combos_;
  std::map<int, std::unique_ptr<SpecialCheck>> checks_;
  bool closing_ = false;  // setup ended the dialog
};

class C_DlgFaultLogRepair : public C_DlgFaultLogService {
 public:
  C_DlgFaultLogRepair(HWND parent, const Services& services, C_FaultLogger* logger, CFaultLogEntry* record,
                      bool completing);
  ~C_DlgFaultLogRepair() override;

  struct Row {
    std::string code;      // 7
    std::string position;  // 4
    int flag = 0;
  };
  struct Group {
    std::string module = " ";   // 10
    std::string fault = " ";    // 3
    std::string symptom = " ";  // 4
    Row rows[4];
  };

 protected:
  void SetupWindow() override;
  void CmEntryOk() override;
  void ProductCodeChanged() override;

  bool FillFaultAndSymptomLists();
  void FillModuleList();
  void UpdateMacroButton();
  void RepairRecordToControls(CFaultLogEntry& record, bool macro_only);
  void RepairControlsToRecord(CFaultLogEntry& record, bool macro_only);
  void RecordToGroups(CFaultLogEntry& record);
  void GroupsToRecord(CFaultLogEntry& record);
  void SwitchFaultGroup();
  std::string ReadGroupText(int id, std::size_t max);
  bool CheckAmount(int id, bool complain);
  void CheckAmounts(int first, int second);
  void SumAmounts();
  void CmEditCustomer();
  void CmMacros();
  bool CheckRepairEntry();

  Group groups_[3];
  int shown_group_ = -1;
  std::string customer_[5];
  bool in_amount_check_ = false;
  std::vector<std::unique_ptr<plat::fw::Edit>> edits_;  // the picture-checked fields
};

// The five customer lines of a repair record.
class C_DlgFaultLogCustomer : public VTDialog {
 public:
  C_DlgFaultLogCustomer(HWND parent, const Services& services, std::string (&lines)[5]);

 protected:
  void SetupWindow() override;
  void CmCustomerOk();

 private:
  std::string (&lines_)[5];
};

// One amount: the number from the first digit and its decimals.
struct Amount {
  double value = 0;
  int decimals = 0;
};
Amount ParseAmount(const std::string& text);
// The sum "%.*f" with the larger count of decimals; "" for a sum of 0 or less.
std::string SumText(const std::string& a, const std::string& b);

}  // namespace fl
