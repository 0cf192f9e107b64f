// The run driver's exits before the parameters file is read.
#include "run_driver.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "captured_console.h"
#include "console/console.h"

namespace {

int runWith(dtd::DtdRun& run, std::vector<const char*> args) {
  args.insert(args.begin(), "dtdload");
  return dtd::runDtdload(run, static_cast<int>(args.size()), args.data());
}

TEST(RunDriver, UsageForAMissingOrQuestionedParametersFile) {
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
    EXPECT_EQ(out.rfind(tail), out.size() - tail.size());
  }
}

TEST(RunDriver, SwitchesCountOnlyTheirSecondCharacter) {
  console::CapturedConsole cap;
  dtd::DtdRun run(cap.console());
  EXPECT_EQ(runWith(run, {"-R", "-verbose", "-Trace", "-d", "-o", "-x", "-"}), 1);
  const auto& p = run.rs.parms;
  EXPECT_TRUE(p.reportOnly);
  EXPECT_TRUE(p.verbose);
  EXPECT_TRUE(p.trace);
  EXPECT_TRUE(p.showDtdNames);
  EXPECT_TRUE(p.insertAttrs);
  console::CapturedConsole cap2;
  dtd::DtdRun run2(cap2.console());
  EXPECT_EQ(runWith(run2, {"-o", "-I"}), 1);
  EXPECT_FALSE(run2.rs.parms.insertAttrs);
}

TEST(RunDriver, TablesThatCannotBeMadeEndTheRun) {
  console::CapturedConsole cap;
  dtd::DtdRun run(cap.console());
  run.initialRows = SIZE_MAX;
  EXPECT_EQ(runWith(run, {"run.parms"}), -2);
  EXPECT_NE(cap.text().find(")\nError allocating storage for attributes or entities table\n"), std::string::npos);
}

}  // namespace
