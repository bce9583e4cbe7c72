/*
 * Drives the fault log service and repair dialogs through scripted input and checks the record,
 * the messages and the focus that come out. A test fills a CFaultLogEntry, builds a dialog on it
 * and hands Run a script that plays while Execute is running. Answers to questions are queued in
 * ui_.answers before the step that asks them, and TakeShown collects the messages afterwards.
 * Settings for the products and for the test's validation library pass through ini files, so they
 * have to be written before the dialog needs them.
 */
#include "fl_fixture.h"

#include <fldialogs/entry_dialogs.h>
#include <fldialogs/fault_macro.h>
#include <fldialogs/fl_ids.h>

using fl::C_DlgFaultLogRepair;
using fl::C_DlgFaultLogService;

namespace {

// Takes off the trailing blanks that PadFields adds, so expectations can be written without regard
// to column widths.
std::string F(const CFaultLogEntry& r, int field) { return fl::TrimRight(r.GetField(static_cast<BYTE>(field))); }

class EntryTest : public FlTest {
 protected:
  // An automatic entry of a phone found: its phone texts filled in.
  CFaultLogEntry Automatic() {
    // Field 0 holds A for an automatic entry, field 3 the PSN in hexadecimal, field 4 the product,
    // field 32 the repair time and field 38 the serial number. The tests below change single
    // fields of this record to make their case.
    CFaultLogEntry r;
    r.SetField(0, "A");
    r.SetField(1, "01012000");
    r.SetField(2, "0000");
    r.SetField(3, "0012D687");
    r.SetField(4, "TPX-8");
    r.SetField(38, "123456789012345");
    r.SetField(34, "OP1");
    r.SetField(32, "15");
    r.PadFields();
    return r;
  }
  CFaultLogEntry Manual() {
    // Differs from the automatic entry in field 0 alone, so a different outcome comes from the
    // kind of entry and not from its data.
    CFaultLogEntry r = Automatic();
    r.SetField(0, "M");
    return r;
  }
  // The script has to be registered first, because Execute returns only once the dialog is closed.
  // For the same reason each script must end the dialog itself, with OK or Cancel; the button's id
  // is the result.
  int Run(C_DlgFaultLogService& dlg, std::function<void(vtest::DialogDriver&)> script) {
    driver_.on_dialog(std::move(script));
    return dlg.Execute();
  }
  // Sets the result that the validation library will give when a dialog asks it. Call it before OK
  // is clicked.
  void SetResult(int result) {
    WritePrivateProfileString("VALIDATE", "Result", std::to_string(result).c_str(), ".\\fltestfn.ini");
  }
  // Reads back what the library noted about the call. The default is empty, so an empty text also
  // tells that no such note was made.
  std::string Validated(const char* key) {
    char out[64] = {};
    GetPrivateProfileString("VALIDATE", key, "", out, sizeof out, ".\\fltestfn.ini");
    return out;
  }
};

TEST_F(EntryTest, PsnShownInBothForms) {
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogService dlg(nullptr, services_, &logger, &record, false);
  Run(dlg, [&](vtest::DialogDriver& d) {
    // The stored 0012D687 is 1234567 in decimal, shown with leading zeros to nine digits. The
    // hexadecimal form shows the same four bytes in pairs, and a second click has to lead back to
    // the decimal text.
    EXPECT_EQ(d.text(IDC_FL_PSN), "001234567");
    d.click(IDC_FL_PSN_HEX);
    EXPECT_EQ(d.text(IDC_FL_PSN), "00 12 D6 87");
    Shot(d, "fl_service");
    d.click(IDC_FL_PSN_HEX);
    EXPECT_EQ(d.text(IDC_FL_PSN), "001234567");
    d.click(IDCANCEL);
  });
}

TEST_F(EntryTest, AutomaticEntryKeepsPhoneFieldsAndIsNotValidated) {
  // Result 3 would be a complaint about the serial number for a manual entry. OK still closes this
  // dialog, which shows that the result was not consulted.
  SetResult(3);
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogService dlg(nullptr, services_, &logger, &record, false);
  EXPECT_EQ(Run(dlg,
                [&](vtest::DialogDriver& d) {
                  EXPECT_FALSE(d.enabled(IDC_FL_SERIAL));
                  EXPECT_FALSE(d.enabled(7001));
                  EXPECT_TRUE(d.enabled(IDOK));  // TPX-8 is a product of RTA-5
                  d.type(IDC_FL_FIELD6, "REF42");
                  d.choose(IDC_FL_COUNTRY, 4);  // "FR France"
                  d.click(IDOK);
                }),
            IDOK);
  EXPECT_EQ(Validated("Serial"), "");  // the library was not asked
  EXPECT_EQ(F(record, 6), "REF42");
  EXPECT_EQ(F(record, 3), "0012D687");
  // The field is ten characters long, as in GB123456FI: a country, six digits and a second
  // country. The chosen country is the part from position 8.
  EXPECT_EQ(std::string(record.GetField(39)).substr(8), "FR");
  EXPECT_EQ(F(record, 34), "OP1");
}

TEST_F(EntryTest, ProductLookupEnablesOk) {
  CFaultLogEntry record = Manual();
  // Starts without a product, so OK is disabled until a lookup succeeds.
  record.SetField(4, "");
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogService dlg(nullptr, services_, &logger, &record, false);
  Run(dlg, [&](vtest::DialogDriver& d) {
    EXPECT_FALSE(d.enabled(IDOK));
    EXPECT_TRUE(d.enabled(IDC_FL_SERIAL));  // a manual entry edits the phone fields
    d.type(IDC_FL_PRODUCT, "XYZ-1");
    // The lookup runs when the focus leaves the product field, so each product typed is followed
    // by typing into another field. Checking OK straight after the product would test the state of
    // the previous lookup.
    d.type(IDC_FL_FIELD6, "x");  // leaves the product code
    EXPECT_FALSE(d.enabled(IDOK));
    d.type(IDC_FL_PRODUCT, "TPX-9");
    d.type(IDC_FL_FIELD6, "y");
    EXPECT_TRUE(d.enabled(IDOK));
    d.click(IDCANCEL);
  });
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 1u);  // only the unknown product
  EXPECT_EQ(shown[0].text, S(64));
  EXPECT_EQ(shown[0].help, 0x800a);
}

