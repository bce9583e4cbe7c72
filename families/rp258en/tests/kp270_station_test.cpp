// The KP270 dialogs in the running station: a simulated RPA-5 of the
// second hardware project on the phone bus of COM1; each command opens the
// KP270 variant of its dialog from the menu.
#include "phone_line.h"
#include "resource.h"
#include "station_fixture.h"
#include "windows.h"

#include <app/application.h>
#include <app/phone_interface.h>
#include <support/station_setup.h>

#include <sim/rp258_phone.h>

#include <rp258/rf.h>
#include <rp258/settings.h>

#include <plat/profile.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using rp258en_test::identity_window;
using rp258en_test::phone;
using rp258en_test::text_lines;

constexpr int kTxPowerList = 1058;
constexpr int kRepeat = 1010;
constexpr UINT kPhoneChanged = 40005;

class Kp270Station : public rp258en_test::StationFixture {
 protected:
  const char* line() const override { return "sim:rp258entest,mark=RPA-5,project=270"; }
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
    // The coefficients stand in one column, on the levels the tuning adjusts
    // (5, 13 and 15), the others and TEST alike.
    const struct {
      int index;
      const char* level;
    } rows[] = {{0, " 5"}, {1, " 6"}, {5, "10"}, {8, "13"}, {9, "14"}, {10, "15"}, {11, "TEST"}};
    const HWND list = d.item(kTxPowerList);
    auto coefficient_x = [&](int i) {
      const std::string& line = shown[i];
      const std::size_t at = line.find_first_not_of(" \t", line.find_first_of(" \t", line.find_first_not_of(' ')));
      return plat::win::list_text_x(list, i, at);
    };
    const int column = coefficient_x(0);
    EXPECT_GT(column, 0);
    for (const auto& r : rows) {
      EXPECT_EQ(shown[r.index].rfind(r.level, 0), 0u) << shown[r.index];
      EXPECT_EQ(coefficient_x(r.index), column) << shown[r.index];
    }
    // The headings stand over the level and coefficient columns.
    EXPECT_TRUE(vtest::columns_under_heading(d.item(1034), {plat::win::list_text_x(list, 0, 0), column}));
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

// Every command whose dialog the KP270 phones share with the KP381 phones
// opens it over the KP270 class on this phone, with no error.
struct SharedRow {
  UINT command;
  int box;  // the answer to the question the dialog starts with, or 0
  const char* caption;
  const char* shot;
};

TEST_F(Kp270Station, EverySharedCommandOpensItsDialog) {
  const SharedRow rows[] = {
      // Not read: the dialog opens empty.
      {ID_USER_SETTINGS, IDNO, "User Settings and Values", "kp270_user_settings.png"},
      {ID_STARTUP_SELF_TESTS, 0, "MCU Start Up Self-tests", "kp270_startup_self_tests.png"},
      {ID_CALL_SIMULATION, 0, "Call Simulation", "kp270_call_simulation.png"},
      {ID_ADC_READINGS, 0, "ADC Readings", nullptr},  // its own test takes its picture
      {ID_NOISE_SENSITIVITY, 0, "Noise Sensitivity", "kp270_noise.png"},
      {ID_DISPLAY, 0, "Display Tests", "kp270_display.png"},
      {ID_BATTERY_AD, IDYES, "A/D Converter Calibrations", "kp270_battery_ad.png"},
      {ID_CHARGER_AD, IDYES, "A/D Converter Calibrations", "kp270_charger_ad.png"},
  };
  HWND frame = started();
  for (const SharedRow& r : rows) {
    const std::size_t boxes = ui_.boxes().size();
    if (r.box) ui_.answer_box(r.box);
    std::string caption;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      caption = d.caption();
      if (r.shot) {
        EXPECT_TRUE(d.png(shot(r.shot))) << r.shot;
      }
      d.click(IDCANCEL);
    });
    command(frame, r.command);
    EXPECT_EQ(caption, r.caption) << r.command;
    EXPECT_EQ(ui_.boxes().size(), boxes + (r.box ? 1 : 0)) << r.command << "\n" << box_texts(boxes);
  }
}

