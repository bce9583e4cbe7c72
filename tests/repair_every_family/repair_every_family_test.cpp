// A new station, as the build makes it, with a phone of each family on COM1
// in turn: the scan loads the family's own library pair, the technician logs
// in, switches the fault log on in its configuration dialog (choosing the
// countries from its lists), presses F9 and logs the repair; the full log
// then holds the repair with the phone's product code and the station's
// settings. The bus table is reached from the family's menu too. Screenshots
// of the dialogs go to the test-output directory.
#include <app/application.h>
#include <dialogs/dialog_ids.h>
#include <faultlog/logger.h>
#include <fldialogs/fl_ids.h>

#include <plat/profile.h>
#include <support/station_setup.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr UINT kCmConfigFaultLog = 0xE003;
constexpr UINT kCmLogin = 0xE031;
constexpr UINT kCmConfigBuses = 0xE056;

struct Family {
  const char* name;
  const char* line;       // COM1Line=
  bool phone_bus;         // the bus table names the phone bus on COM1
  const char* type;       // the phone type found
  const char* product;    // the product code the phone gives
  const char* module;     // the first module code of the family's list
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

const Family kFamilies[] = {
    {"First", "sim:busbox,model=kp31x", false, "RTA-5", "0501234", "MAINBOARD"},
    {"Second", "sim:phonebus,format=short,model=rpab34", true, "RPA-3", "0510123", "MAINBOARD"},
    {"Third", "sim:phonebus,format=short,model=rp258", true, "RPA-8", "0502345", "MAINBOARD"},
    {"Fourth", "sim:phonebus,format=short,model=rpab67", true, "RPA-6", "0520123", "MAINBOARD"},
};

class RepairOnEveryFamily : public station_setup::LibraryStationTest, public ::testing::WithParamInterface<Family> {
 protected:
  void Prepare() override {
    // The validation lists a new station gets.
    for (const auto& e : fs::directory_iterator(fs::path(VARDO_STATION_TEMPLATES) / "validation"))
      station_.write("validation/" + e.path().filename().string(), station_setup::read(e.path()));
    station_.write("faultlog/.keep", "");
    const Family& f = GetParam();
    if (f.phone_bus) {
      WritePrivateProfileString("PORTS", "1", "1", ".\\ktx.ini");
      WritePrivateProfileString("PRIORITY", "0", "1,1,31", ".\\ktx.ini");
    }
    WritePrivateProfileString("386Enh", "COM1Line", f.line, "SYSTEM.INI");
  }
  std::string boxes() const {
    std::string all;
    for (const vtest::BoxRecord& b : ui_.boxes()) all += b.text + "\n--\n";
    return all;
  }
  std::vector<CFaultLogEntry> full_log() {
    std::vector<CFaultLogEntry> out;
    FaultLogEnv env = app_->GetFaultLogEnv();
    C_FaultLogger log(nullptr, env, nullptr);
    if (!log.OpenLog(C_FaultLogger::kFull, C_FaultLogger::kRead, false)) return out;
    CFaultLogEntry r;
    while (log.ReadRecord(r)) out.push_back(r);
    log.CloseLog(false);
    return out;
  }
  static std::string field(const CFaultLogEntry& r, int n) {
    std::string s = r.GetField(static_cast<BYTE>(n));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

TEST_P(RepairOnEveryFamily, TheFaultLogIsSwitchedOnAndARepairLogged) {
  const Family& f = GetParam();
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << boxes();
  ASSERT_STREQ(app_->GetLoadedType(), f.type);

  ui_.on_dialog([](vtest::DialogDriver& d) {
    d.type(IDC_LOGIN_OPERATOR, "T01");
    d.click(IDOK);
  });
  PostMessage(frame, WM_COMMAND, kCmLogin, 0);
  plat::win::pump_waiting();
  ASSERT_EQ(ui_.pending(), 0u);

  // Configure > Faultlog, from the family's menu.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    for (int list : {IDC_FLC_ORIGIN, IDC_FLC_REPAIR}) {
      const std::vector<std::string> shown = d.shown_items(list);
      ASSERT_GT(shown.size(), 6u) << "an empty country list " << list;
      EXPECT_EQ(shown[6], "GB United Kingdom");
    }
    EXPECT_EQ(d.shown_items(IDC_FLC_PRODUCT), (std::vector<std::string>{f.type, f.product}))
        << "the phone type's products";
    d.choose(IDC_FLC_ORIGIN, 6);  // GB United Kingdom
    d.choose(IDC_FLC_REPAIR, 6);  // GB United Kingdom
    EXPECT_EQ(d.text(IDC_FLC_ORIGIN), "GB United Kingdom");
    EXPECT_EQ(d.text(IDC_FLC_REPAIR), "GB United Kingdom");
    EXPECT_EQ(d.checked(IDC_FLC_ACTIVE), 1u);
    EXPECT_TRUE(d.png(shot(std::string("config_") + f.name + ".png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, kCmConfigFaultLog));
  ASSERT_EQ(ui_.pending(), 0u);

  // F9: the phone's repair entry.
  bool entered = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    entered = true;
    EXPECT_EQ(d.text(IDC_FL_PRODUCT), f.product);
    EXPECT_TRUE(d.enabled(IDC_FL_MODULE)) << "the product is unknown";
    ASSERT_GT(d.count(IDC_FL_FAULT), 1);
    ASSERT_GT(d.count(IDC_FL_SYMPTOM), 1);
    d.choose(IDC_FL_SYMPTOM, 1);
    d.choose(IDC_FL_FAULT, 1);
    d.choose(IDC_FL_MODULE, 1);
    d.type(IDC_FL_TEXT1, "keypad replaced");
    d.type(IDC_FL_REPAIR_TIME, "20");
    EXPECT_TRUE(d.enabled(IDOK));
    // Nothing the technician reads is cut.
    for (int field : {IDC_FL_TECHNIQUE, IDC_FL_COUNTRY, IDC_FL_FIELD5, IDC_FL_PRODUCT, IDC_FL_SERIAL})
      EXPECT_TRUE(d.shows_whole_text(field)) << field << " cuts \"" << d.text(field) << "\"";
    EXPECT_TRUE(d.png(shot(std::string("repair_") + f.name + ".png")));
    ui_.on_dialog([](vtest::DialogDriver& q) { q.click(IDOK); });  // no customer details: accept
    d.click(IDOK);
  });
  plat::win::post_key(frame, VK_F9, false, false);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  EXPECT_TRUE(entered) << boxes();
  EXPECT_EQ(ui_.pending(), 0u) << boxes();
  EXPECT_TRUE(ui_.boxes().empty()) << boxes();

  const std::vector<CFaultLogEntry> full = full_log();
  ASSERT_EQ(full.size(), 1u) << boxes();
  EXPECT_EQ(field(full[0], 4), f.product);
  EXPECT_EQ(field(full[0], 7), f.module);
  EXPECT_EQ(field(full[0], 33), "keypad replaced");
  EXPECT_EQ(field(full[0], 34), "T01");
  EXPECT_EQ(field(full[0], 35), "001");
  EXPECT_EQ(field(full[0], 39), "GB000000GB");
}

// Configure > Buses... in the family's menu opens the bus table: there the
// technician puts the phone bus on COM1 in the place of the bus box, as the
// README says, and the table is stored.
TEST_P(RepairOnEveryFamily, TheBusTableIsReachedFromTheFamilysMenu) {
  const Family& f = GetParam();
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << boxes();
  if (f.phone_bus) {  // back to the new station's table
    WritePrivateProfileString("PORTS", "1", "6", ".\\ktx.ini");
    WritePrivateProfileString("PRIORITY", "0", "6,1,31", ".\\ktx.ini");
  }
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Buses");
    ASSERT_EQ(d.count(IDC_BUS_LIST), 1);
    EXPECT_EQ(d.item_text(IDC_BUS_LIST, 0), "COM1\tBus box\tUnit 31");
    d.choose(IDC_BUS_LIST, 0);
    d.click(IDC_BUS_REMOVE);
    d.choose(IDC_BUS_PORT, 0);
    d.choose(IDC_BUS_TYPE, 0);  // Phone bus
    ASSERT_EQ(d.shown_items(IDC_BUS_UNIT), (std::vector<std::string>{"Unit 31"}));
    d.choose(IDC_BUS_UNIT, 0);
    d.click(IDC_BUS_ADD);
    EXPECT_EQ(d.item_text(IDC_BUS_LIST, 0), "COM1\tPhone bus\tUnit 31");
    EXPECT_TRUE(d.png(shot(std::string("buses_") + f.name + ".png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, kCmConfigBuses)) << "no Buses... in the family's menu";
  EXPECT_EQ(ui_.pending(), 0u);
  char port[8] = {}, slot[16] = {};
  GetPrivateProfileString("PORTS", "1", "", port, sizeof port, ".\\ktx.ini");
  GetPrivateProfileString("PRIORITY", "0", "", slot, sizeof slot, ".\\ktx.ini");
  EXPECT_STREQ(port, "1");
  EXPECT_STREQ(slot, "1,1,31");
}

INSTANTIATE_TEST_SUITE_P(Families, RepairOnEveryFamily, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
