// The tables of one dtdload run: elements and attributes of the declarations,
// parameter entities, and the counters of declarations met.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "source_text.h"

namespace dtd {

// Hash of a name for the maps below; transparent, so that a lookup by a
// name in the text needs no std::string of its own.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

constexpr std::uint8_t kLeaf = 0x01;       // content "EMPTY", "ANY" or "#PCDATA"
constexpr std::uint8_t kMandatory = 0x02;  // occurrence bits (kept for the report)
constexpr std::uint8_t kRepeat = 0x04;
constexpr std::uint8_t kReused = 0x01;     // identifiers taken over, not created

// One ELEMENT declaration. Names point into the resolved text, which lives
// until the end of the run.
struct DtdElement {
  int kelId = 0;
  int typeOrLengthId = 0;  // type of a complex element, length of a simple one
  char* name = nullptr;
  char* contentModel = nullptr;
  std::uint8_t flags = 0;
  std::uint8_t reused = 0;
  char groupMark = 0;         // "?", "*" or "+" behind the outermost ")", else 0
  bool ignoredForName = false;  // left out of the repository for its name
  bool onPath = false;          // its children are being walked
  bool hasId = false;           // kelId is set (built or reused): 0 is an identifier too
  // RECURSIVE: the identifier drawn for it when it was met below itself,
  // before its own row could be written; none when it never was (0 is an
  // identifier like any other).
  std::optional<int> reservedId;
};

// One attribute definition of an ATTLIST declaration.
struct DtdAttribute {
  int kelId = 0;
  int lengthId = 0;
  char* elementName = nullptr;
  char* attributeName = nullptr;
  std::uint8_t typeBits = 0;
  std::uint8_t reused = 0;
};

constexpr std::uint8_t kAttrFixed = 0x01;
constexpr std::uint8_t kAttrRequired = 0x02;
constexpr std::uint8_t kAttrImplied = 0x04;
constexpr std::uint8_t kAttrCdata = 0x08;
constexpr std::uint8_t kAttrTokenized = 0x20;
constexpr std::uint8_t kAttrNotation = 0x40;

struct DtdTables {
  std::vector<DtdElement> elements;      // numbered from 0 in declaration order
  std::vector<DtdAttribute> attributes;  // last row is size() - 1
  // First element row per name (under the CHANGEBADNAMES transform when on).
  NameMap<int> elementIndex;
  // Attribute rows per element name, in table order.
  NameMap<std::vector<int>> attributesOf;
  // Rows that already carry repository identifiers, by name.
  NameMap<int> builtElements;
  NameMap<int> builtAttributes;
  // Unclosed declarations, each cut at the next one's "<" (rows point into them).
  std::deque<std::string> cutDeclarations;

  int elementDecls = 0;
  int entityDecls = 0;
  int attlistDecls = 0;
};

constexpr std::uint8_t kOwnsValue = 0x01;

// One parameter entity. A value read from a file is owned by the table
// (kOwnsValue); names and literal values live in the EntityPool.
struct EntityEntry {
  const char* name = nullptr;
  const char* value = nullptr;
  std::uint8_t flags = 0;
  bool resolving = false;  // its file is being resolved right now
  bool expanding = false;  // its value is being expanded right now
};

// Stores names and literal values; returned pointers stay valid for the run.
class EntityPool {
 public:
  const char* add(std::string_view text) { return texts_.emplace_back(text).c_str(); }

 private:
  std::deque<std::string> texts_;
};

// An entity file being resolved: the path it was opened by, and the file
// itself (the canonical path), by which a file including itself is known.
struct OpenEntityFile {
  std::string path;
  std::string identity;
};

// Where one DTD file of the list starts in the loaded text.
struct MainTextFile {
  std::size_t start = 0;
  std::string path;
};

struct EntityTable {
  std::vector<EntityEntry> rows;
  NameMap<int> index;  // first row per name: the first declaration binds
  EntityPool pool;
  std::deque<common::SourceText> ownedValues;
  int expandDepth = 0;                 // entities being expanded, one inside the other
  std::vector<OpenEntityFile> openFiles;  // entity files being resolved, the innermost last
  // The loaded text while it is resolved, and its files: a PUBLIC entity's
  // system identifier is a path relative to the folder of the declaring file.
  const char* mainText = nullptr;
  std::size_t mainLength = 0;
  std::vector<MainTextFile> mainFiles;
  long long totalSysEntityLength = 0;
  long long expansions = 0;
  bool limitReported = false;
  // PUBLIC entities declared but not read because READPUBLIC is off; a
  // reference to one is hinted at once.
  std::unordered_set<std::string> unreadPublic;
  // Limits of the expansion (see entities.h); tests lower them.
  std::size_t maxResolvedLength = 64u * 1024u * 1024u;
  long long maxExpansions = 500'000;
  int maxExpandDepth = 1000;
};

}  // namespace dtd
