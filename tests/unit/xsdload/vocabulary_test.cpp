// Tag and datatype vocabularies, start-tag counters, and attributes read into
// the current row and the namespace tables.
#include "vocabulary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "xsd_run.h"
#include "captured_console.h"

namespace {

// "name number, name number, ..." as the vocabularies are documented.
constexpr const char* kTagList =
    "element 1, attribute 2, attributeGroup 3, group 4, simpleType 5, complexType 6, simpleContent 7, "
    "complexContent 8, sequence 9, choice 10, all 11, any 12, annotation 13, appInfo 14, documentation 15, "
    "anyAttribute 16, extension 17, field 18, import 19, include 20, key 21, keyref 22, list 23, notation 24, "
    "pattern 25, redefine 26, restriction 27, schema 28, selector 29, union 31, unique 32, duration 100, "
    "encoding 101, enumeration 102, length 103, maxExclusive 104, maxInclusive 105, maxLength 106, "
    "minExclusive 107, minInclusive 108, minLength 109, period 111, precision 112, scale 113, whiteSpace 114, totalDigits 115, fractionDigits 116";
// Spelling and case matter here. The list holds the draft forms, such as name and Qname, and the
// spellings of the Recommendation are checked separately below.
constexpr const char* kDatatypeList =
    "string 1, base64Binary 2, binary 3, boolean 4, byte 5, CDATA 6, century 7, date 8, decimal 9, double 10, "
    "ENTITIES 11, ENTITY 12, float 13, gDay 14, gMonth 15, gMonthDay 16, gYear 17, gYearMonth 18, hexBinary 19, "
    "ID 20, IDREF 21, IDREFS 22, int 23, integer 24, language 25, long 26, month 27, name 28, NCName 29, "
    "negativeInteger 30, NMTOKEN 31, NMTOKENS 32, nonNegativeInteger 33, nonPositiveInteger 34, "
    "normalizedString 35, notation 36, positiveInteger 37, Qname 38, recurringDate 39, recurringDay 40, "
    "recurringDuration 41, short 42, time 43, timeDuration 44, timeInstant 45, timePeriod 46, token 47, "
    "unsignedByte 48, unsignedInt 49, unsignedLong 50, unsignedShort 51, anyURI 52, year 53, anyType 54, "
    "anySimpleType 55";

// Splits on white space, so the number arrives as "1," with its comma and std::stoi stops at the
// comma. A name without a number after it ends the loop, and a number token that does not start
// with digits makes std::stoi throw.
std::vector<std::pair<std::string, int>> parseList(const char* list) {
  std::vector<std::pair<std::string, int>> entries;
  std::istringstream in(list);
  std::string name;
  std::string number;
  while (in >> name >> number) entries.emplace_back(name, std::stoi(number));
  return entries;
}

// A tag is looked up by its name after the prefix, whatever the prefix is, and the comparison is
// case-sensitive.
TEST(Vocabulary, EveryTagNameWithAnyPrefix) {
  const auto tags = parseList(kTagList);
  // Checking the count first keeps a list that was cut short or misread from passing with fewer
  // names tested. The numbers have gaps (30, 33 to 99 and 110), so the highest number says nothing
  // about the count.
  ASSERT_EQ(tags.size(), 47u);
  for (const auto& [name, number] : tags) {
    SCOPED_TRACE(name);
    EXPECT_EQ(xsd::kindNumber(xsd::findTagType(name)), number);
    EXPECT_EQ(xsd::kindNumber(xsd::findTagType("xsd:" + name)), number);
    EXPECT_EQ(xsd::kindNumber(xsd::findTagType("xs:" + name)), number);
  }
  // The last entry shows that one prefix at most is dropped: "xsd:xsd:element" is looked up as
  // "xsd:element", which is no tag name. Empty text and a prefix with nothing behind it give None
  // as well.
  for (const char* unknown : {"Element", "appinfo", "xsd:Schema", "", "xsd:", "elements", "xsd:xsd:element"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(xsd::findTagType(unknown), xsd::TagKind::None);
  }
}

// Datatypes follow the same prefix rule as tags, but the result is a plain number, with 0 for a
// name that is not built in.
TEST(Vocabulary, EveryDatatypeNameWithAnyPrefix) {
  const auto types = parseList(kDatatypeList);
  ASSERT_EQ(types.size(), 55u);
  for (const auto& [name, number] : types) {
    SCOPED_TRACE(name);
    EXPECT_EQ(xsd::datatypeOf(name), number);
    EXPECT_EQ(xsd::datatypeOf("xsd:" + name), number);
  }
  // The Recommendation's names carry the numbers of their draft equivalents.
  for (const auto& [name, number] : std::vector<std::pair<std::string, int>>{
           {"dateTime", 45}, {"duration", 44}, {"QName", 38}, {"Name", 28}, {"NOTATION", 36}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(xsd::datatypeOf(name), number);
    EXPECT_EQ(xsd::datatypeOf("xs:" + name), number);
  }
  // The spellings differ from known names only in case, yet give 0: Qname and QName are both 38,
  // while qname is unknown. For tns:Address it is the local name that fails, since the prefix
  // itself is not checked in this lookup.
  for (const char* unknown : {"qname", "NAME", "Notation", "datetime", "String", "tns:Address", "", "xsd:"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(xsd::datatypeOf(unknown), 0);
  }
  // Only the first 1023 characters take part, and the cut comes before the
  // prefix is dropped.
  EXPECT_EQ(xsd::datatypeOf(std::string(1016, 'p') + ":string"), 1);
  // With 1016 characters before it, ":string" brings the text to exactly 1023 and survives whole.
  // One character more and the cut leaves "strin" after the colon, which is no datatype.
  EXPECT_EQ(xsd::datatypeOf(std::string(1017, 'p') + ":string"), 0);
}

// Unlike findTagType, tagTypeOf takes the run, because it also adds to the counter of the kind it
// finds.
TEST(Vocabulary, StartTagCountersCountTheElevenKinds) {
  console::CapturedConsole out;
  xsd::XsdRun run(out.console());
  // The list also holds kinds without a counter, such as sequence and the facets. If one of them
  // were added to a neighbour's counter, that counter would read 2 below.
  for (const auto& [name, number] : parseList(kTagList)) xsd::tagTypeOf(run, "xsd:" + name);
  xsd::tagTypeOf(run, "element");
  // The capital letter makes this an unknown tag, so it must leave the element count at 2: one
  // from the list and one from the line above.
  xsd::tagTypeOf(run, "Element");
  const xsd::StartTagCounters& c = run.xml.counters;
  EXPECT_EQ(c.element, 2);
  // With element, checked above, these ten make up the eleven counted kinds. Each occurs once in
  // the list.
  for (int n : {c.schema, c.attribute, c.attributeGroup, c.group, c.complexType, c.simpleType, c.complexContent,
                c.simpleContent, c.restriction, c.extension}) {
    EXPECT_EQ(n, 1);
  }
}

// The fields an attribute can set, listed when not at their start value.
std::string describe(const xsd::XmlTag& t, const common::NameTable& names) {
  // Every part is added with a blank in front, which the return statement strips again, so the
  // parts need no test for being the first.
  std::string s;
  // Offset 0 in the name table stands for "not set", so a field holding 0 is left out.
  auto text = [&](const char* label, int offset) {
    if (offset != 0) s += std::string(" ") + label + "=" + names.at(offset);
  };
  // The start value is passed in because it differs: the occurrence counts start at 1, the
  // datatype numbers at 0. An occurrence count of 0 is therefore listed, as min=0, while a
  // datatype of 0 is not.
  auto number = [&](const char* label, int value, int start) {
    if (value != start) s += std::string(" ") + label + "=" + std::to_string(value);
  };
  // At least two hex digits are written, so a single bit shows as 0x01. The buffer has room for
  // five digits, and snprintf would shorten a longer value instead of writing past the end.
  auto bits = [&](const char* label, int value) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x", value);
    if (value != 0) s += std::string(" ") + label + "=" + hex;
  };
  text("name", t.name);
  text("ref", t.ref);
  text("value", t.value);
  text("xpath", t.xpath);
  text("schemaLocation", t.schemaLocation);
  text("noNamespaceSchemaLocation", t.noNamespaceSchemaLocation);
  text("namespace", t.nameSpace);
  text("typeName", t.typeName);
  text("baseName", t.baseName);
  text("targetNamespace", t.targetNamespace);
  number("min", t.minOccurs, 1);
  number("max", t.maxOccurs, 1);
  number("datatype", t.datatype, 0);
  number("baseDatatype", t.baseDatatype, 0);
  bits("flags", t.flags);
  bits("derivation", t.derivation);
  bits("formFlags", t.formFlags);
  // substr(1) drops the leading blank. The empty case is returned as it is, since substr(1) on an
  // empty string throws.
  return s.empty() ? s : s.substr(1);
}

// Holds one run for feeding attribute texts straight to parseAttribute without the scanner around
// it. Members are initialised in the order of declaration, so out must stay before run, which
// takes its console. The text member keeps only the latest buffer, and another read frees the one
// before.
struct AttributeRun {
  console::CapturedConsole out;
  xsd::XsdRun run{out.console()};
  std::unique_ptr<char[]> text;

  // Reads the attributes of a start tag the way the scanner does, into a
  // fresh row (a child of `parent`, with the tag prefix given); the text
  // sits in a buffer that ends with its terminating zero. Returns the offset
  // where reading stopped.
  long read(const std::string& attributes, int parent = 0, const std::string& tagPrefix = "") {
    const int id = run.xml.appendTag();
    // A fresh row has 0 in both counts, and parseAttribute writes them only when the attribute is
    // present. Setting 1 here gives the start value that describe() compares with.
    run.xml.tags[static_cast<std::size_t>(id)].minOccurs = 1;
    run.xml.tags[static_cast<std::size_t>(id)].maxOccurs = 1;
    // Only the upward link is set, and it is enough for a prefix on this row to be resolved
    // through the declarations of its parent.
    run.xml.tags[static_cast<std::size_t>(id)].parent = parent;
    if (!tagPrefix.empty()) run.xml.tags[static_cast<std::size_t>(id)].tagPrefix = run.rs.names.insert(tagPrefix);
    text = std::make_unique<char[]>(attributes.size() + 1);
    std::memcpy(text.get(), attributes.data(), attributes.size());
    char* p = text.get();
    // A slash or bracket ends the tag only when it is met between attributes. Inside quotes
    // parseAttribute has already passed it, so name="a/>b"/> is read up to offset 11. The errSw
    // test ends the loop after the first hard error.
    while (*p != '\0' && *p != '/' && *p != '>' && run.rs.errSw == 0) {
      // Each call must either move forward or set errSw, or this loop would not end. Blanks after
      // the attribute are then skipped. The comparison is signed, so tabs and line breaks count as
      // blanks, and so do bytes from 0x80 up.
      char* next = xsd::parseAttribute(run, p);
      while (*next != '\0' && static_cast<signed char>(*next) <= 32) ++next;
      p = next;
    }
    // Skipped blanks count towards the offset: "name=Address  >" stops at 14, which is 12
    // characters and two blanks, while without the blanks it would be 12.
    return p - text.get();
  }
  // The row read last is the one at the end of the table, so this must be called before another
  // row is appended.
  std::string row() { return describe(run.xml.tags.back(), run.rs.names); }
};

// Each case gives the attribute text, the fields it must set, the exact message, the error switch
// and the stopping offset. Fields are compared as one string, so a field set by mistake fails the
// case as surely as one that is missing.
TEST(ParseAttribute, FieldsMessagesAndErrors) {
  struct Case {
    const char* note;
    const char* attributes;
    const char* fields;
    const char* output;
    int errSw;
    long stop;  // offset where reading stopped
  };
  // Some values are easy to misjudge. Unbounded is stored as -1, a count without a leading digit
  // becomes 0 and not the default 1, and one too large for an int becomes 2147483647. In the
  // derivation field extension is 0x08 and restriction 0x10 for block, so #all gives 0x18. For
  // final they are 0x20 and 0x40, so #all gives 0x60.
  const Case cases[] = {
      // Names, references and types.
      {"name", "name=\"Address\"/>", "name=Address", "", 0, 14},
      {"ref keeps its prefix", "ref=\"tns:a\">", "ref=tns:a", "", 0, 11},
      {"built-in type", "type=\"xsd:string\"", "datatype=1", "", 0, 17},
      {"other type keeps its prefix", "type=\"tns:Address\"", "typeName=tns:Address", "", 0, 18},
      {"base loses its prefix", "base=\"tns:Address\"", "baseName=Address", "", 0, 18},
      {"built-in base", "base=\"xs:int\"", "baseDatatype=23", "", 0, 13},
      {"texts", "value=\"v\" xpath=\"p\" namespace=\"n\" schemaLocation=\"s\" noNamespaceSchemaLocation=\"t\" "
                "targetNamespace=\"u\"",
       "value=v xpath=p schemaLocation=s noNamespaceSchemaLocation=t namespace=n targetNamespace=u", "", 0, 102},
      {"the prefix of an attribute is ignored", "xsi:schemaLocation=\"x.xsd\"", "schemaLocation=x.xsd", "", 0,
       26},
      // Occurrences.
      {"unbounded", "minOccurs=\"0\" maxOccurs=\"unbounded\"", "min=0 max=-1", "", 0, 35},
      {"star", "maxOccurs=\"*\"", "max=-1", "", 0, 13},
      {"number", "maxOccurs=\"5\"", "max=5", "", 0, 13},
      {"no leading digit", "maxOccurs=\"many\"", "max=0", "", 0, 16},
      {"leading digits only", "minOccurs=\"12abc\"", "min=12", "", 0, 17},
      {"too large saturates", "maxOccurs=\"99999999999999999999\"", "max=2147483647", "", 0, 32},
      // Flags: use shares its bits with mixed, fixed, abstract and nillable.
      {"use required", "use=\"required\"", "flags=0x01", "", 0, 14},
      {"use values accumulate", "use=\"optional\" use=\"fixed\"", "flags=0x12", "", 0, 26},
      {"mixed yes sets the bit of required", "mixed=\"yes\"", "flags=0x01", "", 0, 11},
      {"mixed true sets nothing", "mixed=\"true\"", "", "", 0, 12},
      {"fixed Yes, abstract true, nillable True", "fixed=\"Yes\" abstract=\"true\" nillable=\"True\"",
       "flags=0x0e", "", 0, 43},
      {"fixed with a value sets nothing", "fixed=\"abc\"", "", "", 0, 11},
      {"bad use only prints", "use=\"sometimes\"", "",
       "*****Error - value (sometimes) for use attribute not recognized\n", 0, 15},
      // Derivation.
      {"processContents lax", "processContents=\"lax\"", "derivation=0x02", "", 0, 21},
      {"bad processContents", "processContents=\"Lax\"", "",
       "*****Invalid value found for processContents item - Lax\n", 0, 21},
      {"block #all", "block=\"#all\"", "derivation=0x18", "", 0, 12},
      {"blockDefault restrictions", "blockDefault=\"restrictions\"", "derivation=0x10", "", 0, 27},
      {"block extension as the plural", "block=\"extension\"", "derivation=0x08", "", 0, 17},
      {"blockDefault restriction as the plural", "blockDefault=\"restriction\"", "derivation=0x10", "", 0, 26},
      {"block list is not a block value", "block=\"list\"", "", "*****Invalid value found for block attibute - list\n",
       0, 12},
      {"bad block", "block=\"Extension\"", "", "*****Invalid value found for block attibute - Extension\n", 0, 17},
      {"final #all", "final=\"#all\"", "derivation=0x60", "", 0, 12},
      {"finalDefault extensions", "finalDefault=\"extensions\"", "derivation=0x20", "", 0, 25},
      {"final extension and restriction", "final=\"extension\" finalDefault=\"restriction\"", "derivation=0x60", "",
       0, 44},
      {"final list and union set no bit", "final=\"list\" finalDefault=\"union\"", "", "", 0, 33},
      {"bad final", "final=\"lists\"", "", "*****Invalid value found for final attibute - lists\n", 0, 13},
      {"final as a list of values", "final=\"restriction  list extension\"", "derivation=0x60", "", 0, 35},
      {"a list with a value that is not recognised", "block=\"extension substitution\"", "",
       "*****Invalid value found for block attibute - extension substitution\n", 0, 30},
      {"empty final", "final=\"\"", "", "*****Invalid value found for final attibute - \n", 0, 8},
      // Forms: each pair of bits is cleared before it is set.
      {"form defaults", "elementFormDefault=\"qualified\" attributeFormDefault=\"unqualified\"", "formFlags=0x09", "",
       0, 65},
      {"a later form value replaces the earlier", "form=\"qualified\" form=\"unqualified\"", "formFlags=0x20", "",
       0, 35},
      {"bad form value", "elementFormDefault=\"Qualified\"", "",
       "invalid value for attribute elementFormDefault value Qualified\n", 1, 30},
      // Accepted and ignored.
      {"ignored attributes",
       "itemType=\"a\" substitutionGroup=\"b\" public=\"c\" system=\"d\" refer=\"e\" xml:lang=\"f\" memberTypes=\"g\"",
       "", "", 0, 95},
      // Syntax.
      {"unquoted value", "name=Address/>", "name=Address", "", 0, 12},
      {"unquoted value before blanks", "name=Address  >", "name=Address", "", 0, 14},
      {"single quotes and blanks around =", "name = 'a b'", "name=a b", "", 0, 12},
      {"quoted value may hold > and /", "name=\"a/>b\"/>", "name=a/>b", "", 0, 11},
      {"id, version and default", "id=\"x\" version=\"1.0\" default=\"d\"", "", "", 0, 32},
      {"foreign attributes", "ext:id2=\"x\" a:b:c=\"y\" xsi:nil=\"true\" name=\"a\"", "name=a", "", 0, 45},
      {"unknown attribute", "colour=\"x\" name=\"a\"", "", "*****Error - unrecognized attribute colour found in schema\n",
       1, 11},
      {"empty prefix is no prefix", ":colour=\"x\"", "", "*****Error - unrecognized attribute colour found in schema\n",
       1, 11},
      {"missing equal sign", "name \"a\"", "", "*****Error - Attribute name missing equal sign\n", 1, 5},
      {"name at the end of the text", "name", "", "*****Error - Attribute name missing equal sign\n", 1, 4},
      {"missing trailing quote", "name=\"a/>", "", "***** Error - Attribute name missing trailing quotation mark\n",
       1, 9},
      {"unquoted value runs to the end", "name=a", "", "attribute name value missing leading quotation\n", 1, 6},
      {"equal sign at the end", "name=", "", "attribute name value missing leading quotation\n", 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A new run for each case keeps an error switch, message or row from reaching the next one.
    AttributeRun a;
    const long stop = a.read(c.attributes);
    EXPECT_EQ(a.row(), c.fields);
    EXPECT_EQ(a.out.text(), c.output);
    // Not every message is an error to the switch. An unknown value for use, processContents,
    // block or final is printed and reading goes on with 0, whereas a bad form value, an unknown
    // attribute or broken syntax sets 1 and ends the tag.
    EXPECT_EQ(a.run.rs.errSw, c.errSw);
    // The offset shows how much was consumed even when no field was set. For the unknown attribute
    // it is 11, right behind colour="x" and its blank, so the name that follows is left unread.
    EXPECT_EQ(stop, c.stop);
  }
}

// A prefixed declaration goes into both tables, a default one into xmlnsDefs alone. Two rows are
// read so that the entries can be told apart by the row that made them.
TEST(ParseAttribute, NamespaceDeclarations) {
  AttributeRun a;
  a.read("xmlns=\"urn:default\" xmlns:tns=\"urn:t\" xmlns:xmlns=\"urn:x\"");
  a.read("xmlns:name=\"urn:n\"");
  const auto& names = a.run.rs.names;
  const auto& prefixes = a.run.xml.schemaPrefixes;
  const auto& defs = a.run.xml.xmlnsDefs;
  EXPECT_EQ(a.out.text(), "");

  // Slot 0 is not used for a declaration, which makes the size one more than the three prefixes
  // tns, xmlns and name.
  ASSERT_EQ(prefixes.size(), 4u);
  EXPECT_STREQ(names.at(prefixes[1].prefix), "tns");
  EXPECT_STREQ(names.at(prefixes[1].nameSpace), "urn:t");
  // xmlId is the number of the row that carries the declaration: 1 for the first read, 2 for the
  // second one further down.
  EXPECT_EQ(prefixes[1].xmlId, 1);
  EXPECT_STREQ(names.at(prefixes[2].prefix), "xmlns");
  EXPECT_STREQ(names.at(prefixes[3].prefix), "name");
  EXPECT_EQ(prefixes[3].xmlId, 2);

  // A default declaration has prefix 0; xmlns:xmlns matches both rules.
  ASSERT_EQ(defs.size(), 6u);
  // Five entries come from four declarations. The default one gives entry 1, tns entry 2,
  // xmlns:xmlns entries 3 and 4, and name entry 5.
  EXPECT_EQ(defs[1].prefix, 0);
  EXPECT_STREQ(names.at(defs[1].nameSpace), "urn:default");
  EXPECT_STREQ(names.at(defs[2].prefix), "tns");
  EXPECT_EQ(defs[3].prefix, 0);
  EXPECT_STREQ(names.at(defs[3].nameSpace), "urn:x");
  EXPECT_STREQ(names.at(defs[4].prefix), "xmlns");
  EXPECT_STREQ(names.at(defs[5].prefix), "name");

  // A declaration sets no field of the row: a prefix declared as "name"
  // does not name it.
  EXPECT_EQ(describe(a.run.xml.tags[2], names), "");
  EXPECT_EQ(describe(a.run.xml.tags[1], names), "");
}

// An attribute is skipped without a message when its prefix is bound to a namespace other than a
// schema namespace or that of the tag itself. An undeclared prefix does not make it foreign, so
// such an attribute is still read by its local name.
TEST(ParseAttribute, ForeignAttributesAreIgnoredWhateverTheirLocalName) {
  struct Case {
    const char* note;
    const char* tagPrefix;
    const char* attributes;
    const char* fields;
    const char* output;
    int errSw;
  };
  // The weird form value appears under two prefixes to show the difference. With ecore it passes
  // in silence, with xs it is read, reported and sets the error switch. In the own case the
  // namespace is no schema namespace, but it is the one the tag's own prefix is bound to, so the
  // name counts.
  const Case cases[] = {
      {"another namespace's name, form and xmlns", "xs", "ecore:name=\"P\" ecore:form=\"weird\" ecore:xmlns=\"urn:z\"",
       "", "", 0},
      {"the xml namespace", "xs", "xml:base=\"b\" xml:lang=\"en\"", "", "", 0},
      {"a prefix of the schema namespace is read", "", "s:name=\"a\" s:minOccurs=\"0\"", "name=a min=0", "", 0},
      {"so is its bad form value", "xs", "xs:form=\"weird\"", "", "invalid value for attribute form value weird\n",
       1},
      {"the tag's own namespace is the schema's", "own", "own:name=\"a\"", "name=a", "", 0},
      {"a declaration on the tag itself counts", "xs", "xmlns:x2=\"urn:e\" x2:type=\"T\" name=\"a\"", "name=a", "", 0},
      {"an undeclared prefix is read as before", "xs", "undeclared:name=\"a\"", "name=a", "", 0},
      {"the nearest declaration wins", "xs", "xmlns:ecore=\"http://www.w3.org/2001/XMLSchema\" ecore:name=\"a\"",
       "name=a", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    AttributeRun a;
    // The schema tag declares the prefixes; the tag under test is its child.
    a.read("xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:s=\"http://www.w3.org/2000/10/XMLSchema\" "
           "xmlns:ecore=\"urn:e\" xmlns:own=\"urn:own\"",
           0, "xs");
    // Taken after the schema tag has added its four declarations, so that a later difference can
    // come only from the tag under test.
    const std::size_t defs = a.run.xml.xmlnsDefs.size();
    // Parent 1 is the schema row read just above. Without that link the prefixes s, ecore and own
    // would be undeclared here, and their attributes would be read whatever their namespace.
    a.read(c.attributes, 1, c.tagPrefix);
    EXPECT_EQ(a.row(), c.fields);
    EXPECT_EQ(a.out.text(), c.output);
    EXPECT_EQ(a.run.rs.errSw, c.errSw);
    // ecore:xmlns is no default namespace declaration.
    if (std::string(c.attributes).find("xmlns:") == std::string::npos) {
      // Cases that declare a prefix themselves contain "xmlns:" and are left out, as they do add
      // an entry. "ecore:xmlns=" does not contain it and is checked.
      EXPECT_EQ(a.run.xml.xmlnsDefs.size(), defs);
    }
  }
}

}  // namespace
