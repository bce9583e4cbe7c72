// The LCD tunings of a project-33 phone in the running station: the
// contrast stepped on the phone and written on OK, and the LCD A/D
// calibration at the entered temperature.
#include "lcd_ids.h"
#include "lcd_lines.h"
#include "resource.h"
#include "station_fixture.h"

#include <string>
#include <vector>

namespace {

// The expected positions are 100 * contrast / 31 cut to a whole number: 8 gives 25.8 and so 25, 30
// gives 96.8 and so 96. Rounding to nearest would fail both rows.
TEST(LcdLines, ContrastBarPosition) {
  struct Row {
    int contrast, position;
  };
  // The control's limits are 0 and 31; the position is truncated.
  const Row rows[] = {{0, 0}, {1, 3}, {8, 25}, {9, 29}, {30, 96}, {31, 100}};
  for (const Row& r : rows) EXPECT_EQ(rpab34en::contrast_position(r.contrast, 0, 31), r.position) << r.contrast;
  // Equal limits leave a range of zero to divide by, so this case has to come back as 0.
  EXPECT_EQ(rpab34en::contrast_position(5, 3, 3), 0) << "no range";
}

// The two readers look into the simulated phone's own state, so a test compares what reached the
// phone with what the dialog displays.
class LcdStation : public FilesStation {
 protected:
  // The project argument is set before the base prepares the station, the same order the other
  // station fixtures keep.
  void Prepare() override {
    line_args_ = ",project=33";
    FilesStation::Prepare();
  }
  // The LCD contrast block (bank 1, block 12) as the phone's memory holds it.
  static std::vector<BYTE> contrast_block() {
    // A block that was never stored reads as empty, so a comparison with expected bytes fails
    // cleanly instead of dereferencing end().
    auto it = phone->st.memory.find({1, 12, 0});
    return it == phone->st.memory.end() ? std::vector<BYTE>{} : it->second;
  }
  // The last contrast the phone was told to show (parameter 78: contrast + 128).
  static int shown_contrast() {
    // -1 means no contrast was sent; it lies outside the bar's 0 to 31. A written byte of 136
    // reads back as contrast 8.
    auto it = phone->st.param_writes.find(78);
    return it == phone->st.param_writes.end() || it->second.empty() ? -1 : it->second[0] - 128;
  }
  // Sends the message a scroll bar control sends its parent, with the bar's handle in lParam.
  // SendMessage returns after the dialog has handled it, so the result can be checked at once.
  static void step(vtest::DialogDriver& d, int code) {
    SendMessage(d.handle(), WM_HSCROLL, static_cast<WPARAM>(code),
                reinterpret_cast<LPARAM>(GetDlgItem(d.handle(), IDC_LCD_CONTRAST_BAR)));
  }
};

TEST_F(LcdStation, ContrastStepsOnThePhoneAndOkWritesIt) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // The handler is queued before the menu command, because the dialog opens and closes inside
  // choose_menu.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "LCD Display Tuning");
    EXPECT_EQ(d.text(IDC_LCD_CONTRAST_TEXT), "8");
    EXPECT_EQ(GetScrollPos(d.item(IDC_LCD_CONTRAST_BAR), SB_CTL), 25);
    EXPECT_EQ(shown_contrast(), 8) << "the phone shows the starting contrast";
    EXPECT_FALSE(d.enabled(IDOK)) << "nothing to write yet";
    // The contrast goes 8, 9, 10 and back to 9. The thumb message carries position 0 in its high
    // word and must leave the 9 alone.
    step(d, SB_LINERIGHT);
    step(d, SB_LINERIGHT);
    step(d, SB_LINELEFT);
    step(d, SB_THUMBTRACK);
    EXPECT_EQ(d.text(IDC_LCD_CONTRAST_TEXT), "9");
    EXPECT_EQ(GetScrollPos(d.item(IDC_LCD_CONTRAST_BAR), SB_CTL), 29);
    EXPECT_EQ(shown_contrast(), 9);
    EXPECT_TRUE(d.enabled(IDOK));
    EXPECT_TRUE(d.png(shot("rpab34en_lcd_display.png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_LCD_DISPLAY));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  EXPECT_EQ(ui_.pending(), 0u);
  EXPECT_EQ(contrast_block(), std::vector<BYTE>{9}) << "OK stores the contrast";
}

TEST_F(LcdStation, ContrastCancelledStoresNothing) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  const auto before = contrast_block();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The step takes the starting 8 to 7 in the dialog, so Cancel has a real change to drop.
    step(d, SB_LINELEFT);
    EXPECT_EQ(d.text(IDC_LCD_CONTRAST_TEXT), "7");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_LCD_DISPLAY));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  EXPECT_EQ(contrast_block(), before) << "the stored contrast stays";
}

TEST_F(LcdStation, LcdAdTakesTemperaturesFrom1To79) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // 0 and 80 are the nearest integers outside the accepted range.
  const char* refused[] = {"0", "80", "-3", "warm"};
  std::vector<std::string> status_while_refused;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "LCD ADC Calibration");
    EXPECT_EQ(phone->st.mode, 2) << "local mode before the calibration";
    EXPECT_EQ(d.text(IDC_LCD_TEMPERATURE), "25");
    EXPECT_TRUE(d.enabled(IDOK)) << "OK always writes";
    EXPECT_TRUE(d.png(shot("rpab34en_lcd_ad.png")));
    for (const char* text : refused) {
      // The answer is queued first, since the message box opens during the click on OK.
      ui_.answer_box(IDOK);
      d.type(IDC_LCD_TEMPERATURE, text);
      d.click(IDOK);
      EXPECT_TRUE(phone->st.ad_calibration.empty()) << text;
      status_while_refused.push_back(app_->GetMainFrame()->GetStatusText(0));
    }
    d.type(IDC_LCD_TEMPERATURE, "79");
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_LCD_AD));
  EXPECT_EQ(ui_.pending(), 0u) << "the dialog closed on the good value";
  ASSERT_EQ(ui_.boxes().size(), std::size(refused));
  EXPECT_EQ(ui_.boxes()[0].text, "Please enter an integer between 1 and 79.");
  EXPECT_EQ(ui_.boxes()[1].text, "Please enter an integer between 1 and 79.");
  // A negative number gets a different prompt from one out of range. The prompt for "warm" is only
  // counted, not compared.
  EXPECT_EQ(ui_.boxes()[2].text, "Please enter a positive integer.");
  auto written = phone->st.ad_calibration.find(0xC000);
  ASSERT_NE(written, phone->st.ad_calibration.end());
  EXPECT_EQ(written->second.back(), 79) << "the LCD A/D value is the entered temperature";
  // The dialog closes on the write: the status line says it was written,
  // and said nothing of the kind while values were refused.
  EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0), "LCD ADC Calibration: Calibration written to ME.");
  for (const std::string& s : status_while_refused) EXPECT_EQ(s.find("written"), std::string::npos) << s;
  EXPECT_TRUE(plat::win::save_png(frame, shot("rpab34en_lcd_ad_written.png")));
}

}  // namespace
