// The settings dialogs opened and closed with OK, nothing changed: each
// reads the phone at its start and shows what it read; OK must then close
// without a write reaching the phone (and OK is not offered before an edit).
#pragma once

#include "resource.h"
#include "station_fixture.h"

#include <sim/rpab34_phone.h>
#include <vtest/ui.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace untouched {

struct Row {
  const char* name;
  UINT command;
  std::vector<int> answers;  // the boxes before the dialog (a read prompt)
};

inline void PrintTo(const Row& r, std::ostream* o) { *o << r.name; }

inline const Row kRows[] = {
    {"WarrantyInUse", ID_WARRANTY_STATE, {}},
    {"ServiceNumbers", ID_SERVICE_NUMBERS, {}},
    {"NetworkSettings", ID_NETWORK_SETTINGS, {}},
    {"UserSettings", ID_USER_SETTINGS, {IDYES}},
    {"ProductProfile", ID_PRODUCT_PROFILE, {}},
    {"HwSettings", ID_HW_SETTINGS, {}},
    {"StartUpSelfTests", ID_STARTUP_SELF_TESTS, {}},
};

// The sub-commands that store something in the phone.
inline bool stores(const sim::Message& m) {
  static constexpr BYTE kWrites[] = {2,   101, 103, 107, 108, 111, 122, 127, 132, 134, 137,
                                     139, 141, 143, 146, 149, 151, 201, 203, 205, 210};
  return m.type == 0 && m.data.size() > 2 && std::find(std::begin(kWrites), std::end(kWrites), m.data[2]) != std::end(kWrites);
}

// A phone in use, with its service numbers, the user settings readable.
inline void prepare(sim::RpabPhone& p) {
  p.st.warranty[6] = std::string(1, '\0');
  p.st.profile[1] |= 0x02;
  p.st.ui_data[1] = "12345";
  p.st.ui_data[0] = "Operator";
  p.st.memory_items[{3, 0}] = {"Hyv\xE4\xE4 huomenta", ""};
  for (BYTE i = 0; i <= 38; ++i) p.st.graphics[{1, i}] = {BYTE(i + 1)};
}

// Opens the row's dialog, presses OK at once, and tells what went wrong.
inline void open_and_ok(vtest::Ui& ui, HWND frame, const Row& row) {
  prepare(*phone);
  for (int a : row.answers) ui.answer_box(a);
  const std::size_t boxes = ui.boxes().size();
  std::size_t mark = 0;
  bool offered = true, still_open = false;
  ui.on_dialog([&](vtest::DialogDriver& d) {
    mark = phone->requests().size();
    offered = d.enabled(IDOK);
    SendMessage(d.handle(), WM_COMMAND, IDOK, 0);  // as Enter does
    if (d.enabled(IDOK)) {
      still_open = true;
      d.click(IDCANCEL);
    }
  });
  ASSERT_TRUE(vtest::choose_menu(frame, row.command));
  EXPECT_EQ(ui.pending(), 0u);
  EXPECT_FALSE(offered) << "OK offered before any edit";
  EXPECT_FALSE(still_open) << "OK did not close";
  for (std::size_t i = boxes + row.answers.size(); i < ui.boxes().size(); ++i) ADD_FAILURE() << ui.boxes()[i].text;
  for (std::size_t i = mark; i < phone->requests().size(); ++i)
    EXPECT_FALSE(stores(phone->requests()[i])) << "sub-command " << int(phone->requests()[i].data[2]);
}

}  // namespace untouched
