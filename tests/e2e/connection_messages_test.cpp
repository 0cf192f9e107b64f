// A connection that fails says why: after the database error line come the
// driver's own messages, each on a line of its own beginning with "*****",
// and for an unknown data source the name looked for and whether ODBCINI is
// set. No password appears in any of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The lines between the first line that begins with `errorLine` and the
// line "Database connection to ... failed".
std::vector<std::string> linesAfter(const std::string& out, const std::string& errorLine) {
  std::vector<std::string> found;
  bool inside = false;
  for (const std::string& l : lines(out)) {
    if (!inside) {
      inside = l.rfind(errorLine, 0) == 0;
      continue;
    }
    if (l.rfind("Database connection to ", 0) == 0) break;
    found.push_back(l);
  }
  return found;
}

// Each program with the arguments that make it connect to `dsn` as `user`
// with `password`, and the word its error line uses before the state.
struct Attempt {
  const char* program;
  std::vector<std::string> args;
  const char* stateWord;
};

std::vector<Attempt> attempts(Repository& r, const std::string& dsn, const std::string& password) {
  r.writeFile("in.xsd",
              "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
              "<xsd:element name=\"order\" type=\"xsd:string\"/>\n</xsd:schema>\n");
  r.writeFile("in.dtd", "<!ELEMENT note (#PCDATA)>\n");
  r.writeFile("xsd.params", "KEL_DB=" + dsn + "\nMESSAGESET=DEMO\nROOTELEMENT=order\n[FILELIST]\nin.xsd\n");
  r.writeFile("dtd.params", "KEL_DB=" + dsn + "\nMESSAGESET=DEMO\nROOTELEMENT=note\n[FILELIST]\nin.dtd\n");
  return {
      {"xsdload", {"xsd.params", r.user(), password}, "SQLSTATE"},
      {"dtdload", {"dtd.params", r.user(), password}, "SQLSTATE"},
      {"setshow", {dsn, r.user(), password, r.schema()}, "SQLSTATUS"},
      {"setpurge", {"DEMO", dsn, r.user(), password, r.schema()}, "SQLSTATUS"},
      {"setcreate", {"NEWSET", dsn, r.user(), password, r.schema()}, "SQLSTATUS"},
  };
}

class UnknownDataSourceTest : public SqliteTest {};

TEST_F(UnknownDataSourceTest, DriverMessageAndHintFollowTheErrorLine) {
  const std::string password = "Pw-never-shown-1";
  for (const Attempt& a : attempts(repo(), "NO_SUCH_DSN", password)) {
    SCOPED_TRACE(a.program);
    const RunResult r = run(a.program, a.args);
    EXPECT_EQ(r.status, -1) << r.out;
    const std::string errorLine =
        std::string("*****Database error -1 during SQLConnect in routine connectToKEL ") + a.stateWord + " IM002";
    EXPECT_TRUE(hasLine(r.out, errorLine)) << r.out;
    EXPECT_EQ(linesAfter(r.out, errorLine),
              (std::vector<std::string>{
                  "***** [unixODBC][Driver Manager]Data source name not found and no default driver specified",
                  // The harness always points ODBCINI at the test's own file.
                  "***** Data source NO_SUCH_DSN was not found in the file ODBCINI names nor in the system's "
                  "odbc.ini"}))
        << r.out;
    EXPECT_TRUE(hasLine(r.out, "Database connection to NO_SUCH_DSN failed")) << r.out;
    EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
  }
}

class RefusedLoginTest : public E2eTest {};

TEST_P(RefusedLoginTest, ServersRefusalFollowsTheErrorLine) {
  const std::string password = "Wrong-pw-never-shown-2";
  const std::string state = backend() == Backend::Postgres ? "08001" : "28000";
  const std::string refusal =
      backend() == Backend::Postgres ? "password authentication failed for user" : "Access denied for user";
  for (const Attempt& a : attempts(repo(), repo().dsn(), password)) {
    SCOPED_TRACE(a.program);
    const RunResult r = run(a.program, a.args);
    EXPECT_EQ(r.status, -1) << r.out;
    const std::string errorLine =
        std::string("*****Database error -1 during SQLConnect in routine connectToKEL ") + a.stateWord + " " + state;
    EXPECT_TRUE(hasLine(r.out, errorLine)) << r.out;
    const std::vector<std::string> after = linesAfter(r.out, errorLine);
    ASSERT_FALSE(after.empty()) << r.out;
    bool named = false;
    // A server message over several lines still gives "*****" lines only.
    for (const std::string& l : after) {
      EXPECT_EQ(l.rfind("***** ", 0), 0u) << l;
      named = named || l.find(refusal) != std::string::npos;
    }
    EXPECT_TRUE(named) << r.out;
    EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("was not found"), std::string::npos) << r.out;
  }
}

MR_E2E_SERVER_BACKENDS(RefusedLoginTest);

}  // namespace
}  // namespace e2e
