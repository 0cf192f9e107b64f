// Finding elements and types of the message set by name.
#include <gtest/gtest.h>

#include <string>

#include "test_repository.h"
#include "dtd_rules.h"

namespace {


// Checks the by-name lookups of elements and types against rows seeded straight into the tables.
// SetUp adds the rows before a test calls open(), so the run finds them as data stored by earlier
// work. Each test then calls findElementByName or findTypeByName and compares the identifiers
// handed back through pointers, the reuse counters, the console text since the last mark() and the
// error switch rs.errSw. Project 101 is the set the run opens; project 55 holds a row that must
// stay invisible to it.
class LookupTest : public repotest::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A skip or a fatal assertion in the base SetUp returns from that function alone, so it has to
    // be asked for here; otherwise the seeds below would run against a repository that was not
    // built.
    if (IsSkipped() || HasFatalFailure()) return;
    // 500: simple (has a length); 501: complex (has a type); padded names.
    seed("INSERT INTO M_ELEMENT (PROJECT, ID_VALUE, TYPE_ID, MAX_LENGTH_ID, NAME) VALUES (101, 500, 50105, 499, "
         "'simple   ')");
    // A length identifier of 0 marks the element as complex, so a lookup hands back its TYPE_ID
    // 498 instead of a length.
    seed("INSERT INTO M_ELEMENT (PROJECT, ID_VALUE, TYPE_ID, MAX_LENGTH_ID, NAME) VALUES (101, 501, 498, 0, 'complex')");
    seed("INSERT INTO M_ELEMENT (PROJECT, ID_VALUE, TYPE_ID, MAX_LENGTH_ID, NAME) VALUES (55, 600, 1, 2, 'elsewhere')");
    seed("INSERT INTO M_TYPE (PROJECT, ID_VALUE, NAME) VALUES (101, 498, 'A_B_TYPE  ')");
    // The hyphen in this stored name can be matched only under rules that keep hyphens, unlike the
    // underscores of type 498.
    seed("INSERT INTO M_TYPE (PROJECT, ID_VALUE, NAME) VALUES (101, 497, 'C-D_TYPE')");
  }
};

// One lookup and its expected outcome. hasLength is what the caller expects the element to be,
// while typeOrLength follows what the stored row is: the length for a simple element, the type for
// a complex one. mismatch is true where the two disagree.
struct ElementCase {
  const char* note;
  const char* name;
  int hasLength;
  int id;
  int typeOrLength;
  int elementsReused;
  int typesReused;
  bool mismatch;
};

TEST_P(LookupTest, FindElementByName) {
  const ElementCase cases[] = {
      {"simple found as simple, trailing blanks stored", "simple", 1, 500, 499, 1, 0, false},
      {"complex found as complex", "complex", 0, 501, 498, 0, 1, false},
      {"simple where a type is expected", "simple", 0, 500, 499, 1, 0, true},
      {"complex where a length is expected", "complex", 1, 501, 498, 0, 1, true},
      {"not in the set", "missing", 1, 0, 0, 0, 0, false},
      {"only in another set", "elsewhere", 1, 0, 0, 0, 0, false},
  };
  open();
  for (const ElementCase& k : cases) {
    SCOPED_TRACE(k.note);
    // The error switch and the counters outlast a call, so without this reset a mismatch case
    // would leave errSw at 1 for the case after it.
    rs.errSw = 0;
    ctx.attempt.counters = {};
    mark();
    int id = 0;
    int other = 0;
    // A mismatch still fills both places and counts the reuse. For "simple" with hasLength 0 the
    // call gives 500 and 499, raises elementsReused to 1, prints the error line and sets errSw to
    // 1.
    repo::findElementByName(ctx, k.name, &id, &other, k.hasLength);
    EXPECT_EQ(id, k.id);
    EXPECT_EQ(other, k.typeOrLength);
    EXPECT_EQ(ctx.attempt.counters.elementsReused, k.elementsReused);
    EXPECT_EQ(ctx.attempt.counters.typesReused, k.typesReused);
    EXPECT_EQ(rs.errSw, k.mismatch ? 1 : 0);
    EXPECT_EQ(out(), k.mismatch ? "***** Error - Element " + std::string(k.name) +
                                      " already exists in message set and is a different type\n"
                                : std::string());
  }
}

