// The tuning, measurement and test dialogs in the running station, against
// the simulated first-family phone behind the bus box: each opens from the
// library's menu, runs its sequence on the phone and leaves it as it should.
#include "resource.h"
#include "tuning_ids.h"

#include <app/application.h>
#include <app/phone_interface.h>
#include <support/missing_defaults.h>
#include <support/station_setup.h>

#include <sim/busbox.h>
#include <sim/bytes.h>
#include <sim/kp31x_phone.h>

#include <vtest/file_size_limit.h>
#include <vtest/whole_save.h>

#include <plat/line.h>
#include <plat/profile.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace {

sim::Kp31xPhone* phone = nullptr;

void register_phone() {
  static bool done = false;
  if (done) return;
  done = true;
  plat::line::register_factory("kp31xentuning", [](const std::string&) -> std::unique_ptr<plat::line::Device> {
    auto model = std::make_unique<sim::Kp31xPhone>();
    model->set_version_text(sim::make_version_text(sim::kDefaultPhoneType));
    model->st.info[1] = model->version_text();
    phone = model.get();
    return std::make_unique<sim::BusBox>(sim::BusBoxConfig{}, std::move(model));
  });
}

std::string ini(const char* section, const char* key) {
  char value[64] = {};
  GetPrivateProfileString(section, key, "", value, sizeof value, ".\\vardo.ini");
  return value;
}

class TuningDialogs : public station_setup::StationTest {
 protected:
  void Prepare() override {
    register_phone();
    WritePrivateProfileString("386Enh", "COM1Line", "sim:kp31xentuning", "SYSTEM.INI");
  }
  void SetUp() override {
    station_setup::StationTest::SetUp();
    frame_ = StartApp();
    plat::win::pump_waiting();
    plat::clk::advance_us(1'000'000);
    for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
    ASSERT_TRUE(app_->IsPhoneLoaded());
  }
  std::string shot(const std::string& name) {
    std::filesystem::create_directories(VARDO_TEST_OUTPUT_DIR);
    return std::string(VARDO_TEST_OUTPUT_DIR) + "/" + name;
  }
  bool open(UINT command) { return vtest::choose_menu(frame_, command); }
  // The texts of the boxes shown so far.
  std::vector<std::string> boxes() {
    std::vector<std::string> texts;
    for (const auto& b : ui_.boxes()) texts.push_back(b.text);
    return texts;
  }
  static void pump_for_ms(int ms) {
    plat::clk::advance_us(static_cast<long long>(ms) * 1000);
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  }
  HWND frame_ = nullptr;
};

// ---- TX power tuning ----

// The phone's stored power level words: falling with the level, 21 words
// with the base level last.
std::vector<BYTE> stored_levels() {
  sim::DataWriter w;
  for (int i = 0; i < 20; ++i) w.u16(WORD(0x1C00 - 0x100 * i));
  w.u16(0x0200);
  return w.d;
}
constexpr DWORD kPowerLevelBlock = 273;

