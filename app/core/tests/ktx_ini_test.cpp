// ktx.ini: the buses on the ports and the order the station tries them.
#include <app/ktx_ini.h>

#include <plat/profile.h>

#include <gtest/gtest.h>
#include <vtest/env.h>

#include <string>
#include <vector>

namespace {

TEST(KtxIni, PriorityEntries) {
  vtest::Station station;
  // Slot 1 has no unit and reads it as 0, but slot 2 has no port either and the whole entry reads
  // as zeros. Blanks around numbers and text after them are skipped, so slot 3 gives 5, 3, 7. Slot
  // 4 keeps the low byte of each number: 300 - 256 = 44 and 257 - 256 = 1.
  station.write("ktx.ini", "[PRIORITY]\n0=6,2,31\n1=6,2\n2=6\n3= 5 , 3 ,7x\n4=1,300,257\n");
  struct Row {
    int slot, bus, port, unit;
  };
  const std::vector<Row> rows = {{0, 6, 2, 31}, {1, 6, 2, 0}, {2, 0, 0, 0}, {3, 5, 3, 7}, {4, 1, 44, 1}, {9, 0, 0, 0}};
  C_KtxIni ktx;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    EXPECT_EQ(ktx.GetPriorityBus(row.slot), row.bus);
    EXPECT_EQ(ktx.GetPriorityPort(row.slot), row.port);
    EXPECT_EQ(ktx.GetPriorityUnit(row.slot), row.unit);
  }
  char entry[30];
  ktx.ReadPriorityEntry(9, entry, sizeof entry);
  EXPECT_STREQ(entry, "");
}

TEST(KtxIni, NewConfigurationReplacesTheOld) {
  vtest::Station station;
  station.write("ktx.ini", "[PORTS]\n3=1\n[PRIORITY]\n0=1,3,29\n1=1,3,29\nProductFound=0\n");
  C_KtxIni ktx;
  EXPECT_EQ(ktx.ReadPortBus(3), 1);
  {
    // ClearAll changes only the document, and the file follows at the commit. The block ends this
    // document before another is opened on the same file.
    plat::ProfileDocument doc(C_KtxIni::kFile);
    ASSERT_TRUE(ktx.ClearAll(doc));
    ASSERT_TRUE(doc.commit());
  }
  EXPECT_EQ(ktx.ReadPortBus(3), 0);
  EXPECT_EQ(ktx.GetPriorityBus(1), 0);
  // ProductFound lies in the same section as the slots, so clearing takes it too, and -1 stands
  // for no key.
  EXPECT_EQ(ktx.ReadProductFound(), -1);
  plat::ProfileDocument doc(C_KtxIni::kFile);
  ASSERT_TRUE(ktx.WritePortBus(doc, 0x102, 6));
  // Slot, port and unit are each reduced to their low byte: 0x100 gives slot 0, 0x102 gives port 2
  // and 0x11F gives unit 31, hence the line "0=6,2,31".
  ASSERT_TRUE(ktx.WritePriorityEntry(doc, 0x100, 6, 0x102, 0x11F));
  EXPECT_EQ(ktx.ReadPortBus(2), 0) << "nothing in the file before the commit";
  ASSERT_TRUE(doc.commit());
  EXPECT_EQ(station.read("ktx.ini"), "[PORTS]\r\n2=6\r\n\r\n[PRIORITY]\r\n0=6,2,31\r\n");
  EXPECT_EQ(ktx.ReadPortBus(2), 6) << "the port's low byte names the key";
  char entry[30];
  ktx.ReadPriorityEntry(0, entry, sizeof entry);
  EXPECT_STREQ(entry, "6,2,31");
}

TEST(KtxIni, ProductFound) {
  vtest::Station station;
  station.write("ktx.ini", "[PRIORITY]\n0=6,1,31\n");
  C_KtxIni ktx;
  EXPECT_EQ(ktx.ReadProductFound(), -1);
  ASSERT_TRUE(ktx.WriteProductFound(2));
  EXPECT_EQ(ktx.ReadProductFound(), 2);
  // Writing -1 removes the key instead of storing the number, which the search of the raw file
  // below confirms.
  ASSERT_TRUE(ktx.WriteProductFound(-1));
  EXPECT_EQ(ktx.ReadProductFound(), -1);
  EXPECT_EQ(station.read("ktx.ini").find("ProductFound"), std::string::npos);
  EXPECT_EQ(ktx.GetPriorityBus(0), 6) << "the slots stay";
}

}  // namespace
