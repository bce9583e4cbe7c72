// The information, factory and settings dialogs in the running station,
// against the simulated first-family phone: each opens from the library's
// menu, shows what the phone holds, and what it writes is read back.
#include "info_ids.h"
#include "resource.h"

#include <vtest/whole_save.h>
#include <app/application.h>
#include <app/phone_interface.h>
#include <support/station_setup.h>

#include <sim/args.h>
#include <sim/busbox.h>
#include <sim/kp31x_phone.h>

#include <plat/line.h>
#include <plat/profile.h>

#include <filesystem>

namespace {

// Points into the model that the line's box owns, so it must not be deleted here. It is null until
// a line of this kind has been opened, and each newly opened line replaces it, so a test may use
// it only after start().
sim::Kp31xPhone* phone = nullptr;
// Message type of the requests the tests look for. The first data byte of such a message is the
// command, and for kFactorySet the second byte is the preset code.
constexpr BYTE kLocal = 0x40;
constexpr BYTE kFactorySet = 101;

// Makes "sim:kp31xeninfo" usable as a line name. The registration is done once per process, while
// the lambda runs for each line that is opened, so each opened line gets a fresh model with its
// own state.
void register_phone() {
  // Every test's Prepare comes through here, so the flag keeps the second and later tests from
  // registering the same name again.
  static bool done = false;
  if (done) return;
  done = true;
  // Arguments: type=<phone type>.
  plat::line::register_factory("kp31xeninfo", [](const std::string& text) -> std::unique_ptr<plat::line::Device> {
    sim::Args args;
    args.parse(text);
    auto model = std::make_unique<sim::Kp31xPhone>();
    // The type given on the line ends up in the version text. Without a type argument the
    // simulator's default phone type is used.
    model->set_version_text(sim::make_version_text(args.get("type", sim::kDefaultPhoneType)));
    model->st.info[1] = model->version_text();
    // The address has to be taken before the move below, which leaves `model` empty.
    phone = model.get();
    return std::make_unique<sim::BusBox>(sim::BusBoxConfig{}, std::move(model));
  });
}

// Fixture for a station whose COM1 is the simulated phone. A test calls start(), queues handlers
// for the dialogs it expects, and only then chooses the menu command, because the handlers run
// while that command is being carried out.
class InfoStation : public station_setup::StationTest {
 protected:
  // The factory must be registered and the line named in SYSTEM.INI before the application starts,
  // since it is the start that loads the phone.
  void Prepare() override {
    register_phone();
    WritePrivateProfileString("386Enh", "COM1Line", line(), "SYSTEM.INI");
  }
  // Virtual so that a derived fixture can put another phone on COM1 without repeating Prepare.
  virtual const char* line() { return "sim:kp31xeninfo"; }

  // Starts the application and runs it until the phone is loaded. The check is an EXPECT, so the
  // frame is returned even when loading failed and the test goes on from there.
  HWND start() {
    HWND frame = StartApp();
    plat::win::pump_waiting();
    // Moves the simulated clock on by one second, so that waits in the start-up run out without
    // real time passing. The pumps after it let the messages this causes, and those that follow
    // from them, be handled.
    plat::clk::advance_us(1'000'000);
    for (int i = 0; i < 6; ++i) plat::win::pump_waiting();
    EXPECT_TRUE(app_->IsPhoneLoaded());
    return frame;
  }
  // Gives the path for a screenshot and makes the output folder first. A folder that already
  // exists is no error.
  static std::string shot(const std::string& name) {
    std::filesystem::create_directories(VARDO_TEST_OUTPUT_DIR);
    return std::string(VARDO_TEST_OUTPUT_DIR) + "/" + name;
  }
  // The top-level window with this caption, or null.
  static HWND window_titled(const std::string& caption) {
    for (HWND w : plat::win::top_level_windows()) {
      // GetWindowText cuts a caption to 127 characters here, so a longer one could never match.
      char text[128] = {};
      GetWindowText(w, text, sizeof text);
      // A hidden window with the right caption is passed over, so null means that none is visible,
      // not that none exists.
      if (caption == text && IsWindowVisible(w)) return w;
    }
    return nullptr;
  }
  // The factory presets the phone was asked for, in order.
  static std::vector<BYTE> factory_sets() {
    // Goes through the whole list of recorded requests, so presets from earlier steps of the same
    // test are included unless the test has cleared the list.
    std::vector<BYTE> codes;
    for (const sim::Message& m : phone->requests()) {
      // The size is checked first because both data[0] and data[1] are read. A request without a
      // preset code is left out.
      if (m.type == kLocal && m.data.size() > 1 && m.data[0] == kFactorySet) codes.push_back(m.data[1]);
    }
    return codes;
  }
  // The mode changes the phone was asked for (2 local, 3 normal) since `from`.
  static std::vector<BYTE> mode_changes_since(std::size_t from) {
    std::vector<BYTE> changes;
    // `from` is the length of the list noted earlier by the test. With 4 entries noted and 6 now,
    // entries 4 and 5 are looked at; with nothing added the result is empty.
    for (std::size_t i = from; i < phone->st.mode_requests.size(); ++i) {
      // An entry of 1 is a request that does not count as a change, so it is dropped and the tests
      // can compare exact sequences.
      if (phone->st.mode_requests[i] != 1) changes.push_back(phone->st.mode_requests[i]);
    }
    return changes;
  }
  // Reads a saved window position. A missing key gives an empty string, which cannot equal an
  // expected "x,y".
  std::string lws(const char* key) {
    char text[64] = {};
    GetPrivateProfileString("WindowSettings", key, "", text, sizeof text, ".\\VARDO.LWS");
    return text;
  }
  // Text for failure messages: it shows which boxes came up when a test expected none or another
  // number.
  std::string box_texts() const {
    std::string all;
    for (const auto& b : ui_.boxes()) all += b.caption + ": " + b.text + "\n";
    return all;
  }
  // Opens the dialog of `command` again and compares the edits it shows with
  // what was written: the read back from the phone.
  void expect_read_back(HWND frame, UINT command, std::vector<std::pair<int, std::string>> shown) {
    // The handler is queued first because choose_menu does not return until the dialog is closed.
    // That is also why `shown` and `d` can be used by reference: both are still alive when the
    // handler runs.
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      for (const auto& [id, text] : shown) EXPECT_EQ(d.text(id), text) << "control " << id;
      d.click(IDCANCEL);
    });
    // An ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(vtest::choose_menu(frame, command));
  }
};