TEST_F(TuningDialogs, TxPowerTuningSavesTheTunedLevelAndTheBaseOffset) {
  phone->st.blocks[{1, kPowerLevelBlock}] = stored_levels();
  int tuned_level = -1;
  ui_.on_dialog([&](vtest::DialogDriver& start) {
    EXPECT_EQ(start.text(IDC_LIST_HEADER), "&Start TX Power Tuning With:");
    ASSERT_EQ(start.count(IDC_LEVEL_LIST), 3);
    EXPECT_EQ(start.item_text(IDC_LEVEL_LIST, 1), "EEPROM Values");
    start.choose(IDC_LEVEL_LIST, 1);
    start.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "TX Power Tuning");
    ASSERT_GT(d.count(IDC_LEVEL_LIST), 2);
    const int n = d.count(IDC_LEVEL_LIST);
    EXPECT_EQ(d.item_text(IDC_LEVEL_LIST, n - 2).rfind("BASE\t", 0), 0u) << d.item_text(IDC_LEVEL_LIST, n - 2);
    EXPECT_EQ(d.item_text(IDC_LEVEL_LIST, n - 1).rfind("TEST\t", 0), 0u);
    EXPECT_FALSE(d.enabled(IDOK)) << "nothing tuned yet";
    d.choose(IDC_LEVEL_LIST, 3);
    d.click(IDC_TXP_PLUS);
    EXPECT_TRUE(d.enabled(IDOK)) << "a tuned level is there to save";
    tuned_level = std::stoi(d.item_text(IDC_LEVEL_LIST, 3));
    EXPECT_TRUE(d.png(shot("kp31xen_tx_power.png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(open(ID_TX_POWER));
  // Save wrote the tuning: the tuned level went up, the others stayed.
  ASSERT_GE(tuned_level, 0);
  const std::vector<BYTE> saved = phone->st.blocks[{1, kPowerLevelBlock}];
  ASSERT_EQ(saved.size(), stored_levels().size());
  const sim::DataReader before{stored_levels()}, after{saved};
  EXPECT_GT(after.w(2 * tuned_level), before.w(2 * tuned_level)) << "level " << tuned_level;
  EXPECT_EQ(after.w(2 * (tuned_level + 1)), before.w(2 * (tuned_level + 1)));
  EXPECT_EQ(ini("RTA-5TXPOW", "BaseOffset"), "0");
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// Where the coefficient of a level's line starts: after the level (or BASE,
// TEST) and the blanks or TAB that follow it.
std::size_t coefficient_offset(const std::string& line) {
  std::size_t i = line.find_first_not_of(' ');
  i = line.find_first_of(" \t", i);
  return line.find_first_not_of(" \t", i);
}

// The coefficients stand in one column whatever the level: adjustable ones
// (5, 11 and 15 on this phone), the others, BASE and TEST.
TEST_F(TuningDialogs, TxPowerCoefficientsLineUp) {
  phone->st.blocks[{1, kPowerLevelBlock}] = stored_levels();
  ui_.on_dialog([&](vtest::DialogDriver& start) {
    start.choose(IDC_LEVEL_LIST, 1);
    start.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    const HWND list = d.item(IDC_LEVEL_LIST);
    const struct {
      const char* level;
      bool adjustable;
    } rows[] = {{"5", true},   {"6", false},  {"10", false}, {"11", true},  {"12", false},
                {"15", true},  {"19", false}, {"BASE", false}, {"TEST", false}};
    std::map<std::string, int> x_of;
    for (int i = 0; i < d.count(IDC_LEVEL_LIST); ++i) {
      const std::string line = d.item_text(IDC_LEVEL_LIST, i);
      std::string level = line.substr(0, line.find_first_of(" \t", line.find_first_not_of(' ')));
      level.erase(0, level.find_first_not_of(' '));
      x_of[level] = plat::win::list_text_x(list, i, coefficient_offset(line));
    }
    ASSERT_TRUE(x_of.count("5")) << "level 5 listed";
    const int column = x_of["5"];
    EXPECT_GT(column, 0);
    for (const auto& r : rows) {
      ASSERT_TRUE(x_of.count(r.level)) << r.level;
      EXPECT_EQ(x_of[r.level], column) << "level " << r.level << (r.adjustable ? " (adjustable)" : "");
    }
    // The headings stand over the level and coefficient columns.
    EXPECT_TRUE(vtest::columns_under_heading(d.item(IDC_LIST_HEADER), {plat::win::list_text_x(list, 0, 0), column}));
    EXPECT_TRUE(d.png(shot("kp31xen_tx_power_columns.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_TX_POWER));
}

// The base offset goes to VARDO.INI at every Save, changed or not; Cancel
// keeps what was stored.
struct BaseOffsetRow {
  int button;
  const char* stored;
  int boxes;  // the calculated levels do not pass the phone's order check: the write fails
};

class TxPowerBaseOffset : public TuningDialogs, public ::testing::WithParamInterface<BaseOffsetRow> {};

TEST_P(TxPowerBaseOffset, IsStoredOnSaveOnly) {
  phone->st.blocks[{1, kPowerLevelBlock}] = stored_levels();
  WritePrivateProfileString("RTA-5TXPOW", "BaseOffset", "-3", ".\\vardo.ini");
  ui_.on_dialog([](vtest::DialogDriver& start) {
    start.choose(IDC_LEVEL_LIST, 1);
    start.click(IDOK);
  });
  ui_.on_dialog([this](vtest::DialogDriver& d) {
    d.click(IDC_TXP_BASE_LEVEL);
    d.type(IDC_TXP_BASE_OFFSET, "-7");
    d.click(IDC_TXP_CALCULATE);
    for (int i = 0; i < GetParam().boxes; ++i) ui_.answer_box(IDOK);
    d.click(GetParam().button);
    if (IsWindow(d.handle())) d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_TX_POWER));
  EXPECT_EQ(ini("RTA-5TXPOW", "BaseOffset"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TxPowerBaseOffset,
                         ::testing::Values(BaseOffsetRow{IDOK, "-7", 1}, BaseOffsetRow{IDCANCEL, "-3", 0}));

TEST_F(TuningDialogs, CancelledTuningStartClosesTheDialogUnshown) {
  struct Row {
    UINT command;
    const char* header;
  };
  for (const Row& r : {Row{ID_TX_POWER, "&Start TX Power Tuning With:"}, Row{ID_TX_IQ, "&Start TX I/Q Tuning With:"}}) {
    ui_.on_dialog([&](vtest::DialogDriver& start) {
      EXPECT_EQ(start.text(IDC_LIST_HEADER), r.header);
      start.click(IDCANCEL);
    });
    ASSERT_TRUE(open(r.command)) << r.header;
    EXPECT_EQ(ui_.pending(), 0u) << r.header << ": no second dialog was shown";
  }
}

// ---- TX I/Q ----

// Each line shows its own value and a step on it moves that value alone:
// I 10, Q -5, amplitude 20, phase -8 in the phone.
TEST_F(TuningDialogs, TxIqTuningStepsAValueAndSaves) {
  const auto block = [](int i, int q, int amplitude, int phase) {
    return std::vector<BYTE>{BYTE((i >> 2) & 0x0F), BYTE(((i & 3) << 6) | (q & 0x3F)), BYTE(amplitude), BYTE(phase)};
  };
  phone->st.blocks[{1, 272}] = block(10, -5, 20, -8);
  struct Line {
    int bar, text;
    const char* shown;
    const char* stepped;
  };
  const Line lines[] = {{IDC_IQ_I, IDC_IQ_I_TEXT, "32", "35"},
                        {IDC_IQ_Q, IDC_IQ_Q_TEXT, "-15", "-12"},
                        {IDC_IQ_AMPLITUDE, IDC_IQ_AMPLITUDE_TEXT, "2.0", "2.1"},
                        {IDC_IQ_PHASE, IDC_IQ_PHASE_TEXT, "86.0", "86.5"}};
  ui_.on_dialog([](vtest::DialogDriver& start) {
    start.choose(IDC_LEVEL_LIST, 1);  // the phone's values
    start.click(IDOK);
  });
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "TX I/Q Tuning");
    EXPECT_FALSE(d.enabled(IDOK));
    for (const Line& l : lines) EXPECT_EQ(d.text(l.text), l.shown) << l.text;
    for (std::size_t k = 0; k < std::size(lines); ++k) {
      SendMessage(d.handle(), WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(d.item(lines[k].bar)));
      for (std::size_t j = 0; j < std::size(lines); ++j)
        EXPECT_EQ(d.text(lines[j].text), j <= k ? lines[j].stepped : lines[j].shown) << k << " " << j;
    }
    EXPECT_TRUE(d.enabled(IDOK)) << "a tuned value is there to save";
    EXPECT_TRUE(d.png(shot("kp31xen_tx_iq.png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(open(ID_TX_IQ));
  EXPECT_EQ(phone->st.blocks[std::make_pair(BYTE(1), DWORD(272))], block(11, -4, 21, -7));
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// ---- MCU self tests ----

TEST_F(TuningDialogs, McuSelfTestsRunAllSkipsTheTestsOutsideTheSet) {
  std::vector<BYTE> run_all_map;
  phone->st.self_test_results[13] = 1;  // the PPM checksum (the 13th test) fails
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "MCU Self-tests");
    ASSERT_EQ(d.count(IDC_ST_LIST), 19);
    EXPECT_EQ(d.item_text(IDC_ST_LIST, 0).rfind("1 MCU ROM Checksum...................(p):", 0), 0u)
        << d.item_text(IDC_ST_LIST, 0);
    EXPECT_EQ(d.item_text(IDC_ST_LIST, 2).rfind("3 MCU RAM Component.....................:", 0), 0u)
        << d.item_text(IDC_ST_LIST, 2);
    EXPECT_FALSE(d.visible(IDC_ST_HIDDEN));
    d.click(IDC_ST_RUN_ALL);
    run_all_map = phone->st.self_test_run;
    auto result = [&d](int i) {
      const std::string line = d.item_text(IDC_ST_LIST, i);
      return line.substr(line.find(':') + 1);
    };
    EXPECT_EQ(result(0), "Passed");
    EXPECT_EQ(result(12), "Result: 1") << "the phone's failure code";
    EXPECT_TRUE(d.png(shot("kp31xen_mcu_self_tests.png")));
    // Run All again with the same results: no line changes, the status line
    // says the tests ran.
    for (int pass = 0; pass < 2; ++pass) {
      app_->GetMainFrame()->SetStatusText(0, "");
      d.click(IDC_ST_RUN_ALL);
      EXPECT_EQ(result(12), "Result: 1");
      EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0), "MCU Self-tests: All self-tests run; the results are shown.");
    }
    EXPECT_TRUE(plat::win::save_png(app_->GetMainFrame()->GetHandle(), shot("kp31xen_mcu_self_tests_run_all.png")));
    d.choose(IDC_ST_LIST, 9);
    EXPECT_TRUE(d.enabled(IDC_ST_RUN));
    d.click(IDC_ST_RUN);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_SELF_TESTS));
  // The last request ran test 10 alone: its bit only.
  ASSERT_FALSE(phone->st.self_test_run.empty());
  EXPECT_EQ(run_all_map, (std::vector<BYTE>{0x28, 0xFE, 0x23, 0, 0, 0})) << "tests 1 to 9 and 13";
  EXPECT_EQ(phone->st.self_test_run, (std::vector<BYTE>{0x28, 0, 0x04, 0, 0, 0})) << "test 10 alone";
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// ---- Sleep mode ----

struct SleepRow {
  const char* time;
  bool wakeup;
  DWORD sent;      // what the phone was asked to sleep
  BYTE wake_mode;  // 1: it wakes up at the end
};

class SleepTest : public TuningDialogs, public ::testing::WithParamInterface<SleepRow> {};

// The wake-up flag travels in the sign of the time, and comes back from it.
TEST_P(SleepTest, CarriesTheWakeUpInTheSign) {
  const SleepRow& r = GetParam();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_SLEEP_TIME, r.time);
    if ((d.checked(IDC_SLEEP_WAKEUP) == 1u) != r.wakeup) d.click(IDC_SLEEP_WAKEUP);
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_SLEEP_MODE_TEST));
  EXPECT_EQ(phone->st.sleep_time, r.sent);
  EXPECT_EQ(phone->st.sleep_mode, r.wake_mode);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_SLEEP_TIME), r.time);
    EXPECT_EQ(d.checked(IDC_SLEEP_WAKEUP), r.wake_mode);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_SLEEP_MODE_TEST));
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

INSTANTIATE_TEST_SUITE_P(Times, SleepTest,
                         ::testing::Values(SleepRow{"5000", true, 5000, 1}, SleepRow{"5000", false, 5000, 0},
                                           SleepRow{"0", true, 0, 0}));

TEST_F(TuningDialogs, SleepTestTimesLongSleepsAndCanStartAgain) {
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_SLEEP_TIME, "5000");
    d.click(IDOK);
    EXPECT_EQ(d.text(IDC_SLEEP_STATUS), " Testing...");
    EXPECT_TRUE(d.enabled(IDOK)) << "Start can be pressed again";
    pump_for_ms(5001);
    EXPECT_EQ(d.text(IDC_SLEEP_STATUS), " Testing ended.");
    // 70 s does not fit 16 bits: the test still runs its whole time.
    d.type(IDC_SLEEP_TIME, "70000");
    d.click(IDOK);
    pump_for_ms(65000);
    EXPECT_EQ(d.text(IDC_SLEEP_STATUS), " Testing...");
    EXPECT_TRUE(d.png(shot("kp31xen_sleep_test.png")));
    pump_for_ms(5001);
    EXPECT_EQ(d.text(IDC_SLEEP_STATUS), " Testing ended.");
    ui_.answer_box(IDOK);
    d.type(IDC_SLEEP_TIME, "-1");
    d.click(IDOK);
    d.click(IDCANCEL);
  });
  const std::size_t modes = phone->st.mode_requests.size();
  ASSERT_TRUE(open(ID_SLEEP_MODE_TEST));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("Sleep time incorrect, it should be number >= 0."), std::string::npos) << boxes()[0];
  EXPECT_EQ(phone->st.sleep_time, 70000u) << "the negative time was not sent";
  std::vector<BYTE> changes;
  for (std::size_t i = modes; i < phone->st.mode_requests.size(); ++i) {
    if (phone->st.mode_requests[i] != 1) changes.push_back(phone->st.mode_requests[i]);
  }
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), 2) << "back to local mode at close";
}

