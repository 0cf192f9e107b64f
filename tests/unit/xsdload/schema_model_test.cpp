// The model tables' row operations: name qualification, shared element rows,
// member chains and the errors of the row operations.
#include "schema_model.h"

#include "model_fixture.h"
#include "captured_console.h"

namespace {

// Checks how rows get into the model tables: the names elements receive, which rows are shared,
// how members are chained to their type and what is printed on errors. Most tests scan a small
// schema into tag rows and then either walk it from a root element, which fills the model, or call
// a single row operation. Prefix settings are made between scan and walk, because they are read
// when a name is built. Tables are indexed from 1, and 0 stands for no row.
class SchemaModel : public modeltest::ModelTest {};
using modeltest::schema;
using xsd::TagKind;

// A global element g and local elements l (no form), lu (form unqualified)
// and lq (form qualified).
const char* const kFormBody = R"(
  <xsd:element name="g" type="xsd:string"/>
  <xsd:complexType name="T"><xsd:sequence>
    <xsd:element name="l" type="xsd:string"/>
    <xsd:element name="lu" form="unqualified" type="xsd:string"/>
    <xsd:element name="lq" form="qualified" type="xsd:string"/>
  </xsd:sequence></xsd:complexType>)";

TEST_F(SchemaModel, ElementNamesAreQualifiedByScopeFormAndDefault) {
  struct Case {
    const char* note;
    const char* schemaAttrs;
    bool usePrefixes;
    bool mapped;  // a [NAMESPACEPREFIX] line for urn:t
    const char* g;
    const char* l;
    const char* lu;
    const char* lq;
    int warnings;
  };
  // In the last row g, l and lq ought to be qualified and lu is not, which gives the three
  // warnings; with no prefix to use, the names stay plain.
  const Case cases[] = {
      {"switch off: plain names whatever the namespaces", R"(targetNamespace="urn:t" elementFormDefault="qualified")",
       false, true, "g", "l", "lu", "lq", 0},
      {"global qualified, local only with form", R"(targetNamespace="urn:t")", true, true, "t:g", "l", "lu", "t:lq", 0},
      {"elementFormDefault qualified; form unqualified wins",
       R"(targetNamespace="urn:t" elementFormDefault="qualified")", true, true, "t:g", "t:l", "lu", "t:lq", 0},
      {"elementFormDefault unqualified", R"(targetNamespace="urn:t" elementFormDefault="unqualified")", true, true,
       "t:g", "l", "lu", "t:lq", 0},
      {"no target namespace: form qualified stays plain, no warning", "", true, true, "g", "l", "lu", "lq", 0},
      {"unmapped namespace: plain names, a warning per qualified name",
       R"(targetNamespace="urn:t" elementFormDefault="qualified")", true, false, "g", "l", "lu", "lq", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    console::CapturedConsole capture;
    // A new run per case keeps tag numbers, names, prefixes and captured warnings from carrying
    // over to the next case.
    xsd::XsdRun r(capture.console());
    const std::string text = schema(kFormBody, c.schemaAttrs);
    std::vector<char> buf(text.begin(), text.end());
    // The parser is given a pointer but no length, so the text is followed by zero bytes within
    // the buffer.
    buf.resize(buf.size() + 32, '\0');
    xsd::parseXMLfile(r, buf.data(), 0);
    ASSERT_EQ(r.rs.errSw, 0);
    r.rs.parms.usePrefixes = c.usePrefixes;
    if (c.mapped) r.rs.namespacePrefixes.push_back({r.rs.names.insert("urn:t"), r.rs.names.insert("t")});
    // Looks an element up by its plain name and builds its qualified one. A name missing from the
    // scan gives "?", which equals no expected value.
    auto qname = [&r](const char* n) {
      for (int i = 1; i <= r.xml.tagCount(); ++i) {
        const auto& t = r.xml.tags[static_cast<std::size_t>(i)];
        if (t.elemType == TagKind::Element && std::string(r.rs.names.at(t.name)) == n)
          return xsd::createElementQName(r, i);
      }
      return std::string("?");
    };
    EXPECT_EQ(qname("g"), c.g);
    EXPECT_EQ(qname("l"), c.l);
    EXPECT_EQ(qname("lu"), c.lu);
    EXPECT_EQ(qname("lq"), c.lq);
    const std::string printed = capture.text();
    int warnings = 0;
    // The first search needs the full message, the later ones only its beginning. Each continues
    // one character behind the last hit, so no warning is counted twice.
    for (auto at = printed.find("*****Warning - name should be qualified but no prefix in parameters file for ");
         at != std::string::npos; at = printed.find("*****Warning", at + 1)) {
      ++warnings;
    }
    EXPECT_EQ(warnings, c.warnings) << printed;
    // A missing prefix is a warning only and leaves the error switch alone.
    EXPECT_EQ(r.rs.errSw, 0);
  }
}

TEST_F(SchemaModel, ReferencesTakeTheNameOfTheGlobalDeclaration) {
  scan(schema(R"(
  <xsd:element name="g" type="xsd:string"/>
  <xsd:element name="r"><xsd:complexType><xsd:sequence>
    <xsd:element ref="g"/><xsd:element ref="g" maxOccurs="3"/><xsd:element name="l" type="xsd:int"/>
  </xsd:sequence></xsd:complexType></xsd:element>)",
              R"(targetNamespace="urn:t")"));
  // Has to be set before the walk, since that is when the element names are built.
  run.rs.parms.usePrefixes = true;
  addPrefix("urn:t", "t");
  walk("r");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  // A reference is a local tag without a form, and by those rules would stay plain like l. It gets
  // t:g because the name is taken from the global declaration. Both references appear as members
  // although they share one element row.
  EXPECT_EQ(elementMembers(typeNamed("r_ANON")), (std::vector<std::string>{"t:g", "t:g", "l"}));
  // One row per name; the occurrences are those of the last reference walked.
  EXPECT_EQ(element("t:g").maxOccurs, 3);
}