// ---- The modeless windows

TEST_F(InfoStation, ThePhoneIdentityWindowOpensWithThePhoneAndListsItsItems) {
  start();
  // No command has been given yet, so finding the window here shows that loading the phone opened
  // it.
  HWND id = window_titled("Phone Identity Information");
  ASSERT_TRUE(id) << "the initialisation shows it";
  vtest::DialogDriver d(id);
  const std::string text = d.text(IDC_PHONE_ID_TEXT);
  // rfind with position 0 can match only at the start, so this is a test for the prefix. The
  // software version that follows it is left open.
  EXPECT_EQ(text.rfind("MCU SW.....................: ", 0), 0u) << text;
  EXPECT_NE(text.find("Serial Number..............: 357001/23/456789/0\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Production Serial Number...: SN1234567\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Basic Production Code......: 0500000\r\n"), std::string::npos) << text;
  // Each item ends its line with a line break, so twenty breaks stand for twenty items.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
  EXPECT_TRUE(d.png(shot("kp31xen_phone_identity.png")));
  // The command reads the phone again into the same window.
  phone->st.prod_info[3] = "SN7654321";
  ASSERT_TRUE(vtest::choose_menu(app_->GetMainFrame()->GetHandle(), ID_PHONE_INFORMATION));
  // The same handle as before shows that the open window was filled again and no second one was
  // made.
  EXPECT_EQ(window_titled("Phone Identity Information"), id);
  EXPECT_NE(d.text(IDC_PHONE_ID_TEXT).find("Production Serial Number...: SN7654321\r\n"), std::string::npos);
  d.click(IDCANCEL);
  // Closing takes effect through the message queue, so the queue is run before the window is
  // looked for.
  plat::win::pump_waiting();
  EXPECT_FALSE(window_titled("Phone Identity Information"));
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

TEST_F(InfoStation, AnIdentityItemThePhoneCannotGiveShowsItsStatus) {
  start();
  // The first item (the main software version) gets no answer.
  phone->stay_silent(kLocal, 200, 1);
  // The phone was silenced after start(), so the first reading was complete and it is this second
  // one that meets the missing answer.
  ASSERT_TRUE(vtest::choose_menu(app_->GetMainFrame()->GetHandle(), ID_PHONE_INFORMATION));
  HWND id = window_titled("Phone Identity Information");
  ASSERT_TRUE(id);
  const std::string text = vtest::DialogDriver(id).text(IDC_PHONE_ID_TEXT);
  // The status stands in place of the value and the next label follows on the next line. One
  // unanswered item therefore costs its own line and does not end the reading.
  EXPECT_EQ(text.rfind("MCU SW.....................: - No response.\r\nMCU SW Checksum", 0), 0u) << text;
  EXPECT_NE(text.find("Production Serial Number...: SN1234567\r\n"), std::string::npos) << text;
}

TEST_F(InfoStation, QuickInfoShowsTheIdentityThenTheRfStateAndKeepsItsPlace) {
  HWND frame = start();
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_INFO));
  HWND info = window_titled("Quick Info");
  ASSERT_TRUE(info);
  vtest::DialogDriver d(info);
  // Labels and values are rows of their own: row 0 is a label, and row 5 is an indented value, the
  // serial number.
  EXPECT_EQ(d.item_text(IDC_QUICK_INFO_LIST, 0), "Phone Mode:");
  EXPECT_EQ(d.item_text(IDC_QUICK_INFO_LIST, 5), "   357001/23/456789/0");
  EXPECT_TRUE(d.png(shot("kp31xen_quick_info.png")));
  // Local mode: the RF view, refreshed by the mode command.
  plat::win::post_key(frame, VK_F5, true);
  // The key is only posted, so several rounds are needed for the mode change and the refresh of
  // the window that follows it.
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  // `d` still drives the window opened as Quick Info, so the open window itself changed its view
  // and caption.
  EXPECT_EQ(d.caption(), "RF Information");
  EXPECT_EQ(d.item_text(IDC_QUICK_INFO_LIST, 0), "Active Unit.........:  RX");
  EXPECT_EQ(SendMessage(d.item(IDC_QUICK_INFO_LIST), LB_GETSEL, 0, 0), 1) << "highlighted";
  EXPECT_TRUE(d.png(shot("kp31xen_rf_information.png")));
  // With SWP_NOSIZE the two zeros for the size are ignored, so the window only moves.
  SetWindowPos(info, nullptr, 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  d.click(IDCANCEL);
  plat::win::pump_waiting();
  // The place is stored as "left,top" when the window closes, here 33 and 44.
  EXPECT_EQ(lws("InfoWindow"), "33,44");
  // Opened again, it stands where it was.
  ASSERT_TRUE(vtest::choose_menu(frame, ID_QUICK_INFO));
  // The phone is still in local mode, so the window now opens with the RF caption at once and a
  // search for "Quick Info" would not find it.
  info = window_titled("RF Information");
  ASSERT_TRUE(info);
  RECT r{};
  GetWindowRect(info, &r);
  EXPECT_EQ(r.left, 33);
  EXPECT_EQ(r.top, 44);
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

// ---- About

TEST_F(InfoStation, AboutShowsTheFourVersionLinesAndOpensWhereItWasClosed) {
  HWND frame = start();
  // The first of two visits: it checks the texts, moves the dialog and closes it. The second
  // visit, queued further down, checks only the place.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "About RTC/A/B/D-2/5 SW");
    EXPECT_EQ(d.text(IDC_ABOUT_UI_VERSION), "RTC/A/B/D-2/5 SW V 01.75.50");
    EXPECT_EQ(d.text(IDC_ABOUT_UI_DATE), "Mar  9 1998");
    EXPECT_EQ(d.text(IDC_ABOUT_PCI_VERSION).rfind("PCI Version  ", 0), 0u);
    EXPECT_EQ(d.text(IDC_ABOUT_KTX_VERSION).rfind("KTX Version V ", 0), 0u);
    // The version is checked by length alone, so a new library version does not break the test but
    // an empty one does.
    EXPECT_GT(d.text(IDC_ABOUT_KTX_VERSION).size(), std::string("KTX Version V ").size());
    EXPECT_TRUE(d.png(shot("kp31xen_about.png")));
    SetWindowPos(d.handle(), nullptr, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_ABOUT_TARVELS));
  // The dialog's caption serves as the key in VARDO.LWS.
  EXPECT_EQ(lws("About RTC/A/B/D-2/5 SW"), "120,80");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    RECT r{};
    GetWindowRect(d.handle(), &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 80);
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_ABOUT_TARVELS));
  // Both queued handlers have run. Without this check a dialog that never opened would leave its
  // expectations untested.
  EXPECT_EQ(ui_.pending(), 0u);
}

