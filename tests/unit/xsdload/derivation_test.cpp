// Derivation: member order of extensions and restrictions over three levels,
// simpleContent, simple type chains and the derivation errors.
#include "derivation.h"

#include "model_fixture.h"

namespace {

using modeltest::schema;
using Lines = std::vector<std::string>;

// GoogleTest builds this object anew for each test, so every test has its own run and console,
// with row ids, tables and errSw at their starting values.
class Derivation : public modeltest::ModelTest {};

// The member helpers follow the chains from firstElem or firstAttr through next, so the lists
// check the order of linking as well as the names. Base members come first at each level: Extended
// has a and b before its own c, and Level3 puts d and z behind all that Extended holds.
TEST_F(Derivation, DerivedTypesCopyBaseMembersBeforeTheirOwn) {
  scanFixture("three_level_derivation.xsd");
  walk("root");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  // typeNamed returns a row of the Types Table, not a scan row, and adds a test failure when the
  // name is missing.
  const int extended = typeNamed("Extended");
  const int restricted = typeNamed("Restricted");
  const int level3 = typeNamed("Level3");
  EXPECT_EQ(elementMembers(extended), (Lines{"a", "b", "c"}));
  EXPECT_EQ(attributeMembers(extended), (Lines{"x", "y"}));
  // A restriction keeps all of the base's members and reads none of its own.
  EXPECT_EQ(elementMembers(restricted), (Lines{"a", "b"}));
  EXPECT_EQ(attributeMembers(restricted), (Lines{"x"}));
  EXPECT_EQ(elementMembers(level3), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(attributeMembers(level3), (Lines{"x", "y", "z"}));
  // The attribute pass over the middle base meets its complexContent.
  EXPECT_EQ(messages(), Lines{"*****Warning: baseId 7 child 8 typeId 5 elemType 8 ignored in addBaseAttributesToType"});
}

// Ext adds only an attribute, Res repeats only a, and Own extends a type without content. The all
// is thus met as the content of a base, of a restriction and of an extension.
TEST_F(Derivation, AnAllIsWalkedLikeASequenceInBasesAndDerivations) {
  scan(schema(R"(
  <xsd:complexType name="Base">
    <xsd:all><xsd:element name="a" type="xsd:string"/><xsd:element name="b" type="xsd:int" minOccurs="0"/></xsd:all>
    <xsd:attribute name="x" type="xsd:string"/>
  </xsd:complexType>
  <xsd:complexType name="Ext"><xsd:complexContent><xsd:extension base="Base">
    <xsd:attribute name="y" type="xsd:string"/>
  </xsd:extension></xsd:complexContent></xsd:complexType>
  <xsd:complexType name="Res"><xsd:complexContent><xsd:restriction base="Base">
    <xsd:all><xsd:element name="a" type="xsd:string"/></xsd:all>
  </xsd:restriction></xsd:complexContent></xsd:complexType>
  <xsd:complexType name="Empty"/>
  <xsd:complexType name="Own"><xsd:complexContent><xsd:extension base="Empty">
    <xsd:all><xsd:element name="c" type="xsd:string" maxOccurs="1"/></xsd:all>
  </xsd:extension></xsd:complexContent></xsd:complexType>
  <xsd:element name="r"><xsd:complexType><xsd:sequence>
    <xsd:element name="base" type="Base"/><xsd:element name="ext" type="Ext"/>
    <xsd:element name="res" type="Res"/><xsd:element name="own" type="Own"/>
  </xsd:sequence></xsd:complexType></xsd:element>)"));
  walk("r");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  // Neither pass warns about the all: the attribute pass skips it like a sequence.
  EXPECT_EQ(messages(), Lines{});
  EXPECT_EQ(elementMembers(typeNamed("Base")), (Lines{"a", "b"}));
  EXPECT_EQ(elementMembers(typeNamed("Ext")), (Lines{"a", "b"}));
  EXPECT_EQ(attributeMembers(typeNamed("Ext")), (Lines{"x", "y"}));
  // Res leaves the optional b out of its own all and still gets it from Base.
  EXPECT_EQ(elementMembers(typeNamed("Res")), (Lines{"a", "b"}));
  EXPECT_EQ(elementMembers(typeNamed("Own")), Lines{"c"});
  EXPECT_EQ(element("b").minOccurs, 0);
}

// With anyType as base there are no members to copy, so R reads the content under its restriction
// as its own, which a restriction of a user-defined type does not do. E does the same through an
// extension, with an all and an attribute group declared further down. The base is written once
// with and once without the prefix, and both spellings must be recognized.
TEST_F(Derivation, DerivationFromAnyTypeIsThePlainComplexType) {
  // Rows of the first type: 1 schema, 2 complexType R, 3 complexContent, 4 restriction.
  scan(schema(R"(
  <xsd:complexType name="R"><xsd:complexContent><xsd:restriction base="xsd:anyType">
    <xsd:sequence><xsd:element name="a" type="xsd:string"/></xsd:sequence>
    <xsd:attribute name="x" type="xsd:string"/>
  </xsd:restriction></xsd:complexContent></xsd:complexType>
  <xsd:complexType name="E"><xsd:complexContent><xsd:extension base="anyType">
    <xsd:all><xsd:element name="b" type="xsd:string"/></xsd:all>
    <xsd:attributeGroup ref="G"/>
  </xsd:extension></xsd:complexContent></xsd:complexType>
  <xsd:attributeGroup name="G"><xsd:attribute name="y" type="xsd:int"/></xsd:attributeGroup>
  <xsd:complexType name="Derived"><xsd:complexContent><xsd:extension base="R">
    <xsd:sequence><xsd:element name="c" type="xsd:string"/></xsd:sequence>
  </xsd:extension></xsd:complexContent></xsd:complexType>
  <xsd:element name="r"><xsd:complexType><xsd:sequence>
    <xsd:element name="er" type="R"/><xsd:element name="ee" type="E"/><xsd:element name="ed" type="Derived"/>
  </xsd:sequence></xsd:complexType></xsd:element>)"));
  walk("r");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  EXPECT_EQ(elementMembers(typeNamed("R")), Lines{"a"});
  EXPECT_EQ(attributeMembers(typeNamed("R")), Lines{"x"});
  EXPECT_EQ(elementMembers(typeNamed("E")), Lines{"b"});
  EXPECT_EQ(attributeMembers(typeNamed("E")), Lines{"y"});
  // A type derived from such a type gets its members as from any other base;
  // the attribute pass over the base meets its complexContent as always.
  EXPECT_EQ(elementMembers(typeNamed("Derived")), (Lines{"a", "c"}));
  // x sits below the complexContent of R, which the attribute pass ignores with the warning
  // checked next, yet Derived must still have it.
  EXPECT_EQ(attributeMembers(typeNamed("Derived")), Lines{"x"});
  // Row 2 is R and row 3 its complexContent. Only this one line is expected, so R and E, with
  // anyType as base, add none.
  EXPECT_EQ(messages(), Lines{"*****Warning: baseId 2 child 3 typeId 5 elemType 8 ignored in addBaseAttributesToType"});
}

// A type with simpleContent still gets a row in the Types Table to hold its attributes, but its
// element chain stays empty.
TEST_F(Derivation, SimpleContentTypesHoldOnlyTheirOwnAttributes) {
  scanFixture("simple_content.xsd");
  walk("root");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  // An element leads either to a built-in datatype or to a type row. Here datatype stays 0 and
  // type points to the anonymous type, which is named after its element with _ANON added.
  EXPECT_EQ(element("title").datatype, 0);
  EXPECT_EQ(element("title").type, typeNamed("title_ANON"));
  EXPECT_EQ(elementMembers(typeNamed("title_ANON")), Lines{});
  EXPECT_EQ(attributeMembers(typeNamed("title_ANON")), Lines{"lang"});
  // A user-defined base brings none of its attributes.
  EXPECT_EQ(attributeMembers(typeNamed("price_ANON")), Lines{"note"});
  EXPECT_EQ(messages(), Lines{"*****Warning: Unrecognized type in simpleType id 16 child 19 elemType=2"});
}

// S1 is declared after the element that uses it, so the lookup has to work on forward references.
// The chain is followed until a built-in type, a list or a union ends it: S1 to S2 to xsd:int
// gives 23, while S1 to S2 to a list gives 1.
TEST_F(Derivation, SimpleTypesReduceToTheBuiltInDatatypeAtTheirRoot) {
  // Rows: 1 schema, 2 r, 3 complexType, 4 sequence, 5 element e of type S1,
  // then the case's declarations from row 6.
  struct Case {
    const char* note;
    const char* decls;
    int datatype;
    // An empty list also means that errSw must stay 0, so a case that expects only a warning would
    // not fit this table.
    Lines expected;
  };
  const Case cases[] = {
      {"two restrictions down to int",
       R"(<xsd:simpleType name="S1"><xsd:restriction base="S2"/></xsd:simpleType>
          <xsd:simpleType name="S2">
            <xsd:restriction base="xsd:int"><xsd:maxInclusive value="9"/></xsd:restriction>
          </xsd:simpleType>)",
       23, {}},
      // Lists and unions are strings, whatever their items or members.
      {"a list", R"(<xsd:simpleType name="S1"><xsd:list itemType="xsd:int"/></xsd:simpleType>)", 1, {}},
      {"a union", R"(<xsd:simpleType name="S1"><xsd:union memberTypes="xsd:int xsd:date"/></xsd:simpleType>)", 1,
       {}},
      {"a union of anonymous types",
       R"(<xsd:simpleType name="S1"><xsd:annotation/><xsd:union><xsd:simpleType><xsd:restriction base="xsd:int"/>)"
       R"(</xsd:simpleType></xsd:union></xsd:simpleType>)",
       1, {}},
      {"a chain ending in a list",
       R"(<xsd:simpleType name="S1"><xsd:restriction base="S2"/></xsd:simpleType>
          <xsd:simpleType name="S2"><xsd:list itemType="xsd:int"/></xsd:simpleType>)",
       1, {}},
      {"an empty simpleType", R"(<xsd:simpleType name="S1"/>)", 0,
       {"*****Error - no restriction element for simpleType 6", "*****Error - no base type for SimpleType 6"}},
      {"a chain that returns to itself",
       R"(<xsd:simpleType name="S1"><xsd:restriction base="S2"/></xsd:simpleType>
          <xsd:simpleType name="S2"><xsd:restriction base="S1"/></xsd:simpleType>)",
       0,
       {"*****Error - simpleType S1 refers to itself: S1 -> S2 -> S1 (XMLid=6)",
        "*****Error - no base type for SimpleType 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A run of its own for each case keeps S1 at row 6, the id that the error texts quote, and
    // keeps errSw from carrying over into the next case.
    modeltest::ModelRun t;
    t.scan(schema(std::string(R"(<xsd:element name="r"><xsd:complexType><xsd:sequence>)"
                              R"(<xsd:element name="e" type="S1"/></xsd:sequence></xsd:complexType></xsd:element>)") +
                  c.decls));
    t.walk("r");
    EXPECT_EQ(t.messages(), c.expected);
    EXPECT_EQ(t.run.rs.errSw, c.expected.empty() ? 0 : 1);
    // Checked for the failing cases too: when no base type is found, the datatype stays 0.
    EXPECT_EQ(t.element("e").datatype, c.datatype);
  }
}

// The ids in the messages are scan rows, with the schema tag as row 1. In the first case r is 2,
// its complexType 3 and the empty complexContent 4; in the second the restriction below it is 5.
TEST_F(Derivation, ComplexContentErrors) {
  struct Case {
    const char* note;
    const char* body;
    Lines expected;
  };
  // In the case of A and B, A takes rows 2 to 4 and B rows 5 to 7, the last of each being the
  // extension. Walking A leads to B, whose extension in row 7 names A again, so the cycle is
  // reported there. The type that extends itself closes the loop at its own extension, row 4.
  const Case cases[] = {
      {"neither restriction nor extension",
       R"(<xsd:element name="r"><xsd:complexType><xsd:complexContent/></xsd:complexType></xsd:element>)",
       {"*****Error: No restriction or extension found for complexContent id=4"}},
      // A built-in base other than anyType leaves the base name empty; the
      // lookup of the empty name finds the first nameless child of the
      // schema, if any.
      {"built-in base, every schema child named",
       R"(<xsd:element name="r"><xsd:complexType><xsd:complexContent><xsd:restriction base="xsd:string"/>)"
       R"(</xsd:complexContent></xsd:complexType></xsd:element>)",
       {"*****Error - unable to locate type name ", "*****Error: Unable to find base type for complexContent child=5"}},
      {"built-in base after a nameless import",
       R"(<xsd:import namespace="urn:x"/><xsd:element name="r"><xsd:complexType><xsd:complexContent>)"
       R"(<xsd:extension base="xsd:int"/></xsd:complexContent></xsd:complexType></xsd:element>)",
       {"*****Error - Base type for XMLid=2 must be complexType"}},
      {"base names an element",
       R"(<xsd:element name="B" type="xsd:string"/><xsd:element name="r"><xsd:complexType><xsd:complexContent>)"
       R"(<xsd:extension base="B"/></xsd:complexContent></xsd:complexType></xsd:element>)",
       {"*****Error - Base type for XMLid=2 must be complexType"}},
      {"two types extending each other",
       R"(<xsd:complexType name="A"><xsd:complexContent><xsd:extension base="B"/></xsd:complexContent></xsd:complexType>
          <xsd:complexType name="B"><xsd:complexContent><xsd:extension base="A"/></xsd:complexContent></xsd:complexType>
          <xsd:element name="r" type="A"/>)",
       // The attribute pass over B does not test the switch, so its warning follows.
       {"*****Error - complexType A refers to itself: A -> B -> A (XMLid=7)",
        "*****Warning: baseId 5 child 6 typeId 2 elemType 8 ignored in addBaseAttributesToType"}},
      {"a type extending itself",
       R"(<xsd:complexType name="A"><xsd:complexContent><xsd:extension base="A"/></xsd:complexContent></xsd:complexType>
          <xsd:element name="r" type="A"/>)",
       {"*****Error - complexType A refers to itself: A -> A (XMLid=4)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    modeltest::ModelRun t;
    t.scan(schema(c.body));
    t.walk("r");
    EXPECT_EQ(t.messages(), c.expected);
    EXPECT_EQ(t.run.rs.errSw, 1);
  }
}

}  // namespace
