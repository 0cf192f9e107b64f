// setpurge end to end: a message set given by name or key is removed from
// every table, committed table by table, and nothing of the other sets goes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// One table that setpurge empties. An entry's position in kTables is its identity throughout: the
// bool vectors, the results of rowsOf() and the literal indexes 1, 12 and 19 in the tests all rely
// on it, so a table added in the middle shifts them.
struct PurgedTable {
  const char* name;
  // PROJECT in the first sixteen tables, PROJECT_KEY in the last four.
  const char* keyColumn;
  // Starts with a comma, or is empty, so that it can be pasted straight after keyColumn in an
  // INSERT.
  const char* rowColumns;  // columns of a seeded row besides the key
};

// The deletion order of the tool.
const PurgedTable kTables[] = {
    {"M_MEMBER_ATTRIBUTE", "PROJECT", ", ATTR_ID"},
    {"M_ATTRIBUTE", "PROJECT", ", ATTR_ID"},
    {"M_CATEGORY", "PROJECT", ", ID_VALUE"},
    {"M_CONTEXT_TAG", "PROJECT", ", ID_VALUE"},
    {"M_VALID_VALUE", "PROJECT", ", ID_VALUE"},
    {"VALID_VALUE_MEMBER", "PROJECT", ", CHILD_ID"},
    {"CATEGORY_MEMBER", "PROJECT", ", CHILD_ID"},
    {"MSG_CONTEXTTAG_MBR", "PROJECT", ", CHILD_ID"},
    {"M_CONST_DEF", "PROJECT", ", ID_VALUE"},
    {"M_TRANSACTION", "PROJECT", ", ID_VALUE"},
    {"TRANSACTION_MEMBER", "PROJECT", ", CHILD_ID"},
    {"M_ELEMENT", "PROJECT", ", ID_VALUE"},
    {"TYPE_MEMBER", "PROJECT", ", CHILD_ID"},
    {"M_MESSAGE", "PROJECT", ", ID_VALUE"},
    {"M_LENGTH", "PROJECT", ", ID_VALUE"},
    {"M_TYPE", "PROJECT", ", ID_VALUE"},
    {"PROJECT_DEP_MEMBER", "PROJECT_KEY", ""},
    {"USER_MEMBER", "PROJECT_KEY", ""},
    {"REG_PLUGIN_MEMBER", "PROJECT_KEY", ""},
    {"PROJECT", "PROJECT_KEY", ", NEXT_ID, NAME"},
};
// Twenty at present. kModelTablesOnly is written out by hand and must have exactly as many
// entries, because the loops index it up to this count.
constexpr int kTableCount = static_cast<int>(std::size(kTables));

// A message set with messages, elements, types and their attributes, but no
// categories, context tags, valid values, constants, transactions or members.
const std::vector<bool> kModelTablesOnly = {true,  true,  false, false, false, false, false,
                                            false, false, false, false, true,  true,  true,
                                            true,  true,  false, false, false, true};
const std::vector<bool> kAllTables(kTableCount, true);

// The tests seed whole sets with seedSet(), run the tool, and compare rowsOf() with counts() for
// the sets that must stay and with zeros for the one that must go. Set 101, DEMO, is in the
// repository without being seeded here. The expected output is put together from head(), the
// lookup lines and deletionLines(), so that a missing or additional line fails as well.
class SetpurgeTest : public E2eTest {
 protected:
  std::string prefix() { return repo().prefix(); }

  // One row of the set in each table that `inTables` marks; its PROJECT row
  // has NEXT_ID 1000 + key.
  void seedSet(int key, const std::string& name, const std::vector<bool>& inTables) {
    const std::string k = std::to_string(key);
    for (int i = 0; i < kTableCount; ++i) {
      if (!inTables[i]) continue;
      const PurgedTable& t = kTables[i];
      // Builds the values to match rowColumns: for key 120 and name FULL that is "120, 1120,
      // 'FULL'" in PROJECT, "120, 5" in a table with one more column, and "120" in the member
      // tables that have the key alone.
      std::string values = k;
      // PROJECT has to be tested first: its rowColumns is not empty either, but it needs two
      // further values instead of one.
      if (std::string(t.name) == "PROJECT") {
        values += ", " + std::to_string(1000 + key) + ", '" + name + "'";
      } else if (t.rowColumns[0] != '\0') {
        values += ", 5";
      }
      ASSERT_TRUE(exec("INSERT INTO " + prefix() + t.name + " (" + t.keyColumn + t.rowColumns + ") VALUES (" +
                       values + ")"));
    }
  }

