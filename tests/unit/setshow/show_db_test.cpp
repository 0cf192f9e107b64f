// setshow's reporter and connection against the driver manager itself.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "show_run.h"
#include "captured_console.h"

namespace {

// Checks setshow's error reporter and a run that fails to connect, both without a repository. The
// reporter treats the end of data, code 100, as an error like others, so a caller that expects the
// end of a result must not pass that code on. With a null handle there is no SQLSTATE to read, and
// the line is printed with an empty one.
TEST(ShowReporter, NoDataIsAnErrorTooAndSetsTheSwitch) {
  console::CapturedConsole cap(false);
  show::ShowRun run(cap.console());
  show::reportStmtError(run, SQL_NULL_HANDLE, SQL_SUCCESS, "SQLFetch", "main");
  EXPECT_EQ(run.errSw, 0);
  show::reportStmtError(run, SQL_NULL_HANDLE, SQL_NO_DATA, "SQLFetch2", "getAllMessages");
  EXPECT_EQ(cap.text(),
            "***** Unable to retrieve SQLSTATE\n"
            "*****Database error 100 during SQLFetch2 in routine getAllMessages SQLSTATUS \n");
  EXPECT_EQ(run.errSw, 1);
}

TEST(ShowRun, UnknownDataSourceEndsWithTheConnectCode) {
  console::CapturedConsole cap(false);
  show::ShowRun run(cap.console());
  const char* argv[] = {"setshow", "mr_no_such_dsn", "someone", "s3cret-pw"};
  EXPECT_EQ(show::runSetshow(run, 4, argv), SQL_ERROR);
  const std::string out = cap.text();
  // The hint's wording depends on whether ODBCINI is set where the test runs.
  EXPECT_TRUE(std::regex_match(out, std::regex(R"(TAVU Message Set list utility V1\.1
Connecting to database mr_no_such_dsn using someone pw \*{8}
\*{5}Database error -1 during SQLConnect in routine connectToKEL SQLSTATUS IM002
\*{5} \[unixODBC\]\[Driver Manager\]Data source name not found and no default driver specified
\*{5} Data source mr_no_such_dsn was not found[^\n]*
Database connection to mr_no_such_dsn failed
Unable to connect to KEL database mr_no_such_dsn - exiting program
)")))
      << out;
}

}  // namespace
