/*
 * Checks how fault macros are loaded from a product macro file, converted, used and saved. The
 * helpers build file contents for versions 1.01 to 1.03, and the tests put them in place as
 * val/KP31X.FL before a C_FaultLogMacro is made. That object loads the file when constructed and
 * saves changes when destroyed, so tests that inspect the result give it a block of its own and
 * read the file after it. Names to enter and answers to give are queued in ui_ before the call
 * that asks for them.
 */
#include "prompts_recorder.h"

#include <fldialogs/fault_macro.h>

#include <app/configuration.h>

#include <plat/file.h>

#include <gtest/gtest.h>
#include <vtest/env.h>

#include <cstring>

using fl::C_FaultLogMacro;

namespace {

class MacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station_.write("vardo.ini", "[DIRECTORIES]\r\nValidation=.\\val\\\r\n");
    // Makes the val directory exist also for tests that begin without a macro file, so there is a
    // place to save to.
    station_.write("val/.keep", "");
    configuration_ = std::make_unique<C_Configuration>();
    configuration_->SetValidationDir(".\\val\\");
    // The station gets a bare pointer while the fixture keeps ownership, so the configuration has
    // to live until TearDown.
    SetStationConfiguration(configuration_.get());
  }
  // Takes the pointer back before the fixture destroys the configuration it points to.
  void TearDown() override { SetStationConfiguration(nullptr); }

  std::string File() const { return station_.read("val/KP31X.FL"); }

  vtest::Station station_;
  std::unique_ptr<C_Configuration> configuration_;
  PromptsRecorder ui_;
};

// Only the product is filled in; PadFields brings the other fields to blanks of their width, which
// is why the tests compare with padded texts.
CFaultLogEntry RecordFor(const char* product) {
  CFaultLogEntry r;
  r.SetField(4, product);
  r.PadFields();
  return r;
}

// Also cuts texts that are longer than the width, an effect the field builder below depends on.
std::string Pad(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}

// A section in the text layout of a version (1.02 or 1.03): slot 0 in use,
// field f holding "<f>" for every macro field of that version.
std::string TextSection(const char* product, int version, const char* name) {
  std::string out = Pad(product, 7) + "\r\n";
  for (int slot = 0; slot < fl::kMacroSlots; ++slot) {
    // A line is the flag, a tab, the name in 45 columns and then a tab before every field. Free
    // slots have the same width with blank fields.
    out += slot == 0 ? "1\t" : "0\t";
    out += Pad(slot == 0 ? name : "free", 45);
    for (int f : fl::MacroFields(version)) {
      out += '\t';
      out += Pad(slot == 0 ? std::to_string(f) : "", FaultLogColumns[f].width);
    }
    out += "\r\n";
  }
  return out;
}

std::string TextFile(int version, const std::string& sections) {
  char v[32];
  // The version number is split by 100: 103 becomes V01.03 and 102 becomes V01.02.
  std::snprintf(v, sizeof v, "V%02d.%02d", version / 100, version % 100);
  return std::string("Ardex Fault Macro File") + v + "\r\n\t\tA\tB\r\n" + sections;
}

// A 1.01 section: the product code and ten 283-byte blocks.
std::string BinarySection(const char* product, const char* name) {
  // Version 1.01 stores its 28 fields in this order and not by number, so the sequence is part of
  // the format.
  static const int order[] = {7,  12, 17, 8,  13, 18, 10, 15, 20, 9,  14, 19, 11, 16,
                              21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 44, 43, 33};
  std::string out = Pad(product, 7);
  for (int slot = 0; slot < fl::kMacroSlots; ++slot) {
    // The block starts as zeros, so every text copied into it is ended by the bytes left
    // untouched.
    std::string block(283, '\0');
    block[0] = slot == 0 ? 1 : 0;
    // Copied without a terminator. A name of 46 characters fills bytes 1 to 46 completely and ends
    // right before the first field. The name also goes into the free slots, where a reader has to
    // ignore it.
    std::memcpy(&block[1], name, std::strlen(name));
    // One byte for the flag and 46 for the name put the first field at 47.
    std::size_t at = 47;
    for (int f : order) {
      const std::string text = std::to_string(f);
      if (slot == 0) std::memcpy(&block[at], text.data(), text.size());
      // Each field takes its width and a zero byte: field 7, ten wide, lies from 47 to 57 and
      // field 12 begins at 58.
      at += FaultLogColumns[f].width + 1u;
    }
    // Checks the order and the column widths against the block size; a changed width would shift
    // all the fields behind it.
    EXPECT_EQ(at, 283u);
    out += block;
  }
  return out;
}

