// vardo.ini as the station reads and writes it.
#include <app/configuration.h>
#include <app/settings.h>

#include <gtest/gtest.h>
#include <plat/profile.h>
#include <vtest/env.h>
#include <vtest/ui.h>

#include <vtest/file_size_limit.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // Replaces the whole file, so each row of a table starts without the keys of the row before.
  void Ini(const std::string& text) { station_.write("vardo.ini", text); }
  // Reads the raw text past C_StationSettings, so the tests of the writers do not depend on the
  // readers. "<missing>" sets an absent key apart from an empty value.
  std::string Value(const char* section, const char* key) {
    char out[128];
    GetPrivateProfileString(section, key, "<missing>", out, sizeof out, ".\\vardo.ini");
    return out;
  }
  vtest::Station station_;
  // Declared after station_, so the station is set up before the settings are built and is still
  // there when they are destroyed.
  C_StationSettings settings_;
};

struct PeriodRow {
  const char* file;  // the [CONFIGURATION] line, "" for none
  int expected;
};

class RescanPeriodRead : public SettingsTest, public ::testing::WithParamInterface<PeriodRow> {};

TEST_P(RescanPeriodRead, ReadsWithinItsBounds) {
  Ini(std::string("[CONFIGURATION]\n") + GetParam().file + "\n");
  EXPECT_EQ(settings_.ReadRescanPeriod(), GetParam().expected);
}

// A value outside 5 to 9999 is replaced by the default and not moved to the nearest bound: 4 reads
// as 10, and so does 10000. Leading blanks and trailing text are ignored, so " 12x" gives 12.
INSTANTIATE_TEST_SUITE_P(Table, RescanPeriodRead,
                         ::testing::Values(PeriodRow{"", 10}, PeriodRow{"RescanPeriod=3", 10},
                                           PeriodRow{"RescanPeriod=-1", 10}, PeriodRow{"RescanPeriod=10000", 10},
                                           PeriodRow{"RescanPeriod=9999", 9999}, PeriodRow{"RescanPeriod=5", 5},
                                           PeriodRow{"RescanPeriod=4", 10}, PeriodRow{"RescanPeriod= 12x", 12}));

// The writer moves a value to the nearest bound, unlike the reader, which falls back to 10. So 3
// is stored as 5 and 10000 as 9999, and a value written here always reads back as stored.
TEST_F(SettingsTest, RescanPeriodIsWrittenWithinItsBounds) {
  Ini("[CONFIGURATION]\n");
  const std::vector<std::pair<int, std::string>> rows = {{3, "5"}, {-1, "5"}, {10000, "9999"}, {20, "20"}, {5, "5"},
                                                         {4, "5"}, {6, "6"}, {9999, "9999"}};
  for (const auto& [seconds, stored] : rows) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(settings_.WriteRescanPeriod(seconds), 0);
    EXPECT_EQ(Value("CONFIGURATION", "RescanPeriod"), stored);
  }
}

TEST_F(SettingsTest, RescanStateIsOffOnlyForZero) {
  // Words are not understood: "no" and "None" leave the rescan on, as a missing key does. Only the
  // number 0 turns it off.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"", true}, {"RescanState=0", false}, {"RescanState=no", true}, {"RescanState=1", true}, {"RescanState=None", true}};
  for (const auto& [line, on] : rows) {
    SCOPED_TRACE(line);
    Ini("[CONFIGURATION]\n" + line + "\n");
    EXPECT_EQ(settings_.ReadRescanState(), on);
  }
  EXPECT_EQ(settings_.WriteRescanState(false), 0);
  EXPECT_EQ(Value("CONFIGURATION", "RescanState"), "0");
  EXPECT_EQ(settings_.WriteRescanState(true), 0);
  EXPECT_EQ(Value("CONFIGURATION", "RescanState"), "1");
}