  // Rows of the set in each table, in deletion order.
  std::vector<int> rowsOf(int key) {
    std::vector<int> counts;
    for (const PurgedTable& t : kTables) {
      Rows r = query("SELECT COUNT(*) FROM " + prefix() + t.name + " WHERE " + t.keyColumn + " = " +
                     std::to_string(key));
      // A query without a result gives -1, which no expected vector contains, so a table that
      // cannot be read is not taken for an empty one.
      counts.push_back(r.empty() ? -1 : std::stoi(r[0][0]));
    }
    return counts;
  }

  // Turns the marks into the row counts that seedSet() leaves, true into 1 and false into 0, ready
  // to compare with rowsOf().
  static std::vector<int> counts(const std::vector<bool>& inTables) {
    return std::vector<int>(inTables.begin(), inTables.end());
  }

  std::vector<std::string> args(const std::string& set) {
    std::vector<std::string> a = repo().toolArgs();
    // The set is the tool's first argument, ahead of the data source and the login.
    a.insert(a.begin(), set);
    return a;
  }

  std::string head() {
    // The password must show up as asterisks. The build date is compared in the form that
    // normalized() gives it.
    return "TAVU Message Set removal utility V1.0 ***BETA1*** <BUILD_DATE>\n"
           "Connecting to database " + repo().dsn() + " using " + repo().user() + " pw ********\n"
           "Connection successful " + repo().dsn() + "\n";
  }

  // The per-table lines of a run; `hadRows` says which tables held rows.
  static std::string deletionLines(const std::vector<bool>& hadRows) {
    std::string s;
    for (int i = 0; i < kTableCount; ++i) {
      const std::string t = kTables[i].name;
      // This line is expected for a table without rows too; just the line after it depends on what
      // the table held.
      s += "Deleting entries from table " + t + "\n";
      s += hadRows[i] ? "Entries deleted for table " + t + "\n" : "No entries found in table " + t + "\n";
    }
    return s + "Finished deleting entries for message set\n";
  }
};

