// Hostile inputs to both importers: empty, binary, cut-off, huge, deep,
// numerous, self-referring and oversized inputs each end with a clear
// message and a defined status, within seconds and a few hundred MB, and a
// refused input leaves the repository as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Bounds for one run of the sanitizer build.
constexpr double kMaxSeconds = 10.0;
// Compared with RunResult::maxRssKb, so the bound is in kilobytes: 400 * 1024 = 409,600 KB, or 400
// MB. It has to leave room for the 10 MB values and the 100,000-tag inputs built below.
constexpr long kMaxRssKb = 400L * 1024L;

// Both parts are plain character pointers, so a test has to wrap one operand in std::string before
// joining them with +; adding two pointers does not compile. The head binds the xsd prefix that
// the generated tags use.
const char* const kSchemaHead = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";
const char* const kSchemaTail = "</xsd:schema>\n";

// One construct of each kind, so that a cut can fall inside any of them.
const char* const kOrderSchema =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- an order -->\n"
    "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <xsd:element name=\"order\">\n"
    "    <xsd:annotation><xsd:documentation>An order &amp; its items</xsd:documentation></xsd:annotation>\n"
    "    <xsd:complexType>\n"
    "      <xsd:sequence>\n"
    "        <xsd:element name=\"qty\" type=\"xsd:int\" minOccurs=\"0\"/>\n"
    "        <xsd:element name=\"note\" type=\"xsd:string\"/>\n"
    "      </xsd:sequence>\n"
    "      <xsd:attribute name=\"id\" type=\"xsd:string\"/>\n"
    "    </xsd:complexType>\n"
    "  </xsd:element>\n"
    "</xsd:schema>\n";

// The cut-off tests search this text for literal fragments and cut at the first match, so
// rewording a declaration means updating its marker. The order of declarations matters too: order
// is complete before the INCLUDE section starts, so later cuts leave a usable root element with a
// missing child.
const char* const kOrderDtd =
    "<?xml version=\"1.0\"?>\n"
    "<!-- orders -->\n"
    "<!ENTITY % qty.type \"(#PCDATA)\">\n"
    "<!ELEMENT order (customer, item+, note?)>\n"
    "<!ATTLIST order id ID #REQUIRED date CDATA \"2001-01-01\">\n"
    "<![INCLUDE[\n"
    "<!ELEMENT customer (#PCDATA)>\n"
    "]]>\n"
    "<!ELEMENT item (qty | note)*>\n"
    "<!ELEMENT qty %qty.type;>\n"
    "<!ELEMENT note ANY>\n";

// Reserves the full size first, so 100,000 copies of a 31-character tag pair are appended without
// regrowing the string. n must not be negative, because the cast would turn it into an enormous
// size.
std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Any program other than xsdload gets the DTD name. The two names are also spelled out in expected
// messages and in the inputs that refer back to themselves, so a change here must be made there as
// well.
std::string inputName(const std::string& program) { return program == "xsdload" ? "in.xsd" : "in.dtd"; }

