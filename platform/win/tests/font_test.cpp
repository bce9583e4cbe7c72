// Fonts of CreateFont on controls: WM_SETFONT puts the face, the pixel height
// and a fixed pitch on the control's widget, over its dialog's font.
#include "../src/internal.h"

#include <plat/window.h>

#include <gtest/gtest.h>

#include <QFont>
#include <QWidget>

namespace {

namespace d = plat::win::detail;

TEST(Fonts, ASetFontReachesTheControlsWidget) {
  struct Row {
    int height;
    DWORD pitch_and_family;
    int pixels;
    bool fixed;
  } rows[] = {{15, 0x21, 15, true}, {-12, 0x22, 12, false}};
  HWND top = CreateWindow("STATIC", "Fonts", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  for (const Row& r : rows) {
    HWND edit = CreateWindow("EDIT", "60", WS_CHILD | WS_VISIBLE, 4, 4, 80, 20, top, nullptr, nullptr, nullptr);
    HFONT font = CreateFont(r.height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, r.pitch_and_family, "Courier New");
    ASSERT_NE(font, nullptr);
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0)), font);
    const QFont shown = d::get(edit)->outer->font();
    EXPECT_EQ(shown.pixelSize(), r.pixels) << r.height;
    EXPECT_EQ(shown.fixedPitch(), r.fixed) << r.height;
    // Back to the dialog's own font.
    SendMessage(edit, WM_SETFONT, 0, TRUE);
    EXPECT_NE(d::get(edit)->outer->font().pixelSize(), r.pixels);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font)) << "a font goes once";
    DestroyWindow(edit);
  }
  DestroyWindow(top);
}

}  // namespace