// ---- Factory values and the restore of the default user settings

TEST_F(InfoStation, AFullFactoryResetGoesToNormalModeThenOffersOnlyTheProductProfile) {
  HWND frame = start();
  plat::win::post_key(frame, VK_F5, true);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  // The test needs a mode to leave. If the phone were in normal mode already, the return to normal
  // mode would prove nothing.
  ASSERT_EQ(phone->st.phone_mode, 2);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Default Factory values");
    ASSERT_EQ(d.count(IDC_FACTORY_KINDS), 5);
    EXPECT_EQ(d.item_text(IDC_FACTORY_KINDS, 2), "All (UI, SCM and call counters)");
    EXPECT_EQ(d.selection(IDC_FACTORY_KINDS), 0);
    EXPECT_TRUE(d.png(shot("kp31xen_factory_values.png")));
    // No leaves the dialog as it was.
    ui_.answer_box(IDNO);
    // A double click on a row asks for confirmation just as OK does. The answer has to be queued
    // before the click, because the box comes up during it.
    d.double_click(IDC_FACTORY_KINDS, 4);
    EXPECT_TRUE(factory_sets().empty());
    // The row stays selected after No, and the OK further down relies on that: it acts on row 4
    // without choosing it again.
    EXPECT_EQ(d.selection(IDC_FACTORY_KINDS), 4);
    ui_.answer_box(IDYES);
    // Queued after the confirmation: the restore dialog the reset brings.
    const std::size_t modes = phone->st.mode_requests.size();
    // `modes` is noted just before the reset, so the sequence checked in this handler holds
    // nothing from the F5 at the start.
    ui_.on_dialog([&, modes](vtest::DialogDriver& restore) {
      EXPECT_EQ(restore.caption(), "Restore Default User Settings");
      // The restore dialog comes up after the preset was sent, so the request is already in the
      // list. Row 4 sends code 127, and the refused double click has added nothing.
      EXPECT_EQ(factory_sets(), (std::vector<BYTE>{127}));
      // Normal mode after the reset; the restore dialog then asks for local mode.
      EXPECT_EQ(mode_changes_since(modes), (std::vector<BYTE>{3, 2}));
      EXPECT_EQ(restore.checked(IDC_RESTORE_PP), 1u);
      for (int id : {IDC_RESTORE_WUG, IDC_RESTORE_CLI, IDC_RESTORE_UI, IDC_RESTORE_OPERATOR_LOGO}) {
        EXPECT_EQ(restore.checked(id), 0u) << id;
      }
      EXPECT_TRUE(restore.png(shot("kp31xen_restore_after_factory.png")));
      restore.click(IDCANCEL);
    });
    // The confirmation and the restore dialog both run inside this click, so what they need is
    // queued above it.
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FACTORY_VALUES));
  EXPECT_EQ(ui_.pending(), 0u) << "the factory dialog closed after the restore dialog";
  // Two boxes: the one answered No and the one answered Yes.
  ASSERT_EQ(ui_.boxes().size(), 2u) << box_texts();
  EXPECT_EQ(ui_.boxes()[1].text, "Set selected default values to phone.\nAre you sure?");
  EXPECT_EQ(ui_.boxes()[1].caption, "Set Default Factory Values");
  // The dialog closed on the reset: the status line says it was done.
  EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0), "Default Factory values: Default values set to phone.");
  EXPECT_TRUE(plat::win::save_png(frame, shot("kp31xen_factory_values_set.png")));
}

TEST_F(InfoStation, AFailedResetKeepsTheFactoryDialogOpenAndTheMode) {
  HWND frame = start();
  // Silences just the preset command. The phone goes on answering other requests, so the dialog
  // opens as usual and the reset alone fails.
  phone->stay_silent(kLocal, kFactorySet);
  const std::size_t modes = phone->st.mode_requests.size();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The order matters: the first answer is for the confirmation, the second for the box that
    // reports the failure.
    ui_.answer_box(IDYES);
    ui_.answer_box(IDOK);
    d.click(IDOK);
    EXPECT_EQ(ui_.pending(), 0u);
    ASSERT_EQ(ui_.boxes().size(), 2u);
    EXPECT_EQ(ui_.boxes()[1].text, "- No response.");
    EXPECT_EQ(ui_.boxes()[1].caption, "Default Factory values");
    // The dialog is still open after the failure and has to be closed here, or choose_menu would
    // not return.
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FACTORY_VALUES));
  EXPECT_EQ(app_->GetMainFrame()->GetStatusText(0).find("set to phone"), std::string::npos)
      << "a failed reset is not said to be done";
  EXPECT_EQ(phone->st.mode_requests.size(), modes) << "no mode change after a failed reset";
}