TEST_F(SettingsTest, LanguageIsTwoLettersOrEnglish) {
  // The first two characters must both be letters, or the code becomes "EN". Longer words are cut,
  // so "FRENCH" gives "FR", and the case is kept as written. The check also keeps dots and slashes
  // out of the file names that are built from the code.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"", "EN"},          {"Language=fr", "fr"}, {"Language=FRENCH", "FR"}, {"Language=E", "EN"},
      {"Language=1x", "EN"}, {"Language=..", "EN"}, {"Language=./", "EN"}};
  for (const auto& [line, code] : rows) {
    SCOPED_TRACE(line);
    Ini("[CONFIGURATION]\n" + line + "\n");
    // Two letters and the terminator, which is all the reader may fill.
    char out[3];
    // The fallback to English also answers kFound, so the result does not tell a caller whether
    // the key was there.
    EXPECT_EQ(settings_.ReadLanguage(out), kFound);
    EXPECT_EQ(std::string(out), code);
  }
  // The other writers answer 0 on success, so their results and this one cannot be tested or
  // combined in the same way.
  EXPECT_EQ(settings_.WriteLanguage("SV"), 1) << "the language writer answers 1 on success";
  EXPECT_EQ(Value("CONFIGURATION", "Language"), "SV");
}

TEST_F(SettingsTest, PsnInHexReadsTrueFalseAndOneZero) {
  // Reading takes the words in either case and the digits 1 and 0, and anything else, such as
  // "yes", counts as false. Writing uses only "True" and "False".
  const std::vector<std::pair<std::string, bool>> rows = {
      {"", false},  {"PSN_in_Hex=True", true}, {"PSN_in_Hex=true", true}, {"PSN_in_Hex=1", true},
      {"PSN_in_Hex=0", false}, {"PSN_in_Hex=False", false}, {"PSN_in_Hex=yes", false}};
  for (const auto& [line, hex] : rows) {
    SCOPED_TRACE(line);
    Ini("[CONFIGURATION]\n" + line + "\n");
    EXPECT_EQ(settings_.IsPsnInHex(), hex);
  }
  settings_.WritePsnInHex(true);
  EXPECT_EQ(Value("CONFIGURATION", "PSN_in_Hex"), "True");
  settings_.WritePsnInHex(false);
  EXPECT_EQ(Value("CONFIGURATION", "PSN_in_Hex"), "False");
}

TEST_F(SettingsTest, FlagCodecLooksAtTheFirstLetter) {
  Ini("[S]\na=True\nb=f\nc=yes\nd=\n");
  // The default 7 is a value that no flag text can give, so getting it back proves that the
  // default was used. That happens for an unknown word, for an empty value and for a missing key.
  EXPECT_EQ(settings_.ReadFlag("S", "a", 7), 1);
  EXPECT_EQ(settings_.ReadFlag("S", "b", 7), 0);
  EXPECT_EQ(settings_.ReadFlag("S", "c", 7), 7);
  EXPECT_EQ(settings_.ReadFlag("S", "d", 7), 7);
  EXPECT_EQ(settings_.ReadFlag("S", "missing", 7), 7);
  settings_.WriteFlag("S", "e", 1);
  // The writer does not treat every nonzero number as true: 1 is stored as "True", but 5 is stored
  // as "False".
  settings_.WriteFlag("S", "f", 5);
  EXPECT_EQ(Value("S", "e"), "True");
  EXPECT_EQ(Value("S", "f"), "False");
}

TEST_F(SettingsTest, SimulationNeedsOnlyTheSection) {
  // The section may be empty, and its name matches in either case, but it must match in full:
  // "[SIMULATIONS]" does not switch the simulation on.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"[CONFIGURATION]\n", false}, {"[SIMULATION]\n", true}, {"[simulation]\nx=1\n", true}, {"[SIMULATIONS]\n", false}};
  for (const auto& [text, on] : rows) {
    SCOPED_TRACE(text);
    Ini(text);
    EXPECT_EQ(settings_.IsSimulation(), on);
  }
}

TEST_F(SettingsTest, MissingFileIsReportedAndReadsDefaults) {
  EXPECT_FALSE(settings_.IniFileExists());
  EXPECT_EQ(settings_.ReadRescanPeriod(), 10);
  EXPECT_TRUE(settings_.ReadRescanState());
  Ini("");
  EXPECT_TRUE(settings_.IniFileExists());
}

