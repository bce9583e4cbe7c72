// The bus dialog over ktx.ini.
#include "dialog_fixture.h"

#include <app/ktx_ini.h>
#include <dialogs/buses.h>

#include <vtest/file_size_limit.h>

#include <filesystem>

namespace {

// Positions of the bus-type combo: the offered types in ascending order.
constexpr int kPhoneBus = 0;  // type 1
// The offered types are 1, 3, 5 and 6, so type 6 stands at position 3. A change to that list
// shifts these positions.
constexpr int kBusBox = 3;    // type 6

// Helpers that drive the bus dialog the way a user would. The ktx.ini in the test station carries
// the state from one run to the next.
class BusesTest : public DialogTest {
 protected:
  // Runs the dialog with a script and returns its result.
  int Run(const std::function<void(vtest::DialogDriver&)>& script) {
    // A new dialog for each run, so a second run sees only what the first one saved.
    C_DlgBuses dlg(nullptr, module_);
    ui_.on_dialog(script);
    return dlg.Execute();
  }
  static std::vector<std::string> Lines(vtest::DialogDriver& d) {
    std::vector<std::string> lines;
    for (int i = 0; i < d.count(IDC_BUS_LIST); ++i) lines.push_back(d.item_text(IDC_BUS_LIST, i));
    return lines;
  }
  // Takes a port number counted from 1, but positions in the lists for type and unit. The type is
  // chosen before the unit because it decides which units are listed; a negative unit chooses
  // none.
  static void Add(vtest::DialogDriver& d, int port, int type, int unit) {
    d.choose(IDC_BUS_PORT, port - 1);
    d.choose(IDC_BUS_TYPE, type);
    if (unit >= 0) d.choose(IDC_BUS_UNIT, unit);
    d.click(IDC_BUS_ADD);
  }
};

TEST_F(BusesTest, OffersNeitherTheEmptyTypeNorTheUnofferedOnes) {
  EXPECT_EQ(C_DlgBuses::OfferedTypes(), (std::vector<int>{1, 3, 5, 6}));
  // The order matters to the other tests: for the bus box, position 0 is unit 31, 1 is unit 30 and
  // 2 is unit 4.
  EXPECT_EQ(C_DlgBuses::UnitsOf(6), (std::vector<BYTE>{31, 30, 4}));
  EXPECT_TRUE(C_DlgBuses::UnitsOf(3).empty());
}

// Saving without any lines removes both table sections entirely and keeps the unrelated one.
TEST_F(BusesTest, AnEmptyTableSavesEmptySections) {
  station_.write("ktx.ini", "[PORTS]\r\n[PRIORITY]\r\n[Other]\r\nKey=1\r\n");
  EXPECT_EQ(Run([](vtest::DialogDriver& d) {
              EXPECT_EQ(d.count(IDC_BUS_LIST), 0);
              // Nothing has been chosen yet, so there is no complete line to add.
              EXPECT_FALSE(d.enabled(IDC_BUS_ADD));
              EXPECT_FALSE(d.enabled(IDC_BUS_REMOVE));
              d.click(IDOK);
            }),
            IDOK);
  EXPECT_EQ(Ini("ktx.ini"), "[Other]\r\nKey=1\r\n");
}

TEST_F(BusesTest, AddRemoveAndSaveRoundTrip) {
  EXPECT_EQ(Run([&](vtest::DialogDriver& d) {
              Add(d, 1, kBusBox, 0);   // unit 31
              Add(d, 1, kBusBox, 1);   // unit 30
              d.choose(IDC_BUS_PORT, 1);
              d.choose(IDC_BUS_TYPE, 2);  // type 5 needs a unit first
              EXPECT_FALSE(d.enabled(IDC_BUS_ADD));
              EXPECT_EQ(d.count(IDC_BUS_LIST), 2);
              // Queued before the Add that causes it, because the error dialog runs inside that
              // click.
              ui_.on_dialog([](vtest::DialogDriver& e) {
                EXPECT_EQ(e.caption(), "Vardo Error");
                e.click(IDOK);
              });
              // COM1 already carries a bus box, and a port can have only one bus type. Two units
              // of the same type on it, as above, are fine.
              Add(d, 1, kPhoneBus, 0);  // another bus on COM1: refused
              // Position 1 is type 3. It has no units, so the line can be added without one and
              // shows as Standard.
              Add(d, 3, 1, -1);         // type 3 has no units
              Add(d, 4, kPhoneBus, 0);
              EXPECT_EQ(Lines(d), (std::vector<std::string>{"COM1\tBus box\tUnit 31", "COM1\tBus box\tUnit 30",
                                                            "COM3\tY bus (UU)\tStandard", "COM4\tPhone bus\tUnit 31"}));
              EXPECT_TRUE(d.enabled(IDC_BUS_REMOVE));
              Shot(d, "buses_2005");
              d.choose(IDC_BUS_LIST, 1);
              d.click(IDC_BUS_REMOVE);
              // The selection stays at the same index, which now holds the line that followed the
              // removed one.
              EXPECT_EQ(d.selection(IDC_BUS_LIST), 1);
              d.click(IDOK);
            }),
            IDOK);
  // Each queued script has run, so the refusal did appear.
  EXPECT_EQ(ui_.pending(), 0u);
  C_KtxIni ktx;
  char entry[32];
  // Each entry is type, port, unit. The removed line leaves no gap: the later lines move up a
  // slot, and the fourth slot reads as empty. Type 3, which has no units, is stored with a 1 in
  // the unit place.
  const char* expected[] = {"6,1,31", "3,3,1", "1,4,31", ""};
  for (int slot = 0; slot < 4; ++slot) {
    ktx.ReadPriorityEntry(slot, entry, sizeof entry);
    EXPECT_STREQ(entry, expected[slot]) << slot;
  }
  EXPECT_EQ(ktx.ReadPortBus(1), 6);
  EXPECT_EQ(ktx.ReadPortBus(3), 3);
  EXPECT_EQ(ktx.ReadPortBus(4), 1);

  // Read back as saved; the bus type of the port is selected.
  Run([&](vtest::DialogDriver& d) {
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"COM1\tBus box\tUnit 31", "COM3\tY bus (UU)\tStandard",
                                                  "COM4\tPhone bus\tUnit 31"}));
    EXPECT_EQ(d.selection(IDC_BUS_TYPE), kBusBox);
    d.click(IDCANCEL);
  });
}