TEST_F(InfoStation, UiDevDefaultsResetTheUserInterfaceThenDevThenGoToNormalMode) {
  HWND frame = start();
  plat::win::post_key(frame, VK_F5, true);
  for (int i = 0; i < 4; ++i) plat::win::pump_waiting();
  // First the refusal: no preset may be sent and the phone stays in the mode F5 brought it to.
  ui_.answer_box(IDNO);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_UI_DEV_DEFAULTS));
  EXPECT_TRUE(factory_sets().empty());
  EXPECT_EQ(phone->st.phone_mode, 2);
  ui_.answer_box(IDYES);
  ASSERT_TRUE(vtest::choose_menu(frame, ID_UI_DEV_DEFAULTS));
  // The order of the codes is part of the check: 8 is sent before 2.
  EXPECT_EQ(factory_sets(), (std::vector<BYTE>{8, 2}));
  // phone_mode holds the state, where normal is 1. This differs from the request code 3 that asks
  // for normal mode.
  EXPECT_EQ(phone->st.phone_mode, 1);
  ASSERT_EQ(ui_.boxes().size(), 2u) << box_texts();
  EXPECT_EQ(ui_.boxes()[1].text, "Are you sure you want to set \nUI/DEV to factory settings?");
}

// A station with two markets and default files for them. The contents of the files differ where it
// matters, so the bytes that reach the phone tell which file was sent.
class RestoreStation : public InfoStation {
 protected:
  void Prepare() override {
    // Must be kept: it registers the phone and puts it on COM1.
    InfoStation::Prepare();
    WritePrivateProfileString("RTA-5_RESTOREFILES", "Market1", "EURO", ".\\vardo.ini");
    WritePrivateProfileString("RTA-5_RESTOREFILES", "Market2", "ASIA", ".\\vardo.ini");
    // The number is an index from 0, so 1 selects the second market, ASIA.
    WritePrivateProfileString("RTA-5_RESTOREFILES", "LastSelection", "1", ".\\vardo.ini");
    // The phone's product number (its hardware version item) is 0512.
    station_.write("RTA-5/0504EURO.PP", "0a0b0c0d\r\n");
    // This number lies above the phone's 0512, so the file does not fit. EURO has to take 0504,
    // and 05060708 in the phone would mean that the wrong file was chosen.
    station_.write("RTA-5/0610EURO.PP", "05060708\r\n");
    // 0600 is above 0512 as well. ASIA therefore has no numbered file that fits, and the file
    // without a number is used.
    station_.write("RTA-5/0600ASIA.pp", "05060708\r\n");
    station_.write("RTA-5/ASIA.pp", "01020304\r\n");
  }
};

TEST_F(RestoreStation, RestoresTheProductProfileOfTheChosenMarket) {
  HWND frame = start();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The mode is already changed when the handler first runs, so it was asked for before the
    // dialog was shown.
    EXPECT_EQ(phone->st.phone_mode, 2) << "local mode first";
    ASSERT_EQ(d.count(IDC_RESTORE_MARKETS), 2);
    EXPECT_EQ(d.selection(IDC_RESTORE_MARKETS), 1) << "the last selection";
    EXPECT_FALSE(d.enabled(IDC_RESTORE_OPERATOR_LOGO));
    d.click(IDC_RESTORE_PP);
    EXPECT_TRUE(d.png(shot("kp31xen_restore_defaults.png")));
    // No numbered file of the market fits: its own file is sent.
    phone->st.product_profile = {};
    d.click(IDC_RESTORE_WRITE);
    // Two hex digits of the file make one byte, in order: 01020304 becomes 1, 2, 3, 4.
    EXPECT_EQ(phone->st.product_profile, (std::array<BYTE, 4>{1, 2, 3, 4}));
    d.choose(IDC_RESTORE_MARKETS, 0);
    d.click(IDC_RESTORE_WRITE);
    // EURO with product number 0512 takes 0504EURO.PP, whose text is 0a0b0c0d.
    EXPECT_EQ(phone->st.product_profile, (std::array<BYTE, 4>{0x0a, 0x0b, 0x0c, 0x0d}));
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RESTORE_DEFAULTS));
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
  // Row 0 was chosen last, and it has replaced the 1 that Prepare wrote. The default of -1 would
  // show a missing key.
  EXPECT_EQ(GetPrivateProfileInt("RTA-5_RESTOREFILES", "LastSelection", -1, ".\\vardo.ini"), 0u);
}

TEST_F(RestoreStation, WithoutALastSelectionTheFirstMarketIsChosen) {
  HWND frame = start();
  // A null value removes the key. The application is already running, so the test also needs the
  // dialog to read the file when it opens, not at the start.
  WritePrivateProfileString("RTA-5_RESTOREFILES", "LastSelection", nullptr, ".\\vardo.ini");
  // Starts at a value that fails the check below, so a handler that never ran cannot pass as a
  // selection of row 0.
  int selection = -1;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    selection = d.selection(IDC_RESTORE_MARKETS);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RESTORE_DEFAULTS));
  EXPECT_EQ(selection, 0);
}

TEST_F(RestoreStation, AFullFactoryResetThenRestoresTheMarketsProductProfile) {
  HWND frame = start();
  // Cleared so that the bytes found at the end can have come only from the file.
  phone->st.product_profile = {};
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(IDC_FACTORY_KINDS, 4);
    ui_.answer_box(IDYES);
    // This handler does not tick the product profile, because after a full reset the dialog comes
    // with it ticked already.
    ui_.on_dialog([&](vtest::DialogDriver& restore) {
      ASSERT_EQ(restore.count(IDC_RESTORE_MARKETS), 2);
      restore.choose(IDC_RESTORE_MARKETS, 0);
      restore.click(IDC_RESTORE_WRITE);
      restore.click(IDCANCEL);
    });
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_FACTORY_VALUES));
  EXPECT_EQ(factory_sets(), (std::vector<BYTE>{127}));
  EXPECT_EQ(phone->st.product_profile, (std::array<BYTE, 4>{0x0a, 0x0b, 0x0c, 0x0d}));
  // The one box is the confirmation, so the restore itself reported nothing.
  EXPECT_EQ(ui_.boxes().size(), 1u) << box_texts();
}

