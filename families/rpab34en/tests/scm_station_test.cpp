// The short code memory editor in the running station: the phone's entries
// saved to a file, cleared, and restored from the file.
#include "resource.h"
#include "station_fixture.h"

#include <vtest/whole_save.h>

#include <string>

namespace {

constexpr int kList = 1054, kName = 1014, kNumber = 1068, kWritePhone = 1009, kReadPhone = 1010;
constexpr int kSaveFile = 1016, kLoadFile = 1017;
constexpr BYTE kScmLocation = 1;
constexpr BYTE kEntries = 5;

class ScmStation : public FilesStation {
 protected:
  ScmStation() { line_args_ = ",project=33"; }
  HWND started() {
    HWND frame = start();
    EXPECT_TRUE(app_->IsPhoneLoaded());
    phone->st.counts[0] = kEntries;
    for (BYTE i = 1; i <= kEntries; ++i) entry(i) = {"", ""};
    entry(1) = {"Bob", "123"};
    entry(3) = {"Ann Lee", "+35840555"};
    return frame;
  }
  std::pair<std::string, std::string>& entry(BYTE location) {
    return phone->st.memory_items[{kScmLocation, location}];
  }
  std::string path(const std::string& name) const { return station_.dir().path() + "/" + name; }
};

TEST_F(ScmStation, SavedClearedAndRestored) {
  HWND frame = started();
  ui_.answer_box(IDYES);  // read from the phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ASSERT_EQ(d.count(kList), kEntries);
    EXPECT_EQ(d.item_text(kList, 0), "  1: Bob" + std::string(13, ' ') + " 123" + std::string(27, ' '));
    d.choose(kList, 2);
    EXPECT_EQ(d.text(kName), "Ann Lee");
    EXPECT_EQ(d.text(kNumber), "+35840555");
    EXPECT_TRUE(d.png(shot("rpab34en_scm.png")));
    d.click(kSaveFile);
    d.click(IDCANCEL);
  });
  ui_.answer_file(path("phone.scm"));
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_EQ(station_.read("phone.scm"), "[SCM]\r\n1=Bob,123\r\n2=,\r\n3=Ann Lee,+35840555\r\n4=,\r\n5=,\r\n");

  for (BYTE i = 1; i <= kEntries; ++i) entry(i) = {"", ""};
  ui_.answer_box(IDNO);  // not read: the file is loaded instead
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(kLoadFile);
    EXPECT_EQ(d.item_text(kList, 2).substr(0, 12), "  3: Ann Lee");
    d.click(IDOK);  // writes them all
  });
  ui_.answer_file(path("phone.scm"));
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_EQ(entry(1), (std::pair<std::string, std::string>{"Bob", "123"}));
  EXPECT_EQ(entry(3), (std::pair<std::string, std::string>{"Ann Lee", "+35840555"}));
  for (const auto& b : ui_.boxes()) EXPECT_EQ(b.text, "Read short code memory from phone?");
  // Both choosers keep the station's directory; the save asks before
  // overwriting.
  ASSERT_EQ(ui_.files().size(), 2u);
  EXPECT_EQ(ui_.files()[0].flags & 0xFFFF, 0x000Eu);
  EXPECT_EQ(ui_.files()[1].flags & 0xFFFF, 0x100Cu);
}

// A save replaces the file: a longer file of another phone keeps none of its
// later entries, and a text-form file none of its header (which would make
// the next load read the old entries).
TEST_F(ScmStation, SaveReplacesTheFileWhole) {
  HWND frame = started();
  vtest::expect_whole_save({
      station_.dir().path(),
      "phone.scm",
      "[SCM]\r\n1=Bob,123\r\n2=,\r\n3=Ann Lee,+35840555\r\n4=,\r\n5=,\r\n",
      "[SCM]\r\n1=Eve,1\r\n2=Eve,2\r\n3=Eve,3\r\n4=Eve,4\r\n5=Eve,5\r\n6=Eve,6\r\n7=Eve,7\r\n",
      "\xAF%\xAFSCM PHONE\r\nEve/=1\r\nEve/=2\r\n",
      [&](bool cut) {
        ui_.answer_box(IDYES);  // read from the phone
        ui_.on_dialog([&](vtest::DialogDriver& d) {
          d.click(kSaveFile);
          d.click(IDCANCEL);
        });
        ui_.answer_file(path("phone.scm"));
        if (cut) ui_.answer_box(IDOK);
        const std::size_t before = ui_.boxes().size();
        EXPECT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
        EXPECT_EQ(ui_.pending(), 0u);
        return ui_.boxes().size() == before + 1;  // only the question whether to read
      },
  });
}

