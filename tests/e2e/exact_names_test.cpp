// Names compare exactly on every engine, case and accents included, as XML
// names do: a message set, element or type is never found under a name
// that only folds to its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// xsdload of a one-element schema into message set "demo".
RunResult importNoteIntoLowerCaseSet(Repository& repo) {
  std::string settings = repo.connectionSettings();
  settings.replace(settings.find("MESSAGESET=DEMO"), 15, "MESSAGESET=demo");
  repo.writeFile("note.xsd",
                 "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                 "<xsd:element name=\"note\" type=\"xsd:string\"/>\n</xsd:schema>\n");
  repo.writeFile("run.parms", settings + "ROOTELEMENT=note\n[FILELIST]\nnote.xsd\n");
  return repo.run("xsdload", {"run.parms"});
}

class ExactNamesTest : public E2eTest {
 protected:
  std::string p() { return repo().prefix(); }

  // Message set "demo" (key 102, NEXT_ID 2000) beside the seeded "DEMO".
  void addLowerCaseSet() {
    ASSERT_TRUE(exec("INSERT INTO " + p() + "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (102, 2000, 'demo')"));
    ASSERT_TRUE(exec("INSERT INTO " + p() +
                     "M_ATTRIBUTE (PROJECT, ATTR_ID, ATTR_NAME, ATTR_GROUP, ATTR_VALUE) "
                     "VALUES (102, 1, 'Parser', 'Run Time', 'NONE')"));
  }

  // The names of one table's rows, sorted here: the engines sort text apart.
  std::vector<std::string> names(const std::string& table) {
    std::vector<std::string> out;
    for (const Row& r : query("SELECT NAME FROM " + p() + table)) out.push_back(r[0]);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_P(ExactNamesTest, SetsNamedAlikeButForCaseStayApart) {
  addLowerCaseSet();
  const RunResult imported = importNoteIntoLowerCaseSet(repo());
  ASSERT_EQ(imported.status, 0) << imported.out;
  EXPECT_EQ(query("SELECT DISTINCT PROJECT FROM " + p() + "M_ELEMENT"), (Rows{{"102"}}));
  EXPECT_EQ(query("SELECT PROJECT_KEY, NEXT_ID FROM " + p() + "PROJECT WHERE PROJECT_KEY = 101"),
            (Rows{{"101", "1000"}}));
  EXPECT_EQ(query("SELECT PROJECT, ATTR_VALUE FROM " + p() + "M_ATTRIBUTE WHERE ATTR_NAME = 'Parser' ORDER BY PROJECT"),
            (Rows{{"101", "NONE"}, {"102", "XML"}}));

  const Rows demoRows = query("SELECT PROJECT, ATTR_ID FROM " + p() + "M_ATTRIBUTE WHERE PROJECT = 101");
  // Names that fold to a set's name but are not it: no set is found.
  for (const char* other : {"Demo", "d\xc3\xa9mo", "DEMo"}) {
    SCOPED_TRACE(other);
    std::vector<std::string> args = repo().toolArgs();
    args.insert(args.begin(), other);
    const RunResult res = run("setpurge", args);
    EXPECT_EQ(res.status, 100) << res.out;
    EXPECT_TRUE(hasLine(res.out, std::string("Messageset ") + other + " not found in PROJECT table")) << res.out;
  }
  std::vector<std::string> args = repo().toolArgs();
  args.insert(args.begin(), "demo");
  const RunResult purged = run("setpurge", args);
  EXPECT_EQ(purged.status, 0) << purged.out;
  EXPECT_TRUE(hasLine(purged.out, "Deleting table information for message set id 102 name demo")) << purged.out;
  EXPECT_EQ(query("SELECT PROJECT_KEY, NAME FROM " + p() + "PROJECT"), (Rows{{"101", "DEMO"}}));
  EXPECT_EQ(query("SELECT PROJECT, ATTR_ID FROM " + p() + "M_ATTRIBUTE"), demoRows);
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + p() + "M_ELEMENT"), (Rows{{"0"}}));
}