TEST_F(SettingsTest, DirectoriesEndInABackslash) {
  // A missing key and an empty one differ: without a key the result is the current directory,
  // while "Logs=" gives a lone backslash, because the backslash is added to whatever text was
  // found.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"", ".\\"}, {"Logs=C:\\LOGS", "C:\\LOGS\\"}, {"Logs=", "\\"}, {"Logs=.\\logs\\", ".\\logs\\"}};
  for (const auto& [line, dir] : rows) {
    SCOPED_TRACE(line);
    Ini("[DIRECTORIES]\n" + line + "\n");
    char out[81];
    settings_.ReadDirectory("Logs", out, sizeof out);
    EXPECT_EQ(std::string(out), dir);
  }
}

TEST_F(SettingsTest, LongestDirectoryKeepsItsBackslash) {
  // 79 characters and the added backslash make 80, the most that fits an 81-character buffer with
  // its terminator. If the text could fill the buffer first, there would be no room for the
  // backslash and later file names would run into the directory.
  const std::string dir(79, 'd');
  Ini("[DIRECTORIES]\nFailed=" + dir + "\n");
  C_Configuration configuration;
  EXPECT_EQ(std::string(configuration.GetFailedDir()), dir + "\\");
}

TEST_F(SettingsTest, ProductsStopAtTheFirstMissingKey) {
  struct Row {
    std::string section;
    std::vector<std::string> names;
  };
  // The keys are read in the order Products, Products1, Products2 and so on. Without the plain
  // Products key nothing is read, and in the second row the gap at Products2 hides Products3. The
  // value "None" ends the list as a gap does. Empty names between commas are skipped, and names
  // are cut to 8 characters.
  const std::vector<Row> rows = {
      {"Products1=A\n", {}},
      {"Products=A,B\nProducts1=C\nProducts3=D\n", {"A", "B", "C"}},
      {"Products=ABCDEFGHIJ\n", {"ABCDEFGH"}},
      {"Products=A\nProducts1=None\nProducts2=B\n", {"A"}},
      {"Products=A,,B\n", {"A", "B"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.section);
    Ini("[T]\n" + row.section + "[A]\nSystemType=GSM900X12\n");
    // Starts at a value that no list can have, so an empty list must set the count to 0 as well.
    int count = -1;
    auto list = settings_.ReadProducts("T", &count);
    std::vector<std::string> names;
    // Each node owns the next one and list owns the first, so these plain pointers are valid only
    // while list lives.
    for (ProductNode* p = list.get(); p; p = p->next.get()) names.push_back(p->name);
    EXPECT_EQ(names, row.names);
    EXPECT_EQ(count, static_cast<int>(row.names.size()));
    // Only product A has a section with a SystemType here, so any product after it gets the text
    // "None".
    if (list && std::string(list->name) == "A") {
      EXPECT_STREQ(list->system_type, "GSM900X1") << "at most 8 characters";
      if (list->next) {
        EXPECT_STREQ(list->next->system_type, "None");
      }
    }
  }
}

TEST_F(SettingsTest, ProductLibraryPrefixes) {
  Ini("[P]\nUserInterface=KP31X\nFunctionality=None\n");
  char out[80];
  EXPECT_EQ(settings_.ReadUserInterface("P", out, sizeof out), kFound);
  EXPECT_STREQ(out, "KP31X");
  // The value "None" and a section that does not exist give the same answer, so callers need only
  // one test for a product without a library.
  EXPECT_EQ(settings_.ReadFunctionality("P", out, sizeof out), kMissing);
  EXPECT_EQ(settings_.ReadFunctionality("Q", out, sizeof out), kMissing);
}

// "12" is the default and is stored by having no key. Writing it to ONLY empties that section,
// which then goes as well, while BOTH stays because UserInterface is left in it. Reading
// afterwards still answers kFound with "12".
TEST_F(SettingsTest, WarrantyPeriodDefaultDeletesTheKeyAndTheEmptiedSection) {
  Ini("[ONLY]\nWarrantyPeriod=24\n[BOTH]\nWarrantyPeriod=24\nUserInterface=X\n");
  EXPECT_EQ(settings_.WriteWarrantyPeriod("ONLY", "12"), 0);
  EXPECT_EQ(settings_.WriteWarrantyPeriod("BOTH", "12"), 0);
  const std::string file = station_.read("vardo.ini");
  EXPECT_EQ(file.find("[ONLY]"), std::string::npos) << file;
  EXPECT_NE(file.find("[BOTH]"), std::string::npos) << file;
  EXPECT_EQ(Value("BOTH", "WarrantyPeriod"), "<missing>");
  char out[16];
  EXPECT_EQ(settings_.ReadWarrantyPeriod("BOTH", out, sizeof out), kFound);
  EXPECT_STREQ(out, "12");
  EXPECT_EQ(settings_.WriteWarrantyPeriod("BOTH", "18"), 0);
  EXPECT_EQ(settings_.ReadWarrantyPeriod("BOTH", out, sizeof out), kFound);
  EXPECT_STREQ(out, "18");
  // An empty or null section name is answered with kMissing, and the default period is not
  // supplied for it.
  EXPECT_EQ(settings_.ReadWarrantyPeriod("", out, sizeof out), kMissing);
  EXPECT_EQ(settings_.ReadWarrantyPeriod(nullptr, out, sizeof out), kMissing);
  // "None" is the way to say that a product has no warranty period. It is not the same as a
  // missing key, which means 12.
  Ini("[P]\nWarrantyPeriod=None\n");
  EXPECT_EQ(settings_.ReadWarrantyPeriod("P", out, sizeof out), kMissing);
}

// 60 is the default here and follows the same rule as the warranty period: it is not stored, and
// the section that held only this key disappears. The read that follows gives "60" although [P] no
// longer exists.
TEST_F(SettingsTest, MaxTimeToRepairSixtyDeletesTheKey) {
  Ini("[P]\nMaxTimeToRepair=90\n");
  char out[16];
  EXPECT_EQ(settings_.ReadMaxTimeToRepair("P", out, sizeof out), kFound);
  EXPECT_STREQ(out, "90");
  EXPECT_EQ(settings_.WriteMaxTimeToRepair("P", "60"), 0);
  EXPECT_EQ(station_.read("vardo.ini").find("[P]"), std::string::npos);
  EXPECT_EQ(settings_.ReadMaxTimeToRepair("P", out, sizeof out), kFound);
  EXPECT_STREQ(out, "60");
  EXPECT_EQ(settings_.ReadMaxTimeToRepair(nullptr, out, sizeof out), kMissing);
}

TEST_F(SettingsTest, Z2BusPortIsOneToFour) {
  // Anything outside 1 to 4 reads as port 1, whether it is too low, too high or negative.
  const std::vector<std::pair<std::string, int>> rows = {
      {"", 1}, {"Port=0", 1}, {"Port=5", 1}, {"Port=-1", 1}, {"Port=3", 3}, {"Port=4", 4}};
  for (const auto& [line, port] : rows) {
    SCOPED_TRACE(line);
    Ini("[Z2BUS]\n" + line + "\n");
    EXPECT_EQ(settings_.ReadZ2BusPort(), port);
  }
  Ini("[Z2BUS]\nPort=2\n");
  EXPECT_EQ(settings_.ReadKwx6(), 0) << "no KWX6 key";
  // A port out of range is refused with 1 and not moved to a bound as the rescan period is. The
  // file keeps its old port 2, which the read after the two refusals shows.
  EXPECT_EQ(settings_.WriteZ2BusPort(5), 1);
  EXPECT_EQ(settings_.WriteZ2BusPort(0), 1);
  EXPECT_EQ(settings_.ReadZ2BusPort(), 2);
  EXPECT_EQ(settings_.WriteZ2BusPort(4), 0);
  EXPECT_EQ(settings_.ReadZ2BusPort(), 4);
  EXPECT_EQ(settings_.WriteKwx6(true), 0);
  EXPECT_EQ(settings_.ReadKwx6(), 1);
  EXPECT_EQ(Value("Z2BUS", "KWX6"), "1");
}

TEST_F(SettingsTest, ComPortsOfSystemIni) {
  // Bases are read as hexadecimal, so 2E8 means 0x2E8. COM3Base=0 is a valid entry and is kept,
  // while COM4 and COM1 have no base entry and get their defaults. COM1 has only its interrupt
  // set, which shows that base and interrupt fall back separately.
  station_.write("windows/system.ini", "[386Enh]\nCOM2Base=2E8\nCOM3Base=0\nCOM1Irq=7\n");
  EXPECT_EQ(settings_.ReadComBase(2), 0x2E8);
  EXPECT_EQ(settings_.ReadComBase(3), 0);
  EXPECT_EQ(settings_.ReadComBase(4), 0x2E8);
  EXPECT_EQ(settings_.ReadComBase(1), 0x3F8);
  // Port 5 does not exist and reads as 0, for the base and for the interrupt alike.
  EXPECT_EQ(settings_.ReadComBase(5), 0);
  EXPECT_EQ(settings_.ReadComIrq(2), 3);
  EXPECT_EQ(settings_.ReadComIrq(1), 7);
  EXPECT_EQ(settings_.ReadComIrq(5), 0);
}

// The station reads the ports as the machine does: an unusable value gives
// the port's default (and is said once), a port switched off has irq 0.
TEST_F(SettingsTest, ComPortsReadAsTheMachineReadsThem) {
  struct Row {
    std::string lines;
    WORD base;
    BYTE irq;
    std::size_t boxes;
  };
  // Text that is no hexadecimal number, or is too large for a WORD like FFFFF, gives the default
  // and one box. A trailing letter after good digits, as in 3F8h, is accepted without a box.
  // Irq=-1 is the port switched off, so it gives 0 and no box. The last row has two bad keys and
  // so two boxes.
  const std::vector<Row> rows = {
      {"COM1Base=ZZZ\n", 0x3F8, 4, 1},   {"COM1Base=FFFFF\n", 0x3F8, 4, 1}, {"COM1Base=3F8h\n", 0x3F8, 4, 0},
      {"COM1Irq=-1\n", 0x3F8, 0, 0},     {"COM1Irq=x\nCOM1Base=y\n", 0x3F8, 4, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines);
    vtest::Ui ui;
    // One answer is queued for each expected box.
    for (std::size_t i = 0; i < row.boxes; ++i) ui.answer_box(IDOK);
    station_.write("windows/system.ini", "[386Enh]\n" + row.lines);
    EXPECT_EQ(settings_.ReadComBase(1), row.base);
    EXPECT_EQ(settings_.ReadComIrq(1), row.irq);
    // The base is read a second time so that a repeated message would show up in the count of
    // boxes below.
    EXPECT_EQ(settings_.ReadComBase(1), row.base);
    EXPECT_EQ(ui.boxes().size(), row.boxes);
  }
}

TEST_F(SettingsTest, GpibEntries) {
  struct Row {
    std::string line;
    int result, a, b, c;
  };
  // An entry holds up to three numbers, and the ones left out become -1, 0 and -1. "GPIB01=" is
  // still found, with a first number of -1, while "None" counts as no entry. The key matches in
  // either case.
  const std::vector<Row> rows = {
      {"", kMissing, -1, 0, -1},        {"GPIB01=None", kMissing, -1, 0, -1}, {"GPIB01=", kFound, -1, 0, -1},
      {"gpib01=7", kFound, 7, 0, -1},   {"GPIB01=7,1,8", kFound, 7, 1, 8},    {"GPIB01=7,2", kFound, 7, 2, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Ini("[GPIB]\n" + row.line + "\n");
    // 99 is not a result of any row, so the checks prove that all three outputs are set even when
    // the entry is missing.
    int a = 99, b = 99, c = 99;
    EXPECT_EQ(settings_.ReadGpibEntry(1, &a, &b, &c), row.result);
    EXPECT_EQ(a, row.a);
    EXPECT_EQ(b, row.b);
    EXPECT_EQ(c, row.c);
  }
  // GPIB09 is not one of the entries written below, so its absence shows that clearing removes the
  // old entries and does not wait for them to be overwritten.
  Ini("[GPIB]\nGPIB09=1\n");
  EXPECT_EQ(settings_.ClearGpib(), 0);
  EXPECT_EQ(Value("GPIB", "GPIB09"), "<missing>");
  // The writer leaves out numbers that the reader would supply: 7, 0, -1 becomes "7", and -1, 0,
  // -1 becomes an empty value. Both read back as the same three numbers.
  settings_.WriteGpibEntry(1, 7, 0, -1);
  settings_.WriteGpibEntry(2, 7, 1, 8);
  settings_.WriteGpibEntry(3, -1, 0, -1);
  EXPECT_EQ(Value("GPIB", "GPIB01"), "7");
  EXPECT_EQ(Value("GPIB", "GPIB02"), "7,1,8");
  EXPECT_EQ(Value("GPIB", "GPIB03"), "");
}

// Each group goes to vardo.ini in one write: the whole new file, or on a write
// that cannot finish the old one byte for byte and no temporary beside it.
struct GroupRow {
  const char* name;
  // Writes the group, from a configuration whose texts are longer than the file's.
  std::function<int(C_StationSettings&, C_Configuration&)> write;
  // The exact bytes of the file after a good write, so the order of keys and the untouched groups
  // are checked too.
  std::string after;
};

// The file has the neighbouring groups as well as the one being written, so a write that disturbs
// another group is caught. The old bus entries 04 and 05 must be gone after the Gpib row.
const char kGroupsIni[] =
    "[CONFIGURATION]\r\nLanguage=EN\r\n"
    "[DIRECTORIES]\r\nImages=.\\img\\\r\nLogs=.\\logs\\\r\n"
    "[FAULTLOG]\r\nStationID=ABC\r\nAutoPrompt=True\r\n"
    "[GPIB]\r\ngpib04=1\r\ngpib05=2,6,3\r\n";

// A configuration whose texts are longer than the file's.
void Longer(C_Configuration& c) {
  c.SetImagesDir(".\\images of the station\\");
  c.SetLogsDir(".\\logs of the station\\");
  c.SetFaultLogDir(".\\fault logs\\");
  c.SetValidationDir(".\\validation\\");
  c.SetFailedDir(".\\failed\\");
  c.SetIdDataDir(".\\id data\\");
  c.SetStationId("XYZ");
  c.SetCountryOfRepair("GB");
  c.SetCountryOfOrigin("FI");
  c.SetRepairTechnique("CR");
  c.SetServiceCentre("123456");
  c.SetFaultLogActive(true);
  c.SetAutoPrompt(false);
  c.SetManualEntry(true);
}

class GroupWrites : public SettingsTest, public ::testing::WithParamInterface<GroupRow> {};

TEST_P(GroupWrites, WholeFileOrNothing) {
  Ini(kGroupsIni);
  // The names in the directory are taken before any write, so that a leftover temporary file would
  // show as a difference at the end.
  const std::vector<std::string> before = station_.dir().names();
  C_Configuration longer;
  Longer(longer);
  EXPECT_EQ(GetParam().write(settings_, longer), 0);
  EXPECT_EQ(station_.read("vardo.ini"), GetParam().after);
  // The first write changed the file, so the old contents are put back before the failing one.
  Ini(kGroupsIni);
  {
    // The new file is longer: a group written a key at a time would get its
    // first keys in and then stop.
    ASSERT_GT(GetParam().after.size(), sizeof kGroupsIni - 1);
    // The limit is the size of the old file, without the terminator that sizeof counts. The old
    // contents would still fit, but every new file is longer and cannot be finished. The block
    // lifts the limit before the checks.
    FileSizeLimit full_disk(sizeof kGroupsIni - 1);
    EXPECT_EQ(GetParam().write(settings_, longer), 1);
  }
  EXPECT_EQ(station_.read("vardo.ini"), kGroupsIni);
  EXPECT_EQ(station_.dir().names(), before);
}

// Keys already in the file keep their place and only their values change, and new keys are added
// at the end of the group. So AutoPrompt stays second in FAULTLOG, ahead of the countries. The
// Gpib row clears its section first, so that section is made anew at the end of the file, after a
// blank line.
INSTANTIATE_TEST_SUITE_P(
    Groups, GroupWrites,
    ::testing::Values(
        GroupRow{"Directories", [](C_StationSettings& s, C_Configuration& c) { return s.WriteDirectories(c); },
                 "[CONFIGURATION]\r\nLanguage=EN\r\n"
                 "[DIRECTORIES]\r\nImages=.\\images of the station\\\r\nLogs=.\\logs of the station\\\r\n"
                 "FaultLog=.\\fault logs\\\r\nValidation=.\\validation\\\r\nFailed=.\\failed\\\r\n"
                 "IDData=.\\id data\\\r\n"
                 "[FAULTLOG]\r\nStationID=ABC\r\nAutoPrompt=True\r\n"
                 "[GPIB]\r\ngpib04=1\r\ngpib05=2,6,3\r\n"},
        GroupRow{"FaultLog", [](C_StationSettings& s, C_Configuration& c) { return s.WriteFaultLogGroup(c); },
                 "[CONFIGURATION]\r\nLanguage=EN\r\n"
                 "[DIRECTORIES]\r\nImages=.\\img\\\r\nLogs=.\\logs\\\r\n"
                 "[FAULTLOG]\r\nStationID=XYZ\r\nAutoPrompt=True\r\nCountryOfRepair=GB\r\nCountryOfOrigin=FI\r\n"
                 "RepairTechnique=CR\r\nServiceCentre=123456\r\nFaultLogActive=False\r\nManualEntry=False\r\n"
                 "[GPIB]\r\ngpib04=1\r\ngpib05=2,6,3\r\n"},
        GroupRow{"Gpib",
                 [](C_StationSettings& s, C_Configuration&) {
                   // From here the clear and the three entries are gathered, and CommitWrites puts
                   // them into the file as one write. Without it each call would be a write of its
                   // own, and a full disk could leave the old entries cleared and the new ones
                   // missing.
                   s.StartWrites();
                   int failed = s.ClearGpib();
                   failed |= s.WriteGpibEntry(1, 7, 0, -1);
                   failed |= s.WriteGpibEntry(2, 7, 1, 8);
                   failed |= s.WriteGpibEntry(12, 3, 14, 9);
                   // The plain | calls CommitWrites even when an earlier step failed, where ||
                   // would skip it and leave the gathered writes open.
                   return failed | s.CommitWrites();
                 },
                 "[CONFIGURATION]\r\nLanguage=EN\r\n"
                 "[DIRECTORIES]\r\nImages=.\\img\\\r\nLogs=.\\logs\\\r\n"
                 "[FAULTLOG]\r\nStationID=ABC\r\nAutoPrompt=True\r\n"
                 "\r\n[GPIB]\r\ngpib01=7\r\ngpib02=7,1,8\r\ngpib12=3,14,9\r\n"}),
    [](const auto& i) { return std::string(i.param.name); });

// An empty value answers kMissing just as a missing key does, so a caller counting up from 1 stops
// at Module2 either way.
TEST_F(SettingsTest, ModuleInfoEndsAtAnEmptyValue) {
  Ini("[MODULEINFO]\nModule1=KTX.DLL\nModule2=\n");
  char out[80];
  EXPECT_EQ(settings_.ReadModuleInfo(1, out, sizeof out), kFound);
  EXPECT_STREQ(out, "KTX.DLL");
  EXPECT_EQ(settings_.ReadModuleInfo(2, out, sizeof out), kMissing);
  EXPECT_EQ(settings_.ReadModuleInfo(3, out, sizeof out), kMissing);
}

TEST_F(SettingsTest, ProductSectionScanReadsTheFileAsText) {
  // A section is given only if it has both library keys and neither is "None": Beta has "None" and
  // OnlyUi lacks the second key. A header may follow blanks or a tab and may have a comment after
  // it, but "Note=[Gamma]" and "x[Gamma]" are not headers. An empty name and a header without its
  // closing bracket are passed over. The keys match in either case, and both kinds of line end are
  // read.
  Ini("  [Alpha]\n"
      "UserInterface=KP31X\n"
      "Functionality=KP31X\n"
      "Note=[Gamma]\n"
      "[Beta]\n"
      "UserInterface=None\n"
      "Functionality=X\n"
      "[]\n"
      "[Unfinished\n"
      "[OnlyUi]\n"
      "UserInterface=X\n"
      "x[Gamma]\n"
      "[Gamma] ; a comment\n"
      "userinterface=RP258\n"
      "functionality=RP258\n"
      "\t[Delta]\r\n"
      "UserInterface=A\r\n"
      "Functionality=B\r\n");
  std::vector<std::string> found;
  // The settings object remembers its place between calls. Null marks the end of the file and also
  // resets the place, so a loop must run to null before another one can count on starting at the
  // top.
  for (const char* s = settings_.NextProductSection(); s; s = settings_.NextProductSection()) {
    // The name is copied into a string straight away, so the list does not depend on the returned
    // pointer after the next call.
    found.push_back(s);
    // Stops the test if the scan never reaches its end, since the loop would otherwise run
    // forever.
    ASSERT_LT(found.size(), 10u);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"Alpha", "Gamma", "Delta"}));
  const char* again = settings_.NextProductSection();
  ASSERT_NE(again, nullptr) << "the next call starts again at the beginning";
  EXPECT_STREQ(again, "Alpha");
}

