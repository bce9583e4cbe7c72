// The common dialogs' own rules: the TX power list keys, the I/Q scroll
// bars, the file choosers and the start tuning choice.
#include "fixture.h"

#include <uicore/choosers.h>
#include <uicore/common_dialogs.h>
#include <uicore/ids.h>
#include <uicore/ini_file.h>

namespace uitest {
namespace {

class Common : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // Starting and attaching come after Fixture::SetUp, which prepares what they use; every test
    // here thus begins with a started, attached library.
    start();
    attach();
  }
};

// Plays the family-specific part of the power dialog: it fills the list with four levels, records
// each tuning request instead of carrying it out, and fails each calculation.
class PowerDialog : public C_CoreTxPowerTuningDialog {
 public:
  explicit PowerDialog(uicore::PciObject& pci) : C_CoreTxPowerTuningDialog(901, ref(pci), nullptr) {}
  BOOL OnInitDialog() override {
    for (const char* level : {"5", "6", "7", "8"}) SendDlgItemMessage(1058, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(level));
    SendDlgItemMessage(1058, LB_SETCURSEL, 0);
    return C_CoreTxPowerTuningDialog::OnInitDialog();
  }
  BOOL ChangeTune() override {
    tunes.push_back({m_nSelection, m_nDirection});
    return TRUE;
  }
  BOOL Calculate() override { return FALSE; }
  std::vector<std::pair<int, short>> tunes;  // selection, direction
};

TEST_F(Common, TxPowerKeysStepTheLevelOrMoveTheSelectionWithWraps) {
  // In a recorded pair the second number tells the keys apart: 0 when the selection moved, 1 or -1
  // when the level was stepped with the selection kept. The list has entries 0 to 3, so up from 0
  // gives 3 and down from 3 gives 0. VK_HOME is left to the list box, which moves itself to entry
  // 0, and that move is tuned as well.
  struct Row {
    const char* name;
    int from;
    int key;
    int selection;
    std::vector<std::pair<int, short>> tunes;
  } rows[] = {
      {"up on the first entry wraps to the last, which is tuned", 0, VK_UP, 3, {{3, 0}}},
      {"down on the last entry wraps to the first", 3, VK_DOWN, 0, {{0, 0}}},
      {"down moves one entry", 1, VK_DOWN, 2, {{2, 0}}},
      {"right steps up", 2, VK_RIGHT, 2, {{2, 1}}},
      {"pad plus steps up", 2, VK_ADD, 2, {{2, 1}}},
      {"left steps down", 1, VK_LEFT, 1, {{1, -1}}},
      {"pad minus steps down", 1, VK_SUBTRACT, 1, {{1, -1}}},
      {"another key is the list's", 1, VK_HOME, 0, {{0, 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FakePci pci(log_);
    PowerDialog dialog(pci);
    int selection = -1;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.choose(1058, r.from);
      // Choosing the start entry can itself ask for a tune; only the effect of the key is to be
      // compared.
      dialog.tunes.clear();
      d.key(1058, r.key);
      selection = d.selection(1058);
      d.click(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(selection, r.selection);
    EXPECT_EQ(dialog.tunes, r.tunes);
  }
}

TEST_F(Common, TxPowerKeysWaitWhileThePhoneIsBusy) {
  FakePci pci(log_);
  PowerDialog dialog(pci);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(1058, 0);
    dialog.tunes.clear();
    // A status with a title marks the library busy, and one with an empty title ends that. The
    // keys between the two must neither tune nor move the selection.
    app_->SetStatusMessage("TX Power Tuning", "Changing tuning...");
    d.key(1058, VK_RIGHT);
    d.key(1058, VK_DOWN);
    EXPECT_EQ(d.selection(1058), 0);
    app_->SetStatusMessage("", "");
    d.click(IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_TRUE(dialog.tunes.empty());
}

TEST_F(Common, TxPowerButtonsStepAndAFailedCalculationSaysSo) {
  FakePci pci(log_);
  pci.status = 19;
  PowerDialog dialog(pci);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(1058, 0);
    dialog.tunes.clear();
    ui_.answer_box(IDOK);
    // 1059 steps up, 1060 steps down and 1062 starts the calculation, which PowerDialog fails.
    // Status 19 then supplies the reason "- No response.", and the single queued answer serves the
    // one box.
    d.click(1059);
    d.click(1060);
    d.click(1062);
    EXPECT_EQ(d.count(1058), 0) << "the list is emptied for the family to fill";
    d.click(IDCANCEL);
  });
  dialog.DoModal();
  EXPECT_EQ(dialog.tunes, (std::vector<std::pair<int, short>>{{0, 1}, {0, -1}}));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to calculate tuning.\r\n\r\nReason:\r\n- No response.", 0), 0u);
}

class IqDialog : public C_CoreTxIqTuningDialog {
 public:
  IqDialog(uicore::PciObject& pci, short i, short q, float amplitude, float phase)
      : C_CoreTxIqTuningDialog(901, ref(pci), nullptr) {
    m_nIOffset = i;
    m_nQOffset = q;
    m_fAmplitudeDiff = amplitude;
    m_fPhaseDiff = phase;
  }
  BOOL ChangeTune() override {
    tunes.push_back({m_nItem, m_nStep});
    return TRUE;
  }
  std::vector<std::pair<WORD, short>> tunes;
};

TEST_F(Common, IqValuesAreShownAsTextsAndScrollPositions) {
  // Each position is on a scale of 0 to 100. Offsets from -100 to 100 map by (value + 100) / 2,
  // rounded down: -32 gives 34, 31 gives 65 and -1 gives 49. Amplitude from -1.0 to 1.0 maps by
  // (value + 1) * 50, so 0.3 gives 65; phase from 85 to 95 by (value - 85) * 10, so 87.5 gives 25.
  struct Row {
    short i, q;
    float amplitude, phase;
    const char* texts[4];
    int positions[4];
  } rows[] = {
      {0, 0, 0.0f, 90.0f, {"0", "0", "0.0", "90.0"}, {50, 50, 50, 50}},
      {-32, 31, -1.0f, 85.0f, {"-32", "31", "-1.0", "85.0"}, {34, 65, 0, 0}},
      {-100, 100, 1.0f, 95.0f, {"-100", "100", "1.0", "95.0"}, {0, 100, 100, 100}},
      {-1, 1, 0.3f, 87.5f, {"-1", "1", "0.3", "87.5"}, {49, 50, 65, 25}},
  };
  for (const Row& r : rows) {
    FakePci pci(log_);
    IqDialog dialog(pci, r.i, r.q, r.amplitude, r.phase);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      // Texts 1044 to 1047 and bars 1040 to 1043 run in the same order: I, Q, amplitude, phase.
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d.text(1044 + k), r.texts[k]);
        EXPECT_EQ(GetScrollPos(d.item(1040 + k), SB_CTL), r.positions[k]) << k << ": " << r.texts[k];
      }
      d.click(IDCANCEL);
    });
    dialog.DoModal();
  }
}

