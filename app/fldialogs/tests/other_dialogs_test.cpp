/*
 * Drives the smaller dialogs around the fault log through their controls: edit search, edit list,
 * macros, configuration, phone exchange and label settings. A test builds a dialog on the
 * fixture's services, registers with driver_.on_dialog what the user does, and then calls Execute,
 * which runs that script while the dialog is open. Answers to prompts are queued in ui_
 * beforehand, and the messages shown are collected there. Afterwards the test checks the result
 * code, the messages by their string number, and the files of the station, since those are what
 * the next dialog would read.
 */
#include "fl_fixture.h"

#include <fldialogs/config_dialog.h>
#include <fldialogs/edit_dialogs.h>
#include <fldialogs/fl_ids.h>
#include <fldialogs/label_dialogs.h>
#include <fldialogs/macro_dialog.h>
#include <fldialogs/swap_dialogs.h>

#include <vtest/file_size_limit.h>

#include <functional>
#include <memory>

namespace {

// Stored fields may be padded with blanks, so the tests compare them trimmed on the right.
std::string F(const CFaultLogEntry& r, int field) { return fl::TrimRight(r.GetField(static_cast<BYTE>(field))); }

// ---- Edit search ----

struct Search {
  // What is typed as the PSN and what becomes of it: stored is the eight-digit hex form kept in
  // field 3, and it counts only where accepted is true.
  const char* name;
  bool hex;
  const char* psn;
  bool accepted;
  const char* stored;  // field 3
};

class EditSearch : public FlTest, public ::testing::WithParamInterface<Search> {};

// The script fills in the whole form in both outcomes, so a refusal can only come from the PSN,
// the one input that differs between the cases.
TEST_P(EditSearch, Criteria) {
  const Search& p = GetParam();
  CFaultLogEntry criteria;
  // Something left over from an earlier search; the dialog has to clear it, or the new search
  // would be narrowed by a field the user cannot see.
  criteria.SetField(20, "old");
  fl::C_DlgFaultLogEditSearch dlg(nullptr, services_, &criteria);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    if (p.hex) d.click(IDC_FL_SEARCH_HEX);
    d.type(IDC_FL_SEARCH_PSN, p.psn);
    d.type(IDC_FL_SEARCH_SERIAL, "123456789012345");
    d.choose(IDC_FL_OPERATOR, 2);  // " ", OP1, OP2
    d.type(IDC_FL_PRODUCT, "TPX-8");
    d.type(IDC_FL_DATE, "01022024");
    if (std::string(p.name) == "Empty") Shot(d, "fl_edit_search");
    d.click(IDOK);
    // A refused PSN leaves the dialog open with the focus on the faulty field, so the script has
    // to cancel or Execute would not return.
    if (!p.accepted) {
      EXPECT_EQ(GetFocus(), d.item(IDC_FL_SEARCH_PSN));
      d.click(IDCANCEL);
    }
  });
  EXPECT_EQ(dlg.Execute(), p.accepted ? IDOK : IDCANCEL);
  const auto shown = TakeShown();
  if (!p.accepted) {
    ASSERT_EQ(shown.size(), 1u);
    // The message depends on the input mode: 31 for hex, 32 for decimal.
    EXPECT_EQ(shown[0].text, S(p.hex ? 31 : 32));
    return;
  }
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(F(criteria, 3), p.stored);
  EXPECT_EQ(F(criteria, 38), "123456789012345");
  EXPECT_EQ(F(criteria, 34), "OP2");
  EXPECT_EQ(F(criteria, 4), "TPX-8");
  EXPECT_EQ(F(criteria, 1), "01022024");
  EXPECT_EQ(F(criteria, 20), "");  // emptied at construction
}

