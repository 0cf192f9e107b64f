// ELEMENT, ATTLIST and NOTATION declarations, processing instructions, and
// the Elements and Attributes Table reports.
#include "declarations.h"

#include <cstring>

#include "declaration_end.h"
#include "entities.h"
#include "source_loader.h"
#include "text_utils.h"

namespace dtd {

using common::isBlankClass;
using common::skipBlanks;
using common::skipToBlank;
using common::startsWith;

// The ELEMENT, ATTLIST and NOTATION handlers return a place to go on from: behind the declaration,
// at the "<" of the next one, or at the text's end, which stops the loop. Zeros are written into
// the text and table rows point into it, so the buffer must outlive the tables and keep its
// address.
void scanDeclarations(DtdRun& run, char* p) {
  p = common::skipToTag(p);
  while (*p != '\0') {
    if (startsWith(p, "<!ELEMENT")) {
      p = parseElementDecl(run, p + 9);
    } else if (startsWith(p, "<?")) {
      p = skipProcessingInstruction(p + 2);
    } else if (startsWith(p, "<!ATTLIST")) {
      p = parseAttlistDecl(run, p + 9);
    } else if (startsWith(p, "<!ENTITY")) {
      p = parseEntityDecl(run, p);
    } else if (startsWith(p, "<!NOTATION")) {
      p = skipNotationDecl(run, p + 10);
    } else {
      p = common::skipToTagEnd(p + 1);
    }
    p = common::skipToTag(p);
  }
}

bool hasBadNameChars(const char* name) { return std::strpbrk(name, ".:") != nullptr; }

void transformBadName(char* name) {
  for (; *name != '\0'; ++name) {
    if (*name == '.' || *name == ':') *name = '_';
  }
}

// Rows are indexed and looked up through the same key, so with changeBadNames a content model
// naming "a:b" finds its row even though the row's own name is not transformed until
// ProcessChildren reaches it.
std::string elementKey(const DtdRun& run, const char* name) {
  std::string key(name);
  if (run.rs.parms.changeBadNames) transformBadName(key.data());
  return key;
}

int findDtdElement(const DtdRun& run, const char* name) {
  auto it = run.tables.elementIndex.find(elementKey(run, name));
  return it == run.tables.elementIndex.end() ? -1 : it->second;
}

// Expects p just behind the opening "(", hence depth 1. For "a,(b|c))*" the inner pair takes depth
// to 2 and back to 1, and the last ")" is returned. Without a match the result is the terminating
// zero, so test the character before looking behind it.
char* findGroupEnd(DtdRun& run, char* p) {
  int depth = 1;
  for (; *p != '\0'; ++p) {
    if (*p == ')') {
      if (depth == 1) return p;
      --depth;
    } else if (*p == '(') {
      ++depth;
    }
  }
  // Also a model whose own ")" is missing: it is no less unbalanced.
  run.rs.con.print("***** Error - unbalanced parentheses found in ELEMENT\n");
  printDtdPosition(run, p);
  run.rs.setError();
  return p;
}

namespace {

// A copy of an unclosed declaration, up to the next one: its rows point into
// it, as the next declaration's "<" cannot be overwritten in the text.
char* cutDeclaration(DtdRun& run, const char* from, const char* to) {
  return run.tables.cutDeclarations.emplace_back(from, to).data();
}

// Fills the next row of the Elements Table from a zero-terminated declaration.
void readElementDecl(DtdRun& run, char* p) {
  char* name = skipBlanks(p);
  if (*name == '\0') return;

  char* nameEnd = name + 1;  // the first character is taken whatever it is
  while (*nameEnd != '\0' && !isBlankClass(*nameEnd) && *nameEnd != '(') ++nameEnd;
  char* model = skipBlanks(nameEnd);
  // Both ends are found before either zero is written: in "a(b)" the name ends at the "(" itself,
  // and cutting there first would hide the group.
  char* modelEnd;
  char mark = 0;
  if (*model == '(') {
    ++model;
    modelEnd = findGroupEnd(run, model);
    if (*modelEnd == ')' && std::strchr("?*+", modelEnd[1]) != nullptr && modelEnd[1] != '\0') mark = modelEnd[1];
  } else {
    modelEnd = skipToBlank(model);
  }
  *modelEnd = '\0';
  *nameEnd = '\0';

  DtdElement row;
  row.name = name;
  row.contentModel = model;
  row.groupMark = mark;
  // Only a model of a single item can be a keyword: "( #PCDATA )" makes a leaf, while
  // "(#PCDATA|b)*" has a bar and stays a model with children.
  if (std::strpbrk(model, ",|") == nullptr) {
    // Blanks may stand on both sides of a keyword in parentheses: "( #PCDATA )".
    model = skipBlanks(model);
    row.contentModel = model;
    char* tail = model + std::strlen(model);
    while (tail > model && isBlankClass(tail[-1])) *--tail = '\0';
    if (std::strcmp(model, "EMPTY") == 0 || std::strcmp(model, "ANY") == 0 || std::strcmp(model, "#PCDATA") == 0) {
      row.flags |= kLeaf;
    }
  }
  DtdTables& t = run.tables;
  t.elements.push_back(row);
  // emplace leaves an existing key alone, so of two declarations sharing a key, such as "a.b" and
  // "a:b" under changeBadNames, lookups return the first row.
  t.elementIndex.emplace(elementKey(run, name), static_cast<int>(t.elements.size()) - 1);
}

// The attribute definitions of a zero-terminated ATTLIST declaration.
void readAttlistDecl(DtdRun& run, char* p) {
  char* element = skipBlanks(p);
  char* elementEnd = skipToBlank(element);
  // A name that runs up to the end has no definitions after it. With a blank behind the name, as
  // in "<!ATTLIST a >", the loop below finds nothing to read and no error is set.
  if (*elementEnd == '\0') {
    run.rs.con.print("***** Error - Incomplete attribute definition found - %s\n", element);
    printDtdPosition(run, element);
    run.rs.setError();
    return;
  }
  *elementEnd = '\0';
  // Compared with the element rows under the same transform.
  if (run.rs.parms.changeBadNames) transformBadName(element);
  char* q = skipBlanks(elementEnd + 1);
  while (*q != '\0') q = parseAttributeDef(run, element, q);
}

}  // namespace

char* parseElementDecl(DtdRun& run, char* p) {
  ++run.tables.elementDecls;
  const DeclarationEnd found = findDeclarationEnd(p);
  if (found.unclosed) {
    run.rs.con.print("***** Error - Missing > for element definition %s\n", declarationName(p, true).c_str());
    printDtdPosition(run, p);
    run.rs.setError();
    readElementDecl(run, cutDeclaration(run, p, found.end));
    return found.end;
  }
  if (*found.end == '\0') {
    run.rs.con.print("***** error trying to locate ending element for %s\n", p);
    printDtdPosition(run, p);
    return found.end;
  }
  *found.end = '\0';
  readElementDecl(run, p);
  return found.end + 1;
}

char* parseAttlistDecl(DtdRun& run, char* p) {
  ++run.tables.attlistDecls;
  const DeclarationEnd found = findDeclarationEnd(p);
  if (found.unclosed) {
    run.rs.con.print("***** Error - Missing > for attribute definition %s\n", declarationName(p, false).c_str());
    printDtdPosition(run, p);
    run.rs.setError();
    readAttlistDecl(run, cutDeclaration(run, p, found.end));
    return found.end;
  }
  if (*found.end == '\0') {
    run.rs.con.print("***** Error - Missing > for attribute definition %s\n", p);
    printDtdPosition(run, p);
    run.rs.setError();
    return found.end;
  }
  *found.end = '\0';
  readAttlistDecl(run, p);
  return skipBlanks(found.end + 1);
}

// Adds to typeBits instead of replacing it, so "CDATA #REQUIRED" collects both bits over two
// calls. The match is exact, including case, and a result of 0 leaves typeBits unchanged.
int classifyAttributeKeyword(const char* word, std::uint8_t& typeBits) {
  struct Keyword {
    const char* text;
    std::uint8_t bit;
  };
  static constexpr Keyword kKeywords[] = {
      {"NOTATION", kAttrNotation}, {"ID", kAttrTokenized},       {"IDREF", kAttrTokenized},
      {"IDREFS", kAttrTokenized},  {"ENTITY", kAttrTokenized},   {"ENTITIES", kAttrTokenized},
      {"NMTOKEN", kAttrTokenized}, {"NMTOKENS", kAttrTokenized}, {"CDATA", kAttrCdata},
      {"#REQUIRED", kAttrRequired}, {"#IMPLIED", kAttrImplied},  {"#FIXED", kAttrFixed},
  };
  for (const Keyword& k : kKeywords) {
    if (std::strcmp(word, k.text) == 0) {
      typeBits |= k.bit;
      return 1;
    }
  }
  return 0;
}

// Reads one definition and returns where the next begins, or the end. In size (s|m) "s" color
// CDATA #IMPLIED the group and the literal are skipped, then "color" is no keyword and so ends the
// definition of size.
char* parseAttributeDef(DtdRun& run, char* elementName, char* p) {
  auto& con = run.rs.con;
  const auto& parms = run.rs.parms;
  std::uint8_t typeBits = 0;
  char* name = p;
  char* nameEnd = skipToBlank(p);
  if (*nameEnd == '\0' || *skipBlanks(nameEnd) == '\0') {
    char* declEnd = nameEnd + std::strlen(nameEnd);
    *nameEnd = '\0';
    con.print("Attribute name %s found for element %s without type clause\n", name, elementName);
    run.rs.setError();
    return declEnd;
  }
  *nameEnd = '\0';
  char* q = skipBlanks(nameEnd + 1);
  while (*q != '\0') {
    // Skipped whole, so a default value such as "CDATA" sets no type bit. Without the closing
    // character the rest of the declaration is skipped.
    if (*q == '(' || *q == '"' || *q == '\'') {
      const char close = *q == '(' ? ')' : *q;
      char* c = std::strchr(q + 1, close);
      q = skipBlanks(c == nullptr ? q + std::strlen(q) : c + 1);
      continue;
    }
    char* wordEnd = skipToBlank(q);
    // Copied, not cut in place: if this is the next definition's name, the next call still needs
    // the blank behind it to see that a type follows.
    const std::string word(q, wordEnd);
    if (classifyAttributeKeyword(word.c_str(), typeBits) == 0) break;  // the next definition's name
    q = skipBlanks(wordEnd);
  }

  // Tested only after the scan, since #FIXED stands behind the type and q must reach the next
  // definition even when this one is dropped.
  if ((typeBits & kAttrFixed) != 0 && parms.ignoreFixAttrs) {
    con.print("Attribute %s ignored due to IgnoreFixedAttrs switch set to 1\n", name);
    return q;
  }
  // The order matters: with both switches on, the name is changed first and then has nothing left
  // to be ignored for.
  if (parms.changeBadNames && hasBadNameChars(name)) transformBadName(name);
  if (parms.ignoreBadNames && hasBadNameChars(name)) {
    con.print("Attribute %s ignored due to colon or period in name and IgnoreBadNames switch set to 1\n", name);
    return q;
  }
  addAttribute(run, elementName, name, typeBits);
  return q;
}

void addAttribute(DtdRun& run, char* elementName, char* attributeName, std::uint8_t typeBits) {
  DtdTables& t = run.tables;
  DtdAttribute row;
  row.elementName = elementName;
  row.attributeName = attributeName;
  row.typeBits = typeBits;
  t.attributes.push_back(row);
  // Row indexes are appended in growing order, which the binary search in findNextAttr relies on.
  // The name alone links the row to its element, so an ATTLIST may come before its ELEMENT.
  t.attributesOf[elementName].push_back(static_cast<int>(t.attributes.size()) - 1);
}

char* skipNotationDecl(DtdRun& run, char* p) {
  const DeclarationEnd found = findDeclarationEnd(p);
  if (found.unclosed) {
    run.rs.con.print("***** Error - Missing > for notation definition %s\n", declarationName(p, false).c_str());
    printDtdPosition(run, p);
    run.rs.setError();
    return found.end;
  }
  char* next = found.end;
  // At the text's end there is no ">" to step over, and found.end + 1 would lie behind the
  // terminating zero.
  if (*found.end != '\0') {
    *found.end = '\0';
    next = found.end + 1;
  }
  run.rs.con.print("***** NOTATION entry ignored - %s\n", p);
  return next;
}

char* skipProcessingInstruction(char* p) {
  char* gt = std::strchr(p, '>');
  return gt == nullptr ? p + std::strlen(p) : skipBlanks(gt + 1);
}

void reportDtdTables(DtdRun& run) {
  auto& con = run.rs.con;
  const DtdTables& t = run.tables;
  con.print("\nElements Table\n");
  for (std::size_t i = 0; i < t.elements.size(); ++i) {
    const DtdElement& e = t.elements[i];
    // The first column is the row's index, the number ProcessChildren traces as "var"; row 7
    // prints as 0007.
    con.print("%4.4d %6.6d %6.6d 0x%2.2x %s\n", static_cast<int>(i), e.kelId, e.typeOrLengthId,
              static_cast<unsigned>(e.flags), e.name);
  }
  con.print("\nAttributes Table\n");
  for (std::size_t i = 0; i < t.attributes.size(); ++i) {
    const DtdAttribute& a = t.attributes[i];
    con.print("%4.4d %6.6d %6.6d 0x%2.2x 0x%2.2x %s %s\n", static_cast<int>(i), a.kelId, a.lengthId,
              static_cast<unsigned>(a.typeBits), static_cast<unsigned>(a.reused), a.elementName, a.attributeName);
  }
}

}  // namespace dtd