TEST_F(Common, OnlyLineStepsOfTheIqScrollBarsTune) {
  struct Row {
    int bar, code;
    std::vector<std::pair<WORD, short>> tunes;
  } rows[] = {
      {1040, SB_LINERIGHT, {{0, 1}}}, {1041, SB_LINELEFT, {{1, -1}}}, {1042, SB_LINERIGHT, {{3, 1}}},
      {1043, SB_LINELEFT, {{2, -1}}}, {1040, SB_THUMBTRACK, {}},      {1041, SB_PAGERIGHT, {}},
  };
  for (const Row& r : rows) {
    FakePci pci(log_);
    IqDialog dialog(pci, 0, 0, 0, 90);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      // WM_HSCROLL carries the scroll code in the low word of wParam and the bar's handle in
      // lParam, from which the dialog can tell which bar moved.
      SendMessage(d.handle(), WM_HSCROLL, MAKELONG(r.code, 0), reinterpret_cast<LPARAM>(d.item(r.bar)));
      d.click(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.tunes, r.tunes) << r.bar << "/" << r.code;
  }
}

TEST_F(Common, ChoosersAskWithTheirFlagsFiltersAndNames) {
  struct Row {
    const uicore::Chooser* chooser;
    bool save;
    DWORD flags;
    const char* name;
    const char* ext;
    const char* filter;
  } rows[] = {
      {&uicore::kUserSettingsSave, true, 0x000C, "default.usr", "usr", "User Files (*.usr) | *.usr |All Files (*.*) | *.* "},
      {&uicore::kUserSettingsLoad, false, 0x100C, "default.usr", "usr", "User Files (*.usr) | *.usr |All Files (*.*) | *.* "},
      {&uicore::kScmSave, true, 0x000E, "default.scm", "scm", "Tarvels Files (*.scm) | *.scm |All Files (*.*) | *.* "},
      {&uicore::kScmLoad, false, 0x100C, "default.scm", "scm", "User Files (*.scm) | *.scm |All Files (*.*) | *.* "},
      {&uicore::kProfileSave, true, 0x000C, "default.pps", "pps", "Tarvels Files (*.pps) | *.pps |All Files (*.*) | *.* "},
      {&uicore::kPpmFile, false, 0x100C, "", "", "All Files (*.*) | *.* "},
      {&uicore::kFlashFile, false, 0x1008, "", "", "All Files (*.*) | *.* "},
      {&uicore::kSettingsFile, false, 0x080C, "default.suc", "suc", "Tarvels Files (*.suc) | *.suc |All Files (*.*) | *.* "},
  };
  for (const Row& r : rows) {
    // Cancelling is enough: the request is recorded even so, and choose_file returns false.
    ui_.cancel_file();
    std::string path;
    EXPECT_FALSE(uicore::choose_file(nullptr, *r.chooser, &path));
    ASSERT_FALSE(ui_.files().empty());
    const vtest::FileRecord& f = ui_.files().back();
    EXPECT_EQ(f.save, r.save);
    // Only the low 16 bits are compared, so flags above them can change without failing the test.
    EXPECT_EQ(f.flags & 0xFFFF, r.flags);
    EXPECT_EQ(f.initial_name, r.name);
    EXPECT_EQ(f.default_ext, r.ext);
    EXPECT_EQ(f.filter, r.filter);
  }
}