TEST_P(SetpurgeTest, UsageAndRefusedArgumentsTouchNothing) {
  const std::string usage =
      "\nsetpurge V1.00\n\nCommand usage is:\n\n"
      "  setpurge MessageSetName KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}\n\n";
  const auto& r = repo();
  struct Case {
    const char* note;
    std::vector<std::string> args;
    std::string message;
  };
  // The limits are tried just past their edge or where they would do harm: 512 characters are one
  // more than allowed, and 65637 is 65536 + 101, which in 16 bits is the key of an existing set.
  const Case cases[] = {
      {"no data source", {"DEMO"}, usage},
      {"empty data source", {"DEMO", ""}, usage},
      // No switch letters: -r does not make a report-only run here.
      {"a switch", {"-r", "DEMO", r.dsn(), r.user(), r.password()}, usage},
      {"asked for", {"-?", "DEMO", r.dsn(), r.user(), r.password()}, usage},
      {"statement text as schema", {"DEMO", r.dsn(), r.user(), r.password(), "x WHERE 1=1 OR 1"},
       "***** Schema_name x WHERE 1=1 OR 1 is not a plain SQL identifier\n"},
      {"argument too long", {"DEMO", r.dsn(), r.user(), std::string(512, 'p')},
       "***** DB_Password is longer than 511 characters\n"},
      {"key wider than 16 bits", {"65637", r.dsn(), r.user(), r.password()},
       "***** Message set key 65637 is out of range (largest key 32767)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    RunResult res = run("setpurge", c.args);
    EXPECT_EQ(res.status, 1);
    // The whole output is compared, so a refusal has to come before the "Connecting to database"
    // line that head() expects of a run that goes ahead.
    EXPECT_EQ(normalized(res.out), "TAVU Message Set removal utility V1.0 ***BETA1*** <BUILD_DATE>\n" + c.message);
  }
  // Key 65637 would wrap to 101, DEMO's key.
  EXPECT_EQ(rowsOf(101)[1], 1);
  // Index 19 is PROJECT, and index 1 above is M_ATTRIBUTE; DEMO has one row in each.
  EXPECT_EQ(rowsOf(101)[19], 1);
}

TEST_P(SetpurgeTest, ByNameRemovesThatSetFromEveryTableAndNothingElse) {
  // The keys of FULL and OTHER lie on either side of PART's, so a delete that compared keys by
  // range instead of equality would show up in one of them.
  seedSet(120, "FULL", kAllTables);
  seedSet(130, "PART", kModelTablesOnly);
  seedSet(150, "OTHER", kAllTables);

  RunResult res = run("setpurge", args("PART"));
  EXPECT_EQ(res.status, 0);
  // A set found by name is announced by no line of its own between the lookup and the deletions,
  // unlike one found by key.
  EXPECT_EQ(normalized(res.out), head() + "Looking for message set PART in " + prefix() +
                                     "PROJECT table\n"
                                     "Deleting table information for message set id 130 name PART\n" +
                                     deletionLines(kModelTablesOnly));
  EXPECT_EQ(rowsOf(130), std::vector<int>(kTableCount, 0));
  EXPECT_EQ(rowsOf(120), counts(kAllTables));
  EXPECT_EQ(rowsOf(150), counts(kAllTables));
  EXPECT_EQ(query("SELECT NAME FROM " + prefix() + "PROJECT ORDER BY PROJECT_KEY"),
            (Rows{{"DEMO"}, {"FULL"}, {"OTHER"}}));

  // A second run by key finds nothing left and says so for every table.
  res = run("setpurge", args("130"));
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(normalized(res.out), head() + "Looking for message set 130 in " + prefix() +
                                     "PROJECT table\n"
                                     "Messageset 130 not found in PROJECT table\n"
                                     "Deleting table information for message set id 130 name 130\n" +
                                     deletionLines(std::vector<bool>(kTableCount, false)));
  EXPECT_EQ(rowsOf(120), counts(kAllTables));
}

TEST_P(SetpurgeTest, SetGivenByKeyAboveNinetyNineElseByName) {
  // Sets 99 and 131 form a trap: the argument "99" could mean the key of the first or the name of
  // the second.
  seedSet(99, "NINETYNINE", kAllTables);
  seedSet(100, "HUNDRED", kAllTables);
  seedSet(131, "99", kAllTables);
  seedSet(132, "42", kAllTables);
  seedSet(133, "PADDED   ", kAllTables);
  seedSet(150, "OTHER", kAllTables);

  struct Case {
    const char* arg;
    int removedKey;
    std::string lookup;  // the lines between "Looking for ..." and "Deleting table information ..."
    std::string name;    // as shown in "Deleting table information ..."
  };
  const Case cases[] = {
      {"150", 150, "Message set OTHER found in PROJECT table Project key 150 nextElementId 1150\n", "OTHER"},
      // Only the leading digits count.
      {"100abc", 100, "Message set HUNDRED found in PROJECT table Project key 100 nextElementId 1100\n", "HUNDRED"},
      // 99 and below are names: the set named "99", not the set with key 99.
      {"99", 131, "", "99"},
      {"42", 132, "", "42"},
      // Stored names may carry trailing blanks.
      {"PADDED", 133, "", "PADDED"},
  };
  // The cases share one repository and each removes a different set, so none depends on a set that
  // an earlier case has taken away.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    RunResult res = run("setpurge", args(c.arg));
    EXPECT_EQ(res.status, 0);
    // The lookup text is empty for the cases by name, which makes "Deleting table information"
    // follow the "Looking for" line directly.
    EXPECT_EQ(normalized(res.out), head() + "Looking for message set " + c.arg + " in " + prefix() +
                                       "PROJECT table\n" + c.lookup +
                                       "Deleting table information for message set id " +
                                       std::to_string(c.removedKey) + " name " + c.name + "\n" +
                                       deletionLines(kAllTables));
    EXPECT_EQ(rowsOf(c.removedKey), std::vector<int>(kTableCount, 0));
  }
  // Five of the six seeded sets are gone. Set 99 stays because no argument can reach it by key,
  // and DEMO was never named.
  EXPECT_EQ(query("SELECT PROJECT_KEY FROM " + prefix() + "PROJECT ORDER BY PROJECT_KEY"),
            (Rows{{"99"}, {"101"}}));
  EXPECT_EQ(rowsOf(99), counts(kAllTables));
}

