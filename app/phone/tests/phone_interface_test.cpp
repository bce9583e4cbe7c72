// Loading and binding a library pair: by name below interface version 36, by
// ordinal from 36 on; each failure of the load with its message and what the
// destructor then calls and frees.
#include "phone_env.h"

#include <vtest/ui.h>

namespace {

using phonetest::PhoneEnv;
using Log = std::vector<std::string>;

// The default product is a complete pair, so a test only has to script the deviation it is about.
// The user-interface file carries the language code after its prefix, the functionality file does
// not.
class PhoneInterfaceTest : public PhoneEnv {
 protected:
  PhoneInterfaceTest() {
    Product("RTA-5", "KP31X", "KP31X");
    ProvideFn("KP31X");
    ProvideUi("KP31XEN");
  }
  // The whole load happens in the constructor, so the script and the product keys must be written
  // before this call.
  std::unique_ptr<C_PhoneInterface> Load(const char* type = "RTA-5", const char* language = "EN") {
    return std::make_unique<C_PhoneInterface>(type, language, resources_);
  }
};

// How each library exports its entries, and which interface version it reports.
struct BindRow {
  const char* role;       // "FN" or "UI"
  // Also read by prepare_exports: "none" takes the address from the version entry, while a number
  // leaves the entry in place and is its answer.
  const char* interface;  // DLLINTERFACEVERSION's answer; "none": no such entry
  int names;              // 0: the entries have no names
  int ordinals;           // 0: the entries have no ordinals
  bool bound;
};

// Each row strips names or ordinals from one library and leaves the other at its defaults, so a
// refusal can only come from the library under test. The rows at 35 and 36 pin both sides of the
// limit: with ordinals alone, 35 is refused and 36 is bound.
TEST_F(PhoneInterfaceTest, BindsByNameBelow36AndByOrdinalFrom36) {
  const BindRow rows[] = {
      {"FN", "none", 1, 0, true},  {"FN", "none", 0, 1, false}, {"FN", "35", 1, 0, true},
      {"FN", "35", 0, 1, false},   {"FN", "36", 0, 1, true},    {"FN", "36", 1, 0, false},
      {"FN", "63", 0, 1, true},    {"FN", "63", 1, 0, false},   {"UI", "none", 1, 0, true},
      {"UI", "35", 0, 1, false},   {"UI", "36", 0, 1, true},    {"UI", "63", 1, 0, false},
  };
  for (const BindRow& row : rows) {
    SCOPED_TRACE(std::string(row.role) + " " + row.interface + " names " + std::to_string(row.names) +
                 " ordinals " + std::to_string(row.ordinals));
    // The script file outlives a row. The last FN row leaves "Ordinals=0" behind, and without this
    // removal the UI rows would already stop at the functionality library with message 9.
    std::filesystem::remove(station_.dir().path() + "/PAIRTEST.INI");
    Script(row.role, "Interface", row.interface);
    Script(row.role, "Names", std::to_string(row.names));
    Script(row.role, "Ordinals", std::to_string(row.ordinals));
    messages_.clear();
    trace_.clear();
    auto pair = Load();
    EXPECT_EQ(pair->IsLoaded(), row.bound);
    // A library without the version entry counts as version 30, which is below 36 and therefore
    // bound by name.
    const WORD version = std::string(row.interface) == "none" ? 30 : WORD(std::stoi(row.interface));
    const bool fn = std::string(row.role) == "FN";
    EXPECT_EQ(fn ? pair->GetFNInterfaceVersion() : pair->GetUIInterfaceVersion(), version);
    // The version is found in every row, even with names or ordinals stripped, because
    // prepare_exports keeps both for the version entry.
    EXPECT_TRUE(Traced(std::string(fn ? "FN" : "UI") + " DLL I/F Vers " + std::to_string(version)));
    if (row.bound) {
      EXPECT_TRUE(messages_.empty());
      // One entry from each library shows that both tables were filled, not only the one the row
      // is about.
      EXPECT_NE(pair->Procs().VALIDATEFAULTLOGDATA, nullptr);
      EXPECT_NE(pair->Procs().GETCURSORSTYLE, nullptr);
    } else {
      // Message 9 stands for a functionality library that lacks entries, message 5 for a
      // user-interface library that does.
      EXPECT_EQ(messages_, std::vector<int>{fn ? 9 : 5});
      // Every entry was looked up: each one traced its failure.
      EXPECT_TRUE(Traced(fn ? "ValidateFaultLogData Failed" : "GetCursorStyle Failed"));
      EXPECT_TRUE(Traced(fn ? "CreateFN Failed" : "DestroyUI Failed"));
    }
  }
}

// A single absent entry is enough to refuse the library. The trace names that entry alone, which
// tells this case from a wrong way of binding, where the other lookups fail as well.
TEST_F(PhoneInterfaceTest, AFunctionalityLibraryLackingOnlyTheValidationIsRefused) {
  Script("FN", "Missing", "VALIDATEFAULTLOGDATA");
  auto pair = Load();
  EXPECT_FALSE(pair->IsLoaded());
  EXPECT_EQ(messages_, std::vector<int>{9});
  EXPECT_TRUE(Traced("ValidateFaultLogData Failed"));
  EXPECT_FALSE(Traced("CreateFN Failed"));
  EXPECT_EQ(pair->GetUIModule(), nullptr) << "the user-interface library is not loaded after message 9";
}

TEST_F(PhoneInterfaceTest, FrenchPairFileNames) {
  ProvideUi("KP31XFR");
  auto pair = Load("RTA-5", "FR");
  ASSERT_TRUE(pair->IsLoaded());
  EXPECT_STREQ(pair->GetFNFileName(), "KP31X.DLL");
  EXPECT_STREQ(pair->GetUIFileName(), "KP31XFR.DLL");
  EXPECT_EQ(pair->GetHelpFileName(), "KP31XFR.HLP");
  EXPECT_EQ(PairLog(), (Log{"KP31X LOAD", "KP31XFR LOAD"}));
}

// Each way a load can stop, what it shows, and what deleting the object then
// calls and frees.
TEST_F(PhoneInterfaceTest, FailureTableAndWhatTheDestructorCalls) {
  // The calls column follows from how far the load got. A library that was loaded gets its destroy
  // entry called if that entry was found, even when no handler was created, and is then freed. The
  // user interface comes before the functionality library in both steps, and both destroy calls
  // come before the first free.
  struct Row {
    const char* name;
    const char* ui_prefix;  // "" : no UserInterface key
    const char* fn_prefix;  // "" : no Functionality key
    const char* fn_missing;
    const char* ui_missing;
    int message;           // 0: none
    const char* box_text;  // nullptr: no box
    Log calls;             // the pair's log after the delete
  };
  // A file name is formed only when its 80-byte field holds it: 73 prefix
  // characters make 79 with "EN.DLL", 74 make none at all.
  static const std::string longest(73, 'U'), longer(74, 'U');
  // 73 + 6 characters and the closing zero fill the 80 bytes exactly. With 74 no name is formed,
  // so the box of that row starts with the line feed.
  static const std::string longest_box = longest + "EN.DLL\nFile not found.";
  const Row rows[] = {
      {"no Functionality key", "KP31X", "", "", "", 15, nullptr, {}},
      {"the longest user-interface file name",
       longest.c_str(),
       "KP31X",
       "",
       "",
       0,
       longest_box.c_str(),
       {"KP31X LOAD", "KP31X DESTROYFNHANDLER", "KP31X FREE"}},
      {"a user-interface file name one longer is none",
       longer.c_str(),
       "KP31X",
       "",
       "",
       0,
       "\nFile not found.",
       {"KP31X LOAD", "KP31X DESTROYFNHANDLER", "KP31X FREE"}},
      {"functionality library missing", "KP31X", "NOFN", "", "", 0, "NOFN.DLL\nFile not found.", {}},
      {"prefix with a path", "KP31X", "..\\KP31X", "", "", 0, "..\\KP31X.DLL\nPath not found.", {}},
      {"prefix with a slash", "KP31X", "sub/KP31X", "", "", 0, "sub/KP31X.DLL\nPath not found.", {}},
      {"a functionality entry missing",
       "KP31X",
       "KP31X",
       "GETPHONEVERSION",
       "",
       9,
       nullptr,
       {"KP31X LOAD", "KP31X DESTROYFNHANDLER", "KP31X FREE"}},
      {"no UserInterface key",
       "",
       "KP31X",
       "",
       "",
       14,
       nullptr,
       {"KP31X LOAD", "KP31X DESTROYFNHANDLER", "KP31X FREE"}},
      {"user-interface library missing",
       "NOUI",
       "KP31X",
       "",
       "",
       0,
       "NOUIEN.DLL\nFile not found.",
       {"KP31X LOAD", "KP31X DESTROYFNHANDLER", "KP31X FREE"}},
      {"a user-interface entry missing",
       "KP31X",
       "KP31X",
       "",
       "GETCURSORSTYLE",
       5,
       nullptr,
       {"KP31X LOAD", "KP31XEN LOAD", "KP31XEN DESTROYUIHANDLER", "KP31X DESTROYFNHANDLER", "KP31XEN FREE",
        "KP31X FREE"}},
      {"the destroy entry of the user interface missing",
       "KP31X",
       "KP31X",
       "",
       "DESTROYUIHANDLER",
       5,
       nullptr,
       {"KP31X LOAD", "KP31XEN LOAD", "KP31X DESTROYFNHANDLER", "KP31XEN FREE", "KP31X FREE"}},
      {"loaded",
       "KP31X",
       "KP31X",
       "",
       "",
       0,
       nullptr,
       {"KP31X LOAD", "KP31XEN LOAD", "KP31XEN DESTROYUIHANDLER", "KP31X DESTROYFNHANDLER", "KP31XEN FREE",
        "KP31X FREE"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Product writes nothing for an empty prefix, so a key left by the row before would stand in
    // for the one this row wants absent.
    std::filesystem::remove(station_.dir().path() + "/vardo.ini");
    std::filesystem::remove(station_.dir().path() + "/PAIRTEST.INI");
    ClearPairLog();
    messages_.clear();
    Product("T-1", row.ui_prefix, row.fn_prefix);
    Script("FN", "Missing", row.fn_missing);
    Script("UI", "Missing", row.ui_missing);
    vtest::Ui ui;
    // The answer is queued ahead because the box opens inside the constructor, before Load
    // returns.
    if (row.box_text) ui.answer_box(IDOK);
    auto pair = Load("T-1");
    // A row loads only if it expects neither a numbered message nor a box.
    EXPECT_EQ(pair->IsLoaded(), row.message == 0 && !row.box_text);
    EXPECT_EQ(messages_, row.message ? std::vector<int>{row.message} : std::vector<int>{});
    if (row.box_text) {
      ASSERT_EQ(ui.boxes().size(), 1u);
      EXPECT_EQ(ui.boxes()[0].text, row.box_text);
      EXPECT_EQ(ui.boxes()[0].caption, "Library Load Error");
    } else {
      EXPECT_TRUE(ui.boxes().empty());
    }
    // The destroy and free lines are written by the destructor, so the log is complete only after
    // this.
    pair.reset();
    EXPECT_EQ(PairLog(), row.calls);
  }
}

// A refused change must leave the current library in use: after "SV" the file name is still the
// English one. A successful change loads the new library before it frees the old one, as the order
// of the last two log lines shows, and the functionality library stays loaded throughout.
TEST_F(PhoneInterfaceTest, LanguageChangeLoadsTheOtherUserInterfaceLibrary) {
  ProvideUi("KP31XFR");
  auto pair = Load();
  ASSERT_TRUE(pair->IsLoaded());
  EXPECT_FALSE(pair->ChangeLanguage("SV")) << "no such file";
  EXPECT_STREQ(pair->GetUIFileName(), "KP31XEN.DLL");
  EXPECT_FALSE(pair->ChangeLanguage("..")) << "not a language code";
  // The code is accepted in lower case and kept in upper case, which also gives the file name its
  // "FR".
  EXPECT_TRUE(pair->ChangeLanguage("fr"));
  EXPECT_STREQ(pair->GetLanguage(), "FR");
  EXPECT_STREQ(pair->GetUIFileName(), "KP31XFR.DLL");
  EXPECT_TRUE(pair->IsLoaded());
  EXPECT_EQ(PairLog(), (Log{"KP31X LOAD", "KP31XEN LOAD", "KP31XFR LOAD", "KP31XEN FREE"}));
}

TEST_F(PhoneInterfaceTest, NumberedMessagesByDefaultAreBoxesOfTheResourceModule) {
  // Takes out the recorder that PhoneEnv installed, so the message reaches the default box instead
  // of messages_.
  app::SetNumberedMessage(nullptr);
  vtest::Ui ui;
  ui.answer_box(IDOK);
  // No product section exists for this type, so the load stops at the missing Functionality key,
  // the case that gives message 15 in the table above.
  auto pair = Load("NO-SUCH-TYPE");
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].caption, "WinVardo");
  EXPECT_EQ(ui.boxes()[0].text, "vardo.ini names no functionality library for this phone type.");
}

}  // namespace