// Save File stores only a list whose every entry came from the phone, a
// file or the technician: an entry never read would be saved empty, and the
// file loaded into a phone would blank it there. A refused save says how
// many entries are missing and leaves an earlier file as it was.
struct PartialSaveRow {
  const char* name;
  int read;             // the answer to the question whether to read at the start
  BYTE unreadable;      // Read Phone pressed in the dialog with this entry not given (0: not pressed)
  bool load;            // the file loaded before the save
  const char* refusal;  // the box's start (nullptr: saved)
};

TEST_F(ScmStation, SaveAfterAnIncompleteReadSavesNothing) {
  const char* earlier = "[SCM]\r\n1=Eve,1\r\n2=Eve,2\r\n3=Eve,3\r\n4=Eve,4\r\n5=Eve,5\r\n";
  const PartialSaveRow rows[] = {
      {"nothing read", IDNO, 0, false, "5 of 5 entries were not read or loaded."},
      {"a read that failed at entry 3", IDNO, 3, false, "3 of 5 entries were not read or loaded."},
      {"nothing read, all loaded", IDNO, 0, true, nullptr},
      {"a whole read", IDYES, 0, false, nullptr},
  };
  HWND frame = started();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (BYTE i = 1; i <= kEntries; ++i) entry(i) = {"", ""};
    entry(1) = {"Bob", "123"};
    entry(3) = {"Ann Lee", "+35840555"};
    station_.write("phone.scm", earlier);
    station_.write("other.scm", "[SCM]\r\n1=Ann,7\r\n");
    ui_.answer_box(row.read);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (row.unreadable) {
        phone->st.memory_items.erase({kScmLocation, row.unreadable});
        ui_.answer_box(IDOK);  // the read failed
        d.click(kReadPhone);
      }
      if (row.load) {
        ui_.answer_file(path("other.scm"));
        d.click(kLoadFile);
      }
      ui_.answer_file(path("phone.scm"));
      if (row.refusal) ui_.answer_box(IDOK);
      const std::size_t mark = ui_.boxes().size();
      d.click(kSaveFile);
      if (row.refusal) {
        ASSERT_EQ(ui_.boxes().size(), mark + 1);
        EXPECT_EQ(ui_.boxes().back().text.rfind(row.refusal, 0), 0u) << ui_.boxes().back().text;
      } else {
        EXPECT_EQ(ui_.boxes().size(), mark);
      }
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
    EXPECT_EQ(ui_.pending(), 0u);
    if (row.refusal) {
      EXPECT_EQ(station_.read("phone.scm"), earlier);
    } else if (row.load) {
      EXPECT_EQ(station_.read("phone.scm"), "[SCM]\r\n1=Ann,7\r\n2=,\r\n3=,\r\n4=,\r\n5=,\r\n");
    } else {
      EXPECT_EQ(station_.read("phone.scm"), "[SCM]\r\n1=Bob,123\r\n2=,\r\n3=Ann Lee,+35840555\r\n4=,\r\n5=,\r\n");
    }
  }
}

TEST_F(ScmStation, WritingUnknownEntriesAsksFirst) {
  HWND frame = started();
  ui_.answer_box(IDNO);  // nothing read
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(kList, 0);
    d.type(kName, "Eve");
    d.click(kWritePhone);
    d.click(IDCANCEL);
  });
  ui_.answer_box(IDNO);  // only the known entry
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_NE(ui_.boxes()[1].text.find("4 of 5 entries were not read or loaded."), std::string::npos);
  EXPECT_EQ(entry(1).first, "Eve");
  EXPECT_EQ(entry(3).first, "Ann Lee");  // left as it was
}

TEST_F(ScmStation, FileWithoutScmSectionIsRefused) {
  HWND frame = started();
  station_.write("other.ini", "[Other]\r\nx=1\r\n");
  ui_.answer_box(IDYES);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.click(kLoadFile);
    EXPECT_EQ(d.item_text(kList, 0).substr(0, 8), "  1: Bob");
    d.click(IDCANCEL);
  });
  ui_.answer_file(path("other.ini"));
  ui_.answer_box(IDOK);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_SHORT_CODE_MEMORY));
  ASSERT_EQ(ui_.boxes().size(), 2u);
  EXPECT_EQ(ui_.boxes()[1].text, "Invalid file format");
}

}  // namespace