// ---- Audio loops ----

TEST_F(TuningDialogs, AudioLoopsKeepTheLevelAndForbidAOneSidedHeadsetLoop) {
  WritePrivateProfileString("RTA-5AUDIO", "VolumeLevel", "17", ".\\vardo.ini");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.count(IDC_AUDIO_LEVEL), 128);
    EXPECT_EQ(d.selection(IDC_AUDIO_LEVEL), 17) << "selected as soon as the list is filled";
    EXPECT_EQ(d.checked(IDC_AUDIO_IN_INTERNAL), 1u);
    d.click(IDC_AUDIO_VOLUME_ON);
    EXPECT_EQ(d.selection(IDC_AUDIO_LEVEL), 17) << "the stored level was sent, not level -1";
    d.click(IDC_AUDIO_VOLUME_OFF);
    d.click(IDC_AUDIO_LOOP_ON);
    d.click(IDC_AUDIO_IN_HEADSET);
    EXPECT_EQ(d.checked(IDC_AUDIO_LOOP_OFF), 1u) << "headset in, internal out: no loop";
    d.click(IDC_AUDIO_OUT_HEADSET);
    d.click(IDC_AUDIO_LOOP_ON);
    EXPECT_EQ(d.checked(IDC_AUDIO_LOOP_ON), 1u) << "headset on both sides loops";
    EXPECT_TRUE(d.png(shot("kp31xen_audio_loops.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_AUDIO_INTERNAL));
  EXPECT_EQ(ini("RTA-5AUDIO", "Input"), "2");
  EXPECT_EQ(ini("RTA-5AUDIO", "Output"), "2");
  EXPECT_EQ(ini("RTA-5AUDIO", "LoopState"), "1");
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// The settings kept for the phone come back at the next opening and reach
// the phone; an untouched open and close keeps them.
TEST_F(TuningDialogs, AudioLoopsRestoreTheirSettings) {
  const struct {
    const char* key;
    const char* value;
  } stored[] = {{"VolumeState", "0"}, {"VolumeLevel", "0"}, {"Input", "2"}, {"Output", "2"}, {"LoopState", "1"}};
  for (const auto& s : stored) WritePrivateProfileString("RTA-5AUDIO", s.key, s.value, ".\\vardo.ini");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.checked(IDC_AUDIO_IN_HEADSET), 1u);
    EXPECT_EQ(d.checked(IDC_AUDIO_OUT_HEADSET), 1u);
    EXPECT_EQ(d.checked(IDC_AUDIO_IN_INTERNAL), 0u);
    EXPECT_EQ(d.checked(IDC_AUDIO_LOOP_ON), 1u);
    d.click(IDCANCEL);
  });
  phone->clear_requests();
  ASSERT_TRUE(open(ID_AUDIO_INTERNAL));
  std::vector<int> loops;  // the audio loop requests, in order
  for (const sim::Message& m : phone->requests())
    if (m.data.size() > 1 && m.data[0] == 128) loops.push_back(m.data[1]);
  ASSERT_GE(loops.size(), 2u);
  EXPECT_NE(loops[loops.size() - 2], 0) << "the headset loop went to the phone before the close";
  for (const auto& s : stored) EXPECT_EQ(ini("RTA-5AUDIO", s.key), s.value) << s.key;
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// Each stored setting missing reads as 0, the others as they are; the close
// stores what was read. The loop is stored off, since a loop on puts the
// level to 0; a loop read on without its key would show in the level too.
TEST_F(TuningDialogs, AudioLoopsReadEachMissingSettingAsZero) {
  const struct {
    const char* key;
    const char* value;
  } stored[] = {{"VolumeState", "1"}, {"VolumeLevel", "17"}, {"Input", "1"}, {"Output", "1"}, {"LoopState", "0"}};
  for (const auto& missing : stored) {
    SCOPED_TRACE(missing.key);
    for (const auto& s : stored)
      WritePrivateProfileString("RTA-5AUDIO", s.key, s.key == missing.key ? nullptr : s.value, ".\\vardo.ini");
    ui_.on_dialog([](vtest::DialogDriver& d) { d.click(IDCANCEL); });
    ASSERT_TRUE(open(ID_AUDIO_INTERNAL));
    for (const auto& s : stored) EXPECT_EQ(ini("RTA-5AUDIO", s.key), s.key == missing.key ? "0" : s.value) << s.key;
  }
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// ---- Energy management ----

TEST_F(TuningDialogs, EnergyManagementRestoresTheDefaultsAtEveryRunAndKeepsTheSelection) {
  ui_.answer_box(IDOK);  // the service battery is connected
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Energy Management Calibration");
    d.click(IDC_EM_STEP_FIRST);
    phone->st.factory_sets.clear();
    d.click(IDOK);
    EXPECT_EQ(d.text(IDC_EM_INFO), "Battery & charger default values.........: OK \r\n");
    const auto first = phone->st.factory_sets;
    phone->st.factory_sets.clear();
    d.click(IDOK);
    EXPECT_EQ(phone->st.factory_sets, first) << "the second run restores the defaults as well";
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(d.png(shot("kp31xen_em_calibration.png")));
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDOK);  // 8.0 V
  ASSERT_TRUE(open(ID_EM_CALIBRATION));
  EXPECT_EQ(ini("ENERGY_MANAGEMENT", "Defaults"), "1");
  EXPECT_EQ(ini("ENERGY_MANAGEMENT", "BatVolt"), "0");
  ui_.answer_box(IDOK);
  ui_.on_dialog([](vtest::DialogDriver& d) {
    EXPECT_EQ(d.checked(IDC_EM_STEP_FIRST), 1u) << "the selection came back";
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDOK);
  ASSERT_TRUE(open(ID_EM_CALIBRATION));
}

// Each step's selection missing from [ENERGY_MANAGEMENT] is not selected;
// the close stores the selection as it was read.
TEST_F(TuningDialogs, EnergyManagementLeavesEachStepWithoutItsKeyUnselected) {
  const char* const keys[] = {"Defaults", "BatVolt", "ChaVolt", "BatSize", "BatTemp", "ChaCurr"};
  for (const char* missing : keys) {
    SCOPED_TRACE(missing);
    for (const char* key : keys)
      WritePrivateProfileString("ENERGY_MANAGEMENT", key, key == missing ? nullptr : "1", ".\\vardo.ini");
    ui_.answer_box(IDOK);  // the service battery is connected
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      for (int i = 0; i < 6; ++i) EXPECT_EQ(d.checked(IDC_EM_STEP_FIRST + i), keys[i] == missing ? 0u : 1u) << keys[i];
      d.click(IDCANCEL);
    });
    ui_.answer_box(IDOK);  // the laboratory supply at 8.0 V
    ASSERT_TRUE(open(ID_EM_CALIBRATION));
    for (const char* key : keys) EXPECT_EQ(ini("ENERGY_MANAGEMENT", key), key == missing ? "0" : "1") << key;
  }
  EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(TuningDialogs, EnergyManagementCancelledConnectionPromptSkipsTheDialog) {
  ui_.answer_box(IDCANCEL);
  ASSERT_TRUE(open(ID_EM_CALIBRATION));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(ui_.pending(), 0u);
}

// ---- RX calibration ----

TEST_F(TuningDialogs, RxCalibrationPromptsBothReferencesAndShowsTheTable) {
  phone->st.gain_codes[0] = WORD(-512);  // the lowest DAC value
  ui_.answer_box(IDOK);
  ui_.answer_box(IDOK);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "RX Calibration");
    EXPECT_EQ(d.text(IDC_LIST_HEADER), "  &AGC    DAC   Voltage");
    ASSERT_EQ(d.count(IDC_LEVEL_LIST), 20);
    EXPECT_EQ(d.item_text(IDC_LEVEL_LIST, 0), "  0 dB     0   0.15 V");
    EXPECT_EQ(d.item_text(IDC_LEVEL_LIST, 1).substr(0, 7), "  3 dB ");
    EXPECT_NE(d.text(IDC_RX_AFC_TEXT).find("AFC init value.................:"), std::string::npos);
    EXPECT_TRUE(d.enabled(IDOK)) << "a fresh calibration is there to save";
    EXPECT_TRUE(d.png(shot("kp31xen_rx_calibration.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_RX_CALIBRATION));
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].rfind("Set RF generator to high reference:", 0), 0u) << boxes()[0];
  EXPECT_NE(boxes()[0].find("-55.000000 dBm"), std::string::npos) << boxes()[0];
  EXPECT_NE(boxes()[1].find("-80.000000 dBm"), std::string::npos) << boxes()[1];
}

TEST_F(TuningDialogs, RxCalibrationCancelledAtTheHighReferenceClosesWithoutWriting) {
  ui_.answer_box(IDCANCEL);
  ASSERT_TRUE(open(ID_RX_CALIBRATION));
  EXPECT_EQ(ui_.pending(), 0u);
  ASSERT_EQ(boxes().size(), 1u);
}

// ---- Measurements ----

TEST_F(TuningDialogs, MeasurementWindowsShowTheirReadings) {
  struct Row {
    UINT command;
    const char* caption;
    const char* first_line;
    const char* png;
  };
  const Row rows[] = {
      {ID_ADC_READINGS, "ADC Readings", "Battery Voltage.........: ", "kp31xen_adc_readings.png"},
      {ID_RSSI_READING, "RSSI Reading", "RSSI Value = ", "kp31xen_rssi_reading.png"},
  };
  for (const Row& r : rows) {
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.caption(), r.caption);
      pump_for_ms(1001);
      EXPECT_EQ(d.text(IDC_ADC_TEXT).rfind(r.first_line, 0), 0u) << d.text(IDC_ADC_TEXT);
      EXPECT_TRUE(d.png(shot(r.png)));
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(open(r.command)) << r.caption;
  }
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

TEST_F(TuningDialogs, IrTestShowsNothingUntilTested) {
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_IR_RESULT), "");
    d.click(IDOK);
    EXPECT_EQ(d.text(IDC_IR_RESULT), "TEST OK");
    EXPECT_TRUE(d.png(shot("kp31xen_ir_test.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_IR_TEST));
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

TEST_F(TuningDialogs, DisplayTestSendsThePatterns) {
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(IDC_UI_PATTERN_2);
    EXPECT_TRUE(d.png(shot("kp31xen_display_test.png")));
    d.click(IDC_UI_PATTERN_1);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_AUDIO_UI));
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// ---- Call simulation and noise sensitivity ----

// A dialog's defaults are written to vardo.ini together: when the file
// cannot take them all (a full disk), none is written, the earlier defaults
// stay whole and the technician is told.
TEST_F(TuningDialogs, DefaultsThatCannotBeWrittenLeaveTheEarlierOnesWhole) {
  struct Row {
    const char* name;
    UINT command;
    int channel, set_defaults;
  };
  for (const Row& row : {Row{"call simulation", ID_CALL_SIMULATION, IDC_CS_CHANNEL, IDC_CS_SET_DEFAULTS},
                         Row{"RF controls", ID_RF_CONTROLS, IDC_RF_CHANNEL, IDC_RF_SET_DEFAULTS}}) {
    SCOPED_TRACE(row.name);
    const std::size_t boxes = ui_.boxes().size();
    const std::string before = vtest::read_bytes("vardo.ini");
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(row.channel, "40");
      ui_.answer_box(IDOK);
      {
        // Room for a key or two more, not for the whole group.
        FileSizeLimit full_disk(before.size() + 40);
        d.click(row.set_defaults);
      }
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(open(row.command));
    EXPECT_EQ(vtest::read_bytes("vardo.ini"), before);
    ASSERT_EQ(ui_.boxes().size(), boxes + 1);
    EXPECT_EQ(ui_.boxes().back().text.rfind("Failed to save some or all data to file.", 0), 0u)
        << ui_.boxes().back().text;
  }
}


TEST_F(TuningDialogs, CallSimulationChecksTheRangesOfTheRfObject) {
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Call Simulation");
    d.type(IDC_CS_CHANNEL, "9999");
    ui_.answer_box(IDOK);
    d.click(IDC_CS_APPLY);
    d.type(IDC_CS_CHANNEL, "40");
    d.click(IDC_CS_SET_DEFAULTS);
    EXPECT_TRUE(d.png(shot("kp31xen_call_simulation.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_CALL_SIMULATION));
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(boxes()[0].find("Please enter an integer between"), std::string::npos) << boxes()[0];
  EXPECT_EQ(ini("RTA-5CALLSIM", "Channel"), "40");
}

// Get Defaults: each key missing from the phone's CALLSIM section keeps the
// value the call simulation had.
TEST_F(TuningDialogs, CallSimulationKeepsTheCurrentValueOfEachMissingDefault) {
  const std::vector<station_setup::DefaultKeyRow> rows = {
      {"Channel", "20", "30"},     {"MonChannel1", "21", "31"}, {"MonChannel2", "22", "32"},
      {"MonChannel3", "23", "33"}, {"MonChannel4", "24", "34"}, {"MonChannel5", "25", "35"},
      {"MonChannel6", "26", "36"}, {"PowerLevel", "7", "10"},
  };
  auto shown = [](vtest::DialogDriver& d) -> std::map<std::string, std::string> {
    return {{"Channel", d.text(IDC_CS_CHANNEL)},         {"MonChannel1", d.text(IDC_CS_MON_1)},
            {"MonChannel2", d.text(IDC_CS_MON_2)},       {"MonChannel3", d.text(IDC_CS_MON_3)},
            {"MonChannel4", d.text(IDC_CS_MON_4)},       {"MonChannel5", d.text(IDC_CS_MON_5)},
            {"MonChannel6", d.text(IDC_CS_MON_6)},       {"PowerLevel", d.text(IDC_CS_POWER_LEVEL)}};
  };
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    station_setup::expect_missing_keys_keep_the_value(d, IDC_CS_GET_DEFAULTS, "RTA-5CALLSIM", rows, shown);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_CALL_SIMULATION));
  EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// A phone the station's scan finds in local mode needs no mode change, so
// the window holds no RF object: the call simulation then checks each typed
// value against its 16 bits only. A value they do not hold is refused with
// the range message and nothing goes to the phone; a channel of 65596 would
// otherwise go out as channel 60.
class CallSimWithoutRfObject : public TuningDialogs {
 protected:
  void SetUp() override {
    TuningDialogs::SetUp();
    phone->st.phone_mode = 2;
    char version[128] = {};
    ASSERT_EQ(app_->GetPhoneInterface()->Procs().GETPHONEVERSION(version, sizeof version - 1), 0);
  }
};

TEST_F(CallSimWithoutRfObject, ChecksWhatSixteenBitsHold) {
  const struct {
    int edit;
    const char* typed;
    const char* refusal;  // nullptr: accepted
  } rows[] = {
      {IDC_CS_CHANNEL, "0", nullptr},
      {IDC_CS_CHANNEL, "65535", nullptr},
      {IDC_CS_CHANNEL, "-1", "Please enter a positive integer."},
      {IDC_CS_CHANNEL, "65536", "Please enter an integer between 0 and 65535."},
      {IDC_CS_CHANNEL, "65596", "Please enter an integer between 0 and 65535."},
      {IDC_CS_POWER_LEVEL, "0", nullptr},
      {IDC_CS_POWER_LEVEL, "65535", nullptr},
      {IDC_CS_POWER_LEVEL, "-1", "Please enter a positive integer."},
      {IDC_CS_POWER_LEVEL, "65541", "Please enter an integer between 0 and 65535."},
      {IDC_CS_MON_6, "65597", "Please enter an integer between 0 and 65535."},
  };
  WritePrivateProfileString("RTA-5CALLSIM", "PowerLevel", "10", ".\\vardo.ini");
  WritePrivateProfileString("RTA-5CALLSIM", "Channel", "62", ".\\vardo.ini");
  // The script ends the dialog whatever it finds, so a failure cannot leave
  // the dialog open.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(phone->st.call_data.size(), 20u) << "the call started";
    EXPECT_EQ(phone->st.call_power[1], 10);
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.typed));
      const std::size_t shown = ui_.boxes().size();
      const auto power = phone->st.call_power;
      const auto channels = phone->st.call_channels;
      const auto call = phone->st.call_data;
      phone->st.call_power = {};
      ui_.answer_box(IDOK);
      d.type(row.edit, row.typed);
      d.click(IDC_CS_APPLY);
      EXPECT_EQ(ui_.boxes().size(), shown + 1) << "one message";
      const std::string box = ui_.boxes().size() > shown ? ui_.boxes().back().text : "";
      if (row.refusal) {
        EXPECT_EQ(box, row.refusal);
        EXPECT_EQ(phone->st.call_power, (std::array<BYTE, 3>{})) << "nothing sent";
      } else {
        // Accepted by the dialog, the value reaches the library, which
        // refuses what lies outside the band.
        EXPECT_NE(box.find("Invalid parameter error"), std::string::npos) << box;
      }
      EXPECT_EQ(phone->st.call_channels, channels);
      EXPECT_EQ(phone->st.call_data, call);
      phone->st.call_power = power;
      d.type(row.edit, row.edit == IDC_CS_POWER_LEVEL ? "10" : row.edit == IDC_CS_CHANNEL ? "62" : "65");
    }
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_CALL_SIMULATION));
  EXPECT_EQ(ui_.pending(), 0u);
}

