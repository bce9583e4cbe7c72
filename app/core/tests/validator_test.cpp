// The validation lists and the grammar of their files.
#include <app/configuration.h>
#include <app/validator.h>

#include <gtest/gtest.h>
#include <vtest/env.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Codes = std::vector<std::pair<std::string, std::string>>;

// Copies a list in its linked order, so the comparisons check the order of the entries as well as
// their content. The nodes stay owned by the validator.
Codes Collect(const C_ValidatorFile& v, C_ValidatorFile::List list) {
  Codes out;
  for (const ValidationCode* n = v.Head(list); n; n = n->next.get()) out.emplace_back(n->code, n->description);
  return out;
}

class ValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station_.write("vardo.ini", "[DIRECTORIES]\nValidation=.\\val\n");
    // Written only so that the directory exists; a test without validation files then fails for
    // want of the file, not of the directory.
    station_.write("val/.keep", "");
    configuration_ = std::make_unique<C_Configuration>();
    SetStationConfiguration(configuration_.get());
  }
  // The global pointer does not own the configuration, so it is cleared before the member is
  // destroyed.
  void TearDown() override { SetStationConfiguration(nullptr); }
  void File(const std::string& name, const std::string& text) { station_.write("val/" + name, text); }

  vtest::Station station_;
  std::unique_ptr<C_Configuration> configuration_;
};

// One case of the grammar: the text of the operator file, whether its header is accepted, and the
// content expected in one chosen list. The other lists are not looked at.
struct GrammarRow {
  const char* name;
  std::string file;
  bool read;
  C_ValidatorFile::List list;
  Codes codes;
};

class OperatorFileGrammar : public ValidatorTest, public ::testing::WithParamInterface<GrammarRow> {};

TEST_P(OperatorFileGrammar, ReadsTheLists) {
  const GrammarRow& row = GetParam();
  // The file has to be in place first, because the constructor of the validator reads it.
  File("op_id.val", row.file);
  C_ValidatorFile validator;
  // The status follows the header alone: a file with a good header and no usable entry still gives
  // 1 with an empty list.
  EXPECT_EQ(validator.GetStatus(), row.read ? 1 : 0);
  EXPECT_EQ(Collect(validator, row.list), row.codes);
}

const char kHeader[] = "Operator_ID_File_Format_Version=\"1.00\"\r\n";

