// The declaration scan: ELEMENT rows with their leaf flags, ATTLIST rows
// with their typeBits, NOTATION and processing instructions, the reports.
#include "declarations.h"

#include "dtd_fixture.h"
#include "captured_console.h"

namespace {

class DeclarationsTest : public DtdRunTest {
 protected:
  // Cuts off the messages printed while parsing, so that a test compares just the two tables.
  // Should the heading be missing, find gives npos and substr throws, which fails the test.
  std::string tables(const std::string& dtd) {
    parse(dtd);
    dtd::reportDtdTables(run);
    const std::string all = out();
    return all.substr(all.find("\nElements Table\n"));
  }
};

// The flag 0x01 goes to EMPTY, ANY and a lone #PCDATA, with or without blanks around it. Mixed
// content, child elements and the empty model of h get 0x00.
TEST_F(DeclarationsTest, ElementRowsAndLeafFlags) {
  EXPECT_EQ(tables("<!ELEMENT a (#PCDATA)>\n"
                   "<!ELEMENT b EMPTY>\n"
                   "<!ELEMENT c ANY>\n"
                   "<!ELEMENT d (#PCDATA|a)*>\n"
                   "<!ELEMENT e (a)>\n"
                   "<!ELEMENT f(a,b)+>\n"
                   "<!ELEMENT g ( #PCDATA ) >\n"  // blanks around the keyword
                   "<!ELEMENT>\n"
                   "<!ELEMENT h>\n"),
            "\nElements Table\n"
            "0000 000000 000000 0x01 a\n"
            "0001 000000 000000 0x01 b\n"
            "0002 000000 000000 0x01 c\n"
            "0003 000000 000000 0x00 d\n"
            "0004 000000 000000 0x00 e\n"
            "0005 000000 000000 0x00 f\n"
            "0006 000000 000000 0x01 g\n"
            "0007 000000 000000 0x00 h\n"
            "\nAttributes Table\n");
  const auto& el = run.tables.elements;
  // Models are stored without their outermost parentheses, and the indicator behind them goes to
  // groupMark: "(a,b)+" becomes "a,b" and '+'.
  EXPECT_STREQ(el[3].contentModel, "#PCDATA|a");
  EXPECT_EQ(el[3].groupMark, '*');
  EXPECT_STREQ(el[4].contentModel, "a");
  EXPECT_STREQ(el[5].name, "f");
  EXPECT_STREQ(el[5].contentModel, "a,b");
  EXPECT_EQ(el[5].groupMark, '+');
  EXPECT_STREQ(el[6].contentModel, "#PCDATA");
  EXPECT_STREQ(el[7].contentModel, "");
  // Counts declarations, not rows: the nameless <!ELEMENT> is counted but adds no row, so 9
  // declarations give 8 rows.
  EXPECT_EQ(run.tables.elementDecls, 9);
  EXPECT_EQ(run.rs.errSw, 0);
}

// Rows follow the order of the text. The second ATTLIST for a is appended after the rows of b, not
// merged with the first, and no ELEMENT declaration is needed for a or b. A choice list with
// #REQUIRED reads 0x02 where ID with #REQUIRED reads 0x22.
TEST_F(DeclarationsTest, AttributeRowsAndTypeBits) {
  EXPECT_EQ(tables("<!ATTLIST a id ID #REQUIRED kind (x|y) #REQUIRED\n"
                   "  lang CDATA \"en\" ver CDATA #FIXED '1.0' ref IDREFS #IMPLIED\n"
                   "  n NOTATION (gif|png) #IMPLIED>\n"
                   "<!ATTLIST b t cdata #implied>\n"
                   "<!ATTLIST a extra NMTOKEN #IMPLIED>\n"),
            "\nElements Table\n"
            "\nAttributes Table\n"
            "0000 000000 000000 0x22 0x00 a id\n"
            "0001 000000 000000 0x02 0x00 a kind\n"
            "0002 000000 000000 0x08 0x00 a lang\n"
            "0003 000000 000000 0x09 0x00 a ver\n"
            "0004 000000 000000 0x24 0x00 a ref\n"
            "0005 000000 000000 0x44 0x00 a n\n"
            // Lower-case keywords are not keywords: they name further attributes.
            "0006 000000 000000 0x00 0x00 b t\n"
            "0007 000000 000000 0x00 0x00 b cdata\n"
            "0008 000000 000000 0x24 0x00 a extra\n");
  // Position 0 means that this is the first thing printed, ahead of the tables. The word #implied
  // is left over as a name with nothing behind it, so it gets a message and no row.
  EXPECT_EQ(out().find("Attribute name #implied found for element b without type clause\n"), 0u);
  EXPECT_EQ(run.rs.errSw, 1);
  // Three ATTLIST declarations produced the nine rows above.
  EXPECT_EQ(run.tables.attlistDecls, 3);
}

TEST_F(DeclarationsTest, OtherDeclarationsAndErrors) {
  struct Case {
    const char* note;
    const char* dtd;
    // The whole output of the run, line end included; an empty string demands a silent run.
    const char* message;
    int errSw;
    // Rows expected in the elements table. An element without an end adds none, while one with
    // unbalanced parentheses still gets its row although errSw is set.
    std::size_t elements;
  };
  const Case cases[] = {
      {"notation", "<!NOTATION gif SYSTEM \"v\"><!ELEMENT a EMPTY>", "***** NOTATION entry ignored -  gif SYSTEM \"v\"\n",
       0, 1},
      {"processing instruction", "<?xml version=\"1.0\"?>\n<!ELEMENT a EMPTY>", "", 0, 1},
      {"element without end", "<!ELEMENT a EMPTY><!ELEMENT b (x", "***** error trying to locate ending element for  b (x\n",
       0, 1},
      {"unbalanced nested group", "<!ELEMENT a ((b,c)>", "***** Error - unbalanced parentheses found in ELEMENT\n", 1,
       1},
      {"own parenthesis missing", "<!ELEMENT a (b,c>", "***** Error - unbalanced parentheses found in ELEMENT\n", 1, 1},
      {"attlist without end", "<!ELEMENT a EMPTY><!ATTLIST a x CDATA",
       "***** Error - Missing > for attribute definition  a x CDATA\n", 1, 1},
      {"attlist with element name only", "<!ATTLIST a>", "***** Error - Incomplete attribute definition found - a\n", 1,
       0},
      {"attlist with blanks after the name", "<!ATTLIST a  >", "", 0, 0},
      {"attribute without type", "<!ATTLIST a x CDATA #IMPLIED y>",
       "Attribute name y found for element a without type clause\n", 1, 0},
      {"general entity in a text without percent", "<!ENTITY g \"v\"><!ELEMENT a EMPTY>",
       "***** Unparsed entity ignored g \"v\"\n", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A fresh console and run for each row, apart from the ones the fixture already holds, keep
    // messages and counts from adding up.
    console::CapturedConsole cap2;
    dtd::DtdRun r(cap2.console());
    const std::string dtd = c.dtd;
    ASSERT_TRUE(r.text.allocate(dtd.size(), 512));
    std::memcpy(r.text.data(), dtd.data(), dtd.size());
    // No row holds a conditional section, so the pass for those is left out between resolving and
    // scanning.
    dtd::resolveEntities(r, r.text, 0);
    dtd::scanDeclarations(r, r.text.data());
    EXPECT_EQ(cap2.text(), c.message);
    EXPECT_EQ(r.rs.errSw, c.errSw);
    EXPECT_EQ(r.tables.elements.size(), c.elements);
  }
}

// The switches have to be set before parse, because the scan drops the attributes as it meets
// them. Here v goes for its #FIXED and x:y for its colon, which leaves one row.
TEST_F(DeclarationsTest, NameSwitches) {
  run.rs.parms.ignoreFixAttrs = true;
  run.rs.parms.ignoreBadNames = true;
  parse("<!ATTLIST a v CDATA #FIXED \"1\" x:y CDATA #IMPLIED ok CDATA #IMPLIED>");
  EXPECT_EQ(out(),
            "Attribute v ignored due to IgnoreFixedAttrs switch set to 1\n"
            "Attribute x:y ignored due to colon or period in name and IgnoreBadNames switch set to 1\n");
  ASSERT_EQ(run.tables.attributes.size(), 1u);
  EXPECT_STREQ(run.tables.attributes[0].attributeName, "ok");
}

// Both "." and ":" turn into "_". The attribute row already carries the changed element name x_y
// while the element row still says x.y, so the lookup has to match either spelling to join the two
// tables.
TEST_F(DeclarationsTest, ChangeBadNamesAppliesToAttributeAndElementLookups) {
  run.rs.parms.changeBadNames = true;
  parse("<!ELEMENT x.y EMPTY><!ATTLIST x.y a:b CDATA #IMPLIED>");
  ASSERT_EQ(run.tables.attributes.size(), 1u);
  EXPECT_STREQ(run.tables.attributes[0].elementName, "x_y");
  EXPECT_STREQ(run.tables.attributes[0].attributeName, "a_b");
  // The element keeps its name until it is built, yet both spellings find it.
  EXPECT_STREQ(run.tables.elements[0].name, "x.y");
  EXPECT_EQ(dtd::findDtdElement(run, "x.y"), 0);
  EXPECT_EQ(dtd::findDtdElement(run, "x_y"), 0);
  EXPECT_EQ(out(), "");
}

TEST_F(DeclarationsTest, FirstElementOfANameIsFound) {
  parse("<!ELEMENT a EMPTY><!ELEMENT b (a)><!ELEMENT a ANY>");
  // The result is a row index. The second declaration of a sits in row 2 but is not reached, and
  // names are compared with case, so "A" gives -1.
  EXPECT_EQ(dtd::findDtdElement(run, "a"), 0);
  EXPECT_EQ(dtd::findDtdElement(run, "b"), 1);
  EXPECT_EQ(dtd::findDtdElement(run, "A"), -1);
}

// One declaration yields 9000 rows. Both the last and the first are read back, since growth must
// keep the earlier rows and their names intact.
TEST_F(DeclarationsTest, AttributesTableGrowsPastItsFirstCapacity) {
  std::string dtd = "<!ATTLIST e";
  for (int i = 0; i < 9000; ++i) dtd += " a" + std::to_string(i) + " CDATA #IMPLIED";
  dtd += ">";
  parse(dtd);
  // Fatal on a mismatch, because the lines below index up to row 8999.
  ASSERT_EQ(run.tables.attributes.size(), 9000u);
  EXPECT_STREQ(run.tables.attributes[8999].attributeName, "a8999");
  EXPECT_STREQ(run.tables.attributes[0].elementName, "e");
  EXPECT_EQ(run.rs.errSw, 0);
}

}  // namespace
