// The run driver's exits before the repository is reached.
#include "run_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "captured_console.h"
#include "console/console.h"
#include "temp_folder.h"

namespace {

// Puts the program name in front so that args start at argv[1]. The list is a copy, so the
// caller's stays as it was, but the pointers are borrowed and their strings must outlive the call.
int runWith(dtd::DtdRun& run, std::vector<const char*> args) {
  args.insert(args.begin(), "dtdload");
  return dtd::runDtdload(run, static_cast<int>(args.size()), args.data());
}

TEST(RunDriver, UsageForAMissingOrQuestionedParametersFile) {
  // No argument, a question mark first or second, switches with no file name, and an empty name
  // all end in the usage text with status 1.
  const std::vector<std::vector<const char*>> cases = {{}, {"?"}, {"x?"}, {"-?"}, {"-r", "-verbose"}, {""}};
  for (const auto& args : cases) {
    console::CapturedConsole cap;
    dtd::DtdRun run(cap.console());
    EXPECT_EQ(runWith(run, args), 1);
    const std::string out = cap.text();
    EXPECT_NE(out.find("\ndtdload V1.05\n\nCommand usage is:\n\n"
                       "  dtdload parameters-file-name {DB_Userid {DB_Password}} {-r} {-v} {-t} {-d}\n\n"
                       "The DB Userid and Password are optional.  They can\n"),
              std::string::npos)
        << out;
    const std::string tail =
        "are primarily for debugging purposes.\n"
        "The -o and -i switches turn INSERTATTRS (insert attributes)\n"
        "on and off.\n";
    // The last match must start exactly one tail length before the end, so nothing may be printed
    // after the usage text.
    EXPECT_EQ(out.rfind(tail), out.size() - tail.size());
  }
}

TEST(RunDriver, SwitchesCountOnlyTheirSecondCharacter) {
  console::CapturedConsole cap;
  dtd::DtdRun run(cap.console());
  // Status 1 comes from the lack of a file name, yet the settings below are already in place:
  // switches are applied before that exit. Neither -x nor a lone dash disturbs the others.
  EXPECT_EQ(runWith(run, {"-R", "-verbose", "-Trace", "-d", "-o", "-x", "-"}), 1);
  const auto& p = run.rs.parms;
  EXPECT_TRUE(p.reportOnly);
  EXPECT_TRUE(p.verbose);
  EXPECT_TRUE(p.trace);
  EXPECT_TRUE(p.showDtdNames);
  EXPECT_TRUE(p.insertAttrs);
  console::CapturedConsole cap2;
  dtd::DtdRun run2(cap2.console());
  // The later switch wins. With -o given first, a false result shows that -I switched the setting
  // off, not that it was never on.
  EXPECT_EQ(runWith(run2, {"-o", "-I"}), 1);
  EXPECT_FALSE(run2.rs.parms.insertAttrs);
}

TEST(RunDriver, TablesThatCannotBeMadeEndTheRun) {
  console::CapturedConsole cap;
  dtd::DtdRun run(cap.console());
  // No allocation can hold SIZE_MAX rows, which forces the failure without using up memory.
  run.initialRows = SIZE_MAX;
  EXPECT_EQ(runWith(run, {"run.parms"}), -2);
  EXPECT_NE(cap.text().find(")\nError allocating storage for attributes or entities table\n"), std::string::npos);
}

// The checks dtdload makes of its parameters before connecting, each in its
// own words, ending with status 200 and the password never shown.
TEST(RunDriver, ParametersRefusedBeforeConnecting) {
  testsupport::TempFolder tmp;
  std::ofstream(tmp.file("a.dtd")) << "<!ELEMENT a (#PCDATA)>\n";
  // 6 + 60 = 66 characters, over the limit of 63. The distinctive start lets the search below find
  // the password even if only its beginning were printed.
  const std::string secret = "S3cret" + std::string(60, 'x');
  struct Case {
    const char* note;
    std::string params;
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {"root name too long for the message name", "ROOTELEMENT=" + std::string(128, 'r') + "\n", {},
       "***** Error - root element name too long to be the message name (128 characters, at most 127)\n"
       "utility is ending\n"},
      {"user too long", "ROOTELEMENT=a\n", {std::string(64, 'u')},
       "***** Error - database user or password on the command line longer than 63 characters\n"
       "utility is ending\n"},
      {"password too long", "ROOTELEMENT=a\n", {"bob", secret},
       "***** Error - database user or password on the command line longer than 63 characters\n"
       "utility is ending\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::string params = tmp.file("run.parms");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // run opens it.
    std::ofstream(params) << "KEL_DB=NONE\n" << c.params << "[FILELIST]\n" << tmp.file("a.dtd") << "\n";
    std::vector<const char*> args = {params.c_str()};
    for (const std::string& a : c.args) args.push_back(a.c_str());
    console::CapturedConsole cap;
    dtd::DtdRun run(cap.console());
    EXPECT_EQ(runWith(run, args), 200);
    const std::string out = cap.text();
    // Without this stop, the subtraction below would wrap on short output and substr would throw.
    ASSERT_GE(out.size(), c.expected.size()) << out;
    EXPECT_EQ(out.substr(out.size() - c.expected.size()), c.expected) << out;
    EXPECT_EQ(out.find("S3cret"), std::string::npos);
  }
}

}  // namespace