TEST_F(Common, TheSettingsChooserRemembersItsLastFile) {
  const std::string chosen = station_.write("backup.suc", "");
  ui_.answer_file(chosen);
  std::string member;
  // No file is stored yet, so the default old.suc is offered. Accepting stores the path in both
  // member and the INI key; cancelling, further down, leaves member as it was.
  EXPECT_TRUE(uicore::choose_and_remember(nullptr, uicore::kSettingsFile, &member, ".\\VARDO.INI",
                                          "RTA-5Suck&Blow", "LastFileName", "old.suc"));
  EXPECT_EQ(ui_.files().back().initial_name, "old.suc");
  EXPECT_FALSE(member.empty());
  EXPECT_EQ(C_COREINIFILE(".\\VARDO.INI").GETPROFILESTRING("RTA-5Suck&Blow", "LastFileName", ""), member);
  ui_.cancel_file();
  const std::string before = member;
  EXPECT_FALSE(uicore::choose_and_remember(nullptr, uicore::kSettingsFile, &member, ".\\VARDO.INI",
                                           "RTA-5Suck&Blow", "LastFileName"));
  EXPECT_EQ(member, before);
}

TEST_F(Common, StartTuningChoiceGivesTheChosenIndexOrNone) {
  // The first choice is preselected, so OK at once gives 0; with no choices it gives -1. A double
  // click both selects and closes with IDOK.
  struct Row {
    std::vector<std::string> choices;
    int choose;  // -1: OK at once
    int selected;
  } rows[] = {{{"Start", "Continue"}, 1, 1}, {{"Start", "Continue"}, -1, 0}, {{}, -1, -1}};
  for (const Row& r : rows) {
    C_CoreStartTuningDialog dialog(nullptr);
    dialog.SetHeader("Choose the start:");
    for (const auto& c : r.choices) dialog.AddChoice(c);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.text(1034), "Choose the start:");
      EXPECT_EQ(d.count(1058), static_cast<int>(r.choices.size()));
      if (r.choose >= 0) d.double_click(1058, r.choose);
      else d.click(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Selected(), r.selected);
  }
}

// A settings dialog whose file operations answer as scripted.
template <typename Base>
struct FileDialog : Base {
  using Base::Base;
  // Notes the path and touches no file; save_ok, set before DoModal(), decides the outcome.
  BOOL SaveFile(const std::string& path) override {
    saved = path;
    return save_ok;
  }
  BOOL LoadFile(const std::string& path) override {
    loaded = path;
    return load_ok;
  }
  bool load_ok = true, save_ok = true;
  std::string saved, loaded;
};

// A save that fails says so as a save, never as a load.
TEST_F(Common, AFailedSaveSaysTheFileWasNotSaved) {
  const std::string file = station_.write("settings.scm", "");
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    FakePci pci(log_);
    // Taken before the dialog runs, so that a box from an earlier pass would not be counted.
    const std::size_t boxes = ui_.boxes().size();
    FileDialog<C_CoreScmDialog> dialog(ref(pci), nullptr);
    dialog.save_ok = ok;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(file);
      if (!ok) ui_.answer_box(IDOK);
      d.click(uicore::kIdSaveFile);
      d.click(IDCANCEL);
    });
    dialog.DoModal();
    // SaveFile is reached in both passes, so the box comes from its FALSE result.
    EXPECT_EQ(dialog.saved, file);
    ASSERT_EQ(ui_.boxes().size() - boxes, ok ? 0u : 1u);
    if (!ok) {
      EXPECT_EQ(ui_.boxes().back().text.rfind("Failed to save some or all data to file.", 0), 0u) << ui_.boxes().back().text;
      EXPECT_NE(ui_.boxes().back().text.find("- File handling error"), std::string::npos) << ui_.boxes().back().text;
    }
  }
}

