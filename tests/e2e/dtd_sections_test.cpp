// dtdload on the shapes of published DTDs: conditional sections settled in
// document order, and content models that contain their own element
// (RECURSIVE), on every database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

class DtdSectionsTest : public E2eTest {
 protected:
  // Writes main.dtd (and `files`) and run.parms, and runs dtdload with `args`.
  RunResult import(const std::string& dtd, const std::string& root, const std::string& extra = "",
                   const std::vector<std::string>& args = {}, const std::vector<FileSpec>& files = {}) {
    for (const FileSpec& f : files) repo().writeFile(f.name, f.content);
    repo().writeFile("main.dtd", dtd);
    repo().writeParams("run.parms", "ROOTELEMENT=" + root + "\n" + extra + "[FILELIST]\nmain.dtd\n");
    std::vector<std::string> all{"run.parms"};
    all.insert(all.end(), args.begin(), args.end());
    return run("dtdload", all);
  }
  std::string p() { return repo().prefix(); }
  // Members of a type: the name of the element the member row points at, and
  // the sequence number.
  Rows members(const std::string& typeName) {
    return query("SELECT RTRIM(E.NAME), M.SEQUENCE_NUM FROM " + p() + "TYPE_MEMBER M JOIN " + p() +
                 "M_TYPE T ON T.PROJECT = M.PROJECT AND T.ID_VALUE = M.TYPE_ID JOIN " + p() +
                 "M_ELEMENT E ON E.PROJECT = M.PROJECT AND E.ID_VALUE = M.CHILD_ID WHERE M.PROJECT = 101 AND " +
                 "RTRIM(T.NAME) = '" + typeName + "' ORDER BY M.SEQUENCE_NUM");
  }
  // How many elements carry `name`, and the type of the one that does.
  Rows elementRows(const std::string& name) {
    return query("SELECT COUNT(*), MIN(RTRIM(T.NAME)) FROM " + p() + "M_ELEMENT E JOIN " + p() +
                 "M_TYPE T ON T.PROJECT = E.PROJECT AND T.ID_VALUE = E.TYPE_ID WHERE E.PROJECT = 101 AND "
                 "RTRIM(E.NAME) = '" +
                 name + "'");
  }
  int count(const std::string& table) {
    Rows r = query("SELECT COUNT(*) FROM " + p() + table + " WHERE PROJECT = 101");
    return r.empty() ? -1 : std::stoi(r[0][0]);
  }
  int rowsOfTheSet() {
    int n = 0;
    for (const char* table : {"M_MESSAGE", "M_ELEMENT", "M_LENGTH", "M_TYPE", "TYPE_MEMBER", "M_MEMBER_ATTRIBUTE"}) {
      n += count(table);
    }
    return n;
  }
  // The report-only run, then the real one: both end alike and print the
  // same lines but the report-only pair.
  RunResult importTwice(const std::string& dtd, const std::string& root, const std::string& extra) {
    const RunResult dry = import(dtd, root, extra, {"-v", "-r"});
    EXPECT_EQ(rowsOfTheSet(), 0);
    RunResult real = import(dtd, root, extra, {"-v"});
    EXPECT_EQ(dry.status, real.status) << dry.out;
    EXPECT_EQ(comparable(dry.out), comparable(real.out));
    return real;
  }
  static std::string comparable(const std::string& out) {
    std::string kept;
    for (const std::string& line : lines(normalized(out))) {
      if (line == "***** Report only switch was selected" || line == "***** Database has not been changed") continue;
      kept += line + "\n";
    }
    return kept;
  }
};

// Every section's keyword is given by an entity declared before it. The
// SGML branch declares `mix` first, refers to a module nobody declares, and
// nests a section whose end must not end the ignored part (the declaration
// of doc after it would otherwise bind first). The module file follows the
// same rules.
TEST_P(DtdSectionsTest, ConditionalSectionsAreSettledInDocumentOrder) {
  const std::string dtd =
      "<!ENTITY % sgml \"IGNORE\">\n<!ENTITY % xml 'INCLUDE'>\n"
      "<![%sgml;[\n  <!ENTITY % mix \"a|b\">\n  %sgml.only.module;\n"
      "  <![%xml;[ <!ELEMENT c (#PCDATA)> ]]>\n  <!ELEMENT doc (#PCDATA|z)*>\n]]>\n"
      "<![%xml;[\n  <!ENTITY % mix \"a|c\">\n]]>\n"
      "<!ENTITY % parts SYSTEM \"parts.mod\">\n%parts;\n"
      "<!ELEMENT doc (%mix;)*>\n";
  const std::vector<FileSpec> files = {
      {"parts.mod",
       "<![ %sgml; [ <!ELEMENT a - - (#PCDATA)> <![ %xml; [ ]]> %undeclared; ]]>\n"
       "<![ %xml; [ <!ELEMENT a (#PCDATA)> <![%sgml;[ <!ELEMENT c (z)> ]]> <!ELEMENT c (#PCDATA)> ]]>\n"}};
  RunResult r = import(dtd, "doc", "", {}, files);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  EXPECT_TRUE(hasLine(r.out, "number of entities found in DTD 4")) << r.out;
  EXPECT_EQ(members("doc_TYPE"), (Rows{{"a", "1"}, {"c", "2"}}));
  EXPECT_EQ(count("M_ELEMENT"), 3);
}