// The repair time is asked about below one minute and above the product's
// longest repair time (60 by default; TPX-9 has 30).
struct TimeCase {
  const char* time;
  const char* product;
  long help;  // 0: no question
};

// Combines the entry fixture with the table below, so every row runs as a test of its own.
class RepairTime : public EntryTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(RepairTime, Prompted) {
  const TimeCase& p = GetParam();
  CFaultLogEntry record = Automatic();
  record.SetField(4, p.product);
  record.SetField(32, p.time);
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogService dlg(nullptr, services_, &logger, &record, false);
  // Queued for every row, also for those that expect no question; there it is simply left over.
  ui_.answers.push_back(2);  // Cancel: correct it
  const int result = Run(dlg, [&](vtest::DialogDriver& d) {
    d.click(IDOK);
    // After the refused question the dialog is still open with the focus on the time, and needs
    // Cancel to close. In rows without a question OK has already closed it, so nothing more may be
    // clicked.
    if (p.help) {
      EXPECT_EQ(GetFocus(), d.item(IDC_FL_REPAIR_TIME));
      d.click(IDCANCEL);
    }
  });
  const auto shown = TakeShown();
  if (p.help) {
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].help, p.help);
    EXPECT_EQ(shown[0].template_id, fl::kTemplateQuestion);
  } else {
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(shown.empty());
  }
}

