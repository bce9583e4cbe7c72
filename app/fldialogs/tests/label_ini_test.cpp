/*
 * Checks how fl::LabelINI reads and rewrites tagprint.ini, the settings of label blanks and label
 * printers. The fixture writes that file and a win.ini with two installed printers, and the tests
 * call the class directly, without a dialog. Reads are compared with the known sections; saves are
 * compared through the text of the file, since keys and sections that the save does not own have
 * to survive. Further cases run a save with too little room on the disk, with more old printers
 * than one save removes, and with names a blank may not take.
 */
#include <fldialogs/label_ini.h>

#include <gtest/gtest.h>
#include <vtest/env.h>
#include <vtest/file_size_limit.h>

#include <functional>

namespace {

// Small and Large are blanks. Ghost has only a YOffset and so is not one, and Laser 1 is a
// printer's section, known by its LabelBlank and Multiply keys.
const char* kTagPrint =
    "[SETTINGS]\r\nNumberBlanks=2\r\nLabelDrive=C:\r\nLabelDir=\\LABELS\r\nFileType=LBL\r\n"
    "[Small]\r\nXOffset=5\r\nYOffset=-3\r\n"
    "[Ghost]\r\nYOffset=1\r\n"
    "[Large]\r\nXOffset=10\r\nYOffset=20\r\n"
    "[Laser 1]\r\nLabelBlank=Small\r\nMultiply=1.50\r\n"
    "[DEFAULT PRINTER]\r\nDriver=LASER\r\nName=Laser 1\r\nPort=LPT1:\r\n";

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station_.write("tagprint.ini", kTagPrint);
    // The installed printers come from here and not from tagprint.ini; Ink 2 is installed but has
    // no section of its own.
    station_.write("windows/win.ini", "[PrinterPorts]\r\nLaser 1=LASER,LPT1:,15,45\r\nInk 2=INK,LPT2:,15,45\r\n");
  }
  vtest::Station station_;
  fl::LabelINI ini_;
};

