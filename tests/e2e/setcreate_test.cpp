// setcreate end to end: a new set takes the repository's next key with its
// "Parser" attribute, can be imported into, listed, purged and made again;
// refused names and keys and database errors write nothing; two runs at
// once never share a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Each test runs the setcreate program as a process of its own and then checks three things
// together: exit status, printed text and the rows left in the database. The tests count on a
// starting repository with one set, DEMO under key 101, one attribute row and a next key of 102.
// Expected output is put together by the fixture from the same connection data the program was
// given, while small queries read the state back in a fixed order. One test goes further and hands
// the new set to xsdload, setshow and setpurge in turn, so the order of its steps matters. The
// last one starts two processes side by side.
const char* const kSchema =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <xs:element name=\"note\"><xs:complexType><xs:sequence>\n"
    "    <xs:element name=\"to\" type=\"xs:string\"/>\n"
    "  </xs:sequence></xs:complexType></xs:element>\n"
    "</xs:schema>\n";

class SetcreateTest : public E2eTest {
 protected:
  // Goes straight in front of a table name and carries its own point, "main." on SQLite for
  // example, so statements and expected messages are made by plain joining.
  std::string prefix() { return repo().prefix(); }

  // The set name has to be the first argument, ahead of the connection arguments that toolArgs()
  // supplies, hence the insert at the front.
  std::vector<std::string> args(const std::string& set) {
    std::vector<std::string> a = repo().toolArgs();
    a.insert(a.begin(), set);
    return a;
  }

  // What a run prints up to a successful connection. The password appears as asterisks whatever
  // its length, so it takes no part in the expected text.
  std::string head() {
    return "TAVU Message Set creation utility V1.0\n"
           "Connecting to database " + repo().dsn() + " using " + repo().user() + " pw ********\n"
           "Connection successful " + repo().dsn() + "\n";
  }
  // The complete output of a successful run. Tests compare it for equality, so an extra warning or
  // a missing line fails them. The key stands in it twice, as read from REPOSITORY and as given to
  // the set; nextElementId is 1000 for every new set.
  std::string created(const std::string& name, int key) {
    return head() + "Creating message set " + name + " in " + prefix() + "PROJECT table\n" +
           "Next message set key " + std::to_string(key) + " read from " + prefix() + "REPOSITORY table\n" +
           "Message set " + name + " created with key " + std::to_string(key) + " nextElementId 1000\n";
  }

  // Sorted by key, so a comparison with literal rows does not hang on the order in which the
  // engine returns them.
  Rows sets() { return query("SELECT PROJECT_KEY, NEXT_ID, NAME FROM " + prefix() + "PROJECT ORDER BY PROJECT_KEY"); }
  // A successful run uses the value found here as its key and leaves it one higher; a refused run
  // must leave it as it was.
  Rows nextKey() { return query("SELECT NEXT_PROJECT_KEY FROM " + prefix() + "REPOSITORY"); }
  // Counts over all sets on purpose: an attribute row left behind by a failed run shows up
  // whatever set it was written for.
  Rows attributeCount() { return query("SELECT COUNT(*) FROM " + prefix() + "M_ATTRIBUTE"); }

  // An import of kSchema into `set`, as a message named Note.
  RunResult importInto(const std::string& set) {
    std::string settings = repo().connectionSettings();
    const std::string seeded = "MESSAGESET=DEMO\n";
    // The connection settings name DEMO as the target, and this swaps in the wanted set. If the
    // seeded line were not there, find would give npos and replace would throw std::out_of_range,
    // so the import cannot quietly go into DEMO.
    settings.replace(settings.find(seeded), seeded.size(), "MESSAGESET=" + set + "\n");
    repo().writeFile("note.xsd", kSchema);
    // The message name Note comes back as Note_MSG in the listing that setshow prints.
    repo().writeFile("note.params", settings + "ROOTELEMENT=note\nMESSAGENAME=Note\n[FILELIST]\nnote.xsd\n");
    return run("xsdload", {"note.params"});
  }
};

