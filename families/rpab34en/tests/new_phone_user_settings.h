// User Settings on a phone as it leaves the factory, nothing stored on it by
// the test: the read goes through, the dialog shows what the phone holds,
// and OK leaves the phone holding what was typed.
#pragma once

#include "resource.h"
#include "station_fixture.h"

#include <sim/rpab34_phone.h>

#include <gtest/gtest.h>

#include <string>

namespace new_phone {

constexpr int kSecurityId = 1025, kMasterCode = 1026, kWakeUpMessage = 1023;

struct Shown {
  std::string security_id, master_code, wake_up;
};

// Opens User Settings, answers Yes to the read, takes what the dialog shows,
// types `code` and `wake_up` (when not null) and leaves with OK (or Cancel
// when nothing is typed). Returns the number of message boxes shown.
inline std::size_t open_user_settings(vtest::Ui& ui, HWND frame, Shown& shown, const char* code,
                                      const char* wake_up) {
  const std::size_t mark = ui.boxes().size();
  ui.answer_box(IDYES);  // read from the phone
  ui.on_dialog([&](vtest::DialogDriver& d) {
    shown = {d.text(kSecurityId), d.text(kMasterCode), d.text(kWakeUpMessage)};
    if (!code) {
      d.click(IDCANCEL);
      return;
    }
    d.type(kSecurityId, code);
    d.type(kWakeUpMessage, wake_up);
    d.click(IDOK);
    if (d.enabled(IDOK)) {
      ADD_FAILURE() << "still open after OK";
      d.click(IDCANCEL);
    }
  });
  EXPECT_TRUE(vtest::choose_menu(frame, ID_USER_SETTINGS));
  EXPECT_EQ(ui.pending(), 0u);
  return ui.boxes().size() - mark;
}

inline void expect_read_and_written(vtest::Ui& ui, HWND frame) {
  const std::pair<BYTE, BYTE> wake_item{3, 0};
  ASSERT_NE(phone, nullptr);
  // What the phone holds, looked up without storing anything on it.
  const auto ui_data = [](BYTE id) {
    const auto it = phone->st.ui_data.find(id);
    return it == phone->st.ui_data.end() ? std::string() : it->second;
  };
  const auto wake = phone->st.memory_items.find(wake_item);
  const std::string held_code = ui_data(1), held_master = ui_data(0);
  const std::string held_wake = wake == phone->st.memory_items.end() ? std::string() : wake->second.first;

  Shown shown;
  // The question only: no failed read.
  EXPECT_EQ(open_user_settings(ui, frame, shown, "54321", "Good day"), 1u);
  for (const auto& box : ui.boxes()) EXPECT_EQ(box.text.find("Invalid data error"), std::string::npos) << box.text;
  EXPECT_EQ(shown.security_id, held_code);
  EXPECT_EQ(shown.master_code, held_master);
  EXPECT_EQ(shown.wake_up, held_wake);
  EXPECT_EQ(phone->st.ui_data[1], "54321");
  EXPECT_EQ(phone->st.memory_items[wake_item].first, "Good day");

  // Read back through the dialog: it shows what was written.
  EXPECT_EQ(open_user_settings(ui, frame, shown, nullptr, nullptr), 1u);
  EXPECT_EQ(shown.security_id, "54321");
  EXPECT_EQ(shown.wake_up, "Good day");
}

}  // namespace new_phone
