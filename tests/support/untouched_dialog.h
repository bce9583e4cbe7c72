// A phone dialog opened and left as it opened: OK must not be offered, and
// pressing it (as Enter does) must send the phone nothing that Cancel would
// not send. The dialog is opened twice, closed once by Cancel and once by
// OK, and the requests the phone received from the moment each was shown
// are compared.
#pragma once

#include <sim/message.h>

#include <gtest/gtest.h>
#include <plat/window.h>
#include <plat/winuser.h>
#include <vtest/ui.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace station_setup {

struct UntouchedDialog {
  const char* name;
  UINT command;
  std::vector<int> answers;  // the boxes before the dialog (a read prompt)
  bool ok_offered = false;   // OK is offered at the start by design (it writes only edited fields)
};
inline void PrintTo(const UntouchedDialog& r, std::ostream* o) { *o << r.name; }

// `requests` gives every request the phone received so far, in order.
inline void expect_ok_sends_what_cancel_sends(vtest::Ui& ui, HWND frame, const UntouchedDialog& row,
                                              const std::function<const std::vector<sim::Message>&()>& requests) {
  auto key = [](const sim::Message& m) { return std::tuple(m.type, m.extra_1, m.extra_2, m.data); };
  std::vector<std::tuple<BYTE, BYTE, BYTE, std::vector<BYTE>>> sent[2];
  for (int closing : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(closing == IDOK ? "closed by OK" : "closed by Cancel");
    for (int a : row.answers) ui.answer_box(a);
    const std::size_t boxes = ui.boxes().size();
    std::size_t mark = 0;
    bool offered = true, still_open = false;
    ui.on_dialog([&](vtest::DialogDriver& d) {
      mark = requests().size();
      offered = d.enabled(IDOK);
      SendMessage(d.handle(), WM_COMMAND, closing, 0);
      if (closing == IDOK && IsWindowVisible(d.handle()) && d.enabled(IDOK)) {
        still_open = true;
        d.click(IDCANCEL);
      }
    });
    ASSERT_TRUE(vtest::choose_menu(frame, row.command));
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(offered, row.ok_offered) << "OK offered before any edit";
    EXPECT_FALSE(still_open) << "OK did not close";
    for (std::size_t i = boxes + row.answers.size(); i < ui.boxes().size(); ++i) ADD_FAILURE() << ui.boxes()[i].text;
    for (std::size_t i = mark; i < requests().size(); ++i) sent[closing == IDOK].push_back(key(requests()[i]));
  }
  EXPECT_FALSE(requests().empty()) << "the requests are not seen";
  EXPECT_EQ(sent[1], sent[0]) << "OK sent the phone more than Cancel";
}

}  // namespace station_setup
