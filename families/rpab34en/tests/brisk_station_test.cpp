// The network settings' Brisk Messages buttons in the running station: a
// revision-1 phone's messages saved to a .bkm file, the phone cleared, and
// the file written back; the files and phones a save or a load refuses.
#include "files/bkm_file.h"
#include <vtest/file_size_limit.h>
#include "resource.h"
#include "station_fixture.h"

#include <plat/path.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kBriskSave = 1145, kBriskLoad = 1146;
constexpr BYTE kOtaRead = 148, kOtaWrite = 149, kVasWrite = 151, kToneWrite = 143, kTopicWrite = 141;

constexpr const char* kNotToFile = "Error, all Brisk Messages not written to file!";
constexpr const char* kNotToPhone = "Error, all Brisk Messages not written to phone!";
constexpr const char* kFileError = "- File handling error";
constexpr const char* kOtherPhone = "Values saved to this file don't belong to this phone!";

std::vector<BYTE> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class BriskStation : public FilesStation {
 protected:
  // The messages are kept by the graphic project's phones of revision 1.
  BriskStation() { line_args_ = ",project=33,revision=1"; }

  HWND started() {
    HWND frame = start();
    EXPECT_TRUE(app_->IsPhoneLoaded());
    auto& st = phone->st;
    st.network = {5, 30, 'b', 0};
    // Group 0: a message of two parts and one of one; group 3: one message.
    st.ota[{0, 0, 1}] = {2, bytes("HELLO")};
    st.ota[{0, 0, 2}] = {2, bytes("WORLD")};
    st.ota[{0, 1, 1}] = {1, bytes("X")};
    st.ota[{3, 0, 1}] = {1, bytes("THIRD GROUP")};
    st.vas = {{{1, 0}, {{1, 2}, {3, 4}, ""}},
              {{1, 1}, {{5, 6}, {7, 8}, ""}},
              {{0, 0}, {{9, 10}, {11, 12}, "FIRST SERVICE"}}};
    st.ringing = {{0, {1, 2, 3}}, {1, {4, 5, 6}}};
    st.counts = {0, 2, 20, 20, 0, 0, 0};  // the topics' texts of 20 characters
    st.topics = {{0, {"News", "Sport"}}, {1, {"Weather", ""}}};
    return frame;
  }
  void clear_messages() {
    auto& st = phone->st;
    st.ota.clear();
    st.vas.clear();
    st.ringing.clear();
    st.topics.clear();
  }
  std::string path(const std::string& name) const { return station_.dir().path() + "/" + name; }
  bool sent(BYTE sub) const {
    const auto subs = phone->subcommands();
    return std::find(subs.begin(), subs.end(), sub) != subs.end();
  }
  bool sent_any_write() const {
    return sent(kOtaWrite) || sent(kVasWrite) || sent(kToneWrite) || sent(kTopicWrite);
  }
  // Opens the dialog, presses `button` and chooses `file` ("" cancels the
  // file dialog), with `answers` for the message boxes that follow.
  void press(HWND frame, int button, const std::string& file, std::vector<int> answers = {},
             const char* shot_name = nullptr) {
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      if (shot_name) EXPECT_TRUE(d.png(shot(shot_name)));
      if (file.empty()) ui_.cancel_file();
      else ui_.answer_file(path(file));
      for (int a : answers) ui_.answer_box(a);
      d.click(button);
      d.click(IDCANCEL);
    });
    ASSERT_TRUE(vtest::choose_menu(frame, ID_NETWORK_SETTINGS));
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const auto& b : ui_.boxes()) texts.push_back(b.text);
    return texts;
  }
};

TEST_F(BriskStation, SavedToAFileAndRestoredToTheClearedPhone) {
  HWND frame = started();
  const sim::RpabState before = phone->st;
  // The message window, while the phone is read.
  bool shown = false;
  phone->answer_wrongly(0, kOtaRead, [&](std::vector<sim::Message>&) {
    HWND message = FindWindow(nullptr, "Brisk messages");
    shown = message && plat::win::save_png(message, shot("rpab34en_brisk_messages_progress.png"));
  }, 1);
  press(frame, kBriskSave, "cust.bkm", {}, "rpab34en_network_settings_brisk.png");
  EXPECT_TRUE(shown);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  ASSERT_EQ(ui_.files().size(), 1u);
  EXPECT_EQ(ui_.files()[0].default_ext, "bkm");
  EXPECT_EQ(ui_.files()[0].initial_name, "default.bkm");

  const std::string file = station_.read("cust.bkm");
  const auto content = rq::bkm::decode(bytes(file));
  ASSERT_TRUE(content) << file.size();
  EXPECT_EQ(content->imei, phone->st.serial);
  EXPECT_EQ(content->groups[0].size(), 2u);
  EXPECT_EQ(content->groups[3].size(), 1u);
  EXPECT_EQ(content->vas1.size(), 2u);
  EXPECT_EQ(content->vas0.size(), 1u);
  EXPECT_EQ(content->tones.size(), 2u);
  EXPECT_EQ(content->topics.size(), 2u);

  clear_messages();
  press(frame, kBriskLoad, "cust.bkm");
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  const auto& st = phone->st;
  for (const auto& [key, part] : before.ota) {
    ASSERT_TRUE(st.ota.count(key)) << int(std::get<0>(key)) << "/" << int(std::get<1>(key));
    EXPECT_EQ(st.ota.at(key).parts, part.parts);
    EXPECT_EQ(std::vector<BYTE>(st.ota.at(key).data.begin(), st.ota.at(key).data.begin() + part.data.size()),
              part.data);
  }
  EXPECT_EQ(st.ota.size(), before.ota.size());
  ASSERT_EQ(st.vas.size(), before.vas.size());
  for (const auto& [key, v] : before.vas) {
    EXPECT_EQ(st.vas.at(key).first, v.first) << int(key.first) << "/" << int(key.second);
    EXPECT_EQ(st.vas.at(key).second, v.second);
    EXPECT_EQ(st.vas.at(key).name, v.name);
  }
  EXPECT_EQ(st.ringing, before.ringing);
  EXPECT_EQ(st.topics, before.topics);
}

