// The product profile and the short code memory editor in the running
// station, against the simulated RPA-8 (and the RPA-5 of the KP270 project)
// on the phone bus of COM1.
#include "resource.h"
#include "station_fixture.h"

#include <sim/rp258_phone.h>
#include <vtest/whole_save.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using rp258en_test::phone;

// The two file buttons have the same ids in the product profile and in the short code editor, so
// tests of both dialogs use these constants.
constexpr int kOptions = 1002, kValues = 1003, kSaveFile = 1016, kLoadFile = 1017;
constexpr int kScmList = 1054, kScmName = 1014, kScmNumber = 1068, kScmWritePhone = 1009;
constexpr int kScmKind = 3;  // the phone's user data kind of list 256

class SettingsStation : public rp258en_test::StationFixture {
 protected:
  // The word lies in the phone with its low byte first: {0x54, 0x03} is 0x0354. The reference lets
  // a test set the word beforehand and read back what the station wrote.
  std::vector<BYTE>& settings_word() { return phone()->eeprom[32]; }
  // The pair holds the name first and the number second, and the location counts from 1 as in the
  // editor's list. Assigning to the reference changes the simulated phone itself.
  std::pair<std::string, std::string>& entry(int location) { return phone()->user_data[{kScmKind, location}]; }
  vtest::TempDir files_;
};

// ---- product profile ----

TEST_F(SettingsStation, ProductProfileShowsTheSettingsWordAndWritesTheChosenValue) {
  // The station is started before the phone is touched, because phone() is null until the line's
  // factory has made one.
  HWND frame = started();
  // 0x0354 splits into 0x0004, 0x0050 and 0x0300. Brand 5 and keypad 3 have no names, so the list
  // shows them as "6" and "4".
  settings_word() = {0x54, 0x03};  // Italian on, brand 5, keypad layout 3
  bool ran = false;
  // The handler is queued here and runs while command() has the dialog open. The flag shows
  // afterwards that it did run; otherwise a dialog that never opened would skip the checks inside
  // unnoticed.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ran = true;
    EXPECT_EQ(d.caption(), "Product Profile");
    EXPECT_EQ(lines(d, kOptions),
              (std::vector<std::string>{"Italian Language..: On", "Greek Language....: Off", "Hungarian Language: Off",
                                        "Turkish Language..: Off", "Brand.............: 6",
                                        "Keypad Layout.....: 4", "Ringing tone set..: Default set"}));
    // With several options none is chosen at first, and the value list stays empty until one is.
    EXPECT_EQ(d.selection(kOptions), -1);
    EXPECT_EQ(d.count(kValues), 0);
    d.choose(kOptions, 6);
    EXPECT_EQ(d.count(kValues), 8);
    EXPECT_EQ(d.item_text(kValues, 7), "Set 7 Ardex");
    d.choose(kValues, 2);
    // The option's line takes the new value at once and keeps its selection, while the phone is
    // written on OK.
    EXPECT_EQ(d.item_text(kOptions, 6), "Ringing tone set..: Set 2 Ardex");
    EXPECT_EQ(d.selection(kOptions), 6);
    EXPECT_TRUE(d.png(shot("rp258en_product_profile.png")));
    d.click(IDOK);
  });
  command(frame, ID_PRODUCT_PROFILE);
  ASSERT_TRUE(ran);
  // Tone set 2 is 2 << 10, or 0x0800, which turns 0x0354 into 0x0B54. Only the high byte differs;
  // the other options keep their bits.
  EXPECT_EQ(settings_word(), (std::vector<BYTE>{0x54, 0x0B}));
  EXPECT_EQ(box_texts(), "");
}

