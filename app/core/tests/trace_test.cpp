// The trace: lines split at newlines, an empty line to a newly found window,
// and the window found again when a send fails.
#include <app/trace.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

HWND Handle(std::uintptr_t n) { return reinterpret_cast<HWND>(n); }

// Debug windows that come and go: `open` is the child a lookup finds now
// (nullptr: none), `alive` the ones that still answer.
class TraceTest : public ::testing::Test {
 protected:
  // The two lambdas stand in for the window system: the first is the lookup and counts its calls,
  // the second is the send. The send returns 0 for a handle that is not `alive`, which the trace
  // takes as a dead window, and records only text that arrived.
  void SetUp() override {
    app::trace::set_target({[this] {
                              ++lookups;
                              return open;
                            },
                            [this](HWND w, const char* text) -> LRESULT {
                              if (w != alive) return 0;
                              sent.emplace_back(text);
                              return 1;
                            }});
  }
  // The lambdas hold `this`, so the trace must let go of them before the fixture is destroyed.
  void TearDown() override {
    app::trace::silence();
  }
  void Open(std::uintptr_t n) { open = alive = Handle(n); }
  void Close() { open = alive = nullptr; }

  HWND open = nullptr;
  HWND alive = nullptr;
  int lookups = 0;
  std::vector<std::string> sent;
};

TEST_F(TraceTest, WithoutAWindowNothingIsSent) {
  EXPECT_EQ(DebugTrace("InitMainWindow\n"), -1);
  EXPECT_EQ(DebugTrace("again"), -1);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(lookups, 2) << "one lookup per call";
}

TEST_F(TraceTest, SplitsAtNewlines) {
  Open(7);
  struct Row {
    const char* text;
    std::vector<std::string> lines;
  };
  const std::vector<Row> rows = {
      {"InitMainWindow\n", {"InitMainWindow"}},
      {"a\n\nb", {"a", "", "b"}},
      {"no newline", {"no newline"}},
      {"", {}},
      {"\n", {""}},
      {"x\ny\n", {"x", "y"}},
  };
  // Uses up the empty line that greets a new window, so that the rows see only their own lines.
  ASSERT_EQ(DebugTrace("first"), 5);
  sent.clear();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The result counts the formatted characters, newlines included: "a\n\nb" gives 4 for three
    // lines sent, and "" gives 0 for none.
    EXPECT_EQ(DebugTrace("%s", row.text), static_cast<int>(std::string(row.text).size()));
    EXPECT_EQ(sent, row.lines);
    sent.clear();
  }
}

TEST_F(TraceTest, NewlyFoundWindowGetsAnEmptyLineFirst) {
  Open(7);
  EXPECT_EQ(DebugTrace("WM_COMMAND : %04X ( %u ) %lx\n", 0xE001u, 0xE001u, 0L), 30);
  EXPECT_EQ(sent, (std::vector<std::string>{"", "WM_COMMAND : E001 ( 57345 ) 0"}));
  EXPECT_EQ(lookups, 1);
  DebugTrace("next");
  EXPECT_EQ(lookups, 1) << "the window is kept while it answers";
}

TEST_F(TraceTest, WindowClosedAndOpenedAgain) {
  Open(7);
  DebugTrace("one");
  Close();
  // The send to window 7 fails and the new lookup finds nothing, so the call reports -1.
  EXPECT_EQ(DebugTrace("two"), -1);
  EXPECT_EQ(DebugTrace("three"), -1);
  Open(9);
  sent.clear();
  EXPECT_EQ(DebugTrace("four\nfive"), 9);
  EXPECT_EQ(sent, (std::vector<std::string>{"", "four", "five"}));
}

TEST_F(TraceTest, ReplacedWindowGetsTheFailedLineOnlyAndTheRestIsDropped) {
  Open(7);
  DebugTrace("one");
  Open(9);  // the old window is gone, a new one runs
  sent.clear();
  // "a" fails on window 7, the lookup gives 9 and "a" is sent again there, without an empty line
  // before it. "b" and "c" are lost, yet the result is still the full length, 5.
  EXPECT_EQ(DebugTrace("a\nb\nc"), 5);
  EXPECT_EQ(sent, (std::vector<std::string>{"a"}));
  sent.clear();
  DebugTrace("d");
  EXPECT_EQ(sent, (std::vector<std::string>{"d"})) << "the new window is kept";
}

TEST_F(TraceTest, LongTextIsCut) {
  Open(7);
  const std::string text(400, 'x');
  // 400 characters are cut to 259, and the result is the cut length. The first entry sent is the
  // empty line, so the text is in `sent[1]`.
  EXPECT_EQ(DebugTrace("%s", text.c_str()), 259);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], std::string(259, 'x'));
}

}  // namespace