// Both limits belong to the accepted range: 60 passes and 61 asks for TPX-8, 30 passes and 31 asks
// for TPX-9. The time 0 falls under the lower limit and has a help number of its own.
INSTANTIATE_TEST_SUITE_P(Times, RepairTime,
                         ::testing::Values(TimeCase{"0", "TPX-8", 0x800b}, TimeCase{"60", "TPX-8", 0},
                                           TimeCase{"61", "TPX-8", 0x800c}, TimeCase{"30", "TPX-9", 0},
                                           TimeCase{"31", "TPX-9", 0x800c}));

// What the product's functionality library answers for a manual entry.
struct Answer {
  // The number the library returns; 0 accepts the entry.
  int result;
  // Id of the first part of the message shown for that result.
  UINT text;
  // Control that should receive the focus; 0 means that the row makes no statement about it.
  int focus;
};

class Validation : public EntryTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(Validation, ResultTable) {
  const Answer& p = GetParam();
  SetResult(p.result);
  CFaultLogEntry record = Manual();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogService dlg(nullptr, services_, &logger, &record, false);
  // Both handles are taken while the dialog is open, since its controls are gone once Execute has
  // returned. They are compared after that.
  HWND focus = nullptr, expected = nullptr;
  const int result = Run(dlg, [&](vtest::DialogDriver& d) {
    d.type(IDC_FL_SERIAL, "35001234567890");
    d.click(IDOK);
    // A refused entry keeps the dialog open, so the script closes it with Cancel. Result 0 has
    // closed it already.
    if (p.result != 0) {
      focus = GetFocus();
      expected = p.focus ? d.item(p.focus) : nullptr;
      d.click(IDCANCEL);
    }
  });
  // Only the length of the typed text is compared, 14 characters here and 5 for the product, so
  // padding behind it does not matter.
  EXPECT_EQ(Validated("Serial").substr(0, 14), "35001234567890");
  EXPECT_EQ(Validated("Product").substr(0, 5), "TPX-8");
  const auto shown = TakeShown();
  if (p.result == 0) {
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(shown.empty());
    // The typed serial number reaches the record only through an accepted OK.
    EXPECT_EQ(F(record, 38), "35001234567890");
    return;
  }
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].template_id, fl::kTemplateNotice);
  // The message names RTA-5, the product that TPX-8 belongs to, and not the code in the record.
  EXPECT_EQ(shown[0].text, S(p.text) + " RTA-5\n" + S(74));
  if (p.focus) {
    EXPECT_EQ(focus, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Results, Validation,
    ::testing::Values(Answer{0, 0, 0}, Answer{1, 65, IDC_FL_PRODUCT}, Answer{2, 66, IDC_FL_FIELD5},
                      Answer{3, 67, IDC_FL_SERIAL}, Answer{4, 68, IDC_FL_PSN}, Answer{5, 69, IDC_FL_FIELD37},
                      Answer{6, 70, IDC_FL_FIELD36}, Answer{7, 71, IDC_FL_FIELD40}, Answer{8, 72, IDC_FL_FIELD41},
                      Answer{9, 91, IDC_FL_FIELD52}, Answer{0xFFFF, 81, 0}, Answer{12, 73, 0}));

TEST_F(EntryTest, LibraryMissingOrWithoutTheEntry) {
  CFaultLogEntry record = Manual();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  // A functionality library that is not there, then one without the entry.
  for (const char* fn : {"NOSUCH", "frmresEN"}) {
    // Written before the dialog is built, so that this pass works with the new library name. The
    // record can serve both passes because each one ends in Cancel.
    WritePrivateProfileString("RTA-5", "Functionality", fn, ".\\vardo.ini");
    C_DlgFaultLogService dlg(nullptr, services_, &logger, &record, false);
    Run(dlg, [&](vtest::DialogDriver& d) {
      // The failure leaves the dialog open, hence the Cancel that follows. One message per pass is
      // expected, in the order of the names.
      d.click(IDOK);
      d.click(IDCANCEL);
    });
  }
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, S(1103));  // 1101 + 2: file not found
  EXPECT_EQ(shown[1].text, S(9));
}

