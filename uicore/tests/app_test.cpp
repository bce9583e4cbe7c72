// The application object: its start-up settings, the entry operations, the
// status text and the prompts.
#include "fixture.h"

#include <uicore/ids.h>
#include <uicore/ini_file.h>

#include <plat/path.h>
#include <plat/pc.h>
#include <plat/profile.h>

#include <cstring>

namespace uitest {
namespace {

using App = Fixture;

// Zero stands for both a refused text and the value of "0x0", so a caller cannot tell them apart.
// The prefix may be 0x or 0X; "0x12345" fails for its fifth digit and "3F8" for its missing
// prefix.
TEST(ParseHex, TakesOnlyAPrefixedHexNumberOfOneToFourDigits) {
  struct Row {
    const char* text;
    WORD value;
  } rows[] = {
      {"0x3F8", 0x3F8}, {"0X2e8", 0x2E8}, {"0x0", 0},  {"0xFFFF", 0xFFFF}, {"3F8", 0},
      {"0x", 0},        {"0x12345", 0},   {"0xG1", 0}, {"1x3F8", 0},       {"", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(C_CoreUiDllApp::ParseHex(r.text), r.value) << r.text;
}

TEST_F(App, ReadsThePrioritiesOfKtxIniIntoTheMainObject) {
  // A key is a slot number and its value lists connection, port and unit: 0=1,2,6 gives slot 0
  // connection 1, COM2 and unit 6, the last found in buses. Two size rules meet in the rows. A
  // number past 65535 drops the slot, while a smaller unit keeps its low byte: 257 becomes 1, and
  // 256 becomes 0, which counts as none. 4294967298 is 2^32 + 2, so a parse that wrapped at 32
  // bits would take it for unit 2.
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;  // Priority keys of KTX.INI
    std::map<WORD, WORD> connections, buses;
    std::map<WORD, WORD> ports;  // slot -> COM port
    // 0 where slot 0 has a key but ProductFound does not; -1 where slot 0 has no key, since
    // ProductFound is then not passed on although the row sets it to 5.
    int product_found;
  } rows[] = {
      {"one slot", {{"0", "1,2,6"}, {"ProductFound", "3"}}, {{0, 1}}, {{0, 6}}, {{0, 2}}, 3},
      {"a slot with a zero is skipped, the next is read",
       {{"0", "0,2,6"}, {"1", "4,1,29"}},
       {{1, 4}},
       {{1, 29}},
       {{1, 1}},
       0},
      {"numbers start at their first digit", {{"0", " 7 , x3,bus 9"}}, {{0, 7}}, {{0, 9}}, {{0, 3}}, 0},
      {"a number no slot can hold is skipped",
       {{"0", "70000,2,6"}, {"1", "99999999999,1,29"}, {"2", "1,2,65536"}, {"3", "65535,3,1"}},
       {{3, 65535}},
       {{3, 1}},
       {{3, 3}},
       0},
      {"an empty key ends the slots", {{"0", "1,1,1"}, {"2", "2,2,2"}}, {{0, 1}}, {{0, 1}}, {{0, 1}}, 0},
      {"no first slot: not even ProductFound", {{"1", "1,1,1"}, {"ProductFound", "5"}}, {}, {}, {}, -1},
      // port and unit are bytes: their low byte counts
      {"a unit of 257 is unit 1", {{"0", "1,2,257"}}, {{0, 1}}, {{0, 1}}, {{0, 2}}, 0},
      {"a unit past 16 bits skips the slot", {{"0", "1,2,4294967298"}, {"1", "1,2,3"}}, {{1, 1}}, {{1, 3}}, {{1, 2}}, 0},
      {"a unit of 256 is none", {{"0", "1,2,256"}}, {}, {}, {}, 0},
      {"ten slots, 0 to 9, and no eleventh",
       {{"0", "1,1,1"}, {"1", "1,1,1"}, {"2", "1,1,1"}, {"3", "1,1,1"}, {"4", "1,1,1"}, {"5", "1,1,1"},
        {"6", "1,1,1"}, {"7", "1,1,1"}, {"8", "1,1,1"}, {"9", "2,3,4"}, {"10", "5,5,5"}},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 2}},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 4}},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 3}},
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Empties the file first, so that the row's keys are the only ones in it. Profile section
    // names ignore case, so PRIORITY here and [Priority] in the other tests are one section.
    station_.write("KTX.INI", "");
    for (const auto& [key, value] : r.keys) WritePrivateProfileString("PRIORITY", key, value, ".\\KTX.INI");
    TestApp& app = start(uicore::UiPolicy{});
    EXPECT_EQ(app.main().connections, r.connections);
    EXPECT_EQ(app.main().buses, r.buses);
    std::map<WORD, WORD> ports;
    for (const auto& [slot, p] : app.main().ports) ports[slot] = std::get<0>(p);
    EXPECT_EQ(ports, r.ports);
    EXPECT_EQ(app.main().product_found, r.product_found);
    // Rebuilds the fixture by hand so that the next row starts with a fresh one; the last SetUp is
    // matched by the TearDown that the test framework runs after the body.
    TearDown();
    SetUp();
  }
}