TEST_F(RestoreStation, AMissingDefaultFileNamesWhatToCheck) {
  HWND frame = start();
  // Leaves EURO with just the 0610 file, which is above 0512, and there is no EURO file without a
  // number. Nothing is left that could be sent.
  std::filesystem::remove(std::filesystem::path(station_.dir().path()) / "RTA-5/0504EURO.PP");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.choose(IDC_RESTORE_MARKETS, 0);
    d.click(IDC_RESTORE_PP);
    ui_.answer_box(IDOK);
    d.click(IDC_RESTORE_WRITE);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RESTORE_DEFAULTS));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  // Only the start of the text is compared; the whole of it is printed when the check fails.
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to restore selected setting.\r\n\r\nReason:\r\n- check that correct market", 0), 0u)
      << ui_.boxes()[0].text;
}

// A phone whose model code steers a path: taken as it is, "RT\.." would
// lead to the station directory itself, its market section and the
// default file put there, so nothing may be read or named from it.
class UnsafeDesignatorStation : public InfoStation {
 protected:
  // The doubled backslash is the C++ spelling of a single one. line() below repeats the same text
  // and has to be changed together with it.
  static constexpr const char* kType = "RT\\..";
  void Prepare() override {
    InfoStation::Prepare();
    for (const char* key : {"UserInterface", "Functionality"}) WritePrivateProfileString(kType, key, "KP31X", ".\\vardo.ini");
    const std::string section = std::string(kType) + "_RESTOREFILES";
    WritePrivateProfileString(section.c_str(), "Market1", "EURO", ".\\vardo.ini");
    // Creates the folder RT. Without it RT\.. would lead nowhere, and the test would pass whatever
    // the station did with the name.
    station_.write("RT/keep", "");
    // These two lie where RT\.. leads. If either were found, its bytes would appear in the phone's
    // profile.
    station_.write("0504EURO.PP", "0a0b0c0d\r\n");
    station_.write("EURO.pp", "0a0b0c0d\r\n");
  }
  const char* line() override { return "sim:kp31xeninfo,type=RT\\.."; }
};

TEST_F(UnsafeDesignatorStation, NamesNoFileFromIt) {
  HWND frame = start();
  const std::array<BYTE, 4> before = phone->st.product_profile;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The market entry written in Prepare exists, so an empty list shows that the section was not
    // read.
    EXPECT_EQ(d.count(IDC_RESTORE_MARKETS), 0);
    d.click(IDC_RESTORE_PP);
    d.click(IDC_RESTORE_WRITE);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_RESTORE_DEFAULTS));
  // Compared after the dialog has closed, so it covers the click on Write even with no market to
  // choose.
  EXPECT_EQ(phone->st.product_profile, before);
}

// ---- Product profile

