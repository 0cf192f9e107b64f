// The switch rule of all five programs: known letters keep their meaning,
// an unknown switch or "--" argument shows the usage before anything is
// read or connected, --help and --version end 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct Program {
  const char* name;
  std::string banner;  // normalized, with its newline
  std::string usage;   // the first usage line, as a line
  std::vector<std::string> args;  // a complete command line that would change the repository
};

class SwitchesTest : public SqliteTest {
 protected:
  std::vector<Program> programs() {
    repo().writeFile("note.dtd", "<!ELEMENT note (#PCDATA)>\n");
    repo().writeFile("note.xsd",
                     "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                     "<xsd:element name=\"note\" type=\"xsd:string\"/>\n</xsd:schema>\n");
    repo().writeParams("dtd.parms", "ROOTELEMENT=note\n[FILELIST]\nnote.dtd\n");
    repo().writeParams("xsd.parms", "ROOTELEMENT=note\n[FILELIST]\nnote.xsd\n");
    std::vector<std::string> tool = repo().toolArgs();
    auto with = [&tool](std::vector<std::string> head) {
      head.insert(head.end(), tool.begin(), tool.end());
      return head;
    };
    return {
        {"xsdload", "XML schema Import Utility V1.00 for TAVU (<BUILD_DATE>)\n", "xsdload V1.01", {"xsd.parms"}},
        {"dtdload", "DTD Import Utility V1.05 (<BUILD_DATE>)\n", "dtdload V1.05", {"dtd.parms"}},
        {"setcreate", "TAVU Message Set creation utility V1.0\n", "setcreate V1.00", with({"NEWSET"})},
        {"setpurge", "TAVU Message Set removal utility V1.0 ***BETA1*** <BUILD_DATE>\n", "setpurge V1.00",
         with({"DEMO"})},
        {"setshow", "TAVU Message Set list utility V1.1\n", "setshow V1.00", tool},
    };
  }
  // What the programs would change: the sets and the messages.
  Rows state() {
    return query("SELECT (SELECT COUNT(*) FROM " + repo().prefix() + "PROJECT), (SELECT COUNT(*) FROM " +
                 repo().prefix() + "M_MESSAGE)");
  }
};

TEST_F(SwitchesTest, UnknownSwitchesShowTheUsageBeforeAnythingIsRead) {
  enum class Ends { Usage, Help, Version };
  struct Case {
    std::vector<std::string> switches;
    Ends ends;
  };
  const Case cases[] = {
      {{"--dry-run"}, Ends::Usage},
      {{"--verbose"}, Ends::Usage},  // "--" is never a letter switch
      {{"-x"}, Ends::Usage},
      {{"-"}, Ends::Usage},
      {{"-?"}, Ends::Usage},
      {{"--help"}, Ends::Help},
      {{"--version"}, Ends::Version},
      // An unknown switch wins, wherever it stands.
      {{"--help", "-x"}, Ends::Usage},
      {{"--version", "--nope"}, Ends::Usage},
  };
  const Rows before = state();
  for (const Program& p : programs()) {
    for (const Case& c : cases) {
      std::vector<std::string> args = c.switches;
      args.insert(args.end(), p.args.begin(), p.args.end());
      SCOPED_TRACE(std::string(p.name) + " " + c.switches[0] + (c.switches.size() > 1 ? " " + c.switches[1] : ""));
      const RunResult r = run(p.name, args);
      const std::string out = normalized(r.out);
      EXPECT_EQ(r.status, c.ends == Ends::Usage ? 1 : 0) << out;
      EXPECT_EQ(out.rfind(p.banner, 0), 0u) << out;
      if (c.ends == Ends::Version) {
        EXPECT_EQ(out, p.banner);
      } else {
        EXPECT_TRUE(hasLine(out, p.usage)) << out;
        EXPECT_TRUE(hasLine(out, "Command usage is:")) << out;
      }
      // Nothing was read or connected.
      EXPECT_EQ(out.find("Processing parameters file"), std::string::npos) << out;
      EXPECT_EQ(out.find("onnect"), std::string::npos) << out;
    }
  }
  EXPECT_EQ(state(), before);
}

TEST_F(SwitchesTest, KnownLettersKeepTheirMeaningAndOnlyTheImportersHaveAny) {
  const Rows before = state();
  for (const Program& p : programs()) {
    const bool importer = p.name == std::string("xsdload") || p.name == std::string("dtdload");
    std::vector<std::string> args = p.args;
    // Further characters are ignored, case too: -REPORT is -r.
    args.push_back("-REPORT");
    SCOPED_TRACE(p.name);
    const RunResult r = run(p.name, args);
    if (importer) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_TRUE(hasLine(r.out, "***** Report only switch was selected")) << r.out;
    } else {
      // setpurge -r must not purge, setcreate -r must not create.
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_TRUE(hasLine(r.out, p.usage)) << r.out;
    }
  }
  EXPECT_EQ(state(), before);
  // The command lines are complete: without the switch they do their work.
  const RunResult created = run("setcreate", programs()[2].args);
  EXPECT_EQ(created.status, 0) << created.out;
  EXPECT_NE(state(), before);
}

}  // namespace
}  // namespace e2e
