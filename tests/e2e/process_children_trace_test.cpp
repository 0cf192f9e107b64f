// dtdload's trace: every element that reaches its members step says so with
// its "Finished processing" line, also when an error was met below it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

class ProcessChildrenTraceTest : public E2eTest {};

TEST_P(ProcessChildrenTraceTest, FinishedLineShowsTheErrorSwitch) {
  // Expected lines run from the inside out, because an element prints its line only after the
  // elements below it. In the first case m (var 1) comes before r (var 0), while a, which is EMPTY
  // and has no attributes, prints none.
  const struct {
    const char* note;
    const char* dtd;
    std::vector<const char*> finished;  // in the order printed
  } cases[] = {
      {"no error", "<!ELEMENT r (m)> <!ELEMENT m (a)> <!ATTLIST m x CDATA #IMPLIED> <!ELEMENT a EMPTY>",
       {"<== ProcessChildren: Finished processing var 1 m errSw 0",
        "<== ProcessChildren: Finished processing var 0 r errSw 0"}},
      {"undeclared child of the root", "<!ELEMENT r (a, missing)> <!ELEMENT a EMPTY>",
       {"<== ProcessChildren: Finished processing var 0 r errSw 1"}},
      {"undeclared child two levels down", "<!ELEMENT r (m)> <!ELEMENT m (a, missing)> <!ELEMENT a EMPTY>",
       {"<== ProcessChildren: Finished processing var 1 m errSw 1",
        "<== ProcessChildren: Finished processing var 0 r errSw 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    repo().writeFile("main.dtd", c.dtd);
    repo().writeParams("run.parms", "ROOTELEMENT=r\n[FILELIST]\nmain.dtd\n");
    // With -r nothing is written, so each case can import root r into the same repository without
    // meeting the message of the case before.
    const RunResult r = run("dtdload", {"run.parms", "-t", "-r"});
    std::vector<std::string> finished;
    for (const std::string& line : lines(r.out)) {
      if (line.rfind("<== ProcessChildren: Finished", 0) == 0) finished.push_back(line);
    }
    EXPECT_EQ(finished, std::vector<std::string>(c.finished.begin(), c.finished.end())) << r.out;
    // The last expected line is the root's and its final character is the switch, so "errSw 1"
    // goes with status 120 and "errSw 0" with 0.
    const bool error = std::string(c.finished.back()).back() == '1';
    EXPECT_EQ(r.status, error ? 120 : 0) << r.out;
  }
}

MR_E2E_BOTH_BACKENDS(ProcessChildrenTraceTest);

}  // namespace
}  // namespace e2e
