// The KP270 dialogs in the running station: a simulated RPA-5 of the
// second hardware project on the phone bus of COM1; each command opens the
// KP270 variant of its dialog from the menu.
#include "resource.h"
#include "station_fixture.h"

#include <app/application.h>
#include <app/phone_interface.h>
#include <support/station_setup.h>

#include <sim/rp258_phone.h>

#include <plat/profile.h>

#include <string>

namespace {

using rp258en_test::phone;

constexpr int kTxPowerList = 1058;
constexpr int kRepeat = 1010;

class Kp270Station : public rp258en_test::Station {
 protected:
  const char* line() const override { return "sim:rp258entest,mark=RPA-5,project=270"; }
  // The texts of a list box.
  static std::vector<std::string> lines(vtest::DialogDriver& d, int id) {
    std::vector<std::string> out;
    for (int i = 0; i < d.count(id); ++i) out.push_back(d.item_text(id, i));
    return out;
  }
  std::string box_texts(std::size_t from) const {
    std::string all;
    for (std::size_t i = from; i < ui_.boxes().size(); ++i) all += ui_.boxes()[i].text + "\n--\n";
    return all;
  }
};

TEST_F(Kp270Station, QuickTestingOffersTestWithoutBaseOrAfc) {
  HWND frame = started();
  bool ran = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ran = true;
    EXPECT_EQ(d.caption(), "Quick Testing");
    EXPECT_FALSE(d.visible(1026));
    EXPECT_FALSE(d.visible(1078));
    std::vector<std::string> levels;
    for (int i = 0; i < d.count(1020); ++i) levels.push_back(d.item_text(1020, i));
    EXPECT_EQ(levels,
              (std::vector<std::string>{" 5", " 6", " 7", " 8", " 9", "10", "11", "12", "13", "14", "15", "TEST"}));
    // It opens on the base level, which is the test level.
    EXPECT_EQ(d.selection(1020), 11);
    EXPECT_TRUE(d.png(shot("kp270_quick_testing.png")));
    d.type(1025, "7");
    d.click(1009);
    EXPECT_EQ(d.text(1025), "9");  // the AGC steps by 3 dB
    d.click(IDCANCEL);
  });
  command(frame, ID_QUICK_TESTING);
  EXPECT_TRUE(ran);
  EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts(0);
}

TEST_F(Kp270Station, TheRfInformationHasNoAfcLine) {
  HWND frame = started();
  command(frame, ID_INIT_LOCAL_MODE);
  command(frame, ID_QUICK_INFO);
  vtest::DialogDriver info(vtest::active_dialog());
  EXPECT_EQ(info.caption(), "RF Information");
  const std::vector<std::string> shown = lines(info, 1083);
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[0], "Active Unit.........:   RX");
  EXPECT_EQ(shown[1], "TX Power Level......: ( Off )");
  EXPECT_EQ(shown[7].rfind("AGC.................: ", 0), 0u);
  for (const std::string& line : shown) EXPECT_EQ(line.find("AFC"), std::string::npos) << line;
  EXPECT_TRUE(info.png(shot("kp270_rf_information.png")));
  command(frame, ID_INIT_NORMAL_MODE);
  EXPECT_EQ(info.caption(), "Quick Info");
  EXPECT_TRUE(info.png(shot("kp270_quick_info.png")));
  info.click(IDCANCEL);
  plat::win::pump_waiting();
}

TEST_F(Kp270Station, TxPowerTuningStartsOnTheCurrentLevelAndSaves) {
  HWND frame = started();
  command(frame, ID_INIT_LOCAL_MODE);
  std::string tuned_line;
  int tuned_index = -1;
  ui_.on_dialog([](vtest::DialogDriver& choice) {
    EXPECT_EQ(choice.text(1034), "&Start TX Power Tuning With:");
    choice.choose(1058, 0);
    choice.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    const std::vector<std::string> shown = lines(d, kTxPowerList);
    ASSERT_EQ(shown.size(), 12u);
    // Local mode left the GSM default level 15: tuning starts there.
    EXPECT_EQ(d.selection(kTxPowerList), 10);
    for (int i = 0; i < 11; ++i) {
      const bool narrow = i == 0 || i == 8 || i == 10;  // levels 5, 13 and 15
      EXPECT_EQ(shown[i].find(narrow ? "       " : "           "), 2u) << shown[i];
      EXPECT_EQ(shown[i][narrow ? 9 : 13] != ' ', true) << shown[i];
    }
    EXPECT_EQ(shown[11].rfind("TEST     ", 0), 0u) << shown[11];
    EXPECT_TRUE(d.png(shot("kp270_tx_power.png")));
    const std::string before = shown[10];
    d.click(1059);  // +
    tuned_index = d.selection(kTxPowerList);
    tuned_line = d.item_text(kTxPowerList, tuned_index);
    EXPECT_NE(tuned_line, before);
    d.click(IDOK);
  });
  command(frame, ID_TX_POWER);
  EXPECT_EQ(tuned_index, 10);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts(0);
  ASSERT_FALSE(tuned_line.empty());

  // Read back: tuning from the EEPROM values shows the saved coefficient.
  ui_.on_dialog([](vtest::DialogDriver& choice) {
    choice.choose(1058, 1);
    choice.click(IDOK);
  });
  std::string read_back;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    read_back = d.item_text(kTxPowerList, 10);
    d.click(IDCANCEL);
  });
  command(frame, ID_TX_POWER);
  EXPECT_EQ(read_back, tuned_line);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts(0);
}