// Slot 1 names type 5 on port 2, but [PORTS] gives that port type 1, so the slot is dropped and
// loading goes on. Slot 3 has type 0 and ends the loading, so slot 4 never appears although it
// agrees with its port.
TEST_F(BusesTest, LoadDropsDisagreeingSlotsAndStopsAtAnEmptyType) {
  station_.write("ktx.ini",
                 "[PORTS]\r\n1=6\r\n2=1\r\n[PRIORITY]\r\n0=6,1,31\r\n1=5,2,31\r\n2=1,2,31\r\n3=0,1,1\r\n4=6,1,30\r\n");
  Run([&](vtest::DialogDriver& d) {
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"COM1\tBus box\tUnit 31", "COM2\tPhone bus\tUnit 31"}));
    d.click(IDCANCEL);
  });
  EXPECT_NE(Ini("ktx.ini").find("4=6,1,30"), std::string::npos) << "Cancel leaves ktx.ini untouched";
}

// The unit list shows the units of the bus type shown, whatever brought the
// type there: the dialog opening, an Add or a Remove; none is chosen.
TEST_F(BusesTest, TheUnitListHoldsTheUnitsOfTheTypeShown) {
  const std::vector<std::string> bus_box_units = {"Unit 31", "Unit 30", "Unit 4"};
  station_.write("ktx.ini", "[PORTS]\r\n1=6\r\n[PRIORITY]\r\n0=6,1,31\r\n1=6,1,30\r\n");
  Run([&](vtest::DialogDriver& d) {
    struct Step {
      const char* name;
      std::function<void()> act;
    };
    // The steps build on one another: two lines at the opening, a third with unit 4 after the Add,
    // and units 30 and 4 left after the Remove.
    const Step steps[] = {
        {"opened", [] {}},
        {"added", [&] { Add(d, 1, kBusBox, 2); }},
        {"removed", [&] {
           d.choose(IDC_BUS_LIST, 0);
           d.click(IDC_BUS_REMOVE);
         }},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      s.act();
      EXPECT_EQ(d.selection(IDC_BUS_TYPE), kBusBox);
      EXPECT_EQ(d.shown_items(IDC_BUS_UNIT), bus_box_units);
      EXPECT_EQ(d.selection(IDC_BUS_UNIT), -1);
      EXPECT_FALSE(d.enabled(IDC_BUS_ADD));
    }
    // A unit chosen straight away adds the line.
    d.choose(IDC_BUS_UNIT, 0);
    d.click(IDC_BUS_ADD);
    // New lines go to the end, so unit 31, removed from the top before, comes back last.
    EXPECT_EQ(Lines(d), (std::vector<std::string>{"COM1\tBus box\tUnit 30", "COM1\tBus box\tUnit 4",
                                                  "COM1\tBus box\tUnit 31"}));
    d.click(IDCANCEL);
  });
}

