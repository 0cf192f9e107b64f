#include "captured_console.h"
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Console, CapturesFormattedMessages) {
  console::CapturedConsole cap;
  cap.console().print("a %d %s\n", 1, "b");
  cap.console().print("c\n");
  EXPECT_EQ(cap.text(), "a 1 b\nc\n");
}

// Messages held for rows not yet sent, taken back when the rows fail, and a
// repeated section left out as far as it was shown: the repeat whose
// messages match shows only what is new; one that differs, or ends sooner,
// is shown whole after a line that says so.
TEST(Console, HeldMessagesAreTakenBackAndARepeatShowsOnlyWhatIsNew) {
  const std::string differ =
      "***** The import was run again after a database error, and its messages differ from those above; "
      "they follow whole\n";
  struct Case {
    const char* name;
    std::vector<std::string> repeat;  // what the repeated section prints
    std::string expected;             // everything shown
  };
  const Case cases[] = {
      {"same, then new", {"a\n", "b\n", "error\n"}, "a\nb\nerror\n"},
      {"printed in other pieces", {"a\nb", "\nerr", "or\n"}, "a\nb\nerror\n"},
      {"differs", {"a\n", "c\n", "error\n"}, "a\nb\n" + differ + "a\nc\nerror\n"},
      {"ends sooner", {"a\n"}, "a\nb\n" + differ + "a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::CapturedConsole cap;
    console::Console& con = cap.console();
    con.print("before\n");
    con.startSection();
    con.print("a\n");
    con.hold();
    con.print("b\n");
    con.release();
    con.hold();
    con.print("taken back\n");
    con.takeBack();
    con.print("muted\n");
    con.repeatSection();
    for (const std::string& piece : c.repeat) con.print("%s", piece.c_str());
    con.finishRepeat();
    con.print("after\n");
    EXPECT_EQ(cap.text(), "before\n" + c.expected + "after\n");
  }
}

TEST(Console, RepeatSectionWithoutLeavingOutShowsEverything) {
  console::CapturedConsole cap;
  console::Console& con = cap.console();
  con.startSection();
  con.print("a\n");
  con.hold();
  con.print("held\n");
  con.takeBack();
  con.print("muted\n");
  con.repeatSection(false);
  con.print("rollback error\n");
  EXPECT_EQ(cap.text(), "a\nrollback error\n");
}

// Messages before a mark are written while the rest stay held, however
// often the held buffer is cut.
TEST(Console, ReleaseToWritesWhatCameBeforeTheMark) {
  console::CapturedConsole cap;
  console::Console& con = cap.console();
  con.startSection();
  con.hold();
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    con.print("row %d\n", i);
    expected += "row " + std::to_string(i) + "\n";
    const std::uint64_t mark = con.holdMark();
    con.print("later %d\n", i);
    con.releaseTo(mark);
    EXPECT_EQ(cap.text(), expected);
    con.releaseTo(con.holdMark());
    expected += "later " + std::to_string(i) + "\n";
  }
  con.print("taken back\n");
  con.takeBack();
  con.repeatSection(false);
  con.print("end\n");
  EXPECT_EQ(cap.text(), expected + "end\n");
}
