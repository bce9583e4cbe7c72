// The repair centre's exchange: the swap dialog, which reads the serial
// numbers of the phone taken in and the phone given out and appends the
// exchange to zapsswap.log, and the dialog of the centre's id.
#pragma once

#include <fldialogs/services.h>
#include <fldialogs/zaps_file.h>

#include <dialogs/vtdialog.h>

#include <ctime>
#include <memory>
#include <string>

namespace fl {

class C_ZAPSSwap : public VTDialog {
 public:
  C_ZAPSSwap(HWND parent, const Services& services);
  ~C_ZAPSSwap() override;
  int GetStep() const { return step_; }
  // Today's date as the dialog shows it: day, month name and year.
  static std::string ShownDate(const std::tm& date);

 protected:
  void SetupWindow() override;
  void SetSwapStep(int step);
  void CmSwapOk();

 private:
  struct Buffer {
    char first[16];
    char second[16];
    char text[30];
    char date[30];
    char hint[100];
  };
  // The serial number of the phone on the bus; false when it cannot be read.
  bool ReadPhoneSerial(std::string& serial);
  void ReadSerialInto(char* mine, const char* other, int next_focus);
  bool Append();
  void Error(UINT text);

  const Services& services_;
  std::tm today_;
  int step_ = 0;
  Buffer buffer_{};
  std::unique_ptr<plat::fw::Edit> first_, second_, text_, date_, hint_;
};

class C_ZAPSSwpConf : public VTDialog {
 public:
  C_ZAPSSwpConf(HWND parent, const Services& services);

 protected:
  void SetupWindow() override;
  void CmCentreOk();

 private:
  const Services& services_;
};

}  // namespace fl