TEST_P(SetcreateTest, NewSetIsImportedIntoListedPurgedAndMadeAgain) {
  RunResult res = run("setcreate", args("ORDERS"));
  EXPECT_EQ(res.status, 0) << res.out;
  EXPECT_EQ(res.out, created("ORDERS", 102));
  // The new set starts with the same NEXT_ID as DEMO, and DEMO's own row is unchanged.
  EXPECT_EQ(sets(), (Rows{{"101", "1000", "DEMO"}, {"102", "1000", "ORDERS"}}));
  EXPECT_EQ(nextKey(), (Rows{{"103"}}));
  // The "Parser" attribute as the seed writes DEMO's, dated by the run.
  const std::string columns =
      "ATTR_ID, COMPONENT_CLASS, ATTR_NAME, ATTR_TYPE, ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, "
      "PLUGIN_ATTR_KEY, ATTR_VALUE, ATTR_LVALUE, STATUS";
  // Comparing with DEMO's row instead of literals ties the program to the seed: a change in one
  // alone fails here. The columns that must differ between two sets, or that hold a date, are left
  // out and checked below.
  EXPECT_EQ(query("SELECT " + columns + " FROM " + prefix() + "M_ATTRIBUTE WHERE PROJECT = 102"),
            query("SELECT " + columns + " FROM " + prefix() + "M_ATTRIBUTE WHERE PROJECT = 101"));
  const Rows own = query("SELECT COMPONENT_ID, DEFINED_PROJECT, LAST_MOD_PROJECT, CREATE_DATE, LAST_MOD_DATE FROM " +
                         prefix() + "M_ATTRIBUTE WHERE PROJECT = 102");
  ASSERT_EQ(own.size(), 1u);
  // For a set's own attribute the component and both project columns hold the set's key, so 102 is
  // expected three times.
  EXPECT_EQ((Row{own[0][0], own[0][1], own[0][2]}), (Row{"102", "102", "102"}));
  EXPECT_TRUE(matches(own[0][3], kTimestampPattern)) << own[0][3];
  // Creation and last change must be the same text, so a new row does not look as if it had been
  // modified later.
  EXPECT_EQ(own[0][3], own[0][4]);

  res = importInto("ORDERS");
  ASSERT_EQ(res.status, 0) << res.out;
  // The comparison is with the whole result, so it also proves that the import left exactly one
  // "Parser" row and did not add a second beside the one setcreate wrote.
  EXPECT_EQ(query("SELECT ATTR_VALUE FROM " + prefix() + "M_ATTRIBUTE WHERE PROJECT = 102 AND ATTR_NAME = 'Parser'"),
            (Rows{{"XML"}}));
  res = run("setshow", repo().toolArgs());
  EXPECT_EQ(res.status, 0);
  // The six digits are left open because they depend on how many identifiers the import took. The
  // key is padded to five, 102 giving 00102.
  EXPECT_TRUE(matches(res.out, R"([\s\S]*\n00102 \d{6} ORDERS\n   \d{6} Note_MSG\n)")) << res.out;

  res = run("setpurge", args("ORDERS"));
  EXPECT_EQ(res.status, 0) << res.out;
  res = run("setshow", repo().toolArgs());
  EXPECT_EQ(res.out.find("ORDERS"), std::string::npos) << res.out;

  // The name is free again; the key moves on.
  res = run("setcreate", args("ORDERS"));
  EXPECT_EQ(res.status, 0) << res.out;
  EXPECT_EQ(res.out, created("ORDERS", 103));
  // The first run moved NEXT_PROJECT_KEY to 103 and the purge did not move it back, so 102 stays a
  // gap. NEXT_ID begins at 1000 again, with nothing carried over from the purged set.
  EXPECT_EQ(sets(), (Rows{{"101", "1000", "DEMO"}, {"103", "1000", "ORDERS"}}));
  res = importInto("ORDERS");
  EXPECT_EQ(res.status, 0) << res.out;
}

