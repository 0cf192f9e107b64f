// A message set whose key no 16-bit value holds, as an older or foreign
// SQLite repository may carry it (the rows go in past the definition's
// checks): no program reads it as another set's key. Each key below narrows
// or truncates to DEMO's 101 when read as a short or as a wide integer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Tables with a row of DEMO's, and the column that holds the set's key.
struct SeededTable {
  const char* name;
  const char* columns;  // the key column first
};
const SeededTable kTables[] = {
    {"M_MEMBER_ATTRIBUTE", "PROJECT, ATTR_ID"}, {"M_CATEGORY", "PROJECT, ID_VALUE"},
    {"M_CONTEXT_TAG", "PROJECT, ID_VALUE"},     {"M_VALID_VALUE", "PROJECT, ID_VALUE"},
    {"VALID_VALUE_MEMBER", "PROJECT, CHILD_ID"}, {"CATEGORY_MEMBER", "PROJECT, CHILD_ID"},
    {"MSG_CONTEXTTAG_MBR", "PROJECT, CHILD_ID"}, {"M_CONST_DEF", "PROJECT, ID_VALUE"},
    {"M_TRANSACTION", "PROJECT, ID_VALUE"},     {"TRANSACTION_MEMBER", "PROJECT, CHILD_ID"},
    {"M_ELEMENT", "PROJECT, ID_VALUE"},         {"TYPE_MEMBER", "PROJECT, CHILD_ID"},
    {"M_MESSAGE", "PROJECT, ID_VALUE"},         {"M_LENGTH", "PROJECT, ID_VALUE"},
    {"M_TYPE", "PROJECT, ID_VALUE"},            {"PROJECT_DEP_MEMBER", "PROJECT_KEY, DEP_PROJECT_KEY"},
    {"USER_MEMBER", "PROJECT_KEY, USER_NAME"},  {"REG_PLUGIN_MEMBER", "PROJECT_KEY, PLUGIN_KEY"},
};

struct WideKey {
  const char* note;
  const char* literal;  // as written into the rows of WRAP
  const char* shown;    // as the programs name it
  bool whole;           // a whole number: setshow lists its messages
};
const WideKey kKeys[] = {
    {"narrows to 101 as a short", "65637", "65637", true},
    {"negative, narrows to 101 as a short", "-65435", "-65435", true},
    {"a fraction, 101 as a wide integer", "101.5", "101.5", false},
    {"text, 101 as a wide integer", "'101abc'", "101abc", false},
};

class WideSetKeyTest : public SqliteTest {
 protected:
  // DEMO with a row in every table it can have one in, and WRAP under `key`
  // with its own message, written past the definition's checks.
  void seed(const WideKey& key) {
    ASSERT_TRUE(exec("PRAGMA ignore_check_constraints = ON"));
    for (const SeededTable& t : kTables) {
      const std::string second = std::string(t.name) == "USER_MEMBER" ? "'demo_user'" : "7";
      ASSERT_TRUE(exec(std::string("INSERT INTO main.") + t.name + " (" + t.columns + ") VALUES (101, " + second +
                       ")"));
    }
    ASSERT_TRUE(exec("UPDATE main.M_MESSAGE SET IDENTIFIER = 'DEMO_ONE_MSG', NAME = 'DEMO_ONE_MSG'"));
    const std::string k = key.literal;
    ASSERT_TRUE(exec("INSERT INTO main.PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (" + k + ", 2000, 'WRAP')"));
    ASSERT_TRUE(exec("INSERT INTO main.M_MESSAGE (PROJECT, ID_VALUE, IDENTIFIER, NAME) VALUES (" + k +
                     ", 1999, 'WRAP_ONE_MSG', 'WRAP_ONE_MSG')"));
    ASSERT_TRUE(exec("INSERT INTO main.M_ATTRIBUTE (PROJECT, ATTR_ID, ATTR_NAME, ATTR_GROUP, ATTR_VALUE) VALUES (" +
                     k + ", 1, 'Parser', 'Run Time', 'NONE')"));
    ASSERT_TRUE(exec("PRAGMA ignore_check_constraints = OFF"));
  }

  // A new repository seeded for `key` (the first one comes from SetUp);
  // its rows as everything() gives them.
  Rows freshRepository(const WideKey& key) {
    if (&key != &kKeys[0]) {
      closeRepository();
      openRepository(backend());
    }
    seed(key);
    return everything();
  }

  // Every row of every table, each led by its table's name and given with
  // the storage class of each value, in storage order.
  Rows everything() {
    Rows all;
    for (const Row& table : query("SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name")) {
      for (const Row& column : query("SELECT name FROM pragma_table_info('" + table[0] + "') ORDER BY cid")) {
        for (Row r : query("SELECT rowid, typeof(" + column[0] + "), quote(" + column[0] + ") FROM main." +
                           table[0] + " ORDER BY rowid")) {
          r.insert(r.begin(), {table[0], column[0]});
          all.push_back(r);
        }
      }
    }
    return all;
  }

  std::vector<std::string> toolArgs(const std::string& first) {
    std::vector<std::string> args = repo().toolArgs();
    args.insert(args.begin(), first);
    return args;
  }
};