TEST_P(LookupTest, FindTypeByNameUsesTheStoredForm) {
  open();
  int id = 0;
  repo::findTypeByName(ctx, "A-B", &id);
  EXPECT_EQ(id, 498);
  // Under the rules in force here "C-D" is looked up as C_D_TYPE, which no row has; the miss also
  // overwrites the 498 left in id with 0.
  repo::findTypeByName(ctx, "C-D", &id);
  EXPECT_EQ(id, 0);
  rs.rules = dtd::importerRules();
  repo::findTypeByName(ctx, "C-D", &id);
  EXPECT_EQ(id, 497);
  // Finding a type by its own name does not count as a reuse; findElementByName counts one when it
  // meets a complex element.
  EXPECT_EQ(ctx.attempt.counters.typesReused, 0);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(rs.errSw, 0);
}

TEST_P(LookupTest, DatabaseFailureLeavesThePlacesAlone) {
  open();
  // Dropped after open(), so that connecting and reading the set succeed and the lookup is the
  // first call to fail.
  ASSERT_EQ(repotest::runSql(ctx.connection.dbc.get(), "DROP TABLE M_ELEMENT", nullptr), "");
  int id = 0;
  int other = 0;
  repo::findElementByName(ctx, "simple", &id, &other, 1);
  EXPECT_EQ(id, 0);
  // Searching from position 0 and expecting 0 makes this a prefix test; the SQLSTATE that follows
  // is left open because it depends on the backend.
  EXPECT_EQ(out().rfind("*****Database error -1 during SQLExecDirect in routine findElementByName SQLSTATE ", 0), 0u)
      << out();
  EXPECT_EQ(rs.errSw, 1);
}

// The names of the set are read once and joined by the rows the run writes;
// wherever that could answer otherwise than the statement (two rows of a
// name, another case, a name outside ASCII) the statement answers.
TEST_P(LookupTest, HeldNamesAnswerAsTheStatementWould) {
  seed("INSERT INTO M_ELEMENT (PROJECT, ID_VALUE, TYPE_ID, MAX_LENGTH_ID, NAME) VALUES (101, 700, 50105, 699, 'twin')");
  seed("INSERT INTO M_ELEMENT (PROJECT, ID_VALUE, TYPE_ID, MAX_LENGTH_ID, NAME) VALUES (101, 702, 50105, 698, 'twin')");
  seed("INSERT INTO M_TYPE (PROJECT, ID_VALUE, NAME) VALUES (101, 496, 'CAF\xc3\x89_TYPE')");
  open();
  const int made = repo::createElement(ctx, "made", repo::kStringTypeId, 777);
  const int madeType = repo::createType(ctx, "MADE");
  mark();
  // Nothing orders the two twins, so the expected one is taken from what the database itself
  // returns first on this connection, not from the order of the seeds.
  const repotest::Rows twin =
      rows("SELECT ID_VALUE, MAX_LENGTH_ID FROM M_ELEMENT WHERE PROJECT = 101 AND RTRIM(NAME) = 'twin'");
  ASSERT_EQ(twin.size(), 2u);
  struct Case {
    const char* name;
    int id;
    int length;
  } const elements[] = {
      {"made", made, 777}, {"Made", 0, 0}, {"simple", 500, 499}, {"SIMPLE", 0, 0}, {"missing", 0, 0},
      {"twin", std::stoi(twin[0][0]), std::stoi(twin[0][1])},
  };
  for (const Case& k : elements) {
    SCOPED_TRACE(k.name);
    // Starting from -1 shows that a miss writes 0 to both places and does not merely leave them
    // untouched.
    int id = -1;
    int other = -1;
    repo::findElementByName(ctx, k.name, &id, &other, 1);
    EXPECT_EQ(id, k.id);
    EXPECT_EQ(other, k.length);
  }
  // The names are given without their _TYPE suffix, which the lookup adds: "MADE" matches the
  // stored MADE_TYPE, "made" does not. The length field is unused for types.
  const Case types[] = {{"MADE", madeType, 0}, {"made", 0, 0}, {"CAF\xc3\x89", 496, 0}, {"A-B", 498, 0}};
  for (const Case& k : types) {
    SCOPED_TRACE(k.name);
    int id = -1;
    repo::findTypeByName(ctx, k.name, &id);
    EXPECT_EQ(id, k.id);
  }
  EXPECT_EQ(out(), "");
  EXPECT_EQ(rs.errSw, 0);
}

MR_REPO_BOTH_BACKENDS(LookupTest);

}  // namespace
