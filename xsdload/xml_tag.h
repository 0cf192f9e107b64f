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
  std::uint8_t elemType = 0;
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

  int tagCount() const { return static_cast<int>(tags.size()) - 1; }
  // Appends an empty row and returns its xmlId.
  int appendTag() {
    tags.emplace_back();
    return tagCount();
  }
};

}  // namespace xsd
