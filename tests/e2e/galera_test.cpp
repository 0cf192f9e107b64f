// The repository on the three-node Galera cluster of scripts/galera-start.sh:
// what one node writes the others hold, imports into one set on two nodes
// at once, and nodes that stop while an import runs. Tests that stop a node
// start it again before they end; ctest runs these one at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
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

// Runs scripts/galera-stop.sh or galera-start.sh for one node.
bool nodeCommand(const char* script, int node) {
  const auto g = galeraSettings();
  if (!g) return false;
  const std::string cmd = std::string("bash '") + MR_SCRIPTS_DIR + "/" + script + "' --node " + std::to_string(node) +
                          " '" + g->dir + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class GaleraTest : public E2eOnTest<Backend::Galera> {
 protected:
  void SetUp() override {
    E2eOnTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    repo().writeFile("in.xsd", kSchema);
    repo().writeFile("in.dtd", kDtd);
  }

  // Holds each message insert for `seconds`, so that an import stays open
  // long enough for another to overlap it or for a node to stop under it.
  // The trigger runs where the import runs: nodes apply rows without it.
  void lingerAtMessage(int seconds) {
    const std::string s = repo().schema();
    ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".linger AFTER INSERT ON " + s +
                     ".M_MESSAGE FOR EACH ROW SET @slept = SLEEP(" + std::to_string(seconds) + ")"));
  }

  // A parameters file for an import of `message` through node `node`.
  std::string params(int node, const std::string& program, const std::string& message, int retries) {
    const bool xsd = program == "xsdload";
    return repo().writeParamsFor(repo().nodeDsn(node), message + ".params",
                                 std::string("ROOTELEMENT=") + (xsd ? "order" : "invoice") + "\nMESSAGENAME=" +
                                     message + "\nRETRY=" + std::to_string(retries) + "\n[FILELIST]\n" +
                                     (xsd ? "in.xsd" : "in.dtd") + "\n");
  }

  // Two imports into DEMO at once, on nodes 2 and 3.
  std::vector<RunResult> importOnTwoNodes(int retries) {
    Process a = repo().start("xsdload", {params(2, "xsdload", "LEFT", retries), "-v"});
    Process b = repo().start("dtdload", {params(3, "dtdload", "RIGHT", retries), "-v"});
    return {repo().wait(a, std::chrono::seconds(180)), repo().wait(b, std::chrono::seconds(180))};
  }

  Rows countOn(int node, const std::string& table, const std::string& where = "") {
    return repo().queryOn(node, "SELECT COUNT(*) FROM " + repo().prefix() + table + where);
  }

  // The identifiers the set's rows use more than once (none expected).
  void expectIdentifiersUnique() {
    const std::string p = repo().prefix();
    EXPECT_EQ(query("SELECT ID_VALUE FROM (SELECT ID_VALUE FROM " + p + "M_MESSAGE UNION ALL SELECT ID_VALUE FROM " +
                    p + "M_ELEMENT UNION ALL SELECT ID_VALUE FROM " + p + "M_LENGTH UNION ALL SELECT ID_VALUE FROM " +
                    p + "M_TYPE) AS I GROUP BY ID_VALUE HAVING COUNT(*) > 1"),
              Rows{});
    EXPECT_EQ(query("SELECT COUNT(*) FROM " + p + "PROJECT WHERE NEXT_ID <= (SELECT MAX(ID_VALUE) FROM " + p +
                    "M_ELEMENT)"),
              (Rows{{"0"}}));
  }
};

