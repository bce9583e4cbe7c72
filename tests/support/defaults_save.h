// Set Defaults of a dialog that keeps a group of defaults in VARDO.INI: a
// save that cannot finish leaves the file as it was, not some keys of the
// group new and the rest old, and says so; one that can writes them all.
#pragma once

#include <gtest/gtest.h>
#include <plat/file.h>
#include <plat/profile.h>
#include <vtest/file_size_limit.h>
#include <vtest/ui.h>

#include <cstring>
#include <functional>
#include <vector>

namespace station_setup {

struct DefaultsGroup {
  const char* name;
  UINT command;          // the menu command that opens the dialog
  const char* section;   // in VARDO.INI
  std::vector<const char*> keys;  // some of the keys the group holds
};

// `open` chooses the command; `set_defaults` is the dialog's button.
inline void expect_defaults_saved_whole(vtest::Ui& ui, const DefaultsGroup& row, int set_defaults,
                                        const std::function<void(UINT)>& open) {
  SCOPED_TRACE(row.name);
  WritePrivateProfileString(row.section, nullptr, nullptr, ".\\vardo.ini");
  const auto before = plat::file::read_whole(".\\vardo.ini", 1 << 20);
  ASSERT_TRUE(before);
  const std::size_t mark = ui.boxes().size();
  ui.on_dialog([&](vtest::DialogDriver& d) {
    ui.answer_box(IDOK);  // not saved
    {
      // Room for the section and its first key, not for all of them.
      FileSizeLimit limit(before->size() + std::strlen(row.section) + 20);
      d.click(set_defaults);
    }
    d.click(IDCANCEL);
  });
  open(row.command);
  EXPECT_EQ(plat::file::read_whole(".\\vardo.ini", 1 << 20), before);
  ASSERT_EQ(ui.boxes().size(), mark + 1);
  EXPECT_EQ(ui.boxes().back().text.find("Failed to save some or all data to file."), 0u) << ui.boxes().back().text;

  ui.on_dialog([&](vtest::DialogDriver& d) {
    d.click(set_defaults);
    d.click(IDCANCEL);
  });
  open(row.command);
  EXPECT_EQ(ui.boxes().size(), mark + 1);
  for (const char* key : row.keys)
    EXPECT_NE(GetPrivateProfileInt(row.section, key, -1, ".\\vardo.ini"), UINT(-1)) << key;
}

}  // namespace station_setup