// Hex input needs its pairs separated by spaces, which are dropped: 0A 1B 2C 3D is stored as
// 0A1B2C3D. Decimal input is converted, so 169552957 gives the same 0A1B2C3D and 999999999 gives
// 3B9AC9FF. Seven digits are refused, while an empty PSN is accepted as no criterion.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditSearch,
    ::testing::Values(Search{"Empty", false, "", true, ""}, Search{"Hex", true, "0A 1B 2C 3D", true, "0A1B2C3D"},
                      Search{"Decimal", false, "169552957", true, "0A1B2C3D"},
                      Search{"SevenDigits", false, "1234567", false, ""},
                      Search{"HexUnspaced", true, "0A1B2C3D", false, ""},
                      Search{"NineDigitsTooLarge", false, "999999999", true, "3B9AC9FF"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Edit list ----

class EditList : public FlTest {
 protected:
  // The first and third records share a PSN and differ in their serial numbers, so a search by PSN
  // gives two matches that are not neighbours in the log.
  void SetUp() override {
    FlTest::SetUp();
    WriteFullLog({Record("0012D687", "111111111111111", "01022024"),
                  Record("0A1B2C3D", "222222222222222", "02022024"),
                  Record("0012D687", "333333333333333", "03022024")});
  }
};

TEST_F(EditList, EditsTheChosenRecordOnly) {
  CFaultLogEntry criteria;
  // Matches records 1 and 3 of the log, which become rows 0 and 1 of the list.
  criteria.SetField(3, "0012D687");
  fl::C_DlgFaultLogEditList dlg(nullptr, services_, &criteria);
  // Queued ahead because the record dialog asks about blank customer lines when OK is pressed.
  ui_.answers.push_back(1);  // no customer lines: accepted
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    ASSERT_EQ(d.count(IDC_FL_MATCH_LIST), 2);
    // The list shows the PSN in decimal with nine digits: hex 0012D687 is 1234567, shown as
    // 001234567.
    EXPECT_EQ(d.item_text(IDC_FL_MATCH_LIST, 1).substr(0, 12), "001234567   ");
    Shot(d, "fl_edit_list");
    // Registered before the double click, because that click opens the record dialog and returns
    // only when it has closed.
    driver_.on_dialog([&](vtest::DialogDriver& r) {
      EXPECT_EQ(r.text(IDC_FL_SERIAL), "333333333333333");
      r.type(IDC_FL_TEXT1, "fixed");
      r.click(IDOK);
    });
    d.double_click(IDC_FL_MATCH_LIST, 1);
    EXPECT_EQ(d.selection(IDC_FL_MATCH_LIST), 1);  // the same place after the refill
    d.click(IDCANCEL);
  });
  dlg.Execute();
  const auto log = ReadFullLog();
  ASSERT_EQ(log.size(), 3u);
  // Row 1 of the list is index 2 of the log; an edit that took the row for the record's position
  // would have changed log[1].
  EXPECT_EQ(F(log[2], 33), "fixed");
  EXPECT_EQ(F(log[2], 38), "333333333333333");
  EXPECT_EQ(F(log[0], 33), "");
  EXPECT_EQ(F(log[1], 33), "");
}

