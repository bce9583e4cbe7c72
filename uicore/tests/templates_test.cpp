// Every dialog of the framework on its default template, shown over a fake
// control object: it opens with its controls and the PNG of each is kept.
#include "fixture.h"

#include <uicore/common_dialogs.h>
#include <uicore/ids.h>

#include <filesystem>
#include <functional>

namespace uitest {
namespace {

// A dialog with settings files whose file operations succeed.
template <typename Base>
struct WithFiles : Base {
  using Base::Base;
  // Both report success without touching a file, so the dialogs can be shown with no settings file
  // present.
  BOOL SaveFile(const std::string&) override { return TRUE; }
  BOOL LoadFile(const std::string&) override { return TRUE; }
};
// Supplies a channel for the dialog to show and stores nothing.
struct CallSim : C_CoreCallSimDialog {
  explicit CallSim(uicore::PciObject& p) : C_CoreCallSimDialog(ref(p), nullptr) {}
  void SaveDefaults() override {}
  void LoadDefaults() override { m_nChannel = 62; }
};
// The frequency is a text with six decimals, set here in place of stored defaults.
struct QuickTesting : C_CoreQuickTestingDialog {
  explicit QuickTesting(uicore::PciObject& p) : C_CoreQuickTestingDialog(110, ref(p), nullptr) {}
  void SaveDefaults() override {}
  void LoadDefaults() override { m_strChannelFreq = "902.400000"; }
};
// Calculate reports success without computing anything; opening the template needs no result.
struct TxPower : C_CoreTxPowerTuningDialog {
  explicit TxPower(uicore::PciObject& p) : C_CoreTxPowerTuningDialog(118, ref(p), nullptr) {}
  BOOL Calculate() override { return TRUE; }
};

using Make = std::function<std::unique_ptr<C_CoreDialog>(uicore::PciObject&)>;
// Builds a factory for classes whose constructor takes the control object, the owner and then the
// extra arguments. These are captured by value, so the factory may be called after make() has
// returned. Classes that take a template number first need their own lambda in the table.
template <typename D, typename... A>
Make make(A... args) {
  return [=](uicore::PciObject& p) { return std::make_unique<D>(ref(p), nullptr, args...); };
}

class Templates : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    start();
    attach();
    // The images are saved here. An existing directory is no error, so each test may ask for it
    // again.
    std::filesystem::create_directories(VARDO_TEST_OUTPUT_DIR);
  }
};