TEST_F(Kp270Station, AdcReadingsHaveNoBoardTemperature) {
  HWND frame = started();
  std::string readings;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    readings = d.text(1006);
    EXPECT_TRUE(d.png(shot("kp270_adc_readings.png")));
    d.click(IDCANCEL);
  });
  // Each line is the phone's channel: battery 0, charger 1, battery
  // temperature 5, junction box 7, battery size 2, hook 4.
  phone()->ad = {{0, 612}, {1, 300}, {2, 400}, {3, 500}, {4, 201}, {5, 150}, {7, 80}};
  command(frame, ID_ADC_READINGS);
  EXPECT_EQ(readings,
            "Battery Voltage.........: 612\r\n"
            "Charge Voltage..........: 300\r\n"
            "Battery Temperature.....: 150\r\n"
            "Junction Box Connected..: 80\r\n"
            "Battery Size............: 400\r\n"
            "HOOK Information........: 201\r\n");
  EXPECT_EQ(readings.find("Board Temperature"), std::string::npos) << readings;
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts(0);
}

TEST_F(Kp270Station, PhoneIdentityHasNoManufacturingDate) {
  HWND frame = started();
  command(frame, ID_PHONE_INFORMATION);
  HWND window = identity_window();
  ASSERT_NE(window, nullptr);
  vtest::DialogDriver d(window);
  const std::vector<std::string> lines = text_lines(d.text(1081));
  ASSERT_EQ(lines.size(), 10u) << d.text(1081);
  EXPECT_EQ(lines[6].rfind("IMEI.......................: ", 0), 0u) << lines[6];
  EXPECT_EQ(lines[7].rfind("Order Number...............: ", 0), 0u) << lines[7];
  EXPECT_TRUE(d.png(shot("kp270_phone_identity.png")));
  d.click(IDCANCEL);
  plat::win::pump_waiting();
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts(0);
}

TEST_F(Kp270Station, ProductProfileShowsAndStoresOnlyTheBrand) {
  vtest::TempDir files;
  const std::string saved = files.path() + "/saved.pps";
  // Every option's key, as a KP381 phone's file holds them: only the brand
  // is taken.
  const std::string all = files.write("all.pps",
                                      "[ProductProfileSettings]\r\nItalian Language..: =1\r\n"
                                      "Greek Language....: =1\r\nHungarian Language: =1\r\n"
                                      "Turkish Language..: =1\r\nBrand.............: =1\r\n"
                                      "Keypad Layout.....: =1\r\nRinging tone set..: =3\r\n");
  const std::string bad = files.write("bad.pps", "[ProductProfileSettings]\r\nBrand.............: =8\r\n");
  HWND frame = started();
  C_WPCIPPS before;  // the phone's profile, read as the library reads it
  ASSERT_TRUE(before.GETDATAFROMPHONE()) << before.GETSTATUS();
  ASSERT_EQ(before.GETVALUE(4), 5);  // the simulated phone's brand "6"
  std::vector<std::string> opened, values, after_bad, after_all;
  int selected = -1;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    opened = lines(d, 1002);
    selected = d.selection(1002);
    for (int i = 0; i < d.count(1003); ++i) values.push_back(d.item_text(1003, i));
    EXPECT_TRUE(d.png(shot("kp270_product_profile.png")));
    ui_.answer_file(saved);
    d.click(1016);
    ui_.answer_file(bad);
    ui_.answer_box(IDOK);  // the load failed
    d.click(1017);
    after_bad = lines(d, 1002);
    ui_.answer_file(all);
    d.click(1017);
    after_all = lines(d, 1002);
    d.click(IDOK);
  });
  command(frame, ID_PRODUCT_PROFILE);
  EXPECT_EQ(opened, std::vector<std::string>{"Brand.............: 6"});
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(values, (std::vector<std::string>{"Ardex", "Vos", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(after_bad, opened);  // 8 is no brand: the brand stays
  EXPECT_EQ(after_all, std::vector<std::string>{"Brand.............: Vos"});
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts(0);

  // The saved file holds the brand's key alone.
  char keys[256] = {};
  const DWORD size = GetPrivateProfileString("ProductProfileSettings", nullptr, "", keys, sizeof keys, saved.c_str());
  EXPECT_EQ(std::string(keys, size), std::string("Brand.............:") + '\0');
  EXPECT_EQ(GetPrivateProfileInt("ProductProfileSettings", "Brand.............: ", -1, saved.c_str()), 5u);

  // OK wrote the brand, and only the brand.
  C_WPCIPPS after;
  ASSERT_TRUE(after.GETDATAFROMPHONE()) << after.GETSTATUS();
  EXPECT_EQ(after.GETVALUE(4), 1);
  for (WORD option : {0, 1, 2, 3, 5, 6}) EXPECT_EQ(after.GETVALUE(option), before.GETVALUE(option)) << option;
}

TEST_F(Kp270Station, QuickTestingApplySetsTheAfcToZero) {
  // Local mode takes the AFC of the phone type's RF values; the KP270
  // Quick Testing has none to show, and every Apply clears it.
  WritePrivateProfileString("RPA-5RF", "AFC", "250", ".\\vardo.ini");
  HWND frame = started();
  command(frame, ID_INIT_LOCAL_MODE);
  C_WPCIRF probe;  // reads the RF state the library's objects share
  ASSERT_EQ(probe.GETAFCVALUE(), 250);
  short after_apply = -1;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(1009);
    after_apply = probe.GETAFCVALUE();
    d.click(IDCANCEL);
  });
  command(frame, ID_QUICK_TESTING);
  EXPECT_EQ(after_apply, 0);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts(0);
}

}  // namespace