TEST_F(BusesTest, RemovingTheLastLineSelectsTheNewLast) {
  station_.write("ktx.ini", "[PORTS]\r\n1=6\r\n[PRIORITY]\r\n0=6,1,31\r\n1=6,1,30\r\n2=6,1,4\r\n");
  Run([&](vtest::DialogDriver& d) {
    d.choose(IDC_BUS_LIST, 2);
    d.click(IDC_BUS_REMOVE);
    EXPECT_EQ(d.count(IDC_BUS_LIST), 2);
    // Index 2 no longer exists, so the selection falls back to the new last line. The two clicks
    // that follow rely on this, as they choose no line themselves.
    EXPECT_EQ(d.selection(IDC_BUS_LIST), 1);
    d.click(IDC_BUS_REMOVE);
    d.click(IDC_BUS_REMOVE);
    EXPECT_EQ(d.count(IDC_BUS_LIST), 0);
    EXPECT_FALSE(d.enabled(IDC_BUS_REMOVE));
    d.click(IDCANCEL);
  });
}

TEST_F(BusesTest, AtMostTenSlots) {
  std::string ini = "[PORTS]\r\n1=6\r\n[PRIORITY]\r\n";
  // Ten equal entries are enough: loading does not merge duplicates, so they fill all the slots.
  for (int slot = 0; slot < 10; ++slot) ini += std::to_string(slot) + "=6,1,31\r\n";
  station_.write("ktx.ini", ini);
  std::string refusal;
  Run([&](vtest::DialogDriver& d) {
    EXPECT_EQ(d.count(IDC_BUS_LIST), 10);
    ui_.on_dialog([&](vtest::DialogDriver& e) {
      refusal = e.text(IDC_MESSAGE_TEXT);
      e.click(IDOK);
    });
    // The type agrees with the port's bus, so the full table is the reason for this refusal, as
    // the message text confirms below.
    Add(d, 1, kBusBox, 1);
    EXPECT_EQ(d.count(IDC_BUS_LIST), 10);
    d.click(IDCANCEL);
  });
  EXPECT_EQ(refusal, ModuleString(module_, IDS_BUS_TABLE_FULL));
}

TEST_F(BusesTest, AFailedSaveKeepsTheDialogOpen) {
  // A directory with the file's name makes the save fail on any account, even one with full
  // rights.
  std::filesystem::create_directories(station_.dir().path() + "/ktx.ini");  // no file can be written there
  bool open_after_ok = false;
  std::string error;
  EXPECT_EQ(Run([&](vtest::DialogDriver& d) {
              Add(d, 1, kBusBox, 0);
              ui_.on_dialog([&](vtest::DialogDriver& e) {
                error = e.text(IDC_MESSAGE_TEXT);
                e.click(IDOK);
              });
              d.click(IDOK);
              // Read between OK and Cancel, the only time at which a dialog that wrongly closed
              // would show.
              open_after_ok = IsWindowVisible(d.handle()) != 0;
              d.click(IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_TRUE(open_after_ok);
  EXPECT_EQ(error, ModuleString(module_, IDS_BUS_SAVE_FAILED));
}

// A table that cannot be written whole (the disk fills part-way) leaves the
// old ktx.ini byte for byte and no temporary beside it.
TEST_F(BusesTest, AFullDiskKeepsTheOldTable) {
  const std::string old = "[PORTS]\r\n3=1\r\n[PRIORITY]\r\n0=1,3,29\r\nProductFound=0\r\n[Other]\r\nKey=1\r\n";
  station_.write("ktx.ini", old);
  // The names in the directory are compared after the failed save, which would reveal a temporary
  // file left behind.
  const std::vector<std::string> before = station_.dir().names();
  std::string error;
  EXPECT_EQ(Run([&](vtest::DialogDriver& d) {
              ASSERT_EQ(d.count(IDC_BUS_LIST), 1);
              Add(d, 1, kBusBox, 0);
              Add(d, 2, kBusBox, 1);
              ui_.on_dialog([&](vtest::DialogDriver& e) {
                error = e.text(IDC_MESSAGE_TEXT);
                e.click(IDOK);
              });
              {
                // The new table is longer than the old: a table written a key
                // at a time would clear the old one and stop on the way.
                FileSizeLimit full_disk(old.size());
                d.click(IDOK);
              }
              d.click(IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(error, ModuleString(module_, IDS_BUS_SAVE_FAILED));
  EXPECT_EQ(Ini("ktx.ini"), old);
  EXPECT_EQ(station_.dir().names(), before);
  // Without the limit the same table goes in whole.
  EXPECT_EQ(Run([&](vtest::DialogDriver& d) {
              Add(d, 1, kBusBox, 0);
              Add(d, 2, kBusBox, 1);
              d.click(IDOK);
            }),
            IDOK);
  // Both table sections are replaced as a whole, which drops the ProductFound key, and now stand
  // after the untouched [Other]. The ports follow the order of the slots: 3, 1, 2.
  EXPECT_EQ(Ini("ktx.ini"), "[Other]\r\nKey=1\r\n\r\n[PRIORITY]\r\n0=1,3,29\r\n1=6,1,31\r\n2=6,2,30\r\n"
                            "\r\n[PORTS]\r\n3=1\r\n1=6\r\n2=6\r\n");
}

}  // namespace
