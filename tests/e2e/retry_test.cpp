// RETRY on PostgreSQL: a trigger fails the message insert with a
// serialization failure (SQLSTATE 40001) a given number of times, counted
// by a sequence, which a rollback does not undo. A retried import must write
// exactly what an undisturbed one writes; one out of tries writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace e2e {
namespace {

const char* const kSchema =
    "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "<xsd:element name=\"order\"><xsd:complexType><xsd:sequence>\n"
    "<xsd:element name=\"qty\" type=\"xsd:int\"/><xsd:element name=\"note\" type=\"xsd:string\"/>\n"
    "</xsd:sequence><xsd:attribute name=\"id\" type=\"xsd:string\"/></xsd:complexType></xsd:element>\n"
    "</xsd:schema>\n";

const char* const kDtd =
    "<!ELEMENT invoice (amount, payee)>\n<!ATTLIST invoice ref CDATA #IMPLIED>\n"
    "<!ELEMENT amount (#PCDATA)>\n<!ELEMENT payee (#PCDATA)>\n";

// The part of a run's output from the context read on (that of the last
// attempt when the run was retried), its schema name made "<SCHEMA>".
std::string fromContextRead(const std::string& out, const std::string& schema) {
  std::string n = normalized(out);
  for (std::size_t at; (at = n.find(schema)) != std::string::npos;) n.replace(at, schema.size(), "<SCHEMA>");
  const std::size_t at = n.rfind("Searching for MessageSet");
  return at == std::string::npos ? "" : n.substr(at);
}

class RetryTest : public PostgresTest {
 protected:
  // Makes the first `failures` message inserts fail with SQLSTATE 40001.
  void failMessageInserts(Repository& r, int failures) {
    const std::string s = r.schema();
    ASSERT_TRUE(r.exec("CREATE SEQUENCE " + s + ".attempts"));
    ASSERT_TRUE(r.exec("CREATE FUNCTION " + s + ".conflict() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF nextval('" +
                       s + ".attempts') <= " + std::to_string(failures) +
                       " THEN RAISE EXCEPTION 'conflict' USING ERRCODE = '40001'; END IF; RETURN NEW; END $$"));
    ASSERT_TRUE(r.exec("CREATE TRIGGER conflict BEFORE INSERT ON " + s + ".M_MESSAGE FOR EACH ROW EXECUTE FUNCTION " +
                       s + ".conflict()"));
  }

  RunResult import(Repository& r, const std::string& program, int retries) {
    const bool xsd = program == "xsdload";
    r.writeFile("in.xsd", kSchema);
    r.writeFile("in.dtd", kDtd);
    const std::string params =
        r.writeParams("run.params", std::string("ROOTELEMENT=") + (xsd ? "order" : "invoice") +
                                        "\nRETRY=" + std::to_string(retries) + "\nINSERTATTRS=Y\n[FILELIST]\n" +
                                        (xsd ? "in.xsd" : "in.dtd") + "\n");
    return r.run(program, {params, "-v"});
  }

  // Every row of the set in the tables an import writes, in one order.
  Rows setRows(Repository& r) {
    const std::string p = r.prefix();
    return r.query("SELECT 'E', ID_VALUE, NAME FROM " + p + "M_ELEMENT UNION ALL SELECT 'T', ID_VALUE, NAME FROM " + p +
                   "M_TYPE UNION ALL SELECT 'L', ID_VALUE, NAME FROM " + p +
                   "M_LENGTH UNION ALL SELECT 'M', ID_VALUE, NAME FROM " + p +
                   "M_MESSAGE UNION ALL SELECT 'A', ATTR_ID, ATTR_NAME FROM " + p +
                   "M_ATTRIBUTE UNION ALL SELECT 'MA', ATTR_ID, ATTR_NAME FROM " + p +
                   "M_MEMBER_ATTRIBUTE UNION ALL SELECT 'TM', TYPE_ID, CAST(CHILD_ID AS VARCHAR) FROM " + p +
                   "TYPE_MEMBER UNION ALL SELECT 'P', NEXT_ID, NAME FROM " + p + "PROJECT ORDER BY 1, 2, 3");
  }
};

TEST_F(RetryTest, ARetriedImportWritesWhatAnUndisturbedOneWrites) {
  struct Case {
    const char* program;
    int failures;
    int retries;
  };
  const Case cases[] = {
      {"xsdload", 1, 3},
      {"xsdload", 2, 2},  // the last try left is the one that commits
      {"dtdload", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " failing " + std::to_string(c.failures));
    Repository retried(Backend::Postgres, "retried");
    Repository plain(Backend::Postgres, "plain");
    ASSERT_TRUE(retried.ok() && plain.ok()) << retried.problem() << plain.problem();
    failMessageInserts(retried, c.failures);

    const RunResult r = import(retried, c.program, c.retries);
    const RunResult baseline = import(plain, c.program, 0);
    EXPECT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(baseline.status, 0) << baseline.out;
    for (int i = 1; i <= c.failures; ++i) {
      EXPECT_TRUE(hasLine(r.out, "***** Transaction conflict (SQLSTATE 40001): retrying, attempt " + std::to_string(i) +
                                     " of " + std::to_string(c.retries)))
          << r.out;
    }
    // Same identifiers, counters, lookups and summary as a first attempt.
    EXPECT_EQ(fromContextRead(r.out, retried.schema()), fromContextRead(baseline.out, plain.schema()));
    EXPECT_EQ(setRows(retried), setRows(plain));
  }
}

TEST_F(RetryTest, AnImportOutOfTriesEndsWith120AndWritesNothing) {
  struct Case {
    int failures;
    int retries;
  };
  for (const Case& c : {Case{1, 0}, Case{3, 2}}) {
    SCOPED_TRACE(c.retries);
    Repository r(Backend::Postgres, "exhausted");
    ASSERT_TRUE(r.ok()) << r.problem();
    failMessageInserts(r, c.failures);
    const Rows before = setRows(r);
    const RunResult res = import(r, "xsdload", c.retries);
    EXPECT_EQ(res.status, 120) << res.out;
    EXPECT_TRUE(matches(res.out, R"([\s\S]*\n\*\*\*\*\*Database error -1 during \w+ in routine \w+ SQLSTATE 40001\n[\s\S]*)"))
        << res.out;
    EXPECT_TRUE(hasLine(res.out, "***** Database changes have been rolled back")) << res.out;
    EXPECT_EQ(res.out.find("retrying, attempt " + std::to_string(c.retries + 1)), std::string::npos) << res.out;
    EXPECT_EQ(setRows(r), before);
  }
}

}  // namespace
}  // namespace e2e
