// dtdload end to end: DTDs imported into a fresh repository on both
// databases, checked through the rows written and the run's output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The tests share one pattern: import runs the tool on a DTD given as text, and the helpers then
// read the repository with SQL limited to project 101. Rows stay between two import calls in one
// test, which the tests of reuse and of duplicate names depend on. Cell values are compared as
// strings, so numbers in the expected rows are quoted.
class DtdloadTest : public E2eTest {
 protected:
  // Writes main.dtd and run.parms (connection, ROOTELEMENT, `extra` header
  // lines, the file list) and runs dtdload with `args` after the file name.
  RunResult import(const std::string& dtd, const std::string& root, const std::string& extra = "",
                   const std::vector<std::string>& args = {}) {
    // A second import in the same test replaces both files, so the later run sees just its own DTD
    // and settings.
    repo().writeFile("main.dtd", dtd);
    // `extra` is placed before the [FILELIST] line, so it must end with a newline; without one,
    // [FILELIST] would become part of the last setting.
    repo().writeParams("run.parms", "ROOTELEMENT=" + root + "\n" + extra + "[FILELIST]\nmain.dtd\n");
    std::vector<std::string> all{"run.parms"};
    all.insert(all.end(), args.begin(), args.end());
    return run("dtdload", all);
  }
  std::string p() { return repo().prefix(); }
  // Element names with their kind: "name L" with a length, "name T" with a type.
  Rows elements() {
    // Sorting by ID_VALUE makes the expected lists check the order in which identifiers were
    // handed out as well as which elements exist.
    Rows rows = query("SELECT RTRIM(NAME), CASE WHEN MAX_LENGTH_ID = 0 THEN 'T' ELSE 'L' END, TYPE_ID FROM " + p() +
                      "M_ELEMENT WHERE PROJECT = 101 ORDER BY ID_VALUE");
    for (Row& r : rows) {
      if (r[1] == "L") r[2] = r[2] == "50105" ? "" : "bad type " + r[2];
      if (r[1] == "T") r[2].clear();
      r.pop_back();
    }
    return rows;
  }
  // Members of a type: element name, sequence, mandatory, repeat.
  Rows members(const std::string& typeName) {
    // Names are trimmed before they are returned or compared, so trailing padding does not matter.
    // The inner joins drop a member whose child has no element row; such a member shows up as a
    // row too few in the comparison.
    return query("SELECT RTRIM(E.NAME), M.SEQUENCE_NUM, M.MANDATORY_IND, M.REPEAT_ITEM_IND FROM " + p() +
                 "TYPE_MEMBER M JOIN " + p() + "M_TYPE T ON T.PROJECT = M.PROJECT AND T.ID_VALUE = M.TYPE_ID JOIN " +
                 p() + "M_ELEMENT E ON E.PROJECT = M.PROJECT AND E.ID_VALUE = M.CHILD_ID WHERE M.PROJECT = 101 AND " +
                 "RTRIM(T.NAME) = '" + typeName + "' ORDER BY M.SEQUENCE_NUM");
  }
  int count(const std::string& table) {
    Rows r = query("SELECT COUNT(*) FROM " + p() + table + " WHERE PROJECT = 101");
    // An empty result gives -1, which no expected count equals, so it cannot pass for an empty
    // table.
    return r.empty() ? -1 : std::stoi(r[0][0]);
  }
};

TEST_P(DtdloadTest, SimpleRootBecomesOneElementAndTheMessage) {
  RunResult r = import("<!ELEMENT note (#PCDATA)>\n", "note");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(elements(), (Rows{{"note", "L"}}));
  EXPECT_EQ(query("SELECT RTRIM(NAME) FROM " + p() + "M_LENGTH WHERE PROJECT = 101"), (Rows{{"note_LEN"}}));
  // The message has a type of its own, named after it, whose single member is the root element:
  // sequence 1, mandatory, not repeated.
  EXPECT_EQ(members("note_MSG_TYPE"), (Rows{{"note", "1", "1", "0"}}));
  EXPECT_EQ(query("SELECT RTRIM(NAME) FROM " + p() + "M_MESSAGE WHERE PROJECT = 101"), (Rows{{"note_MSG"}}));
  // The banner carries the build date, which changes between builds; the normalized text has a
  // fixed placeholder there.
  const std::string out = normalized(r.out);
  EXPECT_TRUE(hasLine(out, "DTD Import Utility V1.05 (<BUILD_DATE>)")) << out;
  EXPECT_TRUE(hasLine(out, "root element (note) found as element 0"));
  // The totals are searched as one block, so their order and the absence of other lines between
  // them are checked too.
  EXPECT_NE(out.find("\nTotals\nnumber of elements found in DTD 1\nnumber of entities found in DTD 0\n"
                     "number of attributes found in DTD 0\n"),
            std::string::npos);
  EXPECT_NE(out.find("1 messages added to KEL database " + repo().dsn() + "\n1 elements added to KEL database " +
                     repo().dsn() + "\n1 length entries added"),
            std::string::npos)
      << out;
  EXPECT_TRUE(hasLine(out, "Accessing KEL database " + repo().dsn() + " using " + repo().user() +
                               " password ********"));
  // This searches the raw output, not the normalized copy, so a password could not be hidden by
  // the normalizing step.
  EXPECT_EQ(out.find(repo().password()), std::string::npos);
}

