// An import sends its rows many to a statement: counted on PostgreSQL by a
// statement-level trigger on each table the importers fill, for the
// benchmark inputs, and one statement a row with MR_ROWS_PER_STATEMENT=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

// M_MESSAGE is not in this list, so message rows enter neither count and need their own delete
// between two imports.
const char* const kTables[] = {"M_ELEMENT", "M_TYPE", "M_LENGTH", "TYPE_MEMBER", "M_MEMBER_ATTRIBUTE", "M_ATTRIBUTE"};

class RowsPerStatementTest : public PostgresTest {
 protected:
  void SetUp() override {
    PostgresTest::SetUp();
    // A skip in the base SetUp returns from that function alone; without this check the statements
    // below would still run.
    if (IsSkipped()) return;
    const std::string s = repo().schema();
    ASSERT_TRUE(exec("CREATE TABLE " + s + ".INSERTS (TABLE_NAME VARCHAR(32))"));
    // A statement-level trigger fires once however many rows the statement carries, so each row in
    // INSERTS stands for one statement. PostgreSQL ignores the return value of such an AFTER
    // trigger, hence NULL.
    ASSERT_TRUE(exec("CREATE FUNCTION " + s + ".count_insert() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO " +
                     s + ".INSERTS VALUES (TG_TABLE_NAME); RETURN NULL; END $$"));
    for (const char* table : kTables) {
      ASSERT_TRUE(exec(std::string("CREATE TRIGGER count_insert AFTER INSERT ON ") + s + "." + table +
                       " FOR EACH STATEMENT EXECUTE FUNCTION " + s + ".count_insert()"));
    }
  }
  // Rows written and insert statements, over the six tables.
  std::pair<long, long> rowsAndStatements() {
    const std::string p = repo().prefix();
    long rows = 0;
    for (const char* table : kTables) rows += std::stol(query("SELECT COUNT(*) FROM " + p + table)[0][0]);
    return {rows, std::stol(query("SELECT COUNT(*) FROM " + p + "INSERTS")[0][0])};
  }
  void import(const char* generator, const char* params, const char* root, const char* message) {
    const std::string dir = "'" + repo().dir() + "'";
    ASSERT_EQ(std::system((std::string(MR_E2E_PYTHON) + " " + MR_BENCH_DIR + "/" + generator + " 150 " + dir +
                           " >/dev/null")
                              .c_str()),
              0);
    // The name of the parameters file also picks the input and, below, the program: "xsd.params"
    // means bench.xsd and xsdload, any other name bench.dtd and dtdload.
    repo().writeParams(params, std::string("ROOTELEMENT=") + root + "\nMESSAGENAME=" + message +
                                   "\nINSERTATTRS=Y\n[FILELIST]\n" +
                                   (std::string(params) == "xsd.params" ? "bench.xsd" : "bench.dtd") + "\n");
    const RunResult r = run(std::string(params) == "xsd.params" ? "xsdload" : "dtdload", {params});
    ASSERT_EQ(r.status, 0) << r.out;
  }
};

TEST_F(RowsPerStatementTest, AnImportSendsAStatementForEveryFiftyRowsAtMost) {
  struct Input {
    const char* generator;
    const char* params;
    const char* root;
  };
  // The DTD's names clash with the schema's: each goes into a set of its own.
  for (const Input& in : {Input{"gen_xsd.py", "xsd.params", "root"}, Input{"gen_dtd.py", "dtd.params", "B0"}}) {
    SCOPED_TRACE(in.generator);
    // Starts the statement count afresh, since the import of the previous input has left its rows
    // here.
    ASSERT_TRUE(exec("DELETE FROM " + repo().prefix() + "INSERTS"));
    for (const char* table : kTables) {
      ASSERT_TRUE(exec("DELETE FROM " + repo().prefix() + table + (std::string(table) == "M_ATTRIBUTE" ? " WHERE ATTR_ID > 1" : "")));
    }
    ASSERT_TRUE(exec("DELETE FROM " + repo().prefix() + "M_MESSAGE"));
    // Rows that remain after the deletes were not written by the import, so they are taken off the
    // total before it is compared with the statements.
    const long seedRows = rowsAndStatements().first;
    import(in.generator, in.params, in.root, "Bench");
    const auto [rows, statements] = rowsAndStatements();
    // Without a floor on the rows an import that wrote nothing would pass the next check, as 0 *
    // 50 <= 0.
    EXPECT_GT(rows - seedRows, 1000);
    // The bound is an average over the six tables: 1049 new rows allow 20 statements (1000 <=
    // 1049) but not 21 (1050).
    EXPECT_LE(statements * 50, rows - seedRows) << statements << " statements for " << rows - seedRows << " rows";
  }
}

TEST_F(RowsPerStatementTest, OneRowPerStatementWhenAskedFor) {
  const long seedRows = rowsAndStatements().first;
  // Set in the test's own environment for the importer to inherit. A failed assertion inside
  // import() returns from that helper alone, so unsetenv is still reached.
  setenv("MR_ROWS_PER_STATEMENT", "1", 1);
  import("gen_dtd.py", "dtd.params", "B0", "BenchDtd");
  unsetenv("MR_ROWS_PER_STATEMENT");
  const auto [rows, statements] = rowsAndStatements();
  EXPECT_GT(rows - seedRows, 1000);
  EXPECT_EQ(statements, rows - seedRows);
}

}  // namespace
}  // namespace e2e