// The part count a message's parts report is kept, but only the parts that
// exist are stored.
TEST_F(BriskStation, AMessageKeepsThePartsThatExist) {
  HWND frame = started();
  phone->st.ota[{1, 0, 1}] = {5, bytes("ONE")};
  phone->st.ota[{1, 0, 2}] = {5, bytes("TWO")};
  press(frame, kBriskSave, "parts.bkm");
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  const auto content = rq::bkm::decode(bytes(station_.read("parts.bkm")));
  ASSERT_TRUE(content);
  ASSERT_EQ(content->groups[1].size(), 1u);
  ASSERT_EQ(content->groups[1][0].size(), 2u);
  EXPECT_EQ(content->groups[1][0][1].count, 5);
  EXPECT_EQ(content->groups[1][0][1].length, 3);
}

// A customer's folder chosen for a file does not become the station's
// current directory, which its own directories are named from.
TEST_F(BriskStation, TheChooserKeepsTheStationDirectory) {
  HWND frame = started();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directories(path("customer"));
  press(frame, kBriskSave, "customer/phone.bkm", {IDOK});
  EXPECT_TRUE(plat::path::exists(path("customer/phone.bkm")));
  EXPECT_EQ(std::filesystem::current_path(), before);
  std::filesystem::current_path(before);
}

TEST_F(BriskStation, CancelledFileDialogDoesNothing) {
  HWND frame = started();
  press(frame, kBriskSave, "");
  press(frame, kBriskLoad, "");
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_FALSE(sent(kOtaRead));
  EXPECT_FALSE(sent_any_write());
}

TEST_F(BriskStation, AnExistingFileIsOverwrittenOnlyWhenTheTechnicianSaysSo) {
  HWND frame = started();
  station_.write("old.bkm", "old");
  press(frame, kBriskSave, "old.bkm", {IDNO});
  EXPECT_EQ(box_texts(), std::vector<std::string>{"File already exists. Overwrite?"});
  EXPECT_EQ(station_.read("old.bkm"), "old");
  EXPECT_FALSE(sent(kOtaRead));

  press(frame, kBriskSave, "old.bkm", {IDYES});
  EXPECT_TRUE(rq::bkm::decode(bytes(station_.read("old.bkm"))));
}

// A save that cannot read everything says so and leaves no file that looks
// saved; an old file stays as it was.
TEST_F(BriskStation, AFailedReadLeavesNoFile) {
  HWND frame = started();
  phone->stay_silent(0, kOtaRead);
  press(frame, kBriskSave, "none.bkm", {IDOK});
  EXPECT_EQ(box_texts(), std::vector<std::string>{kNotToFile});
  EXPECT_FALSE(plat::path::exists(path("none.bkm")));

  station_.write("kept.bkm", "kept");
  press(frame, kBriskSave, "kept.bkm", {IDYES, IDOK});
  EXPECT_EQ(station_.read("kept.bkm"), "kept");
}

// A part of 110 bytes would be saved but could never go back to the phone:
// the save refuses it, and the earlier file stays; 109 bytes save and go back.
TEST_F(BriskStation, APartThePhoneCannotTakeBackIsRefusedAtSave) {
  HWND frame = started();
  phone->st.ota[{0, 0, 2}] = {2, std::vector<BYTE>(110, 'L')};
  station_.write("kept.bkm", "kept");
  press(frame, kBriskSave, "kept.bkm", {IDYES, IDOK});
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"File already exists. Overwrite?", kNotToFile}));
  EXPECT_EQ(station_.read("kept.bkm"), "kept");

  const std::vector<BYTE> longest(109, 'L');
  phone->st.ota[{0, 0, 2}] = {2, longest};
  press(frame, kBriskSave, "longest.bkm");
  clear_messages();
  press(frame, kBriskLoad, "longest.bkm");
  EXPECT_EQ(box_texts().size(), 2u) << "no further box";
  EXPECT_EQ(phone->st.ota[std::make_tuple(0, 0, 2)].data, longest);
}

