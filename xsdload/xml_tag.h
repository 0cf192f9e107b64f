// Rows of the XML Tags Table and of the two namespace tables that the scan fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "source_text.h"

namespace xsd {

// Kind of a tag (XmlTag::elemType). The numbers are those that the trace
// and warning lines print: below 100 structural tags, from 100 on facets;
// there is no 30 and no 110. None is an unrecognised tag.
enum class TagKind : std::uint8_t {
  None = 0,
  Element = 1,
  Attribute = 2,
  AttributeGroup = 3,
  Group = 4,
  SimpleType = 5,
  ComplexType = 6,
  SimpleContent = 7,
  ComplexContent = 8,
  Sequence = 9,
  Choice = 10,
  All = 11,
  Any = 12,
  Annotation = 13,
  AppInfo = 14,
  Documentation = 15,
  AnyAttribute = 16,
  Extension = 17,
  Field = 18,
  Import = 19,
  Include = 20,
  Key = 21,
  Keyref = 22,
  List = 23,
  Notation = 24,
  Pattern = 25,
  Redefine = 26,
  Restriction = 27,
  Schema = 28,
  Selector = 29,
  Union = 31,
  Unique = 32,
  Duration = 100,
  Encoding = 101,
  Enumeration = 102,
  Length = 103,
  MaxExclusive = 104,
  MaxInclusive = 105,
  MaxLength = 106,
  MinExclusive = 107,
  MinInclusive = 108,
  MinLength = 109,
  Period = 111,
  Precision = 112,
  Scale = 113,
  WhiteSpace = 114,
  TotalDigits = 115,
  FractionDigits = 116,
};

// The number that trace and warning lines print for a kind.
constexpr int kindNumber(TagKind kind) { return static_cast<int>(kind); }

// One start tag. Indexes are xmlIds, names are NameTable offsets; 0 = none.
struct XmlTag {
  int tagName = 0;
  int tagPrefix = 0;
  int parent = 0;
  int firstChild = 0;
  int lastChild = 0;
  int nextSibling = 0;
  int prevSibling = 0;
  int minOccurs = 0;
  int maxOccurs = 0;
  int name = 0;
  int ref = 0;
  int value = 0;
  int xpath = 0;
  int schemaLocation = 0;
  int noNamespaceSchemaLocation = 0;
  int nameSpace = 0;  // the namespace attribute
  int typeName = 0;
  int baseName = 0;
  int targetNamespace = 0;
  int typeId = 0;
  TagKind elemType = TagKind::None;
  std::uint8_t datatype = 0;
  std::uint8_t baseDatatype = 0;
  std::uint8_t flags = 0;
  std::uint8_t derivation = 0;
  std::uint8_t formFlags = 0;
};

struct SchemaPrefix {
  int nameSpace = 0;
  int prefix = 0;
  int xmlId = 0;
};

struct XmlnsDef {
  int prefix = 0;  // 0 for a default namespace declaration
  int nameSpace = 0;
  int xmlId = 0;
};

// The namespace declarations in force at the row whose attributes are being
// read, kept up by the attribute reader as the scan moves on: each row and
// each declaration is taken in once and dropped once, so a lookup costs the
// same at any depth.
struct NamespaceScope {
  struct Binding {
    int xmlId = 0;
    int prefix = 0;
  };
  std::vector<Binding> open;  // of the enclosing rows, in row order
  std::unordered_map<int, std::vector<int>> byPrefix;  // prefix -> namespaces, innermost last
  int rowsTaken = 0;          // rows before the current one already taken in
  std::size_t defsTaken = 1;  // xmlnsDefs rows already looked at
  // The current row's own declarations, which grow while it is read.
  int ownRow = 0;
  std::size_t ownDefsTaken = 0;
  std::unordered_map<int, int> own;
};

// Start tags recognised, by kind (included and imported files count too).
struct StartTagCounters {
  int element = 0;
  int schema = 0;
  int attribute = 0;
  int attributeGroup = 0;
  int group = 0;
  int complexType = 0;
  int simpleType = 0;
  int complexContent = 0;
  int simpleContent = 0;
  int restriction = 0;
  int extension = 0;
};

// The scanned schema. Each vector holds row 0, which is never a tag
// (row 0 of `tags` is the parent of the top-level tags); rows grow as needed.
struct XmlTables {
  XmlTables() : tags(1), schemaPrefixes(1), xmlnsDefs(1) {}
  std::vector<XmlTag> tags;
  std::vector<SchemaPrefix> schemaPrefixes;
  std::vector<XmlnsDef> xmlnsDefs;
  StartTagCounters counters;
  NamespaceScope scope;
  // Texts of the included and imported files, kept until the run ends.
  std::deque<common::SourceText> includeTexts;
  // The file being scanned, for the position line after a scanner error;
  // set by whoever calls parseXMLfile.
  const common::SourceText* scanText = nullptr;
  std::string scanPath;
  // Allocates an included or imported file's text (length plus zero tail);
  // false when it could not. Null means SourceText::allocate; tests replace
  // it to make the allocation fail.
  bool (*allocateText)(common::SourceText& text, std::size_t length, std::size_t tail) = nullptr;

  XmlTag& tagAt(int xmlId) { return tags[static_cast<std::size_t>(xmlId)]; }
  const XmlTag& tagAt(int xmlId) const { return tags[static_cast<std::size_t>(xmlId)]; }
  int tagCount() const { return static_cast<int>(tags.size()) - 1; }
  // Appends an empty row and returns its xmlId.
  int appendTag() {
    tags.emplace_back();
    return tagCount();
  }
};

}  // namespace xsd