TEST_F(App, TakesEachSlotsIrqAndBaseFromSystemIni) {
  // The port is the middle number: slots 0 to 3 use COM1, COM2, COM4 and COM7. COM1 has no keys,
  // COM2 has both, and COM4 has an unusable base, so one start covers default, override and
  // fallback.
  station_.write("KTX.INI", "[Priority]\r\n0=1,1,29\r\n1=1,2,6\r\n2=3,4,1\r\n3=2,7,1\r\n");
  WritePrivateProfileString("386Enh", "COM2Irq", "5", "SYSTEM.INI");
  WritePrivateProfileString("386Enh", "COM2Base", "0300", "SYSTEM.INI");
  WritePrivateProfileString("386Enh", "COM4Base", "3Q8", "SYSTEM.INI");
  ui_.answer_box(IDOK);
  TestApp& app = start();
  using P = std::tuple<WORD, WORD, WORD>;
  EXPECT_EQ(app.main().ports[0], P(1, 4, 0x3F8));  // the defaults of COM1
  EXPECT_EQ(app.main().ports[1], P(2, 5, 0x300));
  EXPECT_EQ(app.main().ports[2], P(4, 3, 0x2E8));  // a base that is no number: the default, said
  EXPECT_EQ(app.main().ports[3], P(7, 0, 0));      // COM7: as the priorities left it
}