// Test bodies call import() for a single input file, or write run.params themselves and call
// runBounded(). Several runs in one test share one repository and reuse the same file names, so
// rows left behind by one run stay visible to the later checks.
class HostileInputTest : public SqliteTest {
 protected:
  // Writes the input and a parameters file naming it, and runs the program.
  RunResult import(const std::string& program, const std::string& content, const std::string& root,
                   const std::vector<std::string>& args = {}) {
    // The extension follows the program, and the same name goes on disk and under [FILELIST], so
    // the program is pointed at exactly the content passed in.
    const std::string name = inputName(program);
    repo().writeFile(name, content);
    repo().writeParams("run.params", "ROOTELEMENT=" + root + "\n[FILELIST]\n" + name + "\n");
    return runBounded(program, args);
  }
  // Expects run.params to have been written already. Tests that need extra parameters, such as
  // RECURSIVE, call this directly, because import() would write the plain version over them.
  RunResult runBounded(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> all{"run.params"};
    all.insert(all.end(), args.begin(), args.end());
    // The limit given to run() is well above kMaxSeconds, so a run of, say, 15 seconds can still
    // finish and be reported with its measured time, output and status.
    RunResult r = run(program, all, {}, std::chrono::seconds(60));
    // EXPECT rather than ASSERT: gtest's fatal assertions need a function returning void, and the
    // caller still wants the result to check status and messages after a bound is missed.
    EXPECT_LT(r.seconds, kMaxSeconds) << program << " took too long";
    EXPECT_LT(r.maxRssKb, kMaxRssKb) << program << " used too much memory";
    return r;
  }
  // The repository still holds the seed rows only.
  void expectUnchanged() {
    // Scalar subselects put all the values in one row, so a single comparison covers them.
    // M_ATTRIBUTE counts 1 because the seed holds one attribute. NEXT_ID still at 1000 shows that
    // no identifiers were used up, which row counts alone would miss. RTRIM drops any blank
    // padding from the stored value.
    const std::string p = repo().prefix();
    EXPECT_EQ(query("SELECT (SELECT COUNT(*) FROM " + p + "M_ELEMENT), (SELECT COUNT(*) FROM " + p +
                    "M_TYPE), (SELECT COUNT(*) FROM " + p + "M_LENGTH), (SELECT COUNT(*) FROM " + p +
                    "M_MESSAGE), (SELECT COUNT(*) FROM " + p + "TYPE_MEMBER), (SELECT COUNT(*) FROM " + p +
                    "M_MEMBER_ATTRIBUTE), (SELECT COUNT(*) FROM " + p + "M_ATTRIBUTE), (SELECT NEXT_ID FROM " + p +
                    "PROJECT), (SELECT RTRIM(ATTR_VALUE) FROM " + p + "M_ATTRIBUTE WHERE ATTR_ID = 1)"),
              (Rows{{"0", "0", "0", "0", "0", "0", "1", "1000", "NONE"}}));
  }
};

// One table row of a test. Since args has a default, a row can stop after its expected lines. A
// negative status is a high exit byte as the harness maps it, in the way that exit 246 reads back
// as -10.
struct Case {
  const char* note;
  std::string program;
  std::string content;
  std::string root;
  int status;
  std::vector<std::string> lines;  // each must appear as a whole line
  std::vector<std::string> args = {};
};

// Other output is allowed, since only the listed lines are looked for, but each must match a whole
// line and not a fragment. The checks are non-fatal, so one failing case does not keep the rest of
// its table from running.
void expectCase(const Case& c, const RunResult& r) {
  EXPECT_EQ(r.status, c.status) << r.out;
  for (const std::string& line : c.lines) EXPECT_TRUE(hasLine(r.out, line)) << "missing: " << line << "\n" << r.out;
}

// Bytes 1 to 255 over and over: markup characters, controls and high bytes,
// but no zero byte that would end the text at once.
std::string binaryBytes() {
  // 37 and 255 share no factor, so every 255 steps visit each value from 1 to 255 once: i = 0
  // gives 1, i = 1 gives 38 (an ampersand). The 4096 bytes make sixteen full rounds and 16 bytes
  // more. The sequence is fixed, so a failure can be repeated.
  std::string s;
  for (int i = 0; i < 4096; ++i) s += static_cast<char>(1 + (i * 37) % 255);
  return s;
}

TEST_F(HostileInputTest, EmptyAndBinaryFilesAreRefused) {
  // An empty file is skipped with a message, and the run then fails because no input is left,
  // hence 101 for both programs. Binary data stops xsdload while reading, but dtdload gets as far
  // as looking for the root element. The zero bytes need the count constructor, since a literal
  // would end at the first of them.
  const Case cases[] = {
      {"empty schema", "xsdload", "", "a", 101,
       {"Zero length file ignored - in.xsd", "No schema file names found in parameters file"}},
      {"empty DTD", "dtdload", "", "a", 101,
       {"Zero length file ignored - in.dtd", "No DTD file names found in parameters file"}},
      {"binary schema", "xsdload", binaryBytes(), "a", 100, {"Unable to read main schema file"}},
      {"binary DTD", "dtdload", binaryBytes(), "a", -1, {"***** Error - unable to locate root element (a) *****"}},
      {"schema of zero bytes only", "xsdload", std::string(64, '\0'), "a", 113,
       {"Schema element missing from top of first file"}},
  };
  for (const Case& c : cases) {
    // expectCase is shared by all rows, so its own line number would not tell which one failed;
    // the trace adds the note to the message.
    SCOPED_TRACE(c.note);
    expectCase(c, import(c.program, c.content, c.root, c.args));
  }
  // Checked once after the loop: nothing removes rows between cases, so anything stored by an
  // earlier one would still show here.
  expectUnchanged();
}

