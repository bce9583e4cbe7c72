// The "SCM & User Settings" dialog in the running station: a customer's
// settings read from the phone into a .suc file (with the graphic project's
// .BMP and short code memory), the phone cleared, and written back.
#include "resource.h"
#include "station_fixture.h"

#include <sys/stat.h>

#include <vtest/whole_save.h>

#include <plat/clock.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kFileName = 1102, kSelectFile = 1104, kWritePhone = 1009, kReadPhone = 1010;
constexpr BYTE kScmLocation = 1;
constexpr BYTE kEntries = 4;
constexpr std::size_t kBand = 83;
constexpr BYTE kMemoryWrite = 108, kMemoryRead = 109;

class SucStation : public FilesStation {
 protected:
  // The extended phones tell how many short code memory entries they keep.
  SucStation() { line_args_ = ",project=33,revision=1"; }
  HWND started() {
    HWND frame = start();
    EXPECT_TRUE(app_->IsPhoneLoaded());
    phone->st.ui_data[1] = "12345";
    phone->st.ui_data[0] = "Operator";
    phone->st.memory_items[{3, 0}] = {"Hello", ""};
    for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(i + 1)};
    for (std::size_t b = 0; b < 5; ++b) phone->st.wakeup[b].assign(kBand, BYTE(0x0F << b));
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
  bool exists(const std::string& name) const {
    std::FILE* f = std::fopen(path(name).c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }
  // Read Phone, or Write Phone, on the named file, with `boxes` prompts
  // answered; `shot_name` names a screenshot.
  void run(HWND frame, int button, const std::string& name, const char* shot_name = nullptr, int boxes = 0) {
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      EXPECT_EQ(d.caption(), "SCM & User Settings");
      d.type(kFileName, path(name));
      if (shot_name) {
        EXPECT_TRUE(d.png(shot(shot_name)));
      }
      d.click(button);
      d.click(IDCANCEL);
    });
    for (int i = 0; i < boxes; ++i) ui_.answer_box(IDOK);
    ASSERT_TRUE(vtest::choose_menu(frame, ID_SCM_USER_SETTINGS));
  }
};