TEST_F(InfoStation, AProductProfileValueIsWrittenBySaveAndReadBack) {
  HWND frame = start();
  const std::array<BYTE, 4> before = phone->st.product_profile;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Product Profile");
    ASSERT_EQ(d.count(IDC_PROFILE_ITEMS), 11);
    EXPECT_EQ(d.item_text(IDC_PROFILE_ITEMS, 0).rfind("Codec EFR........: ", 0), 0u);
    // Row 8 is the LCD contrast. Its options are the numbers 0 to 31, so the row of an option
    // equals its value and choosing row 17 sets 17.
    d.choose(IDC_PROFILE_ITEMS, 8);
    EXPECT_EQ(d.count(IDC_PROFILE_OPTIONS), 32);
    EXPECT_EQ(d.item_text(IDC_PROFILE_OPTIONS, 31), "31");
    d.choose(IDC_PROFILE_OPTIONS, 17);
    // The new value shows in the item's row at once and the row stays selected, although the phone
    // still holds the old bytes.
    EXPECT_EQ(d.item_text(IDC_PROFILE_ITEMS, 8), "LCD contrast.....: 17");
    EXPECT_EQ(d.selection(IDC_PROFILE_ITEMS), 8);
    EXPECT_EQ(phone->st.product_profile, before) << "nothing written before Save";
    EXPECT_TRUE(d.png(shot("kp31xen_product_profile.png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  EXPECT_NE(phone->st.product_profile, before);
  // The second visit reads the phone afresh, so the 17 shown here comes from what was written and
  // not from the closed dialog.
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.item_text(IDC_PROFILE_ITEMS, 8), "LCD contrast.....: 17");
    for (int i = 0; i < 8; ++i) EXPECT_NE(d.item_text(IDC_PROFILE_ITEMS, i).find(": "), std::string::npos);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

TEST_F(InfoStation, AProductProfileFileMissingAKeyLoadsTheOthersAndSaysSo) {
  HWND frame = start();
  const std::string saved = station_.dir().path() + "/saved.pps";
  const std::string partial = station_.write("partial.pps",
                                             "[ProductProfileSettings]\r\n"
                                             "Codec EFR........: =3\r\n"
                                             "LCD contrast.....: =9\r\n");
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(saved);
    // Saved before the partial file is loaded, so this file holds the items as the phone gave
    // them.
    d.click(IDC_PROFILE_SAVE_FILE);
    ui_.answer_file(partial);
    ui_.answer_box(IDOK);
    // The file has two of the eleven items. Both are taken, and one box reports the missing rest.
    d.click(IDC_PROFILE_LOAD_FILE);
    EXPECT_EQ(d.item_text(IDC_PROFILE_ITEMS, 0), "Codec EFR........: Most preferred");
    EXPECT_EQ(d.item_text(IDC_PROFILE_ITEMS, 8), "LCD contrast.....: 9");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, "Failed to load some or all data from file.");
  // Every item went into the saved file under its label.
  for (const char* key : {"Codec EFR........: ", "LCD contrast.....: ", "DSP Version......: ", "Keypad Scanning..: "}) {
    // The default of -1 comes back as the largest UINT, so a missing key cannot be confused with a
    // stored 0.
    EXPECT_NE(GetPrivateProfileInt("ProductProfileSettings", key, -1, saved.c_str()), static_cast<UINT>(-1)) << key;
  }
}

// Each item's largest value loads; one beyond it, which the item's bits
// would cut to another value (LCD contrast 40 to 8), refuses the file:
// nothing of it is taken, and OK sends nothing.
TEST_F(InfoStation, AProductProfileValuePastItsItemRefusesTheFile) {
  // The labels as they stand in the file, with the largest value of each item: 3 fills two bits,
  // 31 five bits and 1 a single bit.
  const struct {
    const char* key;
    int max;
  } items[] = {{"Codec EFR........: ", 3}, {"Codec HR.........: ", 3}, {"Codec FR.........: ", 3},
               {"HR Data..........: ", 1}, {"14.4 Data........: ", 1}, {"Redial Type......: ", 1},
               {"Redial Tone......: ", 1}, {"ALS..............: ", 1}, {"LCD contrast.....: ", 31},
               {"DSP Version......: ", 1}, {"Keypad Scanning..: ", 1}};
  HWND frame = start();
  const std::array<BYTE, 4> before = phone->st.product_profile;
  for (const auto& item : items) {
    // Three files for each item: the largest value, one more, and a negative one.
    for (const int value : {item.max, item.max + 1, -2}) {
      SCOPED_TRACE(std::string(item.key) + std::to_string(value));
      std::string text = "[ProductProfileSettings]\r\n";
      // All eleven keys are present and 0, so a refusal can be due only to the one value that is
      // then replaced.
      for (const auto& other : items) text += std::string(other.key) + "=0\r\n";
      const std::string path = station_.write("limit.pps", text);
      WritePrivateProfileString("ProductProfileSettings", item.key, std::to_string(value).c_str(), path.c_str());
      const bool fits = value == item.max;
      // The list of boxes grows over all rounds of the loop, so each round compares with the
      // number it started from.
      const std::size_t boxes = ui_.boxes().size();
      // Puts the phone back, because the rounds with a fitting value have written to it.
      phone->st.product_profile = before;
      ui_.on_dialog([&](vtest::DialogDriver& d) {
        ui_.answer_file(path);
        // Queued only where a box is expected. An answer left over from a fitting round would be
        // taken by a later one.
        if (!fits) ui_.answer_box(IDOK);
        d.click(IDC_PROFILE_LOAD_FILE);
        EXPECT_EQ(d.enabled(IDOK), fits) << "a refused file leaves nothing to write";
        d.click(d.enabled(IDOK) ? IDOK : IDCANCEL);
        // A dialog that OK did not close is closed here, so a failure in one round cannot hold up
        // the rest.
        if (IsWindow(d.handle())) d.click(IDCANCEL);
      });
      ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
      if (fits) {
        EXPECT_EQ(ui_.boxes().size(), boxes) << box_texts();
        // Read back from the phone: the item holds the value, every other item 0.
        ui_.on_dialog([&](vtest::DialogDriver& d) {
          ui_.answer_file(station_.dir().path() + "/back.pps");
          d.click(IDC_PROFILE_SAVE_FILE);
          d.click(IDCANCEL);
        });
        ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
        const std::string back = station_.dir().path() + "/back.pps";
        for (const auto& other : items) {
          // The addresses are compared to find the row under test: that item must hold the value,
          // and each of the others 0.
          EXPECT_EQ(GetPrivateProfileInt("ProductProfileSettings", other.key, -1, back.c_str()),
                    static_cast<UINT>(&other == &item ? value : 0))
              << other.key;
        }
      } else {
        ASSERT_EQ(ui_.boxes().size(), boxes + 1);
        EXPECT_EQ(ui_.boxes().back().text, "Failed to load some or all data from file.");
        EXPECT_EQ(phone->st.product_profile, before) << "nothing sent";
      }
    }
  }
}

// A product profile saved to a file and loaded into another phone arrives
// there bit for bit: every item of the eleven, in its own bits.
TEST_F(InfoStation, AProductProfileMovesToAnotherPhoneThroughItsFile) {
  HWND frame = start();
  const std::string path = station_.dir().path() + "/moved.pps";
  // Each item a value of its own: codecs 1, 2, 3; the switches mixed;
  // LCD contrast 5.
  phone->st.product_profile = {0x39, 0xA0, 0x00, 0x85};
  // In 0x39, binary 00111001, the pairs of bits from the low end read 1, 2 and 3, and the low five
  // bits of 0x85 read 5. With unequal values, items that changed places would show.
  const std::array<BYTE, 4> first = phone->st.product_profile;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(path);
    d.click(IDC_PROFILE_SAVE_FILE);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  // The same model stands in for the second phone. Clearing it makes sure that the bytes compared
  // at the end came through the file.
  phone->st.product_profile = {};  // another phone
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    ui_.answer_file(path);
    d.click(IDC_PROFILE_LOAD_FILE);
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
  EXPECT_EQ(phone->st.product_profile, first);
}

// Save File replaces the product profile file whole.
TEST_F(InfoStation, AProductProfileSaveReplacesTheFileWhole) {
  HWND frame = start();
  const std::string path = station_.dir().path() + "/saved.pps";
  // Saves once through the dialog and tells whether it went without a box. With `cut` a failure is
  // expected and its box is answered.
  auto save = [&](bool cut) {
    const std::size_t before = ui_.boxes().size();
    ui_.on_dialog([&](vtest::DialogDriver& d) {
      ui_.answer_file(path);
      if (cut) ui_.answer_box(IDOK);
      d.click(IDC_PROFILE_SAVE_FILE);
      d.click(IDCANCEL);
    });
    EXPECT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
    // Fails when a save that should have been cut reported nothing, because its queued answer is
    // then still waiting.
    EXPECT_EQ(ui_.pending(), 0u);
    return ui_.boxes().size() == before;
  };
  ASSERT_TRUE(save(false));
  // The first undisturbed save sets the text that the later saves are compared with.
  const std::string expected = station_.read("saved.pps");
  // The longer text has an extra item and an extra section behind the expected one. A save that
  // only updated its own keys would leave them in the file.
  vtest::expect_whole_save({
      station_.dir().path(),
      "saved.pps",
      expected,
      expected + "Another phone's item: =1\r\n[More]\r\nx=1\r\n",
      "[UserSettings]\r\nSecurityId=12345\r\n",
      save,
  });
}

TEST_F(InfoStation, AProductProfileFileThatCannotBeWrittenIsSaidSo) {
  HWND frame = start();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // The folder does not exist, so the file cannot be created there.
    ui_.answer_file(station_.dir().path() + "/no such folder/saved.pps");
    ui_.answer_box(IDOK);
    d.click(IDC_PROFILE_SAVE_FILE);
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCT_PROFILE));
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts();
  EXPECT_NE(ui_.boxes()[0].text.find("- File handling error"), std::string::npos) << ui_.boxes()[0].text;
}