TEST(MacroFields, SixtyFieldsInFieldOrder) {
  // Called without a version it gives the set of 1.03, one field more than 1.02.
  const std::vector<int> f = fl::MacroFields();
  ASSERT_EQ(f.size(), 60u);
  EXPECT_EQ(f.front(), 7);
  EXPECT_EQ(f.back(), 86);
  EXPECT_EQ(fl::MacroFields(102).size(), 59u);  // without 53
  EXPECT_FALSE(fl::IsMacroField(53, 102));
  EXPECT_EQ(fl::MacroFields(101).size(), 28u);
}

// A 1.01 name is 45 characters in 46 bytes; a block that fills all 46 with
// characters still gives a name of 45, and the fields behind it are read
// from their own places.
TEST(MacroFileFormat, Version101NameIsAtMost45Characters) {
  struct Row {
    std::string stored;
    std::string read;
  };
  const Row rows[] = {
      {"board swap", "board swap"},
      {std::string(45, 'n'), std::string(45, 'n')},
      {std::string(45, 'n') + "X", std::string(45, 'n')},
      {"trailing   ", "trailing"},
  };
  for (const Row& row : rows) {
    // The header is followed directly by the section; ReadHeader moves pos there and ReadSection
    // goes on from it.
    const std::string bytes = "Ardex Fault Macro FileV01.01\r\n" + BinarySection("TPX-8", row.stored.c_str());
    std::size_t pos = 0;
    ASSERT_EQ(fl::MacroFileFormat::ReadHeader(bytes, pos), 101);
    fl::MacroSection section;
    ASSERT_TRUE(fl::MacroFileFormat::ReadSection(bytes, pos, 101, section, "free"));
    EXPECT_EQ(section.slots[0].name, row.read) << row.stored;
    // Field 7 lies right behind the name, so it would be the first to show a name that runs over
    // or a shifted start.
    EXPECT_EQ(std::string(section.slots[0].record.GetField(7)), Pad("7", 10)) << row.stored;
    // The block of this slot holds the stored name too, but a free slot gets the name passed as
    // the last argument.
    EXPECT_EQ(section.slots[1].name, "free");
  }
}

// Older versions are converted to 1.03 when read: the macros keep their
// fields, the fields the version lacked are empty.
struct OldVersion {
  const char* name;
  int version;
};

class MacroConvert : public MacroTest, public ::testing::WithParamInterface<OldVersion> {};