TEST_P(SetcreateTest, RefusedNamesWriteNothing) {
  // A name stored with trailing blanks, to show that the check for an existing name disregards
  // them. Key 90 lies below the next key 102 and so cannot clash with it.
  ASSERT_TRUE(exec("INSERT INTO " + prefix() + "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (90, 1, 'PADDED   ')"));
  const Rows setsBefore = sets();
  const std::string tail = "; nothing was written\n";
  struct Case {
    const char* note;
    std::string name;
    int status;
    std::string message;  // the line that says why
  };
  // Status 3 marks a name refused for its form, status 4 one that is in the table already. The
  // limits are met closely: 128 letters are one more than allowed, and in "A\x1b[2J" the escape
  // character is the second one, hexadecimal 1b being 27.
  const Case cases[] = {
      {"exists", "DEMO", 4, "***** Message set DEMO exists already (key 101)" + tail},
      {"exists blank-padded", "PADDED", 4, "***** Message set PADDED exists already (key 90)" + tail},
      {"empty", "", 3, "***** Message set name is empty\n"},
      {"too long", std::string(128, 'L'), 3,
       "***** Message set name " + std::string(128, 'L') + " is longer than 127 characters\n"},
      {"control character", "A\x1b[2J", 3,
       "***** Message set name: character 2 (code 27) is not a printable ASCII character\n"},
      {"trailing blank", "NEW ", 3, "***** Message set name 'NEW ' begins or ends with a blank\n"},
      {"read by setpurge as a key", "150", 3,
       "***** Message set name 150 begins with a number above 99, which setpurge takes for a message set key\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    RunResult res = run("setcreate", args(c.name));
    EXPECT_EQ(res.status, c.status) << res.out;
    // The message ends in a line break, which is cut off here because hasLine looks for a line
    // without it.
    EXPECT_TRUE(hasLine(res.out, c.message.substr(0, c.message.size() - 1))) << res.out;
    EXPECT_EQ(res.out.find("*****Database error"), std::string::npos) << res.out;
    // Form checks come before the connection.
    EXPECT_EQ(res.out.find("Connecting to database") == std::string::npos, c.status == 3) << res.out;
  }
  EXPECT_EQ(sets(), setsBefore);
  EXPECT_EQ(nextKey(), (Rows{{"102"}}));
  EXPECT_EQ(attributeCount(), (Rows{{"1"}}));

  // A name that differs only in case is another name on every engine.
  RunResult res = run("setcreate", args("demo"));
  EXPECT_EQ(res.status, 0) << res.out;
  // Key 102 also proves that none of the refused runs above used up a key.
  EXPECT_EQ(query("SELECT NAME FROM " + prefix() + "PROJECT WHERE PROJECT_KEY = 102"), (Rows{{"demo"}}));
}

TEST_P(SetcreateTest, UnusableNextKeyIsRefused) {
  // A set added by hand under the very key that REPOSITORY would give out next, without the
  // counter being moved.
  ASSERT_TRUE(exec("INSERT INTO " + prefix() + "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (102, 1, 'BY_HAND')"));
  const std::string repository = prefix() + "REPOSITORY";
  struct Case {
    const char* note;
    std::string change;
    std::string message;
  };
  // The changes build on one another in the same row. 32767 is a valid key in itself but is
  // refused because the counter could not go on to 32768. In the last case the key is still NULL
  // from the case before, yet the message is about the missing row, so the row of level 512 is
  // looked for first.
  const Case cases[] = {
      {"taken by a set", "UPDATE " + repository + " SET NEXT_PROJECT_KEY = 102",
       "***** Key 102, the NEXT_PROJECT_KEY of " + repository + ", is held by message set BY_HAND"},
      {"last key", "UPDATE " + repository + " SET NEXT_PROJECT_KEY = 32767",
       "***** NEXT_PROJECT_KEY 32767 of " + repository + " is the last 16-bit key and could not advance"},
      {"no key", "UPDATE " + repository + " SET NEXT_PROJECT_KEY = NULL",
       "***** NEXT_PROJECT_KEY NULL of " + repository + " is not a key of the 16-bit range (-32768 to 32767)"},
      {"no repository row", "UPDATE " + repository + " SET REPOSITORY_LEVEL = 511",
       "***** " + repository + " holds no row of level 512"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ASSERT_TRUE(exec(c.change));
    RunResult res = run("setcreate", args("ORDERS"));
    EXPECT_EQ(res.status, 5) << res.out;
    EXPECT_TRUE(hasLine(res.out, c.message + "; nothing was written")) << res.out;
    // The two sets are DEMO and BY_HAND; ORDERS must not have been added.
    EXPECT_EQ(query("SELECT COUNT(*) FROM " + prefix() + "PROJECT"), (Rows{{"2"}}));
    EXPECT_EQ(attributeCount(), (Rows{{"1"}}));
  }

  // Only SQLite can hold a wider key (an older file without the range
  // checks); read as 16 bits, 65637 would be DEMO's 101.
  if (backend() != Backend::Sqlite) return;
  ASSERT_TRUE(exec("PRAGMA ignore_check_constraints = ON"));
  // The level goes back to 512 because the last case left it at 511; otherwise the run would stop
  // at the missing row and never judge the key. 65637 less 65536 is 101.
  ASSERT_TRUE(exec("UPDATE main.REPOSITORY SET NEXT_PROJECT_KEY = 65637, REPOSITORY_LEVEL = 512"));
  ASSERT_TRUE(exec("PRAGMA ignore_check_constraints = OFF"));
  RunResult res = run("setcreate", args("ORDERS"));
  EXPECT_EQ(res.status, 5) << res.out;
  EXPECT_TRUE(hasLine(res.out, "***** NEXT_PROJECT_KEY 65637 of main.REPOSITORY is not a key of the 16-bit range "
                               "(-32768 to 32767); nothing was written"))
      << res.out;
  EXPECT_EQ(query("SELECT COUNT(*) FROM main.PROJECT"), (Rows{{"2"}}));
}

TEST_P(SetcreateTest, DatabaseErrorRollsBackTheWholeSet) {
  // The attribute insert fails on a row that holds its key already, after
  // the PROJECT row went in.
  ASSERT_TRUE(exec("INSERT INTO " + prefix() + "M_ATTRIBUTE (PROJECT, ATTR_ID, ATTR_NAME) VALUES (102, 1, 'STRAY')"));
  RunResult res = run("setcreate", args("ORDERS"));
  EXPECT_EQ(res.status, 2) << res.out;
  // The SQLSTATE is matched as any word, since the engines report a duplicate key with different
  // codes.
  EXPECT_TRUE(matches(res.out, R"([\s\S]*\n\*\*\*\*\*Database error -1 during SQLExecDirect2 in routine createProject )"
                               R"(SQLSTATUS \w+\n[\s\S]*)"))
      << res.out;
  const std::vector<std::string> outLines = lines(res.out);
  // Stops the test before the index size() - 2 below could wrap round on a short output.
  ASSERT_GE(outLines.size(), 2u);
  EXPECT_EQ(outLines[outLines.size() - 2], "***** Errors were detected updating the KEL database");
  EXPECT_EQ(outLines.back(), "***** Database changes have been rolled back");
  // The PROJECT row had gone in before the error, so its absence shows that the rollback covers
  // the whole set and not just the failing statement.
  EXPECT_EQ(sets(), (Rows{{"101", "1000", "DEMO"}}));
  EXPECT_EQ(nextKey(), (Rows{{"102"}}));
}

TEST_P(SetcreateTest, UsageAndUnknownDataSourceWriteNothing) {
  RunResult res = run("setcreate", {"ORDERS"});
  EXPECT_EQ(res.status, 1);
  EXPECT_EQ(res.out,
            "TAVU Message Set creation utility V1.0\n\nsetcreate V1.00\n\nCommand usage is:\n\n"
            "  setcreate MessageSetName KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}\n\n");
  // A set name and a data source are enough to get past the usage check, so this run fails at the
  // connection instead.
  res = run("setcreate", {"ORDERS", "no_such_source"});
  EXPECT_EQ(res.status, -1) << res.out;
  EXPECT_TRUE(hasLine(res.out, "Unable to connect to KEL database no_such_source - exiting program")) << res.out;
  EXPECT_EQ(sets(), (Rows{{"101", "1000", "DEMO"}}));
}

// Two runs started together: on the servers a trigger holds the first
// one's transaction open for a second after its PROJECT row; on SQLite the
// test holds the write lock while both start.
TEST_P(SetcreateTest, TwoRunsAtOnceNeverShareAKey) {
  const std::string s = repo().schema();
  if (backend() == Backend::Mariadb) {
    // A MariaDB trigger may not return a result set, so the value of SLEEP is put into a variable.
    ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".linger AFTER INSERT ON " + s +
                     ".PROJECT FOR EACH ROW SET @slept = SLEEP(1)"));
  } else if (backend() == Backend::Postgres) {
    // PERFORM runs the sleep and drops its result, which plpgsql requires for a query whose result
    // is not used.
    ASSERT_TRUE(exec("CREATE FUNCTION " + s +
                     ".linger() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(1); RETURN NEW; END $$"));
    ASSERT_TRUE(exec("CREATE TRIGGER linger AFTER INSERT ON " + s + ".PROJECT FOR EACH ROW EXECUTE FUNCTION " + s +
                     ".linger()"));
  }
  // Starts both processes before waiting for either. The results come back in the order of the
  // arguments, not in the order of finishing.
  const auto together = [&](const std::string& first, const std::string& second) {
    if (backend() == Backend::Sqlite) {
      // IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the first
      // write, and the two runs would not be held up.
      EXPECT_TRUE(exec("BEGIN IMMEDIATE"));
    }
    Process a = repo().start("setcreate", args(first));
    Process b = repo().start("setcreate", args(second));
    if (backend() == Backend::Sqlite) {
      // Long enough for both to reach the lock, well inside the data
      // source's busy timeout (5 s).
      std::this_thread::sleep_for(std::chrono::seconds(2));
      EXPECT_TRUE(exec("COMMIT"));
    }
    std::vector<RunResult> r;
    // Waiting for one after the other is no loss, as both are running by now. The limit turns a
    // deadlock into a failed test instead of a hang.
    r.push_back(repo().wait(a, std::chrono::seconds(60)));
    r.push_back(repo().wait(b, std::chrono::seconds(60)));
    return r;
  };

  std::vector<RunResult> r = together("FIRST", "SECOND");
  EXPECT_EQ(r[0].status, 0) << r[0].out;
  EXPECT_EQ(r[1].status, 0) << r[1].out;
  // Either run may win the race, so only the keys are compared and not which name got which key.
  Rows made = query("SELECT PROJECT_KEY FROM " + prefix() + "PROJECT WHERE PROJECT_KEY > 101 ORDER BY PROJECT_KEY");
  EXPECT_EQ(made, (Rows{{"102"}, {"103"}}));
  // Each attribute row must name its own set in both columns; a run that mixed up the two keys
  // would show as 102 beside 103.
  EXPECT_EQ(query("SELECT PROJECT, COMPONENT_ID FROM " + prefix() +
                  "M_ATTRIBUTE WHERE PROJECT > 101 ORDER BY PROJECT"),
            (Rows{{"102", "102"}, {"103", "103"}}));
  EXPECT_EQ(nextKey(), (Rows{{"104"}}));

  // The same name twice at once: one set, the other run refused.
  r = together("TWIN", "TWIN");
  // Sorted because either run may be the one refused: 0 is the run that made the set, 4 the one
  // that found the name taken.
  std::vector<int> statuses = {r[0].status, r[1].status};
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{0, 4})) << r[0].out << r[1].out;
  EXPECT_EQ(query("SELECT PROJECT_KEY FROM " + prefix() + "PROJECT WHERE NAME = 'TWIN'"), (Rows{{"104"}}));
  // One step from 104 to 105, not two: the refused run used up no key.
  EXPECT_EQ(nextKey(), (Rows{{"105"}}));
}

MR_E2E_ALL_BACKENDS(SetcreateTest);

}  // namespace
}  // namespace e2e