TEST_F(SettingsTest, ProductSectionScanWithoutAFile) { EXPECT_EQ(settings_.NextProductSection(), nullptr); }

struct PsnRow {
  const char* text;
  int spaced;
  const char* expected;
};

TEST(PsnHelpers, HexToDecimal) {
  // The text is read as four bytes of two digits, and a missing last byte counts as 0: "0012D6" is
  // 0x0012D600 = 1234432. A single last digit is the low one, so "00 12 D6 8" ends in 0x08 and
  // gives 1234440. Text that is too short gives zeros: five characters unspaced or eight spaced.
  // The result has at least nine digits, but a large number may take ten.
  const PsnRow rows[] = {
      {"0012D687", 0, "001234567"}, {"00 12 D6 87", 1, "001234567"}, {"FFFFFFFF", 0, "4294967295"},
      {"12345", 0, "000000000"},    {"0012D6", 0, "001234432"},      {"00 12 D6", 1, "000000000"},
      {"00 12 D6 8", 1, "001234440"}, {"", 0, "000000000"},
      {"00 12 D6 ", 1, "001234432"},  // nine characters: the shortest spaced form read
  };
  for (const PsnRow& row : rows) {
    SCOPED_TRACE(row.text);
    char out[16];
    PsnHexToDecimal(out, sizeof out, row.text, row.spaced);
    EXPECT_STREQ(out, row.expected);
  }
}

