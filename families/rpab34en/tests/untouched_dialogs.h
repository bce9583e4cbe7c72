// The settings dialogs of both libraries built from these sources, opened
// and closed with OK, nothing changed: OK writes nothing.
#pragma once

#include "resource.h"
#include "station_fixture.h"

#include <support/untouched_dialog.h>

#include <sim/rpab34_phone.h>

#include <string>

namespace untouched {

using Row = station_setup::UntouchedDialog;

inline const Row kRows[] = {
    {"WarrantyInUse", ID_WARRANTY_STATE, {}},
    {"ServiceNumbers", ID_SERVICE_NUMBERS, {}},
    {"NetworkSettings", ID_NETWORK_SETTINGS, {}},
    {"UserSettings", ID_USER_SETTINGS, {IDYES}},
    {"ProductProfile", ID_PRODUCT_PROFILE, {}},
    {"HwSettings", ID_HW_SETTINGS, {}},
    {"StartUpSelfTests", ID_STARTUP_SELF_TESTS, {}},
};

// A phone in use, with its service numbers and readable user settings.
inline void open_and_ok(vtest::Ui& ui, HWND frame, const Row& row) {
  phone->st.warranty[6] = std::string(1, '\0');
  phone->st.profile[1] |= 0x02;
  phone->st.ui_data[1] = "12345";
  phone->st.ui_data[0] = "Operator";
  phone->st.memory_items[{3, 0}] = {"Hyv\xE4\xE4 huomenta", ""};
  for (BYTE i = 0; i <= 38; ++i) phone->st.graphics[{1, i}] = {BYTE(i + 1)};
  station_setup::expect_ok_sends_what_cancel_sends(ui, frame, row,
                                                   [&]() -> const std::vector<sim::Message>& { return phone->requests(); });
}

}  // namespace untouched
