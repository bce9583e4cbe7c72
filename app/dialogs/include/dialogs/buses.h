// The bus table of ktx.ini: which bus hangs on which COM port, and the
// order in which the station tries them when it scans for a phone.
#pragma once

#include <dialogs/vtdialog.h>

#include <plat/types.h>

#include <memory>
#include <vector>

struct BusEntry {
  BYTE port = 0;
  BYTE bus_type = 0;
  BYTE unit = 0;
  std::unique_ptr<BusEntry> next;
};

class C_DlgBuses : public VTDialog {
 public:
  // The slots the libraries read ("0" to "9").
  static constexpr int kMaxSlots = 10;

  C_DlgBuses(HWND parent, HINSTANCE module);
  ~C_DlgBuses() override;
  void SetupWindow() override;
  void CmOk() override;

  void Load();
  // false when a profile write failed.
  bool Save();
  void CmAdd();
  void CmRemove();

  // The offered bus types in ascending order, and the units of a type.
  static std::vector<int> OfferedTypes();
  static std::vector<BYTE> UnitsOf(int bus_type);
  const BusEntry* First() const { return head_.get(); }
  int Count() const;

 private:
  void RefreshTypeSelection();
  void RefreshUnits();
  void RefreshList();
  int SelectedType() const;
  void AddTypeText(int bus_type);
  std::string Line(const BusEntry& e) const;

  std::unique_ptr<BusEntry> head_;
  std::vector<int> position_to_type_;
  plat::fw::ComboBox port_;
  plat::fw::ComboBox type_;
  plat::fw::ComboBox unit_;
  plat::fw::ListBox list_;
};