TEST_P(SetpurgeTest, UnknownNameEndsWith100AndDeletesNothing) {
  seedSet(120, "FULL", kAllTables);
  RunResult res = run("setpurge", args("NOSUCH"));
  EXPECT_EQ(res.status, 100);
  const std::string out = normalized(res.out);
  // Searching backwards from position 0 can match at the very start alone, so this checks that the
  // output begins with the text.
  EXPECT_EQ(out.rfind(head() + "Looking for message set NOSUCH in " + prefix() + "PROJECT table\n", 0), 0u) << out;
  EXPECT_TRUE(hasLine(out, std::string("*****Database error 100 during SQLFetch in routine getKELInfo SQLSTATUS ") +
                               noDataState(backend())))
      << out;
  // The expected last line is 45 characters long, newline included. The size is tested first
  // because a shorter output would make the subtraction wrap around and substr throw.
  EXPECT_TRUE(out.size() > 45 && out.substr(out.size() - 45) == "Messageset NOSUCH not found in PROJECT table\n")
      << out;
  EXPECT_EQ(out.find("Deleting"), std::string::npos);
  EXPECT_EQ(rowsOf(120), counts(kAllTables));
  EXPECT_EQ(rowsOf(101)[19], 1);
}

TEST_P(SetpurgeTest, FailedDeleteEndsWithStatus2AndEveryOtherDeleteStands) {
  seedSet(120, "FULL", kAllTables);
  // A dropped table makes its DELETE fail in the database itself, in the middle of the order, with
  // tables still to come after it.
  ASSERT_TRUE(exec("DROP TABLE " + prefix() + "M_CONST_DEF"));

  RunResult res = run("setpurge", args("FULL"));
  EXPECT_EQ(res.status, 2);
  // Each database reports the missing table under its own SQLSTATE; SQLite's driver has just the
  // general HY000.
  const std::string state = backend() == Backend::Postgres  ? "42P01"
                            : backend() == Backend::Mariadb ? "42S02"
                                                            : "HY000";
  const std::string out = normalized(res.out);
  // The driver's messages follow the error line, each on a "*****" line.
  EXPECT_TRUE(matches(out, R"([\s\S]*\nDeleting entries from table M_CONST_DEF
SQL error encountered trying to delete from table M_CONST_DEF
\*{5}Database error -1 during SQLExecDirect in routine deleteTableInfo SQLSTATUS )" +
                               state + R"(
(\*{5} [^\n]*\n)+Deleting entries from table M_TRANSACTION
Entries deleted for table M_TRANSACTION
[\s\S]*)"))
      << out;
  EXPECT_TRUE(hasLine(out, "Finished deleting entries for message set"));
  for (int i = 0; i < kTableCount; ++i) {
    // The dropped table can no longer be counted, so the tables are queried one at a time here
    // instead of through rowsOf().
    if (std::string(kTables[i].name) == "M_CONST_DEF") continue;
    // PROJECT keeps its row because an earlier delete failed; the other tables are empty, those
    // after the failure included.
    const std::string left = std::string(kTables[i].name) == "PROJECT" ? "1" : "0";
    EXPECT_EQ(query("SELECT COUNT(*) FROM " + prefix() + kTables[i].name + " WHERE " + kTables[i].keyColumn +
                    " = 120"),
              (Rows{{left}}))
        << kTables[i].name;
  }
}