TEST_F(EntryTest, DecimalPsnAbove32BitsRefused) {
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogService dlg(nullptr, services_, &logger, &record, false);
  EXPECT_EQ(Run(dlg,
                [&](vtest::DialogDriver& d) {
                  // 4294967296 is 2 to the power of 32, one more than eight hexadecimal digits can
                  // hold. The refusal must leave the dialog open with the focus on the PSN, so
                  // that the same script can correct it.
                  SetDlgItemText(d.handle(), IDC_FL_PSN, "4294967296");
                  d.click(IDOK);
                  EXPECT_EQ(GetFocus(), d.item(IDC_FL_PSN));
                  // The largest value that fits; it is stored as FFFFFFFF.
                  SetDlgItemText(d.handle(), IDC_FL_PSN, "4294967295");
                  d.click(IDOK);
                }),
            IDOK);
  EXPECT_EQ(F(record, 3), "FFFFFFFF");
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, S(8215));
}

TEST_F(EntryTest, CompletingTakesTheConfiguration) {
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  // The last argument is true here, where the other tests pass false. Fields 39, 35 and 53 were
  // not set in the record and get their values while the dialog is completed.
  C_DlgFaultLogService dlg(nullptr, services_, &logger, &record, true);
  EXPECT_EQ(Run(dlg, [&](vtest::DialogDriver& d) { d.click(IDOK); }), IDOK);
  EXPECT_EQ(F(record, 39), "GB123456FI");
  EXPECT_EQ(F(record, 35), "001");
  EXPECT_EQ(F(record, 53), "CR");
  // Without the countries the dialog does not open.
  configuration_->SetCountryOfOrigin("");
  // No script is registered for this second dialog: Execute has to return by itself, with a
  // message and as if cancelled.
  C_DlgFaultLogService refused(nullptr, services_, &logger, &record, true);
  EXPECT_EQ(refused.Execute(), IDCANCEL);
  EXPECT_EQ(TakeShown().back().text, S(92));
}

// ---- Repair entry ----

class RepairTest : public EntryTest {};

TEST_F(RepairTest, GroupsKeepWhatWasTyped) {
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  // The record has no customer lines, so OK asks about them; without this queued answer the test
  // would depend on what the recorder does by default.
  ui_.answers.push_back(1);  // no customer lines: accepted
  EXPECT_EQ(Run(dlg,
                [&](vtest::DialogDriver& d) {
                  EXPECT_TRUE(d.enabled(IDC_FL_MODULE));
                  d.choose(IDC_FL_FAULT, 1);  // "F1 Broken part"
                  d.choose(IDC_FL_MODULE, 2);  // "M200 Display"
                  // Control ids of the rows count up from the first one, so adding 1 or 2
                  // addresses the second or third row. Each row lands in a field of its own: the
                  // code of the first row in 9, the position of the second in 66 and the flag of
                  // the third in 77.
                  d.type(IDC_FL_ROW_CODE, "1234567");
                  d.type(IDC_FL_ROW_POS + 1, "R123");
                  d.click(IDC_FL_ROW_FLAG + 2);
                  // The groups share one set of controls. Changing the group must put away what
                  // was typed and load the other group, here still empty; going back must bring
                  // the first texts up again.
                  d.choose(IDC_FL_GROUP, 1);
                  EXPECT_EQ(d.text(IDC_FL_ROW_CODE), "");
                  d.choose(IDC_FL_SYMPTOM, 1);
                  d.type(IDC_FL_ROW_CODE + 3, "7654321");
                  d.choose(IDC_FL_GROUP, 0);
                  EXPECT_EQ(d.text(IDC_FL_ROW_CODE), "1234567");
                  Shot(d, "fl_repair");
                  // Group 0 is on display at this moment, so the values expected for group 1 can
                  // only come from what was kept at the change.
                  d.click(IDOK);
                }),
            IDOK);
  EXPECT_EQ(F(record, 10), "F1");
  EXPECT_EQ(F(record, 7), "M200");
  EXPECT_EQ(F(record, 9), "1234567");
  EXPECT_EQ(F(record, 66), "R123");
  EXPECT_EQ(F(record, 77), "Y");
  // In a group that was used, a flag left alone is stored as N and not as blank.
  EXPECT_EQ(F(record, 75), "N");
  EXPECT_EQ(F(record, 16), "S01");
  EXPECT_EQ(F(record, 62), "7654321");
  EXPECT_EQ(F(record, 20), "");  // group 3 untouched
}

