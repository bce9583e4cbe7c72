// The dialog base, the message dialogs and the control classes.
#include "dialog_fixture.h"

#include <dialogs/vtdialog.h>

#include <plat/resource.h>

#include <cstring>

namespace {

// One template serves the tests below: 50 is the type-ahead combo box, 51 the edit whose focus
// shows static 52, and 998 the Help button. The combo box has no sort style, so its items keep the
// order in which they were added and the expected indexes hold.
const plat::res::DialogItem kItems[] = {
    {"COMBOBOX", 50, "", CBS_DROPDOWN | WS_VISIBLE | WS_TABSTOP, 0, 8, 8, 100, 60},
    {"EDIT", 51, "", ES_LEFT | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 8, 30, 100, 12},
    {"STATIC", 52, "companion", WS_VISIBLE, 0, 120, 30, 60, 12},
    {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 8, 60, 50, 14},
    {"BUTTON", 998, "Help", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 64, 60, 50, 14},
};
// The final 5 is the number of entries in kItems and must change with it. The items are referred
// to by pointer, which works because kItems is static.
plat::res::Dialog Template(short cx, short cy) {
  return plat::res::Dialog{{-1, "T"}, WS_POPUP | WS_CAPTION, 0, 10, 10, cx, cy, "Test", nullptr, 0,
                           nullptr, nullptr, kItems, 5};
}

using BaseTest = DialogTest;

// The name becomes part of the generated test's name, so it may hold only letters, digits and
// underscores.
struct CentreRow {
  const char* name;
  short cx, cy;
};

class CentreTest : public DialogTest, public ::testing::WithParamInterface<CentreRow> {};

TEST_P(CentreTest, PlacesTheDialogInTheMiddleOfTheScreenEvenWhenLarger) {
  const plat::res::Dialog tmpl = Template(GetParam().cx, GetParam().cy);
  VTDialog dlg(nullptr, &tmpl);
  RECT r{};
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Measured while the dialog is open, since the window is gone once Execute returns.
    GetWindowRect(d.handle(), &r);
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The same separate halving as in Centre; folding it into (sw - width) / 2 could differ by one
  // pixel when a size is odd.
  EXPECT_EQ(r.left, sw / 2 - (r.right - r.left) / 2);
  EXPECT_EQ(r.top, sh / 2 - (r.bottom - r.top) / 2);
  if (r.right - r.left > sw) {
    EXPECT_LT(r.left, 0);
  }
  if (r.bottom - r.top > sh) {
    EXPECT_LT(r.top, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CentreTest,
                         ::testing::Values(CentreRow{"Small", 120, 80}, CentreRow{"WiderAndTallerThanTheScreen", 4000, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A filter here plays the application's part: it takes the help command out of the queue and notes
// its topic. The test then checks that the dialog neither received the command nor closed.
TEST_F(BaseTest, HelpPostsTheTopicToTheApplicationAndTheDialogStaysOpen) {
  const plat::res::Dialog tmpl = Template(120, 80);
  VTDialog dlg(nullptr, &tmpl);
  dlg.SetHelpId(0xE031);
  std::vector<LPARAM> topics;
  bool dialog_saw_it = false;
  // Would set the flag if the command got past the filter to the dialog.
  dlg.OnCommand(VTDialog::kHelpCommand, [&] { dialog_saw_it = true; });
  const auto hook = plat::win::add_pretranslate([&](MSG& m) {
    if (m.message != WM_COMMAND || command_id(m.wParam) != VTDialog::kHelpCommand) return false;
    topics.push_back(m.lParam);
    return true;
  });
  bool open_after_help = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(998);
    // Evaluated right after the Help click and before OK, so it shows that the dialog outlived the
    // help request.
    open_after_help = IsWindow(d.handle()) && IsWindowVisible(d.handle()) && plat::win::in_modal();
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  // The filter refers to local variables, so it must go before the test ends.
  plat::win::remove_pretranslate(hook);
  EXPECT_TRUE(open_after_help);
  EXPECT_FALSE(dialog_saw_it);
  EXPECT_EQ(topics, (std::vector<LPARAM>{0xE031}));
  // 0xE031 in decimal, as the trace prints it with %ld.
  EXPECT_TRUE(Traced("VTDialog::CmHelp ID57393"));
}

TEST_F(BaseTest, InputMessageGivesTheTypedTextAndOtherTemplatesNothing) {
  // The input template is the one case in which GetInputText gives text back; the loop below
  // checks that the other three return null.
  C_MessageDlg input(nullptr, IDD_MESSAGE_INPUT, "Serial number", "Type the serial number of the phone.", module_, 0);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Serial number");
    EXPECT_EQ(d.text(IDC_MESSAGE_TEXT), "Type the serial number of the phone.");
    d.type(IDC_MESSAGE_INPUT, "12345678");
    Shot(d, "message_10500");
    d.click(IDOK);
  });
  EXPECT_EQ(input.Execute(), IDOK);
  char buffer[50] = "untouched";
  EXPECT_STREQ(input.GetInputText(buffer, sizeof buffer), "12345678");

  for (WORD t : {IDD_MESSAGE_QUESTION, IDD_MESSAGE_ERROR, IDD_MESSAGE_NOTICE}) {
    // 300 characters go in and 254 come out, one less than the text buffer so that the terminator
    // fits.
    C_MessageDlg dlg(nullptr, t, "Vardo Error", std::string(300, 'x'), module_, 0);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.text(IDC_MESSAGE_TEXT), std::string(254, 'x')) << "the text is cut to its buffer";
      Shot(d, "message_" + std::to_string(t));
      d.click(IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    // Filled again in each round, so that the check after it proves this call wrote nothing.
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(dlg.GetInputText(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "untouched");
  }
}

TEST_F(BaseTest, QuestionAnswersOneForYesOnly) {
  for (int button : {IDOK, IDCANCEL}) {
    C_MessageDlg dlg(nullptr, IDD_MESSAGE_QUESTION, "WinVardo", "Complete the repair record?", module_, 0x8001);
    ui_.on_dialog([&](vtest::DialogDriver& d) { d.click(button); });
    // IDOK has the value 1, so callers may compare the result of Execute with 1 to mean yes.
    EXPECT_EQ(dlg.Execute() == 1, button == IDOK);
  }
}

TEST_F(BaseTest, AppMessageShowsItsStringUnderTheProgramsCaption) {
  C_AppMessageDlg dlg(nullptr, IDS_UNKNOWN_OPERATOR, module_);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), ModuleString(module_, 1));
    EXPECT_EQ(d.text(IDC_APP_MESSAGE_TEXT), ModuleString(module_, IDS_UNKNOWN_OPERATOR));
    Shot(d, "app_message_1300");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  // Never executed: the string is loaded in the constructor, and an id without a string must give
  // empty text rather than fail.
  C_AppMessageDlg missing(nullptr, 9999, module_);
  EXPECT_EQ(missing.GetMessageText(), "");
}

// One picture with one text. shown matters only for valid rows and is given where the match
// changes letters to capitals.
struct PictureRow {
  const char* picture;
  const char* text;
  bool valid;
  const char* shown;  // nullptr: as typed
};

class PictureTest : public ::testing::TestWithParam<PictureRow> {};

TEST_P(PictureTest, MatchesTheWholeText) {
  const PictureRow& row = GetParam();
  C_PictureValidator v(nullptr, nullptr, row.picture, "Vardo For Windows", "Input Error");
  std::string shown;
  EXPECT_EQ(v.Apply(row.text, &shown), row.valid) << row.picture << " / " << row.text;
  if (row.valid) {
    EXPECT_EQ(shown, row.shown ? row.shown : row.text);
  }
}

// Four pairs of hexadecimal digits with a single space between them. The letters are literals,
// which must match exactly, so small letters are refused.
constexpr const char* kHexPsn = "*2{#,A,B,C,D,E,F} *2{#,A,B,C,D,E,F} *2{#,A,B,C,D,E,F} *2{#,A,B,C,D,E,F}";
// One to five digits, a point and two digits, spelled out as five alternatives. "12.50" fails the
// first at its second character and matches the second.
constexpr const char* kAmount = "#.##,##.##,###.##,####.##,#####.##";

// In "*3{#,&,_}" the text "a_9" takes a different alternative each time and shows as "A_9",
// because & turns letters into capitals; "ab" has one character too few. "ab-_x123456" fits the
// second alternative with five free characters and six digits. The picture with three marks is
// written as two string pieces because older C++ reads two question marks and an exclamation mark
// as a trigraph. The unclosed "{#" refuses even "1", and the empty picture accepts only empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Grammar, PictureTest,
    ::testing::Values(PictureRow{"########[#]", "12345678", true, nullptr},
                      PictureRow{"########[#]", "123456789", true, nullptr},
                      PictureRow{"########[#]", "1234567", false, nullptr},
                      PictureRow{"########[#]", "1234567890", false, nullptr},
                      PictureRow{"########[#]", "1234567a", false, nullptr},
                      PictureRow{kHexPsn, "0A 1B FF 00", true, nullptr},
                      PictureRow{kHexPsn, "0A 1B FF 0", false, nullptr},
                      PictureRow{kHexPsn, "0A1BFF00", false, nullptr},
                      PictureRow{kHexPsn, "0G 1B FF 00", false, nullptr},
                      PictureRow{kAmount, "12.50", true, nullptr},
                      PictureRow{kAmount, "3.5", false, nullptr},
                      PictureRow{kAmount, "12345.00", true, nullptr},
                      PictureRow{kAmount, "123456.00", false, nullptr},
                      PictureRow{"*3{#,&,_}", "a_9", true, "A_9"},
                      PictureRow{"*3{#,&,_}", "ab", false, nullptr},
                      PictureRow{"*3{#,&,_}", "a-9", false, nullptr},
                      PictureRow{"{###############},{@@@@@######}", "123456789012345", true, nullptr},
                      PictureRow{"{###############},{@@@@@######}", "ab-_x123456", true, nullptr},
                      PictureRow{"{###############},{@@@@@######}", "ab-_x12345", false, nullptr},
                      PictureRow{"?" "?!", "abc", true, "abC"},
                      PictureRow{"?" "?!", "a1c", false, nullptr},
                      PictureRow{"[##]-#", "-1", true, nullptr},
                      PictureRow{"{#", "1", false, nullptr},
                      PictureRow{"", "", true, nullptr},
                      PictureRow{"", "x", false, nullptr}));

TEST_F(BaseTest, PictureErrorIsAMessageBoxWithTheGivenTexts) {
  C_PictureValidator v(nullptr, module_, "#", "Vardo For Windows", "Input Error");
  // The answer has to be queued first, since the box blocks until it is answered.
  ui_.answer_box(IDOK);
  v.Error(nullptr);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].owner, nullptr);
  EXPECT_EQ(ui_.boxes()[0].text, "Input Error");
  EXPECT_EQ(ui_.boxes()[0].caption, "Vardo For Windows");
  // The low four bits of the style hold the button set; the mask leaves icon and other flags out
  // of the comparison.
  EXPECT_EQ(ui_.boxes()[0].style & 0xF, static_cast<UINT>(MB_OK));
}

