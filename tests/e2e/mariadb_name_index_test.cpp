// On MariaDB the name lookups go through the index of the generated
// NAME_RTRIM columns where a table has them, and find the same rows by
// RTRIM(NAME) where it does not. Without the index every lookup reads the
// whole set, and a large import takes time growing with the square of its
// size.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace e2e {
namespace {

constexpr int kElements = 300;

class MariadbNameIndexTest : public MariadbTest {
 protected:
  std::string p() { return repo().prefix(); }

  // Root "doc" holding kElements simple elements, each looked up once by
  // name: new in the first import, found in the next.
  std::string writeSchema() {
    std::string xsd =
        "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
        "<xsd:element name=\"doc\"><xsd:complexType><xsd:sequence>\n";
    for (int i = 0; i < kElements; ++i) xsd += "<xsd:element name=\"e" + std::to_string(i) + "\" type=\"xsd:string\"/>\n";
    xsd += "</xsd:sequence></xsd:complexType></xsd:element>\n</xsd:schema>\n";
    return repo().writeFile("doc.xsd", xsd);
  }

  RunResult import(const std::string& message) {
    const std::string schema = writeSchema();
    return run("xsdload", {repo().writeParams(message + ".parms", "ROOTELEMENT=doc\nMESSAGENAME=" + message +
                                                                      "\n[FILELIST]\n" + schema + "\n")});
  }

  // Rows the server read from M_ELEMENT for this test's database.
  long elementRowsRead() {
    const Rows r = query("SELECT ROWS_READ FROM information_schema.TABLE_STATISTICS WHERE TABLE_SCHEMA = '" +
                         repo().schema() + "' AND TABLE_NAME = 'M_ELEMENT'");
    return r.empty() ? 0 : std::stol(r[0][0]);
  }

  Rows elements() { return query("SELECT ID_VALUE, NAME, TYPE_ID FROM " + p() + "M_ELEMENT ORDER BY ID_VALUE"); }
  Rows types() { return query("SELECT ID_VALUE, NAME FROM " + p() + "M_TYPE ORDER BY ID_VALUE"); }
};

TEST_F(MariadbNameIndexTest, LookupsReadOnlyTheRowsTheyFind) {
  ASSERT_TRUE(exec("SET GLOBAL userstat = ON"));
  // A first import fills the set; a second looks every name up again.
  RunResult r = import("first");
  ASSERT_EQ(r.status, 0) << r.out;
  const long before = elementRowsRead();
  r = import("second");
  ASSERT_EQ(r.status, 0) << r.out;
  const long read = elementRowsRead() - before;
  // Found through the index: about one row a name. Through the set's key
  // alone it would be the whole set every time, kElements squared.
  EXPECT_GE(read, kElements);
  EXPECT_LT(read, 4 * kElements);
}

// A repository whose tables lack the column, or hold one under that name
// with another meaning, is searched by RTRIM(NAME) with the same results.
TEST_F(MariadbNameIndexTest, TablesWithoutTheColumnGiveTheSameRows) {
  RunResult r = import("first");
  ASSERT_EQ(r.status, 0) << r.out;
  r = import("second");
  ASSERT_EQ(r.status, 0) << r.out;
  const Rows expectedElements = elements();
  const Rows expectedTypes = types();
  const std::string out = normalized(r.out);

  ASSERT_TRUE(exec("DELETE FROM " + p() + "M_ELEMENT"));
  ASSERT_TRUE(exec("DELETE FROM " + p() + "M_TYPE"));
  ASSERT_TRUE(exec("DELETE FROM " + p() + "M_LENGTH"));
  ASSERT_TRUE(exec("DELETE FROM " + p() + "M_MESSAGE"));
  ASSERT_TRUE(exec("DELETE FROM " + p() + "TYPE_MEMBER"));
  ASSERT_TRUE(exec("DELETE FROM " + p() + "M_MEMBER_ATTRIBUTE"));
  ASSERT_TRUE(exec("DELETE FROM " + p() + "M_ATTRIBUTE WHERE ATTR_NAME <> 'Parser'"));
  ASSERT_TRUE(exec("UPDATE " + p() + "PROJECT SET NEXT_ID = 1000"));
  ASSERT_TRUE(exec("ALTER TABLE " + p() + "M_ELEMENT DROP INDEX M_ELEMENT_NAME_IX, DROP COLUMN NAME_RTRIM"));
  // Upper case: a lookup through it would find nothing and write new types.
  ASSERT_TRUE(exec("ALTER TABLE " + p() + "M_TYPE DROP INDEX M_TYPE_NAME_IX, DROP COLUMN NAME_RTRIM"));
  ASSERT_TRUE(exec("ALTER TABLE " + p() + "M_TYPE ADD COLUMN NAME_RTRIM VARCHAR(254) AS (UPPER(NAME)) VIRTUAL"));

  r = import("first");
  ASSERT_EQ(r.status, 0) << r.out;
  r = import("second");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(elements(), expectedElements);
  EXPECT_EQ(types(), expectedTypes);
  EXPECT_EQ(normalized(r.out), out);
}

}  // namespace
}  // namespace e2e