TEST_F(EditList, RefusedWhenTheRecordChangedMeanwhile) {
  CFaultLogEntry criteria;
  // With a single match the record dialog opens without a choice in the list, so the script below
  // handles that dialog and not the list.
  criteria.SetField(38, "111111111111111");  // one match: opened at once
  fl::C_DlgFaultLogEditList dlg(nullptr, services_, &criteria);
  ui_.answers.push_back(1);
  std::string before;
  driver_.on_dialog([&](vtest::DialogDriver& r) {
    // Another station rewrote the log: record 1 is now another repair.
    const std::string path = station_.dir().path() + "/fl/flf_001.log";
    std::string bytes = station_.read("fl/flf_001.log");
    const std::size_t at = bytes.find("0012D687");
    // Eight characters replace eight, so the file keeps its length and the records keep their
    // positions; only the content tells that the record is a different one.
    bytes.replace(at, 8, "0BADF00D");
    station_.write("fl/flf_001.log", bytes);
    // Taken after the foreign change, so the comparison at the end shows that the edit wrote
    // nothing over it.
    before = bytes;
    r.type(IDC_FL_TEXT1, "lost?");
    r.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(station_.read("fl/flf_001.log"), before);
  const auto shown = TakeShown();
  ASSERT_FALSE(shown.empty());
  // The question about the customer lines comes first, so the refusal is looked for at the end of
  // the list.
  EXPECT_EQ(shown.back().text, S(8216));
}

// The refill after an edit finds nothing (another station replaced both
// matches meanwhile): the list says so and closes, as it does when it opens.
TEST_F(EditList, NoMatchLeftAfterAnEditCloses) {
  CFaultLogEntry criteria;
  criteria.SetField(3, "0012D687");
  fl::C_DlgFaultLogEditList dlg(nullptr, services_, &criteria);
  ui_.answers.push_back(1);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    ASSERT_EQ(d.count(IDC_FL_MATCH_LIST), 2);
    driver_.on_dialog([&](vtest::DialogDriver& r) {
      std::string bytes = station_.read("fl/flf_001.log");
      // Replaces both occurrences and then stops, since the new text does not contain the one
      // searched for. The edit is then refused and the refill finds no record with the PSN.
      for (std::size_t at; (at = bytes.find("0012D687")) != std::string::npos;) bytes.replace(at, 8, "0BADF00D");
      station_.write("fl/flf_001.log", bytes);
      r.click(IDOK);
    });
    d.double_click(IDC_FL_MATCH_LIST, 0);
    // Once it has said so, the list has closed itself.
    const bool closed = !ui_.shown.empty() && ui_.shown.back().text == S(33);
    EXPECT_TRUE(closed);
    // Without this a list that failed to close would keep Execute waiting instead of letting the
    // test fail.
    if (!closed) d.click(IDCANCEL);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  // After the question about the blank customer lines.
  std::vector<std::string> texts;
  for (auto& m : TakeShown()) texts.push_back(m.text);
  ASSERT_EQ(texts.size(), 3u);
  // First the refusal because the record changed, then the notice that nothing matches.
  EXPECT_EQ(texts[1], S(8216));
  EXPECT_EQ(texts[2], S(33));
}

// No script is registered: with no match the list shows its message and ends by itself.
TEST_F(EditList, NoMatchCloses) {
  CFaultLogEntry criteria;
  criteria.SetField(4, "NONE");
  fl::C_DlgFaultLogEditList dlg(nullptr, services_, &criteria);
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_EQ(TakeShown().at(0).text, S(33));
}

// ---- Macro dialog ----

TEST_F(FlTest, MacroDialogStoresAndApplies) {
  // The record the macro is taken from. Fields 4 and 10 are filled to be carried into the macro
  // file or used to find it, field 6 to show that not every field goes along.
  CFaultLogEntry current;
  current.SetField(4, "TPX-8");
  current.SetField(10, "F1");
  current.SetField(6, "notmacro");
  {
    // The block ends the first dialog before the second is made, so the macro can reach the second
    // one only through the file.
    fl::C_DlgFaultLogMacro dlg(nullptr, services_, &current, "RPUI.FL");
    // The name for the new macro is asked for in an input prompt, answered from this queue when
    // Add is pressed.
    ui_.inputs.push_back("Board swap");
    driver_.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.text(IDC_FL_MACRO_PRODUCT), "TPX-8");
      // The list shows ten places even before a macro has been stored; the test uses the one at
      // index 2.
      EXPECT_EQ(d.count(IDC_FL_MACRO_LIST), 10);
      d.choose(IDC_FL_MACRO_LIST, 2);
      d.click(IDC_FL_MACRO_ADD);
      EXPECT_EQ(d.item_text(IDC_FL_MACRO_LIST, 2), "Board swap");
      Shot(d, "fl_macros");
      // Adding has already written the macro, so Cancel does not take it back, as the search in
      // RPUI.FL below shows.
      d.click(IDCANCEL);
    });
    dlg.Execute();
  }
  EXPECT_NE(station_.read("val/RPUI.FL").find("Board swap"), std::string::npos);
  // A fresh record with only the product set, so what appears in its other fields comes from the
  // macro.
  CFaultLogEntry target;
  target.SetField(4, "TPX-8");
  fl::C_DlgFaultLogMacro dlg(nullptr, services_, &target, "RPUI.FL");
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(IDC_FL_MACRO_LIST, 2);
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(F(target, 10), "F1");
  EXPECT_EQ(F(target, 6), "");  // not a macro field
}

// ---- Configuration ----

class Config : public FlTest {
 protected:
  std::string Vardo() const { return station_.read("vardo.ini"); }
};