// RECURSIVE=N (the default) keeps the depth limit; with Y the inner use is a
// member pointing at the element's one row.
TEST_P(DtdSectionsTest, DirectRecursion) {
  const std::string dtd = "<!ELEMENT section (title, section*)>\n<!ELEMENT title (#PCDATA)>\n";
  RunResult plain = import(dtd, "section");
  EXPECT_EQ(plain.status, 120) << plain.out;
  EXPECT_TRUE(hasLine(plain.out, "***** Error - Maximum element depth exceeded (51)")) << plain.out;
  EXPECT_EQ(rowsOfTheSet(), 0);

  RunResult r = importTwice(dtd, "section", "RECURSIVE=Y\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(members("section_TYPE"), (Rows{{"title", "1"}, {"section", "2"}}));
  EXPECT_EQ(elementRows("section"), (Rows{{"1", "section_TYPE"}}));
  EXPECT_EQ(members("section_MSG_TYPE"), (Rows{{"section", "1"}}));
}

TEST_P(DtdSectionsTest, MutualRecursion) {
  RunResult r = importTwice("<!ELEMENT list (item+)>\n<!ELEMENT item (#PCDATA|list)*>\n<!ATTLIST item n CDATA #IMPLIED>\n",
                            "list", "recursive = yes\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(members("list_TYPE"), (Rows{{"item", "1"}}));
  EXPECT_EQ(members("item_TYPE"), (Rows{{"n", "1"}, {"list", "2"}}));
  EXPECT_EQ(elementRows("list"), (Rows{{"1", "list_TYPE"}}));
  EXPECT_EQ(elementRows("item"), (Rows{{"1", "item_TYPE"}}));
  EXPECT_EQ(count("M_ELEMENT"), 3);
}

// Deeper than the fixed limit without any recursion, and the innermost
// element refers back to the first.
TEST_P(DtdSectionsTest, ChainOfEightyNestedElements) {
  std::string dtd;
  for (int i = 1; i < 80; ++i) dtd += "<!ELEMENT e" + std::to_string(i) + " (e" + std::to_string(i + 1) + ")>\n";
  dtd += "<!ELEMENT e80 (#PCDATA|e1)*>\n";
  RunResult r = importTwice(dtd, "e1", "RECURSIVE=Y\n");
  ASSERT_EQ(r.status, 0) << r.out;
  Rows expected;
  Rows actual;
  for (int i = 1; i <= 80; ++i) {
    const std::string child = "e" + std::to_string(i % 80 + 1);
    expected.push_back({child, "1"});
    for (Row& row : members("e" + std::to_string(i) + "_TYPE")) actual.push_back(row);
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(count("M_ELEMENT"), 80);
}

// A second message whose DTD holds the recursive element reuses its row.
TEST_P(DtdSectionsTest, SecondImportReusesARecursiveElement) {
  const std::string section = "<!ELEMENT section (title, section*)>\n<!ELEMENT title (#PCDATA)>\n";
  ASSERT_EQ(import(section, "section", "RECURSIVE=Y\n").status, 0);
  const Rows sectionId = query("SELECT ID_VALUE FROM " + p() + "M_ELEMENT WHERE RTRIM(NAME) = 'section'");
  RunResult r = import("<!ELEMENT article (title, section+)>\n" + section, "article", "RECURSIVE=Y\n", {"-v"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Element section id " + (sectionId.empty() ? "?" : sectionId[0][0]) +
                                 " found in database, reused"))
      << r.out;
  EXPECT_EQ(members("article_TYPE"), (Rows{{"title", "1"}, {"section", "2"}}));
  EXPECT_EQ(elementRows("section"), (Rows{{"1", "section_TYPE"}}));
  EXPECT_EQ(count("M_MESSAGE"), 2);
}

// With NEXT_ID 0 the identifier reserved for list is 0: its members, and
// note's second use of it, refer to that row.
TEST_P(DtdSectionsTest, RecursiveElementReservingIdentifierZero) {
  ASSERT_TRUE(exec("UPDATE " + p() + "PROJECT SET NEXT_ID = 0 WHERE PROJECT_KEY = 101"));
  RunResult r = import("<!ELEMENT doc (list, note)>\n<!ELEMENT list (item+)>\n<!ELEMENT item (#PCDATA|list)*>\n"
                       "<!ELEMENT note (list?)>\n",
                       "doc", "RECURSIVE=Y\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + p() + "TYPE_MEMBER M LEFT JOIN " + p() +
                  "M_ELEMENT E ON E.PROJECT = M.PROJECT AND E.ID_VALUE = M.CHILD_ID WHERE M.PROJECT = 101 AND "
                  "E.ID_VALUE IS NULL"),
            (Rows{{"0"}}));
  EXPECT_EQ(members("item_TYPE"), (Rows{{"list", "1"}}));
  EXPECT_EQ(members("note_TYPE"), (Rows{{"list", "1"}}));
  EXPECT_EQ(members("doc_TYPE"), (Rows{{"list", "1"}, {"note", "2"}}));
  EXPECT_EQ(elementRows("list"), (Rows{{"1", "list_TYPE"}}));
  EXPECT_EQ(count("M_ELEMENT"), 4);
}

MR_E2E_ALL_BACKENDS(DtdSectionsTest);

// The published DTDs as their packages ship them, with the settings the
// README gives for them. The modules are found beside the declaring files
// (DocBook) or through the system catalog that the package fills (XHTML,
// SMIL, the XHTML + MathML + SVG profile).
class PublishedDtdTest : public SqliteTest {
 protected:
  RunResult importPublished(const std::string& dtdPath, const std::string& root) {
    repo().writeParams("run.parms", "ROOTELEMENT=" + root + "\nREADPUBLIC=Y\nRECURSIVE=Y\n[FILELIST]\n" + dtdPath + "\n");
    return run("dtdload", {"run.parms", "-o"});
  }
  // Ends 0 with no error line.
  void importPublishedCleanly(const std::string& dtdPath, const std::string& root) {
    RunResult r = importPublished(dtdPath, root);
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 6000 ? r.out.size() - 6000 : 0);
    EXPECT_FALSE(hasErrorLine(r.out));
  }
  int count(const std::string& table) {
    Rows r = query("SELECT COUNT(*) FROM " + repo().prefix() + table + " WHERE PROJECT = 101");
    return r.empty() ? -1 : std::stoi(r[0][0]);
  }
  Rows elementNamed(const std::string& name) {
    return query("SELECT COUNT(*) FROM " + repo().prefix() + "M_ELEMENT WHERE PROJECT = 101 AND RTRIM(NAME) = '" +
                 name + "'");
  }
  // The general entities of the character sets are reported too, as
  // ignored: only error lines count.
  static bool hasErrorLine(const std::string& out) {
    return out.find("***** Error") != std::string::npos || out.find("***** ERROR") != std::string::npos;
  }
};

TEST_F(PublishedDtdTest, Docbook45Book) {
#ifndef MR_DOCBOOK_DIR
  GTEST_SKIP() << "docbook-xml is not installed";
#else
  ASSERT_NO_FATAL_FAILURE(importPublishedCleanly(MR_DOCBOOK_DIR "/docbookx.dtd", "book"));
  EXPECT_GT(count("M_ELEMENT"), 300);
  // section holds sections: its member points at its own row.
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "TYPE_MEMBER M JOIN " + repo().prefix() +
                  "M_ELEMENT E ON E.PROJECT = M.PROJECT AND E.ID_VALUE = M.CHILD_ID AND E.TYPE_ID = M.TYPE_ID "
                  "WHERE M.PROJECT = 101 AND RTRIM(E.NAME) = 'section'"),
            (Rows{{"1"}}));
