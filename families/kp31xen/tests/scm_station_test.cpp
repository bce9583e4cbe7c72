// The short code memory dialog in the running station, against the
// simulated phone: reading and writing whole memories, the .scm file, the
// SIM's shorter entries.
#include "memory_resource.h"
#include "resource.h"
#include "station_fixture.h"

#include "files/scm_entry.h"

#include <vtest/whole_save.h>

#include <fstream>

namespace {

using namespace kp31xen_test;
using Entry = sim::Kp31xPhone::ScmEntry;

constexpr BYTE kMs = 2, kSim = 3;  // the phone's memory codes

std::string line(int index, const char* name, const char* number, unsigned group) {
  return kp31xen::format_scm_line(index, {name, number, group}, 20, 30);
}

class ScmStation : public Kp31xenStation {
 protected:
  HWND start_with_memory() {
    HWND frame = start();
    phone->st.scm_capacity[kMs] = 4;
    phone->st.scm_capacity[kSim] = 2;
    phone->st.scm[kMs] = {{1, {"0401234567", "Anna", 7}},
                          {2, {"555", "Smith, John", 255}},
                          {3, {"", "", 255}},
                          {4, {"12345", "Bob", 0}}};
    return frame;
  }
  // Reads the memory into `path`, clears the phone, loads the file and
  // writes it back.
  void save_clear_and_load(HWND frame, const std::string& path) {
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.click(1010);
      ui_.answer_file(path);
      d.click(1016);
      for (auto& [location, entry] : phone->st.scm[kMs]) entry = {"", "", 255};
      ui_.answer_file(path);
      d.click(1017);
      d.click(1009);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  }
  std::vector<std::string> lines(vtest::DialogDriver& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.count(IDC_SCM_LIST); ++i) out.push_back(d.item_text(IDC_SCM_LIST, i));
    return out;
  }
  const std::vector<std::string> full_ = {line(0, "Anna", "0401234567", 7), line(1, "Smith, John", "555", 255),
                                          line(2, "", "", 255), line(3, "Bob", "12345", 0)};
  const std::vector<std::string> empty_ = {line(0, "", "", 255), line(1, "", "", 255), line(2, "", "", 255),
                                           line(3, "", "", 255)};
};

TEST_F(ScmStation, ReadsToAFileAndWritesItBackToAClearedPhone) {
  HWND frame = start_with_memory();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("cust.scm");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Edit SCM");
    EXPECT_EQ(phone->st.phone_mode, 2) << "local mode";
    EXPECT_EQ(d.text(1010), "&Read MS");
    EXPECT_EQ(d.checked(IDC_SCM_MS), 1u);
    EXPECT_EQ(lines(d), empty_) << "one empty line per location";
    d.click(1010);
    EXPECT_EQ(lines(d), full_);
    EXPECT_TRUE(d.png(shot("kp31xen_scm.png")));
    ui_.answer_file(path);
    d.click(1016);
    // The phone is cleared and read again.
    for (auto& [location, entry] : phone->st.scm[kMs]) entry = {"", "", 255};
    d.click(1010);
    EXPECT_EQ(lines(d), empty_);
    ui_.answer_file(path);
    d.click(1017);
    EXPECT_EQ(lines(d), full_);
    EXPECT_EQ(phone->st.scm[kMs][1], (Entry{"", "", 255})) << "loading a file writes nothing";
    d.click(1009);
    EXPECT_EQ(phone->st.scm[kMs][1], (Entry{"0401234567", "Anna", 7}));
    EXPECT_EQ(phone->st.scm[kMs][2], (Entry{"555", "Smith, John", 255}));
    EXPECT_EQ(phone->st.scm[kMs][4], (Entry{"12345", "Bob", 0}));
    d.click(1010);
    EXPECT_EQ(lines(d), full_);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  char value[64] = {};
  GetPrivateProfileString("SCM", "2", "", value, sizeof value, path.c_str());
  EXPECT_STREQ(value, "Smith, John,555;255");
  GetPrivateProfileString("SCM", "4", "", value, sizeof value, path.c_str());
  EXPECT_STREQ(value, "Bob,12345;0");
}