// The port settings follow the rule the station and the machine read them
// with, for a priority slot and for the phone-bus port alike: an unusable
// value is said and the port's own default used; a base on a lower port's
// addresses leaves the port without one; a port without an interrupt line
// has IRQ 0.
TEST_F(App, PortSettingsFollowTheStationsRule) {
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;  // of [386Enh]
    WORD port, irq, base;
    std::string said;  // the start of the box's text, "" for none
  };
  // The overlap rows fix the width of a port at eight addresses. COM1 at 3F8 covers 3F8 to 3FF, so
  // 3FC falls inside it. A base of 2F1 reaches 2F8, the first address of COM2, while 300 starts
  // just after COM2's last, 2FF. FFFC is refused because FFFC + 7 is 10003 hexadecimal, past the
  // 16-bit port range. An IRQ of -1 is accepted silently as none, but 16 is said and replaced by
  // the default.
  const Row rows[] = {
      {"plain", {{"COM2Irq", "5"}, {"COM2Base", "2E8"}}, 2, 5, 0x2E8, ""},
      {"hex_with_prefix", {{"COM2Base", "0x300"}}, 2, 3, 0x300, ""},
      {"base_no_number", {{"COM2Base", "3Q8"}}, 2, 3, 0x2F8, "[386Enh] COM2Base=3Q8 is no port address"},
      {"base_past_the_ports", {{"COM2Base", "FFFC"}}, 2, 3, 0x2F8, "[386Enh] COM2Base=FFFC is no port address"},
      {"irq_no_number", {{"COM2Irq", "seven"}}, 2, 3, 0x2F8, "[386Enh] COM2Irq=seven is no interrupt line"},
      {"irq_too_large", {{"COM2Irq", "16"}}, 2, 3, 0x2F8, "[386Enh] COM2Irq=16 is no interrupt line"},
      {"irq_switched_off", {{"COM2Irq", "-1"}}, 2, 0, 0x2F8, ""},
      {"base_of_a_lower_port", {{"COM3Base", "3FC"}}, 3, 4, 0, "[386Enh] COM3Base=3FC gives COM3 the port addresses of COM1"},
      {"base_below_a_lower_port", {{"COM3Base", "2F1"}}, 3, 4, 0, "[386Enh] COM3Base=2F1 gives COM3 the port addresses of COM2"},
      {"base_next_to_a_lower_port", {{"COM3Base", "300"}}, 3, 4, 0x300, ""},
  };
  using P = std::tuple<WORD, WORD, WORD>;
  for (const Row& row : rows) {
    for (bool phone_bus : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (phone_bus ? " phone-bus port" : " priority slot"));
      // Each pass on a new system.ini, each value not said before.
      plat::pc::reset();
      std::string lines = "[386Enh]\r\n";
      for (const auto& [key, value] : row.keys) lines += std::string(key) + "=" + value + "\r\n";
      station_.write("windows/system.ini", lines);
      uicore::UiPolicy policy;
      if (phone_bus) {
        WritePrivateProfileString("Z2BUS", "Port", std::to_string(row.port).c_str(), ".\\VARDO.INI");
        // The two policy flags switch the source: the port then comes from [Z2BUS] in VARDO.INI,
        // and KTX.INI plays no part.
        policy.ktx_priority = false;
        policy.phone_bus_port = true;
      } else {
        station_.write("KTX.INI", "[Priority]\r\n0=1," + std::to_string(row.port) + ",1\r\n");
      }
      if (!row.said.empty()) ui_.answer_box(IDOK);
      const std::size_t boxes = ui_.boxes().size();
      EXPECT_EQ(start(policy).main().ports[0], P(row.port, row.irq, row.base));
      EXPECT_EQ(ui_.boxes().size() - boxes, row.said.empty() ? 0u : 1u);
      // rfind with position 0 matches only at the start of the text, so whatever follows in the
      // box is not checked. The size test keeps back() from reading an older box, or an empty
      // list, after the count above has failed.
      if (!row.said.empty() && ui_.boxes().size() > boxes) EXPECT_EQ(ui_.boxes().back().text.rfind(row.said, 0), 0u) << ui_.boxes().back().text;
      TearDown();
      SetUp();
    }
  }
}

// Without SYSTEM.INI keys each of COM1 to COM4 has its own IRQ and base,
// for a priority slot and for the phone-bus port alike.
TEST_F(App, EachComPortHasItsOwnDefaults) {
  using P = std::tuple<WORD, WORD, WORD>;
  // COM1 and COM3 share IRQ 4, COM2 and COM4 share IRQ 3; the four bases differ, so a port given
  // another's defaults is noticed by its base.
  const P rows[] = {{1, 4, 0x3F8}, {2, 3, 0x2F8}, {3, 4, 0x3E8}, {4, 3, 0x2E8}};
  for (const P& r : rows) {
    const WORD port = std::get<0>(r);
    SCOPED_TRACE(port);
    station_.write("KTX.INI", "[Priority]\r\n0=1," + std::to_string(port) + ",1\r\n");
    EXPECT_EQ(start().main().ports[0], r) << "priority slot";
    TearDown();
    SetUp();
    WritePrivateProfileString("Z2BUS", "Port", std::to_string(port).c_str(), ".\\VARDO.INI");
    uicore::UiPolicy policy;
    policy.ktx_priority = false;
    policy.phone_bus_port = true;
    EXPECT_EQ(start(policy).main().ports[0], r) << "phone-bus port";
    TearDown();
    SetUp();
  }
}

