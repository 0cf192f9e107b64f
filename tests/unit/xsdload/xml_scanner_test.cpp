// The tag scanner: rows and their links, end-tag checks, annotations, trace
// lines, truncated input, deep nesting and large input.
#include "xml_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "vocabulary.h"
#include "xsd_run.h"
#include "captured_console.h"

namespace {

// One run with a captured console; each text is scanned from a heap buffer
// that holds exactly the text and its terminating zero, so that any read past
// the end shows up under AddressSanitizer.
struct Scan {
  // The run is already built when this body executes, so tracing is switched on before anything is
  // scanned but has no effect on the construction itself.
  explicit Scan(bool trace = false) { run.rs.parms.trace = trace; }

  // Can be called repeatedly on one run, and the rows of later texts follow those of earlier ones.
  // The buffers are kept until the Scan is destroyed, and growth of the vector moves only the
  // pointers, not the texts. The parent is the row that top-level tags are linked to, with 0 for
  // none.
  void scan(std::string_view text, int parent = 0) {
    auto& buf = buffers.emplace_back(std::make_unique<char[]>(text.size() + 1));
    std::memcpy(buf.get(), text.data(), text.size());
    xsd::parseXMLfile(run, buf.get(), parent);
  }
  // Rows as "id:tag[name] parent first last next prev", joined by "|".
  std::string tree() const {
    std::string s;
    // Rows are numbered from 1 and tagCount() is the number of the last one. Slot 0 is the parent
    // of top-level tags and is not shown.
    for (int i = 1; i <= run.xml.tagCount(); ++i) {
      const xsd::XmlTag& t = run.xml.tags[static_cast<std::size_t>(i)];
      if (!s.empty()) s += '|';
      // The tag name is stored without its prefix, so xsd:element appears as element. For example
      // "4:element[a] 3 0 0 5 0" is row 4, named a, with parent 3, no children, next sibling 5 and
      // no previous sibling.
      s += std::to_string(i) + ':' + run.rs.names.at(t.tagName);
      if (t.name != 0) s += std::string("[") + run.rs.names.at(t.name) + ']';
      for (int v : {t.parent, t.firstChild, t.lastChild, t.nextSibling, t.prevSibling}) s += ' ' + std::to_string(v);
    }
    return s;
  }
  std::string name(int offset) const { return run.rs.names.at(offset); }