TEST(PsnHelpers, DecimalToHex) {
  // 1234567 is 0x12D687, written with eight digits as 0012D687 or as four spaced bytes. Leading
  // zeros in the input change nothing, and an empty text counts as 0.
  const PsnRow rows[] = {
      {"1234567", 0, "0012D687"}, {"1234567", 1, "00 12 D6 87"}, {"001234567", 0, "0012D687"},
      {"4294967295", 0, "FFFFFFFF"}, {"", 0, "00000000"},
  };
  for (const PsnRow& row : rows) {
    SCOPED_TRACE(row.text);
    char out[16];
    PsnDecimalToHex(out, sizeof out, row.text, row.spaced);
    EXPECT_STREQ(out, row.expected);
  }
  // Room for four characters and the terminator, so the spaced form is cut in the middle of its
  // second byte but is still a closed string.
  char small[5];
  PsnDecimalToHex(small, sizeof small, "1234567", 1);
  EXPECT_STREQ(small, "00 1") << "bounded by the output";
}

TEST(PsnHelpers, PadString) {
  // The padding is added in place, so the array must have room for the full width and the
  // terminator, whatever the length of the text.
  char text[12] = "7";
  PadString(text, 3, ' ');
  EXPECT_STREQ(text, "7  ");
  char longer[12] = "12345";
  // A text already longer than the width is left whole. PadString only fills up, so a caller that
  // needs a fixed width must do the cutting itself.
  PadString(longer, 3, '0');
  EXPECT_STREQ(longer, "12345");
}

}  // namespace