TEST_F(SchemaModel, ElementOutsideAnySchemaKeepsItsNameWithAWarning) {
  scan(R"(<xsd:element name="stray" type="xsd:string"/>)");
  run.rs.parms.usePrefixes = true;
  // The tag is row 1 and has no schema above it, so there is no target namespace to qualify with;
  // the plain name is returned and the run goes on.
  EXPECT_EQ(xsd::createElementQName(run, 1), "stray");
  EXPECT_EQ(out.text(), "*****Warning - no schema found for xmlId=1\n");
  EXPECT_EQ(run.rs.errSw, 0);
}

// Types A and B both declare an element id and an attribute code. The walk leaves one element row
// for id but two attribute rows for code, so changing an element row affects every type that uses
// the name, while an attribute row belongs to one declaration.
TEST_F(SchemaModel, ElementRowsAreSharedByNameAttributeRowsAreNot) {
  scan(schema(R"(
  <xsd:element name="root"><xsd:complexType><xsd:sequence>
    <xsd:element name="a" type="A"/><xsd:element name="b" type="B"/>
  </xsd:sequence></xsd:complexType></xsd:element>
  <xsd:complexType name="A">
    <xsd:sequence><xsd:element name="id" type="xsd:int"/></xsd:sequence>
    <xsd:attribute name="code" type="xsd:string"/>
  </xsd:complexType>
  <xsd:complexType name="B">
    <xsd:sequence><xsd:element name="id" type="xsd:int"/><xsd:element name="x"/><xsd:element name="y"/></xsd:sequence>
    <xsd:attribute name="code" type="xsd:string"/>
  </xsd:complexType>)"));
  walk("root");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();

  int idRows = 0;
  for (const auto& e : run.model.elements) idRows += text(e.name) == "id";
  EXPECT_EQ(idRows, 1);
  ASSERT_EQ(run.model.attributeCount(), 2);
  EXPECT_EQ(text(run.model.attributes[1].name), "code");
  EXPECT_EQ(text(run.model.attributes[2].name), "code");

  // B's element chain id, x, y: linked both ways, ends marked by 0.
  const xsd::TypeEntry& b = run.model.types[static_cast<std::size_t>(typeNamed("B"))];
  EXPECT_EQ(elementMembers(typeNamed("B")), (std::vector<std::string>{"id", "x", "y"}));
  // The links are held in the member rows, not in the element rows; that is how the shared row of
  // id can be in the chains of A and B at once.
  const auto& te = run.model.typeEntries;
  const int first = b.firstElem;
  const int second = te[static_cast<std::size_t>(first)].next;
  const int third = te[static_cast<std::size_t>(second)].next;
  EXPECT_EQ(te[static_cast<std::size_t>(first)].prev, 0);
  EXPECT_EQ(te[static_cast<std::size_t>(second)].prev, first);
  EXPECT_EQ(te[static_cast<std::size_t>(third)].prev, second);
  EXPECT_EQ(te[static_cast<std::size_t>(third)].next, 0);
  EXPECT_EQ(b.lastElem, third);
  // A single attribute member is both the first and the last of its chain.
  EXPECT_NE(b.firstAttr, 0);
  EXPECT_EQ(b.firstAttr, b.lastAttr);
  // The flag of the member row tells which kind of chain it belongs to.
  EXPECT_EQ(te[static_cast<std::size_t>(b.firstAttr)].flags, xsd::kAttributeMember);
}

TEST_F(SchemaModel, MemberRowErrorsKeepTheRow) {
  // No type yet: index 0 is out of range, so the row is in no chain.
  xsd::createTypeEntryEntry(run, 0, xsd::kElementMember, 1);
  EXPECT_EQ(out.text(), "*****Error - Invalid type table index 0\n");
  EXPECT_EQ(run.rs.errSw, 1);
  // The row is counted even though no type could take it, so the next member row gets number 2.
  ASSERT_EQ(run.model.typeEntryCount(), 1);
  EXPECT_EQ(run.model.typeEntries[1].elem, 1);

  // An unknown member kind is reported; the row joins the attribute chain.
  const int t = xsd::createTypeEntry(run, name("T"));
  // The kind 3 is neither of the two member constants.
  xsd::createTypeEntryEntry(run, t, 3, 7);
  EXPECT_NE(out.text().find("Unrecognized type entry 3\n"), std::string::npos);
  // The member is row 2 because the failed call above used up row 1.
  EXPECT_EQ(run.model.types[1].firstAttr, 2);
  // The id 7 passed in is stored in neither field, so the row joins the chain without leading to
  // any element or attribute.
  EXPECT_EQ(run.model.typeEntries[2].elem, 0);
  EXPECT_EQ(run.model.typeEntries[2].attr, 0);
  EXPECT_EQ(run.model.typeEntries[2].flags, 0);
}

TEST_F(SchemaModel, AnonymousTypeOutsideAnyDeclarationGetsTheEmptyName) {
  scan(schema("<xsd:complexType><xsd:sequence/></xsd:complexType>"));
  // The schema tag is row 1 and the type row 2, directly below it. An anonymous type is named
  // after its enclosing declaration, and here there is none; the type row is still created, with
  // name 0.
  const int typeId = xsd::processComplexType(run, tagNamed(TagKind::ComplexType, ""));
  EXPECT_NE(out.text().find("*****Error - Anonymous type without element or attribute XMLid=2\n"), std::string::npos);
  EXPECT_EQ(run.rs.errSw, 1);
  ASSERT_EQ(typeId, 1);
  EXPECT_EQ(run.model.types[1].name, 0);
}

TEST_F(SchemaModel, RowOperationsTraceTheirArgumentsAndResults) {
  scan(schema(R"(<xsd:element name="item"><xsd:complexType/></xsd:element>)"));
  const int type = name("T");
  const int attr = name("code");
  // Names are inserted before tracing is switched on because insertName writes trace lines as
  // well. Inserting this one early also yields the offset expected below: a name already in the
  // pool returns its existing offset.
  const int anon = name("item_ANON");
  run.rs.parms.trace = true;
  const int t = xsd::createTypeEntry(run, type);
  // A name that already has a type gives 0 and no second row, so callers can tell a new type from
  // a known one.
  EXPECT_EQ(xsd::createTypeEntry(run, type), 0);
  const int a = xsd::createAttrEntry(run, attr, 1);
  xsd::createTypeEntryEntry(run, t, xsd::kAttributeMember, a);
  // Row 3 is the anonymous type: the schema is 1 and the element item is 2. The name is the
  // element's with _ANON added.
  xsd::createNameForType(run, 3);
  EXPECT_EQ(out.text(),
            "==> createTypeEntry: T\n"
            "<== createTypeEntry returned 1\n"
            "==> createTypeEntry: T\n"
            "<== createTypeEntry returned 0\n"
            "==> createAttrEntry: name code dataType 1\n"
            "<== createAttrEntry returned attrId 1 for code\n"
            "==> createTypeEntryEntry: typeId 1, entryId 1, entryType 4 \n"
            "<== createTypeEntryEntry created key 1 \n"
            "==> createNameForType: XMLtypeId=3\n"
            "==> insertName item_ANON\n"
            "<== insertName returned " +
                std::to_string(anon) +
                "\n"
                "==> createNameForType returned item_ANON for XMLtypeId=3\n");
}

}  // namespace
