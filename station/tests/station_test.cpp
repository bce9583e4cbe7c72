// The settings files the build puts into a new station directory.
#include <app/validator.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <vtest/env.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The templates the build copies, separated by ','.
std::vector<std::string> template_files() {
  std::vector<std::string> out;
  std::stringstream list(VARDO_STATION_FILES);
  for (std::string f; std::getline(list, f, ',');) out.push_back(f);
  return out;
}

// A list as the fill script takes it.
std::string cmake_list(std::string text) {
  // CMake separates list items with ';', while the build hands the names over with ','.
  std::replace(text.begin(), text.end(), ',', ';');
  return text;
}

// Read in binary so that CR LF pairs arrive unchanged. A file that can't be opened gives an empty
// string, which callers have to check for themselves.
std::string template_text(const std::string& name) {
  std::ifstream in(std::string(VARDO_STATION_TEMPLATES) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fills a station directory as the build does.
int fill(const std::string& station) {
  // Each list argument is quoted as a whole, because a bare ';' would end the command in the
  // shell. The -D definitions stand before -P, as CMake needs them set before it runs the script.
  // Zero means the fill succeeded.
  std::string cmd = std::string("\"") + VARDO_CMAKE_COMMAND + "\" -DTEMPLATES=\"" +
                    VARDO_STATION_TEMPLATES + "\" -DSTATION=\"" + station + "\" \"-DFILES=" +
                    cmake_list(VARDO_STATION_FILES) + "\" \"-DDIRS=" + cmake_list(VARDO_STATION_DIRS) + "\" -P \"" +
                    VARDO_FILL_STATION + "\" > /dev/null";
  return std::system(cmd.c_str());
}

// A missing section or key reads as "None", so the tests use that word to check for absence; a key
// that really holds "None" looks the same. Values are cut at 255 characters.
std::string read(const char* section, const char* key, const char* file) {
  char out[256];
  GetPrivateProfileString(section, key, "None", out, sizeof out, file);
  return out;
}

// The profile calls return names end to end, each with its own NUL, and an empty name closes the
// list. "A\0BC\0\0" gives A, then steps 2 bytes to BC, then 3 bytes to the final NUL.
std::vector<std::string> split_list(const char* p) {
  std::vector<std::string> v;
  for (; *p; p += v.back().size() + 1) v.emplace_back(p);
  return v;
}

// Gives each test its own freshly filled station. The assertion in SetUp keeps a test body from
// running when the fill fails.
class StationFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fill(st.dir().path()), 0); }
  vtest::Station st;
};

TEST_F(StationFiles, EveryLineEndsInCrLf) {
  for (const std::string& f : template_files()) {
    std::string t = template_text(f);
    // Must come before the next check: on an empty text size() - 2 wraps to a huge position and
    // substr throws.
    ASSERT_FALSE(t.empty()) << f;
    EXPECT_EQ(t.substr(t.size() - 2), "\r\n") << f;
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i] == '\n') {
        EXPECT_TRUE(i > 0 && t[i - 1] == '\r') << f << " at " << i;
      }
    // The station's copy has to match the template byte for byte, so the line endings checked
    // above hold for it too.
    EXPECT_EQ(st.read(f), t) << f;
  }
}

// Types listed here expect a Products entry with the code appended, as in "RTA-5,0501234"; a type
// not listed, such as RTB-5, expects just its own name.
const std::map<std::string, std::string> kSimulatedProductCodes = {
    {"RTA-5", "0501234"}, {"RPA-3", "0510123"}, {"RPA-5", "0502345"}, {"RPA-8", "0502345"}, {"RPA-6", "0520123"}};

TEST_F(StationFiles, ProductSectionsOfTheFourFamilies) {
  char list[4096];
  GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, ".\\vardo.ini");
  std::map<std::string, std::vector<std::string>> by_prefix;
  // The null section name above asks for all section names. Those without both library keys, such
  // as CONFIGURATION, are not product sections and are passed over.
  for (const auto& s : split_list(list)) {
    std::string ui = read(s.c_str(), "UserInterface", ".\\vardo.ini");
    std::string fn = read(s.c_str(), "Functionality", ".\\vardo.ini");
    if (ui == "None" || fn == "None") continue;
    EXPECT_EQ(ui, fn) << s;
    EXPECT_LE(ui.size(), 79u);
    EXPECT_LE(s.size(), 15u) << "a phone type is at most 15 characters";
    // The type's name, and for the types of the simulated phones the product
    // code that phone gives, under which its repairs are logged.
    const auto code = kSimulatedProductCodes.find(s);
    EXPECT_EQ(read(s.c_str(), "Products", ".\\vardo.ini"),
              code == kSimulatedProductCodes.end() ? s : s + "," + code->second);
    // Sections are collected in file order, so the comparisons below check the order of the types
    // as well as the set.
    by_prefix[fn].push_back(s);
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(by_prefix["KP31X"], (V{"RTA-5", "RTB-5", "RTC-5", "RTD-2"}));
  EXPECT_EQ(by_prefix["RPAB34"], (V{"RPA-3", "RPA-3S", "RPB-3", "RPA-4", "RPB-4"}));
  EXPECT_EQ(by_prefix["RP258"], (V{"RPA-2", "RPB-2", "RPA-2XN", "RPB-2XN", "RPB-2EA", "RPA-5",
                                   "RPB-5", "RPA-8", "RPB-8"}));
  EXPECT_EQ(by_prefix["RPAB67"], (V{"RPA-6", "RPB-6", "RPA-7", "RPB-7"}));
  // The lookups above insert an empty list for a prefix that is absent, so this count can't show a
  // lost family; that fails at its own line. What it catches is a fifth prefix.
  EXPECT_EQ(by_prefix.size(), 4u);
}