TEST_P(MacroConvert, ConvertedOnFirstRead) {
  const OldVersion p = GetParam();
  // The other product comes first, so the wanted section is found only if the whole one before it
  // is measured correctly: 7 + 10 * 283 = 2837 bytes in version 1.01.
  const std::string old = p.version == 101
                              ? "Ardex Fault Macro FileV01.01\r\n" + BinarySection("OTHER", "other one") +
                                    BinarySection("TPX-8", "board swap")
                              : TextFile(p.version, TextSection("OTHER", p.version, "other one") +
                                                        TextSection("TPX-8", p.version, "board swap"));
  station_.write("val/KP31X.FL", old);
  CFaultLogEntry current = RecordFor("TPX-8");
  {
    C_FaultLogMacro macros(nullptr, &current, "KP31X.FL", ui_.prompts);
    ASSERT_TRUE(macros.IsInUse(0));
    EXPECT_EQ(macros.GetMacroName(0), "board swap");
    EXPECT_FALSE(macros.IsInUse(1));
    // Free slots take their name from string 8100, whatever the file has in that place.
    EXPECT_EQ(macros.GetMacroName(1), "S8100");
    ASSERT_TRUE(macros.UseMacro(0));
  }
  EXPECT_EQ(std::string(current.GetField(7)), Pad("7", 10));
  EXPECT_EQ(std::string(current.GetField(33)), Pad("33", 20));
  EXPECT_EQ(std::string(current.GetField(53)), "  ");  // absent before 1.03
  if (p.version == 102) {
    // The column is one character wide, so the builder cut 86 down to 8. The 1.01 layout does not
    // have this field at all.
    EXPECT_EQ(std::string(current.GetField(86)), "8");
  }
  // The file now reads as 1.03 with both products.
  const std::string now = File();
  // 22 characters of title, 6 of version and the line break make 30.
  EXPECT_EQ(now.compare(0, 30, "Ardex Fault Macro FileV01.03\r\n"), 0);
  EXPECT_NE(now.find("OTHER  \r\n"), std::string::npos);
  EXPECT_NE(now.find("TPX-8  \r\n"), std::string::npos);
  EXPECT_TRUE(ui_.shown.size() == 1);  // the use confirmation only
}