class FieldDialog : public VTDialog {
 public:
  explicit FieldDialog(const plat::res::Dialog* t) : VTDialog(nullptr, t), field(this, 50) {}
  // Filling the list and hooking the controls need real windows, so they follow the base call.
  void SetupWindow() override {
    VTDialog::SetupWindow();
    for (const char* s : {"Apple", "Banana", "Blueberry", "Cherry", "Bean"}) field.AddString(s);
    field.Attach();
    companion.Attach(GetDlgItem(51));
    companion.SetCompanion(GetDlgItem(52));
    // Hidden by hand at the start: the companion reacts only to focus changes of control 51, and
    // none has happened yet.
    ShowWindow(GetDlgItem(52), SW_HIDE);
  }
  C_FieldEdit field;
  C_CompanionControl companion;
};

TEST_F(BaseTest, FieldEditSelectsByTypeAhead) {
  const plat::res::Dialog tmpl = Template(200, 90);
  FieldDialog dlg(&tmpl);
  // Each step carries on from the selection and prefix the step before left, so the order of the
  // table matters.
  struct Step {
    int key;
    int selection;
    const char* prefix;
  };
  const Step steps[] = {
      {'B', 1, "B"},    // from the top: Banana
      {'L', 2, "BL"},   // the first after Banana that begins with "BL"
      {'X', 2, "BL"},   // nothing begins with "BLX": selection and prefix stay
      {VK_BACK, 2, ""}, // the whole prefix goes
      {'B', 4, "B"},    // the first after Blueberry: Bean
      {'B', 4, "B"},    // "BB" matches nothing
      {'C', 4, "B"},    // "BC" matches nothing either
      {VK_BACK, 4, ""},
      {'C', 3, "C"},
  };
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    SetFocus(d.item(50));
    for (const Step& s : steps) {
      // Shift is pressed for the letters only, so that the typed characters and the expected
      // prefixes are capitals; Backspace goes without it.
      d.key(50, s.key, /*shift=*/s.key >= 'A' && s.key <= 'Z');  // capitals
      EXPECT_EQ(d.selection(50), s.selection) << "key " << s.key;
      EXPECT_EQ(dlg.field.GetPrefix(), s.prefix) << "key " << s.key;
    }
    d.key(50, VK_BACK);
    // The search starts after Cherry at index 3, passes Bean at 4 and comes back to Apple at 0.
    d.key(50, 'A', true);  // wraps round to the top
    EXPECT_EQ(d.selection(50), 0);
    EXPECT_EQ(dlg.field.GetPrefix(), "A");
    // Leaving the field starts a new prefix.
    SetFocus(d.item(51));
    EXPECT_EQ(dlg.field.GetPrefix(), "");
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
  // The trace is written only when a character is accepted, so this line shows that "BL" became
  // the prefix.
  EXPECT_TRUE(Traced("Key BL"));
}