TEST_F(WideSetKeyTest, ImportersRefuseTheSetWith102AndWriteNothing) {
  const std::string xsd =
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <xs:element name=\"note\" type=\"xs:string\"/>\n"
      "</xs:schema>\n";
  const std::string dtd = "<!ELEMENT note (#PCDATA)>\n";
  for (const WideKey& key : kKeys) {
    SCOPED_TRACE(key.note);
    const Rows before = freshRepository(key);
    for (const char* program : {"xsdload", "dtdload"}) {
      SCOPED_TRACE(program);
      std::string settings = repo().connectionSettings();
      settings.replace(settings.find("MESSAGESET=DEMO"), 15, "MESSAGESET=WRAP");
      const bool schema = std::string(program) == "xsdload";
      repo().writeFile("note.in", schema ? xsd : dtd);
      repo().writeFile("run.params", settings + "ROOTELEMENT=note\n[FILELIST]\nnote.in\n");
      const RunResult res = run(program, {"run.params"});
      EXPECT_EQ(res.status, 102) << res.out;
      EXPECT_TRUE(hasLine(res.out, std::string("***** Error - Message set WRAP has key ") + key.shown +
                                       ", outside the 16-bit range (-32768 to 32767)"))
          << res.out;
      EXPECT_TRUE(hasLine(res.out, "Errors accessing KEL database - RC = 0")) << res.out;
      EXPECT_EQ(everything(), before);
    }
  }
}

// The other 16-bit column the importers read: the repository's next key.
TEST_F(WideSetKeyTest, ImportersRefuseARepositoryRowWhoseNextKeyIsTooWide) {
  ASSERT_TRUE(exec("PRAGMA ignore_check_constraints = ON"));
  ASSERT_TRUE(exec("UPDATE main.REPOSITORY SET NEXT_PROJECT_KEY = 65638"));
  const Rows before = everything();
  repo().writeFile("note.dtd", "<!ELEMENT note (#PCDATA)>\n");
  repo().writeParams("run.params", "ROOTELEMENT=note\n[FILELIST]\nnote.dtd\n");
  const RunResult res = run("dtdload", {"run.params"});
  EXPECT_EQ(res.status, 102) << res.out;
  EXPECT_TRUE(hasLine(res.out,
                      "***** Error - REPOSITORY row has NEXT_PROJECT_KEY 65638, outside the 16-bit range "
                      "(-32768 to 32767)"))
      << res.out;
  EXPECT_EQ(everything(), before);
}

TEST_F(WideSetKeyTest, SetpurgeRefusesTheSetWithStatus3AndDeletesNothing) {
  for (const WideKey& key : kKeys) {
    SCOPED_TRACE(key.note);
    const Rows before = freshRepository(key);
    const RunResult res = run("setpurge", toolArgs("WRAP"));
    EXPECT_EQ(res.status, 3) << res.out;
    EXPECT_EQ(normalized(res.out),
              "TAVU Message Set removal utility V1.0 ***BETA1*** <BUILD_DATE>\n"
              "Connecting to database mr_repo using mr_user pw ********\n"
              "Connection successful mr_repo\n"
              "Looking for message set WRAP in main.PROJECT table\n"
              "***** Message set WRAP has key " +
                  std::string(key.shown) + ", outside the 16-bit range (-32768 to 32767); nothing was deleted\n");
    EXPECT_EQ(everything(), before);
  }
}

TEST_F(WideSetKeyTest, SetshowListsTheSetWithItsRealKeyAndItsOwnMessages) {
  const std::string demo = "00101 001000 DEMO\n   000007 DEMO_ONE_MSG\n";
  for (const WideKey& key : kKeys) {
    SCOPED_TRACE(key.note);
    const Rows before = freshRepository(key);
    const RunResult res = run("setshow", repo().toolArgs());
    EXPECT_EQ(res.status, 0) << res.out;
    std::string wrap;
    if (key.whole) {
      wrap = std::string(key.shown) + " 002000 WRAP\n   001999 WRAP_ONE_MSG\n";
    } else {
      wrap = std::string(key.shown) + " 002000 WRAP\n***** Message set WRAP has key " + key.shown +
             ", not a whole number: its messages are not listed\n";
    }
    // By key: the negative one before DEMO, the others after it.
    const std::string listing = key.literal[0] == '-' ? wrap + demo : demo + wrap;
    EXPECT_EQ(res.out,
              "TAVU Message Set list utility V1.1\n"
              "Connecting to database mr_repo using mr_user pw ********\n"
              "Connected to database mr_repo\n"
              "\nId   NxtElem Name\n   Msg ID Message Name\n\n" +
                  listing);
    EXPECT_EQ(everything(), before);
  }
}

TEST_F(WideSetKeyTest, DefinitionRefusesValuesOutsideSixteenBits) {
  struct Case {
    const char* note;
    const char* insert;
    bool accepted;
  };
  const Case cases[] = {
      {"the issue's set", "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (65637, 1, 'WRAP')", false},
      {"one past the top", "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (32768, 1, 'TOP')", false},
      {"one below the bottom", "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (-32769, 1, 'BOTTOM')", false},
      {"the top", "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (32767, 1, 'TOP')", true},
      {"the bottom", "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (-32768, 1, 'BOTTOM')", true},
      {"a row's set", "M_MESSAGE (PROJECT, ID_VALUE) VALUES (65637, 1)", false},
      {"a row's defining set", "M_ELEMENT (PROJECT, ID_VALUE, DEFINED_PROJECT) VALUES (101, 1, 65637)", false},
      {"a member's position", "TYPE_MEMBER (PROJECT, SEQUENCE_NUM) VALUES (101, 40000)", false},
      {"the next key", "REPOSITORY (REPOSITORY_LEVEL, NEXT_PROJECT_KEY) VALUES (1, 65637)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::string error = repo().tryExec(std::string("INSERT INTO main.") + c.insert);
    if (c.accepted) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find("CHECK constraint failed"), std::string::npos) << error;
    }
  }
  EXPECT_EQ(query("SELECT PROJECT_KEY FROM main.PROJECT ORDER BY PROJECT_KEY"),
            (Rows{{"-32768"}, {"101"}, {"32767"}}));
}

}  // namespace
}  // namespace e2e