// ---- Start-up self tests

TEST_F(InfoStation, AStartUpSelfTestSwitchedOffIsWrittenByOk) {
  HWND frame = start();
  const std::array<BYTE, 5> before = phone->st.startup_bitmap;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "MCU Start Up Self-tests");
    ASSERT_EQ(d.count(IDC_STARTUP_TESTS), 2);
    EXPECT_EQ(d.item_text(IDC_STARTUP_TESTS, 1), "A/D Converter.......: On");
    d.choose(IDC_STARTUP_TESTS, 1);
    d.click(IDC_STARTUP_OFF);
    EXPECT_EQ(d.item_text(IDC_STARTUP_TESTS, 1), "A/D Converter.......: Off");
    // Going back to the other row shows that Off went to the selected test alone.
    d.choose(IDC_STARTUP_TESTS, 0);
    EXPECT_EQ(d.checked(IDC_STARTUP_ON), 1u) << "the PPM validity state";
    EXPECT_EQ(phone->st.startup_bitmap, before) << "nothing written before OK";
    EXPECT_TRUE(d.png(shot("kp31xen_startup_self_tests.png")));
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_STARTUP_SELF_TESTS));
  // Here it is enough that something changed. Which test was switched off is checked by opening
  // the dialog again.
  EXPECT_NE(phone->st.startup_bitmap, before);
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.item_text(IDC_STARTUP_TESTS, 0), "PPM Validity........: On");
    EXPECT_EQ(d.item_text(IDC_STARTUP_TESTS, 1), "A/D Converter.......: Off");
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_STARTUP_SELF_TESTS));
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
}

// ---- Production data

TEST_F(InfoStation, ProductionDataAreCheckedThenWrittenAndReadBack) {
  HWND frame = start();
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Production Data Edit");
    EXPECT_EQ(d.text(IDC_PROD_SERIAL), "SN1234567");
    EXPECT_EQ(d.text(IDC_PROD_MONTH), "0199");
    EXPECT_TRUE(d.enabled(IDOK));
    EXPECT_TRUE(d.png(shot("kp31xen_production_data.png")));
    // The hardware code has to be in good form for OK to accept the data, as do the other fields.
    d.type(IDC_PROD_HW, "0512");
    d.type(IDC_PROD_SERIAL, "ab12");
    // Letters are turned into capitals while they are typed, so "ab12" is already "AB12" before
    // OK.
    EXPECT_EQ(d.text(IDC_PROD_SERIAL), "AB12");
    // Four digits as month and year, but there is no month 13. The form is right and the value is
    // not.
    d.type(IDC_PROD_MONTH, "1399");
    ui_.answer_box(IDOK);
    d.click(IDOK);
    EXPECT_EQ(ui_.pending(), 0u) << "refused";
    // The refusal comes before any writing, so the phone still has its old month.
    EXPECT_EQ(phone->st.warranty[2], "0199");
    d.type(IDC_PROD_MONTH, "0599");
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCTION_DATA));
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts();
  EXPECT_EQ(ui_.boxes()[0].text, "Manufacturing month is invalid");
  EXPECT_EQ(phone->st.warranty[2], "0599");
  EXPECT_EQ(phone->st.prod_info[3], "AB12");
  expect_read_back(frame, ID_PRODUCTION_DATA, {{IDC_PROD_MONTH, "0599"}, {IDC_PROD_HW, "0512"}});
}

TEST_F(InfoStation, SavingUnchangedProductionDataWritesNothing) {
  HWND frame = start();
  // Set before the dialog opens, so the dialog reads it from the phone and it counts as unchanged.
  phone->st.prod_info[4] = "0512";  // every record of a good form
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    // Cleared inside the handler, after the dialog has done its reading, so the list then holds
    // what OK causes.
    phone->clear_requests();
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_PRODUCTION_DATA));
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
  for (const sim::Message& m : phone->requests()) {
    // 203 and 205 are the commands that write these records. Other requests may still occur and
    // are let through.
    EXPECT_FALSE(m.type == kLocal && !m.data.empty() && (m.data[0] == 203 || m.data[0] == 205)) << "a write";
  }
}

// ---- Warranty state