TEST_F(SettingsStation, ProductProfileFileRoundTripTakesTheValidOptions) {
  HWND frame = started();
  settings_word() = {0x10, 0x00};  // brand 1
  const std::string path = files_.path() + "/phone.pps";
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The answer must be queued before the click, since the click itself runs the file dialog and
    // returns after it.
    ui_.answer_file(path);
    d.click(kSaveFile);
    d.click(IDCANCEL);
  });
  command(frame, ID_PRODUCT_PROFILE);
  const std::string saved = files_.read("phone.pps");
  EXPECT_EQ(saved.find("[ProductProfileSettings]\r\nItalian Language..:=0\r\n"), 0u) << saved;
  EXPECT_NE(saved.find("\r\nBrand.............:=1\r\n"), std::string::npos) << saved;

  // A brand the phone cannot take: the other options still load, and OK
  // writes them.
  files_.write("phone.pps", "[ProductProfileSettings]\r\nItalian Language..:=1\r\nBrand.............:=8\r\n"
                            "Keypad Layout.....:=1\r\n");
  // Boxes are counted from here, so that the checks below see just the one the load shows.
  const std::size_t boxes = ui_.boxes().size();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(path);
    ui_.answer_box(IDOK);
    d.click(kLoadFile);
    // The rejected brand 8 leaves the phone's brand 1, "Vos", in the list, while the keypad's
    // valid value is already shown.
    EXPECT_EQ(d.item_text(kOptions, 4), "Brand.............: Vos");
    EXPECT_EQ(d.item_text(kOptions, 5), "Keypad Layout.....: AT&T");
    d.click(IDOK);
  });
  command(frame, ID_PRODUCT_PROFILE);
  ASSERT_EQ(ui_.boxes().size(), boxes + 1);
  EXPECT_NE(ui_.boxes()[boxes].text.find("Failed to load some or all data from file."), std::string::npos) << box_texts(boxes);
  // Italian 0x0004, the kept brand 0x0010 and keypad 1 << 8 make 0x0114, stored low byte first.
  EXPECT_EQ(settings_word(), (std::vector<BYTE>{0x14, 0x01}));
}

TEST_F(SettingsStation, ProductProfileFileThatCannotBeWrittenIsSaidSo) {
  HWND frame = started();
  const std::size_t boxes = ui_.boxes().size();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(files_.path() + "/no such folder/phone.pps");
    ui_.answer_box(IDOK);
    d.click(kSaveFile);
    d.click(IDCANCEL);
  });
  command(frame, ID_PRODUCT_PROFILE);
  ASSERT_EQ(ui_.boxes().size(), boxes + 1);
  EXPECT_NE(ui_.boxes()[boxes].text.find("File handling error"), std::string::npos) << box_texts(boxes);
}

class Kp270SettingsStation : public SettingsStation {
 protected:
  // The base fixture asks for its line through this virtual method, so overriding it is enough to
  // run the same station on the other phone.
  const char* line() const override { return "sim:rp258entest,mark=RPA-5,project=270"; }
};

TEST_F(Kp270SettingsStation, ProductProfileShowsOnlyTheBrand) {
  HWND frame = started();
  settings_word() = {0x24, 0x00};  // Italian on, brand 2
  const std::string path = files_.path() + "/kp270.pps";
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(lines(d, kOptions), (std::vector<std::string>{"Brand.............: 3"}));
    // A single option is chosen from the start, so its eight values are listed without a click and
    // the phone's brand 2 is selected.
    EXPECT_EQ(d.selection(kOptions), 0);
    EXPECT_EQ(d.count(kValues), 8);
    EXPECT_EQ(d.selection(kValues), 2);
    EXPECT_TRUE(d.png(shot("rp258en_kp270_product_profile.png")));
    ui_.answer_file(path);
    // The save comes before the new choice, so the file holds brand 2 while OK writes brand 6 to
    // the phone.
    d.click(kSaveFile);
    d.choose(kValues, 6);
    d.click(IDOK);
  });
  command(frame, ID_PRODUCT_PROFILE);
  EXPECT_EQ(files_.read("kp270.pps"), "[ProductProfileSettings]\r\nBrand.............:=2\r\n");
  // Brand 6 is 0x0060. The Italian bit 0x0004 is not offered for this phone, yet it must survive
  // the write: 0x0024 becomes 0x0064.
  EXPECT_EQ(settings_word(), (std::vector<BYTE>{0x64, 0x00}));
  EXPECT_EQ(box_texts(), "");
}

// ---- short code memory ----

