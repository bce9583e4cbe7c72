// The common dialog classes: one per phone function that every family
// offers. Each fixes the controls, the exchange between its members and the
// controls, the buttons and their handlers, and leaves what is the family's
// (how values come from the control object, file formats, defaults) to
// virtual operations the family's class implements. A family derives, adds
// its own data exchange (calling the base's first) and implements the pure
// operations. Where a family has its own template of a common id, that one
// is used; the classes rely only on the control ids named here.
#pragma once

#include <uicore/choosers.h>
#include <uicore/dialog.h>

#include <functional>
#include <string>
#include <vector>

namespace uicore {
struct Chooser;
}

// User settings: master code 1026, security id 1025, wake-up message 1023;
// Save File 1016 and Load File 1017, over the common choosers unless the
// family's dialog has choosers of its own (static: the buttons keep them).
class C_CoreUserSettingsDialog : public C_CorePciBaseDialog {
 public:
  C_CoreUserSettingsDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent,
                           const uicore::Chooser& save = uicore::kUserSettingsSave,
                           const uicore::Chooser& load = uicore::kUserSettingsLoad);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  virtual BOOL SaveFile(const std::string& path) = 0;
  virtual BOOL LoadFile(const std::string& path) = 0;

 protected:
  std::string m_strMasterCode, m_strSecurityId, m_strWakeupMessage;
  bool m_bFilling = false;  // while the exchange fills the fields
};

// Short code memory entries (template 134): name 1014, number 1068; reads
// and writes without status texts.
class C_CoreScmDialog : public C_CorePciBaseDialog {
 public:
  C_CoreScmDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id = 134);
  void ReadFromPhone() override;
  void WriteToPhone() override;
  virtual BOOL LoadFile(const std::string& path) = 0;
  virtual BOOL SaveFile(const std::string& path) = 0;

 protected:
  void UseChoosers(const uicore::Chooser& save, const uicore::Chooser& load);

  std::string m_strText1, m_strText2, m_strText3;
};

// Product profile: item list 1002, option drop list 1003; 1016 and 1017.
class C_CoreProductProfileDialog : public C_CorePciBaseDialog {
 public:
  C_CoreProductProfileDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  virtual BOOL SaveFile(const std::string& path) = 0;
  virtual BOOL LoadFile(const std::string& path) = 0;

 protected:
  void UseChoosers(const uicore::Chooser& save, const uicore::Chooser& load);

  int m_nOption = -1;
};

// Start-up self tests (template 109): list 1007, On 1014 and Off 1015.
class C_CoreStartUpSelfTestsDialog : public C_CorePciBaseDialog {
 public:
  C_CoreStartUpSelfTestsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent);
  BOOL OnInitDialog() override;
};

// The modeless windows of the UI window: Close (2) destroys them; when
// destroyed they clear their owner's pointer and delete themselves.
class ModelessOwner {
 public:
  void SetOwnerSlot(C_CoreDialog** slot) { m_ppOwner = slot; }

 protected:
  // The owner's pointer is cleared; true when the object should delete itself
  // (not when its owner is deleting it).
  bool Release(C_CoreDialog* self);
  C_CoreDialog** m_ppOwner = nullptr;
  bool m_bDeleting = false;
};

// Phone identity information (template 131): the identity text in 1081.
class C_CorePhoneIdInfoDialog : public C_CorePciBaseDialog, public ModelessOwner {
 public:
  C_CorePhoneIdInfoDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id = 131);
  ~C_CorePhoneIdInfoDialog() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void ReadFromPhone() override;
  void OnCancel() override;
  void OnDestroy() override;

 protected:
  std::string m_strIdentity;
};