// The dialog shows both dates the phone holds; a phone in use takes a typed
// repair date as its repair date and keeps its warranty date.
TEST_F(InfoStation, AWarrantyDateInUseIsCheckedThenWritten) {
  HWND frame = start();
  phone->st.warranty[7] = "0198";
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.caption(), "Warranty State");
    EXPECT_EQ(d.text(IDC_WARRANTY_STATE), "USE");
    EXPECT_EQ(d.text(IDC_WARRANTY_DATE), "0299");
    EXPECT_EQ(d.text(IDC_WARRANTY_REPAIR_DATE), "0198");
    EXPECT_TRUE(d.enabled(IDC_WARRANTY_REPAIR_DATE));
    EXPECT_FALSE(d.enabled(IDC_WARRANTY_DATE));
    // OK is enabled by a change, so opening the dialog and looking cannot write anything.
    EXPECT_FALSE(d.enabled(IDOK)) << "nothing changed yet";
    EXPECT_TRUE(d.png(shot("kp31xen_warranty_state.png")));
    // Three digits are refused even though 599 could be read as May 1999; the month needs its
    // leading zero.
    d.type(IDC_WARRANTY_REPAIR_DATE, "599");
    ui_.answer_box(IDOK);
    d.click(IDOK);
    EXPECT_EQ(ui_.pending(), 0u) << "refused";
    d.type(IDC_WARRANTY_REPAIR_DATE, "0599");
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_WARRANTY_STATE));
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts();
  EXPECT_EQ(ui_.boxes()[0].text, "Invalid date. Use format MMYY, where MM are month digits \nand YY are year digits.");
  // Record 7 is the repair date and record 3 the warranty date. The second must be the same as
  // before.
  EXPECT_EQ(phone->st.warranty[7], "0599");
  EXPECT_EQ(phone->st.warranty[3], "0299");
  expect_read_back(frame, ID_WARRANTY_STATE, {{IDC_WARRANTY_REPAIR_DATE, "0599"}, {IDC_WARRANTY_DATE, "0299"}});
}

// A write the phone does not answer keeps the dialog open with the typed
// date: OK does not close it and lose the date.
TEST_F(InfoStation, AFailedWarrantyWriteKeepsTheDialogOpen) {
  HWND frame = start();
  // The results are carried out of the handler and checked after the dialog has closed.
  bool open_after_failure = false;
  std::string kept;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_WARRANTY_REPAIR_DATE, "0599");
    // Begins only now because the dialog has to read the phone first. From here no local request
    // is answered.
    phone->stay_silent(kLocal);
    ui_.answer_box(IDOK);  // the failed write
    d.click(IDOK);
    // Read after the failed OK: an enabled button means that the dialog is still there and still
    // counts the date as changed.
    open_after_failure = d.enabled(IDOK);
    kept = d.text(IDC_WARRANTY_REPAIR_DATE);
    phone->clear_faults();
    d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_WARRANTY_STATE));
  EXPECT_TRUE(open_after_failure);
  EXPECT_EQ(kept, "0599");
  ASSERT_EQ(ui_.boxes().size(), 1u) << box_texts();
  EXPECT_EQ(ui_.boxes()[0].text.rfind("Failed to send data to phone.", 0), 0u) << ui_.boxes()[0].text;
}

// A write that failed leaves nothing behind that stops the next one: once the
// phone answers again, OK writes the typed date, and the dialog opened again
// reads it back from the phone.
TEST_F(InfoStation, AWarrantyWriteRetriedAfterThePhoneAnswersAgainIsWritten) {
  HWND frame = start();
  bool written_by_retry = false;
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    d.type(IDC_WARRANTY_REPAIR_DATE, "0599");
    phone->stay_silent(kLocal);
    ui_.answer_box(IDOK);  // the failed write
    d.click(IDOK);
    // The typed date is not entered again, so the second OK has to send what the dialog kept.
    phone->clear_faults();
    d.click(IDOK);
    written_by_retry = !d.enabled(IDOK);  // a good write clears the modified flag
    // If the retry failed, the dialog is still waiting and has to be closed for choose_menu to
    // return.
    if (!written_by_retry) d.click(IDCANCEL);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_WARRANTY_STATE));
  EXPECT_TRUE(written_by_retry);
  ASSERT_EQ(ui_.boxes().size(), 1u) << "only the failed write is reported: " << box_texts();
  EXPECT_EQ(phone->st.warranty[7], "0599");
  EXPECT_EQ(phone->st.warranty[3], "0299");
  expect_read_back(frame, ID_WARRANTY_STATE, {{IDC_WARRANTY_REPAIR_DATE, "0599"}, {IDC_WARRANTY_DATE, "0299"}});
}

TEST_F(InfoStation, ADefectivePhoneTakesItsDateAndIsInUseAgain) {
  HWND frame = start();
  // The state is a string of one byte: 1 shows as DEFECTIVE and 0 as USE.
  phone->st.warranty[6] = std::string(1, '\1');
  ui_.on_dialog([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.text(IDC_WARRANTY_STATE), "DEFECTIVE");
    // The other way round from a phone in use: here the warranty date can be typed and the repair
    // date cannot.
    EXPECT_FALSE(d.enabled(IDC_WARRANTY_REPAIR_DATE));
    EXPECT_TRUE(d.enabled(IDC_WARRANTY_DATE));
    d.type(IDC_WARRANTY_DATE, "0000");
    d.click(IDOK);
  });
  ASSERT_TRUE(vtest::choose_menu(frame, ID_WARRANTY_STATE));
  EXPECT_TRUE(ui_.boxes().empty()) << box_texts();
  // Built with a length, because a plain "\0" literal would become an empty string and not one
  // zero byte.
  EXPECT_EQ(phone->st.warranty[6], std::string(1, '\0'));
  EXPECT_EQ(phone->st.warranty[3], "0000");
  EXPECT_EQ(phone->st.warranty[7], "0198");
  expect_read_back(frame, ID_WARRANTY_STATE,
                   {{IDC_WARRANTY_STATE, "USE"}, {IDC_WARRANTY_DATE, "0000"}, {IDC_WARRANTY_REPAIR_DATE, "0198"}});
}

}  // namespace