TEST_F(Common, LoadingASettingsFileMarksTheDialogModifiedOrSaysWhyNot) {
  // A cancelled chooser leaves the profile dialog unmodified, but the short code memory dialog is
  // modified even then; its row records that difference.
  struct Row {
    const char* name;
    bool scm;       // the short code memory dialog, else the product profile
    bool chosen;    // a file chosen, else the chooser cancelled
    bool load_ok;
    bool modified;  // afterwards
    bool failure_box;
  } rows[] = {
      {"profile loaded", false, true, true, true, false},
      {"profile not loaded", false, true, false, false, true},
      {"profile chooser cancelled", false, false, true, false, false},
      {"scm chooser cancelled", true, false, true, true, false},
  };
  const std::string file = station_.write("settings.pps", "");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FakePci pci(log_);
    const std::size_t boxes = ui_.boxes().size();
    std::unique_ptr<C_CorePciBaseDialog> dialog;
    // Points into the dialog object, because the base pointer that holds it later has no load_ok.
    // Moving the unique_ptr leaves the object where it is, so the address stays good.
    bool* load_ok = nullptr;
    if (r.scm) {
      auto d = std::make_unique<FileDialog<C_CoreScmDialog>>(ref(pci), nullptr);
      load_ok = &d->load_ok;
      dialog = std::move(d);
    } else {
      auto d = std::make_unique<FileDialog<C_CoreProductProfileDialog>>(129, ref(pci), nullptr);
      load_ok = &d->load_ok;
      dialog = std::move(d);
    }
    *load_ok = r.load_ok;
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (r.chosen) ui_.answer_file(file);
      else ui_.cancel_file();
      if (r.failure_box) ui_.answer_box(IDOK);
      d.click(uicore::kIdLoadFile);
      d.click(IDCANCEL);
    });
    dialog->DoModal();
    EXPECT_EQ(dialog->IsModified() != 0, r.modified);
    EXPECT_EQ(ui_.boxes().size() - boxes, r.failure_box ? 1u : 0u);
    if (r.failure_box) {
      // The whole text is compared: unlike the failed save, this box gives no reason.
      EXPECT_EQ(ui_.boxes().back().text, "Failed to load some or all data from file.");
    }
  }
}


// The fields the user settings dialog fills itself (after its read, after a
// write) are no edit: only typing marks it modified, and OK then writes and
// closes.
TEST_F(Common, UserSettingsModifiedOnlyByTheUsersEdits) {
  struct Row {
    const char* name;
    const char* typed;  // into the wake-up message, or nullptr
    const char* log;  // what the dialog asked of the control object
  } rows[] = {
      {"read, nothing typed", nullptr, "read"},
      {"read, then typed", "Hi", "read write"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    log_.clear();
    FakePci pci(log_);
    FileDialog<C_CoreUserSettingsDialog> dialog(105, ref(pci), nullptr);
    ui_.answer_box(IDYES);  // read from the phone
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (r.typed) d.type(1023, r.typed);
      // The read has already filled the fields here, so a disabled OK shows that filling did not
      // count as an edit.
      EXPECT_EQ(d.enabled(IDOK), r.typed != nullptr);
      if (!d.enabled(IDOK)) return d.click(IDCANCEL);
      d.click(IDOK);
      // The write refills the fields: the dialog must not be left modified
      // (OK would then keep it open).
      if (d.enabled(IDOK)) {
        ADD_FAILURE() << "modified after the write";
        // Closes the dialog after the failure, so that DoModal() returns and the test does not
        // hang.
        d.click(IDCANCEL);
      }
    });
    EXPECT_EQ(dialog.DoModal(), r.typed ? IDOK : IDCANCEL);
    std::string log;
    // Joins the entries with single spaces, so the order is checked too: the read comes before the
    // write.
    for (const auto& entry : log_) log += (log.empty() ? "" : " ") + entry;
    EXPECT_EQ(log, r.log);
  }
}

}  // namespace
}  // namespace uitest
