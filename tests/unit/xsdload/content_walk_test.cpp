// The content model walk: row order, anonymous and recursive types, groups
// and attributeGroups, the warnings, every walk error, clashes and cycles.
#include "content_walk.h"

#include "model_fixture.h"
#include "model_reports.h"

namespace {

using modeltest::schema;
using Lines = std::vector<std::string>;

// Runs the content model walk over small schemas and compares the tables, messages and error
// switch it leaves. Each test scans its schema texts first and then calls walk, which wraps the
// named root in a made-up "<root>_MSG" type and starts from there; the member lookups read the
// tables afterwards. The fixture carries one run with its captured output, so a test starts from
// empty tables, and a test that needs a second run makes its own ModelRun. XMLids in expected
// messages are row numbers of the tag table, so adding or moving a tag in a schema changes them.
class ContentWalk : public modeltest::ModelTest {};

TEST_F(ContentWalk, RowsFollowTheDepthFirstWalkInDocumentOrder) {
  // An element's row precedes its anonymous type's row, which precedes that
  // type's members; occurrences come from the reference, not the declaration;
  // declarations without a type get anyType and anySimpleType.
  scanFixture("order_message.xsd");
  // The message type gets its row before the types of its members get theirs, so it is row 1.
  EXPECT_EQ(walk("order"), 1);
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  // Whatever was printed up to here is cut off below, so that only the report text is compared.
  const std::string before = out.text();
  xsd::printModelReports(run);
  // Type entries are numbered as they are made. Entry 4 (item) is followed at once by the walk of
  // item's own type, which takes entries 5 to 8, and only then does order's attribute version get
  // entry 9. One type's entries therefore need not be contiguous, and the next and prev columns
  // must be followed to list its members.
  EXPECT_EQ(out.text().substr(before.size()),
            "\nElements Table\n"
            "elem typ type kelId  kelLen kelTyp Min   Max   flag name \n"
            "0001 000 0002 000000 000000 000000 00001 00001 0x00 order\n"
            "0002 023 0000 000000 000000 000000 00001 00001 0x00 id\n"
            "0003 001 0000 000000 000000 000000 00000 -00001 0x00 note\n"
            "0004 000 0003 000000 000000 000000 00001 -00001 0x00 item\n"
            "0005 001 0000 000000 000000 000000 00001 00001 0x00 sku\n"
            "0006 054 0000 000000 000000 000000 00001 00001 0x00 free\n"
            "\nAttributes Table\n"
            "attr kelId  kelLen Typ flag name\n"
            "0001 000000 000000 023 0x00 qty\n"
            "0002 000000 000000 055 0x00 untyped\n"
            "0003 000000 000000 001 0x00 version\n"
            "\nTypes Table\n"
            "type kelId   elements      attrs    flag name\n"
            "            first last  first last\n"
            "0001 000000 00001 00001 00000 00000 0x02 order_MSG\n"
            "0002 000000 00002 00004 00009 00009 0x02 order_ANON\n"
            "0003 000000 00005 00006 00007 00008 0x02 item_ANON\n"
            "\nType Entries Table\n"
            "      type  elem  attr  next  prev  flags\n"
            "00001 00001 00001 00000 00000 00000 0x02\n"
            "00002 00002 00002 00000 00003 00000 0x02\n"
            "00003 00002 00003 00000 00004 00002 0x02\n"
            "00004 00002 00004 00000 00000 00003 0x02\n"
            "00005 00003 00005 00000 00006 00000 0x02\n"
            "00006 00003 00006 00000 00000 00005 0x02\n"
            "00007 00003 00000 00001 00008 00000 0x04\n"
            "00008 00003 00000 00002 00000 00007 0x04\n"
            "00009 00002 00000 00003 00000 00000 0x04\n");
  // The anonymous types' tags now carry the made-up names and their rows.
  EXPECT_EQ(text(tag(3).name), "order_ANON");
  // Row 2, because order_MSG already holds row 1.
  EXPECT_EQ(tag(3).typeId, 2);
}

TEST_F(ContentWalk, RecursiveTypeIsWalkedOnce) {
  scanFixture("recursive_type.xsd");
  walk("tree");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  // Walking Node afresh at its own member child would add further rows or never end; the count
  // proves that the existing row was found.
  ASSERT_EQ(run.model.typeCount(), 2);  // tree_MSG and Node
  const int node = typeNamed("Node");
  EXPECT_EQ(elementMembers(node), (Lines{"value", "child"}));
  // The member inside Node and the root outside it point to the same Types row.
  EXPECT_EQ(element("child").type, node);
  EXPECT_EQ(element("tree").type, node);
}

TEST_F(ContentWalk, GroupsAreWalkedAtEveryReferenceAttributeGroupsNest) {
  scanFixture("groups.xsd");
  walk("root");
  ASSERT_EQ(run.rs.errSw, 0) << out.text();
  // Checked apart from errSw, because a warning is printed without setting the switch.
  EXPECT_EQ(messages(), Lines{});
  const int root = typeNamed("root_ANON");
  const int other = typeNamed("other_ANON");
  // The repeated a and b are separate type entries that point to the same element rows. Type
  // entries count uses, while element rows count names.
  EXPECT_EQ(elementMembers(root), (Lines{"a", "b", "c", "a", "b", "other"}));
  EXPECT_EQ(attributeMembers(root), (Lines{"x", "y"}));
  // An all inside a group definition is walked.
  EXPECT_EQ(elementMembers(other), (Lines{"a", "b", "u"}));
  // Attributes are not shared like elements: x and y used by two types make 2 + 2 = 4 rows.
  EXPECT_EQ(attributeMembers(other), (Lines{"x", "y"}));
  EXPECT_EQ(run.model.elementCount(), 6);    // root a b c other u, shared by name
  EXPECT_EQ(run.model.attributeCount(), 4);  // one row per use
}

TEST_F(ContentWalk, MisplacedTagsAreIgnoredWithWarnings) {
  scanFixture("walk_warnings.xsd");
  walk("root");
  // An anyAttribute warning takes two lines, so these nine lines are seven warnings. They come in
  // the order of the walk and not of the table, which is why tagId=8 follows id 20.
  EXPECT_EQ(messages(), (Lines{
                            "*****Warning: Unrecognized type in Sequence id 13 child 14 elemType=2",
                            "*****Warning: Any tag ignored id 15 typeId 2",
                            "*****Warning: Unrecognized type in choice id 16 child 17 elemType=2",
                            "*****Warning: invalid tag in groupId 19 child 3 typeId 2 elemType 1 ignored",
                            "*****Warning: Unrecognized type in attributeGroup id 20 child 7 elemType=1",
                            "*****Warning: anyAttribute tag found for tagId=8, typeId=2",
                            "***** anyAttribute tag has been ignored",
                            "*****Warning: anyAttribute tag found for tagId=21, typeId=2",
                            "***** anyAttribute tag has been ignored",
                        }));
  EXPECT_EQ(run.rs.errSw, 0);
  // A choice contributes its alternatives like a sequence, and so does an all.
  EXPECT_EQ(elementMembers(typeNamed("root_ANON")), (Lines{"inAll", "alt", "kept"}));
  // Neither the ignored anyAttribute tags nor the misplaced tags leave an attribute entry behind.
  EXPECT_EQ(attributeMembers(typeNamed("root_ANON")), Lines{});
}

TEST_F(ContentWalk, EveryWalkErrorSetsTheSwitchAndStopsTheWalk) {
  // Rows: 1 schema, 2 r, 3 complexType, 4 sequence, then the case's tags:
  // `content` inside the sequence, `attrs` after it, `extra` at top level.
  struct Case {
    // Shown with a failure, to tell which row of the table it belongs to.
    const char* note;
    const char* content;
    const char* attrs;
    const char* extra;
    // Compared as a whole and in order, so an additional message fails the case as well as a
    // missing one.
    Lines expected;
    // An element's entry is linked before its type is looked up, so a bad type leaves 2 entries. A
    // bad reference or a missing name is found earlier and leaves 1.
    int entries;     // Type Entries rows: the message type's one, plus any added
    int attributes;  // Attributes Table rows
  };
  // Where one fault gives several messages, the inner lookup reports first and its callers add
  // theirs. The first tag of content or attrs is always row 5, since an empty sequence still takes
  // row 4. A declaration in extra follows the single content tag and so starts at row 6, as
  // simpleType S does.
  const Case cases[] = {
      // Elements; the element after the failing one is never reached.
      {"unresolved element ref", R"(<xsd:element ref="missing"/><xsd:element name="after"/>)", "", "",
       {"*****Error - unable to locate element for name missing", "*****Error - unresolved reference in id=5 missing"},
       1, 0},
      {"unresolved group ref", R"(<xsd:group ref="G"/>)", "", "",
       {"*****Error - Could not find group reference for G", "*****Error - unable to find reference for XMLid=5"}, 1,
       0},
      {"element without name", R"(<xsd:element type="xsd:string"/>)", "", "", {"*****Error - Element 5 has no name"},
       1, 0},
      {"element type not found", R"(<xsd:element name="e" type="T"/>)", "", "",
       {"*****Error - unable to locate type name T", "*****Error - Element e id 5 has no type definition"}, 2, 0},
      {"element with children but no type child", R"(<xsd:element name="e"><xsd:unique name="u"/></xsd:element>)",
       "", "", {"*****Error - Element e id 5 has no type definition"}, 2, 0},
      {"element whose type is an attributeGroup", R"(<xsd:element name="e" type="AG"/>)", "",
       R"(<xsd:attributeGroup name="AG"/>)", {"*****Error - unrecognized element type 3 for element e id 5"}, 2, 0},
      {"element whose simpleType has no base", R"(<xsd:element name="e" type="S"/>)", "",
       R"(<xsd:simpleType name="S"><xsd:restriction base="Nope"/></xsd:simpleType>)",
       {"*****Error - unable to locate type name Nope", "*****Error - Invalid base type Nope for simpleType 6",
        "*****Error - no base type for SimpleType 6"},
       2, 0},
      // Attributes.
      {"attribute without name", "", R"(<xsd:attribute type="xsd:string"/>)", "",
       {"*****Error - Attribute 5 has no name"}, 1, 0},
      {"unresolved attribute ref", "", R"(<xsd:attribute ref="a"/>)", "",
       {"*****Error - unable to locate attribute for a", "*****Error - unresolved reference in id=5 a",
        "*****Error - Attribute 5 has no name"},
       1, 0},
      {"named attribute with unresolved ref adds nothing", "", R"(<xsd:attribute name="n" ref="a"/>)", "",
       {"*****Error - unable to locate attribute for a", "*****Error - unresolved reference in id=5 a"}, 1, 0},
      {"attribute type not found", "", R"(<xsd:attribute name="a" type="T"/>)", "",
       {"*****Error - unable to locate type name T", "*****Error - attribute a has no type definition"}, 1, 0},
      {"attribute whose simpleType is empty is still added", "",
       R"(<xsd:attribute name="a"><xsd:simpleType><xsd:annotation/></xsd:simpleType></xsd:attribute>)",
       "", {"*****Error - no restriction element for simpleType 6", "*****Error - no base type for attribute a"}, 2, 1},
      {"unresolved attributeGroup ref", "", R"(<xsd:attributeGroup ref="AG"/>)", "",
       {"*****Error - unable to locate attribute group for AG", "*****Error - unresolved reference in id=5 AG"}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A fresh run for each case makes the ids start at 1 again and keeps a switch set by one case
    // from failing the check in the next scan.
    modeltest::ModelRun t;
    t.scan(schema(std::string(R"(<xsd:element name="r"><xsd:complexType><xsd:sequence>)") + c.content +
                  "</xsd:sequence>" + c.attrs + "</xsd:complexType></xsd:element>" + c.extra));
    t.walk("r");
    EXPECT_EQ(t.messages(), c.expected);
    EXPECT_EQ(t.run.rs.errSw, 1);
    // The counts show how far the walk got before it stopped, which the messages alone do not
    // tell.
    EXPECT_EQ(t.run.model.typeEntryCount(), c.entries);
    EXPECT_EQ(t.run.model.attributeCount(), c.attributes);
  }
}

TEST_F(ContentWalk, TwoComplexTypesOfOneNameAreAnErrorNamingBoth) {
  // Two anonymous types inside elements named item both want item_ANON.
  scanFixture("type_name_clash.xsd");
  walk("root");
  // The first id is the declaration that already owns the row, the second the one that was
  // refused.
  EXPECT_EQ(messages(), Lines{"*****Error - complexType item_ANON declared twice: XMLid=6 and XMLid=13"});
  EXPECT_EQ(run.rs.errSw, 1);
  // The second declaration's members were not walked.
  EXPECT_EQ(run.model.elementCount(), 4);  // root item a list
  // The element list has its type although an error was reported, so rows made before the stop
  // stay in the tables.
  EXPECT_EQ(element("list").type, typeNamed("list_ANON"));
}

TEST_F(ContentWalk, OneTypeNameInTwoSchemasIsAnError) {
  // Row 7 is this schema's T: schema 1, root 2, complexType 3, sequence 4, x 5, y 6. Member x
  // enters it in the Types Table, and y then brings in the other T.
  scan(schema(R"(
  <xsd:element name="root"><xsd:complexType><xsd:sequence>
    <xsd:element name="x" type="T"/><xsd:element name="y" type="o:T"/>
  </xsd:sequence></xsd:complexType></xsd:element>
  <xsd:complexType name="T"><xsd:sequence><xsd:element name="a"/></xsd:sequence></xsd:complexType>)",
              R"(xmlns:o="urn:other")"));
  // A second scan adds another top-level schema row. Its target namespace differs, yet the two
  // names still clash, so a complex type name must be unique over all scanned schemas that the
  // walk reaches.
  scan(schema(R"(<xsd:complexType name="T"><xsd:sequence><xsd:element name="b"/></xsd:sequence></xsd:complexType>)",
              R"(targetNamespace="urn:other")"));
  walk("root");
  // Tag 0 heads the chain of top-level schemas, so its last child is the second schema and that
  // row's first child is the other T. The tags appended by walk do not disturb this, because walk
  // never links them into a sibling chain.
  const int otherT = tag(tag(0).lastChild).firstChild;
  EXPECT_EQ(messages(),
            Lines{"*****Error - complexType T declared twice: XMLid=7 and XMLid=" + std::to_string(otherT)});
  EXPECT_EQ(run.rs.errSw, 1);
}

TEST_F(ContentWalk, ReferenceCyclesEndInAnErrorNamingTheCycle) {
  scanFixture("group_cycle.xsd");
  walk("root");
  // The path is printed from the first visit of the repeated group up to its return.
  EXPECT_EQ(messages(), Lines{"*****Error - group A refers to itself: A -> B -> A (XMLid=8)"});
  EXPECT_EQ(run.rs.errSw, 1);

  // The first run has its error switch set, and scan requires the switch to be clear.
  modeltest::ModelRun t;
  t.scan(schema(R"(
  <xsd:attributeGroup name="Self"><xsd:attribute name="s"/><xsd:attributeGroup ref="Self"/></xsd:attributeGroup>
  <xsd:element name="r"><xsd:complexType><xsd:attributeGroup ref="Self"/></xsd:complexType></xsd:element>)"));
  t.walk("r");
  // The id is that of the reference that closes the cycle: schema 1, the definition of Self 2,
  // attribute s 3, the reference inside it 4.
  EXPECT_EQ(t.messages(), Lines{"*****Error - attributeGroup Self refers to itself: Self -> Self (XMLid=4)"});
  // The attribute s precedes the reference, so it was added once before the cycle was noticed.
  EXPECT_EQ(t.attributeMembers(t.typeNamed("r_ANON")), Lines{"s"});
}

TEST_F(ContentWalk, RecursionThroughAGroupIntoANewTypeIsNoCycle) {
  // The group is walked again into the nested anonymous type, whose second
  // use then finds its row: legitimate recursion, not a cycle.
  scan(schema(R"(
  <xsd:group name="List"><xsd:sequence>
    <xsd:element name="entry"><xsd:complexType>
      <xsd:sequence><xsd:group ref="List"/></xsd:sequence>
    </xsd:complexType></xsd:element>
  </xsd:sequence></xsd:group>
  <xsd:element name="r"><xsd:complexType><xsd:group ref="List"/></xsd:complexType></xsd:element>)"));
  // List is being walked twice at the same time here, but the second time for another type. A
  // check that looked only at whether the group is open would wrongly report a cycle.
  walk("r");
  EXPECT_EQ(run.rs.errSw, 0) << out.text();
  EXPECT_EQ(elementMembers(typeNamed("entry_ANON")), Lines{"entry"});
  EXPECT_EQ(element("entry").type, typeNamed("entry_ANON"));
}

TEST_F(ContentWalk, DeepTypeChainsStopWithAnErrorInsteadOfExhaustingTheStack) {
  // Builds types T0 to T<length>, each with one element of the next type. A length of 2 gives T0
  // with e0 of type T1, T1 with e1 of type T2, and T2.
  auto chain = [](int length) {
    std::string body = R"(<xsd:element name="r" type="T0"/>)";
    for (int i = 0; i < length; ++i) {
      body += "<xsd:complexType name=\"T" + std::to_string(i) + "\"><xsd:sequence><xsd:element name=\"e" +
              std::to_string(i) + "\" type=\"T" + std::to_string(i + 1) + "\"/></xsd:sequence></xsd:complexType>";
    }
    // The last type is empty and ends the chain; without it the final reference would be
    // unresolved.
    body += "<xsd:complexType name=\"T" + std::to_string(length) + "\"/>";
    return schema(body);
  };
  scan(chain(100));
  walk("r");
  EXPECT_EQ(run.rs.errSw, 0);
  // T0 to T100 are 101 types, and the message type makes 102.
  EXPECT_EQ(run.model.typeCount(), 102);

  modeltest::ModelRun deep;
  deep.scan(chain(5000));
  deep.walk("r");
  // T499 is the 500th type of the chain, so the 2000 levels work out at about four for each type.
  // The id is looked up by name; it is row 1500, since T0 is row 3 and each type takes three rows.
  // A change in how the walk nests its calls may move the stop to another type.
  EXPECT_EQ(deep.messages(), Lines{"*****Error - schema nesting deeper than 2000 levels at XMLid=" +
                                   std::to_string(deep.tagNamed(xsd::TagKind::ComplexType, "T499"))});
  EXPECT_EQ(deep.run.rs.errSw, 1);
}

}  // namespace
