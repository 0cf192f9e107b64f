// The schema model of one message: the Types, Elements, Attributes and Type
// Entries tables that the content model walk fills and generation writes out.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace xsd {

struct XsdRun;

// Bits of TypeEntry::flag, ElementEntry::flag and AttributeEntry::flag.
constexpr std::uint8_t kTypeWalked = 0x02;  // content walked (set before the walk starts)
constexpr std::uint8_t kReused = 0x04;      // found in the repository (or shared) and reused

// Kinds of a Type Entries row (TypeEntryEntry::flags and createTypeEntryEntry).
constexpr int kElementMember = 2;
constexpr int kAttributeMember = 4;

struct TypeEntry {
  int xmlId = 0;  // the complexType tag the row was made from
  int kelId = 0;
  int name = 0;  // NameTable offset
  int firstElem = 0;
  int lastElem = 0;
  int firstAttr = 0;
  int lastAttr = 0;
  std::uint8_t flag = 0;
};

// What the length row of a simple value holds when nothing bounds the value,
// and the most it ever holds.
constexpr int kDefaultMaxLength = 254;
// A maximum length that no facet gave.
constexpr int kNoMaxLength = -1;

struct ElementEntry {
  int kelId = 0;
  int kelLen = 0;
  int kelTyp = 0;
  int minOccurs = 0;  // -1 = unbounded; from the last declaration or reference walked
  int maxOccurs = 0;
  int name = 0;  // NameTable offset of the (qualified) name
  int type = 0;  // Types Table index, 0 for none
  std::uint8_t datatype = 0;
  std::uint8_t flag = 0;
  // The longest value its simple declarations allow (the largest when
  // several declarations share the name); kNoMaxLength when none says.
  int maxLength = kNoMaxLength;
};

struct AttributeEntry {
  int kelId = 0;
  int kelLen = 0;
  int name = 0;  // NameTable offset, never qualified
  std::uint8_t datatype = 0;
  std::uint8_t flag = 0;
  int maxLength = kNoMaxLength;
};

struct TypeEntryEntry {
  int elem = 0;  // Elements Table index (element members)
  int attr = 0;  // Attributes Table index (attribute members)
  int type = 0;  // Types Table index of the owning type
  int next = 0;
  int prev = 0;
  std::uint8_t flags = 0;  // kElementMember or kAttributeMember
  // This use's occurrence in the schema, combined with the groups around it.
  bool mandatory = false;
  bool repeat = false;
};

// Per-schema indexes of the top-level declarations, so that a lookup by name
// finds the first declaration in document order without a scan. Rebuilt when
// the XML Tags Table has grown; a schema's entry is dropped when one of its
// children is given a name.
struct DeclIndex {
  struct SchemaDecls {
    std::unordered_map<std::string, int> byName;      // local name -> first child
    std::unordered_map<std::string, int> byKindName;  // kind byte + name -> first child
    std::unordered_map<std::string, int> typeByName;  // local name -> first simpleType or complexType
  };
  std::size_t tagCount = 0;
  std::size_t xmlnsCount = 0;
  std::unordered_map<int, SchemaDecls> bySchema;
  std::unordered_map<int, std::vector<int>> xmlnsByTag;  // xmlId -> XmlnsDef rows, table order
  std::unordered_map<int, int> topByNamespace;           // targetNamespace -> first top-level tag
  void clear() { *this = DeclIndex(); }
};

// Recursion state of the content model walk.
struct WalkState {
  int depth = 0;
  bool depthReported = false;
  // Tags visited so far, against the walk's budget.
  int steps = 0;
  bool stepsReported = false;
  // Group, attributeGroup, simpleType and base declarations being walked
  // into the current type; entries below `barrier` belong to enclosing types.
  std::vector<int> active;
  std::size_t barrier = 0;
  // The simpleTypes of the base chain being followed.
  std::vector<int> simpleChain;
  // What the model groups around the particle being walked say of it:
  // some enclosing group may be absent, or may repeat.
  bool optional = false;
  bool repeated = false;
};

// Each vector holds row 0, which stays empty and means "none"; rows grow as
// needed. Rows are added only through the create... operations below, which
// keep the name and tag indexes in step; their fields may be written freely.
struct SchemaModel {
  SchemaModel() : types(1), elements(1), attributes(1), typeEntries(1) {}

  std::vector<TypeEntry> types;
  std::vector<ElementEntry> elements;
  std::vector<AttributeEntry> attributes;
  std::vector<TypeEntryEntry> typeEntries;

  int typeCount() const { return static_cast<int>(types.size()) - 1; }
  int elementCount() const { return static_cast<int>(elements.size()) - 1; }
  int attributeCount() const { return static_cast<int>(attributes.size()) - 1; }
  int typeEntryCount() const { return static_cast<int>(typeEntries.size()) - 1; }

  // Records the tag a Types Table row was made from; the first row recorded
  // for a tag is the one findTypeByXmlId returns.
  void setTypeXmlId(int typeId, int xmlId);

  // Indexes over the rows (names are unique in both tables, so the row found
  // is the first one in table order).
  std::unordered_map<int, int> typeByName;             // name offset -> Types row
  std::unordered_map<int, int> typeByXmlId;            // complexType xmlId -> first Types row
  std::unordered_map<std::string, int> elementByName;  // name text -> Elements row

  DeclIndex decls;
  WalkState walk;
};

// Index of a new Types Table row named `name`; 0 when the name is taken.
int createTypeEntry(XsdRun& run, int name);
// First Types Table row made from the complexType tag `xmlId`; 0 if none.
int findTypeByXmlId(const XsdRun& run, int xmlId);
// Appends a member (entryType kElementMember or kAttributeMember) to the
// type's chain. A bad entryType or typeId prints its error and sets errSw;
// the row is still added.
void createTypeEntryEntry(XsdRun& run, int typeId, int entryType, int entryId);
// The element tag's name, qualified with a [NAMESPACEPREFIX] prefix when
// USEPREFIXES is on and the form rules ask for it (may print warnings).
std::string createElementQName(XsdRun& run, int xmlId);
// The Elements Table row for the element tag's (qualified) name, found or new.
int createElementEntry(XsdRun& run, int xmlId);
// Index of a new Attributes Table row.
int createAttrEntry(XsdRun& run, int name, int datatype);
// NameTable offset of "<enclosing element or attribute name>_ANON" for an
// anonymous complexType; 0 (after an error and errSw) when there is none.
int createNameForType(XsdRun& run, int xmlId);

}  // namespace xsd