TEST_F(Templates, EveryCommonDialogOpensOnItsDefaultTemplate) {
  struct Row {
    // Also names the PNG, so two rows with the same name would overwrite each other's image.
    const char* name;
    Make make;
    int control;  // one control the class relies on
  } rows[] = {
      {"user_settings",
       [](uicore::PciObject& p) {
         return std::make_unique<WithFiles<C_CoreUserSettingsDialog>>(105, ref(p), nullptr);
       },
       1023},
      {"scm", [](uicore::PciObject& p) { return std::make_unique<WithFiles<C_CoreScmDialog>>(ref(p), nullptr); },
       1068},
      {"product_profile",
       [](uicore::PciObject& p) {
         return std::make_unique<WithFiles<C_CoreProductProfileDialog>>(129, ref(p), nullptr);
       },
       1003},
      {"startup_self_tests", make<C_CoreStartUpSelfTestsDialog>(), 1014},
      {"call_simulation", [](uicore::PciObject& p) { return std::make_unique<CallSim>(p); }, 1021},
      {"audio_tests",
       [](uicore::PciObject& p) { return std::make_unique<C_CoreAudioTestsDialog>(112, ref(p), nullptr); }, 1091},
      {"adc_readings", make<C_CoreAdcReadingsDialog>(), 1006},
      {"noise_sensitivity",
       [](uicore::PciObject& p) { return std::make_unique<C_CoreNoiseSensDialog>(115, ref(p), nullptr); }, 1056},
      {"mcu_self_tests", make<C_CoreMcuSelfTestsDialog>(), 1007},
      {"display_tests", make<C_CoreDisplayTestsDialog>(), 1013},
      {"quick_testing", [](uicore::PciObject& p) { return std::make_unique<QuickTesting>(p); }, 1020},
      {"tx_power", [](uicore::PciObject& p) { return std::make_unique<TxPower>(p); }, 1058},
      {"tx_iq",
       [](uicore::PciObject& p) { return std::make_unique<C_CoreTxIqTuningDialog>(119, ref(p), nullptr); }, 1043},
      {"rx_calibration",
       [](uicore::PciObject& p) { return std::make_unique<C_CoreRssiCalibrationDialog>(120, ref(p), nullptr); },
       1034},
      {"afc", make<C_CoreAfcDialog>(), 1009},
      {"ad_calibration", make<C_CoreAdCalibrationDialog>(), 1012},
      {"start_tuning", [](uicore::PciObject&) { return std::make_unique<C_CoreStartTuningDialog>(nullptr); }, 1058},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Declared before the dialog and so destroyed after it: the dialog's PciRef refers to this
    // object.
    FakePci pci(log_);
    std::unique_ptr<C_CoreDialog> dialog = r.make(pci);
    // Set by the driver. Without it, a dialog that ended before it was shown could pass on its
    // result alone.
    bool shown = false;
    // The user settings ask before their first read.
    if (std::string(r.name) == "user_settings") ui_.answer_box(IDNO);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      shown = true;
      EXPECT_NE(d.item(r.control), nullptr);
      EXPECT_TRUE(d.png(std::string(VARDO_TEST_OUTPUT_DIR) + "/" + r.name + ".png"));
      d.click(IDCANCEL);
    });
    // The driver's Cancel is the expected way out; another result means that the dialog ended by
    // itself, for example through a failed start.
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_TRUE(shown);
  }
}

TEST_F(Templates, TheModelessWindowsAndTheProgressWindowOpenOnTheirTemplates) {
  FakePci pci(log_);
  // Made with new and never deleted here, because a modeless dialog deletes itself after closing.
  // On the stack it would be destroyed twice.
  auto* identity = new C_CorePhoneIdInfoDialog(ref(pci), nullptr);
  // ASSERT ends the test at once, since the lines below need a window that exists.
  ASSERT_TRUE(identity->CreateModeless());
  EXPECT_NE(identity->GetDlgItem(1081), nullptr);
  EXPECT_TRUE(plat::win::save_png(identity->GetHandle(), std::string(VARDO_TEST_OUTPUT_DIR) + "/phone_identity.png"));
  auto* quick = new C_CoreQuickInfoDialog(nullptr);
  ASSERT_TRUE(quick->CreateModeless());
  EXPECT_NE(quick->GetDlgItem(1083), nullptr);
  EXPECT_TRUE(plat::win::save_png(quick->GetHandle(), std::string(VARDO_TEST_OUTPUT_DIR) + "/quick_info.png"));
  // Unlike the two modeless windows, this one belongs to the test and goes with its scope. Its
  // window exists as soon as it is constructed, so the image can be saved without a create call.
  C_CoreMessageDialog progress(nullptr, "Reading", "Reading entry 12 of 100...");
  EXPECT_TRUE(plat::win::save_png(progress.GetHandle(), std::string(VARDO_TEST_OUTPUT_DIR) + "/message.png"));
  // Closing a modeless window deletes it once its window is gone.
  vtest::DialogDriver(identity->GetHandle()).click(IDCANCEL);
  vtest::DialogDriver(quick->GetHandle()).click(IDCANCEL);
  // Lets the closing finish before the test returns. The identity window reaches the local control
  // object through its PciRef, so it must not outlive it.
  plat::win::pump_waiting();
}

}  // namespace
}  // namespace uitest
