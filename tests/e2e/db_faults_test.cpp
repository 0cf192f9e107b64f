// Database faults during an import, on every database: an insert the
// database refuses, the server ending the connection, a commit that fails.
// Each time the run reports the error, ends with its status, and leaves no
// row of its own behind.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct Importer {
  const char* program;
  const char* file;
  const char* content;
};

// Both inputs write the element "note" after at least one other element.
const Importer kImporters[] = {
    {"xsdload", "in.xsd",
     "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
     "<xsd:element name=\"order\"><xsd:complexType><xsd:sequence>\n"
     "<xsd:element name=\"qty\" type=\"xsd:int\"/><xsd:element name=\"note\" type=\"xsd:string\"/>\n"
     "<xsd:element name=\"tail\" type=\"xsd:string\"/>\n"
     "</xsd:sequence></xsd:complexType></xsd:element>\n"
     "</xsd:schema>\n"},
    {"dtdload", "in.dtd",
     "<!ELEMENT order (qty, note, tail)>\n<!ELEMENT qty (#PCDATA)>\n<!ELEMENT note (#PCDATA)>\n"
     "<!ELEMENT tail (#PCDATA)>\n"},
};

// Elements, types, attributes and NEXT_ID: the seed's {0, 0, 1, 1000} when
// the run left nothing behind.
std::string seedCountsQuery(const std::string& p) {
  return "SELECT (SELECT COUNT(*) FROM " + p + "M_ELEMENT), (SELECT COUNT(*) FROM " + p + "M_TYPE), (SELECT COUNT(*) FROM " +
         p + "M_ATTRIBUTE), (SELECT NEXT_ID FROM " + p + "PROJECT)";
}

class DbFaultsTest : public E2eTest {
 protected:
  std::string p() { return repo().prefix(); }
  RunResult import(const Importer& imp) {
    repo().writeFile(imp.file, imp.content);
    repo().writeParams("run.params", std::string("ROOTELEMENT=order\n[FILELIST]\n") + imp.file + "\n");
    return run(imp.program, {"run.params"}, {}, std::chrono::seconds(60));
  }
  // The repository holds the seed rows only.
  void expectUnchanged() {
    EXPECT_EQ(query("SELECT (SELECT COUNT(*) FROM " + p() + "M_ELEMENT), (SELECT COUNT(*) FROM " + p() +
                    "M_TYPE), (SELECT COUNT(*) FROM " + p() + "M_LENGTH), (SELECT COUNT(*) FROM " + p() +
                    "M_MESSAGE), (SELECT COUNT(*) FROM " + p() + "TYPE_MEMBER), (SELECT COUNT(*) FROM " + p() +
                    "M_MEMBER_ATTRIBUTE), (SELECT COUNT(*) FROM " + p() + "M_ATTRIBUTE), (SELECT NEXT_ID FROM " +
                    p() + "PROJECT), (SELECT RTRIM(ATTR_VALUE) FROM " + p() + "M_ATTRIBUTE WHERE ATTR_ID = 1)"),
              (Rows{{"0", "0", "0", "0", "0", "0", "1", "1000", "NONE"}}));
  }
  // A trigger on M_ELEMENT that runs `action` when the row "note" arrives.
  void onNoteInsert(const std::string& action) {
    const std::string s = repo().schema();
    if (backend() == Backend::Sqlite) {
      ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".on_note BEFORE INSERT ON M_ELEMENT WHEN RTRIM(NEW.NAME) = 'note' " +
                       "BEGIN " + action + "; END"));
    } else if (backend() == Backend::Mariadb) {
      ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".on_note BEFORE INSERT ON " + s +
                       ".M_ELEMENT FOR EACH ROW BEGIN IF RTRIM(NEW.NAME) = 'note' THEN " + action +
                       "; END IF; END"));
    } else {
      ASSERT_TRUE(exec("CREATE FUNCTION " + s + ".on_note() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + action +
                       "; RETURN NEW; END $$"));
      ASSERT_TRUE(exec("CREATE TRIGGER on_note BEFORE INSERT ON " + s +
                       ".M_ELEMENT FOR EACH ROW WHEN (RTRIM(NEW.NAME) = 'note') EXECUTE FUNCTION " + s +
                       ".on_note()"));
    }
  }
  // The row "note" refused by its trigger; the SQLSTATE of the refusal.
  std::string refuseNote() {
    onNoteInsert(backend() == Backend::Sqlite     ? "SELECT RAISE(ABORT, 'note refused')"
                 : backend() == Backend::Mariadb ? "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'note refused'"
                                                 : "RAISE EXCEPTION 'note refused'");
    return backend() == Backend::Sqlite ? "HY000" : backend() == Backend::Mariadb ? "45000" : "P0001";
  }
  static void expectRolledBack(const RunResult& r) {
    EXPECT_EQ(r.status, 120) << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Errors were detected updating the KEL database")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Database changes have been rolled back"));
  }
};