// A file keeps the IMEI's last five characters apart from the rest: a
// shorter one cannot be stored, and no file is made.
TEST_F(BriskStation, AnImeiShorterThanFiveIsRefused) {
  HWND frame = started();
  phone->st.serial = "1234";
  press(frame, kBriskSave, "short.bkm", {IDOK});
  EXPECT_EQ(box_texts(), std::vector<std::string>{kNotToFile});
  EXPECT_FALSE(plat::path::exists(path("short.bkm")));
  EXPECT_FALSE(sent(kOtaRead));
}

TEST_F(BriskStation, AFileThatCannotBeCreatedIsAFileError) {
  HWND frame = started();
  press(frame, kBriskSave, "no-such-directory/cust.bkm", {IDOK});
  EXPECT_EQ(box_texts(), std::vector<std::string>{kFileError});
  EXPECT_FALSE(sent(kOtaRead)) << "the phone is not asked for what cannot be kept";
}

// A file that takes the probe but not the messages (a full disk): the
// failure is said, no new file is left, an old one stays as it was.
TEST_F(BriskStation, AWriteThatCannotFinishLeavesNoNewFile) {
  HWND frame = started();
  {
    FileSizeLimit full_disk(8);
    press(frame, kBriskSave, "full.bkm", {IDOK});
  }
  EXPECT_EQ(box_texts(), std::vector<std::string>{kFileError});
  EXPECT_FALSE(plat::path::exists(path("full.bkm")));

  station_.write("kept.bkm", "kept");
  {
    FileSizeLimit full_disk(8);
    press(frame, kBriskSave, "kept.bkm", {IDYES, IDOK});
  }
  EXPECT_EQ(station_.read("kept.bkm"), "kept");
}

// Files a load refuses before anything is sent to the phone.
struct RefusedFile {
  const char* name;
  std::function<std::string(std::string)> change;  // of a good file; nullptr: no file
  std::vector<std::string> prompts;
};

void PrintTo(const RefusedFile& r, std::ostream* os) { *os << r.name; }

class BriskRefusedFile : public BriskStation, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(BriskRefusedFile, SendsNothing) {
  HWND frame = started();
  press(frame, kBriskSave, "good.bkm");
  ASSERT_EQ(box_texts(), std::vector<std::string>{});
  const RefusedFile& r = GetParam();
  if (r.change) station_.write("load.bkm", r.change(station_.read("good.bkm")));
  clear_messages();
  press(frame, kBriskLoad, "load.bkm", std::vector<int>(r.prompts.size(), IDOK));
  EXPECT_EQ(box_texts(), r.prompts);
  EXPECT_FALSE(sent_any_write());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BriskRefusedFile,
    ::testing::Values(
        RefusedFile{"Missing", nullptr, {kFileError}},
        RefusedFile{"Truncated", [](std::string f) { return f.substr(0, f.size() / 2); }, {kFileError}},
        RefusedFile{"OneByteMore", [](std::string f) { return f.insert(20, 1, 'x'); }, {kFileError}},
        RefusedFile{"ImeiTooShort", [](std::string f) { return std::string(1, '\x04') + f.substr(1); }, {kFileError}},
        // The same kind of phone, another IMEI: the header's first digit.
        RefusedFile{"AnotherPhone", [](std::string f) { return f.replace(1, 1, "4"); }, {kOtherPhone, kFileError}}),
    [](const auto& info) { return std::string(info.param.name); });

// A phone that fails or refuses an entry stops the load with the phone's
// prompt; a refused setting of the second VAS type counts like any other.
struct RefusedWrite {
  const char* name;
  std::function<void(sim::RpabPhone&)> fault;
};

void PrintTo(const RefusedWrite& r, std::ostream* os) { *os << r.name; }

class BriskRefusedWrite : public BriskStation, public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(BriskRefusedWrite, SaysTheMessagesWereNotAllWritten) {
  HWND frame = started();
  press(frame, kBriskSave, "cust.bkm");
  ASSERT_EQ(box_texts(), std::vector<std::string>{});
  clear_messages();
  GetParam().fault(*phone);
  press(frame, kBriskLoad, "cust.bkm", {IDOK});
  EXPECT_EQ(box_texts(), std::vector<std::string>{kNotToPhone});
  EXPECT_FALSE(sent(kToneWrite)) << "the load stops at the failed entry";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BriskRefusedWrite,
    ::testing::Values(RefusedWrite{"SilentOnAPart", [](sim::RpabPhone& p) { p.stay_silent(0, kOtaWrite); }},
                      RefusedWrite{"PartNotStored",
                                   [](sim::RpabPhone& p) {
                                     p.answer_wrongly(0, kOtaWrite, [](std::vector<sim::Message>& r) { r[0].data[6] = 0; });
                                   }},
                      RefusedWrite{"TypeZeroSettingNotStored",
                                   [](sim::RpabPhone& p) {
                                     p.answer_wrongly(0, kVasWrite, [](std::vector<sim::Message>& r) {
                                       if (r[0].data[3] == 0) r[0].data[5] = 0;
                                     });
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