TEST_F(Config, OkWritesTheSwitchesAndProductLimits) {
  services_.phone_type = "RTA-5";
  // No phone answers, so the dialog has only the phone family and vardo.ini to go by.
  services_.read_phone_record = [](char*) { return false; };
  // FaultLogActive missing, ManualEntry "True", AutoPrompt "False".
  WritePrivateProfileString("FAULTLOG", "ManualEntry", "True", ".\\vardo.ini");
  WritePrivateProfileString("FAULTLOG", "AutoPrompt", "False", ".\\vardo.ini");
  // The configuration was built in SetUp, before the two switches were written, and has to read
  // the file again.
  configuration_->ReadINIFileData();
  fl::C_DlgFaultLogConfig dlg(nullptr, services_);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    // A missing FaultLogActive key counts as switched on.
    EXPECT_EQ(d.checked(IDC_FLC_ACTIVE), 1u);
    EXPECT_EQ(d.checked(IDC_FLC_MANUAL), 1u);
    EXPECT_EQ(d.checked(IDC_FLC_AUTO), 0u);
    EXPECT_EQ(d.text(IDC_FLC_STATION), "001");
    EXPECT_EQ(d.count(IDC_FLC_PRODUCT), 2);
    // TPX-8 has no section in vardo.ini, so its warranty shows the default of 12.
    EXPECT_EQ(d.text(IDC_FLC_WARRANTY), "12");
    d.choose(IDC_FLC_PRODUCT, 1);  // TPX-9: 24 months, 30 minutes
    EXPECT_EQ(d.text(IDC_FLC_WARRANTY), "24");
    EXPECT_EQ(d.text(IDC_FLC_MAX_TIME), "30");
    // 12 and 60 are the default limits, so typing them brings TPX-9 back to a product with nothing
    // to store.
    d.type(IDC_FLC_WARRANTY, "12");
    d.type(IDC_FLC_MAX_TIME, "60");
    // Changing the product must keep what was typed for the previous one; the limits of both are
    // checked in the file after OK.
    d.choose(IDC_FLC_PRODUCT, 0);
    d.type(IDC_FLC_MAX_TIME, "45");
    d.click(IDC_FLC_AUTO);
    Shot(d, "fl_config");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  const std::string ini = Vardo();
  EXPECT_NE(ini.find("FaultLogActive=True"), std::string::npos);
  EXPECT_NE(ini.find("ManualEntry=True"), std::string::npos);
  EXPECT_NE(ini.find("AutoPrompt=True"), std::string::npos);
  // TPX-9 is back at the defaults: its section goes; TPX-8 keeps 45.
  EXPECT_EQ(ini.find("[TPX-9]"), std::string::npos);
  char max[8] = {};
  GetPrivateProfileString("TPX-8", "MaxTimeToRepair", "", max, sizeof max, ".\\vardo.ini");
  EXPECT_STREQ(max, "45");
}

