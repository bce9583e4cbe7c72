// The frame's side of a phone change in the running station: another phone
// of the family comes on the line, the next identification finds its new
// serial number and the library initialises it again (40005), so the menu
// its self tests choose is installed, the status bar returns to the
// library's text and the frame's keys reach the new phone.
#include "resource.h"
#include "station_fixture.h"

#include <app/application.h>
#include <app/phone_interface.h>

#include <sim/rp258_phone.h>

#include <uicore/ids.h>

#include <plat/resource.h>

#include <string>
#include <vector>

namespace {

using rp258en_test::phone;
using Rp258enPhoneChange = rp258en_test::StationFixture;

// Another phone of the same model: a new production serial number and the
// power-up self tests passed or failed.
void swap_phone(bool self_tests_pass) {
  ++phone()->cells[59];
  phone()->results.fill(self_tests_pass ? 0 : 1);
}

struct ChangeRow {
  const char* what;
  bool by_key;  // F5 in the frame, else the phone-change command as the functionality library posts it
  bool self_tests_pass;
  WORD menu;
  bool tuning;  // the Tuning popup's commands are there
};

TEST_F(Rp258enPhoneChange, TheNewPhonesMenuIsInstalledAndTheKeysReachIt) {
  const ChangeRow rows[] = {
      {"F5, a phone whose self tests failed", true, false, IDR_MENU_NO_TUNING, false},
      {"F5, a phone whose self tests passed", true, true, IDR_MENU_FULL, true},
      {"40005, a phone whose self tests failed", false, false, IDR_MENU_NO_TUNING, false},
  };
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ASSERT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_FULL);
  for (const ChangeRow& r : rows) {
    swap_phone(r.self_tests_pass);
    // Normal mode asks the phone who it is, so F5 finds the change too.
    if (r.by_key) {
      plat::win::post_key(frame, VK_F5);
    } else {
      HWND ui = app_->GetUIWindow();
      ASSERT_NE(ui, nullptr);
      PostMessage(ui, WM_COMMAND, uicore::kIdPhoneChanged, 0);
    }
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
    EXPECT_EQ(app_->GetPhoneInterface()->GetMenuId(), r.menu) << r.what;
    for (UINT id : {ID_AFC, ID_RSSI_AGC, ID_TX_POWER, ID_TX_IQ}) EXPECT_EQ(has_item(frame, id), r.tuning) << r.what << " " << id;
    for (UINT id : {ID_SELF_TESTS, ID_QUICK_TESTING, ID_INIT_LOCAL_MODE}) EXPECT_TRUE(has_item(frame, id)) << r.what << " " << id;
    EXPECT_STREQ(app_->GetStatusText(), app_->GetDefaultStatusText()) << r.what;
    EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Normal) << r.what;
    // Shift+F5 puts the new phone into local mode.
    plat::win::post_key(frame, VK_F5, true);
    plat::win::pump_waiting();
    plat::clk::advance_us(4'000'000);
    for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
    EXPECT_EQ(phone()->mode, sim::Rp258Phone::Mode::Local) << r.what;
  }
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
}

struct KeyRow {
  WORD table;
  BYTE flags;
  WORD key;
  int command;  // -1: not in the table
};

// The library's accelerator tables go with its menus of the same id: only
// the full menu's has the initialisation keys.
TEST_F(Rp258enPhoneChange, TheLibrarysKeyTablesDifferOnlyInTheInitialisation) {
  using namespace plat::res;
  const KeyRow rows[] = {
      {3, kAccelVirtKey, VK_F5, ID_INIT_NORMAL_MODE},
      {3, kAccelVirtKey | kAccelShift, VK_F5, ID_INIT_LOCAL_MODE},
      {2, kAccelVirtKey, VK_F5, -1},
      {2, kAccelVirtKey | kAccelShift, VK_F5, -1},
      {2, 0, 'R' - '@', 57362},
      {3, 0, 'R' - '@', 57362},
      {2, kAccelVirtKey, VK_F1, 57669},
      {3, kAccelVirtKey | kAccelShift, VK_F1, 57668},
      {2, kAccelVirtKey | kAccelShift, VK_F6, 57681},
      {3, kAccelVirtKey | kAccelControl, VK_INSERT, 57634},
      {2, kAccelVirtKey | kAccelShift, VK_INSERT, 57637},
      {3, kAccelVirtKey | kAccelShift, VK_DELETE, 57635},
      {2, kAccelVirtKey | kAccelAlt, VK_BACK, 57643},
      {3, kAccelVirtKey | kAccelControl, 'Z', 57643},
  };
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  HINSTANCE library = app_->GetPhoneInterface()->GetUIModule();
  for (const KeyRow& r : rows) {
    const AccelTable* table = find_accel(library, MAKEINTRESOURCE(r.table));
    ASSERT_NE(table, nullptr) << r.table;
    int found = -1;
    for (WORD i = 0; i < table->count; ++i) {
      const Accel& a = table->entries[i];
      if (a.key == r.key && (a.flags & (kAccelVirtKey | kAccelShift | kAccelControl | kAccelAlt)) == r.flags) found = a.cmd;
    }
    EXPECT_EQ(found, r.command) << "table " << r.table << " key " << r.key << " flags " << int(r.flags);
  }
  EXPECT_EQ(find_accel(library, MAKEINTRESOURCE(2))->count + 2, find_accel(library, MAKEINTRESOURCE(3))->count);
}

}  // namespace