TEST_P(DtdloadTest, ParametersFileOverridesSwitchesAndEmptyCredentialsAreIgnored) {
  // Empty user and password leave the file's in force; a fourth positional
  // argument is ignored; REPORTONLY=N overrides -r.
  RunResult r = import("<!ELEMENT note (#PCDATA)>\n", "note", "REPORTONLY=N\n", {"", "", "fourth", "-r", "-verbose"});
  ASSERT_EQ(r.status, 0) << r.out;
  // One message row shows that REPORTONLY=N won over -r: a report-only run would have left the
  // table empty.
  EXPECT_EQ(count("M_MESSAGE"), 1);
  EXPECT_TRUE(matches(r.out, R"([\s\S]*\nCreated M_MESSAGE entry for message note_MSG messageId \d+ typeId \d+\n[\s\S]*)"))
      << r.out;
}

// Shared by three tests, whose expected rows and totals depend on its exact content. The child
// `name` is used by two parents, the attribute `id` belongs to two elements, and `unused` cannot
// be reached from order. Seven reachable elements and three distinct attributes (id, date, lang)
// make the ten elements the tests expect.
const char* const kOrderDtd =
    "<?xml version=\"1.0\"?>\n"
    "<!-- orders -->\n"
    "<!ELEMENT order (customer, item+, note?)>\n"
    "<!ATTLIST order id ID #REQUIRED date CDATA #IMPLIED>\n"
    "<!ELEMENT customer (name, address)>\n"
    "<!ELEMENT item (name, qty)>\n"
    "<!ATTLIST item id ID #REQUIRED>\n"
    "<!ELEMENT name (#PCDATA)>\n"
    "<!ELEMENT address (#PCDATA)>\n"
    "<!ELEMENT qty (#PCDATA)>\n"
    "<!ELEMENT note (#PCDATA)>\n"
    "<!ATTLIST note lang CDATA #IMPLIED>\n"
    "<!ELEMENT unused EMPTY>\n";