// setshow's listing without the lines that name the data source.
std::string listing(const std::string& out) {
  std::string kept;
  for (const std::string& line : lines(out)) {
    if (line.find("mr_repo") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

TEST_F(GaleraTest, WhatOneNodeWritesEveryNodeListsAndSetpurgeOnAnotherRemoves) {
  const RunResult imported = run("xsdload", {params(1, "xsdload", "ORDER", 0)});
  ASSERT_EQ(imported.status, 0) << imported.out;

  std::vector<std::string> listings;
  for (int node = 1; node <= 3; ++node) {
    const RunResult shown =
        run("setshow", {repo().nodeDsn(node), repo().user(), repo().password(), repo().schema()});
    EXPECT_EQ(shown.status, 0) << shown.out;
    listings.push_back(listing(shown.out));
  }
  EXPECT_NE(listings[0].find("ORDER_MSG"), std::string::npos) << listings[0];
  EXPECT_EQ(listings[1], listings[0]);
  EXPECT_EQ(listings[2], listings[0]);

  const RunResult purged =
      run("setpurge", {"DEMO", repo().nodeDsn(2), repo().user(), repo().password(), repo().schema()});
  EXPECT_EQ(purged.status, 0) << purged.out;
  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(countOn(node, "PROJECT"), (Rows{{"0"}}));
    EXPECT_EQ(countOn(node, "M_ELEMENT"), (Rows{{"0"}}));
  }
}

TEST_F(GaleraTest, TwoImportsIntoOneSetOnTwoNodesBothCommitWithRetry) {
  lingerAtMessage(2);
  const std::vector<RunResult> r = importOnTwoNodes(3);
  for (const RunResult& one : r) EXPECT_EQ(one.status, 0) << one.out;
  // The nodes lock nothing for each other: one commit loses certification.
  const std::regex retried(R"(\*\*\*\*\* Transaction conflict \(SQLSTATE 40001\): retrying, attempt 1 of 3\n)");
  EXPECT_TRUE(std::regex_search(r[0].out, retried) || std::regex_search(r[1].out, retried))
      << r[0].out << "\n----\n" << r[1].out;
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "M_MESSAGE"), (Rows{{"2"}}));
  expectIdentifiersUnique();
}

TEST_F(GaleraTest, WithoutRetryTheLoserOfTwoImportsEnds120WithNothingWritten) {
  lingerAtMessage(2);
  const std::vector<RunResult> r = importOnTwoNodes(0);
  const int winner = r[0].status == 0 ? 0 : 1;
  const RunResult& lost = r[static_cast<std::size_t>(1 - winner)];
  EXPECT_EQ(r[static_cast<std::size_t>(winner)].status, 0) << r[static_cast<std::size_t>(winner)].out;
  EXPECT_EQ(lost.status, 120) << lost.out;
  EXPECT_TRUE(matches(lost.out, R"([\s\S]*\n\*\*\*\*\*Database error -1 during [\w()]+ in routine \w+ SQLSTATE 40001\n[\s\S]*)"))
      << lost.out;
  const std::string lostName = winner == 0 ? "RIGHT_MSG" : "LEFT_MSG";
  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(countOn(node, "M_MESSAGE"), (Rows{{"1"}}));
    EXPECT_EQ(countOn(node, "M_MESSAGE", " WHERE RTRIM(NAME) = '" + lostName + "'"), (Rows{{"0"}}));
  }
  expectIdentifiersUnique();
}

TEST_F(GaleraTest, ANodeStoppedDuringAnImportElsewhereCatchesUpWhenRestarted) {
  lingerAtMessage(4);
  Process p = repo().start("xsdload", {params(1, "xsdload", "ORDER", 0)});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(nodeCommand("galera-stop.sh", 3));
  const RunResult r = repo().wait(p, std::chrono::seconds(180));
  const bool restarted = nodeCommand("galera-start.sh", 3);
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(restarted);
  const Rows elements = countOn(1, "M_ELEMENT");
  EXPECT_NE(elements, (Rows{{"0"}}));
  EXPECT_EQ(countOn(3, "M_ELEMENT"), elements);
  EXPECT_EQ(countOn(3, "M_MESSAGE", " WHERE RTRIM(NAME) = 'ORDER_MSG'"), (Rows{{"1"}}));
}

TEST_F(GaleraTest, AnImportWhoseNodeStopsEndsWithAConnectionErrorAndCommitsNothing) {
  lingerAtMessage(4);
  Process p = repo().start("xsdload", {params(2, "xsdload", "ORDER", 3)});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(nodeCommand("galera-stop.sh", 2));
  const RunResult r = repo().wait(p, std::chrono::seconds(180));
  const bool restarted = nodeCommand("galera-start.sh", 2);
  EXPECT_NE(r.status, 0) << r.out;
  // The session is killed or the connection lost (08S01, 70100, HY000 by
  // the moment the node goes); that is no conflict, and is not retried.
  EXPECT_TRUE(matches(r.out, R"([\s\S]*\n\*\*\*\*\*Database error -1 during [\w()]+ in routine \w+ SQLSTATE (08S01|70100|HY000)\n[\s\S]*)"))
      << r.out;
  EXPECT_EQ(r.out.find("retrying"), std::string::npos) << r.out;
  ASSERT_TRUE(restarted);
  for (int node = 1; node <= 3; ++node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(countOn(node, "M_MESSAGE"), (Rows{{"0"}}));
    EXPECT_EQ(countOn(node, "M_ELEMENT"), (Rows{{"0"}}));
  }
}

}  // namespace
}  // namespace e2e
