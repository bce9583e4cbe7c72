// User settings in the running station, on a simulated phone of either
// hardware project: the dialog shows what the phone holds (the security id,
// the master code and the wake-up message, accented letters included), and
// OK after a change leaves the phone holding what was typed.
#include "phone_line.h"
#include "resource.h"
#include "station_fixture.h"

#include <sim/rp258_phone.h>
#include <vtest/env.h>

#include <string>

namespace {

using rp258en_test::phone;

constexpr int kSecurityCode = 1025;
constexpr int kMasterCode = 1026;
constexpr int kWakeUpMessage = 1023;

struct Project {
  const char* name;
  const char* line;
};

class Rp258enUserSettingsStation : public rp258en_test::StationFixture, public ::testing::WithParamInterface<Project> {
 protected:
  const char* line() const override { return GetParam().line; }
  // The phone's security id and wake-up message (in its codes).
  static void holds(const char* id, const char* message) {
    phone()->user_settings[2] = id;
    phone()->user_data[{5, 0}] = {message, message};
  }
};

// The phone keeps its text in its own codes: a-umlaut, o-umlaut and
// A-umlaut are its codes 228, 246 and 196, which the dialog shows as the
// ANSI letters of the same values.
TEST_P(Rp258enUserSettingsStation, DialogShowsWhatThePhoneHoldsAndOkWritesTheChange) {
  const struct {
    const char* name;
    const char* id;        // the phone's security id before
    const char* held;      // the phone's wake-up message before, in its codes
    const char* shown;     // what the dialog shows of it (ANSI)
    const char* code;      // typed into the security code
    const char* typed;     // typed into the wake-up message, or nullptr
    const char* written;   // the phone's wake-up message after OK, in its codes
  } rows[] = {
      {"plain message, new security id", "12345", "HELLO", "HELLO", "54321", nullptr, "HELLO"},
      {"accented message kept, new security id", "24680", "Hyv\xE4\xE4 y\xF6t\xE4", "Hyv\xE4\xE4 y\xF6t\xE4", "13579",
       nullptr, "Hyv\xE4\xE4 y\xF6t\xE4"},
      {"new accented message", "11111", "HELLO", "HELLO", "11111", "\xC4pfel und N\xFCsse", "\xC4pfel und N\xFCsse"},
      {"accented message emptied", "99999", "\xC4pfel", "\xC4pfel", "00000", "", ""},
  };
  HWND frame = started();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    phone()->user_settings[2] = row.id;
    phone()->user_settings[1] = "9876543210";
    phone()->user_data[{5, 0}] = {row.held, row.held};
    const std::size_t mark = ui_.boxes().size();
    std::string id, master, message;
    bool open_after_ok = false;
    ui_.answer_box(IDYES);  // read the phone
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      id = d.text(kSecurityCode);
      master = d.text(kMasterCode);
      message = d.text(kWakeUpMessage);
      d.type(kSecurityCode, row.code);
      if (row.typed) d.type(kWakeUpMessage, row.typed);
      d.click(IDOK);
      open_after_ok = d.enabled(IDOK);
      if (open_after_ok) d.click(IDCANCEL);
    });
    command(frame, ID_USER_SETTINGS);
    EXPECT_EQ(ui_.boxes().size(), mark + 1) << box_texts(mark + 1);  // the read question only
    EXPECT_EQ(id, row.id);
    EXPECT_EQ(master, "9876543210");
    EXPECT_EQ(message, row.shown);
    EXPECT_FALSE(open_after_ok) << "the write failed";
    // What the phone holds now, read back the way a technician would: the
    // dialog opened again.
    EXPECT_EQ(phone()->user_settings[2], row.code);
    EXPECT_EQ((phone()->user_data[{5, 0}].first), row.written);
    EXPECT_EQ((phone()->user_data[{5, 0}].second), row.written);
    std::string id_again, message_again;
    ui_.answer_box(IDYES);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      id_again = d.text(kSecurityCode);
      message_again = d.text(kWakeUpMessage);
      d.click(IDCANCEL);
    });
    command(frame, ID_USER_SETTINGS);
    EXPECT_EQ(ui_.boxes().size(), mark + 2) << box_texts(mark + 2);
    EXPECT_EQ(id_again, row.code);
    EXPECT_EQ(message_again, row.typed ? row.typed : row.shown);
  }
}