TEST_P(DtdloadTest, AttributesAndSharedChildrenAreBuiltOnce) {
  RunResult r = import(kOrderDtd, "order", "", {"-t"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Depth first: attributes, then each child completely, then the element.
  EXPECT_EQ(elements(), (Rows{{"id", "L"},
                              {"date", "L"},
                              {"name", "L"},
                              {"address", "L"},
                              {"customer", "T"},
                              {"qty", "L"},
                              {"item", "T"},
                              {"lang", "L"},
                              {"note", "T"},
                              {"order", "T"}}));
  // Attributes take the first sequence numbers and the children follow in model order. An
  // attribute is not mandatory here even when declared #REQUIRED, as id shows. For the children,
  // item+ gives mandatory 1 and repeat 1, and note? gives 0 and 0.
  EXPECT_EQ(members("order_TYPE"), (Rows{{"id", "1", "0", "0"},
                                         {"date", "2", "0", "0"},
                                         {"customer", "3", "1", "0"},
                                         {"item", "4", "1", "1"},
                                         {"note", "5", "0", "0"}}));
  // The id and name members point at the rows already made for order and customer; the element
  // list above holds each of them once.
  EXPECT_EQ(members("item_TYPE"), (Rows{{"id", "1", "0", "0"}, {"name", "2", "1", "0"}, {"qty", "3", "1", "0"}}));
  EXPECT_EQ(members("note_TYPE"), (Rows{{"lang", "1", "0", "0"}}));
  // Member attributes for the attributes and the leaf children.
  EXPECT_EQ(count("M_MEMBER_ATTRIBUTE"), 3 + 2 + 3 + 1);
  // Counted from 0, `name` is declaration 3 and the one child element with two parents, so its
  // second use, under item, is where the reuse must be reported.
  EXPECT_NE(r.out.find("<== ProcessChildren: reusing var 3 kelId "), std::string::npos);
  EXPECT_TRUE(hasLine(r.out, "Parsing the DTD"));
}

TEST_P(DtdloadTest, OccurrenceFollowsEachUse) {
  RunResult r = import(
      "<!ELEMENT r (a, (b | c)*, d?, e+)>\n<!ELEMENT s (a*, d)>\n<!ELEMENT t (r, s)>\n"
      "<!ELEMENT a EMPTY><!ELEMENT b EMPTY><!ELEMENT c EMPTY><!ELEMENT d EMPTY><!ELEMENT e EMPTY>\n",
      "t");
  ASSERT_EQ(r.status, 0) << r.out;
  // The * on the group (b | c) passes to both members, giving each mandatory 0 and repeat 1,
  // although neither has a sign of its own.
  EXPECT_EQ(members("r_TYPE"), (Rows{{"a", "1", "1", "0"},
                                     {"b", "2", "0", "1"},
                                     {"c", "3", "0", "1"},
                                     {"d", "4", "0", "0"},
                                     {"e", "5", "1", "1"}}));
  // The elements a and d are shared with r but have other flags here: a is 1/0 in r and 0/1 in s,
  // d is 0/0 in r and 1/0 in s. Occurrence therefore belongs to the member row, not to the
  // element.
  EXPECT_EQ(members("s_TYPE"), (Rows{{"a", "1", "0", "1"}, {"d", "2", "1", "0"}}));
}

TEST_P(DtdloadTest, DuplicateChildAndAttributeAreListedOnce) {
  RunResult r = import("<!ELEMENT r (a, b, a)>\n<!ATTLIST r x CDATA #IMPLIED x CDATA #REQUIRED>\n"
                       "<!ELEMENT a EMPTY>\n<!ELEMENT b (#PCDATA)>\n",
                       "r");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Element a used more than once in type definition"));
  EXPECT_TRUE(matches(r.out, R"([\s\S]*\nduplicate attribute x id \d+ for element r ignored\n[\s\S]*)")) << r.out;
  // The first use wins in both cases. The element a keeps its place before b and is not marked as
  // repeating because of its second use, and x appears once, ahead of the children.
  EXPECT_EQ(members("r_TYPE"), (Rows{{"x", "1", "0", "0"}, {"a", "2", "1", "0"}, {"b", "3", "1", "0"}}));
}

TEST_P(DtdloadTest, UndeclaredChildRollsTheRunBack) {
  RunResult r = import("<!ELEMENT r (a, missing)>\n<!ELEMENT a EMPTY>\n", "r");
  EXPECT_EQ(r.status, 120) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** ERROR - could not locate element for missing"));
  EXPECT_TRUE(hasLine(r.out, "***** Errors were detected updating the KEL database"));
  EXPECT_TRUE(hasLine(r.out, "***** Database changes have been rolled back"));
  // The child a is built before `missing` fails, so the run still reports one element added; the
  // empty table checked next shows that this count is not what was kept.
  EXPECT_TRUE(hasLine(r.out, "1 elements added to KEL database " + repo().dsn()));
  EXPECT_EQ(count("M_ELEMENT"), 0);
  // The identifier counter is rolled back with the rows, so a failed run uses up no identifiers.
  EXPECT_EQ(query("SELECT NEXT_ID FROM " + p() + "PROJECT"), (Rows{{"1000"}}));
}

TEST_P(DtdloadTest, RecursiveModelEndsWithTheDepthError) {
  // The loop runs a, b, c, a and so on. The optional c? does not break it, since an optional child
  // is built like a required one.
  RunResult r = import("<!ELEMENT a (b)>\n<!ELEMENT b (c?)>\n<!ELEMENT c (a)>\n", "a");
  EXPECT_EQ(r.status, 120) << r.out;
  const std::string head =
      "***** Error - Maximum element depth exceeded (51)\n check for loop in DTD structure\n"
      "current element names for each level are:\n a\n b\n c\n a\n";
  const auto at = r.out.find(head);
  // The position is used below as a search start and in substr, which throws when given npos, so
  // the test must stop here if the text is missing.
  ASSERT_NE(at, std::string::npos) << r.out;
  // 51 levels: a, b and c seventeen times; then the setting that allows it.
  EXPECT_NE(r.out.find(" a\n b\n c\n***** If an element may contain itself (here \"c\"), set RECURSIVE=Y in the "
                       "parameters file\n***** Errors were detected",
                       at),
            std::string::npos)
      << r.out;
  // Three heading lines, 51 element names, one line of advice, and the 11 lines that end the run.
  // A change to the closing messages changes the last number.
  EXPECT_EQ(lines(r.out.substr(at)).size(), 3u + 51u + 1u + 11u);
  EXPECT_EQ(count("M_ELEMENT"), 0);
}

TEST_P(DtdloadTest, SecondImportReusesTheMessageSetsElements) {
  const e2e::RunResult setUp = import(kOrderDtd, "order");
  // The first import only prepares the repository; stopping here keeps its failure from looking
  // like a failure of the reuse.
  ASSERT_EQ(setUp.status, 0) << setUp.out;
  const int elementsBefore = count("M_ELEMENT");
  RunResult r = import(kOrderDtd + std::string("<!ELEMENT batch (order+, extra)>\n<!ELEMENT extra EMPTY>\n"), "batch",
                       "MESSAGENAME=batch2\n", {"-v"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(matches(r.out, R"([\s\S]*\nElement order id \d+ found in database, reused\n[\s\S]*)")) << r.out;
  // Only extra and batch are new; nothing below order is visited again.
  EXPECT_EQ(count("M_ELEMENT"), elementsBefore + 2);
  EXPECT_EQ(members("batch_TYPE"), (Rows{{"order", "1", "1", "1"}, {"extra", "2", "1", "0"}}));
  // Only order itself counts as reused. Its children already hang from the stored type, so they
  // are not looked up one by one.
  EXPECT_TRUE(hasLine(r.out, "1 types reused from existing entries in MessageSet"));
  // Without MESSAGENAME the message is named after the root, as order_MSG; with it, the given name
  // takes the root's place, so batch2_MSG and not batch_MSG.
  EXPECT_EQ(query("SELECT RTRIM(NAME) FROM " + p() + "M_MESSAGE WHERE PROJECT = 101 ORDER BY ID_VALUE"),
            (Rows{{"order_MSG"}, {"batch2_MSG"}}));
}

TEST_P(DtdloadTest, DuplicateMessageNameIsRefused) {
  const e2e::RunResult setUp = import("<!ELEMENT note (#PCDATA)>", "note");
  ASSERT_EQ(setUp.status, 0) << setUp.out;
  RunResult r = import("<!ELEMENT note (#PCDATA)>", "note");
  // Both runs take the message name from the root note, so the second one asks for note_MSG again
  // and is refused.
  EXPECT_EQ(r.status, -10) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Duplicate message name found in message set"));
}

TEST_P(DtdloadTest, AttributeSwitches) {
  const std::string dtd =
      "<!ELEMENT r (s.t, u:v)>\n<!ATTLIST r id ID #IMPLIED ver CDATA #FIXED '1'>\n"
      "<!ELEMENT s.t EMPTY>\n<!ATTLIST s.t x.y CDATA #IMPLIED>\n<!ELEMENT u:v EMPTY>\n";
  // The three settings act together: the first drops the #FIXED attribute ver, the second turns
  // periods and colons in names into underscores, and -o puts (XML.attr) before attribute names.
  RunResult r = import(dtd, "r", "IGNOREFIXATTRS=Y\nCHANGEBADNAMES=Y\n", {"-o"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Attribute ver ignored due to IgnoreFixedAttrs switch set to 1"));
  EXPECT_TRUE(hasLine(r.out, "transforming name from s.t to s_t"));
  // Dropping ver leaves no gap in the numbering: id is 1 and the first child follows as 2.
  EXPECT_EQ(members("r_TYPE"), (Rows{{"(XML.attr)id", "1", "0", "0"}, {"s_t", "2", "1", "0"}, {"u_v", "3", "1", "0"}}));
  // The transformed element still finds its attributes.
  EXPECT_EQ(members("s_t_TYPE"), (Rows{{"(XML.attr)x_y", "1", "0", "0"}}));
  // Language names are made from the name without the prefix.
  Rows c = query("SELECT RTRIM(A.ATTR_VALUE) FROM " + p() + "M_ATTRIBUTE A JOIN " + p() +
                 "M_ELEMENT E ON E.PROJECT = A.PROJECT AND E.ID_VALUE = A.COMPONENT_ID WHERE RTRIM(E.NAME) = "
                 "'(XML.attr)id' AND RTRIM(A.ATTR_NAME) = 'C Language Name'");
  // The value is read from the first row below, so exactly one row must be there first.
  ASSERT_EQ(c.size(), 1u);
  // rfind with position 0 tests only whether the value starts with "id"; whatever follows is left
  // open.
  EXPECT_EQ(c[0][0].rfind("id", 0), 0u) << c[0][0];
}

TEST_P(DtdloadTest, IgnoreBadNamesLeavesTheElementOut) {
  RunResult r = import("<!ELEMENT r (a, x:y)>\n<!ATTLIST r p:q CDATA #IMPLIED>\n<!ELEMENT a EMPTY>\n"
                       "<!ELEMENT x:y EMPTY>\n",
                       "r", "IGNOREBADNAMES=Y\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "<== ProcessChildren - Element name x:y has colons or periods - ignoring the element"));
  EXPECT_TRUE(hasLine(r.out,
                      "Attribute p:q ignored due to colon or period in name and IgnoreBadNames switch set to 1"));
  // The two ignored names take no sequence number, so a is member 1, and leaving them out is not
  // an error: the run ends with 0.
  EXPECT_EQ(members("r_TYPE"), (Rows{{"a", "1", "1", "0"}}));
}

TEST_P(DtdloadTest, ReportOnlyWritesNothing) {
  RunResult r = import(kOrderDtd, "order", "", {"-r", "-d"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Report only switch was selected"));
  EXPECT_TRUE(hasLine(r.out, "***** Database has not been changed"));
  // The totals count what the run would have added, the same ten elements a real import of this
  // DTD writes, while the tables stay empty.
  EXPECT_TRUE(hasLine(r.out, "10 elements added to KEL database " + repo().dsn()));
  EXPECT_EQ(count("M_ELEMENT"), 0);
  EXPECT_EQ(count("M_MESSAGE"), 0);
  // The tables are shown before the build and again with its identifiers.
  const auto first = r.out.find("\nElements Table\n0000 000000 000000 0x00 order\n");
  // If the text were not found, first + 1 would wrap to 0 and the checks below would search the
  // whole output.
  ASSERT_NE(first, std::string::npos) << r.out;
  // Six digits also match 000000, so this check alone would accept an unchanged table; the next
  // one rules that out by requiring that the all-zero row does not come again.
  EXPECT_TRUE(matches(r.out.substr(first + 1),
                      R"([\s\S]*\nElements Table\n0000 \d{6} \d{6} 0x00 order\n[\s\S]*)"));
  EXPECT_EQ(r.out.find("\nElements Table\n0000 000000 000000 0x00 order\n", first + 1), std::string::npos);
}

TEST_P(DtdloadTest, EntitiesSystemFilesAndConditionalSections) {
  // The list used in the model of kit is declared inside this file, so %parts; has to be expanded
  // before that model is read.
  repo().writeFile("mod/parts.ent", "<!ENTITY % part.list \"part, qty\">\n<!ELEMENT part (#PCDATA)>\n");
  repo().writeFile("empty.ent", "");
  RunResult r = import(
      "<!ENTITY % parts SYSTEM \"mod/parts.ent\">\n"
      "<!ENTITY % nothing SYSTEM \"empty.ent\">\n"
      "<!ENTITY % with.notes \"INCLUDE\">\n"
      "<!ENTITY % with.extras 'IGNORE'>\n"
      "%parts;%nothing;\n"
      "<!ELEMENT kit (%part.list;, note?)>\n"
      "<![%with.notes;[ <!ELEMENT note (#PCDATA)> ]]>\n"
      "<![%with.extras;[ <!ELEMENT note (extra)> <![INCLUDE[ <!ELEMENT extra EMPTY> ]]> ]]>\n"
      "<!ELEMENT qty (#PCDATA)>\n",
      "kit", "", {"-d", "-t"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "System entity found - file=mod/parts.ent"));
  EXPECT_TRUE(hasLine(r.out, "File referenced by system entity is zero length empty.ent"));
  // Four entities are declared in main.dtd and the fifth, part.list, in the included file; the
  // entity for the empty file counts as well.
  EXPECT_TRUE(hasLine(r.out, "number of entities found in DTD 5"));
  EXPECT_EQ(members("kit_TYPE"), (Rows{{"part", "1", "1", "0"}, {"qty", "2", "1", "0"}, {"note", "3", "0", "0"}}));
  // The ignored section holds an INCLUDE section of its own, which must stay ignored with it. With
  // -d the element names are printed, so `extra` would appear here if it had been declared.
  EXPECT_EQ(r.out.find(" extra\n"), std::string::npos) << r.out;
}

TEST_P(DtdloadTest, DtdWithErrorsBuildsNothing) {
  RunResult r = import("<!ENTITY % x \"a\">\n<!ELEMENT r (%y;)>\n", "r");
  // Errors found while reading the DTD end with 110, before any building; errors found while
  // building, such as an undeclared child, end with 120.
  EXPECT_EQ(r.status, 110) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Error - ENTITY not found for entity name y"));
  EXPECT_TRUE(hasLine(r.out, "***** Errors detected during parsing of DTD - run terminated"));
  EXPECT_TRUE(hasLine(r.out, "***** No KEL entries were generated"));
  EXPECT_EQ(count("M_ELEMENT"), 0);
}

TEST_P(DtdloadTest, EntityBombIsRefused) {
  std::string dtd = "<!ENTITY % e0 \"" + std::string(4096, 'x') + "\">\n";
  // Each entity is two copies of the one before, so e(n) stands for 4096 * 2^n bytes. The limit of
  // 67108864 equals 4096 * 2^14, which e14 already reaches, while e30 would need 2^42 bytes. The
  // DTD itself stays small.
  for (int i = 1; i <= 30; ++i) {
    const std::string prev = "%e" + std::to_string(i - 1) + ";";
    dtd += "<!ENTITY % e" + std::to_string(i) + " \"" + prev + prev + "\">\n";
  }
  dtd += "<!ELEMENT r (#PCDATA)>\n<!ATTLIST r a CDATA \"%e30;\">\n";
  RunResult r = import(dtd, "r");
  EXPECT_EQ(r.status, 110) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Error - resolved DTD text exceeds 67108864 bytes at entity e0 - expansion stopped"));
}

// A data-oriented DTD of several hundred elements, generated: records of
// fields, field groups shared between records, attributes on every record.
TEST_P(DtdloadTest, LargeDataDtdImports) {
  // record0 is written here without a leading comma problem in mind for the rest: the loop starts
  // at 1 and puts ", " before each further record.
  std::string dtd = "<!ELEMENT catalog (header, record0*";
  const int records = 60;
  const int fields = 6;
  for (int i = 1; i < records; ++i) dtd += ", record" + std::to_string(i) + "*";
  dtd += ")>\n<!ELEMENT header (title, created, group0)>\n<!ELEMENT title (#PCDATA)>\n<!ELEMENT created (#PCDATA)>\n";
  // With 60 records and 20 groups, record i uses group i % 20, so group7 is shared by records 7,
  // 27 and 47; group0 is also used by header.
  for (int g = 0; g < 20; ++g) {
    const std::string gs = std::to_string(g);
    dtd += "<!ELEMENT group" + gs + " (gfield" + gs + "a, gfield" + gs + "b?)>\n";
    dtd += "<!ELEMENT gfield" + gs + "a (#PCDATA)>\n<!ELEMENT gfield" + gs + "b (#PCDATA)>\n";
  }
  for (int i = 0; i < records; ++i) {
    const std::string rs = std::to_string(i);
    dtd += "<!ELEMENT record" + rs + " (";
    for (int f = 0; f < fields; ++f) dtd += "r" + rs + "f" + std::to_string(f) + ", ";
    dtd += "group" + std::to_string(i % 20) + ")>\n";
    // id and status have the same name on every record and so need one element row each, while
    // code0 to code59 are distinct and need sixty.
    dtd += "<!ATTLIST record" + rs + " id ID #REQUIRED status (new|old) \"new\" code" + rs + " CDATA #IMPLIED>\n";
    for (int f = 0; f < fields; ++f) dtd += "<!ELEMENT r" + rs + "f" + std::to_string(f) + " (#PCDATA)>\n";
  }
  RunResult r = import(dtd, "catalog");
  // Only the last 3000 characters are printed on failure. The size test keeps the unsigned
  // subtraction from wrapping when the output is shorter.
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  // The terms are catalog, header with its two leaves, the records, three elements per group, the
  // record fields, id and status, and the codes: 1 + 3 + 60 + 60 + 360 + 2 + 60 = 546. The literal
  // 60 has to follow `records` if that changes.
  const int elementsExpected = 1 + 3 + 60 + 20 * 3 + records * fields + 2 + records;  // + id, status, codes
  EXPECT_EQ(count("M_ELEMENT"), elementsExpected);
  EXPECT_EQ(count("M_MESSAGE"), 1);
  EXPECT_EQ(members("catalog_TYPE").size(), static_cast<std::size_t>(records + 1));
  // Three attributes, six fields and one group make ten members.
  EXPECT_EQ(members("record7_TYPE").size(), 3u + fields + 1u);
}

MR_E2E_BOTH_BACKENDS(DtdloadTest);

// Statuses that end the run before or around the repository, on one database.
class DtdloadStatusTest : public SqliteTest {
 protected:
  RunResult runWith(const std::string& parms, const std::vector<std::string>& args = {"run.parms"}) {
    repo().writeParams("run.parms", parms);
    return run("dtdload", args);
  }
};

TEST_F(DtdloadStatusTest, EveryEarlyExitStatus) {
  repo().writeFile("main.dtd", "<!ELEMENT note (#PCDATA)>\n");
  repo().writeFile("empty.dtd", "");
  struct Case {
    const char* note;
    std::string parms;
    std::vector<std::string> args;
    int status;
    const char* line;
  };
  // A listed DTD file of zero length counts as no file at all (101), a question mark inside an
  // argument asks for the usage text, and -R works like -r. The last case ends with 0 and shows
  // that the same setup can also succeed.
  const Case cases[] = {
      {"no argument", "", {}, 1, "  dtdload parameters-file-name {DB_Userid {DB_Password}} {-r} {-v} {-t} {-d}"},
      {"question mark", "", {"-r", "x?"}, 1, "Command usage is:"},
      {"parameters file missing", "", {"nofile.parms"}, 201, "Unable to open parameters file nofile.parms"},
      {"parameters with errors", "MESSAGESET=\"DEMO\n", {"run.parms"}, 200, "errors were found in the parameters file"},
      {"no DTD file", "ROOTELEMENT=note\n[FILELIST]\nempty.dtd\n", {"run.parms"}, 101,
       "No DTD file names found in parameters file"},
      {"unknown message set", "ROOTELEMENT=note\nMESSAGESET=NOSUCH\n[FILELIST]\nmain.dtd\n", {"run.parms"}, 102,
       "Errors accessing KEL database - RC = 0"},
      {"root not declared", "ROOTELEMENT=nope\n[FILELIST]\nmain.dtd\n", {"run.parms"}, -1,
       "***** Error - unable to locate root element (nope) *****"},
      {"report only without errors", "ROOTELEMENT=note\n[FILELIST]\nmain.dtd\n", {"run.parms", "-R"}, 0,
       "***** Report only switch was selected"},
  };
  for (const Case& c : cases) {
    // The trace names the failing case, and the checks in the loop do not stop the test, so the
    // remaining cases still run.
    SCOPED_TRACE(c.note);
    repo().writeParams("run.parms", c.parms);
    RunResult r = run("dtdload", c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_TRUE(hasLine(r.out, c.line)) << r.out;
  }
}

TEST_F(DtdloadStatusTest, UnknownDataSourceEndsWithTheConnectResult) {
  repo().writeFile("main.dtd", "<!ELEMENT note (#PCDATA)>\n");
  // Written with writeFile because the file names its own data source here, one that does not
  // exist.
  repo().writeFile("run.parms", "KEL_DB=NO_SUCH_DSN\nROOTELEMENT=note\n[FILELIST]\nmain.dtd\n");
  // User and password come from the command line, which gives the last check a known word to look
  // for in the output.
  RunResult r = run("dtdload", {"run.parms", "u", "secret"});
  EXPECT_EQ(r.status, -1) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Database connection to NO_SUCH_DSN failed"));
  EXPECT_EQ(r.out.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace e2e