// The longest texts of the station's lists show whole in their fields.
TEST_F(RepairTest, TheFieldsShowTheirLongestTextsWhole) {
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  EXPECT_EQ(Run(dlg,
                [&](vtest::DialogDriver& d) {
                  const struct {
                    int id;
                    const char* text;
                  } fields[] = {
                      {IDC_FL_COUNTRY, "GB United Kingdom"}, {IDC_FL_COUNTRY, "CH Switzerland"},
                      {IDC_FL_TECHNIQUE, "CR Component replaced"}, {IDC_FL_TECHNIQUE, "SW Software updated"},
                      {IDC_FL_OPERATOR, "OP1"},           {IDC_FL_FAULT, "F02 Bad solder joint"},
                      {IDC_FL_SYMPTOM, "S004 Keypad fault"}, {IDC_FL_MODULE, "MAINBOARD Main board"},
                      {IDC_FL_FIELD5, "NHE-5NX"},          {IDC_FL_PRODUCT, "RTA-5NX"},
                  };
                  // The id and the text go into the failure output, as the loop would otherwise
                  // not tell which pair does not fit.
                  for (const auto& f : fields)
                    EXPECT_TRUE(plat::win::text_fits(d.item(f.id), f.text)) << f.id << " " << f.text;
                  d.click(IDCANCEL);
                }),
            IDCANCEL);
}

TEST_F(RepairTest, AmountsAndTheirSum) {
  // The sum keeps the decimals of its amounts: 12.50 and 3.50 give 16.00, while 12.5 and 3 give
  // 15.5. Two empty texts give an empty sum and not 0.
  EXPECT_EQ(fl::SumText("12.50", "3.50"), "16.00");
  EXPECT_EQ(fl::SumText("12.5", "3"), "15.5");
  EXPECT_EQ(fl::SumText("", ""), "");
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  Run(dlg, [&](vtest::DialogDriver& d) {
    d.type(IDC_FL_AMOUNT1, "12.50");
    // The dialog is stricter than SumText: an amount with a single decimal is refused when the
    // field is left, and the focus returns to it.
    d.type(IDC_FL_AMOUNT2, "3.5");
    d.type(IDC_FL_TEXT1, "x");  // leaves the second amount
    EXPECT_EQ(GetFocus(), d.item(IDC_FL_AMOUNT2));
    // The sum made when the first amount was left (the second still empty);
    // the refused 3.5 changes nothing.
    EXPECT_EQ(d.text(IDC_FL_SUM), "12.50");
    d.type(IDC_FL_AMOUNT2, "3.50");
    d.type(IDC_FL_TEXT1, "y");
    EXPECT_EQ(d.text(IDC_FL_SUM), "16.00");
    d.click(IDCANCEL);
  });
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, S(88));
}

// One amount left empty: the sum is the other amount, whichever field the
// technician left last.
struct SumCase {
  // Becomes part of the test's name through the generator below, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  const char* first;   // IDC_FL_AMOUNT1
  const char* second;  // IDC_FL_AMOUNT2
  // Decides the order of typing; the field typed second is the one left last.
  bool first_left_last;
  const char* sum;
};