INSTANTIATE_TEST_SUITE_P(Versions, MacroConvert,
                         ::testing::Values(OldVersion{"v101", 101}, OldVersion{"v102", 102}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files the program cannot read are never rewritten, and a save over them is
// refused with a message.
struct Unreadable {
  const char* name;
  std::string bytes;
};

class MacroUnreadable : public MacroTest, public ::testing::WithParamInterface<Unreadable> {};

// Storing still succeeds in memory; the refusal comes when the object is destroyed and tries to
// save. The file must then equal its old bytes exactly.
TEST_P(MacroUnreadable, TenFreeSlotsFileKept) {
  station_.write("val/KP31X.FL", GetParam().bytes);
  CFaultLogEntry current = RecordFor("TPX-8");
  {
    C_FaultLogMacro macros(nullptr, &current, "KP31X.FL", ui_.prompts);
    for (int i = 0; i < fl::kMacroSlots; ++i) EXPECT_FALSE(macros.IsInUse(i));
    ui_.inputs.push_back("mine");
    ASSERT_TRUE(macros.StoreMacro(0));
  }
  EXPECT_EQ(File(), GetParam().bytes);
  ASSERT_FALSE(ui_.shown.empty());
  EXPECT_EQ(ui_.shown.back().text, "S8103");
}

// The second row has a 1.04 header over sections in the 1.03 layout, so it is the version number
// that makes the file unreadable and not its content.
INSTANTIATE_TEST_SUITE_P(
    Files, MacroUnreadable,
    ::testing::Values(Unreadable{"foreign", "Other Macro File  V01.03\r\n\r\nTPX-8  \r\n"},
                      Unreadable{"newer", TextFile(104, TextSection("TPX-8", 103, "x"))}),
    [](const auto& info) { return std::string(info.param.name); });

// The macro file is read whole up to the size limit of the station's files:
// one of exactly the limit loads and keeps the other products' sections on
// a save; one a byte over is unreadable, and a save over it is refused with
// the file as it was.
struct MacroSizeRow {
  const char* name;
  std::size_t size;
  bool read;
};

class MacroSize : public MacroTest, public ::testing::WithParamInterface<MacroSizeRow> {};

TEST_P(MacroSize, LimitDecides) {
  std::string bytes = TextFile(103, TextSection("TPX-8", 103, "mine") + TextSection("OTHER", 103, "other one"));
  // End-of-file marks after the last section fill the file to the row's size.
  ASSERT_LT(bytes.size(), GetParam().size);
  // The assertion above keeps this unsigned subtraction from wrapping to a huge size.
  bytes += std::string(GetParam().size - bytes.size(), '\x1A');
  station_.write("val/KP31X.FL", bytes);
  CFaultLogEntry current = RecordFor("TPX-8");
  {
    C_FaultLogMacro macros(nullptr, &current, "KP31X.FL", ui_.prompts);
    EXPECT_EQ(macros.IsInUse(0), GetParam().read);
    ui_.inputs.push_back("second");
    // Slot 1 is free in both rows, so there is no macro to replace and no question to answer.
    ASSERT_TRUE(macros.StoreMacro(1));
  }
  if (!GetParam().read) {
    EXPECT_EQ(File(), bytes);
    ASSERT_FALSE(ui_.shown.empty());
    EXPECT_EQ(ui_.shown.back().text, "S8103");
    return;
  }
  const std::string now = File();
  EXPECT_NE(now.find("other one"), std::string::npos);
  CFaultLogEntry again = RecordFor("TPX-8");
  C_FaultLogMacro reread(nullptr, &again, "KP31X.FL", ui_.prompts);
  EXPECT_TRUE(reread.IsInUse(0));
  EXPECT_TRUE(reread.IsInUse(1));
  // Tests for a beginning only, so blanks behind the stored name do not matter.
  EXPECT_EQ(reread.GetMacroName(1).rfind("second", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Limit, MacroSize,
                         ::testing::Values(MacroSizeRow{"exactly_the_limit", plat::file::kMaxWholeFile, true},
                                           MacroSizeRow{"a_byte_over", plat::file::kMaxWholeFile + 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MacroTest, StoreAddsSectionFirstKeepsOthers) {
  station_.write("val/KP31X.FL", TextFile(103, TextSection("OTHER", 103, "other one")));
  CFaultLogEntry current = RecordFor("TPX-8");
  current.SetField(10, "F1");
  {
    C_FaultLogMacro macros(nullptr, &current, "KP31X.FL", ui_.prompts);
    // Of the 49 characters entered, 45 are kept, the width of the name column.
    ui_.inputs.push_back(std::string(49, 'n'));
    ASSERT_TRUE(macros.StoreMacro(3));
    EXPECT_EQ(macros.GetMacroName(3), std::string(45, 'n'));
  }
  const std::string now = File();
  const std::size_t mine = now.find("TPX-8  \r\n");
  const std::size_t other = now.find("OTHER  \r\n");
  ASSERT_NE(mine, std::string::npos);
  ASSERT_NE(other, std::string::npos);
  // The section of the saving product is placed ahead of those taken over from the file.
  EXPECT_LT(mine, other);
  EXPECT_NE(now.find("other one"), std::string::npos);
  // Read back: slot 3 holds the stored fields.
  CFaultLogEntry again = RecordFor("TPX-8");
  C_FaultLogMacro reread(nullptr, &again, "KP31X.FL", ui_.prompts);
  ASSERT_TRUE(reread.IsInUse(3));
  ASSERT_TRUE(reread.UseMacro(3));
  // The column is three wide, so the two characters come back with one blank.
  EXPECT_EQ(std::string(again.GetField(10)), "F1 ");
}

TEST_F(MacroTest, MissingFileGetsOnlyThisProduct) {
  CFaultLogEntry current = RecordFor("TPX-8");
  {
    C_FaultLogMacro macros(nullptr, &current, "KP31X.FL", ui_.prompts);
    ui_.inputs.push_back("first");
    ASSERT_TRUE(macros.StoreMacro(0));
  }
  const std::string now = File();
  EXPECT_EQ(now.find("Ardex Fault Macro FileV01.03\r\n"), 0u);
  // Header, heading, product line and ten macro lines of 504 bytes.
  const std::size_t lines = static_cast<std::size_t>(std::count(now.begin(), now.end(), '\n'));
  EXPECT_EQ(lines, 13u);
  EXPECT_NE(now.find("1\tfirst"), std::string::npos);
}

TEST_F(MacroTest, UseChangesOnlyMacroFields) {
  CFaultLogEntry source = RecordFor("TPX-8");
  // Every field but the product gets a mark, also those that do not belong to macros, so a field
  // wrongly stored or applied shows up in the target. The product stays, as it selects the
  // section.
  for (int f = 0; f < kFaultLogFields; ++f)
    if (f != 4) source.SetField(static_cast<BYTE>(f), "X");
  source.PadFields();
  {
    C_FaultLogMacro macros(nullptr, &source, "KP31X.FL", ui_.prompts);
    ui_.inputs.push_back("all");
    ASSERT_TRUE(macros.StoreMacro(0));
  }
  CFaultLogEntry target = RecordFor("TPX-8");
  // A second object, made after the first has saved, so the marks have gone through the file.
  C_FaultLogMacro macros(nullptr, &target, "KP31X.FL", ui_.prompts);
  ASSERT_TRUE(macros.UseMacro(0));
  int changed = 0;
  for (int f = 0; f < kFaultLogFields; ++f) {
    const bool x = target.GetField(static_cast<BYTE>(f))[0] == 'X';
    if (f != 4) {
      EXPECT_EQ(x, fl::IsMacroField(f)) << "field " << f;
    }
    changed += x;
  }
  // Equals the number of macro fields in 1.03; the product begins with T and is not counted.
  EXPECT_EQ(changed, 60);
}

TEST_F(MacroTest, ConfirmationsDecide) {
  CFaultLogEntry current = RecordFor("TPX-8");
  C_FaultLogMacro macros(nullptr, &current, "KP31X.FL", ui_.prompts);
  // A free slot: delete and use do nothing and ask nothing.
  EXPECT_FALSE(macros.DeleteMacro(2));
  EXPECT_FALSE(macros.UseMacro(2));
  EXPECT_TRUE(ui_.shown.empty());
  ui_.inputs.push_back("one");
  ASSERT_TRUE(macros.StoreMacro(2));
  // Replacing asks first (0x8005); Cancel keeps the macro.
  ui_.answers.push_back(2);
  EXPECT_FALSE(macros.StoreMacro(2));
  EXPECT_EQ(ui_.shown.back().help, 0x8005);
  EXPECT_EQ(macros.GetMacroName(2), "one");
  // Deleting asks (0x8007).
  ui_.answers.push_back(2);
  EXPECT_FALSE(macros.DeleteMacro(2));
  ui_.answers.push_back(1);
  EXPECT_TRUE(macros.DeleteMacro(2));
  EXPECT_EQ(ui_.shown.back().help, 0x8007);
  // The slot is free again and shows the name of free slots.
  EXPECT_EQ(macros.GetMacroName(2), "S8100");
}

TEST_F(MacroTest, ChangedSinceLoadWarnsBeforeSaving) {
  station_.write("val/KP31X.FL", TextFile(103, TextSection("TPX-8", 103, "theirs")));
  CFaultLogEntry current = RecordFor("TPX-8");
  const std::string replaced = TextFile(103, TextSection("TPX-8", 103, "changed elsewhere") +
                                                 TextSection("NEW", 103, "added elsewhere"));
  {
    C_FaultLogMacro macros(nullptr, &current, "KP31X.FL", ui_.prompts);
    ui_.inputs.push_back("mine");
    ASSERT_TRUE(macros.StoreMacro(1));
    // The change falls between loading and the end of the block, where the save compares the file
    // with what was loaded.
    station_.write("val/KP31X.FL", replaced);  // another station saved meanwhile
    ui_.answers.push_back(2);                  // and the technician keeps theirs
  }
  // Answer 2 gives up the save: the other station's content stays whole, without the macro named
  // mine.
  EXPECT_EQ(File(), replaced);
  EXPECT_EQ(ui_.shown.back().text, "S8102");
}

TEST_F(MacroTest, NoValidationDirectory) {
  configuration_->SetValidationDir("");
  CFaultLogEntry current = RecordFor("TPX-8");
  // The message comes from the constructor, as no other method is called.
  C_FaultLogMacro macros(nullptr, &current, "KP31X.FL", ui_.prompts);
  ASSERT_FALSE(ui_.shown.empty());
  EXPECT_EQ(ui_.shown[0].text, "S43");
  EXPECT_EQ(ui_.shown[0].help, 0x8004);
}

}  // namespace