// The RF controls open with the BASE pseudo-level, which only their own
// transmitter test knows. Whatever level the technician leaves them with,
// a call simulation opened next starts: with the level chosen there when it
// is a real one, else with the level the phone record held before.
TEST_F(TuningDialogs, ACallSimulationAfterTheRfControlsStartsWithARealLevel) {
  constexpr int kClosed = -1, kBase = -2, kTest = -3;
  struct Row {
    const char* name;
    int level_index;  // kClosed, kBase, kTest or a list index: chosen in TX and applied
    int sent;         // the call's power level; 0: the one before the RF controls
  };
  // The first call gives the level the record holds before any RF test.
  ui_.on_dialog([&](vtest::DialogDriver& d) { d.click(IDCANCEL); });
  ASSERT_TRUE(open(ID_CALL_SIMULATION));
  ASSERT_TRUE(boxes().empty()) << boxes()[0];
  const BYTE before = phone->st.call_power[1];
  ASSERT_GE(before, 5);
  for (const Row& row : {Row{"cancelled", kClosed, 0}, Row{"BASE applied", kBase, 0}, Row{"TEST applied", kTest, 0},
                         Row{"level 10 applied", 5, 10}}) {
    SCOPED_TRACE(row.name);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (row.level_index != kClosed) {
        d.click(IDC_RF_TX);
        // The list ends with BASE and TEST.
        const int count = d.count(IDC_RF_POWER_LEVEL);
        d.choose(IDC_RF_POWER_LEVEL, row.level_index == kBase   ? count - 2
                                     : row.level_index == kTest ? count - 1
                                                                : row.level_index);
        d.click(IDC_RF_APPLY);
      }
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(open(ID_RF_CONTROLS));
    phone->st.call_power = {};
    phone->st.call_data.clear();
    ui_.on_dialog([&](vtest::DialogDriver& d) { d.click(IDCANCEL); });
    ASSERT_TRUE(open(ID_CALL_SIMULATION));
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    EXPECT_EQ(phone->st.call_data.size(), 20u) << "the call started";
    EXPECT_EQ(phone->st.call_power[1], row.sent ? row.sent : before);
  }
}

