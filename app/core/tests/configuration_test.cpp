// The configuration record over vardo.ini: the FAULTLOG group with its
// inverted switches, fixed widths and defaults, and the directories.
#include <app/configuration.h>
#include <app/settings.h>

#include <gtest/gtest.h>
#include <plat/profile.h>
#include <vtest/env.h>

#include <string>
#include <vector>

namespace {

// Every test starts with a new station_, so no vardo.ini exists until the test writes one. The
// tests change a C_Configuration, then check it either through its own getters, through a second
// record that reads the file again, or through the raw text that Value returns.
class ConfigurationTest : public ::testing::Test {
 protected:
  // Reads the stored text through the profile call, past the record, so a test sees what is in the
  // file and not what a getter makes of it. The default "<missing>" tells an absent key from one
  // with an empty value.
  std::string Value(const char* key) {
    char out[64];
    GetPrivateProfileString("FAULTLOG", key, "<missing>", out, sizeof out, ".\\vardo.ini");
    return out;
  }
  vtest::Station station_;
};

struct SwitchRow {
  const char* value;  // nullptr: no key
  bool set;
};

class FaultLogSwitch : public ConfigurationTest, public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(FaultLogSwitch, ValueBeginningWithFSetsTheSwitch) {
  const SwitchRow row = GetParam();
  std::string text = "[FAULTLOG]\n";
  // A null value leaves the group header with no keys under it, while "" writes lines such as
  // "AutoPrompt=". Both cases are in the table, and both must leave the switches unset.
  if (row.value) {
    for (const char* key : {"FaultLogActive", "AutoPrompt", "ManualEntry"}) {
      text += std::string(key) + "=" + row.value + "\n";
    }
  }
  station_.write("vardo.ini", text);
  C_Configuration configuration;
  EXPECT_EQ(configuration.IsFaultLogActive(), row.set);
  EXPECT_EQ(configuration.IsAutoPrompt(), row.set);
  EXPECT_EQ(configuration.IsManualEntry(), row.set);
}

// Only the first letter counts, in either case: "F" and "false" set a switch. Everything else
// leaves it unset, including "0", which might be taken for false.
INSTANTIATE_TEST_SUITE_P(Table, FaultLogSwitch,
                         ::testing::Values(SwitchRow{"False", true}, SwitchRow{"false", true}, SwitchRow{"F", true},
                                           SwitchRow{"True", false}, SwitchRow{"t", false}, SwitchRow{"yes", false},
                                           SwitchRow{"1", false}, SwitchRow{"0", false}, SwitchRow{"", false},
                                           SwitchRow{nullptr, false}));

// The file holds the opposite of the switch: true is stored as "False" and false as "True". Writer
// and reader must both invert, or a switch would flip on each save and load.
TEST_F(ConfigurationTest, SwitchesAreWrittenInvertedAndReadBack) {
  station_.write("vardo.ini", "[FAULTLOG]\n");
  C_Configuration configuration;
  configuration.SetFaultLogActive(true);
  configuration.SetAutoPrompt(false);
  configuration.SetManualEntry(true);
  configuration.WriteFaultLogGroup();
  EXPECT_EQ(Value("FaultLogActive"), "False");
  EXPECT_EQ(Value("AutoPrompt"), "True");
  EXPECT_EQ(Value("ManualEntry"), "False");
  EXPECT_TRUE(configuration.IsFaultLogActive());
  EXPECT_FALSE(configuration.IsAutoPrompt());
  // The getters of the first record could answer from memory alone, so a second record is built to
  // prove that the file carries the switches.
  C_Configuration reread;
  EXPECT_TRUE(reread.IsFaultLogActive());
  EXPECT_FALSE(reread.IsAutoPrompt());
  EXPECT_TRUE(reread.IsManualEntry());
}

TEST_F(ConfigurationTest, StationDataWithWidthsAndDefaults) {
  struct Row {
    std::string file;
    std::string station, repair, origin, technique, centre;
  };
  // The second row cuts values to their widths: "12345" becomes "123" and "1234567" becomes
  // "123456". Short values are padded with blanks in the station id, technique and centre, so "7"
  // reads as "7  ", but the countries are not padded and "S" stays one character. The first row
  // has the group without keys and gives the defaults.
  const std::vector<Row> rows = {
      {"", "Non", "", "", "CR", "000000"},
      {"StationID=12345\nCountryOfRepair=FIN\nCountryOfOrigin=S\nRepairTechnique=X\nServiceCentre=1234567\n",
       "123", "FI", "S", "X ", "123456"},
      {"StationID=7\nServiceCentre=12\n", "7  ", "", "", "CR", "12    "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    station_.write("vardo.ini", "[FAULTLOG]\n" + row.file);
    C_Configuration configuration;
    EXPECT_EQ(std::string(configuration.GetStationId()), row.station);
    EXPECT_EQ(std::string(configuration.GetCountryOfRepair()), row.repair);
    EXPECT_EQ(std::string(configuration.GetCountryOfOrigin()), row.origin);
    EXPECT_EQ(std::string(configuration.GetRepairTechnique()), row.technique);
    EXPECT_EQ(std::string(configuration.GetServiceCentre()), row.centre);
  }
}

TEST_F(ConfigurationTest, WritingTheGroupStoresWhatTheRecordHolds) {
  station_.write("vardo.ini", "[FAULTLOG]\nStationID=001\n");
  C_Configuration configuration;
  configuration.SetStationId("ABCDE");
  // The setter cuts to the width at once, before anything is written.
  EXPECT_STREQ(configuration.GetStationId(), "ABC");
  configuration.SetCountryOfRepair("FIN");
  configuration.SetServiceCentre("98765");
  configuration.WriteFaultLogGroup();
  EXPECT_EQ(Value("StationID"), "ABC");
  EXPECT_EQ(Value("CountryOfRepair"), "FI");
  // This is the record that did the writing, not a second one: after the write its five characters
  // have become six.
  EXPECT_STREQ(configuration.GetServiceCentre(), "98765 ") << "read back with its width";
}

TEST_F(ConfigurationTest, DirectoriesRoundTrip) {
  station_.write("vardo.ini", "[DIRECTORIES]\nLogs=C:\\LOGS\nValidation=.\\validation\\\n");
  C_Configuration configuration;
  // A directory without a closing backslash gets one on reading, and one that has it is left
  // alone. Images has no key here and falls back to the current directory.
  EXPECT_STREQ(configuration.GetLogsDir(), "C:\\LOGS\\");
  EXPECT_STREQ(configuration.GetValidationDir(), ".\\validation\\");
  EXPECT_STREQ(configuration.GetImagesDir(), ".\\");
  configuration.SetFaultLogDir(".\\fl\\");
  configuration.WriteAll();
  C_Configuration reread;
  EXPECT_STREQ(reread.GetFaultLogDir(), ".\\fl\\");
  EXPECT_STREQ(reread.GetLogsDir(), "C:\\LOGS\\");
}

// With no file the texts are empty. That differs from a file whose group lacks the keys, where the
// station id reads "Non" and a directory reads ".\".
TEST_F(ConfigurationTest, WithoutTheFileNothingIsReadOrWritten) {
  C_Configuration configuration;
  EXPECT_STREQ(configuration.GetStationId(), "");
  EXPECT_STREQ(configuration.GetFaultLogDir(), "");
  configuration.SetStationId("X");
  configuration.WriteAll();
  C_StationSettings settings;
  EXPECT_FALSE(settings.IniFileExists()) << "the group writers do not create vardo.ini";
}

TEST_F(ConfigurationTest, UserIdKeepsThreeCharacters) {
  C_Configuration configuration;
  configuration.SetUserId("ABCDEFG");
  EXPECT_STREQ(configuration.GetUserId(), "ABC");
}

}  // namespace