// A product's warranty and repair-time limits show at most three characters.
TEST_F(Config, ProductLimitsShowAtMostThreeCharacters) {
  services_.phone_type = "RTA-5";
  services_.read_phone_record = [](char*) { return false; };
  const struct {
    const char* stored;
    // The stored 1234 is cut after its third character and shown as 123, while 999 just fits.
    const char* shown;
  } rows[] = {{"999", "999"}, {"1234", "123"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    WritePrivateProfileString("TPX-9", "WarrantyPeriod", row.stored, ".\\vardo.ini");
    WritePrivateProfileString("TPX-9", "MaxTimeToRepair", row.stored, ".\\vardo.ini");
    // Made anew for each row, after the file was changed. The configuration is not read again, so
    // the limits shown come from vardo.ini itself.
    fl::C_DlgFaultLogConfig dlg(nullptr, services_);
    driver_.on_dialog([&](vtest::DialogDriver& d) {
      d.choose(IDC_FLC_PRODUCT, 1);
      EXPECT_EQ(d.text(IDC_FLC_WARRANTY), row.shown);
      EXPECT_EQ(d.text(IDC_FLC_MAX_TIME), row.shown);
      d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
  }
}

// OK on a disk that cannot take vardo.ini: the message, the file as it was,
// the configuration as the file has it, and the dialog stays open.
TEST_F(Config, AFailedSaveIsShownAndTheDialogStaysOpen) {
  const std::string before = Vardo();
  fl::C_DlgFaultLogConfig dlg(nullptr, services_);
  bool open_after_ok = false;
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_FLC_STATION, "XYZ");
    d.type(IDC_FLC_CENTRE, "654321");
    {
      // Twenty bytes are far less than vardo.ini needs, so the save cannot finish. The limit
      // covers only the click on OK.
      FileSizeLimit full_disk(20);
      d.click(IDOK);
    }
    // Noted inside the script, because the window is gone once Execute has returned.
    open_after_ok = IsWindow(d.handle()) != 0;
    d.click(IDCANCEL);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_TRUE(open_after_ok);
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, S(8217));
  EXPECT_EQ(Vardo(), before);
  // The station ID typed as XYZ must not stay behind in memory when the file still says 001.
  EXPECT_STREQ(configuration_->GetStationId(), "001");
}

// Both country lists show the station's countries, with the configured ones
// chosen (vardo.ini: origin FI, repair GB), and also where none is configured
// yet, as on a new station; OK stores the two-letter codes chosen.
TEST_F(Config, CountryListsShowTheCountriesAndTheConfiguredOnes) {
  // Both rounds share one vardo.ini, and the first ends with ES and FR stored; the second clears
  // both keys to play a new station.
  for (const char* configured : {"configured", "new_station"}) {
    SCOPED_TRACE(configured);
    const bool none = std::string(configured) == "new_station";
    if (none) {
      WritePrivateProfileString("FAULTLOG", "CountryOfOrigin", "", ".\\vardo.ini");
      WritePrivateProfileString("FAULTLOG", "CountryOfRepair", "", ".\\vardo.ini");
    }
    configuration_->ReadINIFileData();
    fl::C_DlgFaultLogConfig dlg(nullptr, services_);
    driver_.on_dialog([&](vtest::DialogDriver& d) {
      for (int list : {IDC_FLC_ORIGIN, IDC_FLC_REPAIR}) {
        // What the drop-down list shows the technician.
        const std::vector<std::string> shown = d.shown_items(list);
        ASSERT_EQ(shown.size(), 15u) << list;
        EXPECT_EQ(shown[0], "AT Austria") << list;
        EXPECT_EQ(shown[6], "GB United Kingdom") << list;
        EXPECT_EQ(shown[14], "CH Switzerland") << list;
      }
      // With no code configured nothing is chosen, yet the list itself still has its fifteen
      // countries.
      EXPECT_EQ(d.text(IDC_FLC_ORIGIN), none ? "" : "FI Finland");
      EXPECT_EQ(d.text(IDC_FLC_REPAIR), none ? "" : "GB United Kingdom");
      d.choose(IDC_FLC_ORIGIN, 12);  // ES Spain
      d.choose(IDC_FLC_REPAIR, 4);   // FR France
      Shot(d, std::string("fl_config_countries_") + configured);
      d.click(IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    char origin[8] = {}, repair[8] = {};
    GetPrivateProfileString("FAULTLOG", "CountryOfOrigin", "", origin, sizeof origin, ".\\vardo.ini");
    GetPrivateProfileString("FAULTLOG", "CountryOfRepair", "", repair, sizeof repair, ".\\vardo.ini");
    // Only the code is stored, not the text shown: ES Spain becomes ES.
    EXPECT_STREQ(origin, "ES");
    EXPECT_STREQ(repair, "FR");
  }
}

TEST_F(Config, ClearedSwitchesAndStationId) {
  fl::C_DlgFaultLogConfig dlg(nullptr, services_);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_FALSE(d.enabled(IDC_FLC_PRODUCT));  // no phone family loaded
    // Switching the fault log off also disables manual entry and the automatic prompt, and takes
    // the mark off manual entry, which is then saved as False.
    d.click(IDC_FLC_ACTIVE);
    EXPECT_FALSE(d.enabled(IDC_FLC_MANUAL));
    EXPECT_EQ(d.checked(IDC_FLC_MANUAL), 0u);
    EXPECT_FALSE(d.enabled(IDC_FLC_AUTO));
    // Two characters are refused, and so is the blank in the next try; AB_ passes. That makes two
    // messages and one successful OK.
    d.type(IDC_FLC_STATION, "AB");
    d.click(IDOK);
    EXPECT_EQ(GetFocus(), d.item(IDC_FLC_STATION));
    d.type(IDC_FLC_STATION, "A B");
    d.click(IDOK);
    d.type(IDC_FLC_STATION, "AB_");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, S(82));
  const std::string ini = Vardo();
  EXPECT_NE(ini.find("FaultLogActive=False"), std::string::npos);
  EXPECT_NE(ini.find("ManualEntry=False"), std::string::npos);
  EXPECT_NE(ini.find("StationID=AB_"), std::string::npos);
  EXPECT_NE(ini.find("[TPX-9]"), std::string::npos);  // no product written
}

// ---- Exchange ----

class Swap : public FlTest {
 protected:
  // The simulated phone hands out the serial numbers in phones_ one per read, and an empty list
  // means that no phone could be read.
  void SetUp() override {
    FlTest::SetUp();
    station_.write("zapsswap.ini", "[CENTRE]\r\nCentreID=CENTRE9\r\n");
    services_.phone_type = "RTA-5";
    services_.read_phone_record = [this](char* record) {
      if (phones_.empty()) return false;
      // The serial number starts at offset 14 of the record; the size of 17 allows sixteen
      // characters and the closing zero.
      std::snprintf(record + 14, 17, "%s", phones_.front().c_str());
      phones_.erase(phones_.begin());
      return true;
    };
  }
  std::vector<std::string> phones_;
};

TEST_F(Swap, FirstSwapFromBothPhones) {
  // The first phone is listed twice so that it is read again when the dialog expects the second
  // one.
  phones_ = {"111111111111111", "111111111111111", "222222222222222"};
  fl::C_ZAPSSwap dlg(nullptr, services_);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_SWAP_HINT), S(8210));
    d.click(IDOK);  // reads the phone taken in
    EXPECT_EQ(d.text(IDC_SWAP_FIRST), "111111111111111");
    EXPECT_EQ(GetFocus(), d.item(IDC_SWAP_SECOND));
    EXPECT_EQ(d.text(IDC_SWAP_HINT), S(8211));
    d.click(IDOK);  // the same phone again
    // The same serial number is not taken as the second phone: the field stays empty and the focus
    // moves on to the text.
    EXPECT_EQ(d.text(IDC_SWAP_SECOND), "");
    EXPECT_EQ(GetFocus(), d.item(IDC_SWAP_TEXT));
    // Typing nothing serves only to bring the focus back, so that the next OK reads a phone again.
    d.type(IDC_SWAP_SECOND, "");  // back to the second phone
    d.click(IDOK);
    EXPECT_EQ(d.text(IDC_SWAP_SECOND), "222222222222222");
    d.type(IDC_SWAP_TEXT, "screen; broken");
    // The semicolon separates the fields of a line in zapsswap.log, so a text that contains one
    // would shift the fields after it.
    d.click(IDOK);  // ';' refused: stays open
    d.type(IDC_SWAP_TEXT, "screen broken");
    Shot(d, "fl_swap");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, S(8190));
  EXPECT_EQ(shown[0].title, "Vardo Error");
  EXPECT_EQ(shown[1].text, S(8198));
  const std::string log = station_.read("logs/zapsswap.log");
  // Only the fixed start is compared: the 22 characters reach through the centre's ID, taken from
  // zapsswap.ini, to the first character of the next field.
  EXPECT_EQ(log.substr(0, 22), "KVRSWAP;V1.0;CENTRE9;2");
  EXPECT_NE(log.find("SWAP;111111111111111;222222222222222;screen broken;2"), std::string::npos);
  // One exchange was recorded, and the closing line of the log carries a 1.
  EXPECT_NE(log.find("END;1;\r\n"), std::string::npos);
}

