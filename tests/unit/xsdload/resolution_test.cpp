// Name resolution: prefixes to schemas (nearest declaration, imports),
// unprefixed and base names in the own schema, document order, the root.
#include "resolution.h"

#include "model_fixture.h"

namespace {

class Resolution : public modeltest::ModelTest {};
using modeltest::schema;
using xsd::TagKind;

TEST(SplitQName, CutsAtTheFirstColon) {
  struct Case {
    const char* name;
    const char* prefix;
    const char* local;
  };
  const Case cases[] = {
      {"Address", "", "Address"}, {"tns:Address", "tns", "Address"}, {"a:b:c", "a", "b:c"},
      {":x", "", "x"},           {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const xsd::QName q = xsd::splitQName(c.name);
    EXPECT_EQ(q.prefix, c.prefix);
    EXPECT_EQ(q.local, c.local);
  }
}

class PrefixedRefs : public modeltest::ModelTest {
 protected:
  void SetUp() override {
    scanFixture("prefixed_refs.xsd");
    scanFixture("imported_address.xsd");  // a second top-level schema, as an import leaves it
    mainSchema = 1;
    importedSchema = run.xml.tags[0].lastChild;
    ASSERT_NE(importedSchema, mainSchema);
  }
  // The global element Address of a schema.
  int addressIn(int schemaId) {
    for (int c = tag(schemaId).firstChild; c != 0; c = tag(c).nextSibling) {
      if (tag(c).elemType == TagKind::Element && text(tag(c).name) == "Address") return c;
    }
    return 0;
  }
  // The n-th element reference tag, in document order.
  int refTag(int n) {
    for (int i = 1; i <= run.xml.tagCount(); ++i) {
      if (tag(i).ref != 0 && n-- == 0) return i;
    }
    return 0;
  }
  int mainSchema = 0;
  int importedSchema = 0;
};

TEST_F(PrefixedRefs, PrefixesSelectTheSchemaOfTheNearestDeclaration) {
  struct Case {
    const char* note;
    int ref;  // index of the ref tag in document order
    bool imported;
  };
  const Case cases[] = {
      {"tns bound on the schema tag to the main namespace", 0, false},
      {"imp bound to the imported schema's target namespace", 1, true},
      {"no prefix: the referencing tag's own schema, default namespace ignored", 2, false},
      {"tns redeclared on the enclosing complexType wins below it", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const int ref = refTag(c.ref);
    EXPECT_EQ(xsd::findElementRefFromName(run, tag(ref).ref, ref),
              addressIn(c.imported ? importedSchema : mainSchema));
  }
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(run.rs.errSw, 0);
}

TEST_F(PrefixedRefs, PrefixWithoutLoadedSchemaPrintsBothMessages) {
  // zz is bound to a namespace that no loaded schema has; "undeclared" is bound nowhere.
  const int zz = refTag(3);
  const int undeclared = refTag(4);
  EXPECT_EQ(xsd::findElementRefFromName(run, tag(zz).ref, zz), 0);
  EXPECT_EQ(xsd::findElementRefFromName(run, tag(undeclared).ref, undeclared), 0);
  EXPECT_EQ(out.text(), "*****Error - could not find schema element for prefix zz id " + std::to_string(zz) +
                            " zz:Address\n"
                            "*****Error - unable to locate element for name zz:Address\n"
                            "*****Error - could not find schema element for prefix undeclared id " +
                            std::to_string(undeclared) +
                            " undeclared:Address\n"
                            "*****Error - unable to locate element for name undeclared:Address\n");
  EXPECT_EQ(run.rs.errSw, 1);
}

TEST_F(PrefixedRefs, BaseNamesAreLookedUpWithoutPrefixInTheOwnSchema) {
  // base="tns:Base" with tns bound to the imported namespace still finds the
  // main schema's Base: the scan keeps only the part after the colon.
  const int extension = tagNamed(TagKind::Extension, "");
  const int base = xsd::findTypeIdFromName(run, extension, tag(extension).baseName);
  EXPECT_EQ(base, tagNamed(TagKind::ComplexType, "Base"));
  EXPECT_EQ(tag(base).parent, mainSchema);
}

TEST_F(Resolution, TypeNamesFindATypeBeforeADeclarationOfAnotherKind) {
  // Types are a symbol space of their own: an element, group or attribute
  // declared first under the same name does not hide them.
  scan(schema(R"(
  <xsd:element name="Code" type="xsd:string"/>
  <xsd:group name="Code"><xsd:sequence/></xsd:group>
  <xsd:complexType name="Code"><xsd:sequence><xsd:element name="k" type="xsd:int"/></xsd:sequence></xsd:complexType>
  <xsd:simpleType name="Code"><xsd:restriction base="xsd:string"/></xsd:simpleType>
  <xsd:element name="Only" type="xsd:string"/>
  <xsd:element name="root"><xsd:complexType><xsd:sequence>
    <xsd:element name="c" type="Code"/>
    <xsd:element ref="Code"/>
  </xsd:sequence></xsd:complexType></xsd:element>)"));
  EXPECT_EQ(xsd::findTypeIdFromName(run, 1, name("Code")), 5);
  // A name declared only as something else is still found, for the caller to refuse.
  EXPECT_EQ(xsd::findTypeIdFromName(run, 1, name("Only")), 10);
  walk("root");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  EXPECT_EQ(element("c").type, typeNamed("Code"));
  EXPECT_EQ(elementMembers(typeNamed("Code")), std::vector<std::string>{"k"});
  // The element reference finds the element, not the type.
  EXPECT_EQ(element("Code").datatype, 1);
  EXPECT_EQ(element("Code").type, 0);
}

TEST_F(Resolution, TypeNamesOfAnotherKindOnlyAreRefusedAsBefore) {
  scan(schema(R"(
  <xsd:element name="Code" type="xsd:string"/>
  <xsd:element name="root"><xsd:complexType><xsd:sequence>
    <xsd:element name="c" type="Code"/>
  </xsd:sequence></xsd:complexType></xsd:element>)"));
  walk("root");
  EXPECT_NE(out.text().find("*****Error - unrecognized element type 1 for element c id 6\n"), std::string::npos)
      << out.text();
  EXPECT_EQ(run.rs.errSw, 1);
}

TEST_F(Resolution, MissingTypeNamesPrintTheirMessages) {
  scan(schema(R"(<xsd:element name="e" type="Nowhere"/><xsd:element name="f" type="zz:T"/>)"));
  EXPECT_EQ(xsd::findTypeIdFromName(run, 2, name("Nowhere")), 0);
  EXPECT_EQ(xsd::findTypeIdFromName(run, 3, name("zz:T")), 0);
  EXPECT_EQ(out.text(),
            "*****Error - unable to locate type name Nowhere\n"
            "*****Error - no schema element found for type id 3 zz:T\n"
            "*****Error - unable to locate type name zz:T\n");
  EXPECT_EQ(run.rs.errSw, 1);
}

// The prefix xml needs no declaration. Without a schema for its namespace
// the four attributes it defines are strings named by their local name;
// with one, its declarations are used.
TEST_F(Resolution, XmlNamespaceAttributesWithoutASchemaAreStrings) {
  const char* body = R"(<xsd:element name="r"><xsd:complexType>
    <xsd:attribute ref="xml:lang"/><xsd:attribute ref="xml:space"/>
    <xsd:attribute ref="xml:base"/><xsd:attribute ref="xml:id"/>
  </xsd:complexType></xsd:element>)";
  scan(schema(body));
  walk("r");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  EXPECT_EQ(messages(), std::vector<std::string>{});
  const int r = typeNamed("r_ANON");
  EXPECT_EQ(attributeMembers(r), (std::vector<std::string>{"lang", "space", "base", "id"}));
  for (int a = 1; a <= run.model.attributeCount(); ++a) {
    EXPECT_EQ(run.model.attributes[static_cast<std::size_t>(a)].datatype, 1);
  }

  // Another name of the namespace is no attribute of it.
  modeltest::ModelRun other;
  other.scan(schema(R"(<xsd:element name="r"><xsd:complexType><xsd:attribute ref="xml:lang2"/>)"
                    R"(</xsd:complexType></xsd:element>)"));
  other.walk("r");
  EXPECT_EQ(other.messages(),
            (std::vector<std::string>{"*****Error - could not find schema element for prefix xml id 4 xml:lang2",
                                      "*****Error - unable to locate attribute for xml:lang2",
                                      "*****Error - unresolved reference in id=4 xml:lang2",
                                      "*****Error - Attribute 4 has no name"}));

  // A loaded schema of the namespace is used, declared prefix or not.
  for (const char* declaration : {"", "xmlns:xml=\"http://www.w3.org/XML/1998/namespace\""}) {
    SCOPED_TRACE(declaration);
    modeltest::ModelRun imported;
    imported.scan(schema(body, declaration));
    imported.scan(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
        targetNamespace="http://www.w3.org/XML/1998/namespace">
      <xs:attribute name="lang" type="xs:language"/><xs:attribute name="space" type="xs:NCName"/>
      <xs:attribute name="base" type="xs:anyURI"/></xs:schema>)");
    imported.walk("r");
    EXPECT_EQ(imported.messages(), (std::vector<std::string>{"*****Error - unable to locate attribute for xml:id",
                                                             "*****Error - unresolved reference in id=7 xml:id",
                                                             "*****Error - Attribute 7 has no name"}));
    const auto& attrs = imported.run.model.attributes;
    ASSERT_EQ(imported.run.model.attributeCount(), 3);
    EXPECT_EQ(attrs[1].datatype, 25);  // language
    EXPECT_EQ(attrs[2].datatype, 29);  // NCName
    EXPECT_EQ(attrs[3].datatype, 52);  // anyURI
  }
}

TEST_F(Resolution, AnonymousTypeIsTheFirstTypeChild) {
  scan(schema(R"(
  <xsd:element name="keyed"><xsd:key name="k"><xsd:selector xpath="."/><xsd:field xpath="@id"/></xsd:key>
    <xsd:complexType/><xsd:simpleType/></xsd:element>
  <xsd:element name="bare"><xsd:unique name="u"/></xsd:element>)"));
  EXPECT_EQ(xsd::findAnonType(run, tagNamed(TagKind::Element, "keyed")), tagNamed(TagKind::ComplexType, ""));
  EXPECT_EQ(xsd::findAnonType(run, tagNamed(TagKind::Element, "bare")), 0);
  EXPECT_EQ(out.text(), "");
}

TEST_F(Resolution, RootIsTheFirstElementTagOfThatNameGlobalOrLocal) {
  scan(schema(R"(
  <xsd:complexType name="Order"><xsd:sequence>
    <xsd:element name="item" type="xsd:string"/>
  </xsd:sequence></xsd:complexType>
  <xsd:element name="item" type="Order"/>)"));
  EXPECT_EQ(xsd::findRoot(run, "item"), 4);
  EXPECT_EQ(xsd::findRoot(run, "Order"), -1);  // a type, not an element
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(run.rs.errSw, 0);
  EXPECT_EQ(xsd::findRoot(run, "Missing"), -1);
  // An empty name is never pooled, so it cannot match a nameless element ref.
  EXPECT_EQ(xsd::findRoot(run, ""), -1);
  EXPECT_EQ(out.text(),
            "*****rootName not found in name table Missing\n"
            "*****rootName not found in name table \n");
  EXPECT_EQ(run.rs.errSw, 1);
}

}  // namespace
