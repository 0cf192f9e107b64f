// Lookups answered from what the run holds give the rows, output and status
// of lookups that ask the database name by name (MR_LOOKUPS_PER_NAME), and
// rows sent many to a statement those of rows sent one by one
// (MR_ROWS_PER_STATEMENT=1): the benchmark inputs imported into an empty
// set, again into the filled set, and a DTD whose names clash with theirs,
// on every database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct Step {
  const char* params;
  const char* message;
};

// The first import finds nothing, the second finds everything the first
// wrote, the DTD finds some names of the other kind and is refused.
const Step kSteps[] = {{"xsd.params", "BenchXsd"}, {"xsd.params", "Again"}, {"dtd.params", "BenchDtd"}};

const char* const kTables[] = {
    "SELECT ID_VALUE, IDENTIFIER, TYPE_ID, MAX_LENGTH_ID, NAME FROM %M_ELEMENT ORDER BY ID_VALUE",
    "SELECT ID_VALUE, IDENTIFIER, NAME FROM %M_TYPE ORDER BY ID_VALUE",
    "SELECT ID_VALUE, MAX_LENGTH, NAME FROM %M_LENGTH ORDER BY ID_VALUE",
    "SELECT TYPE_ID, CHILD_ID, SEQUENCE_NUM, MANDATORY_IND, REPEAT_ITEM_IND, CONTEXT_TAG_HINT FROM %TYPE_MEMBER "
    "ORDER BY TYPE_ID, SEQUENCE_NUM, CHILD_ID",
    "SELECT ATTR_ID, PARENT_ID, CHILD_ID FROM %M_MEMBER_ATTRIBUTE ORDER BY ATTR_ID",
    "SELECT ATTR_ID, COMPONENT_ID, COMPONENT_CLASS, ATTR_VALUE FROM %M_ATTRIBUTE ORDER BY ATTR_ID",
    "SELECT ID_VALUE, NAME FROM %M_MESSAGE ORDER BY ID_VALUE",
    "SELECT PROJECT_KEY, NEXT_ID FROM %PROJECT ORDER BY PROJECT_KEY",
};

struct Outcome {
  std::vector<std::string> runs;  // status and output of each step
  std::vector<std::string> rows;  // every table at the end
};

// With `setting` (an environment variable) set to 1 when given.
Outcome importAll(Repository& r, const char* setting, int n = 40) {
  const std::string gen = std::string(MR_E2E_PYTHON) + " " + MR_BENCH_DIR;
  const std::string dir = "'" + r.dir() + "'";
  const std::string size = " " + std::to_string(n) + " ";
  EXPECT_EQ(std::system((gen + "/gen_xsd.py" + size + dir + " >/dev/null").c_str()), 0);
  EXPECT_EQ(std::system((gen + "/gen_dtd.py" + size + dir + " >/dev/null").c_str()), 0);
  if (setting != nullptr) setenv(setting, "1", 1);
  Outcome o;
  for (const Step& s : kSteps) {
    const bool xsd = std::string(s.params) == "xsd.params";
    r.writeParams(s.params, std::string("ROOTELEMENT=") + (xsd ? "root" : "B0") + "\nMESSAGENAME=" + s.message +
                                "\nINSERTATTRS=Y\n[FILELIST]\n" + (xsd ? "bench.xsd" : "bench.dtd") + "\n");
    const RunResult run = r.run(xsd ? "xsdload" : "dtdload", {s.params, "-v"});
    std::string out = normalized(run.out);
    for (std::size_t at; (at = out.find(r.prefix())) != std::string::npos;) out.replace(at, r.prefix().size(), "<schema>.");
    o.runs.push_back(std::to_string(run.status) + "\n" + out);
  }
  if (setting != nullptr) unsetenv(setting);
  for (std::string sql : kTables) {
    for (std::size_t at; (at = sql.find('%')) != std::string::npos;) sql.replace(at, 1, r.prefix());
    std::string text;
    for (const std::vector<std::string>& row : r.query(sql)) {
      for (const std::string& cell : row) text += cell + "|";
      text += "\n";
    }
    o.rows.push_back(normalized(text));
  }
  return o;
}

class LookupParityTest : public E2eTest {};

TEST_P(LookupParityTest, HeldNamesAnswerAsTheDatabaseDoes) {
  Repository perName(GetParam(), "LookupParityPerName");
  ASSERT_TRUE(perName.ok()) << perName.problem();
  const Outcome expected = importAll(perName, "MR_LOOKUPS_PER_NAME");
  const Outcome held = importAll(repo(), nullptr);
  ASSERT_EQ(held.runs.size(), expected.runs.size());
  for (std::size_t i = 0; i < held.runs.size(); ++i) {
    SCOPED_TRACE(kSteps[i].message);
    // The DTD's element "stamp" is the schema's simple one: refused alike.
    EXPECT_EQ(held.runs[i].substr(0, 2), i < 2 ? "0\n" : "12");
    EXPECT_EQ(held.runs[i], expected.runs[i]);
  }
  // The second import reused rows instead of writing them again.
  EXPECT_NE(held.runs[1].find("found in database, reused"), std::string::npos);
  for (std::size_t i = 0; i < held.rows.size(); ++i) EXPECT_EQ(held.rows[i], expected.rows[i]) << kTables[i];
}

// Enough rows that every table fills statements of many rows and sends a
// shorter one at its end.
TEST_P(LookupParityTest, RowsSentManyToAStatementAreTheRowsSentOneByOne) {
  Repository single(GetParam(), "RowParitySingle");
  ASSERT_TRUE(single.ok()) << single.problem();
  const Outcome expected = importAll(single, "MR_ROWS_PER_STATEMENT", 120);
  const Outcome batched = importAll(repo(), nullptr, 120);
  ASSERT_EQ(batched.runs.size(), expected.runs.size());
  for (std::size_t i = 0; i < batched.runs.size(); ++i) {
    SCOPED_TRACE(kSteps[i].message);
    EXPECT_EQ(batched.runs[i].substr(0, 2), i < 2 ? "0\n" : "12");
    EXPECT_EQ(batched.runs[i], expected.runs[i]);
  }
  for (std::size_t i = 0; i < batched.rows.size(); ++i) EXPECT_EQ(batched.rows[i], expected.rows[i]) << kTables[i];
}

MR_E2E_ALL_BACKENDS(LookupParityTest);

}  // namespace
}  // namespace e2e