// Names with the phone's accented letters go through the list (ANSI), the
// file and back to a cleared phone as the phone's own codes.
TEST_F(ScmStation, AccentedNamesComeBackAsThePhonesCodes) {
  HWND frame = start_with_memory();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  phone->st.scm[kMs][1] = {"040", "J\xF6rg \xE9t\xE4", 3};
  phone->st.scm[kMs][4] = {"5", "\xC5sa", 0};
  const auto first = phone->st.scm[kMs];
  const std::string path = station_file("accents.scm");
  save_clear_and_load(frame, path);
  EXPECT_EQ(phone->st.scm[kMs], first);
}

// Names with blanks or quotes at their ends go through the list, the file
// and back to a cleared phone as they were; the file holds such a value in
// one more pair of quotes.
TEST_F(ScmStation, NamesWithEdgeBlanksAndQuotesComeBackAsTheyWere) {
  HWND frame = start_with_memory();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const struct {
    WORD location;
    Entry entry;
    const char* line;  // in the file
  } rows[] = {
      {1, {"040", "  Anna", 7}, "1=\"  Anna,040;7\""},
      {2, {"555", "\"Boss\"", 255}, "2=\"Boss\",555;255"},
      {3, {"", "'x", 1}, "3='x,;1"},
      {4, {"12345", "Bob", 0}, "4=Bob,12345;0"},
  };
  for (const auto& r : rows) phone->st.scm[kMs][r.location] = r.entry;
  const auto first = phone->st.scm[kMs];
  const std::string path = station_file("edges.scm");
  save_clear_and_load(frame, path);
  const std::string file = vtest::read_bytes(path);
  for (const auto& r : rows) EXPECT_NE(file.find(std::string("\r\n") + r.line + "\r\n"), std::string::npos) << file;
  EXPECT_EQ(phone->st.scm[kMs], first);
}

// Save File replaces the file whole: nothing of a longer file of another
// phone stays; a save cut short leaves the earlier file.
TEST_F(ScmStation, SaveReplacesTheFileWhole) {
  HWND frame = start_with_memory();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  vtest::expect_whole_save({
      plat::path::station_dir(),
      "cust.scm",
      "[SCM]\r\n1=Anna,0401234567;7\r\n2=Smith, John,555;255\r\n3=,;255\r\n4=Bob,12345;0\r\n",
      "[SCM]\r\n1=Eve,1;1\r\n2=Eve,2;1\r\n3=Eve,3;1\r\n4=Eve,4;1\r\n5=Eve,5;1\r\n6=Eve,6;1\r\n",
      "[UserSettings]\r\nSecurityId=12345\r\n[SCM]\r\n9=Eve,9;1\r\n",
      [&](bool cut) {
        const std::size_t before = ui_.boxes().size();
        ui_.on_dialog([&](vtest::DialogDriver& d) {
          d.click(1010);
          ui_.answer_file(station_file("cust.scm"));
          if (cut) ui_.answer_box(IDOK);  // the file could not be written
          d.click(1016);
          d.click(IDCANCEL);
        });
        EXPECT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
        EXPECT_EQ(ui_.pending(), 0u);
        return ui_.boxes().size() == before;
      },
  });
}

// A file without the short code memory's section is refused with its
// prompt: loading it would blank every entry.
TEST_F(ScmStation, AFileWithoutTheSectionIsRefused) {
  HWND frame = start_with_memory();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  std::ofstream(station_file("other.ini"), std::ios::binary) << "[Other]\r\n1=Eve,1;1\r\n";
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(1010);
    ui_.answer_file(station_file("other.ini"));
    ui_.answer_box(IDOK);
    d.click(1017);
    EXPECT_EQ(lines(d), full_) << "the list as it was";
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Invalid file format");
}