#endif
}

TEST_F(PublishedDtdTest, Xhtml11Html) {
#ifndef MR_XHTML11_DIR
  GTEST_SKIP() << "w3c-sgml-lib is not installed";
#else
  ASSERT_NO_FATAL_FAILURE(importPublishedCleanly(MR_XHTML11_DIR "/xhtml11.dtd", "html"));
  EXPECT_GT(count("M_ELEMENT"), 80);
#endif
}

TEST_F(PublishedDtdTest, Smil21Smil) {
#ifndef MR_SMIL21_DIR
  GTEST_SKIP() << "w3c-sgml-lib is not installed";
#else
  ASSERT_NO_FATAL_FAILURE(importPublishedCleanly(MR_SMIL21_DIR "/SMIL21.dtd", "smil"));
  EXPECT_GT(count("M_ELEMENT"), 30);
  // Its default "100%" is written "100&#37;".
  EXPECT_EQ(elementNamed("(XML.attr)soundLevel"), (Rows{{"1"}}));
#endif
}

TEST_F(PublishedDtdTest, XhtmlMathmlSvgHtml) {
#ifndef MR_XHTML_MATH_SVG_DIR
  GTEST_SKIP() << "w3c-sgml-lib is not installed";
#else
  ASSERT_NO_FATAL_FAILURE(importPublishedCleanly(MR_XHTML_MATH_SVG_DIR "/xhtml-math-svg.dtd", "html"));
  // The three DTDs the profile names by references: XHTML, MathML and SVG.
  for (const char* name : {"body", "math", "svg:svg"}) EXPECT_EQ(elementNamed(name), (Rows{{"1"}})) << name;
#endif
}

}  // namespace
}  // namespace e2e