TEST_F(Kp270Station, RssiCalibrationListsTheCompensationTerms) {
  HWND frame = started();
  phone()->rssi_offset = -128;  // -2 dB
  phone()->rssi_terms[14] = 64;  // 2 dB at 45 dB
  command(frame, ID_INIT_LOCAL_MODE);
  ui_.answer_box(IDOK);  // the generator is set
  bool ran = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ran = true;
    EXPECT_EQ(d.caption(), "RSSI Calibration");
    EXPECT_EQ(d.text(1034), "      AGC        Compensation Term");
    EXPECT_EQ(d.text(1035), "RSSI Offset Value = -2.0 dB");
    const std::vector<std::string> shown = lines(d, 1058);
    ASSERT_EQ(shown.size(), 16u);
    EXPECT_EQ(shown[0].find("dB/NIF"), 8u) << shown[0];
    EXPECT_EQ(shown[15], "     45 dB       2.0 dB");
    EXPECT_TRUE(d.enabled(IDOK));
    EXPECT_TRUE(d.png(shot("kp270_rssi.png")));
    // A Repeat whose generator prompt is cancelled ends the dialog.
    ui_.answer_box(IDCANCEL);
    d.click(kRepeat);
  });
  command(frame, ID_RSSI_AGC);
  EXPECT_TRUE(ran);
  ASSERT_EQ(ui_.boxes().size(), 2u) << box_texts(0);
  EXPECT_NE(ui_.boxes()[0].text.find("Set RF generator to :"), std::string::npos);
  EXPECT_NE(ui_.boxes()[0].text.find("Level\t\t-55.000000 dBm"), std::string::npos) << ui_.boxes()[0].text;
  EXPECT_EQ(ui_.boxes()[0].caption, "RSSI Calibration");
}

TEST_F(Kp270Station, RssiGeneratorLevelFromVardoIni) {
  WritePrivateProfileString("RPA-5LEVELS", "RSSILevel", "-61.5", ".\\vardo.ini");
  HWND frame = started();
  command(frame, ID_INIT_LOCAL_MODE);
  ui_.answer_box(IDCANCEL);  // no dialog shows: it ends at its start
  command(frame, ID_RSSI_AGC);
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts(0);
  EXPECT_NE(ui_.boxes()[0].text.find("Level\t\t-61.500000 dBm"), std::string::npos) << ui_.boxes()[0].text;
}

TEST_F(Kp270Station, AfcDiagramShowsTheThreeFrequencyErrors) {
  HWND frame = started();
  command(frame, ID_INIT_LOCAL_MODE);
  ui_.answer_box(IDOK);
  std::string text;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    text = d.text(1009);
    EXPECT_TRUE(d.png(shot("kp270_afc.png")));
    d.click(IDOK);
  });
  command(frame, ID_AFC);
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts(0);
  EXPECT_NE(ui_.boxes()[0].text.find("Set RF generator:"), std::string::npos);
  EXPECT_NE(ui_.boxes()[0].text.find("Level\t\t-57.000000 dBm"), std::string::npos) << ui_.boxes()[0].text;
  EXPECT_EQ(text.rfind("Voltage  Frequency Error\nLow      ", 0), 0u) << text;
  EXPECT_NE(text.find("\nMiddle   "), std::string::npos) << text;
  EXPECT_NE(text.find(" kHz\nHigh     "), std::string::npos) << text;
  EXPECT_EQ(text.find("DAC"), std::string::npos);
}

TEST_F(Kp270Station, AFailedFrequencyReadShowsNoResponseAndTheFailureLines) {
  HWND frame = started();
  command(frame, ID_INIT_LOCAL_MODE);
  ui_.answer_box(IDOK);  // the generator prompt
  std::string text;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The phone stops answering the frequency-error reading; Repeat
    // measures again without a new generator prompt.
    phone()->add_fault({sim::Rp258Phone::Fault::Silent, sim::rp258::kDsp, 0x05, 2, -1});
    ui_.answer_box(IDOK);  // the failure
    d.click(kRepeat);
    text = d.text(1009);
    EXPECT_TRUE(d.png(shot("kp270_afc_failed.png")));
    d.click(IDCANCEL);
  });
  command(frame, ID_AFC);
  EXPECT_EQ(text, "Voltage  Frequency Error\nLow    \nMiddle Measurement failed!\nHigh   \n");
  ASSERT_EQ(ui_.boxes().size(), 2u) << box_texts(0);
  EXPECT_NE(ui_.boxes()[1].text.find("Failed to read data from phone."), std::string::npos) << box_texts(0);
  EXPECT_NE(ui_.boxes()[1].text.find("No response"), std::string::npos) << box_texts(0);
  EXPECT_EQ(ui_.boxes()[1].text.find("signal generator"), std::string::npos) << box_texts(0);
}

}  // namespace
