// Two imports into the same message set at once, on each server: the second
// waits at the set's lock for the first, then continues with the identifiers
// after it; both commit and no identifier is used twice.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

const char* const kSchema =
    "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "<xsd:element name=\"order\"><xsd:complexType><xsd:sequence>\n"
    "<xsd:element name=\"qty\" type=\"xsd:int\"/><xsd:element name=\"note\" type=\"xsd:string\"/>\n"
    "</xsd:sequence></xsd:complexType></xsd:element>\n"
    "</xsd:schema>\n";

const char* const kDtd = "<!ELEMENT invoice (amount, payee)>\n<!ELEMENT amount (#PCDATA)>\n<!ELEMENT payee (#PCDATA)>\n";

struct Import {
  std::string program;
  std::string message;
};

// The identifier counter an import started from, from its verbose line.
std::string startingId(const std::string& out) {
  std::smatch m;
  static const std::regex kGathered("KEL info gathered for MessageSet DEMO id 101 NextElementID (\\d+) ");
  return std::regex_search(out, m, kGathered) ? m[1].str() : "";
}

class ConcurrencyTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo().writeFile("in.xsd", kSchema);
    repo().writeFile("in.dtd", kDtd);
    // The message row is one of the last rows of an import: holding the
    // winner there keeps both transactions open at the same time.
    const std::string s = repo().schema();
    if (backend() == Backend::Mariadb) {
      ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".linger AFTER INSERT ON " + s +
                       ".M_MESSAGE FOR EACH ROW SET @slept = SLEEP(1)"));
      return;
    }
    ASSERT_TRUE(exec("CREATE FUNCTION " + s +
                     ".linger() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(1); RETURN NEW; END $$"));
    ASSERT_TRUE(exec("CREATE TRIGGER linger AFTER INSERT ON " + s + ".M_MESSAGE FOR EACH ROW EXECUTE FUNCTION " + s +
                     ".linger()"));
  }

  // Starts both imports together and waits for both.
  std::vector<RunResult> runTogether(const std::vector<Import>& imports) {
    std::vector<Process> started;
    for (std::size_t i = 0; i < imports.size(); ++i) {
      const Import& imp = imports[i];
      const std::string params = "run" + std::to_string(i) + ".params";
      const std::string file = imp.program == "xsdload" ? "in.xsd" : "in.dtd";
      const std::string root = imp.program == "xsdload" ? "order" : "invoice";
      repo().writeParams(params, "ROOTELEMENT=" + root + "\nMESSAGENAME=" + imp.message + "\n[FILELIST]\n" + file + "\n");
      started.push_back(repo().start(imp.program, {params, "-v"}));
    }
    std::vector<RunResult> results;
    for (Process& p : started) results.push_back(repo().wait(p, std::chrono::seconds(60)));
    return results;
  }
};

// The NEXT_ID an import left, from its "updated NEXT_ID" line.
std::string leftId(const std::string& out) {
  std::smatch m;
  static const std::regex kUpdated("updated NEXT_ID entry in PROJECT table to (\\d+)\n");
  return std::regex_search(out, m, kUpdated) ? m[1].str() : "";
}

TEST_P(ConcurrencyTest, TheSecondOfTwoSimultaneousImportsWaitsThenCommits) {
  const std::vector<std::vector<Import>> rounds = {
      {{"xsdload", "FIRST"}, {"xsdload", "SECOND"}},
      {{"xsdload", "THIRD"}, {"dtdload", "FOURTH"}},
  };
  const std::string p = repo().prefix();
  for (const auto& round : rounds) {
    SCOPED_TRACE(round[0].message);
    std::vector<RunResult> r = runTogether(round);
    for (const RunResult& one : r) {
      EXPECT_EQ(one.status, 0) << one.out;
      EXPECT_EQ(one.out.find("*****Database error"), std::string::npos) << one.out;
    }
    // Whichever took the lock first, the other started where it ended.
    const bool zeroFirst = std::stoi(startingId(r[0].out)) < std::stoi(startingId(r[1].out));
    const RunResult& first = r[zeroFirst ? 0 : 1];
    const RunResult& second = r[zeroFirst ? 1 : 0];
    EXPECT_NE(leftId(first.out), "") << first.out;
    EXPECT_EQ(startingId(second.out), leftId(first.out)) << second.out;
    EXPECT_EQ(query("SELECT NEXT_ID FROM " + p + "PROJECT WHERE PROJECT_KEY = 101"), (Rows{{leftId(second.out)}}));
  }

  EXPECT_EQ(query("SELECT COUNT(*) FROM " + p + "M_MESSAGE"), (Rows{{"4"}}));
  // One counter serves messages, elements, lengths and types.
  EXPECT_EQ(query("SELECT ID_VALUE FROM (SELECT ID_VALUE FROM " + p + "M_MESSAGE UNION ALL SELECT ID_VALUE FROM " + p +
                  "M_ELEMENT UNION ALL SELECT ID_VALUE FROM " + p + "M_LENGTH UNION ALL SELECT ID_VALUE FROM " + p +
                  "M_TYPE) AS I GROUP BY ID_VALUE HAVING COUNT(*) > 1"),
            Rows{});
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + p + "PROJECT WHERE NEXT_ID <= (SELECT MAX(ID_VALUE) FROM " + p +
                  "M_ELEMENT)"),
            (Rows{{"0"}}));
  for (const char* table : {"M_ATTRIBUTE", "M_MEMBER_ATTRIBUTE"}) {
    EXPECT_EQ(query(std::string("SELECT ATTR_ID FROM ") + p + table + " GROUP BY PROJECT, ATTR_ID HAVING COUNT(*) > 1"),
              Rows{})
        << table;
  }
}

MR_E2E_SERVER_BACKENDS(ConcurrencyTest);

// SQLite locks the whole database: a run waits on the driver's busy handler
// (the harness's data source gives it 5 seconds) and then gives up with a
// message that names the set, writing and deleting nothing.
TEST_F(SqliteTest, ARunThatCannotLockTheSetInTimeStopsWithNothingChanged) {
  repo().writeFile("in.xsd", kSchema);
  const std::string params = repo().writeParams("run.params", "ROOTELEMENT=order\n[FILELIST]\nin.xsd\n");
  ASSERT_TRUE(exec("BEGIN IMMEDIATE"));
  const RunResult imported = run("xsdload", {params});
  std::vector<std::string> purgeArgs = repo().toolArgs();
  purgeArgs.insert(purgeArgs.begin(), "DEMO");
  const RunResult purged = run("setpurge", purgeArgs);
  ASSERT_TRUE(exec("COMMIT"));

  EXPECT_EQ(imported.status, 102) << imported.out;
  EXPECT_TRUE(hasLine(imported.out,
                      "***** Error - Unable to lock message set DEMO for this import (held too long by another run, "
                      "or unreadable)"))
      << imported.out;
  EXPECT_TRUE(hasLine(imported.out,
                      "*****Database error -1 during SQLExecDirect(lock) in routine getKELInfo SQLSTATE HY000"))
      << imported.out;
  EXPECT_EQ(purged.status, 4) << purged.out;
  EXPECT_TRUE(hasLine(purged.out, "***** Message set DEMO is locked by another run; nothing was deleted")) << purged.out;
  EXPECT_EQ(purged.out.find("Deleting entries"), std::string::npos) << purged.out;
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "PROJECT"), (Rows{{"1"}}));
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "M_ELEMENT"), (Rows{{"0"}}));
}

}  // namespace
}  // namespace e2e
