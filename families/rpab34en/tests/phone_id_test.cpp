// The identity text: each item's own text or, where it failed, its own
// status text.
#include "phone_id_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Fills an identity object with twelve texts and statuses, turns it into one string through two
// callbacks, for the label and for the status wording, and checks its beginning, end and line
// count. The object is also changed on the way: its own status ends as that of the last item, so
// 301 on the second item leaves 0.
struct Row {
  const char* name;
  WORD status[rpab34en::kPhoneIdItems];
  const char* first_lines;  // the text's first two lines
  const char* last_line;
  WORD last_status;         // left in the object
};

TEST(PhoneIdText, EachItemShowsItsTextOrItsOwnStatus) {
  const Row rows[] = {
      {"every item read", {}, "L0: MCU 1\r\nL1: DSP 2\r\n", "L11: DSP 12\r\n", 0},
      {"second item not supported", {0, 301}, "L0: MCU 1\r\nL1: <status 301>\r\n", "L11: DSP 12\r\n", 0},
      {"last item failed", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 102}, "L0: MCU 1\r\nL1: DSP 2\r\n", "L11: <status 102>\r\n", 102},
  };
  for (const Row& row : rows) {
    C_RQPCIVIEWPHONEID items;
    for (int i = 0; i < rpab34en::kPhoneIdItems; ++i) {
      // Failing items get a text as well, so the test shows that the status wording replaces it.
      std::snprintf(items.m_aszText[i], sizeof items.m_aszText[i], "%s %d", i == 0 ? "MCU" : "DSP", i + 1);
      items.m_anStatus[i] = row.status[i];
    }
    const std::string text = rpab34en::phone_id_text(
        items, [](int i) { return "L" + std::to_string(i) + ": "; },
        [](C_COREPCISTATUS& s) { return "<status " + std::to_string(s.GETSTATUS()) + ">"; });
    EXPECT_EQ(text.rfind(row.first_lines, 0), 0u) << row.name << "\n" << text;
    const std::string last = row.last_line;
    // Guards the subtraction below, which would wrap around on a shorter text.
    ASSERT_GE(text.size(), last.size()) << row.name;
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << row.name;
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 12u) << row.name;
    EXPECT_EQ(items.GETSTATUS(), row.last_status) << row.name;
  }
}

}  // namespace