// Cancel in the progress window, pressed while the first entry is read,
// stops the loop after that entry.
TEST_F(ScmStation, CancelInTheProgressWindowStopsReadingAll) {
  HWND frame = start_with_memory();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  HWND dialog = nullptr, progress = nullptr;
  bool shown = false;
  std::string text;
  phone->answer_wrongly(
      3, -1, 1,
      [&](std::vector<BYTE>&) {
        for (HWND w = GetWindow(dialog, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
          if (GetWindow(w, GW_OWNER) == dialog) progress = w;
        }
        if (!progress) return;
        shown = IsWindowVisible(progress);
        text = vtest::DialogDriver(progress).text(1031);
        EXPECT_TRUE(vtest::DialogDriver(progress).png(shot("kp31xen_scm_reading_all.png")));
        PostMessage(progress, WM_COMMAND, IDCANCEL, 0);
      },
      1);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    dialog = d.handle();
    d.click(1010);
    ASSERT_NE(progress, nullptr) << "the progress window was open during the read";
    EXPECT_TRUE(shown) << "the technician sees it";
    EXPECT_EQ(text, "Please be patient!\nReading entry 1 of 4 entries.");
    EXPECT_FALSE(IsWindow(progress)) << "and is gone";
    const std::vector<std::string> read = lines(d);
    EXPECT_EQ(read[0], full_[0]);
    EXPECT_EQ(read[1], empty_[1]) << "the loop stopped after the first entry";
    EXPECT_TRUE(IsWindowEnabled(d.handle()));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// A file a customer brings: its entries load until the first one no
// location can hold, which is offered with its prompt and ends the load.
struct BadFileRow {
  const char* name;
  const char* first;  // key "1"
  int answer;         // to "Invalid file format"
};

class ScmBadFile : public ScmStation, public ::testing::WithParamInterface<BadFileRow> {};

TEST_P(ScmBadFile, StopsAtTheInvalidEntryAndWritesNothing) {
  HWND frame = start_with_memory();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const std::string path = station_file("bad.scm");
  {
    std::ofstream out(path);
    out << "[SCM]\r\n1=" << GetParam().first << "\r\n2=Bob,2;1\r\n";
  }
  const auto before = phone->st.scm;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(path);
    ui_.answer_box(GetParam().answer);
    d.click(1017);
    EXPECT_EQ(d.item_text(IDC_SCM_LIST, 0), line(0, "", "", 255));
    EXPECT_EQ(d.item_text(IDC_SCM_LIST, 1), line(1, "", "", 255)) << "loading ended at the first entry";
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Invalid file format");
  EXPECT_EQ(phone->st.scm, before);
}

INSTANTIATE_TEST_SUITE_P(Files, ScmBadFile,
                         ::testing::Values(BadFileRow{"GroupAbove255", "Anna,1;300", IDOK},
                                           BadFileRow{"NoComma", "Anna", IDOK},
                                           BadFileRow{"NoCommaCancelled", "Anna", IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScmStation, TheSimIsReadInNormalModeAndTakesShorterEntries) {
  HWND frame = start_with_memory();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(IDC_SCM_SIM);
    EXPECT_EQ(phone->st.phone_mode, 1) << "normal mode for the SIM";
    EXPECT_EQ(d.text(1009), "&Write SIM");
    EXPECT_EQ(d.count(IDC_SCM_LIST), 2) << "the list is cut to the SIM's locations";
    d.choose(IDC_SCM_LIST, 0);
    d.type(IDC_SCM_NAME, "Annabella Smithson");
    d.type(IDC_SCM_NUMBER, "+35840123456789012");
    d.type(IDC_SCM_GROUP, "3");
    d.click(1009);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_EQ(phone->st.scm[kSim][1], (Entry{"40123456789012", "Annabella ", 3}));
  EXPECT_EQ(phone->st.scm[kSim][2], (Entry{"", "", 255}));
}

}  // namespace