TEST_P(DbFaultsTest, RefusedInsertRollsTheWholeRunBack) {
  const std::string state = refuseNote();
  for (const Importer& imp : kImporters) {
    SCOPED_TRACE(imp.program);
    RunResult r = import(imp);
    EXPECT_TRUE(hasLine(r.out, "*****Database error -1 during SQLExecute in routine createElement SQLSTATE " + state))
        << r.out;
    expectRolledBack(r);
    // The rows before the refused one went too.
    expectUnchanged();
  }
}

TEST_P(DbFaultsTest, FailedCommitLeavesNoRow) {
  if (backend() == Backend::Mariadb) {
    GTEST_SKIP() << "InnoDB checks every constraint at its statement and has no deferred trigger: "
                    "no commit can be refused";
  }
  const std::string s = repo().schema();
  if (backend() == Backend::Sqlite) {
    // A deferred foreign key that the message row breaks, checked only at
    // commit; the driver enforces foreign keys only when asked to.
    ASSERT_TRUE(exec("CREATE TABLE " + s + ".NOWHERE (ID INTEGER PRIMARY KEY)"));
    ASSERT_TRUE(exec("ALTER TABLE " + s +
                     ".M_MESSAGE ADD COLUMN CHK INTEGER DEFAULT 1 REFERENCES NOWHERE (ID) DEFERRABLE INITIALLY DEFERRED"));
    repo().addDataSourceSettings("FKSupport=1\n");
  } else {
    ASSERT_TRUE(exec("CREATE FUNCTION " + s +
                     ".refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
    ASSERT_TRUE(exec("CREATE CONSTRAINT TRIGGER refuse_message AFTER INSERT ON " + s +
                     ".M_MESSAGE DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION " + s + ".refuse()"));
  }
  const std::string state = backend() == Backend::Sqlite ? "HY000" : "P0001";
  for (const Importer& imp : kImporters) {
    SCOPED_TRACE(imp.program);
    RunResult r = import(imp);
    EXPECT_EQ(r.status, 120) << r.out;
    EXPECT_TRUE(hasLine(r.out, "*****Database error -1 during SQLEndTran(Commit) in routine main SQLSTATE " + state))
        << r.out;
    if (backend() == Backend::Sqlite) {
      // NOTE: SQLite keeps the transaction open when a deferred foreign key
      // refuses the commit, so the disconnect is refused as well; the
      // process end drops the transaction.
      EXPECT_TRUE(hasLine(r.out, std::string("*****Database error -1 during SQLDisconnect in routine ") +
                                     (imp.program == std::string("xsdload") ? "main" : "Main") + " SQLSTATE 25000"))
          << r.out;
    } else {
      EXPECT_EQ(r.out.find("during SQLDisconnect"), std::string::npos) << r.out;
    }
    expectUnchanged();
  }
}

// "note" in the middle of hundreds of rows, most of them sent many to a
// statement: the run reports the refused row where, and as, a run that sends
// each row by itself does, verbose lines and all, and writes nothing.
TEST_P(DbFaultsTest, RefusedRowAmongManyIsReportedAsWhenSentAlone) {
  const std::string state = refuseNote();
  std::string xsd = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                    "<xsd:element name=\"order\"><xsd:complexType><xsd:sequence>\n";
  std::string dtd = "<!ELEMENT order (";
  std::string dtdElements;
  for (int i = 0; i < 300; ++i) {
    const std::string name = i == 150 ? "note" : "e" + std::to_string(i);
    xsd += "<xsd:element name=\"" + name + "\" type=\"xsd:string\"/>\n";
    dtd += (i == 0 ? "" : ", ") + name;
    dtdElements += "<!ELEMENT " + name + " (#PCDATA)>\n<!ATTLIST " + name + " a CDATA #IMPLIED>\n";
  }
  xsd += "</xsd:sequence></xsd:complexType></xsd:element>\n</xsd:schema>\n";
  dtd += ")>\n" + dtdElements;
  const Importer many[] = {{"xsdload", "in.xsd", xsd.c_str()}, {"dtdload", "in.dtd", dtd.c_str()}};
  for (const Importer& imp : many) {
    SCOPED_TRACE(imp.program);
    repo().writeFile(imp.file, imp.content);
    repo().writeParams("run.params", std::string("ROOTELEMENT=order\nINSERTATTRS=Y\n[FILELIST]\n") + imp.file + "\n");
    setenv("MR_ROWS_PER_STATEMENT", "1", 1);
    const RunResult alone = run(imp.program, {"run.params", "-v"}, {}, std::chrono::seconds(60));
    unsetenv("MR_ROWS_PER_STATEMENT");
    const RunResult r = run(imp.program, {"run.params", "-v"}, {}, std::chrono::seconds(60));
    expectRolledBack(r);
    EXPECT_NE(r.out.find("\nCreated Element e149 id "), std::string::npos) << r.out;
    EXPECT_TRUE(hasLine(r.out, "*****Database error -1 during SQLExecute in routine createElement SQLSTATE " + state))
        << r.out;
    EXPECT_EQ(normalized(r.out), normalized(alone.out));
    expectUnchanged();
  }
}

MR_E2E_BOTH_BACKENDS(DbFaultsTest);

// The server ends the import's own connection in the middle of the rows.
TEST_F(PostgresTest, ConnectionEndedDuringImportLeavesNoRow) {
  const std::string s = repo().schema();
  ASSERT_TRUE(exec("CREATE FUNCTION " + s +
                   ".on_note() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
                   "RETURN NEW; END $$"));
  ASSERT_TRUE(exec("CREATE TRIGGER on_note BEFORE INSERT ON " + s +
                   ".M_ELEMENT FOR EACH ROW WHEN (RTRIM(NEW.NAME) = 'note') EXECUTE FUNCTION " + s + ".on_note()"));
  for (const Importer& imp : kImporters) {
    SCOPED_TRACE(imp.program);
    repo().writeFile(imp.file, imp.content);
    repo().writeParams("run.params", std::string("ROOTELEMENT=order\n[FILELIST]\n") + imp.file + "\n");
    RunResult r = run(imp.program, {"run.params"}, {}, std::chrono::seconds(60));
    EXPECT_EQ(r.status, 120) << r.out;
    // The connection is gone (08S01); later statements cannot even start.
    EXPECT_TRUE(hasLine(r.out, "*****Database error -1 during SQLExecute in routine createElement SQLSTATE 08S01"))
        << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Database changes have been rolled back")) << r.out;
    EXPECT_EQ(query(seedCountsQuery(repo().prefix())), (Rows{{"0", "0", "1", "1000"}}));
  }
}

// Another session kills the import's connection while the server works on
// the row "note" (MariaDB cannot end a session from its own trigger).
TEST_F(MariadbTest, ConnectionKilledFromAnotherSessionLeavesNoRow) {
  const std::string s = repo().schema();
  ASSERT_TRUE(exec("CREATE TRIGGER " + s + ".on_note BEFORE INSERT ON " + s +
                   ".M_ELEMENT FOR EACH ROW BEGIN IF RTRIM(NEW.NAME) = 'note' THEN SET @slept = SLEEP(30); END IF; END"));
  for (const Importer& imp : kImporters) {
    SCOPED_TRACE(imp.program);
    repo().writeFile(imp.file, imp.content);
    repo().writeParams("run.params", std::string("ROOTELEMENT=order\n[FILELIST]\n") + imp.file + "\n");
    Process p = repo().start(imp.program, {"run.params"});
    // The import's session, once it sleeps in the trigger.
    Rows victim;
    for (int i = 0; i < 400 && victim.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      victim = query("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '" + s +
                     "' AND ID <> CONNECTION_ID() AND STATE = 'User sleep'");
    }
    ASSERT_EQ(victim.size(), 1u) << "the import never reached the row \"note\"";
    EXPECT_EQ(repo().tryExec("KILL CONNECTION " + victim[0][0]), "");
    RunResult r = repo().wait(p, std::chrono::seconds(60));
    EXPECT_EQ(r.status, 120) << r.out;
    // The connection is gone (08S01, as on PostgreSQL).
    EXPECT_TRUE(hasLine(r.out, "*****Database error -1 during SQLExecute in routine createElement SQLSTATE 08S01"))
        << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Database changes have been rolled back")) << r.out;
    EXPECT_EQ(query(seedCountsQuery(repo().prefix())), (Rows{{"0", "0", "1", "1000"}}));
  }
}

}  // namespace
}  // namespace e2e
