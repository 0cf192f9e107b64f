// The ELEMENT and ATTLIST declaration parser and the two table reports.
// Declarations are read in place: rows point into the resolved text.
#pragma once

#include <cstdint>
#include <string>

#include "dtd_run.h"

namespace dtd {

// The declaration scan over the resolved text, from `p` to its end.
void scanDeclarations(DtdRun& run, char* p);
// `p` after "<!ELEMENT"; fills the next row of the Elements Table.
char* parseElementDecl(DtdRun& run, char* p);
// The ")" closing the group opened before `p`, or the end of the text
// (an unbalanced content model is reported and sets errSw).
char* findGroupEnd(DtdRun& run, char* p);
// `p` after "<!ATTLIST"; the position after the declaration and its blanks.
char* parseAttlistDecl(DtdRun& run, char* p);
char* parseAttributeDef(DtdRun& run, char* elementName, char* p);
// 1 (and its bit added) when the word is a type or default keyword.
int classifyAttributeKeyword(const char* word, std::uint8_t& typeBits);
void addAttribute(DtdRun& run, char* elementName, char* attributeName, std::uint8_t typeBits);
char* skipNotationDecl(DtdRun& run, char* p);
char* skipProcessingInstruction(char* p);
// The first row of that name, or -1. With CHANGEBADNAMES on, names are
// compared after the "." and ":" transform.
int findDtdElement(const DtdRun& run, const char* name);
void reportDtdTables(DtdRun& run);
void transformBadName(char* name);
bool hasBadNameChars(const char* name);
// The name under which element rows are found.
std::string elementKey(const DtdRun& run, const char* name);

}  // namespace dtd