TEST_F(Swap, FailedAppendKeepsTheInput) {
  // A temporary file already lies where the append would put its own; it may be the only copy of
  // earlier data, so the append must fail and not overwrite it.
  station_.write("logs/zapsswap.tmp", "only copy");
  fl::C_ZAPSSwap dlg(nullptr, services_);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_SWAP_FIRST, "ABCDE123456");
    d.type(IDC_SWAP_SECOND, "111111111111111");
    d.type(IDC_SWAP_TEXT, "exchange");
    d.click(IDOK);
    // The input is still there after the failure, so the user need not enter the exchange again.
    EXPECT_EQ(d.text(IDC_SWAP_FIRST), "ABCDE123456");
    d.click(IDCANCEL);
  });
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_EQ(TakeShown().at(0).text, S(8197));
  EXPECT_EQ(station_.read("logs/zapsswap.tmp"), "only copy");
}

TEST_F(Swap, CentreId) {
  fl::C_ZAPSSwpConf dlg(nullptr, services_);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_CENTRE_ID), "CENTRE9");
    Shot(d, "fl_centre");
    d.type(IDC_CENTRE_ID, "NEW;ONE");
    // Refused for the semicolon, which would break the header line of the exchange log; the blank
    // in the next name is accepted.
    d.click(IDOK);
    d.type(IDC_CENTRE_ID, "NEW ONE");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(fl::ReadCentreId(), "NEW ONE");
  EXPECT_EQ(TakeShown().size(), 1u);
}