// COM1 to COM4 have an IRQ and a base; a port beside them (0, 5) has none to
// read and goes to the main object with 0 and 0, even where SYSTEM.INI names
// such a port. Without a Port key the phone bus is on COM1.
TEST_F(App, PortsBesideComOneToFourGetNoSettings) {
  using P = std::tuple<WORD, WORD, WORD>;
  const struct {
    const char* port;  // nullptr: no Port key
    P expected;
  } rows[] = {{"5", {5, 0, 0}}, {"0", {0, 0, 0}}, {nullptr, {1, 4, 0x3F8}}, {"4", {4, 3, 0x2E8}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.port ? r.port : "no key");
    // Usable values, IRQ 7 and base 200, for the two ports outside the range: had they been read,
    // the expected zeros would not come out.
    WritePrivateProfileString("386Enh", "COM5Irq", "7", "SYSTEM.INI");
    WritePrivateProfileString("386Enh", "COM5Base", "0200", "SYSTEM.INI");
    WritePrivateProfileString("386Enh", "COM0Irq", "7", "SYSTEM.INI");
    WritePrivateProfileString("386Enh", "COM0Base", "0200", "SYSTEM.INI");
    WritePrivateProfileString("Z2BUS", "Port", r.port, ".\\VARDO.INI");  // nullptr: the key goes
    uicore::UiPolicy policy;
    policy.ktx_priority = false;
    policy.phone_bus_port = true;
    EXPECT_EQ(start(policy).main().ports[0], r.expected) << "phone-bus port";
    TearDown();
    SetUp();
  }
  station_.write("KTX.INI", "[Priority]\r\n0=1,5,1\r\n1=1,4,1\r\n");
  WritePrivateProfileString("386Enh", "COM5Irq", "7", "SYSTEM.INI");
  WritePrivateProfileString("386Enh", "COM5Base", "0200", "SYSTEM.INI");
  TestApp& app = start();
  EXPECT_EQ(app.main().ports[0], P(5, 0, 0)) << "priority slot on COM5";
  EXPECT_EQ(app.main().ports[1], P(4, 3, 0x2E8)) << "priority slot on COM4";
}

TEST_F(App, WithoutKtxPrioritiesTheBusSettingsAreLeftAlone) {
  // A slot that would be read under the default policy, so the empty map below is due to
  // ktx_priority alone.
  station_.write("KTX.INI", "[Priority]\r\n0=1,1,29\r\n");
  uicore::UiPolicy policy;
  policy.ktx_priority = false;
  TestApp& app = start(policy);
  EXPECT_TRUE(app.main().connections.empty());
}

TEST_F(App, FindsItsQdrsFilesInTheModuleDirectoryUnlessTheyNameOne) {
  WritePrivateProfileString("QDRS", "ActRepairFile", "C:\\REPAIR\\ACT.INI", ".\\VARDO.INI");
  TestApp& app = start();
  const std::string dir = plat::path::station_dir();
  EXPECT_EQ(app.PsnFile(), dir + "\\PSN_PASS.INI");
  EXPECT_EQ(app.ActRepairFile(), "C:\\REPAIR\\ACT.INI");
  EXPECT_EQ(app.LwsPath(), dir + "\\VARDO.LWS");
  EXPECT_EQ(app.ProfileName(), dir + "\\VARDO.INI");
  TearDown();
  SetUp();
  // A null value deletes the key. The two starts thus cover each file once by its default name in
  // the station directory and once by the full path its key gives.
  WritePrivateProfileString("QDRS", "ActRepairFile", nullptr, ".\\VARDO.INI");
  WritePrivateProfileString("QDRS", "PSN_FILE", "D:\\PASS.INI", ".\\VARDO.INI");
  TestApp& other = start();
  EXPECT_EQ(other.PsnFile(), "D:\\PASS.INI");
  EXPECT_EQ(other.ActRepairFile(), dir + "\\PSN_REPA.INI");
}