// A start refused for a power level outside the band sends nothing of the
// call, and the fault-log read that follows gives the very record it gave
// before.
TEST_F(TuningDialogs, ARefusedCallSimulationLeavesTheFaultLogReadAsItWas) {
  const PhoneDllProcs& pair = app_->GetPhoneInterface()->Procs();
  FAULT_LOG_PHONE_DATA before, after;
  std::memset(&before, 0x55, sizeof before);
  std::memset(&after, 0xAA, sizeof after);
  ASSERT_EQ(pair.READFAULTLOGDATA(&before), 0);
  WritePrivateProfileString("RTA-5CALLSIM", "PowerLevel", "4", ".\\vardo.ini");
  ui_.answer_box(IDOK);
  ASSERT_TRUE(open(ID_CALL_SIMULATION));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("Invalid parameter error"), std::string::npos) << boxes()[0];
  EXPECT_TRUE(phone->st.call_data.empty());
  EXPECT_EQ(phone->st.call_power, (std::array<BYTE, 3>{}));
  ASSERT_EQ(pair.READFAULTLOGDATA(&after), 0);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_STREQ(after.serial_number, "357001234567890");
}

TEST_F(TuningDialogs, NoiseSensitivityPromptsTheGeneratorAndShowsTheLimits) {
  ui_.answer_box(IDOK);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_NS_RANGES),
              "Clipping Distance.....: -\r\nSNR (A/D converter)...: > 19.8\r\nSensitivity...........: <-81.7\r\n"
              "Si-Sq.................: -1..1\r\n");
    d.click(IDC_NS_NOISE);
    EXPECT_NE(d.text(IDC_NS_MEASUREMENTS).find("SNR (A/D converter)...: "), std::string::npos);
    EXPECT_TRUE(d.png(shot("kp31xen_noise_sensitivity.png")));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_NOISE_SENSITIVITY));
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(boxes()[0].find("-92.000000 dBm"), std::string::npos) << boxes()[0];
}