TEST_F(SettingsStation, ScmReadsAll125EntriesInNormalMode) {
  HWND frame = started();
  entry(1) = {"Bob", "123"};
  // The last location has a name that fills its 20 places, so the list line is checked both padded
  // and full.
  entry(125) = {std::string(20, 'N'), "+358401234567"};
  command(frame, ID_INIT_LOCAL_MODE);
  // The simulated clock does not run on by itself through the mode change: the four seconds and
  // the pumped messages let it finish. The assertion below then makes sure that the editor really
  // starts from local mode.
  plat::clk::advance_us(4'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  ASSERT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local);
  const std::size_t boxes = ui_.boxes().size();
  bool ran = false;
  // The technician sees the read's progress while the entries come.
  std::string progress;
  // The command blocks until the read is over, so the progress window can only be looked at from a
  // hook that runs during the waits. It keeps the first text it finds and then stops looking.
  const plat::clk::HookId hook = plat::clk::add_interrupt_point_hook([&] {
    for (HWND h : plat::win::top_level_windows())
      if (progress.empty() && IsWindowVisible(h) && GetDlgItem(h, 1031)) {
        progress = vtest::DialogDriver(h).text(1031);
        EXPECT_TRUE(vtest::DialogDriver(h).png(shot("rp258en_scm_reading.png")));
      }
  });
  ui_.answer_box(IDYES);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ran = true;
    // The hook goes first, as it captures this test's locals by reference and has no more to see
    // once the editor is open.
    plat::clk::remove_interrupt_point_hook(hook);
    EXPECT_EQ(progress.rfind("Please be patient!", 0), 0u) << "a progress window was shown: " << progress;
    EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Normal);
    ASSERT_EQ(d.count(kScmList), 125);
    // A line is the location in three places, a colon and a blank, the name padded to 20, a blank
    // and the number padded to 30. "Bob" therefore gets 17 blanks and "123" gets 27.
    EXPECT_EQ(d.item_text(kScmList, 0), "  1: Bob" + std::string(17, ' ') + " 123" + std::string(27, ' '));
    EXPECT_EQ(d.item_text(kScmList, 124), "125: " + std::string(20, 'N') + " +358401234567" + std::string(17, ' '));
    d.choose(kScmList, 124);
    EXPECT_EQ(d.text(kScmName), std::string(20, 'N'));
    EXPECT_EQ(d.text(kScmNumber), "+358401234567");
    EXPECT_TRUE(d.png(shot("rp258en_scm.png")));
    d.click(IDCANCEL);
  });
  command(frame, ID_SHORT_CODE_MEMORY);
  ASSERT_TRUE(ran);
  ASSERT_EQ(ui_.boxes().size(), boxes + 1) << box_texts(boxes);
  EXPECT_EQ(ui_.boxes()[boxes].text, "Read SCM entries from phone");
}

TEST_F(SettingsStation, ScmFileThatCannotBeWrittenIsSaidSo) {
  HWND frame = started();
  const std::size_t boxes = ui_.boxes().size();
  ui_.answer_box(IDYES);  // read
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(files_.path() + "/no such folder/phone.scm");
    ui_.answer_box(IDOK);
    d.click(kSaveFile);
    d.click(IDCANCEL);
  });
  command(frame, ID_SHORT_CODE_MEMORY);
  // The first new box is the question whether to read, the second the file error.
  ASSERT_EQ(ui_.boxes().size(), boxes + 2) << box_texts(boxes);
  EXPECT_NE(ui_.boxes()[boxes + 1].text.find("- File handling error"), std::string::npos) << box_texts(boxes);
}

// Save File after a declined read saves nothing: the entries never read
// would be saved empty and blank another phone's entries when loaded there.
TEST_F(SettingsStation, ScmSaveWithoutARead) {
  HWND frame = started();
  entry(1) = {"Bob", "123"};
  // An earlier file is put in place so that a refused save can be told from one that writes empty
  // entries over it.
  files_.write("phone.scm", "[SCM]\r\n1=Eve,1\r\n");
  const std::size_t boxes = ui_.boxes().size();
  ui_.answer_box(IDNO);  // not read
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(kScmList, 0);
    // Typing a name makes entry 1 a known one, which is why the message speaks of 124 entries and
    // not 125.
    d.type(kScmName, "Ann");
    ui_.answer_file(files_.path() + "/phone.scm");
    ui_.answer_box(IDOK);
    d.click(kSaveFile);
    d.click(IDCANCEL);
  });
  command(frame, ID_SHORT_CODE_MEMORY);
  // No answer is left over, so the file was asked for and the refusal was shown, in spite of the
  // save writing nothing.
  EXPECT_EQ(ui_.pending(), 0u);
  ASSERT_EQ(ui_.boxes().size(), boxes + 2) << box_texts(boxes);
  EXPECT_EQ(ui_.boxes()[boxes + 1].text.rfind("124 of 125 entries were not read or loaded.", 0), 0u)
      << box_texts(boxes);
  EXPECT_EQ(vtest::read_bytes(files_.path() + "/phone.scm"), "[SCM]\r\n1=Eve,1\r\n");
}