class AmountSum : public RepairTest, public ::testing::WithParamInterface<SumCase> {};

TEST_P(AmountSum, DoesNotDependOnTheFocusOrder) {
  const SumCase& c = GetParam();
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  Run(dlg, [&](vtest::DialogDriver& d) {
    if (c.first_left_last) {
      d.type(IDC_FL_AMOUNT2, c.second);
      d.type(IDC_FL_AMOUNT1, c.first);
    } else {
      d.type(IDC_FL_AMOUNT1, c.first);
      d.type(IDC_FL_AMOUNT2, c.second);
    }
    // Moves the focus out of the second amount, which makes the dialog work out the sum once more.
    d.type(IDC_FL_TEXT1, "x");
    EXPECT_EQ(d.text(IDC_FL_SUM), c.sum);
    d.click(IDCANCEL);
  });
  // An empty amount is accepted without a message, unlike the one-decimal amount in the test
  // before.
  EXPECT_TRUE(TakeShown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountSum,
    ::testing::Values(SumCase{"FirstOnlyLeftFirst", "12.50", "", false, "12.50"},
                      SumCase{"FirstOnlyLeftLast", "12.50", "", true, "12.50"},
                      SumCase{"SecondOnlyLeftFirst", "", "3.50", true, "3.50"},
                      SumCase{"SecondOnlyLeftLast", "", "3.50", false, "3.50"},
                      SumCase{"BothEmpty", "", "", true, ""},
                      SumCase{"Both", "1.25", "3.50", true, "4.75"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepairTest, BlankCustomerAndZeroTimeInOneMessage) {
  CFaultLogEntry record = Automatic();
  record.SetField(32, "0");
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  // The answers are used up in order: the first OK is refused with 2, the second accepted with 1.
  ui_.answers.push_back(2);
  ui_.answers.push_back(1);
  Run(dlg, [&](vtest::DialogDriver& d) {
    d.click(IDOK);  // asked, refused
    // The customer dialog fills the lines; then only the time is asked.
    driver_.on_dialog([](vtest::DialogDriver& c) {
      c.type(101, "A. Customer");
      Shot(c, "fl_customer");
      c.click(IDOK);
    });
    // The script for the customer dialog has to be in place before this click, because the click
    // opens that dialog inside the running script of the first one.
    d.click(IDC_FL_CUSTOMER);
    d.click(IDOK);
  });
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 2u);
  // Two findings at once share one question with its own help number. With the customer filled in,
  // only the time remains and the question carries the same number as in the service dialog.
  EXPECT_EQ(shown[0].help, 0x800e);
  EXPECT_EQ(shown[0].text, S(75) + "\n" + S(86) + "\n" + S(78));
  EXPECT_EQ(shown[1].help, 0x800b);
  EXPECT_EQ(F(record, 47), "A. Customer");
}

TEST_F(RepairTest, ProductWithoutModuleFile) {
  // Removed before the dialog is built, so the product's module codes are missing from the start.
  // The name is the product's library prefix followed by EN.val.
  std::filesystem::remove(station_.dir().path() + "/val/RPUIEN.val");
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  ui_.answers.push_back(1);
  EXPECT_EQ(Run(dlg,
                [&](vtest::DialogDriver& d) {
                  EXPECT_FALSE(d.enabled(IDC_FL_MODULE));
                  // The disabled field shows a notice in place of a code. The check of field 7
                  // below makes sure that this notice is not saved as a module code.
                  EXPECT_EQ(d.text(IDC_FL_MODULE), S(64));
                  d.click(IDOK);
                }),
            IDOK);
  // The first message is about the modules; the question about the customer follows it at OK.
  EXPECT_EQ(TakeShown().front().text, S(60));
  EXPECT_EQ(F(record, 7), "");
}

// A library prefix may be 79 characters long: the module codes of such a
// product are found by the whole prefix.
TEST_F(RepairTest, LongUserInterfacePrefix) {
  const std::string prefix(79, 'U');
  WritePrivateProfileString("RTA-5", "UserInterface", prefix.c_str(), ".\\vardo.ini");
  // The file name is built from all 79 characters, so a prefix cut short on the way would not find
  // it.
  station_.write("val/" + prefix + "EN.val",
                 "Module_Code_File_Format_Version=\"1.00\"\r\nMODULE_CODE=\"M300\",\"Keypad\"\r\n");
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  Run(dlg, [&](vtest::DialogDriver& d) {
    EXPECT_TRUE(d.enabled(IDC_FL_MODULE));
    // The file has a single code, and it stands at index 1 behind another item. The count is
    // tested again before the item is read, so a failure here does not lead to reading an item
    // that is not there.
    EXPECT_EQ(d.count(IDC_FL_MODULE), 2);
    if (d.count(IDC_FL_MODULE) == 2) EXPECT_EQ(d.item_text(IDC_FL_MODULE, 1), "M300 Keypad");
    d.click(IDCANCEL);
  });
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(RepairTest, CodePicturesCheckedAtOk) {
  CFaultLogEntry record = Automatic();
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  Run(dlg, [&](vtest::DialogDriver& d) {
    d.type(IDC_FL_CODE_FIRST, "12345");
    // The reply to the message box is arranged before OK, as the click does not return while the
    // box is open.
    driver_.answer_box(IDOK);
    d.click(IDOK);
    EXPECT_EQ(GetFocus(), d.item(IDC_FL_CODE_FIRST));
    d.click(IDCANCEL);
  });
  // This message comes as a message box, so it is looked up in the driver and not among the
  // recorded prompts.
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text, S(87));
}

TEST_F(RepairTest, MacroChangesOnlyItsControls) {
  // A stored macro of TPX-8: a fault code, a free text, and a field that is
  // not part of macros.
  {
    // The inner block ends the life of the macro object, which is when its file is saved, so the
    // dialog opened later finds the macro.
    CFaultLogEntry source = Automatic();
    source.SetField(10, "F1");
    source.SetField(33, "from macro");
    source.SetField(6, "NOTMACRO");
    fl::C_FaultLogMacro macros(nullptr, &source, "RPUI.FL", ui_.prompts);
    ui_.inputs.push_back("Board swap");
    ASSERT_TRUE(macros.StoreMacro(0));
  }
  // Drops the messages from storing the macro, so that the count at the end covers the dialog
  // alone.
  TakeShown();
  CFaultLogEntry record = Automatic();
  record.SetField(6, "REF");
  C_FaultLogger logger(nullptr, services_.env, nullptr);
  C_DlgFaultLogRepair dlg(nullptr, services_, &logger, &record, false);
  Run(dlg, [&](vtest::DialogDriver& d) {
    EXPECT_TRUE(d.enabled(IDC_FL_MACROS));
    d.type(IDC_FL_TEXT2, "typed");
    // Arranged ahead of the click on the macro button, which opens the list while this script is
    // still running.
    driver_.on_dialog([](vtest::DialogDriver& m) {
      EXPECT_EQ(m.item_text(IDC_FL_MACRO_LIST, 0), "Board swap");
      m.choose(IDC_FL_MACRO_LIST, 0);
      m.click(IDOK);
    });
    d.click(IDC_FL_MACROS);
    EXPECT_EQ(d.text(IDC_FL_TEXT1), "from macro");
    // The source had NOTMACRO in field 6. REF staying here shows that the macro neither carries
    // nor clears a field outside its set.
    EXPECT_EQ(d.text(IDC_FL_FIELD6), "REF");
    EXPECT_EQ(d.text(IDC_FL_TEXT2), "");  // a macro field the macro holds empty
    d.click(IDCANCEL);
  });
  const auto shown = TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].help, 0x8008);  // the use confirmation
}

}  // namespace