// Call simulation (template 111): TX power level 1013, monitoring channels 6
// to 1 in 1020, 1019, 1018, 1017, 1016, 1021, channel 1023; Set Defaults
// 1001 and Get Defaults 1002.
class C_CoreCallSimDialog : public C_CorePciBaseDialog {
 public:
  C_CoreCallSimDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id = 111);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  virtual void SaveDefaults() = 0;
  virtual void LoadDefaults() = 0;

 protected:
  unsigned m_nTxPowerLevel = 0, m_nChannel6 = 0, m_nChannel5 = 0, m_nChannel4 = 0, m_nChannel3 = 0,
           m_nChannel2 = 0, m_nChannel1 = 0, m_nChannel = 0;
};

// Audio tests: each radio pair goes to the phone when clicked.
class C_CoreAudioTestsDialog : public C_CorePciBaseDialog {
 public:
  C_CoreAudioTestsDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent);
};

// ADC readings (template 113): the readings text 1006, read again every
// second while the library is not busy.
class C_CoreAdcReadingsDialog : public C_CorePciBaseDialog {
 public:
  C_CoreAdcReadingsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id = 113);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void OnDestroy() override;
  // One tick of the timer.
  void OnTimerTick();

 protected:
  std::string m_strReadings;
  bool m_bTimer = false;
};

// Noise sensitivity: signal text 1055, noise text 1056; Signal 1010 and
// Noise 1011 measure.
class C_CoreNoiseSensDialog : public C_CorePciBaseDialog {
 public:
  C_CoreNoiseSensDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 protected:
  void Measure(int radio, WORD* valid);
  std::string m_strSignal, m_strNoise;
  WORD m_bSignalValid = 0, m_bNoiseValid = 0;
};

// MCU self tests (template 114): list 1007.
class C_CoreMcuSelfTestsDialog : public C_CorePciBaseDialog {
 public:
  C_CoreMcuSelfTestsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id = 114);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 protected:
  int m_nSelection = -1;
};

// Display tests (template 116): test pattern 1 (1012) or 2 (1013), sent when clicked.
class C_CoreDisplayTestsDialog : public C_CorePciBaseDialog {
 public:
  C_CoreDisplayTestsDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id = 116);
};

// Quick testing: TX data type 1022, power level 1020, frequency texts 1059,
// 1058, 1060; TX/RX 1086/1087 and Burst/Continuous 1088/1089 go to the phone
// when clicked; Apply 1009; Set Defaults 1001, Get Defaults 1002.
class C_CoreQuickTestingDialog : public C_CorePciBaseDialog {
 public:
  C_CoreQuickTestingDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  virtual void SaveDefaults() = 0;
  virtual void LoadDefaults() = 0;

 protected:
  // Closing leaves the phone receiving: RX is checked and written. When a
  // field that failed its check stopped that write, `tx_off` turns the
  // transmitter off in the RF object and the phone is sent what it holds,
  // so the transmitter is never left on.
  void LeaveReceiving(const std::function<bool()>& transmitting, const std::function<void()>& tx_off);
  // What the RF objects of the families answer alike, shown: the power
  // level list (filled once, entry i reading `level_text(i)`), the unit and
  // mode radios, the chosen level and data type, and the three channels'
  // frequencies on the active unit.
  struct RfShown {
    bool tx, cont;
    int level_index, data_type;
    WORD level_count;
    double channel_mhz, cont_mhz, monitoring_mhz;
  };
  void ShowRf(const RfShown& rf, const std::function<std::string(WORD)>& level_text);
  template <typename Rf>
  void ShowRf(Rf& rf, const std::function<std::string(WORD)>& level_text) {
    const bool tx = rf.ISTX() != 0;
    const auto mhz = [&rf, tx](WORD channel) { return tx ? rf.GETTXFREQUENCY(channel) : rf.GETRXFREQUENCY(channel); };
    ShowRf(RfShown{tx, rf.ISCONTMODE() != 0, rf.GETTXPOWERLEVELINDEX(), rf.GETTXDATATYPE(), rf.GETTXPOWERLEVELCOUNT(),
                   mhz(rf.GETCHANNEL()), mhz(rf.GETCONTMODECHANNEL()), mhz(rf.GETMONITORINGCHANNEL())},
           level_text);
  }
  int m_nTxDataType = -1, m_nPowerLevel = -1;
  WORD m_nValue1 = 0, m_nValue2 = 0, m_nValue3 = 0, m_nValue4 = 0, m_nValue5 = 0;
  std::string m_strChannelFreq, m_strContModeFreq, m_strMonitoringFreq;  // 1059, 1058, 1060
};