// ---- Labels ----

class Labels : public FlTest {
 protected:
  // Two blanks, one printer with settings of its own, and a second printer that is installed in
  // win.ini but has no section here.
  void SetUp() override {
    FlTest::SetUp();
    station_.write("tagprint.ini",
                   "[SETTINGS]\r\nNumberBlanks=2\r\nLabelDir=\\LABELS\r\n"
                   "[Small]\r\nXOffset=5\r\nYOffset=-3\r\n[Large]\r\nXOffset=10\r\nYOffset=20\r\n"
                   "[Laser 1]\r\nLabelBlank=Small\r\nMultiply=1.50\r\n"
                   "[DEFAULT PRINTER]\r\nDriver=LASER\r\nName=Laser 1\r\nPort=LPT1:\r\n");
    station_.write("windows/win.ini", "[PrinterPorts]\r\nLaser 1=LASER,LPT1:,15,45\r\nInk 2=INK,LPT2:,15,45\r\n");
  }
  std::string Tag() const { return station_.read("tagprint.ini"); }
};

TEST_F(Labels, BlanksAddedRemovedReservedRefused) {
  fl::C_DlgConfigLabelBlanks dlg(nullptr, services_);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    ASSERT_EQ(d.count(IDC_LB_LIST), 2);
    EXPECT_EQ(d.text(IDC_LB_X), "5");
    EXPECT_EQ(d.text(IDC_LB_Y), "-3");
    Shot(d, "fl_label_blanks");
    // The script for the name dialog has to be waiting before Add is pressed, since Add opens that
    // dialog at once. Two names are refused there with a message each, and the same dialog then
    // accepts the third.
    driver_.on_dialog([&](vtest::DialogDriver& a) {
      a.type(IDC_LB_NAME, "Settings");
      a.click(IDOK);  // refused
      a.type(IDC_LB_NAME, "Ink 2");
      a.click(IDOK);  // a printer: refused
      a.type(IDC_LB_NAME, "Medium");
      a.type(IDC_LB_X, "7");
      a.type(IDC_LB_Y, "8");
      Shot(a, "fl_add_blank");
      a.click(IDOK);
    });
    d.click(IDC_LB_ADD);
    EXPECT_EQ(d.count(IDC_LB_LIST), 3);
    // The new blank is selected after it was added, so its offsets are the ones shown.
    EXPECT_EQ(d.text(IDC_LB_X), "7");
    // Row 0 is Small. Two blanks plus Medium less Small gives the NumberBlanks=2 checked below.
    d.choose(IDC_LB_LIST, 0);
    d.click(IDC_LB_REMOVE);
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(TakeShown().size(), 2u);
  const std::string tag = Tag();
  EXPECT_EQ(tag.find("[Small]"), std::string::npos);
  EXPECT_NE(tag.find("[Medium]"), std::string::npos);
  EXPECT_NE(tag.find("NumberBlanks=2"), std::string::npos);
  EXPECT_NE(tag.find("LabelDir=\\LABELS"), std::string::npos);
  // The printer's section stays although the blank it names has been removed.
  EXPECT_NE(tag.find("[Laser 1]"), std::string::npos);
}