TEST_F(LabelTest, BlanksAreTheSectionsWithAnXOffset) {
  EXPECT_EQ(ini_.ReadNumberBlanks(), 2);
  EXPECT_EQ(ini_.ListBlankSections(2), (std::vector<std::string>{"Small", "Large"}));
  short x = 0, y = 0;
  ASSERT_TRUE(ini_.ReadBlankOffsets("Small", x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, -3);
  // Ghost has a YOffset, but without an XOffset the read fails.
  EXPECT_FALSE(ini_.ReadBlankOffsets("Ghost", x, y));
  EXPECT_EQ(ini_.ListPrinters(), (std::vector<std::string>{"Laser 1", "Ink 2"}));
}

TEST_F(LabelTest, RewritingBlanksKeepsTheModulesKeys) {
  // The list given replaces the whole set, so Small and Large go although the call does not name
  // them.
  ASSERT_TRUE(ini_.SaveBlanks({{"Tiny", 1, 2}}));
  EXPECT_EQ(ini_.ListBlankSections(ini_.ReadNumberBlanks()), std::vector<std::string>{"Tiny"});
  const std::string now = station_.read("tagprint.ini");
  EXPECT_NE(now.find("LabelDrive=C:"), std::string::npos);
  EXPECT_NE(now.find("FileType=LBL"), std::string::npos);
  EXPECT_NE(now.find("[Laser 1]"), std::string::npos);
  // The brackets matter: Laser 1 still has LabelBlank=Small, which a search for the bare name
  // would find.
  EXPECT_EQ(now.find("[Small]"), std::string::npos);
  // No blanks: no NumberBlanks key.
  ASSERT_TRUE(ini_.SaveBlanks({}));
  EXPECT_EQ(station_.read("tagprint.ini").find("NumberBlanks"), std::string::npos);
  EXPECT_EQ(ini_.ReadNumberBlanks(), 0) << "no key: no blanks";
}

TEST_F(LabelTest, PrinterSettingsOnlyWhenNotDefault) {
  // Ink 2 is given the default scale 1.00 and no blank, so it gets no section; reading it
  // afterwards yields the same defaults.
  ASSERT_TRUE(ini_.SavePrinters(ini_.ReadDefaultPrinter(), {{"Ink 2", 1.0f, ""}, {"Laser 1", 2.25f, "Large"}}));
  const std::string now = station_.read("tagprint.ini");
  EXPECT_EQ(now.find("[Ink 2]"), std::string::npos);
  std::string blank;
  float m = 0;
  ini_.ReadPrinterSettings("Laser 1", blank, m);
  EXPECT_EQ(blank, "Large");
  EXPECT_EQ(fl::FormatMultiply(m), "2.25");
  ini_.ReadPrinterSettings("Ink 2", blank, m);
  EXPECT_EQ(blank, "");
  EXPECT_EQ(fl::FormatMultiply(m), "1.00");
  // A scale of 1.00 is left out even when the printer has a blank to store.
  ASSERT_TRUE(ini_.SavePrinters(ini_.ReadDefaultPrinter(), {{"Laser 1", 1.0f, "Large"}}));
  EXPECT_EQ(station_.read("tagprint.ini").find("Multiply"), std::string::npos);
}

// Each save is the whole file at once: the new file as a whole, or on a write
// that cannot finish the old file byte for byte and no temporary beside it.
struct SaveCase {
  // One save with the exact file it must leave, starting from kTagPrint. The save is called twice,
  // so it may not depend on what an earlier call did.
  const char* name;
  std::function<bool(fl::LabelINI&)> save;
  std::string after;
};

class Saves : public LabelTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(Saves, WholeFileOrNothing) {
  const std::vector<std::string> before = station_.dir().names();
  EXPECT_TRUE(GetParam().save(ini_));
  EXPECT_EQ(station_.read("tagprint.ini"), GetParam().after);
  // Back to the old file, so that the failing save starts from the same state as the successful
  // one.
  station_.write("tagprint.ini", kTagPrint);
  {
    // The new file is longer than the old one: a save made a key at a time
    // would get its deletions in and then stop.
    ASSERT_GT(GetParam().after.size(), std::string(kTagPrint).size());
    // The limit equals the size of the old file, so the longer new one cannot be written in full.
    // It ends with the block, before the file is read back.
    FileSizeLimit full_disk(std::string(kTagPrint).size());
    EXPECT_FALSE(GetParam().save(ini_));
  }
  EXPECT_EQ(station_.read("tagprint.ini"), kTagPrint);
  EXPECT_EQ(station_.dir().names(), before);  // no temporary left
}

// In the blanks case NumberBlanks moves to the end of [SETTINGS] and the new blanks follow the
// sections that stay, Ghost among them. In the printers case [Laser 1] is taken out and written
// anew at the end, while [DEFAULT PRINTER] changes in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, Saves,
    ::testing::Values(
        SaveCase{"Blanks",
                 [](fl::LabelINI& ini) { return ini.SaveBlanks({{"Tiny", 1, 2}, {"Large", 11, -20}}); },
                 "[SETTINGS]\r\nLabelDrive=C:\r\nLabelDir=\\LABELS\r\nFileType=LBL\r\nNumberBlanks=2\r\n"
                 "[Ghost]\r\nYOffset=1\r\n"
                 "[Laser 1]\r\nLabelBlank=Small\r\nMultiply=1.50\r\n"
                 "[DEFAULT PRINTER]\r\nDriver=LASER\r\nName=Laser 1\r\nPort=LPT1:\r\n"
                 "\r\n[Tiny]\r\nXOffset=1\r\nYOffset=2\r\n\r\n[Large]\r\nXOffset=11\r\nYOffset=-20\r\n"},
        SaveCase{"Printers",
                 [](fl::LabelINI& ini) {
                   return ini.SavePrinters({"INK", "Ink 2", "LPT2:"},
                                           {{"Ink 2", 0.5f, "Large"}, {"Laser 1", 2.25f, "Small"}});
                 },
                 "[SETTINGS]\r\nNumberBlanks=2\r\nLabelDrive=C:\r\nLabelDir=\\LABELS\r\nFileType=LBL\r\n"
                 "[Small]\r\nXOffset=5\r\nYOffset=-3\r\n"
                 "[Ghost]\r\nYOffset=1\r\n"
                 "[Large]\r\nXOffset=10\r\nYOffset=20\r\n"
                 "[DEFAULT PRINTER]\r\nDriver=INK\r\nName=Ink 2\r\nPort=LPT2:\r\n"
                 "\r\n[Ink 2]\r\nMultiply=0.50\r\nLabelBlank=Large\r\n"
                 "\r\n[Laser 1]\r\nMultiply=2.25\r\nLabelBlank=Small\r\n"}),
    [](const auto& i) { return std::string(i.param.name); });