// Quick Info (template 132, no control object): list 1083.
class C_CoreQuickInfoDialog : public C_CoreDialog, public ModelessOwner {
 public:
  explicit C_CoreQuickInfoDialog(HWND parent, UINT template_id = 132);
  ~C_CoreQuickInfoDialog() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnDestroy() override;
};

// TX power tuning: level list 1058 with its keys, + 1059, - 1060, Calculate 1062.
class C_CoreTxPowerTuningDialog : public C_CorePciBaseDialog {
 public:
  C_CoreTxPowerTuningDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  virtual BOOL Calculate() = 0;
  // A key in the level list: the selection to give the list back, or -2.
  LRESULT OnListKey(UINT virtual_key);

 protected:
  void Step(short direction);
  void OnSelectionChange();
  void OnCalculate();
  int m_nSelection = -1;
  short m_nDirection = 0;
};

// TX I/Q tuning: scroll bars 1040 (I), 1041 (Q), 1042 (amplitude) and 1043
// (phase) with their value texts 1044 to 1047. A line step tunes.
class C_CoreTxIqTuningDialog : public C_CorePciBaseDialog {
 public:
  C_CoreTxIqTuningDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // The scroll position of a value in its range, 0 to 100.
  static int ScrollPosition(double value, double low, double high);
  void OnScroll(int bar_id, int code);

  enum Item : WORD { kItemI = 0, kItemQ = 1, kItemPhase = 2, kItemAmplitude = 3 };

 protected:
  std::string m_strAmplitude, m_strPhase, m_strIOffset, m_strQOffset;
  float m_fAmplitudeDiff = 0, m_fPhaseDiff = 0;
  short m_nIOffset = 0, m_nQOffset = 0;
  WORD m_nItem = 0;
  short m_nStep = 0;
};

// RX calibration: header 1034 over the list 1058.
class C_CoreRssiCalibrationDialog : public C_CorePciBaseDialog {
 public:
  C_CoreRssiCalibrationDialog(UINT template_id, std::unique_ptr<uicore::PciObject> control, HWND parent);
  BOOL OnInitDialog() override;

 protected:
  HWND m_hHeader = nullptr, m_hList = nullptr;
};

// AFC (template 121) and A/D calibration (template 122): one static each.
class C_CoreAfcDialog : public C_CorePciBaseDialog {
 public:
  C_CoreAfcDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id = 121);
  BOOL OnInitDialog() override;

 protected:
  HWND m_hText = nullptr;
};

class C_CoreAdCalibrationDialog : public C_CorePciBaseDialog {
 public:
  C_CoreAdCalibrationDialog(std::unique_ptr<uicore::PciObject> control, HWND parent, UINT template_id = 122);
  BOOL OnInitDialog() override;

 protected:
  HWND m_hText = nullptr;
};

// The start tuning choice (template 117): a header 1034 and a list 1058 of
// choices; a double click is OK. The index chosen, -1 for none.
class C_CoreStartTuningDialog : public C_CoreDialog {
 public:
  explicit C_CoreStartTuningDialog(HWND parent, UINT template_id = 117);
  void AddChoice(const std::string& text) { m_choices.push_back(text); }
  void SetHeader(const std::string& text) { m_strHeader = text; }
  int Selected() const { return m_nSelected; }
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 protected:
  std::string m_strHeader;
  std::vector<std::string> m_choices;
  int m_nSelected = -1;
};
