// setpurge's reporter and connection against the driver manager itself.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "purge_run.h"
#include "captured_console.h"

namespace {

// Drives setpurge's error reporter and its whole run as far as a failed connection, so no
// repository is needed. Each test gives a PurgeRun its own captured console, then compares the
// printed text and the error switch or exit status.
TEST(PurgeReporter, SuccessIsSilentAnythingElseIsReported) {
  console::CapturedConsole cap(false);
  purge::PurgeRun run(cap.console());
  purge::reportStmtError(run, SQL_SUCCESS, "SQLFetch", "getKELInfo");
  EXPECT_EQ(cap.text(), "");
  EXPECT_EQ(run.errSw, 0);

  // No handle to read an SQLSTATE from: the line still comes, empty state.
  purge::reportStmtError(run, SQL_SUCCESS_WITH_INFO, "SQLExecDirect", "deleteTableInfo");
  EXPECT_EQ(cap.text(),
            "***** Unable to retrieve SQLSTATE\n"
            "*****Database error 1 during SQLExecDirect in routine deleteTableInfo SQLSTATUS \n");
  EXPECT_EQ(run.errSw, 1);
}

TEST(PurgeRun, UnknownDataSourceEndsWithTheConnectCode) {
  console::CapturedConsole cap(false);
  purge::PurgeRun run(cap.console());
  const char* argv[] = {"setpurge", "DEMO", "mr_no_such_dsn", "someone", "s3cret-pw"};
  const int status = purge::runSetpurge(run, 5, argv);
  // The ODBC return code, -1 here, becomes the exit status unchanged.
  EXPECT_EQ(status, SQL_ERROR);
  const std::string out = cap.text();
  // The hint's wording depends on whether ODBCINI is set where the test runs.
  EXPECT_TRUE(std::regex_match(out.substr(out.find('\n') + 1), std::regex(R"(Connecting to database mr_no_such_dsn using someone pw \*{8}
\*{5}Database error -1 during SQLConnect in routine connectToKEL SQLSTATUS IM002
\*{5} \[unixODBC\]\[Driver Manager\]Data source name not found and no default driver specified
\*{5} Data source mr_no_such_dsn was not found[^\n]*
Database connection to mr_no_such_dsn failed
Unable to connect to KEL database mr_no_such_dsn - exiting program
)")))
      << out;
  // Searches the full output, including the line cut off above.
  EXPECT_EQ(out.find("s3cret"), std::string::npos);
}

TEST(PurgeRun, BannerCarriesTheBuildDate) {
  console::CapturedConsole cap(false);
  purge::PurgeRun run(cap.console());
  const char* argv[] = {"setpurge"};
  // Without arguments the run ends with status 1, but the banner is printed first.
  EXPECT_EQ(purge::runSetpurge(run, 1, argv), 1);
  EXPECT_EQ(cap.text().substr(0, cap.text().find('\n') + 1),
            std::string("TAVU Message Set removal utility V1.0 ***BETA1*** ") + MR_BUILD_DATE + "\n");
}

}  // namespace