// Some rows need tracing. In the overlong line, OPERATOR_ID="A"," takes 17 characters and 110 of
// the x fit behind it, so 127 characters are kept; the rest is skipped, and the second OPERATOR_ID
// in it does not count as a new line. In OPERATOR_ID="A="B" the code starts after the first equals
// sign with a quote and ends at the next quote, which gives A=. With two keywords in a line,
// MODULE_CODE wins although OPERATOR_ID stands before it, so the position in the line does not
// decide.
INSTANTIATE_TEST_SUITE_P(
    Table, OperatorFileGrammar,
    ::testing::Values(
        GrammarRow{"Plain", std::string(kHeader) + "OPERATOR_ID=\"ABC\",\"Anna Berg\"\r\nOPERATOR_ID=\"XY\",\"Xaver\"\r\n",
                   true, C_ValidatorFile::OPERATOR_ID, {{"ABC", "Anna Berg"}, {"XY", "Xaver"}}},
        GrammarRow{"CommentsAnywhere",
                   "# first\r\n#\r\n" + std::string(kHeader) + "# between\r\nOPERATOR_ID=\"A\",\"a\"\r\n#OPERATOR_ID=\"B\"\r\n",
                   true, C_ValidatorFile::OPERATOR_ID, {{"A", "a"}}},
        GrammarRow{"NoClosingQuoteOfHeaderNeeded", "Operator_ID_File_Format_Version=\"2.5\nOPERATOR_ID=\"A\"\n", true,
                   C_ValidatorFile::OPERATOR_ID, {{"A", ""}}},
        GrammarRow{"VersionZeroIsBad", "Operator_ID_File_Format_Version=\"0.0\"\nOPERATOR_ID=\"A\"\n", false,
                   C_ValidatorFile::OPERATOR_ID, {}},
        GrammarRow{"OtherFormatIsBad", "Fault_Symptom_File_Format_Version=\"1.0\"\nOPERATOR_ID=\"A\"\n", false,
                   C_ValidatorFile::OPERATOR_ID, {}},
        GrammarRow{"HeaderNotFirstIsBad", "OPERATOR_ID=\"A\"\n" + std::string(kHeader), false,
                   C_ValidatorFile::OPERATOR_ID, {}},
        GrammarRow{"EmptyFileIsBad", "", false, C_ValidatorFile::OPERATOR_ID, {}},
        GrammarRow{"KeywordInAnyCaseCodeKeepsCase", std::string(kHeader) + "operator_id=\"aBc\",\"Name\"\n", true,
                   C_ValidatorFile::OPERATOR_ID, {{"aBc", "Name"}}},
        GrammarRow{"DescriptionWithoutClosingQuoteIsTheRestOfTheLine",
                   std::string(kHeader) + "OPERATOR_ID=\"A\",\"Anna Berg\r\n", true, C_ValidatorFile::OPERATOR_ID,
                   {{"A", "Anna Berg"}}},
        GrammarRow{"NoCommaQuoteMeansNoDescription", std::string(kHeader) + "OPERATOR_ID=\"A\" \"x\"\n", true,
                   C_ValidatorFile::OPERATOR_ID, {{"A", ""}}},
        GrammarRow{"LinesWithoutCodeAreIgnored",
                   std::string(kHeader) + "OPERATOR_ID=A\nOPERATOR_ID = \"B\"\nOPERATOR_ID=\"C\nno keyword=\"D\"\n", true,
                   C_ValidatorFile::OPERATOR_ID, {}},
        GrammarRow{"FirstKeywordInOrderDecides", std::string(kHeader) + "OPERATOR_ID MODULE_CODE=\"M1\",\"m\"\n", true,
                   C_ValidatorFile::MODULE_CODE, {{"M1", "m"}}},
        GrammarRow{"FirstEqualsQuoteStartsTheCode", std::string(kHeader) + "OPERATOR_ID=\"A=\"B\"\n", true,
                   C_ValidatorFile::OPERATOR_ID, {{"A=", ""}}},
        GrammarRow{"OverlongLineIsOneLine",
                   std::string(kHeader) + "OPERATOR_ID=\"A\",\"" + std::string(200, 'x') + "\"OPERATOR_ID=\"B\"\n", true,
                   C_ValidatorFile::OPERATOR_ID, {{"A", std::string(110, 'x')}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ValidatorTest, MissingOperatorFileGivesStatusZero) {
  C_ValidatorFile validator;
  EXPECT_EQ(validator.GetStatus(), 0);
  EXPECT_EQ(validator.Head(C_ValidatorFile::OPERATOR_ID), nullptr);
}

TEST_F(ValidatorTest, WithoutValidationDirectoryNothingIsRead) {
  File("op_id.val", std::string(kHeader) + "OPERATOR_ID=\"A\"\n");
  // The operator file is there and valid, so the zero status can only come from the configuration
  // having been taken away.
  SetStationConfiguration(nullptr);
  C_ValidatorFile validator;
  EXPECT_EQ(validator.GetStatus(), 0);
  EXPECT_FALSE(validator.LoadFaultCodes("EN"));
}

// Holds one entry for each of the three fault lists, with a comment before the header and one
// keyword in lower case, so that both are covered for fault files too.
const char kFault[] =
    "# test\r\n"
    "Fault_Symptom_File_Format_Version=\"1.00\"\r\n"
    "SYMPTOM_CODE=\"S01\",\"No power\"\r\n"
    "fault_code=\"F1\",\"Broken part\"\r\n"
    "TECHNIQUE_CODE=\"CR\",\"Component replaced\"\r\n";

TEST_F(ValidatorTest, FaultCodesOfTheLanguageElseEnglish) {
  File("faultEN.val", kFault);
  C_ValidatorFile validator;
  // Only faultEN.val exists at this point, so asking for FR has to fall back to it.
  ASSERT_TRUE(validator.LoadFaultCodes("FR"));
  EXPECT_EQ(Collect(validator, C_ValidatorFile::SYMPTOM_CODE), (Codes{{"S01", "No power"}}));
  EXPECT_EQ(Collect(validator, C_ValidatorFile::FAULT_CODE), (Codes{{"F1", "Broken part"}}));
  EXPECT_EQ(Collect(validator, C_ValidatorFile::TECHNIQUE_CODE), (Codes{{"CR", "Component replaced"}}));
  // The French file differs from the English one in a single code, S99 for S01, which shows which
  // of the two was read. The same validator loads again, so a leftover S01 would show up in the
  // list.
  File("faultFR.val", std::string(kFault).replace(std::string(kFault).find("S01"), 3, "S99"));
  ASSERT_TRUE(validator.LoadFaultCodes("FR"));
  EXPECT_EQ(Collect(validator, C_ValidatorFile::SYMPTOM_CODE), (Codes{{"S99", "No power"}})) << "reloading empties first";
  validator.ClearFaultCodes();
  EXPECT_EQ(validator.Head(C_ValidatorFile::SYMPTOM_CODE), nullptr);
}

// The three lists are loaded as a unit: symptom and fault codes that were read are thrown away
// again when no technique code follows, so a caller never sees a partial set.
TEST_F(ValidatorTest, FaultFileWithoutTechniqueCodesLeavesAllThreeEmpty) {
  File("faultEN.val",
       "Fault_Symptom_File_Format_Version=\"1.00\"\nSYMPTOM_CODE=\"S01\",\"x\"\nFAULT_CODE=\"F1\",\"y\"\n");
  C_ValidatorFile validator;
  EXPECT_FALSE(validator.LoadFaultCodes("EN"));
  EXPECT_EQ(validator.Head(C_ValidatorFile::SYMPTOM_CODE), nullptr);
  EXPECT_EQ(validator.Head(C_ValidatorFile::FAULT_CODE), nullptr);
  EXPECT_EQ(validator.Head(C_ValidatorFile::TECHNIQUE_CODE), nullptr);
}

TEST_F(ValidatorTest, ModuleCodesOfAProduct) {
  File("KP31XEN.val", "Module_Code_File_Format_Version=\"1.01\"\nMODULE_CODE=\"U100\",\"Processor\"\n");
  C_ValidatorFile validator;
  // The file name is the product followed by the language. There is no KP31XSV.val, so SV falls
  // back to KP31XEN.val.
  ASSERT_TRUE(validator.LoadModuleCodes("KP31X", "SV"));
  EXPECT_EQ(Collect(validator, C_ValidatorFile::MODULE_CODE), (Codes{{"U100", "Processor"}}));
  // The path would lead to the existing KP31XEN.val, so the refusal is due to the prefix itself.
  // The failed load also empties the list filled before.
  EXPECT_FALSE(validator.LoadModuleCodes("..\\val\\KP31X", "EN")) << "a prefix with a path is refused";
  EXPECT_EQ(validator.Head(C_ValidatorFile::MODULE_CODE), nullptr);
  EXPECT_FALSE(validator.LoadModuleCodes("RP258", "EN"));
}

TEST_F(ValidatorTest, HeaderVersion) {
  File("h.val", "#c\nModule_Code_File_Format_Version=\"1.2\"\n");
  C_ValidatorFile validator;
  std::FILE* f = std::fopen((station_.dir().path() + "/val/h.val").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The version comes back as major * 100 + minor, with the minor part read as a whole number:
  // "1.2" gives 1 * 100 + 2 = 102, not 120. The comment line before the header is skipped, and the
  // name passed in stops short of "Version".
  EXPECT_EQ(validator.ReadValidationHeader(f, "Module_Code_File_Format_"), 102);
  std::fclose(f);
}

}  // namespace