  // Must stay before run, which takes its console while being initialised.
  console::CapturedConsole out;
  xsd::XsdRun run{out.console()};
  std::vector<std::unique_ptr<char[]>> buffers;
};

// Compares rows, messages and the error switch together, since rows made before an error stay in
// the table and their links must still be right.
TEST(ParseXMLfile, RowsLinksAndErrors) {
  struct Case {
    const char* note;
    const char* text;
    const char* tree;
    const char* output;
    int errSw;
  };
  // In a mismatch message the brackets hold the tag of the enclosing level and the end tag found,
  // and the name behind them is the tag last handled at that level. An empty first name means
  // there is no enclosing tag. One wrong end tag is passed outwards, so with three open levels it
  // is reported three times, innermost first.
  const Case cases[] = {
      // Links.
      {"three levels, two siblings",
       "<xsd:schema><xsd:complexType name=\"t\"><xsd:sequence><xsd:element name=\"a\"/>"
       "<xsd:element name=\"b\"/></xsd:sequence></xsd:complexType></xsd:schema>",
       "1:schema 0 2 2 0 0|2:complexType[t] 1 3 3 0 0|3:sequence 2 4 5 0 0|4:element[a] 3 0 0 5 0|"
       "5:element[b] 3 0 0 0 4",
       "", 0},
      {"text content is ignored", "<xsd:schema><xsd:element name=\"a\">some text</xsd:element></xsd:schema>",
       "1:schema 0 2 2 0 0|2:element[a] 1 0 0 0 0", "", 0},
      {"end tag may use another prefix", "<xsd:schema><xsd:sequence></xs:sequence></xsd:schema>",
       "1:schema 0 2 2 0 0|2:sequence 1 0 0 0 0", "", 0},
      {"blanks inside end tags", "<schema><element name=a ></ element ></schema >",
       "1:schema 0 2 2 0 0|2:element[a] 1 0 0 0 0", "", 0},
      {"childless schema", "<xsd:schema></xsd:schema>", "1:schema 0 0 0 0 0", "", 0},
      // Annotations produce no rows, whatever they hold.
      {"annotation with documentation and nested tags",
       "<xsd:schema><xsd:annotation><xsd:documentation>Text <b>bold</b></xsd:documentation>"
       "<xsd:appInfo><xsd:element name=\"x\"/></xsd:appInfo></xsd:annotation>"
       "<xsd:element name=\"a\"/></xsd:schema>",
       "1:schema 0 2 2 0 0|2:element[a] 1 0 0 0 0", "", 0},
      {"self-closing annotation", "<xsd:schema><xsd:annotation/><xsd:element name=\"a\"/></xsd:schema>",
       "1:schema 0 2 2 0 0|2:element[a] 1 0 0 0 0", "", 0},
      {"annotation as an element's only content",
       "<xsd:schema><xsd:element name=\"a\"><xsd:annotation>x</xsd:annotation></xsd:element>"
       "<xsd:element name=\"b\"/></xsd:schema>",
       "1:schema 0 2 3 0 0|2:element[a] 1 0 0 3 0|3:element[b] 1 0 0 0 2", "", 0},
      // Errors.
      {"no tag at all", "just text", "", "*****Error - no beginning bracket (\"<\") found in file\n", 1},
      {"empty text", "", "", "*****Error - no beginning bracket (\"<\") found in file\n", 1},
      {"tag names are case-sensitive", "<xsd:schema><Element name=\"a\"/></xsd:schema>",
       "1:schema 0 2 2 0 0|2:Element 1 0 0 0 0",
       // Attributes are not read once errSw is set, so "/>" is not seen and
       // the schema's end tag is taken as Element's.
       "*****Error - Unrecognized XML tag name found in schema - Element name=\"a\"/></xsd:schema>\n"
       "*****Error - mismatched begin tag and end tag (schema,schema) for Element\n"
       "*****Error - End of file found before end of element schema\n",
       1},
      {"DOCTYPE is an unrecognised tag", "<!DOCTYPE schema><xsd:schema/>", "1:!DOCTYPE 0 0 0 0 0",
       "*****Error - Unrecognized XML tag name found in schema - !DOCTYPE schema><xsd:schema/>\n", 1},
      {"end tag cut off", "<xsd:schema></xsd:schema", "1:schema 0 0 0 0 0",
       "*****Error - missing termination character for schema\n", 1},
      // Here the end tag closes a level and its name is shown as written.
      {"closing end tag cut off", "<xsd:schema><xsd:element name=\"a\"/></xsd:schema",
       "1:schema 0 2 2 0 0|2:element[a] 1 0 0 0 0", "*****Error - missing termination character for xsd:schema\n",
       1},
      {"mismatched end tag", "<xsd:schema><xsd:sequence></xsd:choice></xsd:schema>",
       "1:schema 0 2 2 0 0|2:sequence 1 0 0 0 0",
       "*****Error - mismatched begin tag and end tag (schema,choice) for sequence\n", 1},
      {"mismatch reported by every enclosing level",
       "<xsd:schema><xsd:sequence><xsd:element name=\"a\"/></xsd:choice></xsd:schema>",
       "1:schema 0 2 2 0 0|2:sequence 1 3 3 0 0|3:element[a] 2 0 0 0 0",
       "*****Error - mismatched begin tag and end tag (sequence,choice) for element\n"
       "*****Error - mismatched begin tag and end tag (schema,choice) for sequence\n"
       "*****Error - mismatched begin tag and end tag (,choice) for schema\n",
       1},
      {"stray end tag at the top level", "<xsd:schema/></xsd:schema>", "1:schema 0 0 0 0 0",
       "*****Error - mismatched begin tag and end tag (,schema) for schema\n", 1},
      {"text ends right after the schema start tag", "<xsd:schema xmlns:xsd=\"u\">", "1:schema 0 0 0 0 0",
       "*****Error - End of file found before end of element schema\n", 1},
      {"text ends inside two open elements", "<xsd:schema><xsd:element name=\"a\">",
       "1:schema 0 2 2 0 0|2:element[a] 1 0 0 0 0",
       "*****Error - End of file found before end of element element\n"
       "*****Error - End of file found before end of element schema\n",
       1},
      {"text ends after a closed child", "<xsd:schema><xsd:element name=\"a\"></xsd:element>",
       "1:schema 0 2 2 0 0|2:element[a] 1 0 0 0 0", "*****Error - End of file found before end of element schema\n",
       1},
      // The annotation's end is matched on its name as written, prefix included.
      {"annotation closed with another prefix",
       "<xsd:schema><xsd:annotation>x</xs:annotation><xsd:element name=\"a\"/></xsd:schema>",
       "1:schema 0 0 0 0 0", "*****Error - End of file found before end of element schema\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // The error switch is not reset between texts, so each case needs a run of its own.
    Scan s;
    s.scan(c.text);
    EXPECT_EQ(s.tree(), c.tree);
    EXPECT_EQ(s.out.text(), c.output);
    EXPECT_EQ(s.run.rs.errSw, c.errSw);
  }
}

TEST(ParseXMLfile, DeclarationSchemaAndElementFillRowsAndNamespaceTables) {
  Scan s;
  s.scan("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
         "<xsd:element name=\"a\" type=\"xsd:string\"/></xsd:schema>");
  // The XML declaration in front makes no row, so the schema is row 1 and the element row 2. The
  // assertion also protects the indexing below.
  ASSERT_EQ(s.run.xml.tagCount(), 2);
  EXPECT_EQ(s.out.text(), "");
  const xsd::XmlTag& schema = s.run.xml.tags[1];
  EXPECT_EQ(schema.elemType, xsd::TagKind::Schema);
  // Name and prefix are stored separately, which is why an end tag can be matched by name under
  // another prefix.
  EXPECT_EQ(s.name(schema.tagName), "schema");
  EXPECT_EQ(s.name(schema.tagPrefix), "xsd");
  const xsd::XmlTag& element = s.run.xml.tags[2];
  EXPECT_EQ(element.elemType, xsd::TagKind::Element);
  EXPECT_EQ(element.parent, 1);
  EXPECT_EQ(s.name(element.name), "a");
  // A built-in type is kept as a number and leaves typeName at 0. Only other types have their name
  // stored.
  EXPECT_EQ(element.datatype, 1);
  EXPECT_EQ(element.typeName, 0);
  // Neither count is given in the text, so this is the scanner's own default and not a value read
  // from an attribute.
  EXPECT_EQ(element.minOccurs, 1);
  EXPECT_EQ(element.maxOccurs, 1);

  // One declaration gives one entry in each table, after the unused slot 0. Its xmlId is 1, the
  // row of the schema tag that carries it.
  ASSERT_EQ(s.run.xml.schemaPrefixes.size(), 2u);
  EXPECT_EQ(s.name(s.run.xml.schemaPrefixes[1].prefix), "xsd");
  EXPECT_EQ(s.name(s.run.xml.schemaPrefixes[1].nameSpace), "http://www.w3.org/2001/XMLSchema");
  EXPECT_EQ(s.run.xml.schemaPrefixes[1].xmlId, 1);
  ASSERT_EQ(s.run.xml.xmlnsDefs.size(), 2u);
  EXPECT_EQ(s.name(s.run.xml.xmlnsDefs[1].prefix), "xsd");
  EXPECT_EQ(s.run.xml.xmlnsDefs[1].xmlId, 1);
}

// Everything inside an annotation is passed over as text, so its tags reach neither the rows nor
// the counters. The single element counted is the one after the annotation.
TEST(ParseXMLfile, AnnotationContentsAreNotCounted) {
  Scan s;
  s.scan("<xsd:schema><xsd:annotation><xsd:appInfo><xsd:element name=\"x\"/><xsd:complexType/></xsd:appInfo>"
         "</xsd:annotation><xsd:element name=\"a\"/></xsd:schema>");
  EXPECT_EQ(s.run.xml.counters.schema, 1);
  EXPECT_EQ(s.run.xml.counters.element, 1);
  EXPECT_EQ(s.run.xml.counters.complexType, 0);
}

// Shows how a second document is hung below the tag that refers to it. Row 2 is the include, and
// passing it as parent makes the second schema its child.
TEST(ParseXMLfile, TopLevelTagsJoinTheGivenParent) {
  Scan s;
  s.scan("<xsd:schema><xsd:include schemaLocation=\"x.xsd\"/></xsd:schema>");
  s.scan("<xsd:schema><xsd:element name=\"a\"/></xsd:schema>", 2);
  EXPECT_EQ(s.tree(), "1:schema 0 2 2 0 0|2:include 1 3 3 0 0|3:schema 2 4 4 0 0|4:element[a] 3 0 0 0 0");
  // Without a parent the new schema joins the top level, next to the first one. Its previous
  // sibling is row 1, although rows 2 to 4 were added in between, because siblings follow the
  // parent's last child and not the row order.
  s.scan("<xsd:schema/>");
  EXPECT_EQ(s.run.xml.tags[0].firstChild, 1);
  EXPECT_EQ(s.run.xml.tags[0].lastChild, 5);
  EXPECT_EQ(s.run.xml.tags[5].prevSibling, 1);
}

TEST(ParseXMLfile, TraceLines) {
  Scan s(true);
  s.scan("<?xml version=\"1.0\"?> <xsd:schema><xsd:annotation>a</xsd:annotation><xsd:element name=\"a\"/>"
         "</xsd:schema>");
  // Buffer addresses change from run to run, so they are replaced before comparing. The pattern
  // takes exactly eight lower-case hex digits, and any further digit would stay in the text and
  // fail the comparison.
  const std::string trace = std::regex_replace(s.out.text(), std::regex("0x[0-9a-f]{8}"), "0xADDR");
  // The order of the lines is part of the check: the tag name is stored before its prefix, and
  // both before the attribute values. The second insert of xsd returns 8 again, as a known name is
  // not stored twice. The annotation causes no insert at all, and at most 32 characters of the
  // text are shown after a pointer.
  EXPECT_EQ(trace,
            "==> parseXMLfile\n"
            "==> processQuest: ptr=0xADDR\n"
            "<== processQuest: ptr=0xADDR\n"
            "==> processLevel: topLevel=1 parent=0  ptr=0xADDR <xsd:schema><xsd:annotation>a</x\n"
            "==>  processItem parent=0 ptr=0xADDR <xsd:schema><xsd:annotation>a</x\n"
            "==> insertName schema\n"
            "<== insertName returned 1\n"
            "==> insertName xsd\n"
            "<== insertName returned 8\n"
            "<==  processItem schema parent=0 ptr=0xADDR ><xsd:annotation>a</xsd:annotati\n"
            "==> processLevel: topLevel=0 parent=1 schema ptr=0xADDR <xsd:annotation>a</xsd:annotatio\n"
            "==>  processItem parent=1 ptr=0xADDR <xsd:annotation>a</xsd:annotatio\n"
            "==>  findDocEnd ptr=0xADDR xsd:annotation>a</xsd:annotation\n"
            "<==  findDocEnd returned ptr=0xADDR /><xsd:element name=\"a\"/></xsd:s\n"
            "<==  processItem annotation parent=1 ptr=0xADDR /><xsd:element name=\"a\"/></xsd:s\n"
            "==>  processItem parent=1 ptr=0xADDR <xsd:element name=\"a\"/></xsd:sch\n"
            "==> insertName element\n"
            "<== insertName returned 12\n"
            "==> insertName xsd\n"
            "<== insertName returned 8\n"
            "==> insertName a\n"
            "<== insertName returned 20\n"
            "<==  processItem element parent=1 ptr=0xADDR /></xsd:schema>\n"
            "<== processLevel: topLevel=0 parent=1 schema ptr=0xADDR \n"
            "<== processLevel: topLevel=1 parent=0  ptr=0xADDR \n"
            "<== parseXMLfile, errSw=0\n");
}

// Every proper prefix of a valid schema, each in a buffer that ends right
// after it: the scan must stop at the end of the text, and once the schema
// tag has begun the cut is reported as an error.
TEST(ParseXMLfile, TruncatedInputStopsAtTheEnd) {
  // The text mixes double quotes, single quotes and an unquoted value, with an annotation and end
  // tags, so the cuts fall inside each of these forms.
  const std::string full =
      "<?xml version=\"1.0\"?> <xsd:schema xmlns:xsd='u'><xsd:annotation><xsd:documentation>d</xsd:documentation>"
      "</xsd:annotation><xsd:element name=\"a\" type=\"xsd:string\" maxOccurs=\"unbounded\"/>"
      "<xsd:complexType name=t><xsd:sequence></xsd:sequence></xsd:complexType></xsd:schema>";
  // Cuts up to this position end in the XML declaration or the blank behind it. They must stop
  // cleanly too, but no particular error switch is required of them.
  const std::size_t schemaStart = full.find("<xsd:schema");
  // The full length is left out, as the uncut text is valid and is scanned separately at the end.
  for (std::size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(full.substr(0, n));
    Scan s;
    // Scan copies just these n characters, so the buffer really ends at the cut and the rest of
    // the schema is not behind it.
    s.scan(std::string_view(full).substr(0, n));
    if (n > schemaStart) {
      EXPECT_EQ(s.run.rs.errSw, 1);
    }
  }
  // The control for the loop: since the whole text gives no error, the errors above come from the
  // cuts.
  Scan whole;
  whole.scan(full);
  EXPECT_EQ(whole.run.rs.errSw, 0);
  EXPECT_EQ(whole.out.text(), "");
}

// Builds only sequence tags, with no schema around them, so the depth is exactly the number asked
// for.
std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<xsd:sequence>";
  for (int i = 0; i < depth; ++i) text += "</xsd:sequence>";
  return text;
}

// Tests both sides of the limit: the greatest allowed depth passes without a message and one level
// more is refused. The scan descends level by level, so the limit also bounds how deep it can go
// on hostile-looking but well-formed text.
TEST(ParseXMLfile, NestingDepthIsLimited) {
  Scan deepest;
  deepest.scan(nested(xsd::kMaxNestingDepth));
  EXPECT_EQ(deepest.run.rs.errSw, 0);
  EXPECT_EQ(deepest.out.text(), "");
  EXPECT_EQ(deepest.run.xml.tagCount(), xsd::kMaxNestingDepth);

  Scan tooDeep;
  tooDeep.scan(nested(xsd::kMaxNestingDepth + 1));
  EXPECT_EQ(tooDeep.run.rs.errSw, 1);
  EXPECT_EQ(tooDeep.out.text(),
            "*****Error - XML tags nested more than 10000 levels deep at <xsd:sequence></xsd:sequence></x\n");
  // The tag that goes beyond the limit gets no row, and the enclosing levels add no messages of
  // their own.
  EXPECT_EQ(tooDeep.run.xml.tagCount(), xsd::kMaxNestingDepth);
}

// The argument counts all tags, the schema included. The loop starts at 1, so wideSchema(10000)
// holds one schema and 9,999 elements.
std::string wideSchema(int elements) {
  std::string text = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";
  for (int i = 1; i < elements; ++i) {
    text += "<xsd:element name=\"e" + std::to_string(i) + "\" type=\"xsd:string\" minOccurs=\"0\"/>";
  }
  return text + "</xsd:schema>";
}

// The text is built before the clock starts, so only the scan is timed. The two checks make sure
// that all of it was scanned, because a scan that gave up early would look fast.
double secondsToScan(int tags) {
  Scan s;
  const std::string text = wideSchema(tags);
  const auto start = std::chrono::steady_clock::now();
  s.scan(text);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(s.run.xml.tagCount(), tags);
  EXPECT_EQ(s.run.rs.errSw, 0);
  return took.count();
}

// A sanity check, not a benchmark: ten times the tags may not cost anything
// like a hundred times the time. The small scan is timed before and after the
// large one, so that a load arriving midway does not make the large one look
// slow.
TEST(ParseXMLfile, ScanTimeGrowsWithSize) {
  const double before = secondsToScan(10000);
  const double large = secondsToScan(100000);
  const double small = std::max(before, secondsToScan(10000));
  // Linear growth gives a factor of about 10 and quadratic growth about 100, so 40 separates the
  // two with room for noise. With 0.01 s for the small scan the limit is 0.45 s, where linear time
  // needs about 0.1 s and quadratic about 1 s. The fixed 0.05 s matters when the small scan is too
  // short to time well.
  EXPECT_LT(large, 40 * small + 0.05) << "10,000 tags: " << small << " s, 100,000 tags: " << large << " s";
}

// Leaf elements with a foreign attribute each, under `depth` nested elements
// that each declare a prefix of their own.
double secondsToScanPrefixed(int depth) {
  std::string text = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:ext=\"urn:ext\">";
  // Every level adds a declaration with a new prefix, so both the nesting and the number of
  // bindings in force grow with depth.
  for (int i = 0; i < depth; ++i) text += "<xs:element name=\"n\" xmlns:d" + std::to_string(i) + "=\"urn:d\">";
  // Both prefixes are declared far out, ext on the schema and d0 on the outermost element, so a
  // search going up from the leaf would pass nearly every level.
  for (int i = 0; i < 20000; ++i) text += "<xs:element name=\"e\" ext:name=\"x\" d0:form=\"weird\"/>";
  for (int i = 0; i < depth; ++i) text += "</xs:element>";
  text += "</xs:schema>";
  Scan s;
  const auto start = std::chrono::steady_clock::now();
  s.scan(text);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // One row for each nested element, 20,000 leaves and the schema.
  EXPECT_EQ(s.run.xml.tagCount(), depth + 20001);
  // Also proves that the lookups gave the right answer: if d0:form were taken for a schema
  // attribute, its value would be reported and set the switch.
  EXPECT_EQ(s.run.rs.errSw, 0) << s.out.text().substr(0, 200);
  return took.count();
}

// Finding what a prefix is bound to may not cost more the deeper the tag.
TEST(ParseXMLfile, PrefixLookupsCostTheSameAtAnyDepth) {
  const double before = secondsToScanPrefixed(20);
  const double deep = secondsToScanPrefixed(2000);
  const double shallow = std::max(before, secondsToScanPrefixed(20));
  // The deep text has only about a tenth more rows, 22,001 against 20,021, so the times should be
  // close. Climbing the levels one by one would take about a hundred times as many steps for each
  // lookup, which the factor of 10 is there to catch. Depth 2000 stays well below the nesting
  // limit.
  EXPECT_LT(deep, 10 * shallow + 0.05) << "depth 20: " << shallow << " s, depth 2000: " << deep << " s";
}

}  // namespace