TEST_F(StationFiles, MainProgramSettings) {
  struct Case {
    const char *section, *key, *want;
  } cases[] = {
      {"CONFIGURATION", "Language", "EN"},     {"CONFIGURATION", "RescanState", "1"},
      {"CONFIGURATION", "RescanPeriod", "10"}, {"CONFIGURATION", "PSN_in_Hex", "False"},
      {"FAULTLOG", "StationID", "001"},        {"FAULTLOG", "RepairTechnique", "CR"},
      {"FAULTLOG", "ServiceCentre", "000000"}, {"Z2BUS", "Port", "1"},
      {"Z2BUS", "KWX6", "0"},                  {"MODULEINFO", "Module1", "None"},
      {"SIMULATION", "x", "None"},
  };
  // The rows that want "None" are met by an absent key too.
  for (const auto& c : cases) EXPECT_EQ(read(c.section, c.key, ".\\vardo.ini"), c.want) << c.key;
  // No simulation: the section is absent.
  char list[4096];
  // Reading one key can't prove that a section is absent, since it might hold other keys, so the
  // section names themselves are searched.
  GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, ".\\vardo.ini");
  for (const auto& s : split_list(list)) EXPECT_FALSE(plat::path::same_name(s, "SIMULATION"));
  // Every working directory ends in '\' and exists.
  for (const char* key : {"Images", "Logs", "FaultLog", "Validation", "Failed", "IDData"}) {
    std::string dir = read("DIRECTORIES", key, ".\\vardo.ini");
    ASSERT_FALSE(dir.empty());
    // An absent key gives "None", which passes the assertion above and is caught here. The
    // separator matters because file names are appended straight to these settings.
    EXPECT_EQ(dir.back(), '\\') << key;
    EXPECT_TRUE(plat::path::is_directory(dir)) << dir;
  }
}

TEST_F(StationFiles, OneBusBoxOnCom1) {
  EXPECT_EQ(GetPrivateProfileInt("PORTS", "1", 0, ".\\ktx.ini"), 6u);
  // The default is 0 as well, so a port without an entry passes like one set to 0.
  for (const char* port : {"2", "3", "4"}) EXPECT_EQ(GetPrivateProfileInt("PORTS", port, 0, ".\\ktx.ini"), 0u);
  EXPECT_EQ(read("PRIORITY", "0", ".\\ktx.ini"), "6,1,31");
  EXPECT_EQ(read("PRIORITY", "1", ".\\ktx.ini"), "None");
  // The function returns an unsigned value, so the default of -1 comes back as the largest UINT.
  // Getting it shows that the key holds no value yet.
  EXPECT_EQ(GetPrivateProfileInt("PRIORITY", "ProductFound", -1, ".\\ktx.ini"), UINT(-1));
}

TEST_F(StationFiles, PcPortsAndCountry) {
  struct Case {
    int port;
    unsigned base, irq;
  } cases[] = {{1, 0x3F8, 4}, {2, 0x2F8, 3}, {3, 0x3E8, 4}, {4, 0x2E8, 3}};
  for (const auto& c : cases) {
    std::string key = "COM" + std::to_string(c.port);
    unsigned base = 0;
    // The base is stored as hexadecimal text: "3F8" becomes 0x3F8. An absent key reads as "None",
    // from which %X converts nothing, so the assertion stops the test.
    ASSERT_EQ(std::sscanf(read("386Enh", (key + "Base").c_str(), "SYSTEM.INI").c_str(), "%X", &base), 1);
    EXPECT_EQ(base, c.base) << key;
    EXPECT_EQ(GetPrivateProfileInt("386Enh", (key + "Irq").c_str(), 0, "SYSTEM.INI"), c.irq) << key;
  }
  EXPECT_EQ(read("386Enh", "COM1Line", "SYSTEM.INI"), "sim:busbox,model=kp31x");
  EXPECT_EQ(GetProfileInt("intl", "iCountry", 0), 44u);
}

