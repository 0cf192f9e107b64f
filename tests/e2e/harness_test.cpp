// The harness itself: fresh seeded repositories, isolation between tests,
// status mapping and the output helpers.
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace e2e {
namespace {

class HarnessTest : public E2eTest {};

TEST_P(HarnessTest, FreshRepositoryHoldsTheSeedAndKeepsTrailingBlanks) {
  EXPECT_EQ(query("SELECT REPOSITORY_LEVEL, NEXT_PROJECT_KEY FROM " + repo().prefix() + "REPOSITORY"),
            (Rows{{"512", "102"}}));
  EXPECT_EQ(query("SELECT PROJECT_KEY, NEXT_ID, NAME FROM " + repo().prefix() + "PROJECT"),
            (Rows{{"101", "1000", "DEMO"}}));
  EXPECT_EQ(query("SELECT ATTR_ID, ATTR_NAME, ATTR_GROUP FROM " + repo().prefix() + "M_ATTRIBUTE"),
            (Rows{{"1", "Parser", "Run Time"}}));

  // Names may be stored blank-padded: they must read back unchanged, NULL
  // must stay distinguishable, and RTRIM lookups must find them.
  ASSERT_TRUE(exec("INSERT INTO " + repo().prefix() +
                   "M_TYPE (PROJECT, ID_VALUE, IDENTIFIER, NAME) VALUES (101, 1000, NULL, 'padded   ')"));
  EXPECT_EQ(query("SELECT NAME, IDENTIFIER FROM " + repo().prefix() +
                  "M_TYPE WHERE PROJECT = 101 AND RTRIM(NAME) = 'padded'"),
            (Rows{{"padded   ", kNull}}));
}

TEST_P(HarnessTest, KeysRefuseASecondIdentifierInOneMessageSet) {
  const std::string p = repo().prefix();
  ASSERT_TRUE(exec("INSERT INTO " + p + "M_ELEMENT (PROJECT, ID_VALUE, NAME) VALUES (101, 1000, 'a')"));
  // The same identifier in another message set is fine.
  EXPECT_TRUE(exec("INSERT INTO " + p + "M_ELEMENT (PROJECT, ID_VALUE, NAME) VALUES (102, 1000, 'a')"));
  EXPECT_NE(repo().tryExec("INSERT INTO " + p + "M_ELEMENT (PROJECT, ID_VALUE, NAME) VALUES (101, 1000, 'b')"), "");
  EXPECT_NE(repo().tryExec("INSERT INTO " + p + "M_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (101, 1)"), "");
  EXPECT_NE(repo().tryExec("INSERT INTO " + p + "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (101, 1, 'X')"), "");
}

// Two runs of this test each see only their own rows: the first to run
// adds a row, and neither may find the other's.
TEST_P(HarnessTest, TestsDoNotSeeEachOthersRowsA) {
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "M_MESSAGE"), (Rows{{"0"}}));
  exec("INSERT INTO " + repo().prefix() + "M_MESSAGE (PROJECT, ID_VALUE, NAME) VALUES (101, 1000, 'A')");
}
TEST_P(HarnessTest, TestsDoNotSeeEachOthersRowsB) {
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "M_MESSAGE"), (Rows{{"0"}}));
  exec("INSERT INTO " + repo().prefix() + "M_MESSAGE (PROJECT, ID_VALUE, NAME) VALUES (101, 1000, 'B')");
}

TEST_P(HarnessTest, RunsInTheWorkingFolderThroughThePrivateDataSource) {
  repo().writeFile("note.txt", "hello");
  // A shell stands in for a program: it shows the working folder, that stdin
  // is empty, the status mapping, and that the data source of the private
  // odbc.ini reaches this repository with the harness's user and password.
  const std::string isql = "isql -b -d'|' " + repo().dsn() + " " + repo().user() + " " +
                           repo().password();
  // The query names no schema: the data source alone must lead to the
  // repository's tables.
  RunResult r = repo().run("/bin/sh", {"-c", "cat note.txt; cat; echo; echo 'SELECT NAME FROM PROJECT' | " +
                                                 isql + "; exit 246"});
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{"hello", "DEMO"})) << r.err;
  EXPECT_EQ(r.status, -10);

  // HOME is the test's own folder: what a tool writes there by default
  // (isql's history, just written) stays out of the real home folder.
  RunResult home = repo().run("/bin/sh", {"-c", "echo \"$HOME\"; test -f \"$HOME/.isql_history\" && echo history"});
  const std::vector<std::string> homeLines = lines(home.out);
  ASSERT_EQ(homeLines.size(), 2u) << home.out;
  EXPECT_EQ(homeLines[0], (std::filesystem::path(repo().dir()).parent_path() / "home").string());
  EXPECT_EQ(homeLines[1], "history");
  const char* realHome = std::getenv("HOME");
  if (realHome != nullptr) {
    EXPECT_NE(homeLines[0], realHome);
  }

  // The servers really check the password, so password handling is tested.
  if (backend() != Backend::Sqlite) {
    RunResult bad = repo().run("/bin/sh", {"-c", "echo 'SELECT 1' | isql -b -v " + repo().dsn() + " " +
                                                     repo().user() + " wrong-password"});
    EXPECT_NE(bad.status, 0) << bad.out;
    EXPECT_NE(bad.out.find(backend() == Backend::Postgres ? "password authentication failed" : "Access denied"),
              std::string::npos)
        << bad.out;
  }
}

MR_E2E_BOTH_BACKENDS(HarnessTest);

TEST(HarnessHelpers, NormalizeVaryingParts) {
  EXPECT_EQ(normalized("XML schema Import Utility V1.00 for TAVU(Dec 16 2026)\n"
                       "Execution date and time 2026-12-16-08.03.27\n"
                       "uuid 0f8fad5b-d9cb-469f-a165-70867728950e\n"),
            "XML schema Import Utility V1.00 for TAVU(<BUILD_DATE>)\n"
            "Execution date and time <TIMESTAMP>\n"
            "uuid <UUID>\n");
  EXPECT_TRUE(hasLine("a\nb\n", "b"));
  EXPECT_FALSE(hasLine("a\nbb\n", "b"));
  EXPECT_TRUE(matches("2001-09-05-14.03.27", kTimestampPattern));
  EXPECT_FALSE(matches("2001-09-05 14:03:27", kTimestampPattern));
}

}  // namespace
}  // namespace e2e