TEST_P(ExactNamesTest, ElementsAndTypesNamedAlikeButForCaseAreAllWritten) {
  struct Case {
    const char* program;
    const char* input;
    const char* text;
    std::vector<std::string> elements;
    std::vector<std::string> types;
    const char* rootType;  // holds the four members named alike in pairs
  };
  const Case cases[] = {
      {"xsdload", "main.xsd",
       "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
       "<xsd:complexType name=\"Part\"><xsd:sequence><xsd:element name=\"a\" type=\"xsd:string\"/>"
       "</xsd:sequence></xsd:complexType>\n"
       "<xsd:complexType name=\"part\"><xsd:sequence><xsd:element name=\"b\" type=\"xsd:string\"/>"
       "</xsd:sequence></xsd:complexType>\n"
       "<xsd:element name=\"r\"><xsd:complexType><xsd:sequence>\n"
       "<xsd:element name=\"Name\" type=\"xsd:string\"/><xsd:element name=\"name\" type=\"xsd:string\"/>\n"
       "<xsd:element name=\"P\" type=\"Part\"/><xsd:element name=\"p\" type=\"part\"/>\n"
       "</xsd:sequence></xsd:complexType></xsd:element>\n</xsd:schema>\n",
       {"Name", "P", "a", "b", "name", "p", "r"},
       {"Part_TYPE", "part_TYPE", "r_ANON_TYPE", "r_MSG_TYPE"}, "r_ANON_TYPE"},
      {"dtdload", "main.dtd",
       "<!ELEMENT r (Name, name, P, p)>\n<!ELEMENT Name (#PCDATA)>\n<!ELEMENT name (#PCDATA)>\n"
       "<!ELEMENT P (a)>\n<!ELEMENT p (b)>\n<!ELEMENT a (#PCDATA)>\n<!ELEMENT b (#PCDATA)>\n",
       {"Name", "P", "a", "b", "name", "p", "r"},
       {"P_TYPE", "p_TYPE", "r_MSG_TYPE", "r_TYPE"}, "r_TYPE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    closeRepository();
    openRepository(backend());
    repo().writeFile(c.input, c.text);
    repo().writeParams("run.parms", std::string("ROOTELEMENT=r\n[FILELIST]\n") + c.input + "\n");
    // The report-only run first: it must end as the writing run does.
    for (const bool reportOnly : {true, false}) {
      SCOPED_TRACE(reportOnly ? "report only" : "writing");
      std::vector<std::string> args{"run.parms"};
      if (reportOnly) args.push_back("-r");
      const RunResult res = run(c.program, args);
      EXPECT_EQ(res.status, 0) << res.out;
      EXPECT_FALSE(hasLine(res.out, "*****Warning - element name appears more than once in type")) << res.out;
      if (reportOnly) {
        EXPECT_TRUE(names("M_ELEMENT").empty());
      } else {
        EXPECT_EQ(names("M_ELEMENT"), c.elements);
        EXPECT_EQ(names("M_TYPE"), c.types);
        EXPECT_EQ(query("SELECT COUNT(*) FROM " + p() + "TYPE_MEMBER WHERE TYPE_ID = (SELECT ID_VALUE FROM " + p() +
                        "M_TYPE WHERE NAME = '" + c.rootType + "')"),
                  (Rows{{"4"}}));
      }
    }
  }
}

MR_E2E_ALL_BACKENDS(ExactNamesTest);

// Every character column of a MariaDB repository compares bytes without
// padding, and the name indexes are there. The harness makes the database
// with the server's default collation (utf8mb4_general_ci), as a user's
// existing database may have it: the table definitions alone decide.
using ExactNamesMariadbTest = MariadbTest;

TEST_F(ExactNamesMariadbTest, EveryCharacterColumnUsesTheBinaryCollation) {
  const std::string schema = "'" + repo().schema() + "'";
  const Rows collations = query(
      "SELECT DISTINCT COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = " + schema +
      " AND COLLATION_NAME IS NOT NULL");
  EXPECT_EQ(collations, (Rows{{"utf8mb4_nopad_bin"}}));
  EXPECT_EQ(query("SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = " + schema +
                  " AND COLUMN_NAME = 'NAME_RTRIM' ORDER BY INDEX_NAME"),
            (Rows{{"M_ELEMENT_NAME_IX"}, {"M_MESSAGE_NAME_IX"}, {"M_TYPE_NAME_IX"}, {"PROJECT_NAME_IX"}}));
}

// NAME made binary by an ALTER of NAME alone, while the generated NAME_RTRIM
// kept a case-blind collation: the lookups must not go through the column,
// or "demo" would find DEMO.
TEST_F(ExactNamesMariadbTest, NameColumnOfAnotherCollationIsNotUsed) {
  const std::string p = repo().prefix();
  for (const char* table : {"PROJECT", "M_ELEMENT", "M_TYPE", "M_MESSAGE"}) {
    ASSERT_TRUE(exec("ALTER TABLE " + p + table +
                     " MODIFY NAME_RTRIM VARCHAR(254) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci "
                     "AS (RTRIM(NAME)) VIRTUAL INVISIBLE"));
  }
  std::vector<std::string> args = repo().toolArgs();
  args.insert(args.begin(), "demo");
  const RunResult created = run("setcreate", args);
  ASSERT_EQ(created.status, 0) << created.out;
  const Rows key = query("SELECT PROJECT_KEY FROM " + p + "PROJECT WHERE NAME = 'demo'");
  ASSERT_EQ(key.size(), 1u);

  const RunResult imported = importNoteIntoLowerCaseSet(repo());
  ASSERT_EQ(imported.status, 0) << imported.out;
  EXPECT_EQ(query("SELECT DISTINCT PROJECT FROM " + p + "M_ELEMENT"), key);
  EXPECT_EQ(query("SELECT NEXT_ID FROM " + p + "PROJECT WHERE PROJECT_KEY = 101"), (Rows{{"1000"}}));
}

}  // namespace
}  // namespace e2e