namespace {

using rp258en_test::top_level_window;

// A phone of the other hardware project in place of the first: its
// identity read (which the library refuses for another phone type, but
// keeps), then the phone change (40005). The RF object and the identity
// view were made for the first phone's class set: they and the windows
// over them go, and the next commands make them for the new phone.
struct ChangeRow {
  const char* name;
  const char* line;
  std::size_t identity_before, identity_after;
  // Quick Testing's power levels on the new phone; 0 where local mode is
  // refused (a KP270 phone after a phone of another type).
  int levels_after;
};

void PrintTo(const ChangeRow& row, std::ostream* os) { *os << row.name; }

class Kp270PhoneChange : public Kp270Station, public ::testing::WithParamInterface<ChangeRow> {
 protected:
  const char* line() const override { return GetParam().line; }
  std::size_t identity_lines(HWND frame) {
    command(frame, ID_PHONE_INFORMATION);
    HWND window = identity_window();
    return window ? text_lines(vtest::DialogDriver(window).text(1081)).size() : 0;
  }
};

TEST_P(Kp270PhoneChange, RebuildsTheRfObjectAndIdentityViewForTheNewSet) {
  const ChangeRow& r = GetParam();
  HWND frame = started();
  EXPECT_EQ(identity_lines(frame), r.identity_before);
  command(frame, ID_QUICK_INFO);
  ASSERT_NE(top_level_window("Quick Info"), nullptr);

  rp258en_test::swap_phone();
  char version[64] = {};
  app_->GetPhoneInterface()->Procs().GETPHONEVERSION(version, sizeof version - 1);
  // RP258 takes no phone of a type other than its first until it is loaded
  // again: the normal mode that ends the change fails, and says so.
  ui_.answer_box(IDOK);
  SendMessage(app_->GetUIWindow(), WM_COMMAND, kPhoneChanged, 0);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_EQ(top_level_window("Quick Info"), nullptr);
  EXPECT_EQ(identity_window(), nullptr);

  EXPECT_EQ(identity_lines(frame), r.identity_after);
  if (r.levels_after) {
    int levels = 0;
    bool afc = false;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      levels = d.count(1020);
      afc = d.visible(1026);
      d.click(IDCANCEL);
    });
    command(frame, ID_QUICK_TESTING);
    EXPECT_EQ(levels, r.levels_after);
    EXPECT_TRUE(afc);
  }
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts(0);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to set the phone to normal mode", 0), 0u) << box_texts(0);
}

INSTANTIATE_TEST_SUITE_P(
    BothWays, Kp270PhoneChange,
    ::testing::Values(ChangeRow{"Kp381ToKp270", "sim:rp258entest,mark=RPA-8,next=RPA-5:270", 11, 10, 0},
                      ChangeRow{"Kp270ToKp381", "sim:rp258entest,mark=RPA-5,project=270,next=RPA-8:381", 10, 11, 13}),
    [](const ::testing::TestParamInfo<ChangeRow>& info) { return std::string(info.param.name); });

}  // namespace
