// TX I/Q tuning and the RSSI calibration in the running station on the
// simulated RPA-8: what the dialogs show of the phone, the steps that reach
// it and what OK stores.
#include "resource.h"
#include "station_fixture.h"

#include <app/application.h>

#include <sim/rp258_phone.h>

#include <plat/profile.h>

#include <string>
#include <vector>

namespace {

using rp258en_test::phone;
using Rp258enTuning = rp258en_test::StationFixture;

constexpr int kIqBars[] = {1040, 1041, 1042, 1043};
constexpr int kIqTexts[] = {1044, 1045, 1046, 1047};
constexpr int kEepromIq = 29;  // gain, phase, I offset, Q offset

void line_step(vtest::DialogDriver& d, int bar, int code) {
  PostMessage(d.handle(), WM_HSCROLL, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(d.item(bar)));
  plat::win::pump_waiting();
}

TEST_F(Rp258enTuning, TxIqShowsTheEepromValuesAndStoresAStep) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // Amplitude 1.0 dB, phase 85.0, I at its top, Q at its bottom.
  phone()->eeprom[kEepromIq] = {10, BYTE(-10), 31, BYTE(-32)};
  std::vector<std::string> texts, stepped;
  std::vector<int> positions;
  ui_.on_dialog([&](vtest::DialogDriver& d) {  // the start choice
    EXPECT_EQ(d.item_text(1058, 0), "Current Values in PC Memory");
    d.choose(1058, 1);
    d.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    for (int id : kIqTexts) texts.push_back(d.text(id));
    for (int bar : kIqBars) positions.push_back(GetScrollPos(d.item(bar), SB_CTL));
    const bool ok_before = d.enabled(IDOK);
    line_step(d, 1040, SB_LINERIGHT);  // I is at its end: nothing changes
    line_step(d, 1041, SB_LINERIGHT);  // Q one up
    line_step(d, 1043, SB_THUMBTRACK);  // a drag tunes nothing
    for (int id : kIqTexts) stepped.push_back(d.text(id));
    EXPECT_FALSE(ok_before);
    EXPECT_TRUE(d.enabled(IDOK));
    d.png(shot("rp258en_tx_iq.png"));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_TX_IQ));
  EXPECT_EQ(texts, (std::vector<std::string>{"100", "-100", "1.0", "85.0"}));
  EXPECT_EQ(positions, (std::vector<int>{100, 0, 100, 0}));
  EXPECT_EQ(stepped, (std::vector<std::string>{"100", "-96", "1.0", "85.0"}));
  EXPECT_EQ(phone()->eeprom[kEepromIq], (std::vector<BYTE>{10, BYTE(-10), 31, BYTE(-31)}));
  EXPECT_NE(FindWindow(nullptr, "RF Information"), nullptr) << "the Quick Info window opens first";
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

TEST_F(Rp258enTuning, TxIqStartCancelledOpensNothing) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDCANCEL); });
  command(frame, ID_TX_IQ);
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// The RSSI calibration's generator prompts: the boxes shown from `from` on.
std::vector<std::string> texts_from(const vtest::Ui& ui, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < ui.boxes().size(); ++i) out.push_back(ui.boxes()[i].text);
  return out;
}

TEST_F(Rp258enTuning, RssiCalibrationListsTheTableAndStoresIt) {
  WritePrivateProfileString("RPA-8LEVELS_V5_55", "RSSILow", "-82.5", ".\\vardo.ini");
  WritePrivateProfileString("RPA-8LEVELS", "RSSILow", "-70", ".\\vardo.ini");  // old software only
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::vector<std::string> table;
  std::string header;
  bool ok_enabled = false;
  ui_.answer_box(IDOK);  // low reference
  ui_.answer_box(IDOK);  // high reference
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    header = d.text(1034);
    for (int i = 0; i < d.count(1058); ++i) table.push_back(d.item_text(1058, i));
    ok_enabled = d.enabled(IDOK);
    d.png(shot("rp258en_rssi.png"));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RSSI_AGC));
  const std::vector<std::string> boxes = texts_from(ui_, 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("Note ! Due to new DSP version, you must use new RF levels !\n\n"
                           "Set RF generator to low reference:\n\nFrequency\t", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("MHz\nLevel\t\t-82.500000 dBm"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("high reference:\n\nFrequency\t"), std::string::npos) << boxes[1];
  EXPECT_NE(boxes[1].find("MHz\nLevel\t\t-50.000000 dBm"), std::string::npos) << boxes[1];
  EXPECT_EQ(header, "    AGC      DAC     Voltage");
  ASSERT_EQ(table.size(), 20u);
  EXPECT_EQ(table[0].rfind("    0 dB ", 0), 0u) << table[0];
  EXPECT_EQ(table[19].rfind("   57 dB ", 0), 0u) << table[19];
  EXPECT_TRUE(ok_enabled) << "a new table is there to store";
  // The table as the phone measured it went to its EEPROM.
  const std::vector<BYTE>& stored = phone()->eeprom[51];
  ASSERT_GE(stored.size(), 2u);
  EXPECT_NE(stored[0] | stored[1], 0);
}

TEST_F(Rp258enTuning, RssiRepeatCancelledClosesTheCalibration) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  bool ok_after_cancel = true;
  ui_.answer_box(IDOK);
  ui_.answer_box(IDOK);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_box(IDCANCEL);  // the low reference of the repeat
    d.click(1010);
    // Nothing measured is left to store; the dialog has ended.
    ok_after_cancel = d.enabled(IDOK);
    if (ok_after_cancel) d.click(IDCANCEL);
  });
  command(frame, ID_RSSI_AGC);
  EXPECT_FALSE(ok_after_cancel);
  EXPECT_EQ(ui_.boxes().size(), 3u);
  EXPECT_EQ(ui_.pending(), 0u);
}

