// Client coordinates of top-level windows with a menu, dialogs moved to a
// stored position, and edits scrolled by lines.
#include "../src/internal.h"
#include "winres_fixture.h"

#include <plat/resource.h>

#include <QMenuBar>
#include <QWidget>

#include <string>

namespace {

namespace d = plat::win::detail;
using plat::res::Dialog;
using plat::res::DialogItem;

using wintest::ok_proc;

// Zero for a window without a menu, so the tests can use the result as an offset in both cases.
int menu_bar_height(HWND h) {
  QMenuBar* bar = d::get_local(h)->menubar;
  return bar ? bar->height() : 0;
}

// Where a child's widget is inside its top-level widget.
QPoint widget_origin(HWND child) {
  d::Window* w = d::get_local(child);
  // Measured from the top-level widget, so the menu bar counts here, unlike in client coordinates,
  // which start below it.
  return w->outer->mapTo(w->outer->window(), QPoint(0, 0));
}

class PlacementTest : public wintest::WinResTest {
 protected:
  void SetUp() override {
    WinResTest::SetUp();
    frame_class("PlacedFrame");
  }
};

TEST_F(PlacementTest, MenuBarIsAboveTheClientArea) {
  for (bool with_menu : {true, false}) {
    HMENU menu = with_menu ? LoadMenu(module, MAKEINTRESOURCE(200)) : nullptr;
    HWND frame = CreateWindow("PlacedFrame", "Frame", WS_OVERLAPPEDWINDOW, 30, 40, 300, 200, nullptr, menu,
                              nullptr, nullptr);
    HWND child = CreateWindow("STATIC", "top left", WS_CHILD | WS_VISIBLE, 0, 0, 80, 16, frame, nullptr,
                              nullptr, nullptr);
    std::vector<LPARAM> sizes;
    // Collects the WM_SIZE parameters and returns false so that the frame still handles them. The
    // vector outlives the handler's use, as the frame is destroyed within the same pass of the
    // loop.
    plat::win::attach(frame, [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
      if (m == WM_SIZE) sizes.push_back(lp);
      return false;
    });
    // The geometry must be the same before the frame is first shown as after, so each check runs
    // in both states.
    for (bool shown : {false, true}) {
      if (shown) {
        ShowWindow(frame, SW_SHOW);
        plat::win::pump_waiting();
      }
      int mh = menu_bar_height(frame);
      if (with_menu) EXPECT_GT(mh, 0);
      else EXPECT_EQ(mh, 0);
      RECT rc;
      GetClientRect(frame, &rc);
      EXPECT_EQ(rc.right, 300) << with_menu << shown;
      // The created size of 300 by 200 covers the client area and the menu bar. With a bar 20
      // pixels high, the client would be 180 high and start at screen y 60.
      EXPECT_EQ(rc.bottom, 200 - mh) << with_menu << shown;
      POINT p{0, 0};
      ClientToScreen(frame, &p);
      EXPECT_EQ(p.x, 30);
      EXPECT_EQ(p.y, 40 + mh) << with_menu << shown;
      // Converting back must give the origin again, so both directions have to apply the same menu
      // offset.
      POINT back = p;
      ScreenToClient(frame, &back);
      EXPECT_EQ(back.x, 0);
      EXPECT_EQ(back.y, 0);
      // The child at the client's origin is drawn below the menu bar, not under it.
      RECT cr;
      GetWindowRect(child, &cr);
      EXPECT_EQ(cr.top, p.y);
      EXPECT_EQ(widget_origin(child), QPoint(0, mh)) << with_menu << shown;
    }
    MoveWindow(frame, 30, 40, 320, 240, TRUE);
    ASSERT_FALSE(sizes.empty());
    // WM_SIZE carries the client size, so the bar is taken off the new height of 240 but not off
    // the width.
    EXPECT_EQ(sizes.back(), MAKELONG(320, 240 - menu_bar_height(frame)));
    DestroyWindow(frame);
  }
}

TEST_F(PlacementTest, DialogWithAMenuKeepsTheTemplatesClientSize) {
  static const DialogItem items[] = {
      {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 50, 14},
  };
  // The menu "#200" names by number the resource that LoadMenu finds with MAKEINTRESOURCE(200).
  // The 160 by 80 size is in dialog units and describes the client area, so the menu bar has to be
  // added outside it.
  static const Dialog with_menu{{-1, "MENU"}, WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 80, "Menu",
                                "MS Sans Serif", 8, nullptr, "#200", items, 1};
  // Set before the dialog starts, because the modal call returns only after the dialog has ended,
  // which the click on OK brings about.
  ui.on_dialog([](vtest::DialogDriver& dd) {
    RECT want{0, 0, 160, 80};
    // Dialog units depend on the dialog's font, so the expected pixel size is worked out from the
    // live dialog.
    MapDialogRect(dd.handle(), &want);
    RECT rc;
    GetClientRect(dd.handle(), &rc);
    EXPECT_EQ(rc.right, want.right);
    EXPECT_EQ(rc.bottom, want.bottom);
    EXPECT_GT(menu_bar_height(dd.handle()), 0);
    // The button is at 0, 0 in the template, so its widget must start exactly one bar height down.
    EXPECT_EQ(widget_origin(dd.item(IDOK)), QPoint(0, menu_bar_height(dd.handle())));
    dd.click(IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParam(module, &with_menu, nullptr, ok_proc, 0), IDOK);
}

// A dialog that moves itself to the position stored for it when it starts.
enum class Move { Placement, MoveWindow };
// Tells placed_proc which call to use; its lParam is already taken by the x position.
Move g_move;

INT_PTR placed_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_INITDIALOG) {
    RECT r;
    GetWindowRect(h, &r);
    // The size is kept from the created window, so that only the position changes.
    int cx = r.right - r.left, cy = r.bottom - r.top;
    if (g_move == Move::Placement) {
      WINDOWPLACEMENT wp_{};
      // The length must be filled in before the call, as the structure's size is checked through
      // it.
      wp_.length = sizeof wp_;
      GetWindowPlacement(h, &wp_);
      // The rectangle holds edges, not a size: for x 211 it runs from 211 to 211 + cx, and from
      // 123 to 123 + cy.
      wp_.rcNormalPosition = RECT{static_cast<LONG>(lp), 123, static_cast<LONG>(lp + cx), 123 + cy};
      wp_.showCmd = SW_HIDE;  // a hidden dialog stays hidden until its run shows it
      SetWindowPlacement(h, &wp_);
    } else {
      MoveWindow(h, static_cast<int>(lp), 123, cx, cy, FALSE);
    }
    return TRUE;
  }
  return ok_proc(h, m, wp, lp);
}

TEST_F(PlacementTest, DialogMovesToItsStoredPosition) {
  static const DialogItem items[] = {
      {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 50, 14},
  };
  static const Dialog dialog{{-1, "PLACED"}, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 100, 40, "Placed",
                             "MS Sans Serif", 8, nullptr, nullptr, items, 1};
  // The owner has a menu and stands away from the screen's origin, so a position wrongly taken
  // relative to it would show: 211 would become 261.
  HWND owner = CreateWindow("PlacedFrame", "Owner", WS_OVERLAPPEDWINDOW, 50, 60, 400, 300, nullptr,
                            LoadMenu(module, MAKEINTRESOURCE(200)), nullptr, nullptr);
  ShowWindow(owner, SW_SHOW);
  for (Move how : {Move::Placement, Move::MoveWindow}) {
    g_move = how;
    // Each way of moving gets its own x, so a position left over from the first run cannot pass
    // for the second.
    int x = how == Move::Placement ? 211 : 317;
    ui.on_dialog([&](vtest::DialogDriver& dd) {
      EXPECT_TRUE(IsWindowVisible(dd.handle()));
      RECT r;
      GetWindowRect(dd.handle(), &r);
      EXPECT_EQ(r.left, x);
      EXPECT_EQ(r.top, 123);
      // Checks the Qt widget itself as well, since the handle's rectangle could be right while the
      // widget stands elsewhere.
      EXPECT_EQ(d::get_local(dd.handle())->outer->geometry().topLeft(), QPoint(x, 123));
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      ASSERT_TRUE(GetWindowPlacement(dd.handle(), &wp));
      // The procedure stored SW_HIDE while the dialog was starting; by now the modal run has shown
      // it, and the state must say so.
      EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
      EXPECT_EQ(wp.rcNormalPosition.left, x);
      EXPECT_EQ(wp.rcNormalPosition.top, 123);
      dd.click(IDOK);
    });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &dialog, owner, placed_proc, x), IDOK);
  }
  DestroyWindow(owner);
}

