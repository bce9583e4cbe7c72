// The COM ports' settings in system.ini: one rule for every reader, each
// unusable value said once by name, and lines that cannot be opened said too.
#include "pc_fixture.h"

#include "../src/uart.h"

#include <vtest/ui.h>

#include <string>
#include <vector>

using namespace pctest;

namespace {

// The machine set up afresh from these [386Enh] lines, one message box
// answered when `says`.
void configure_from(vtest::Station& station, vtest::Ui& ui, const std::string& lines, bool says) {
  // The reset comes first so that nothing from an earlier row remains, and the answer is queued
  // before the configuration that may show the box.
  plat::pc::reset();
  if (says) ui.answer_box(IDOK);
  station.write("windows/system.ini", "[386Enh]\n" + lines);
  plat::pc::configure_from_system_ini();
}

// Each row goes through system.ini into the machine, then the result is compared in three places:
// com_settings, the UART itself and the BIOS table. An unusable value falls back to COM1's
// default, 3F8 or IRQ 4, and does not spoil the other key.
TEST_F(Machine, ComSettingsFollowOneRule) {
  struct Row {
    const char* name;
    std::string lines;  // of [386Enh], for COM1
    WORD base;
    int irq;
    std::vector<std::string> said;  // the start of each box's text
  };
  // A port takes eight addresses, so FFF8 is the highest base: it ends at FFFF, while FFFC would
  // run to 10003. IRQ 0 is accepted without a box but comes out as -1, the same as switched off.
  const std::vector<Row> rows = {
      {"Defaults", "", 0x3F8, 4, {}},
      {"PlainHex", "COM1Base=2E8\nCOM1Irq=7\n", 0x2E8, 7, {}},
      {"HexWithH", "COM1Base=3e8h\n", 0x3E8, 4, {}},
      {"HexWithPrefix", "COM1Base=0x2F8\n", 0x2F8, 4, {}},
      {"NoPort", "COM1Base=0\n", 0, 4, {}},
      {"HighestPort", "COM1Base=FFF8\nCOM1Irq=15\n", 0xFFF8, 15, {}},
      {"IrqSwitchedOff", "COM1Irq=-1\n", 0x3F8, -1, {}},
      {"IrqZero", "COM1Irq=0\n", 0x3F8, -1, {}},
      {"BaseTooLarge", "COM1Base=FFFFF\n", 0x3F8, 4, {"[386Enh] COM1Base=FFFFF is no port address"}},
      {"BaseBeyondPorts", "COM1Base=FFFC\n", 0x3F8, 4, {"[386Enh] COM1Base=FFFC is no port address"}},
      {"BaseNoHex", "COM1Base=ZZZ\n", 0x3F8, 4, {"[386Enh] COM1Base=ZZZ is no port address"}},
      {"BaseTrailingText", "COM1Base=3F8 x\n", 0x3F8, 4, {"[386Enh] COM1Base=3F8 x is no port address"}},
      {"BaseNegative", "COM1Base=-3F8\n", 0x3F8, 4, {"[386Enh] COM1Base=-3F8 is no port address"}},
      {"IrqTooLarge", "COM1Irq=16\n", 0x3F8, 4, {"[386Enh] COM1Irq=16 is no interrupt line"}},
      {"IrqBelowMinusOne", "COM1Irq=-2\n", 0x3F8, 4, {"[386Enh] COM1Irq=-2 is no interrupt line"}},
      {"IrqWord", "COM1Irq=seven\n", 0x3F8, 4, {"[386Enh] COM1Irq=seven is no interrupt line"}},
      {"BothUnusable", "COM1Base=ZZZ\nCOM1Irq=x\n", 0x3F8, 4,
       {"[386Enh] COM1Base=ZZZ is no port address", "[386Enh] COM1Irq=x is no interrupt line"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    plat::pc::reset();
    vtest::Station station;
    vtest::Ui ui;
    // One answer is queued for each box the row expects.
    for (std::size_t i = 0; i < row.said.size(); ++i) ui.answer_box(IDOK);
    station.write("windows/system.ini", "[386Enh]\n" + row.lines);
    plat::pc::configure_from_system_ini();
    // A second reader of the same values sees what the machine was set up
    // with, and nothing is said twice.
    const plat::pc::ComSettings s = plat::pc::com_settings(1);
    EXPECT_EQ(s.base, row.base);
    EXPECT_EQ(s.irq, row.irq);
    const plat::pc::Uart* u = plat::pc::detail::com_uart(1);
    // Base 0 means the port is absent: there is no UART to ask, though com_settings still gives an
    // IRQ.
    EXPECT_EQ(u != nullptr, row.base != 0);
    if (u) {
      EXPECT_EQ(u->base(), row.base);
      EXPECT_EQ(u->irq(), row.irq);
    }
    EXPECT_EQ(plat::pc::bios_com_base(0), row.base);
    // Fatal, because the loop below indexes boxes() by the expected count.
    ASSERT_EQ(ui.boxes().size(), row.said.size());
    for (std::size_t i = 0; i < row.said.size(); ++i) {
      // rfind with position 0 matches only at the start of the text, so the ending, which names
      // the accepted range and the default, is left to the next test.
      EXPECT_EQ(ui.boxes()[i].text.rfind(row.said[i], 0), 0u) << ui.boxes()[i].text;
      EXPECT_EQ(ui.boxes()[i].caption, "system.ini");
    }
  }
}

// Here com_settings alone, without configure_from_system_ini, reads the file and shows the boxes.
// The texts are compared whole, with COM2's defaults 2F8 and 3.
TEST_F(Machine, UnusableValueNamesTheDefaultUsed) {
  vtest::Station station;
  vtest::Ui ui;
  ui.answer_box(IDOK);
  ui.answer_box(IDOK);
  station.write("windows/system.ini", "[386Enh]\nCOM2Base=12345\nCOM2Irq=99\n");
  plat::pc::com_settings(2);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text, "[386Enh] COM2Base=12345 is no port address (hexadecimal, at most FFF8); 2F8 is used.");
  EXPECT_EQ(ui.boxes()[1].text, "[386Enh] COM2Irq=99 is no interrupt line (-1 to 15); 3 is used.");
  // A new value of the same key is said again.
  ui.answer_box(IDOK);
  // COM2Irq is gone from the file, so just the changed base is reported and the total becomes
  // three.
  station.write("windows/system.ini", "[386Enh]\nCOM2Base=12346\n");
  plat::pc::com_settings(2);
  EXPECT_EQ(ui.boxes().size(), 3u);
}

// A line that fails to open leaves COM1 with no device, and so do "none" and an empty value, but
// those two are choices and show no box.
TEST_F(Machine, LineThatCannotBeOpenedIsSaidOnce) {
  vtest::TempDir dir;
  // An ordinary file exists and can be opened, yet is no serial device, so it must be refused as
  // well.
  const std::string plain = dir.write("plain.txt", "x");
  struct Row {
    const char* name;
    std::string line;
    std::string said;  // "" : nothing
  };
  const std::vector<Row> rows = {
      {"Nothing", "none", ""},
      {"Empty", "", ""},
      {"MissingDevice", "/nonexistent/ttyS9", "[386Enh] COM1Line=/nonexistent/ttyS9 cannot be opened: "},
      {"NotASerialDevice", plain, "[386Enh] COM1Line=" + plain + " cannot be opened: "},
      {"UnknownPeer", "sim:nosuch", "[386Enh] COM1Line=sim:nosuch cannot be opened: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vtest::Station station;
    vtest::Ui ui;
    configure_from(station, ui, "COM1Line=" + row.line + "\n", !row.said.empty());
    // Configures again from the same file without a reset; the failed line must not be reported a
    // second time.
    plat::pc::configure_from_system_ini();
    ASSERT_EQ(ui.boxes().size(), row.said.empty() ? 0u : 1u);
    if (!row.said.empty()) {
      EXPECT_EQ(ui.boxes()[0].text.rfind(row.said, 0), 0u) << ui.boxes()[0].text;
      // The text must go on beyond the colon and space by at least two characters.
      EXPECT_GT(ui.boxes()[0].text.size(), row.said.size() + 1) << "the reason is given";
    }
    EXPECT_EQ(plat::pc::detail::com_uart(1)->device(), nullptr);
  }
}

}  // namespace

// Two ports on the same registers: the lower-numbered one answers them all,
// so the other would never be reached. It is left out, and that is said once
// naming both keys.
TEST_F(Machine, PortsSharingAddressesAreSaidOnce) {
  struct Row {
    const char* name;
    std::string lines;
    // The port expected to lose its UART. With 0 no port is checked for that, just that no box
    // appears.
    int left_out;  // 0: none
    std::string said;
  };
  // Ranges are compared, not just bases: COM3 at 2FC covers 2FC to 303 and meets COM2's 2F8 to
  // 2FF, while 300 starts right after it. A base of 0 has no addresses, so two absent ports do not
  // clash. COM1 moved onto 2E8, COM4's default, shows no box, as the file gives no COM4Base. The
  // box writes "2E8h" as 2E8 and adds "the default" where the other port's base was not set.
  const std::vector<Row> rows = {
      {"DefaultsApart", "", 0, ""},
      {"SameAsDefault", "COM2Base=3F8\n", 2,
       "[386Enh] COM2Base=3F8 gives COM2 the port addresses of COM1 (COM1Base=3F8, the default); COM2 is not used."},
      {"OntoAnotherPortsDefault", "COM1Base=2E8\n", 0, ""},
      {"BothGiven", "COM1Base=2E8\nCOM4Base=2E8h\n", 4,
       "[386Enh] COM4Base=2E8 gives COM4 the port addresses of COM1 (COM1Base=2E8); COM4 is not used."},
      {"Overlapping", "COM3Base=2FC\n", 3,
       "[386Enh] COM3Base=2FC gives COM3 the port addresses of COM2 (COM2Base=2F8, the default); COM3 is not used."},
      {"NextToEachOther", "COM3Base=300\n", 0, ""},
      {"AbsentPortsShareNothing", "COM1Base=0\nCOM2Base=0\n", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vtest::Station station;
    vtest::Ui ui;
    configure_from(station, ui, row.lines, !row.said.empty());
    for (int com = 1; com <= 4; ++com) plat::pc::com_settings(com);  // asked again: said no more
    if (row.left_out) {
      // A port left out looks the same as one switched off with base 0, to readers of the settings
      // and to the machine.
      EXPECT_EQ(plat::pc::com_settings(row.left_out).base, 0);
      EXPECT_EQ(plat::pc::detail::com_uart(row.left_out), nullptr);
    }
    // Checked after the repeated com_settings calls, so a box shown again by any of them would
    // fail here.
    ASSERT_EQ(ui.boxes().size(), row.said.empty() ? 0u : 1u);
    if (!row.said.empty()) {
      EXPECT_EQ(ui.boxes()[0].text, row.said);
      EXPECT_EQ(ui.boxes()[0].caption, "system.ini");
    }
  }
}