// A delete refused midway keeps the set's PROJECT row, so the set stays
// listed and a second run by name reaches the rows left behind.
TEST_P(SetpurgeTest, FailedDeleteKeepsTheSetForASecondRun) {
  seedSet(120, "FULL", kAllTables);
  seedSet(150, "OTHER", kAllTables);
  const std::string s = repo().schema();
  // The three triggers do the same in each dialect: they raise an error for a TYPE_MEMBER row
  // about to be deleted. SQLite takes the schema before the trigger's name and not after ON.
  if (backend() == Backend::Sqlite) {
    ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".refuse_delete BEFORE DELETE ON TYPE_MEMBER "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  } else if (backend() == Backend::Mariadb) {
    ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".refuse_delete BEFORE DELETE ON " + s +
                     ".TYPE_MEMBER FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
  } else {
    ASSERT_TRUE(exec("CREATE FUNCTION " + s +
                     ".refuse_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
    // PostgreSQL needs a function for the trigger to call, and takes no schema on the trigger's
    // name, since a trigger belongs to its table.
    ASSERT_TRUE(exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON " + s + ".TYPE_MEMBER FOR EACH ROW EXECUTE FUNCTION " +
                     s + ".refuse_delete()"));
  }

  RunResult res = run("setpurge", args("FULL"));
  EXPECT_EQ(res.status, 2) << res.out;
  const std::string out = normalized(res.out);
  EXPECT_TRUE(hasLine(out, "SQL error encountered trying to delete from table TYPE_MEMBER")) << out;
  // No "Deleting entries from table PROJECT" line may appear between the last member table and the
  // closing lines: the PROJECT delete is not even tried.
  EXPECT_TRUE(matches(out, R"([\s\S]*\nDeleting entries from table REG_PLUGIN_MEMBER
Entries deleted for table REG_PLUGIN_MEMBER
\*{5} Not all rows of message set FULL could be deleted; its PROJECT row is kept, run setpurge again to finish
Finished deleting entries for message set
)")) << out;
  std::vector<int> left(kTableCount, 0);
  left[12] = 1;  // TYPE_MEMBER
  left[19] = 1;  // PROJECT
  EXPECT_EQ(rowsOf(120), left);

  // PostgreSQL wants the table named when a trigger is dropped; the other two find it by schema
  // and trigger name.
  if (backend() == Backend::Postgres) {
    ASSERT_TRUE(exec("DROP TRIGGER refuse_delete ON " + s + ".TYPE_MEMBER"));
  } else {
    ASSERT_TRUE(exec("DROP TRIGGER " + s + ".refuse_delete"));
  }
  // The same name works again because the PROJECT row was kept. This time just TYPE_MEMBER and
  // PROJECT still have rows to lose.
  res = run("setpurge", args("FULL"));
  EXPECT_EQ(res.status, 0) << res.out;
  EXPECT_TRUE(hasLine(res.out, "Entries deleted for table TYPE_MEMBER")) << res.out;
  EXPECT_TRUE(hasLine(res.out, "Entries deleted for table PROJECT")) << res.out;
  EXPECT_EQ(rowsOf(120), std::vector<int>(kTableCount, 0));
  EXPECT_EQ(rowsOf(150), counts(kAllTables));
}

TEST_P(SetpurgeTest, SchemaNameNamesEveryTable) {
  // With its point already given, the schema name is used as it is.
  std::vector<std::string> a = {"101", repo().dsn(), repo().user(), repo().password(), prefix()};
  RunResult res = run("setpurge", a);
  EXPECT_EQ(res.status, 0);
  EXPECT_TRUE(hasLine(res.out, "Looking for message set 101 in " + prefix() + "PROJECT table")) << res.out;
  EXPECT_TRUE(hasLine(res.out, "Entries deleted for table PROJECT")) << res.out;
  EXPECT_EQ(rowsOf(101), std::vector<int>(kTableCount, 0));

  // A schema without the tables: the lookup fails there and nothing runs on.
  seedSet(120, "FULL", kAllTables);
  // Given without a point, the schema gets one from the tool, as the "no_such_schema.PROJECT" in
  // its output shows.
  a = {"FULL", repo().dsn(), repo().user(), repo().password(), "no_such_schema"};
  res = run("setpurge", a);
  // A lookup that fails is told apart from one that finds no row, which ends with 100.
  EXPECT_EQ(res.status, -1);
  EXPECT_TRUE(hasLine(res.out, "Looking for message set FULL in no_such_schema.PROJECT table")) << res.out;
  EXPECT_EQ(res.out.find("Deleting"), std::string::npos) << res.out;
  EXPECT_EQ(rowsOf(120), counts(kAllTables));
}

// As setcreate and the importers: a missing user or password is tried with
// the data source, not refused with the usage text.
TEST_P(SetpurgeTest, MissingUserAndPasswordAreTriedNotRefused) {
  RunResult res = run("setpurge", {"NOSUCH", repo().dsn()});
  EXPECT_EQ(res.out.find("Command usage is:"), std::string::npos) << res.out;
  // SQLite needs no login, so the run gets as far as the lookup and ends there on the unknown
  // name. A server may turn the login down or accept it, so for the others the test just rules out
  // status 1, that of the usage text.
  if (backend() == Backend::Sqlite) {
    EXPECT_EQ(res.status, 100) << res.out;
    EXPECT_TRUE(hasLine(res.out, "Messageset NOSUCH not found in PROJECT table")) << res.out;
  } else {
    EXPECT_NE(res.status, 1) << res.out;
  }
  EXPECT_EQ(rowsOf(101)[19], 1);
}

MR_E2E_BOTH_BACKENDS(SetpurgeTest);

using SetpurgeMariadbTest = SetpurgeTest;

// An import into DEMO holds its rows uncommitted while another set is
// purged: a delete that read DEMO's rows to find its own would wait for them.
TEST_P(SetpurgeMariadbTest, PurgeDoesNotWaitForAnImportIntoAnotherSet) {
  seedSet(120, "FULL", kAllTables);
  const std::string s = repo().schema();
  // The import stops for eight seconds inside its own transaction, right after writing its message
  // row. SLEEP's result goes into a variable because a trigger may not return a result set.
  ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".linger AFTER INSERT ON " + s +
                   ".M_MESSAGE FOR EACH ROW SET @slept = SLEEP(8)"));
  repo().writeFile("in.dtd", "<!ELEMENT invoice (amount, payee)>\n<!ELEMENT amount (#PCDATA)>\n"
                             "<!ELEMENT payee (#PCDATA)>\n");
  repo().writeParams("run.params", "ROOTELEMENT=invoice\n[FILELIST]\nin.dtd\n");
  Process import = repo().start("dtdload", {"run.params"});
  Rows sleeping;
  // Polls every 50 ms for at most 20 seconds until a session on this schema other than the test's
  // own is in SLEEP. Purging earlier could miss the moment when the import holds its rows.
  for (int i = 0; i < 400 && sleeping.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sleeping = query("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '" + s +
                     "' AND ID <> CONNECTION_ID() AND STATE = 'User sleep'");
  }
  ASSERT_EQ(sleeping.size(), 1u) << "the import never reached its message row";

  // The purge has to run before the wait below; once the import has ended there would be no
  // uncommitted rows left to wait for.
  const RunResult purged = run("setpurge", args("FULL"));
  const RunResult imported = repo().wait(import);
  EXPECT_EQ(purged.status, 0) << purged.out;
  // Four seconds is half the import's sleep, so a purge that was held up until the import went on
  // would take longer than this.
  EXPECT_LT(purged.seconds, 4.0) << purged.out;
  EXPECT_EQ(rowsOf(120), std::vector<int>(kTableCount, 0));
  EXPECT_EQ(imported.status, 0) << imported.out;
  // The import must not suffer from the purge either: its three elements, invoice, amount and
  // payee, are all there.
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + prefix() + "M_ELEMENT WHERE PROJECT = 101"), (Rows{{"3"}}));
}

// The alias gives this test a suite name of its own, so it runs on MariaDB alone while sharing the
// fixture of the others.
INSTANTIATE_TEST_SUITE_P(Mariadb, SetpurgeMariadbTest, ::testing::Values(Backend::Mariadb), BackendParamName());

}  // namespace
}  // namespace e2e