TEST_F(PlacementTest, EditScrollsByLines) {
  static const DialogItem items[] = {
      {"EDIT", 30, "", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_VISIBLE, 0, 6, 6, 120, 40},
      {"BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 40, 50, 50, 14},
  };
  static const Dialog dialog{{-1, "SCROLL"}, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 132, 70, "Scroll",
                             "MS Sans Serif", 8, nullptr, nullptr, items, 2};
  ui.on_dialog([](vtest::DialogDriver& dd) {
    HWND edit = dd.item(30);
    std::string text;
    // Each line ends in CR LF, so 40 lines of text leave an empty one after them, with index 40.
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
    SetWindowText(edit, text.c_str());
    plat::win::pump_waiting();
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    struct Step {
      int lines;
      int first;  // -1: the end, where the last line shows
    };
    const Step steps[] = {{5, 5}, {-2, 3}, {0, 3}, {-100, 0}, {1, 1}, {1000, -1}, {-1, -2}};
    // The last possible first line depends on the font and the edit's height, so it is recorded
    // when reached instead of being written into the table.
    int end = -1;
    for (const Step& s : steps) {
      // The count travels in the low word, where -2 becomes 65534, so the edit has to read it as a
      // signed 16-bit number. A step of 0 must report success too.
      EXPECT_TRUE(SendMessage(edit, EM_LINESCROLL, 0, MAKELONG(static_cast<WORD>(s.lines), 0)));
      int first = static_cast<int>(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
      if (s.first == -1) {
        end = first;
        EXPECT_GT(first, 5);
        EXPECT_LE(first, 40);  // the last line (empty after the final CR LF) is in view
      } else if (s.first == -2) {
        // One line up from the end shows that the step of 1000 was really cut off; a position
        // remembered as 1001 would not move the view here.
        EXPECT_EQ(first, end - 1);
      } else {
        EXPECT_EQ(first, s.first) << s.lines;
      }
    }
    // A new text starts at the top again.
    SetWindowText(edit, "one\r\ntwo");
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    dd.click(IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &dialog, nullptr, ok_proc, 0), IDOK);
}

}  // namespace