// The text of `full` up to and including the first `marker`.
std::string cutAfter(const std::string& full, const std::string& marker) {
  // The marker itself is kept: cutting after the 10 characters of "<?xml vers" returns just those
  // 10. If the marker is absent, the EXPECT records the failure and the call still returns,
  // because npos plus the marker's size wraps round to size - 1, which is a valid length.
  const std::size_t at = full.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return full.substr(0, at + marker.size());
}

TEST_F(HostileInputTest, SchemaCutOffAtAnyKindOfPointIsRefused) {
  const std::string s = kOrderSchema;
  // The expected status tells how far the program got: 100 when the file could not be read as text
  // with closed comments and valid references, 113 when no schema element was found, 110 when
  // parsing failed inside the schema. The last row drops only the final bracket and line end, and
  // even that must be refused.
  const Case cases[] = {
      {"in the XML declaration", "xsdload", cutAfter(s, "<?xml vers"), "order", 113,
       {"Schema element missing from top of first file"}},
      {"in a comment", "xsdload", cutAfter(s, "<!-- an or"), "order", 100,
       {"***** Error - missing ending delimiter on comment", "Unable to read main schema file"}},
      {"in the schema tag name", "xsdload", cutAfter(s, "<xsd:sch"), "order", 113,
       {"*****Error - Unrecognized XML tag name found in schema - xsd:sch",
        "Schema element missing from top of first file"}},
      {"in a quoted value", "xsdload", cutAfter(s, "xmlns:xsd=\"http://www.w3"), "order", 110,
       {"***** Error - Attribute xmlns:xsd missing trailing quotation mark", "Errors found parsing XML schema file"}},
      {"after the schema start tag", "xsdload", cutAfter(s, "XMLSchema\">"), "order", 110,
       {"*****Error - End of file found before end of element schema"}},
      {"in an attribute name", "xsdload", cutAfter(s, "<xsd:element na"), "order", 110,
       {"Errors found parsing XML schema file"}},
      {"in a reference", "xsdload", cutAfter(s, "An order &am"), "order", 100,
       {"Unable to read main schema file"}},
      {"in an annotation", "xsdload", cutAfter(s, "An order &amp; its"), "order", 110,
       {"*****Error - End of file found before end of element element",
        "*****Error - End of file found before end of element schema"}},
      {"in an end tag", "xsdload", cutAfter(s, "</xsd:sequ"), "order", 110,
       {"*****Error - missing termination character for xsd:sequ"}},
      {"before the last bracket", "xsdload", cutAfter(s, "</xsd:schema"), "order", 110,
       {"Errors found parsing XML schema file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    expectCase(c, import(c.program, c.content, c.root, c.args));
  }
  expectUnchanged();
}

TEST_F(HostileInputTest, DtdCutOffAtAnyKindOfPointIsRefused) {
  const std::string d = kOrderDtd;
  // The further the cut, the later the refusal. Before order is fully declared the root cannot be
  // found (-1); in its attribute list the definition fails (110); after that the root is usable
  // and the run fails only at a missing or broken child (120). The marker %qty.ty matches the
  // reference in the qty element, not the entity's declaration, which has a blank after the
  // percent sign.
  const Case cases[] = {
      {"in a comment", "dtdload", cutAfter(d, "<!-- ord"), "order", -1,
       {"***** Error - unable to locate root element (order) *****"}},
      {"in an entity value", "dtdload", cutAfter(d, "\"(#PCD"), "order", -1,
       {"***** unmatched quotes error in entity qty.type value (#PCD"}},
      {"in a content model", "dtdload", cutAfter(d, "(customer, it"), "order", -1,
       {"***** Error - unable to locate root element (order) *****"}},
      {"in an attribute default", "dtdload", cutAfter(d, "\"2001-0"), "order", 110,
       {"***** Error - Missing > for attribute definition  order id ID #REQUIRED date CDATA \"2001-0",
        "***** No KEL entries were generated"}},
      {"in an INCLUDE section", "dtdload", cutAfter(d, "<!ELEMENT cust"), "order", 120,
       {"***** ERROR - could not locate element for customer", "***** Database changes have been rolled back"}},
      {"in an entity reference", "dtdload", cutAfter(d, "%qty.ty"), "order", 120,
       {"***** Database changes have been rolled back"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    expectCase(c, import(c.program, c.content, c.root, c.args));
  }
  // Matters most for the two cases that report a rollback: it shows that the rows and NEXT_ID
  // really went back to the seed values.
  expectUnchanged();
}

TEST_F(HostileInputTest, HugeValuesAndNamesEndCleanly) {
  // 10,485,760 characters, far more than the output limit checked in the loop below, so a program
  // that printed the value even once would fail.
  const std::string tenMb(10 * 1024 * 1024, 'v');
  const std::string longName(100000, 'n');
  const std::string cut254 = longName.substr(0, 40);
  // The two 10 MB rows run with -r, so they may succeed and still leave the repository unchanged.
  // The other rows run without it and must fail: an overlong tag or attribute name in the parser
  // (110), an overlong element or entity name at the database update (120).
  const Case cases[] = {
      // A huge value that nothing writes passes through the whole run.
      {"10 MB enumeration value", "xsdload",
       std::string(kSchemaHead) + "<xsd:element name=\"a\"><xsd:simpleType><xsd:restriction base=\"xsd:string\">" +
           "<xsd:enumeration value=\"" + tenMb + "\"/></xsd:restriction></xsd:simpleType></xsd:element>\n" + kSchemaTail,
       "a", 0, {"***** Report only switch was selected"}, {"-r"}},
      {"10 MB attribute default", "dtdload", "<!ELEMENT a (#PCDATA)>\n<!ATTLIST a b CDATA \"" + tenMb + "\">\n", "a",
       0, {"***** Report only switch was selected"}, {"-r"}},
      // Names longer than the columns never reach the database.
      {"100,000-character element name", "xsdload",
       std::string(kSchemaHead) + "<xsd:element name=\"a\"><xsd:complexType><xsd:sequence><xsd:element name=\"" +
           longName + "\" type=\"xsd:string\"/></xsd:sequence></xsd:complexType></xsd:element>\n" + kSchemaTail,
       "a", 120, {"***** Errors were detected updating the KEL database"}},
      {"100,000-character element name", "dtdload",
       "<!ELEMENT a (" + longName + ")>\n<!ELEMENT " + longName + " (#PCDATA)>\n", "a", 120,
       {"***** Errors were detected updating the KEL database"}},
      {"100,000-character tag name", "xsdload",
       std::string(kSchemaHead) + "<xsd:" + longName + " name=\"a\"/>\n" + kSchemaTail, "a", 110,
       {"Errors found parsing XML schema file"}},
      {"100,000-character attribute name", "xsdload",
       std::string(kSchemaHead) + "<xsd:element " + longName + "=\"1\" name=\"a\" type=\"xsd:string\"/>\n" +
           kSchemaTail,
       "a", 110, {"Errors found parsing XML schema file"}},
      {"100,000-character entity name", "dtdload",
       "<!ENTITY % " + longName + " \"(#PCDATA)\">\n<!ELEMENT a %" + longName + ";>\n", "a", 120,
       {"***** Errors were detected updating the KEL database"}},
  };
  for (const Case& c : cases) {
    // Two rows share the note about the element name, so the program is added to tell them apart.
    SCOPED_TRACE(std::string(c.note) + " " + c.program);
    RunResult r = import(c.program, c.content, c.root, c.args);
    expectCase(c, r);
    // 2 MB lets a message quote a 100,000-character name about twenty times, but not a 10 MB value
    // once.
    EXPECT_LT(r.out.size(), 2u * 1024u * 1024u) << "the huge input is echoed";
  }
  expectUnchanged();
}

TEST_F(HostileInputTest, DeepNestingIsRefusedOrFlattened) {
  const int n = 100000;
  // The schema row opens two tags per level, 200,000 in all. The conditional sections go a hundred
  // times past their limit of 1000. All the brackets are closed again, so depth is what these
  // inputs test and not a missing end.
  const Case cases[] = {
      {"100,000 nested schema tags", "xsdload",
       std::string(kSchemaHead) + "<xsd:element name=\"a\">" + repeat("<xsd:complexType><xsd:sequence>", n) +
           repeat("</xsd:sequence></xsd:complexType>", n) + "</xsd:element>" + kSchemaTail,
       "a", 110, {"Errors found parsing XML schema file"}},
      {"100,000 nested conditional sections", "dtdload",
       repeat("<![INCLUDE[", n) + "<!ELEMENT a (#PCDATA)>" + repeat("]]>", n) + "\n", "a", -1,
       {"***** Error - conditional sections nested more than 1000 deep"}},
      // Nested groups of one content model are flattened into one member.
      {"100,000 nested groups", "dtdload",
       "<!ELEMENT a " + repeat("(", n) + "b" + repeat(")", n) + ">\n<!ELEMENT b (#PCDATA)>\n", "a", 0,
       {"***** Report only switch was selected"}, {"-r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    expectCase(c, import(c.program, c.content, c.root, c.args));
  }

  // A chain of 20,000 elements, each the only child of the one before.
  std::string chain;
  // e0 holds e1, e1 holds e2, and so on up to e19999 holding e20000, which is declared after the
  // loop. Every reference therefore resolves, and the depth is the only thing left to refuse.
  for (int i = 0; i < 20000; ++i) chain += "<!ELEMENT e" + std::to_string(i) + " (e" + std::to_string(i + 1) + ")>\n";
  chain += "<!ELEMENT e20000 (#PCDATA)>\n";
  RunResult r = import("dtdload", chain, "e0");
  EXPECT_EQ(r.status, 120) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Error - Maximum element depth exceeded (51)")) << r.out;
  // Checked here as well as at the end, so that rows left by this run are not blamed on the
  // RECURSIVE run.
  expectUnchanged();

  // RECURSIVE lifts the fixed depth; the walk still stops far above any
  // real DTD, before the stack runs out.
  repo().writeParams("run.params", "ROOTELEMENT=e0\nRECURSIVE=Y\n[FILELIST]\nin.dtd\n");
  // Reads the in.dtd that the import above left in place; only the parameters changed.
  r = runBounded("dtdload", {});
  EXPECT_EQ(r.status, 120) << r.out;
  // e0 is the first level, so e2000 is the 2001st and the first one beyond the limit of 2000.
  EXPECT_TRUE(hasLine(r.out, "***** Error - elements nested more than 2000 deep at element e2000")) << r.out;
  expectUnchanged();
}

// Timed at n and 4n tags: a cost per tag that grew with the count would give
// a ratio near 16; a linear cost gives 4 or less, since start-up is fixed.
TEST_F(HostileInputTest, ManyTagsCostLinearTime) {
  // make is a plain function pointer, which works because the lambdas below capture nothing; a
  // generator that needs outside values would have to take them as arguments.
  struct Size {
    const char* program;
    int n;
    std::string (*make)(int);
  };
  const Size sizes[] = {
      {"xsdload", 25000,
       [](int n) {
         // The elements are all global and unrelated, so only their number grows with n, not the
         // depth or the size of the message under e5.
         std::string s = kSchemaHead;
         for (int i = 0; i < n; ++i) s += "<xsd:element name=\"e" + std::to_string(i) + "\" type=\"xsd:string\"/>\n";
         return s + kSchemaTail;
       }},
      {"dtdload", 25000,
       [](int n) {
         std::string s;
         for (int i = 0; i < n; ++i) s += "<!ELEMENT e" + std::to_string(i) + " EMPTY>\n";
         return s;
       }},
  };
  for (const Size& z : sizes) {
    SCOPED_TRACE(z.program);
    // The runs use 25,000 and 100,000 tags. Both inputs declare e5, so the root is the same and
    // the surrounding tags make the difference. With -r no rows are written, so the second run
    // starts from the same repository as the first.
    RunResult small = import(z.program, z.make(z.n), "e5", {"-r"});
    RunResult large = import(z.program, z.make(4 * z.n), "e5", {"-r"});
    // ASSERT, because the time of a run that stopped early says nothing about the cost per tag.
    ASSERT_EQ(small.status, 0) << small.out;
    ASSERT_EQ(large.status, 0) << large.out;
    // 8 lies midway in ratio between 4 for linear and 16 for quadratic cost, leaving a factor of
    // two for timing noise on either side. If the small run takes 0.5 s, the large one must stay
    // under 4 s.
    EXPECT_LT(large.seconds, 8 * small.seconds) << small.seconds << " s for " << z.n << " tags";
  }
  expectUnchanged();
}

TEST_F(HostileInputTest, EntityAndIncludeCyclesAreCut) {
  // An entity cycle is an error (110), since the text it stands for can never be completed. A
  // schema including itself only draws a warning (0), since its declarations are already being
  // read. The file names inside the inputs must equal those from inputName, or the cycle would not
  // close.
  const Case cases[] = {
      {"two entities referring to each other", "dtdload",
       "<!ENTITY % x \"%y;\">\n<!ENTITY % y \"%x;\">\n<!ELEMENT a %x;>\n", "a", 110,
       {"***** Error - entity x refers to itself - not expanded", "***** No KEL entries were generated"}},
      {"a SYSTEM entity whose file refers to it", "dtdload",
       "<!ENTITY % s SYSTEM \"in.dtd\">\n%s;\n<!ELEMENT a (#PCDATA)>\n", "a", 110,
       {"***** Error - entity s refers to itself - not expanded", "***** No KEL entries were generated"}},
      {"a schema that includes itself", "xsdload",
       std::string(kSchemaHead) + "<xsd:include schemaLocation=\"in.xsd\"/>\n" +
           "<xsd:element name=\"a\" type=\"xsd:string\"/>\n" + kSchemaTail,
       "a", 0,
       {"***** Warning - file in.xsd is already being included or imported further up, not read again",
        "***** Report only switch was selected"},
       {"-r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    expectCase(c, import(c.program, c.content, c.root, c.args));
  }

  // Two schemas that include each other: each is read once.
  repo().writeFile("b.xsd", std::string(kSchemaHead) + "<xsd:include schemaLocation=\"in.xsd\"/>\n" +
                                "<xsd:element name=\"b\" type=\"xsd:string\"/>\n" + kSchemaTail);
  // Element a refers to b, which only b.xsd declares, so the run succeeds only if the included
  // file was really read. Without -r the import is stored, which is why this test cannot end with
  // expectUnchanged.
  RunResult r = import("xsdload",
                       std::string(kSchemaHead) + "<xsd:include schemaLocation=\"b.xsd\"/>\n" +
                           "<xsd:element name=\"a\"><xsd:complexType><xsd:sequence><xsd:element ref=\"b\"/>" +
                           "</xsd:sequence></xsd:complexType></xsd:element>\n" + kSchemaTail,
                       "a", {"-v"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Warning - file in.xsd is already being included or imported further up, "
                             "not read again"))
      << r.out;
  // Exactly two rows: reading either schema a second time must not store its element again. The
  // order by ID_VALUE also fixes that a gets the lower identifier.
  EXPECT_EQ(query("SELECT RTRIM(NAME) FROM " + repo().prefix() + "M_ELEMENT ORDER BY ID_VALUE"),
            (Rows{{"a"}, {"b"}}));

  // Two schemas that import each other.
  repo().writeFile("c.xsd", "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:c\">\n"
                            "<xsd:import namespace=\"urn:m\" schemaLocation=\"in.xsd\"/>\n"
                            "<xsd:element name=\"c\" type=\"xsd:string\"/>\n</xsd:schema>\n");
  repo().writeParams("run.params", "ROOTELEMENT=m\n[FILELIST]\nin.xsd\n");
  repo().writeFile("in.xsd", "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:m\">\n"
                             "<xsd:import namespace=\"urn:c\" schemaLocation=\"c.xsd\"/>\n"
                             "<xsd:element name=\"m\" type=\"xsd:string\"/>\n</xsd:schema>\n");
  // The two files have different target namespaces, as an import needs, and the cycle must draw
  // the same warning as an include. With -r nothing is added to the rows stored by the run before.
  RunResult imported = runBounded("xsdload", {"-r"});
  EXPECT_EQ(imported.status, 0) << imported.out;
  EXPECT_TRUE(hasLine(imported.out, "***** Warning - file in.xsd is already being included or imported further up, "
                                    "not read again"))
      << imported.out;
}

// Forty entities, each twice the one before: 2^40 copies if expanded.
TEST_F(HostileInputTest, EntityExpansionBombIsRefused) {
  std::string dtd = "<!ENTITY % b0 \"(#PCDATA)\">\n";
  for (int i = 1; i <= 40; ++i) {
    // b1 is two copies of b0, b2 four, b3 eight. There is no cycle, and the nesting is only 41
    // deep, far below the limit of 1000, so what has to stop this input is a bound on the total
    // expansion.
    dtd += "<!ENTITY % b" + std::to_string(i) + " \"%b" + std::to_string(i - 1) + ";%b" + std::to_string(i - 1) + ";\">\n";
  }
  dtd += "<!ELEMENT a %b40;>\n";
  RunResult r = import("dtdload", dtd, "a");
  EXPECT_EQ(r.status, 110) << r.out;
  // The pattern has to span the whole output, so [\s\S] is used where a dot would stop at a line
  // end. [^\n]* keeps the message on one line and leaves its middle open; only the start and
  // "expansion stopped" are fixed.
  EXPECT_TRUE(matches(r.out, R"([\s\S]*\n\*\*\*\*\* Error - [^\n]*expansion stopped\n[\s\S]*)")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** No KEL entries were generated"));
  // Tighter than the general bound in runBounded: the expansion must be given up early, not just
  // before the time runs out.
  EXPECT_LT(r.seconds, 5.0);
  expectUnchanged();
}

TEST_F(HostileInputTest, ParametersFilesWithLongLinesAndNoFinalNewline) {
  const std::string mb(1024 * 1024, 'x');
  // The loop variable is a std::string built from each literal, so the comparison with "xsdload"
  // below compares text and not addresses.
  for (const std::string program : {"xsdload", "dtdload"}) {
    SCOPED_TRACE(program);
    const std::string input = inputName(program);
    repo().writeFile(input, program == "xsdload"
                                ? std::string(kSchemaHead) + "<xsd:element name=\"a\" type=\"xsd:string\"/>\n" + kSchemaTail
                                : std::string("<!ELEMENT a (#PCDATA)>\n"));
    struct ParamsCase {
      const char* note;
      std::string body;
      int status;
      const char* line;
    };
    // The last file name must be read even without a line end, and a 1 MB comment must be skipped
    // as one line, so that the ROOTELEMENT after it still counts. A value or file name of 1 MB
    // ends the run with 200 instead of being cut short and used.
    const ParamsCase cases[] = {
        {"no line end after the last file", "ROOTELEMENT=a\n[FILELIST]\n" + input, 0,
         "***** Report only switch was selected"},
        {"1 MB comment line", "#" + mb + "\nROOTELEMENT=a\n[FILELIST]\n" + input + "\n", 0,
         "***** Report only switch was selected"},
        {"1 MB root element value", "ROOTELEMENT=" + mb + "\n[FILELIST]\n" + input + "\n", 200, "utility is ending"},
        {"1 MB file name without a line end", "ROOTELEMENT=a\n[FILELIST]\n" + mb, 200, "utility is ending"},
    };
    for (const ParamsCase& c : cases) {
      SCOPED_TRACE(c.note);
      repo().writeParams("run.params", c.body);
      RunResult r = runBounded(program, {"-r"});
      // The output may repeat part of the 1 MB line, so a failure prints only its first 4000
      // characters.
      EXPECT_EQ(r.status, c.status) << r.out.substr(0, 4000);
      EXPECT_TRUE(hasLine(r.out, c.line)) << r.out.substr(0, 4000);
    }
  }
  expectUnchanged();
}

// 100,000 parameter entities, each defined by a reference to the next.
TEST_F(HostileInputTest, DeepEntityChainIsRefused) {
  std::string dtd;
  const int n = 100000;
  // Each entity refers to the next one once, so the text does not grow as in the expansion bomb,
  // and p100000 is defined below, so the chain has an end. That leaves the depth as the reason to
  // refuse: p0 is level 1, which makes p1000 the first beyond 1000.
  for (int i = 0; i < n; ++i) dtd += "<!ENTITY % p" + std::to_string(i) + " \"%p" + std::to_string(i + 1) + ";\">\n";
  dtd += "<!ENTITY % p" + std::to_string(n) + " \"(#PCDATA)\">\n<!ELEMENT a %p0;>\n";
  RunResult r = import("dtdload", dtd, "a");
  EXPECT_EQ(r.status, 110) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Error - entities nested more than 1000 deep at entity p1000 - expansion stopped"))
      << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** No KEL entries were generated"));
  expectUnchanged();
}


// Groups that each reference the next one twice: 2^30 copies of the last
// group's element if every reference were walked out. The walk is bounded
// and refuses it, on either database, before the repository is touched.
class FanOutTest : public E2eTest {};

// The fixture runs on both databases and does not have the helpers of HostileInputTest, so the
// test writes its files, checks the bounds and queries the repository itself.
TEST_P(FanOutTest, GroupFanOutIsRefused) {
  constexpr int kLevels = 30;
  std::string s = std::string(kSchemaHead) +
                  "<xsd:element name=\"a\"><xsd:complexType><xsd:sequence><xsd:group ref=\"g0\"/>"
                  "</xsd:sequence></xsd:complexType></xsd:element>\n";
  for (int i = 0; i < kLevels; ++i) {
    // The last pass (i = 29) names g30, which is declared after the loop with the single leaf
    // element. The schema is valid and only 31 groups long; just the walk through it explodes.
    const std::string next = "g" + std::to_string(i + 1);
    s += "<xsd:group name=\"g" + std::to_string(i) + "\"><xsd:sequence><xsd:group ref=\"" + next +
         "\"/><xsd:group ref=\"" + next + "\"/></xsd:sequence></xsd:group>\n";
  }
  s += "<xsd:group name=\"g" + std::to_string(kLevels) +
       "\"><xsd:sequence><xsd:element name=\"leaf\" type=\"xsd:string\"/></xsd:sequence></xsd:group>\n" + kSchemaTail;
  repo().writeFile("in.xsd", s);
  repo().writeParams("run.params", "ROOTELEMENT=a\n[FILELIST]\nin.xsd\n");
  RunResult r = run("xsdload", {"run.params"}, {}, std::chrono::seconds(60));
  EXPECT_EQ(r.status, 111) << r.out.substr(0, 4000);
  // The limit of 2,000,000 tags is reached long before the 1,073,741,824 copies of leaf. The XMLid
  // is matched as any number, so the test does not depend on the tag at which the walk stops.
  EXPECT_TRUE(matches(r.out, R"([\s\S]*\n\*\*\*\*\*Error - content model walk passed 2000000 tags at XMLid=\d+: )"
                             R"(groups referenced too many times - walk stopped\n[\s\S]*)"))
      << r.out.substr(0, 4000);
  EXPECT_TRUE(hasLine(r.out, "Errors detected processing message")) << r.out.substr(0, 4000);
  EXPECT_LT(r.seconds, kMaxSeconds);
  EXPECT_LT(r.maxRssKb, kMaxRssKb);
  // The run had no -r, so it was free to write. Empty tables and NEXT_ID at 1000 show that the
  // refusal came without a lasting change.
  const std::string p = repo().prefix();
  EXPECT_EQ(query("SELECT (SELECT COUNT(*) FROM " + p + "M_ELEMENT), (SELECT COUNT(*) FROM " + p +
                  "TYPE_MEMBER), (SELECT NEXT_ID FROM " + p + "PROJECT)"),
            (Rows{{"0", "0", "1000"}}));
}

// A TEST_P body does not run until its suite is instantiated, so FanOutTest needs this line to run
// at all.
MR_E2E_BOTH_BACKENDS(FanOutTest);

}  // namespace
}  // namespace e2e