// A save of the printers takes out the old printers' sections, at most the
// first 50 of them; a 51st stays as it was.
TEST_F(LabelTest, PrinterSaveTakesOutAtMostFiftyOldPrinterSections) {
  const struct {
    int old_printers;
    int left;  // of them, from the last
  } rows[] = {{50, 0}, {51, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.old_printers);
    std::string file = "[SETTINGS]\r\nNumberBlanks=0\r\n";
    for (int i = 0; i < row.old_printers; ++i) file += "[P" + std::to_string(i) + "]\r\nLabelBlank=Small\r\n";
    station_.write("tagprint.ini", file);
    ASSERT_TRUE(ini_.SavePrinters({"INK", "Ink 2", "LPT2:"}, {{"Ink 2", 0.5f, "Large"}}));
    const std::string after = station_.read("tagprint.ini");
    for (int i = 0; i < row.old_printers; ++i) {
      // With 51 old printers and 1 left, only index 50 satisfies i >= 50, so [P50] must stay and
      // [P0] to [P49] must be gone.
      const bool kept = i >= row.old_printers - row.left;
      // The closing bracket keeps [P1] from matching [P10].
      EXPECT_EQ(after.find("[P" + std::to_string(i) + "]") != std::string::npos, kept) << i;
    }
    EXPECT_NE(after.find("[Ink 2]\r\nMultiply=0.50\r\nLabelBlank=Large\r\n"), std::string::npos);
  }
}

// Names that would land a blank's offsets in another section are refused.
struct Name {
  const char* name;
  bool refused;
};

class BlankNames : public LabelTest, public ::testing::WithParamInterface<Name> {};

TEST_P(BlankNames, Refused) {
  // The list stands for what the dialog holds at that moment: Small is still in it and Large is
  // not, although the file has both.
  const std::vector<fl::BlankStr> blanks = {{"Small", 5, -3}};
  EXPECT_EQ(ini_.RefuseBlankName(GetParam().name, blanks) != nullptr, GetParam().refused) << GetParam().name;
}

// Case does not count: settings, Default Printer and SMALL clash with names spelt otherwise. Ink 2
// is refused as an installed printer and Ghost as a section that is no blank. Brackets, an equals
// sign, a semicolon or a leading space are refused as well.
INSTANTIATE_TEST_SUITE_P(Names, BlankNames,
                         ::testing::Values(Name{"", true}, Name{"settings", true}, Name{"Default Printer", true},
                                           Name{"SMALL", true}, Name{"ink 2", true}, Name{"Ghost", true},
                                           Name{"A]B", true}, Name{"[A", true}, Name{"A=B", true},
                                           Name{"A;B", true}, Name{" A", true},
                                           // Large is a blank of the file the dialog removed: free again.
                                           Name{"Large", false}, Name{"Medium 2", false}));

}  // namespace