// A new station can log in and fill in a fault-log entry: an operator, and
// the codes of every kind, for every family's phones.
TEST_F(StationFiles, AnExampleValidationSetEveryListReads) {
  const std::string dir = read("DIRECTORIES", "Validation", ".\\vardo.ini");
  C_ValidatorFile v;
  ASSERT_TRUE(v.ReadValidationFile(dir + "op_id.val", "Operator_ID_File_Format_"));
  const ValidationCode* op = v.Head(C_ValidatorFile::OPERATOR_ID);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->code, "T01");
  EXPECT_EQ(op->description, "Example Technician");
  // The example set holds exactly one operator.
  EXPECT_EQ(op->next, nullptr);

  ASSERT_TRUE(v.ReadValidationFile(dir + "faultEN.val", "Fault_Symptom_File_Format_"));
  // Each code fits its field of the fault-log record.
  const struct {
    C_ValidatorFile::List list;
    std::size_t width;
  } kinds[] = {{C_ValidatorFile::SYMPTOM_CODE, 4}, {C_ValidatorFile::FAULT_CODE, 3},
               {C_ValidatorFile::TECHNIQUE_CODE, 2}};
  for (const auto& k : kinds) {
    // Without this an empty list would skip the loop below and pass unnoticed.
    ASSERT_NE(v.Head(k.list), nullptr) << k.list;
    for (const ValidationCode* c = v.Head(k.list); c; c = c->next.get()) {
      EXPECT_LE(c->code.size(), k.width) << c->code;
      EXPECT_FALSE(c->description.empty()) << c->code;
    }
  }
  // The repair technique the station starts with is one of them.
  bool technique = false;
  // One match anywhere in the list is enough, so the results are ORed together.
  for (const ValidationCode* c = v.Head(C_ValidatorFile::TECHNIQUE_CODE); c; c = c->next.get())
    technique |= c->code == read("FAULTLOG", "RepairTechnique", ".\\vardo.ini");
  EXPECT_TRUE(technique);

  // Module codes for the user-interface library of every product section.
  char list[4096];
  GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, ".\\vardo.ini");
  for (const auto& s : split_list(list)) {
    const std::string ui = read(s.c_str(), "UserInterface", ".\\vardo.ini");
    if (ui == "None") continue;
    // Emptied for each section so that codes read for an earlier one can't stand in for this
    // one's. Sections that share a library read the same file again.
    v.ClearModuleCodes();
    // The file name is the library prefix plus the language: KP31X gives KP31XEN.val.
    EXPECT_TRUE(v.ReadValidationFile(dir + ui + "EN.val", "Module_Code_File_Format_")) << s;
    ASSERT_NE(v.Head(C_ValidatorFile::MODULE_CODE), nullptr) << s;
    for (const ValidationCode* c = v.Head(C_ValidatorFile::MODULE_CODE); c; c = c->next.get())
      EXPECT_LE(c->code.size(), 10u) << c->code;
  }
}

// Doesn't use the fixture, because the station's own files must be there before the first fill.
// Their names differ from the templates in case only, so the fill has to recognise them regardless
// of case.
TEST(StationFill, KeepsWhatTheStationHas) {
  vtest::Station st;
  st.write("VARDO.INI", "[CONFIGURATION]\r\nLanguage=DE\r\n");
  st.write("windows/System.Ini", "[386Enh]\r\nCOM1Base=2F8\r\n");
  const std::string own_operators = "Operator_ID_File_Format_Version=\"1.00\"\r\nOPERATOR_ID=\"A1\",\"Own\"\r\n";
  st.write("Validation/OP_ID.VAL", own_operators);
  ASSERT_EQ(fill(st.dir().path()), 0);
  EXPECT_EQ(st.read("Validation/OP_ID.VAL"), own_operators);
  // A single name in the listing shows that no lower-case op_id.val was put beside the station's
  // own file.
  EXPECT_EQ(plat::path::list("validation\\op_id.*"), (std::vector<std::string>{"OP_ID.VAL"}));
  // The files the station lacks are still written beside its own.
  EXPECT_EQ(st.read("Validation/faultEN.val"), template_text("validation/faultEN.val"));
  EXPECT_EQ(st.read("VARDO.INI"), "[CONFIGURATION]\r\nLanguage=DE\r\n");
  EXPECT_EQ(st.read("windows/System.Ini"), "[386Enh]\r\nCOM1Base=2F8\r\n");
  // VARDO.INI is the station's own and ktx.ini came from the fill; a second vardo.ini in other
  // case would show up here.
  EXPECT_EQ(plat::path::list("*.ini"), (std::vector<std::string>{"VARDO.INI", "ktx.ini"}));
  EXPECT_EQ(plat::path::list("windows\\*.ini"), (std::vector<std::string>{"System.Ini", "win.ini"}));

  // A setting changed after the first fill survives the next.
  ASSERT_TRUE(WritePrivateProfileString("PRIORITY", "ProductFound", "0", ".\\ktx.ini"));
  // Taken after the setting was written, so the comparison below is with the changed file and not
  // with the template.
  std::string changed = st.read("ktx.ini");
  ASSERT_EQ(fill(st.dir().path()), 0);
  EXPECT_EQ(st.read("ktx.ini"), changed);
}

}  // namespace