// The prefix grows by the character a key types, not by its key code: a
// keypad digit types the digit, a function key nothing, a letter without
// Shift its small letter.
TEST_F(BaseTest, FieldEditTakesTheTypedCharacter) {
  class Codes : public VTDialog {
   public:
    explicit Codes(const plat::res::Dialog* t) : VTDialog(nullptr, t), field(this, 50) {}
    void SetupWindow() override {
      VTDialog::SetupWindow();
      // Chosen so that a key code mistaken for a character would show: 'b' would find no item, and
      // 'p' would wrongly select "papaya".
      for (const char* s : {"1-Board", "2-Display", "apple", "papaya", "pear"}) field.AddString(s);
      field.Attach();
    }
    C_FieldEdit field;
  };
  struct Step {
    int key;
    bool shift;
    int selection;
    const char* prefix;
  };
  // The letters go in without Shift, so the prefix is in small letters. 'p' finds "papaya" at 3,
  // and "pe" searches on from there to "pear" at 4.
  const Step steps[] = {
      {VK_NUMPAD0 + 2, false, 1, "2"},  // key code 0x62 would be 'b'
      {VK_BACK, false, 1, ""},
      {VK_F1, false, 1, ""},            // key code 0x70 would be 'p'
      {VK_NUMPAD0 + 1, false, 0, "1"},  // from "2-Display" round to the top
      {VK_BACK, false, 0, ""},
      {'P', false, 3, "p"},
      {'E', false, 4, "pe"},
      {'1', true, 4, "pe"},             // "pe!" matches nothing
  };
  const plat::res::Dialog tmpl = Template(200, 90);
  Codes dlg(&tmpl);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    SetFocus(d.item(50));
    for (const Step& s : steps) {
      d.key(50, s.key, s.shift);
      EXPECT_EQ(d.selection(50), s.selection) << "key " << s.key;
      EXPECT_EQ(dlg.field.GetPrefix(), s.prefix) << "key " << s.key;
    }
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
}

// Moving the focus from 51 to 50 makes 51 lose it, which hides the companion again; the combo box
// itself has no part in this.
TEST_F(BaseTest, CompanionShowsWhileItsControlHasTheFocus) {
  const plat::res::Dialog tmpl = Template(200, 90);
  FieldDialog dlg(&tmpl);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_FALSE(d.visible(52));
    SetFocus(d.item(51));
    EXPECT_TRUE(d.visible(52));
    SetFocus(d.item(50));
    EXPECT_FALSE(d.visible(52));
    d.click(IDOK);
  });
  EXPECT_EQ(dlg.Execute(), IDOK);
}

}  // namespace