TEST_F(App, CopiesTextsIntoBuffersOfAnEightBitLength) {
  struct Row {
    // Only the low byte of the length counts: 256 becomes 0 and leaves the buffer alone, and 260
    // becomes 4, room for "01." and its null. The full text has 8 characters, so 9 is the smallest
    // length that holds it whole.
    WORD length;
    const char* expected;  // nullptr: the buffer is not touched
  } rows[] = {{127, "01.00.00"}, {9, "01.00.00"}, {8, "01.00.0"}, {1, ""}, {0, nullptr}, {256, nullptr}, {260, "01."}};
  TestApp& app = start();
  for (const Row& r : rows) {
    char buffer[300];
    std::memset(buffer, 'x', sizeof buffer);
    app.ReadUIDllVersion(buffer, r.length);
    if (r.expected) {
      EXPECT_STREQ(buffer, r.expected) << r.length;
    } else {
      EXPECT_EQ(buffer[0], 'x') << r.length;
    }
    EXPECT_EQ(buffer[(r.length & 0xFF)], 'x') << "nothing written past the length " << r.length;
  }
}

TEST_F(App, StatusTextMarksTheLibraryBusyWhileATitledStepRuns) {
  TestApp& app = start();
  attach();
  // Drops what the start and attaching sent, so the count at the end is one command for each
  // SetStatusMessage call, three in all.
  frame_commands().clear();
  // A title makes the library busy and is joined to the text with "; ". A text alone shows as it
  // is without busy, and with both empty the version text takes over.
  struct Row {
    const char* title;
    const char* text;
    const char* status;
    WORD busy;
  } rows[] = {
      {"TX Power Tuning", "Reading from ME...", "TX Power Tuning; Reading from ME...", 1},
      {"", "", "RTA-5 AS User Interface DLL\nVersion 01.00.00 (Jan  1 2000)", 0},
      {"", "Initialising normal mode...", "Initialising normal mode...", 0},
  };
  for (const Row& r : rows) {
    app.SetStatusMessage(r.title, r.text);
    char buffer[128] = {};
    app.GetStatusMessage(buffer, 127);
    EXPECT_STREQ(buffer, r.status);
    EXPECT_EQ(app.IsBusy(), r.busy);
  }
  EXPECT_EQ(frame_commands(), std::vector<UINT>(3, uicore::kCmStatusChanged));
}

TEST_F(App, CreateUiHandlerAttachesTheWindowAndInitialisesAnIdentifiedPhone) {
  struct Row {
    bool identified;
    Log log;
  } rows[] = {{false, {}}, {true, {"phone changed"}}};
  for (const Row& r : rows) {
    TestApp& app = start();
    app.main().identified = r.identified;
    EXPECT_EQ(app.CreateUIHandler(frame_, host_), &app.window());
    EXPECT_EQ(app.window().GetHandle(), host_);
    EXPECT_EQ(log_, r.log);
    // Commands sent to the host window now reach the library's table.
    log_.clear();
    // The log was emptied, so this entry comes from the command alone, even in the row where
    // creation had already logged the same text.
    SendMessage(host_, WM_COMMAND, uicore::kIdPhoneChanged, 0);
    EXPECT_EQ(log_, Log{"phone changed"});
    app.DestroyUIHandler();
    EXPECT_EQ(app.window().GetHandle(), nullptr);
    EXPECT_TRUE(IsWindow(host_)) << "the host window stays";
    log_.clear();
    TearDown();
    SetUp();
  }
}