TEST_F(SucStation, GraphicProjectSettingsMovedThroughTheFile) {
  HWND frame = started();
  const auto wakeup = phone->st.wakeup;
  run(frame, kReadPhone, "cust.suc", "rpab34en_suc.png");
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  const std::string suc = station_.read("cust.suc");
  EXPECT_EQ(suc.rfind("[UserSettings]\r\nSecurityId=12345\r\n", 0), 0u) << suc;
  EXPECT_EQ(suc.find("MasterCode"), std::string::npos);
  EXPECT_NE(suc.find("[SCM]\r\n1=Bob,123\r\n2=,\r\n3=Ann Lee,+35840555\r\n4=,\r\n"), std::string::npos) << suc;
  EXPECT_EQ(station_.read("cust.BMP").size(), 542u);
  struct stat st {};
  ASSERT_EQ(::stat(path("cust.suc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the security code";

  // Another phone: everything cleared, then written from the file.
  entry(1) = entry(3) = {"", ""};
  for (auto& band : phone->st.wakeup) band.assign(kBand, 0);
  phone->st.ui_data[1] = "00000";
  run(frame, kWritePhone, "cust.suc");
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  EXPECT_EQ(entry(1), (std::pair<std::string, std::string>{"Bob", "123"}));
  EXPECT_EQ(entry(3), (std::pair<std::string, std::string>{"Ann Lee", "+35840555"}));
  EXPECT_EQ(phone->st.wakeup, wakeup);
  EXPECT_EQ(phone->st.ui_data[1], "12345");
}

// Read Phone replaces the .suc file whole: nothing of a longer file of
// another phone, or of another kind of file, stays in it; a write that cannot
// finish leaves the earlier file.
// While the phone is read the progress window shows what runs, and the
// dialog takes no input: a click on Write Phone given meanwhile is dropped,
// not run once the read ends.
TEST_F(SucStation, ReadShowsItsProgressAndDropsAClickOnWritePhone) {
  HWND frame = started();
  run(frame, kReadPhone, "cust.suc");
  // A later read of a run asks what the next one asks.
  std::size_t before = phone->requests().size();
  run(frame, kReadPhone, "cust.suc");
  const std::size_t whole_read = phone->requests().size() - before;
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;

  std::string shown;
  bool dialog_enabled = true;
  bool clicked = false;
  const plat::clk::HookId hook = plat::clk::add_interrupt_point_hook([&] {
    if (clicked) return;
    for (HWND progress : plat::win::top_level_windows()) {
      if (!IsWindowVisible(progress) || !GetDlgItem(progress, 1031)) continue;
      shown = vtest::DialogDriver(progress).text(1031);
      EXPECT_TRUE(vtest::DialogDriver(progress).png(shot("rpab34en_suc_reading.png")));
      HWND dialog = GetWindow(progress, GW_OWNER);
      dialog_enabled = IsWindowEnabled(dialog);
      plat::win::post_click(GetDlgItem(dialog, kWritePhone));
      clicked = true;
    }
  });
  before = phone->requests().size();
  run(frame, kReadPhone, "cust.suc");
  plat::clk::remove_interrupt_point_hook(hook);
  ASSERT_TRUE(clicked) << "a progress window was shown";
  EXPECT_EQ(shown, "Reading User Settings from ME...");
  EXPECT_FALSE(dialog_enabled);
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  EXPECT_EQ(phone->requests().size() - before, whole_read) << "the read only, no write after it";
}

using vtest::progress_window;

// What the technician does while the phone works, once `due` answers true;
// the requests the phone had then are kept.
class DuringTransfer {
 public:
  DuringTransfer(std::function<bool()> due, std::function<void(HWND progress)> action)
      : during_(std::move(due), [this, action](HWND progress) {
          at_ = phone->requests().size();
          action(progress);
        }) {}
  bool done() const { return during_.done(); }
  std::size_t requests_then() const { return at_; }

 private:
  std::size_t at_ = 0;
  vtest::DuringProgress during_;
};

std::size_t count_of(BYTE sub) {
  std::size_t n = 0;
  for (BYTE s : phone->subcommands()) n += s == sub;
  return n;
}

// Cancel in the progress window ends Read Phone at the phone's next
// request, in the user settings or in the short code memory: the earlier
// .suc file and its picture stay byte for byte, the technician is told the
// read did not happen (with no phone failure to explain), and the next read
// runs whole.
TEST_F(SucStation, CancelEndsTheReadAtTheNextRequestAndKeepsTheFiles) {
  struct Row {
    const char* name;
    std::size_t after;  // requests into the read
    bool in_memory;     // the short code memory has begun
  };
  HWND frame = started();
  run(frame, kReadPhone, "cust.suc");
  std::size_t before = phone->requests().size();
  run(frame, kReadPhone, "cust.suc");
  const std::size_t whole_read = phone->requests().size() - before;
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  const std::string suc = station_.read("cust.suc");
  const std::string bmp = station_.read("cust.BMP");
  const Row rows[] = {{"user settings", 3, false}, {"short code memory", whole_read - 2, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Another phone.
    phone->st.ui_data[1] = "99999";
    entry(1) = {"Eve", "555"};
    for (auto& band : phone->st.wakeup) band.assign(kBand, 0xFF);
    before = phone->requests().size();
    const std::size_t boxes = ui_.boxes().size();
    const std::size_t memory_reads = count_of(kMemoryRead);
    std::string shown;
    bool memory_begun = false;
    {
      DuringTransfer cancel([&] { return phone->requests().size() >= before + row.after; },
                            [&](HWND progress) {
                              shown = vtest::DialogDriver(progress).text(1031);
                              memory_begun = count_of(kMemoryRead) > memory_reads + 1;
                              if (row.in_memory) {
                                EXPECT_TRUE(vtest::DialogDriver(progress).png(shot("rpab34en_suc_cancel.png")));
                              }
                              plat::win::post_click(GetDlgItem(progress, IDCANCEL));
                            });
      run(frame, kReadPhone, "cust.suc", nullptr, 1);
      ASSERT_TRUE(cancel.done());
      EXPECT_LE(phone->requests().size(), cancel.requests_then() + 1) << "sent after Cancel";
      EXPECT_LT(phone->requests().size() - before, whole_read);
    }
    EXPECT_EQ(memory_begun, row.in_memory) << shown;
    ASSERT_EQ(ui_.boxes().size(), boxes + 1);
    EXPECT_EQ(ui_.boxes().back().text, "Failed to read some or all data from phone.");
    EXPECT_EQ(station_.read("cust.suc"), suc);
    EXPECT_EQ(station_.read("cust.BMP"), bmp);
    EXPECT_EQ(progress_window(), nullptr);
    EXPECT_EQ(ui_.pending(), 0u);
  }
  // The next read runs whole again.
  const std::size_t boxes = ui_.boxes().size();
  run(frame, kReadPhone, "cust.suc");
  EXPECT_EQ(ui_.boxes().size(), boxes) << ui_.boxes().back().text;
  EXPECT_NE(station_.read("cust.suc").find("SecurityId=99999"), std::string::npos);
  EXPECT_NE(station_.read("cust.suc").find("1=Eve,555"), std::string::npos);
}

// A window that needs painting while the phone is read (another window
// moved off it) is painted at the read's next request, not only once the
// read has ended.
TEST_F(SucStation, TheProgressWindowRepaintsDuringTheRead) {
  HWND frame = started();
  run(frame, kReadPhone, "cust.suc");
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  const std::size_t before = phone->requests().size();
  auto paints = std::make_shared<int>(0);
  int paints_during_read = -1;
  DuringTransfer uncover([&] { return phone->requests().size() >= before + 3; },
                         [&](HWND progress) {
                           ASSERT_TRUE(plat::win::watch_paints(progress, [paints] { ++*paints; }));
                           InvalidateRect(progress, nullptr, TRUE);
                         });
  DuringTransfer later([&] { return uncover.done() && phone->requests().size() >= uncover.requests_then() + 3; },
                       [&](HWND) { paints_during_read = *paints; });
  run(frame, kReadPhone, "cust.suc");
  ASSERT_TRUE(later.done());
  EXPECT_GT(paints_during_read, 0) << "not painted while the read ran";
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
}

// Cancel during Write Phone stops it between two short code memory entries:
// the entries sent before it hold the file's values, the rest of the phone
// (the later entries, the security code, the wake-up graphic) keeps what it
// had.
TEST_F(SucStation, CancelStopsTheWriteBetweenEntries) {
  HWND frame = started();
  run(frame, kReadPhone, "cust.suc");
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes()[0].text;
  // Another phone.
  phone->st.ui_data[1] = "99999";
  for (BYTE i = 1; i <= kEntries; ++i) entry(i) = {"Eve", "555"};
  for (auto& band : phone->st.wakeup) band.assign(kBand, 0xFF);
  const auto wakeup = phone->st.wakeup;
  const std::size_t memory_writes = count_of(kMemoryWrite);
  std::string shown;
  {
    DuringTransfer cancel([&] { return count_of(kMemoryWrite) == memory_writes + 1; },
                          [&](HWND progress) {
                            shown = vtest::DialogDriver(progress).text(1031);
                            plat::win::post_click(GetDlgItem(progress, IDCANCEL));
                          });
    run(frame, kWritePhone, "cust.suc", nullptr, 1);
    ASSERT_TRUE(cancel.done());
    EXPECT_LE(phone->requests().size(), cancel.requests_then() + 1) << "sent after Cancel";
  }
  EXPECT_EQ(shown, "Writing SCM to ME...");
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Failed to send data to phone.");
  EXPECT_EQ(entry(1), (std::pair<std::string, std::string>{"Bob", "123"})) << "sent before Cancel";
  EXPECT_LE(count_of(kMemoryWrite), memory_writes + 2) << "at most the entry under way";
  EXPECT_EQ(entry(3), (std::pair<std::string, std::string>{"Eve", "555"}));
  EXPECT_EQ(entry(4), (std::pair<std::string, std::string>{"Eve", "555"}));
  EXPECT_EQ(phone->st.ui_data[1], "99999");
  EXPECT_EQ(phone->st.wakeup, wakeup);
  EXPECT_EQ(progress_window(), nullptr);
}

TEST_F(SucStation, ReadPhoneReplacesTheFileWhole) {
  HWND frame = started();
  run(frame, kReadPhone, "expected.suc");
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  const std::string expected = station_.read("expected.suc");
  vtest::expect_whole_save({
      station_.dir().path(),
      "cust.suc",
      expected,
      expected.substr(0, expected.find("[SCM]")) + "Menu90=1\r\n[SCM]\r\n1=Eve,1\r\n2=Eve,2\r\n3=Eve,3\r\n"
          "4=Eve,4\r\n5=Eve,5\r\n6=Eve,6\r\n",
      "\xAF%\xAFSCM PHONE\r\nEve/=1\r\n",
      [&](bool cut) {
        const std::size_t before = ui_.boxes().size();
        // A picture or a file that cannot be written, and the file prompt.
        run(frame, kReadPhone, "cust.suc", nullptr, cut ? 2 : 0);
        EXPECT_EQ(ui_.pending(), 0u);
        return ui_.boxes().size() == before;
      },
  });
}

// A phone that stops answering half-way through its short code memory
// leaves the earlier copy and its picture as they were: never phone B's
// security code beside phone A's later entries.
TEST_F(SucStation, ReadPhoneCutShortLeavesTheEarlierCopy) {
  HWND frame = started();
  run(frame, kReadPhone, "cust.suc");
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  const std::string suc = station_.read("cust.suc");
  const std::string bmp = station_.read("cust.BMP");

  // Another phone, silent from its third entry on.
  phone->st.ui_data[1] = "99999";
  entry(1) = {"Eve", "555"};
  for (auto& band : phone->st.wakeup) band.assign(kBand, 0xFF);
  phone->answer_wrongly(0, kMemoryRead, [](std::vector<sim::Message>& replies) {
    const std::string bytes(replies.at(0).data.begin(), replies.at(0).data.end());
    if (bytes.find("Ann Lee") != std::string::npos) replies.clear();
  });
  run(frame, kReadPhone, "cust.suc", nullptr, 1);
  phone->clear_faults();
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_NE(ui_.boxes()[0].text.find("Failed to read some or all data from phone."), std::string::npos);
  EXPECT_EQ(station_.read("cust.suc"), suc);
  EXPECT_EQ(station_.read("cust.BMP"), bmp);
}

// A .suc file that cannot be written whole (a full disk) leaves its picture
// as it was too.
TEST_F(SucStation, ReadPhoneThatCannotWriteTheFileLeavesThePicture) {
  HWND frame = started();
  phone->st.counts[0] = 40;
  for (BYTE i = 1; i <= 40; ++i) entry(i) = {"Customer " + std::to_string(i), "+3584055500" + std::to_string(i)};
  run(frame, kReadPhone, "cust.suc");
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  const std::string suc = station_.read("cust.suc");
  const std::string bmp = station_.read("cust.BMP");
  ASSERT_GT(suc.size(), bmp.size());

  for (auto& band : phone->st.wakeup) band.assign(kBand, 0x55);
  {
    FileSizeLimit full_disk(suc.size() - 1);
    run(frame, kReadPhone, "cust.suc", nullptr, 1);
  }
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(station_.read("cust.suc"), suc);
  EXPECT_EQ(station_.read("cust.BMP"), bmp);
}

// A short code memory entry the file cannot give ends Write Phone before
// anything reaches the phone.
TEST_F(SucStation, AnUnreadableEntrySendsNothing) {
  HWND frame = started();
  run(frame, kReadPhone, "cust.suc");
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  std::string suc = station_.read("cust.suc");
  const std::string good = "3=Ann Lee,+35840555\r\n";
  ASSERT_NE(suc.find(good), std::string::npos) << suc;
  suc.replace(suc.find(good), good.size(), "3=no comma\r\n");
  station_.write("cust.suc", suc);

  entry(1) = {"", ""};
  phone->st.ui_data[1] = "00000";
  run(frame, kWritePhone, "cust.suc", nullptr, 1);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_NE(ui_.boxes()[0].text.find("Failed to load some or all data from file."), std::string::npos);
  EXPECT_NE(ui_.boxes()[0].text.find("Invalid file format"), std::string::npos);
  EXPECT_EQ(entry(1), (std::pair<std::string, std::string>{"", ""}));
  EXPECT_EQ(phone->st.ui_data[1], "00000");
}

class PlainSucStation : public SucStation {
 protected:
  PlainSucStation() { line_args_ = ",project=32"; }
};

TEST_F(PlainSucStation, KeepsOnlyTheUserSettings) {
  HWND frame = started();
  run(frame, kReadPhone, "plain.suc");
  const std::string suc = station_.read("plain.suc");
  EXPECT_NE(suc.find("SecurityId=12345"), std::string::npos) << suc;
  EXPECT_EQ(suc.find("[SCM]"), std::string::npos);
  EXPECT_FALSE(exists("plain.BMP"));
  // Missing menu keys leave the phone's settings as they were; the file still loads.
  station_.write("menu.suc", "[UserSettings]\r\nSecurityId=54321\r\nWakeupMessage=Hi\r\n");
  run(frame, kWritePhone, "menu.suc");
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  EXPECT_EQ(phone->st.ui_data[1], "54321");
  const std::pair<BYTE, BYTE> menu3{1, 3};
  EXPECT_EQ(phone->st.graphics[menu3], std::vector<BYTE>{4});
}

// A menu the file holds no value for (its key missing, or the 255 that
// stands for none) is not sent: the phone keeps its own setting, and every
// other menu takes the file's.
TEST_F(PlainSucStation, AMenuMissingFromTheFileKeepsThePhonesSetting) {
  const struct {
    const char* name;
    const char* line;     // the menu's line as Read Phone wrote it
    const char* instead;  // what stands there in the file written back
  } rows[] = {
      {"the key removed", "Menu5=6\r\n", ""},
      {"a stored 255", "Menu7=8\r\n", "Menu7=255\r\n"},
  };
  HWND frame = started();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(i + 1)};
    run(frame, kReadPhone, "menus.suc");
    std::string suc = station_.read("menus.suc");
    const std::size_t at = suc.find(row.line);
    ASSERT_NE(at, std::string::npos) << suc;
    suc.replace(at, std::strlen(row.line), row.instead);
    station_.write("menus.suc", suc);
    std::map<std::pair<BYTE, BYTE>, std::vector<BYTE>> before;
    for (BYTE i = 0; i <= 38; ++i) before[{1, i}] = phone->st.graphics[{1, i}] = {BYTE(i + 101)};
    run(frame, kWritePhone, "menus.suc");
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
    const BYTE kept = BYTE(std::atoi(row.line + 4));
    for (BYTE i = 0; i <= 38; ++i) {
      const std::vector<BYTE> expected = i == kept ? before[{1, i}] : std::vector<BYTE>{BYTE(i + 1)};
      EXPECT_EQ((phone->st.graphics[{1, i}]), expected) << "menu " << int(i);
    }
  }
}

// Files a customer brings: each is refused with its prompt and nothing
// reaches the phone.
struct RefusedRow {
  const char* name;
  const char* suc;  // nullptr: no .suc file
  bool bmp;         // a .BMP beside it (a refused one when it is too short)
  const char* prompt;
};

TEST_F(SucStation, RefusedFilesSendNothing) {
  const RefusedRow rows[] = {
      {"no file", nullptr, false, "File does not exist."},
      {"no picture beside it", "[UserSettings]\r\nSecurityId=54321\r\n", false, "Failed to open BMP-file."},
      {"picture cut short", "[UserSettings]\r\nSecurityId=54321\r\n", true, "Failed to load BMP file."},
      {"no security id", "[UserSettings]\r\nWakeupMessage=Hi\r\n", true, "Failed to load some or all data from file."},
  };
  HWND frame = started();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove(path("bad.suc").c_str());
    std::remove(path("bad.BMP").c_str());
    if (row.suc) station_.write("bad.suc", row.suc);
    if (row.bmp) station_.write("bad.BMP", "BM short");
    // A refused picture is followed by the file-format prompt.
    const int boxes = std::string(row.prompt) == "Failed to load BMP file." ? 2 : 1;
    run(frame, kWritePhone, "bad.suc", nullptr, boxes);
    ASSERT_FALSE(ui_.boxes().empty());
    bool told = false;
    for (const auto& box : ui_.boxes()) told = told || box.text.find(row.prompt) != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(phone->st.ui_data[1], "12345");
    EXPECT_EQ(ui_.pending(), 0u);
  }
}

// User settings the phone would refuse are found before anything is sent:
// the short code memory is not written ahead of a refusal that leaves the
// phone half changed.
TEST_F(SucStation, UserSettingsThePhoneWouldRefuseSendNothing) {
  const struct {
    const char* name;
    const char* from;
    const char* to;
  } rows[] = {
      {"a letter in the security code", "SecurityId=12345\r\n", "SecurityId=12a45\r\n"},
      {"a character no wake-up message holds", "WakeupMessage=Hello\r\n", "WakeupMessage=He@llo\r\n"},
  };
  HWND frame = started();
  run(frame, kReadPhone, "good.suc");
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  const std::string good = station_.read("good.suc");
  const std::string bmp = station_.read("good.BMP");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string suc = good;
    ASSERT_NE(suc.find(row.from), std::string::npos) << suc;
    suc.replace(suc.find(row.from), std::strlen(row.from), row.to);
    suc.replace(suc.find("1=Bob,123"), 9, "1=Zed,999");
    station_.write("bad.suc", suc);
    station_.write("bad.BMP", bmp);
    const std::size_t before = ui_.boxes().size();
    run(frame, kWritePhone, "bad.suc", nullptr, 1);
    ASSERT_EQ(ui_.boxes().size(), before + 1);
    EXPECT_NE(ui_.boxes().back().text.find("Failed to send data to phone."), std::string::npos)
        << ui_.boxes().back().text;
    EXPECT_EQ(entry(1), (std::pair<std::string, std::string>{"Bob", "123"}));
    EXPECT_EQ(phone->st.ui_data[1], "12345");
    EXPECT_EQ(phone->st.memory_items[std::make_pair(BYTE(3), BYTE(0))].first, "Hello");
    EXPECT_EQ(ui_.pending(), 0u);
  }
}

}  // namespace