TEST_F(Labels, PrintersAndTheDefault) {
  fl::C_DlgConfigLabelPrinters dlg(nullptr, services_);
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    ASSERT_EQ(d.count(IDC_LP_LIST), 2);
    // The default printer is marked by the prefix in string 103, the others by the one in string
    // 104.
    EXPECT_EQ(d.item_text(IDC_LP_LIST, 0), S(103) + "Laser 1");
    EXPECT_EQ(d.text(IDC_LP_MULTIPLY), "1.50");
    EXPECT_EQ(d.text(IDC_LP_BLANK), "Small");
    EXPECT_EQ(d.text(IDC_LP_X), "5");
    d.type(IDC_LP_MULTIPLY, "1");
    // The scale is brought to two decimals when its field loses the focus, and the waiting
    // messages have to be handled before the new text can be seen.
    SetFocus(d.item(IDC_LP_BLANK));  // leaves the scale factor
    plat::win::pump_waiting();
    EXPECT_EQ(d.text(IDC_LP_MULTIPLY), "1.00");
    d.choose(IDC_LP_BLANK, 2);  // Large
    d.choose(IDC_LP_LIST, 1);
    // A printer without a section shows string 8120 in place of a blank's name.
    EXPECT_EQ(d.text(IDC_LP_BLANK), S(8120));
    // Choosing opens the print dialog, so its answer is set before the click; the prefixes then
    // change places.
    driver_.answer_print("INK", "Ink 2", "LPT2:");
    d.click(IDC_LP_CHOOSE);
    EXPECT_EQ(d.item_text(IDC_LP_LIST, 1), S(103) + "Ink 2");
    EXPECT_EQ(d.item_text(IDC_LP_LIST, 0), S(104) + "Laser 1");
    Shot(d, "fl_label_printers");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  const std::string tag = Tag();
  EXPECT_EQ(tag.find("Multiply"), std::string::npos);  // 1.00 leaves no key
  EXPECT_NE(tag.find("LabelBlank=Large"), std::string::npos);
  // Ink 2 became the default printer but kept scale 1.00 and no blank, so it is named under
  // [DEFAULT PRINTER] and gets no section.
  EXPECT_EQ(tag.find("[Ink 2]"), std::string::npos);
  EXPECT_NE(tag.find("Name=Ink 2"), std::string::npos);
}

// OK on a disk that cannot take the file: the message, tagprint.ini as it
// was, and the dialog stays open with what was entered.
struct LabelSaveCase {
  // Builds one of the two label dialogs behind their common base, so that a single test covers
  // both; help is the help number its failure message must carry.
  const char* name;
  std::function<std::unique_ptr<VTDialog>(const fl::Services&)> make;
  unsigned help;
};

class LabelSaves : public Labels, public ::testing::WithParamInterface<LabelSaveCase> {};

TEST_P(LabelSaves, AFailedSaveIsShownAndTheDialogStaysOpen) {
  const std::string before = Tag();
  const std::vector<std::string> files = station_.dir().names();
  std::unique_ptr<VTDialog> dlg = GetParam().make(services_);
  bool open_after_ok = false;
  driver_.on_dialog([&](vtest::DialogDriver& d) {
    {
      // OK is pressed without any change, and still the save is attempted; twenty bytes are too
      // few for tagprint.ini.
      FileSizeLimit full_disk(20);
      d.click(IDOK);
    }
    open_after_ok = IsWindow(d.handle()) != 0;
    d.click(IDCANCEL);
  });
  EXPECT_EQ(dlg->Execute(), IDCANCEL);
  EXPECT_TRUE(open_after_ok);
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, S(8214));
  EXPECT_EQ(shown[0].help, static_cast<long>(GetParam().help));
  EXPECT_EQ(Tag(), before);
  EXPECT_EQ(station_.dir().names(), files);  // no temporary left
}

// Both dialogs report a failed save with the same text, string 8214, and differ in the help
// number.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelSaves,
    ::testing::Values(LabelSaveCase{"Blanks",
                                    [](const fl::Services& s) -> std::unique_ptr<VTDialog> {
                                      return std::make_unique<fl::C_DlgConfigLabelBlanks>(nullptr, s);
                                    },
                                    0xE053},
                      LabelSaveCase{"Printers",
                                    [](const fl::Services& s) -> std::unique_ptr<VTDialog> {
                                      return std::make_unique<fl::C_DlgConfigLabelPrinters>(nullptr, s);
                                    },
                                    0xE054}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