// A read declined leaves the wake-up message empty, which is no message: a
// save holds only what was typed, and the file loaded into a second phone
// changes only that.
TEST_P(Rp258enUserSettingsStation, SaveAfterADeclinedReadHoldsOnlyWhatWasTyped) {
  const struct {
    const char* name;
    const char* typed;  // typed into the wake-up message, or nullptr
    const char* file;   // what the save wrote
    const char* held;   // the second phone's message after the load and OK
    std::size_t boxes;  // the second phone's boxes: the read question, and what the load lacked
  } rows[] = {
      {"the security code typed", nullptr, "[UserSettings]\r\nSecurityId=11111\r\n", "Morning", 2},
      {"a message typed too", "Good day", "[UserSettings]\r\nSecurityId=11111\r\nWakeupMessage=Good day\r\n",
       "Good day", 1},
  };
  vtest::TempDir files;
  const std::string path = files.path() + "/declined.usr";
  HWND frame = started();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    holds("12345", "HELLO");
    std::size_t mark = ui_.boxes().size();
    ui_.answer_box(IDNO);  // not read
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(kSecurityCode, "11111");
      if (row.typed) d.type(kWakeUpMessage, row.typed);
      ui_.answer_file(path);
      d.click(1016);
      d.click(IDCANCEL);
    });
    command(frame, ID_USER_SETTINGS);
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.boxes().size(), mark + 1) << box_texts(mark + 1);
    EXPECT_EQ(files.read("declined.usr"), row.file);

    // The second phone: read, the file loaded, OK.
    phone()->user_settings[2] = "54321";
    phone()->user_data[{5, 0}] = {"Morning", "Morning"};
    mark = ui_.boxes().size();
    bool open_after_ok = false;
    ui_.answer_box(IDYES);
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path);
      if (row.boxes > 1) ui_.answer_box(IDOK);  // some data missing
      d.click(1017);
      d.click(IDOK);
      open_after_ok = d.enabled(IDOK);
      if (open_after_ok) d.click(IDCANCEL);
    });
    command(frame, ID_USER_SETTINGS);
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.boxes().size(), mark + row.boxes) << box_texts(mark);
    EXPECT_FALSE(open_after_ok) << "the write failed";
    EXPECT_EQ(phone()->user_settings[2], "11111");
    EXPECT_EQ((phone()->user_data[{5, 0}].first), row.held);
    EXPECT_EQ((phone()->user_data[{5, 0}].second), row.held);
  }
}

// A read declined leaves the wake-up message empty, which is no message: OK
// writes the security code typed and leaves the phone's message as it was
// unless one was typed.
TEST_P(Rp258enUserSettingsStation, OkAfterADeclinedReadWritesOnlyWhatWasTyped) {
  const struct {
    const char* name;
    const char* typed;  // typed into the wake-up message, or nullptr
    const char* held;   // the phone's message after OK
  } rows[] = {
      {"the security code typed", nullptr, "HELLO"},
      {"a message typed too", "Good day", "Good day"},
      {"the message typed empty", "", ""},
  };
  HWND frame = started();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    holds("12345", "HELLO");
    const std::size_t mark = ui_.boxes().size();
    bool open_after_ok = false;
    ui_.answer_box(IDNO);  // not read
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      d.type(kSecurityCode, "11111");
      if (row.typed) {
        d.type(kWakeUpMessage, "x");  // so that an empty text is a change too
        d.type(kWakeUpMessage, row.typed);
      }
      d.click(IDOK);
      open_after_ok = d.enabled(IDOK);
      if (open_after_ok) d.click(IDCANCEL);
    });
    command(frame, ID_USER_SETTINGS);
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.boxes().size(), mark + 1) << box_texts(mark + 1);  // the read question only
    EXPECT_FALSE(open_after_ok) << "the write failed";
    EXPECT_EQ(phone()->user_settings[2], "11111");
    EXPECT_EQ((phone()->user_data[{5, 0}].first), row.held);
    EXPECT_EQ((phone()->user_data[{5, 0}].second), row.held);
  }
}

INSTANTIATE_TEST_SUITE_P(Projects, Rp258enUserSettingsStation,
                         ::testing::Values(Project{"Kp381Gsm", "sim:rp258entest"},
                                           Project{"Kp270Pcn", "sim:rp258entest,mark=RPA-5,band=pcn,project=270"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