struct RssiRunRow {
  const char* what;
  const char* dsp;       // the signal processor's version text
  const char* low_key;   // "RSSILow" in the section the software reads, or nullptr
  int answer;            // the low-reference prompt
  const char* first;     // the first prompt begins so
  const char* level;     // and names this level
  std::size_t boxes;     // boxes shown in all
};

TEST_F(Rp258enTuning, RssiGeneratorPromptsFollowTheDspSoftware) {
  const RssiRunRow rows[] = {
      {"old software: old texts and section", "V5.40 DSP", "-71", IDCANCEL, "Set RF generator to low reference:",
       "Level\t\t-71.000000 dBm", 1},
      {"new software, no key: the GSM default", "V5.55 DSP", nullptr, IDCANCEL, "Note ! Due to new DSP",
       "Level\t\t-80.000000 dBm", 1},
      // An empty value reads as 0, as every number the profile file holds.
      {"an empty value is 0 dBm", "V5.55 DSP", "", IDCANCEL, "Note ! Due to new DSP", "Level\t\t0.000000 dBm", 1},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const RssiRunRow& r : rows) {
    phone()->texts.kind2 = r.dsp;
    const std::string section = std::string("RPA-8") + (std::string(r.dsp) == "V5.40 DSP" ? "LEVELS" : "LEVELS_V5_55");
    WritePrivateProfileString(section.c_str(), "RSSILow", r.low_key, ".\\vardo.ini");
    const std::size_t from = ui_.boxes().size();
    ui_.answer_box(r.answer);
    command(frame, ID_RSSI_AGC);
    // A cancelled prompt closes the dialog before it is shown.
    const std::vector<std::string> boxes = texts_from(ui_, from);
    ASSERT_EQ(boxes.size(), r.boxes) << r.what;
    EXPECT_EQ(boxes[0].rfind(r.first, 0), 0u) << r.what << ": " << boxes[0];
    EXPECT_NE(boxes[0].find(r.level), std::string::npos) << r.what << ": " << boxes[0];
    EXPECT_EQ(ui_.pending(), 0u) << r.what;
  }
}

class Rp258enPcnTuning : public Rp258enTuning {
 protected:
  const char* line() const override { return "sim:rp258entest,band=pcn,mark=RPA-8"; }
};

struct ChannelRow {
  const char* channel;
  bool accepted;
};

TEST_F(Rp258enPcnTuning, RssiNeedsTheContinuousModeChannelInTheBandsRange) {
  const ChannelRow rows[] = {{"669", false}, {"670", true}, {"730", true}, {"731", false}};
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const ChannelRow& r : rows) {
    // Local mode takes the channel into the RF object.
    WritePrivateProfileString("RPA-8RF", "ContModeChannel", r.channel, ".\\vardo.ini");
    command(frame, ID_INIT_LOCAL_MODE);
    const std::size_t from = ui_.boxes().size();
    if (r.accepted) {
      ui_.answer_box(IDCANCEL);  // the low reference prompt
    } else {
      ui_.answer_box(IDOK);  // the refusal
    }
    command(frame, ID_RSSI_AGC);
    const std::vector<std::string> boxes = texts_from(ui_, from);
    ASSERT_EQ(boxes.size(), 1u) << r.channel;
    if (r.accepted) {
      EXPECT_NE(boxes[0].find("low reference"), std::string::npos) << r.channel << ": " << boxes[0];
    } else {
      EXPECT_NE(boxes[0].find("Failed to start tuning."), std::string::npos) << r.channel << ": " << boxes[0];
      EXPECT_NE(boxes[0].find("Continuous mode channel should be 50 - 70 (GSM) and 670 - 730 (PCN)."),
                std::string::npos)
          << boxes[0];
    }
  }
}

TEST_F(Rp258enTuning, RssiReferenceRefusedEndsTheCalibration) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.answer_box(IDOK);  // low reference set
  ui_.answer_box(IDOK);  // its failure
  // The signal processor gives no RSSI samples.
  phone()->add_fault({sim::Rp258Phone::Fault::Silent, sim::rp258::kDsp, 0x1F, 2, -1});
  command(frame, ID_RSSI_AGC);
  plat::clk::advance_us(10'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  const std::vector<std::string> boxes = texts_from(ui_, 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("Failed to set RSSI low reference."), std::string::npos) << boxes[1];
  EXPECT_EQ(ui_.pending(), 0u);
}

// The KP270 phones' class of the I/Q tuning runs in the same dialog.
class Rp258enKp270Tuning : public Rp258enTuning {
 protected:
  const char* line() const override { return "sim:rp258entest,band=pcn,project=270"; }
};

TEST_F(Rp258enKp270Tuning, TxIqRunsOnTheKp270Class) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone()->eeprom[kEepromIq] = {BYTE(-10), 10, BYTE(-16), 0};
  std::vector<std::string> texts;
  ui_.on_dialog([](vtest::DialogDriver& d) {
    d.choose(1058, 1);
    d.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    line_step(d, 1042, SB_LINELEFT);  // the amplitude is at its bottom: nothing changes
    for (int id : kIqTexts) texts.push_back(d.text(id));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_TX_IQ));
  EXPECT_EQ(texts, (std::vector<std::string>{"-50", "0", "-1.0", "95.0"}));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

}  // namespace
