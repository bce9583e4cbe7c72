// Every command of KP31XEN's menu, in the running station over the simulated
// RTA-5 and the dual-band RTD-2 (whose menu has the band items) behind the
// bus box: each opens its window and the station is back at its main window
// afterwards, with the library still reaching the phone.
#include "resource.h"
#include "station_fixture.h"

#include <support/menu_sweep.h>

#include <plat/resource.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using kp31xen_test::Kp31xenDualBand;
using kp31xen_test::Kp31xenStation;

const station_setup::SweepExpectations kExpect = {
    .info = {{ID_QUICK_INFO, "Quick Info"}, {ID_PHONE_INFORMATION, "Phone Identity Information"}},
    .quiet = {{ID_INIT_NORMAL_MODE, "puts the phone in normal mode"},
              {ID_INIT_LOCAL_MODE, "puts the phone in local mode (and shows its identity)"},
              {ID_BAND_GSM, "switches a dual-band phone to GSM and checks the item"},
              {ID_BAND_PCN, "switches a dual-band phone to PCN and checks the item"}},
    .known = {},
    .hidden = {},
};

TEST_F(Kp31xenStation, EveryMenuCommandOpensItsWindowAndClosesAgain) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  station_setup::MenuSweep sweep(ui_, *app_, shot("sweep"), "kp31xen");
  station_setup::sweep_menu(sweep, frame, kExpect);
}

TEST_F(Kp31xenDualBand, EveryMenuCommandOpensItsWindowAndClosesAgain) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded()) << (ui_.boxes().empty() ? "" : ui_.boxes()[0].text);
  ASSERT_EQ(app_->GetPhoneInterface()->GetMenuId(), IDR_MENU_BAND);
  station_setup::MenuSweep sweep(ui_, *app_, shot("sweep"), "kp31xen_dual_band");
  station_setup::sweep_menu(sweep, frame, kExpect);
}

}  // namespace

// ---- The walk's own answers, over dialogs of the test's making ----

namespace {

// How a dialog takes the ways of closing it.
struct ClosingRow {
  const char* name;
  bool cancel_button;  // it has a Cancel button
  bool ok_button;      // it has an OK button
  bool on_cancel;      // Cancel (the button, the close box, Esc) ends it
  bool asks_first;     // Cancel first asks Yes/No/Cancel, and only No ends it
  bool on_ok;          // OK ends it
  const char* problem;  // what the walk reports, "" for nothing
};

void PrintTo(const ClosingRow& r, std::ostream* os) { *os << r.name; }

const ClosingRow* g_closing = nullptr;

INT_PTR closing_proc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m != WM_COMMAND) return FALSE;
  const WORD id = LOWORD(wp);
  if (id == IDCANCEL && g_closing->on_cancel) {
    if (g_closing->asks_first && MessageBox(h, "Keep the changes?", "Test", MB_YESNOCANCEL) != IDNO) return TRUE;
    EndDialog(h, IDCANCEL);
  }
  if (id == IDOK && g_closing->on_ok) EndDialog(h, IDOK);
  return TRUE;
}

class WalkAnswers : public Kp31xenStation, public ::testing::WithParamInterface<ClosingRow> {};

TEST_P(WalkAnswers, EndEveryDialogAndSayWhichWouldNotClose) {
  const ClosingRow& row = GetParam();
  g_closing = &row;
  std::vector<plat::res::DialogItem> items;
  if (row.ok_button) items.push_back({"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 8, 40, 50, 14});
  if (row.cancel_button) items.push_back({"BUTTON", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 0, 64, 40, 50, 14});
  const plat::res::Dialog tmpl{{-1, "WALK"}, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 120, 60, row.name,
                               nullptr, 0, nullptr, nullptr, items.data(), static_cast<WORD>(items.size())};
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  station_setup::MenuSweep sweep(ui_, *app_, shot("sweep"), "walk");
  const plat::clk::Micros started = plat::clk::now_us();
  const station_setup::CommandRun r = sweep.answer_all({1, row.name}, [&] {
    DialogBoxIndirectParam(nullptr, &tmpl, frame, closing_proc, 0);
    return true;
  });
  g_closing = nullptr;
  EXPECT_FALSE(plat::win::in_modal());
  EXPECT_LT(plat::clk::now_us() - started, station_setup::MenuSweep::kCommandLimitUs);
  ASSERT_FALSE(r.opened.empty());
  EXPECT_EQ(r.opened[0], std::string("dialog \"") + row.name + "\"");
  std::string problems;
  for (const auto& p : r.problems) problems += p + "\n";
  if (*row.problem) {
    EXPECT_NE(problems.find(row.problem), std::string::npos) << problems;
  } else {
    EXPECT_EQ(problems, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, WalkAnswers,
    ::testing::Values(ClosingRow{"ByCancel", true, true, true, false, false, ""},
                      ClosingRow{"ByTheCloseBox", false, true, true, false, false, ""},
                      ClosingRow{"ByNoToItsQuestion", true, true, true, true, false, ""},
                      ClosingRow{"ByItsOnlyOk", false, true, false, false, true, ""},
                      ClosingRow{"Never", true, true, false, false, false, "did not close"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