// Save File replaces the file whole: a text-form file keeps no header, a
// longer one no later entries; a save cut short leaves the earlier file.
TEST_F(SettingsStation, ScmSaveReplacesTheFileWhole) {
  HWND frame = started();
  entry(1) = {"Bob", "123"};
  // Each call runs the whole editor once, from the read to the closing. It returns true when the
  // read question was the only box; a save that fails shows one more and so returns false, as the
  // helper expects.
  auto save = [&](bool cut) {
    const std::size_t boxes = ui_.boxes().size();
    ui_.answer_box(IDYES);  // read
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(files_.path() + "/phone.scm");
      if (cut) ui_.answer_box(IDOK);  // the file could not be written
      d.click(kSaveFile);
      d.click(IDCANCEL);
    });
    command(frame, ID_SHORT_CODE_MEMORY);
    EXPECT_EQ(ui_.pending(), 0u);
    return ui_.boxes().size() == boxes + 1;  // only the question whether to read
  };
  ASSERT_TRUE(save(false));
  const std::string expected = vtest::read_bytes(files_.path() + "/phone.scm");
  // This guards the reference contents: if the read had failed, the later comparisons would be
  // made against a file of empty entries.
  ASSERT_EQ(expected.rfind("[SCM]\r\n1=Bob,123\r\n", 0), 0u) << "the entries read";
  std::string longer = expected;
  // Fifteen more entries make a file longer than the new one, so a save that merely wrote over its
  // beginning would leave a tail behind.
  for (int i = 126; i <= 140; ++i) longer += std::to_string(i) + "=Eve," + std::to_string(i) + "\r\n";
  vtest::expect_whole_save({
      files_.path(),
      "phone.scm",
      expected,
      longer,
      "\xAF%\xAFSCM PHONE\r\nEve/=1\r\n",
      save,
  });
}

TEST_F(SettingsStation, ScmWritesOnlyKnownEntriesUnlessAskedTo) {
  HWND frame = started();
  entry(1) = {"Bob", "123"};
  entry(3) = {"Ann", "456"};
  struct Row {
    int write_unknown;
    const char* entry3_after;
  } rows[] = {{IDNO, "Ann"}, {IDYES, ""}};
  // Both rows type a name into entry 1 without reading. Refusing the second question still writes
  // that entry and leaves entry 3 alone; agreeing writes the unread entries too, as blanks, and
  // "Ann" is lost.
  for (const Row& r : rows) {
    const std::size_t boxes = ui_.boxes().size();
    ui_.answer_box(IDNO);  // nothing read
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.choose(kScmList, 0);
      d.type(kScmName, "Eve");
      ui_.answer_box(IDYES);  // write the entries
      ui_.answer_box(r.write_unknown);
      d.click(IDOK);
    });
    command(frame, ID_SHORT_CODE_MEMORY);
    // The boxes come in this order: the read question, the write question and the one about
    // unknown entries.
    ASSERT_EQ(ui_.boxes().size(), boxes + 3) << box_texts(boxes);
    EXPECT_EQ(ui_.boxes()[boxes + 1].text, "Write SCM entries to phone");
    EXPECT_NE(ui_.boxes()[boxes + 2].text.find("124 of 125 entries were not read or loaded."), std::string::npos)
        << box_texts(boxes);
    EXPECT_EQ(entry(1).first, "Eve");
    EXPECT_EQ(entry(3).first, r.entry3_after);
    // The second row blanks this entry, and each row must start with it filled for its check to
    // mean anything.
    entry(3) = {"Ann", "456"};
  }
}

TEST_F(SettingsStation, ScmStaysOpenUnreadWhenNormalModeFails) {
  HWND frame = started();
  entry(1) = {"Bob", "123"};
  // The phone is put into local mode first, because in normal mode the editor needs no mode change
  // and the fault below would never matter.
  command(frame, ID_INIT_LOCAL_MODE);
  plat::clk::advance_us(4'000'000);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  // The phone answers no band selection: it cannot be brought back to normal mode.
  phone()->add_fault({sim::Rp258Phone::Fault::Silent, sim::rp258::kController, 0x0D, 0, -1});
  const std::size_t boxes = ui_.boxes().size();
  bool ran = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ran = true;
    ASSERT_EQ(d.count(kScmList), 125);
    // The entry is blank although the phone holds "Bob": 20 places for the name, one between and
    // 30 for the number make the 51 blanks.
    EXPECT_EQ(d.item_text(kScmList, 0), "  1: " + std::string(51, ' '));
    d.click(IDCANCEL);
  });
  command(frame, ID_SHORT_CODE_MEMORY);
  EXPECT_TRUE(ran);
  EXPECT_EQ(box_texts(boxes), "");  // neither a prompt of its own nor the read question
}