// A measurement takes seconds: the radio shows the choice and the window is
// repainted before the first request of the measurement goes to the phone.
TEST_F(TuningDialogs, NoiseSensitivityShowsTheChosenRadioBeforeMeasuring) {
  const int radios[] = {IDC_NS_SIGNAL, IDC_NS_NOISE};
  ui_.answer_box(IDOK);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    for (int radio : radios) {
      EXPECT_TRUE(d.click_shows_checked_before(radio, [] { return phone->requests().size(); })) << radio;
    }
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(open(ID_NOISE_SENSITIVITY));
}

}  // namespace

namespace {

// A measured step: the battery size reads 350, inside its limits; the value
// is written after a Yes, or at once with "Save without confirmation"; a
// write the phone does not answer is a failure.
struct EmRow {
  bool no_confirmation;
  int answer;  // to the confirmation; 0: none is asked
  const char* info;
  bool write_fails = false;
};

class EmMeasuredStep : public TuningDialogs, public ::testing::WithParamInterface<EmRow> {};

TEST_P(EmMeasuredStep, ConfirmsAndSaves) {
  const EmRow& r = GetParam();
  double kohm = 1;
  while (kohm < 1000 && sim::Kp31xTuningModel::bsi_raw(kohm) != 350) kohm += 0.01;
  phone->tuning.bsi_kohm = kohm;
  if (r.write_fails) phone->stay_silent(0x40, 122);
  ui_.answer_box(IDOK);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(IDC_EM_STEP_FIRST + 3);
    if (r.no_confirmation) d.click(IDC_EM_NO_CONFIRMATION);
    d.click(IDOK);
    EXPECT_EQ(d.text(IDC_EM_INFO), r.info);
    if (r.answer == IDNO) EXPECT_TRUE(d.png(shot("kp31xen_em_calibration_not_saved.png")));
    d.click(IDCANCEL);
  });
  if (r.answer) ui_.answer_box(r.answer);  // the confirmation, inside the dialog
  if (r.write_fails) ui_.answer_box(IDOK);  // the failure
  ui_.answer_box(IDOK);
  ASSERT_TRUE(open(ID_EM_CALIBRATION));
  const bool asked = std::any_of(ui_.boxes().begin(), ui_.boxes().end(), [](const vtest::BoxRecord& b) {
    return b.text == "Save battery size calibration value to phone?";
  });
  EXPECT_EQ(asked, r.answer != 0);
  EXPECT_EQ(ini("ENERGY_MANAGEMENT", "BatSize"), "1");
  const bool written = r.answer != IDNO && !r.write_fails;
  EXPECT_EQ(phone->st.tuning[3], written ? 350 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EmMeasuredStep,
    ::testing::Values(
        EmRow{false, IDNO, "Battery size.............................: OK \r\n\tA/D converter value:  350 : Not saved\r\n"},
        EmRow{false, IDYES, "Battery size.............................: OK \r\n\tA/D converter value:  350\r\n"},
        EmRow{true, 0, "Battery size.............................: OK \r\n\tA/D converter value:  350\r\n"},
        EmRow{true, 0, "Battery size.............................: FAIL \r\n\tA/D converter value:  350\r\n", true}));

}  // namespace
