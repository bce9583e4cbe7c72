// The start-up self-tests list lines, and the start-up self-tests and noise
// sensitivity dialogs in the running station against the simulated phone.
#include "resource.h"
#include "startup_noise_lines.h"
#include "station_fixture.h"

#include <string>

namespace {

// Calls the line builder directly, with no station. Both names are filled with dots to 20
// characters, so the states start in one column, and item 2, past the two tests, gives an empty
// text even when it is on.
TEST(StartUpLine, NamesTheTestAndItsState) {
  struct Row {
    int item;
    WORD on;
    const char* line;
  };
  const Row rows[] = {
      {0, 1, "Asic Timer & IRQX...: On"},
      {0, 0, "Asic Timer & IRQX...: Off"},
      {1, 1, "Audio Codec.........: On"},
      {1, 0, "Audio Codec.........: Off"},
      {2, 1, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(rpab34en::start_up_line(r.item, r.on), r.line) << r.item;
}

constexpr int kList = 1007, kOn = 1014, kOff = 1015;

class StartUpNoiseStation : public FilesStation {
 protected:
  // The command has no menu item: it reaches the library's window directly.
  void noise_command() { SendMessage(app_->GetUIWindow(), WM_COMMAND, ID_NOISE_SENSITIVITY, 0); }
};

TEST_F(StartUpNoiseStation, StartUpSelfTestsSwitchTheChosenTestAndOkWritesIt) {
  HWND frame = start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  // This must be a copy: OK changes the phone's own bytes, and a reference would compare the new
  // state with itself.
  const std::vector<BYTE> before = phone->st.startup_tests;
  // The handler is queued before the menu choice because the dialog runs and closes inside
  // choose_menu.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "MCU Start Up Self-tests");
    ASSERT_EQ(d.count(kList), 2);
    EXPECT_EQ(d.item_text(kList, 0), "Asic Timer & IRQX...: Off");
    EXPECT_EQ(d.item_text(kList, 1), "Audio Codec.........: Off");
    EXPECT_EQ(d.checked(kOff), static_cast<UINT>(BST_CHECKED));
    d.choose(kList, 1);
    d.click(kOn);
    EXPECT_EQ(d.item_text(kList, 1), "Audio Codec.........: On");
    EXPECT_EQ(d.item_text(kList, 0), "Asic Timer & IRQX...: Off") << "only the chosen test switches";
    // A list box loses its selection when the selected line is deleted and inserted with a new
    // text, so the line must still be the selected one after the switch.
    EXPECT_EQ(d.selection(kList), 1);
    EXPECT_TRUE(d.png(shot("rpab34en_start_up_self_tests.png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_STARTUP_SELF_TESTS));
  for (const auto& b : ui_.boxes()) ADD_FAILURE() << b.text;
  EXPECT_NE(phone->st.startup_tests, before) << "OK sends the switched test to the phone";

  // Opened again, the dialog reads the phone's new state.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.item_text(kList, 1), "Audio Codec.........: On");
    EXPECT_EQ(d.item_text(kList, 0), "Asic Timer & IRQX...: Off");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_STARTUP_SELF_TESTS));
}

TEST_F(StartUpNoiseStation, NoiseSensitivityAsksForTheGeneratorAtTheConfiguredLevel) {
  WritePrivateProfileString("RPA-3LEVELS", "NoiseSensitivity", "-95.5", ".\\vardo.ini");
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.answer_box(IDOK);
  // Without this flag a dialog that never opened would leave the handler's checks unrun, and
  // nothing would report it.
  bool opened = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    opened = true;
    EXPECT_EQ(d.caption(), "Noise Sensitivity");
    d.click(1011);
    d.click(1010);
    EXPECT_TRUE(d.png(shot("rpab34en_noise_sensitivity.png")));
    d.click(IDCANCEL);
  });
  // SendMessage returns only after the command has been handled, so the prompt and the dialog are
  // over when the checks below run.
  noise_command();
  EXPECT_TRUE(opened);
  ASSERT_GE(ui_.boxes().size(), 1u);
  const std::string& prompt = ui_.boxes()[0].text;
  EXPECT_EQ(prompt.rfind("Set RF generator:\n\nFrequency\t", 0), 0u) << prompt;
  EXPECT_NE(prompt.find(" MHz\nLevel\t\t-95.500000 dB"), std::string::npos) << prompt;
  EXPECT_EQ(ui_.boxes()[0].caption, "Noise Sensitivity");
  // Box 0 is the generator prompt. Any later box, such as one raised by the two buttons clicked in
  // the dialog, fails the test with its text.
  for (std::size_t i = 1; i < ui_.boxes().size(); ++i) ADD_FAILURE() << ui_.boxes()[i].text;
}

TEST_F(StartUpNoiseStation, NoiseSensitivityEndsWhenTheGeneratorPromptIsCancelled) {
  // No NoiseSensitivity key is written in this test, so the prompt is expected to show the default
  // level of -92 dB.
  start();
  ASSERT_TRUE(app_->IsPhoneLoaded());
  ui_.answer_box(IDCANCEL);
  noise_command();
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_NE(ui_.boxes()[0].text.find("Level\t\t-92.000000 dB"), std::string::npos) << ui_.boxes()[0].text;
  EXPECT_EQ(ui_.pending(), 0u) << "no dialog opened";
}

}  // namespace