// A phone that fails on the short code memory is said as the phone's
// failure, with its status, never as a file that could not be used.
struct PhoneFailureRow {
  const char* name;
  int button;
  void (*fail)(sim::RpabPhone&);
  const char* prompt;
};

TEST_F(SucStation, PhoneFailuresAreNotFileErrors) {
  const PhoneFailureRow rows[] = {
      {"short code memory read", kReadPhone,
       [](sim::RpabPhone& p) {
         // Silent on the third entry only: the user settings read well.
         p.answer_wrongly(0, kMemoryRead, [](std::vector<sim::Message>& replies) {
           const std::string bytes(replies.at(0).data.begin(), replies.at(0).data.end());
           if (bytes.find("Ann Lee") != std::string::npos) replies.clear();
         });
       },
       "Failed to read some or all data from phone."},
      {"short code memory write", kWritePhone, [](sim::RpabPhone& p) { p.stay_silent(0, kMemoryWrite); },
       "Failed to send data to phone."},
  };
  HWND frame = started();
  run(frame, kReadPhone, "good.suc");
  ASSERT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    phone->st.ui_data[1] = "00000";
    row.fail(*phone);
    const std::size_t before = ui_.boxes().size();
    run(frame, row.button, row.button == kReadPhone ? "again.suc" : "good.suc", nullptr, 1);
    phone->clear_faults();
    ASSERT_EQ(ui_.boxes().size(), before + 1);
    const std::string& text = ui_.boxes().back().text;
    EXPECT_NE(text.find(row.prompt), std::string::npos) << text;
    EXPECT_EQ(text.find("File handling error"), std::string::npos);
    EXPECT_EQ(text.find("Invalid file format"), std::string::npos);
    // A failed transfer of the short code memory writes no user settings.
    EXPECT_EQ(phone->st.ui_data[1], "00000");
    EXPECT_EQ(ui_.pending(), 0u);
  }
}

// The designator comes from the phone's own text; one with characters a
// section name cannot hold still files the last file name under a sound
// section.
class OddDesignatorSucStation : public PlainSucStation {
 protected:
  OddDesignatorSucStation() { product_version_text = "V RP]3\n04-11-97\nRPA-3"; }
  ~OddDesignatorSucStation() override { product_version_text.clear(); }
};

TEST_F(OddDesignatorSucStation, RemembersTheFileUnderASafeSection) {
  HWND frame = started();
  run(frame, kReadPhone, "odd.suc");
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().back().text;
  char value[256] = {};
  GetPrivateProfileString("RP_3_Suck&Blow", "LastFileName", "<none>", value, sizeof value, ".\\vardo.ini");
  EXPECT_EQ(std::string(value), path("odd.suc"));
}
