// dtdload's trace: every element that reaches its members step says so with
// its "Finished processing" line, also when an error was met below it; the
// lines follow the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Runs dtdload with -t on very small DTDs and compares selected trace lines, in the order printed,
// with a fixed list. One test looks at the closing lines and how an error below an element shows
// in them and in the exit status; the other follows the whole walk. Both pick lines by how they
// start, so other trace output may change freely.
class ProcessChildrenTraceTest : public E2eTest {};

TEST_P(ProcessChildrenTraceTest, FinishedLineShowsTheErrorSwitch) {
  // A child finishes before its parent, so m comes before r. The empty element a has no members
  // step and gets no line. An error in m also shows in r, while an error in r alone gives one
  // line.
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
    const RunResult r = run("dtdload", {"run.parms", "-t", "-r"});
    std::vector<std::string> finished;
    for (const std::string& line : lines(r.out)) {
      if (line.rfind("<== ProcessChildren: Finished", 0) == 0) finished.push_back(line);
    }
    EXPECT_EQ(finished, std::vector<std::string>(c.finished.begin(), c.finished.end())) << r.out;
    // The last line is the root's and its final character is the error switch, so the expected
    // status follows from it: 1 means 120, 0 means 0.
    const bool error = std::string(c.finished.back()).back() == '1';
    EXPECT_EQ(r.status, error ? 120 : 0) << r.out;
  }
}

// The order of the walk: an element's attributes before its children, each
// child built below it, a child met below itself given an identifier
// instead, an element built already reused.
TEST_P(ProcessChildrenTraceTest, TraceFollowsTheWalk) {
  repo().writeFile("main.dtd",
                   "<!ELEMENT r (m, b)> <!ELEMENT m (a | m)*> <!ATTLIST m x CDATA #IMPLIED> <!ELEMENT a EMPTY> "
                   "<!ELEMENT b (a)>");
  repo().writeParams("run.parms", "ROOTELEMENT=r\nRECURSIVE=Y\n[FILELIST]\nmain.dtd\n");
  const RunResult r = run("dtdload", {"run.parms", "-t"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> walk;
  for (const std::string& line : lines(r.out)) {
    // No line can start with two of these prefixes, so a line is kept at most once.
    for (const char* prefix : {"==> ProcessChildren", "<== ProcessChildren", "==> findNextAttr", "working on",
                               "element m contains"}) {
      if (line.rfind(prefix, 0) == 0) walk.push_back(line);
    }
  }
  // m has one attribute, so it is searched twice, from -1 and again from 0, while r, a and b are
  // searched once. Inside m the second m is not entered; its member gets id 1004. Under b, a is
  // met again as var 2 and its id 1003 is reused.
  const std::vector<std::string> expected = {
      "==> ProcessChildren: var 0 r errSw 0 depth 0",
      "==> findNextAttr elementName=r, lastItem=-1",
      "working on compound item varnum 1 maxItems 0",
      "==> ProcessChildren: var 1 m errSw 0 depth 1",
      "==> findNextAttr elementName=m, lastItem=-1",
      "==> findNextAttr elementName=m, lastItem=0",
      "working on compound item varnum 2 maxItems 0",
      "==> ProcessChildren: var 2 a errSw 0 depth 2",
      "==> findNextAttr elementName=a, lastItem=-1",
      "element m contains itself, member refers to id 1004",
      "<== ProcessChildren: Finished processing var 1 m errSw 0",
      "working on compound item varnum 3 maxItems 1",
      "==> ProcessChildren: var 3 b errSw 0 depth 1",
      "==> findNextAttr elementName=b, lastItem=-1",
      "working on compound item varnum 2 maxItems 0",
      "==> ProcessChildren: var 2 a errSw 0 depth 2",
      "==> findNextAttr elementName=a, lastItem=-1",
      "<== ProcessChildren: reusing var 2 kelId 1003",
      "<== ProcessChildren: Finished processing var 3 b errSw 0",
      "<== ProcessChildren: Finished processing var 0 r errSw 0",
  };
  EXPECT_EQ(walk, expected) << r.out;
}

MR_E2E_BOTH_BACKENDS(ProcessChildrenTraceTest);

}  // namespace
}  // namespace e2e
