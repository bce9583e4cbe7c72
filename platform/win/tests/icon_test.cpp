// Icons from a module's resources: an icon static and a frame show the
// module's .ico (top half red, bottom half blue).
#include "../src/internal.h"
#include "winres_fixture.h"

#include <QIcon>
#include <QLabel>
#include <QWidget>

#include <filesystem>

namespace {

namespace d = plat::win::detail;

// Red at the top and blue at the bottom of a picture of the icon.
void expect_mark(const QImage& img, const char* what) {
  ASSERT_FALSE(img.isNull()) << what;
  QColor top = img.pixelColor(img.width() / 2, img.height() / 4);
  QColor bottom = img.pixelColor(img.width() / 2, img.height() * 3 / 4);
  EXPECT_EQ(top, QColor(255, 0, 0)) << what;
  EXPECT_EQ(bottom, QColor(0, 0, 255)) << what;
}

using wintest::ok_proc;
using IconTest = wintest::WinResTest;

TEST_F(IconTest, LoadIconDecodesTheModulesIcon) {
  HICON icon = LoadIcon(module, MAKEINTRESOURCE(5));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIcon(module, "#5"), icon);  // one handle per resource
  EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(6)), nullptr);
  QIcon images;
  ASSERT_TRUE(d::qt_icon(icon, &images));
  expect_mark(images.pixmap(32, 32).toImage(), "decoded");
  // The system's icons are there too.
  ASSERT_TRUE(d::qt_icon(LoadIcon(nullptr, MAKEINTRESOURCE(IDI_EXCLAMATION)), &images));
  EXPECT_FALSE(images.isNull());
}

TEST_F(IconTest, IconStaticShowsTheIconItsTextNames) {
  HICON icon = LoadIcon(module, MAKEINTRESOURCE(5));
  ui.on_dialog([&](vtest::DialogDriver& dd) {
    HWND shown = dd.item(7010), missing = dd.item(7011);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(shown, STM_GETICON, 0, 0)), icon);
    EXPECT_EQ(SendMessage(missing, STM_GETICON, 0, 0), 0);
    RECT r;
    GetClientRect(shown, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
    auto* label = dynamic_cast<QLabel*>(d::get_local(shown)->outer);
    ASSERT_NE(label, nullptr);
    expect_mark(label->pixmap().toImage(), "static");
    // STM_SETICON puts another icon in and gives the old one back.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(missing, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0)),
              nullptr);
    expect_mark(dynamic_cast<QLabel*>(d::get_local(missing)->outer)->pixmap().toImage(), "set");
    // A system icon, as a message box names it.
    HWND hand = CreateWindow("STATIC", "#32513", WS_CHILD | WS_VISIBLE | SS_ICON, 150, 8, 0, 0, dd.handle(),
                             reinterpret_cast<HMENU>(7012), nullptr, nullptr);
    EXPECT_EQ(SendMessage(hand, STM_GETICON, 0, 0), IDI_HAND);
    EXPECT_FALSE(dynamic_cast<QLabel*>(d::get_local(hand)->outer)->pixmap().isNull());
    const std::string dir = std::string(VARDO_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(dd.png(dir + "/win_icon.png"));
    dd.click(IDOK);
  });
  EXPECT_EQ(DialogBoxParam(module, MAKEINTRESOURCE(102), nullptr, ok_proc, 0), IDOK);
}

TEST_F(IconTest, FrameShowsItsClassIcon) {
  frame_class("IconFrame", LoadIcon(module, MAKEINTRESOURCE(5)));
  HWND frame = CreateWindow("IconFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, module,
                            nullptr);
  ASSERT_NE(frame, nullptr);
  expect_mark(d::get_local(frame)->outer->windowIcon().pixmap(32, 32).toImage(), "frame");
  DestroyWindow(frame);
}

}  // namespace