TEST_F(SettingsStation, ScmInNormalModeAsksBeforeWritingAndKeepsTheEditorOpenOnNo) {
  HWND frame = started();
  entry(1) = {"Bob", "123"};
  const int restarts = phone()->restarts;
  int passes = 0;
  ui_.answer_box(IDYES);  // read
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(kScmList, 0);
    d.type(kScmName, "Eve");
    ui_.answer_box(IDNO);  // not written
    d.click(IDOK);
    // The list is still visible after OK, so the refused write did not close the editor. The
    // counter carries this out of the handler.
    passes += d.visible(kScmList) ? 1 : 0;
    d.click(IDCANCEL);
  });
  command(frame, ID_SHORT_CODE_MEMORY);
  EXPECT_EQ(passes, 1);
  EXPECT_EQ(phone()->restarts, restarts);  // already in normal mode: no mode change
  EXPECT_EQ(entry(1).first, "Bob");
  ASSERT_EQ(ui_.boxes().size(), 2u) << box_texts();
  EXPECT_EQ(ui_.boxes()[1].text, "Write SCM entries to phone");
}

TEST_F(SettingsStation, ScmLoadsTheTextFormAndSaysWhatItCut) {
  HWND frame = started();
  std::string codes;
  // The codes run from /065 to /085, the letters A to U. That is 21 characters, one more than a
  // name may have, so U is cut and the box appears.
  for (int i = 0; i < 21; ++i) codes += "/0" + std::to_string(65 + i);
  // In this form a doubled slash stands for one slash, a lone slash ends the name, and a carriage
  // return ends the number, so "ignored" is dropped. The lines fill the locations in order from 1.
  files_.write("phone.scm", "\xAF%\xAFSCM PHONE\r\nAnn//Lee/=555\rignored\r\n" + codes + "/=1\r\n");
  const std::size_t boxes = ui_.boxes().size();
  ui_.answer_box(IDNO);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(files_.path() + "/phone.scm");
    ui_.answer_box(IDOK);  // "Name too long"
    d.click(kLoadFile);
    EXPECT_EQ(d.item_text(kScmList, 0).substr(0, 13), "  1: Ann/Lee ");
    // The number starts at column 26: five characters of location, 20 of name and one blank.
    EXPECT_EQ(d.item_text(kScmList, 0).substr(26, 4), "555 ");
    EXPECT_EQ(d.item_text(kScmList, 1).substr(0, 26), "  2: ABCDEFGHIJKLMNOPQRST ");
    EXPECT_EQ(d.item_text(kScmList, 2).substr(0, 6), "  3:  ");
    d.click(kScmWritePhone);  // every entry is known: no question
    d.click(IDCANCEL);
  });
  command(frame, ID_SHORT_CODE_MEMORY);
  ASSERT_EQ(ui_.boxes().size(), boxes + 2) << box_texts(boxes);
  EXPECT_EQ(ui_.boxes()[boxes + 1].text, "Name too long");
  EXPECT_EQ(entry(1), (std::pair<std::string, std::string>{"Ann/Lee", "555"}));
  EXPECT_EQ(entry(2).first, "ABCDEFGHIJKLMNOPQRST");
  // The file has two entries, yet the load makes all locations known, so the last one is written
  // to the phone as blank without a question.
  EXPECT_EQ(entry(125), (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(Kp270SettingsStation, ScmListHoldsTheEntriesOfThePhoneType) {
  HWND frame = started();
  int count = 0;
  ui_.answer_box(IDNO);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The count is taken inside the handler, as the list is gone once the dialog closes.
    count = d.count(kScmList);
    EXPECT_TRUE(d.png(shot("kp270_scm.png")));
    d.click(IDCANCEL);
  });
  command(frame, ID_SHORT_CODE_MEMORY);
  EXPECT_EQ(count, 98);  // an RPA-5 keeps 98 entries
}

}  // namespace