TEST_F(App, CreateUiHandlerWithoutAWindowObjectGivesNothing) {
  TestApp& app = start();
  // An identified phone would otherwise log during creation; the empty log shows that a missing
  // window object ends the call before that.
  app.main().identified = true;
  app.DropWindow();
  EXPECT_EQ(app.CreateUIHandler(frame_, host_), nullptr);
  EXPECT_TRUE(log_.empty());
}

TEST_F(App, ShowPromptComposesTextAndStyle) {
  TestApp& app = start();
  // An explanation adds the reason block and the F1 line; 0 leaves both out. A style without an
  // icon gets one: the question mark for MB_YESNO, the exclamation mark otherwise, MB_YESNOCANCEL
  // included. 0x11 is MB_OKCANCEL with MB_ICONSTOP and is shown with the icon only. An empty
  // caption becomes TESTEN.DLL, and numbers without a string get a placeholder text.
  struct Row {
    UINT prompt, explanation, style;
    const char* caption;
    std::string text;
    const char* shown_caption;
    UINT shown_style;
  } rows[] = {
      {10012, 0, MB_OK, "RF Controls", "Failed to send data to phone.", "RF Controls", MB_OK | MB_ICONEXCLAMATION},
      {10012, 11006, MB_ICONSTOP, "",
       "Failed to send data to phone.\r\n\r\nReason:\r\n- General error\r\n\r\n(F1 for more help)", "TESTEN.DLL",
       MB_ICONSTOP},
      {10012, 11008, 0x11, "X",
       "Failed to send data to phone.\r\n\r\nReason:\r\n- No response.\r\n\r\nRecommended actions:\r\n- Check the "
       "cable.\r\n\r\n(F1 for more help)",
       "X", MB_ICONSTOP},
      {501, 0, MB_YESNO, "Q", "Write the values?", "Q", MB_YESNO | MB_ICONQUESTION},
      {501, 0, MB_YESNOCANCEL, "Q", "Write the values?", "Q", MB_YESNOCANCEL | MB_ICONEXCLAMATION},
      {4999, 4998, MB_OK, "Q",
       "Prompt not found in .RC\r\n\r\nReason:\r\nExplanation not found.\r\n\r\n(F1 for more help)", "Q",
       MB_OK | MB_ICONEXCLAMATION},
      {0, 0, MB_OK, "Q", "", "Q", MB_OK | MB_ICONEXCLAMATION},
  };
  for (const Row& r : rows) {
    ui_.answer_box(IDOK);
    app.ShowPrompt(r.prompt, r.caption, r.explanation, r.style);
    ASSERT_FALSE(ui_.boxes().empty());
    EXPECT_EQ(ui_.boxes().back().text, r.text);
    EXPECT_EQ(ui_.boxes().back().caption, r.shown_caption);
    EXPECT_EQ(ui_.boxes().back().style, r.shown_style) << r.prompt << "/" << r.style;
  }
}

TEST_F(App, PromptWrappersAnswerFromTheBox) {
  TestApp& app = start();
  struct Row {
    int answer;
    BOOL yes_no, ok_cancel;
  } rows[] = {{IDYES, TRUE, FALSE}, {IDNO, FALSE, FALSE}, {IDOK, FALSE, TRUE}, {IDCANCEL, FALSE, FALSE}};
  for (const Row& r : rows) {
    ui_.answer_box(r.answer);
    EXPECT_EQ(app.PromptYesNo(501, "Q"), r.yes_no);
    ui_.answer_box(r.answer);
    EXPECT_EQ(app.PromptOkCancel(501, "Q", TRUE), r.ok_cancel);
  }
  // Boxes alternate, yes/no first, so index 1 is the first PromptOkCancel.
  EXPECT_EQ(ui_.boxes()[1].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
}

TEST_F(App, ErrorTextFallsBackForAMissingString) {
  TestApp& app = start();
  EXPECT_EQ(app.GetErrorText(11008), "- No response.");
  EXPECT_EQ(app.GetErrorText(4999), "Unknown error");
}

}  // namespace
}  // namespace uitest
