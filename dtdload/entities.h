// Parameter entities and conditional sections: the passes that turn the
// loaded DTD text into plain declarations.
#pragma once

#include <cstddef>
#include <string>

#include "dtd_run.h"

namespace dtd {

// Expansion is refused beyond EntityTable::maxResolvedLength bytes of
// resolved text (64 MB), so that entities which double their value at each
// level cannot exhaust memory, beyond EntityTable::maxExpansions references
// (references to empty entities produce no text but can still multiply
// without end), and beyond EntityTable::maxExpandDepth entities expanded one
// inside the other, which would exhaust the stack. A large modular DTD needs
// about 16,000 references and 0.6 MB, well inside all three.
// Longest entity name taken from a reference.
constexpr std::size_t kMaxEntityName = 1023;

// Replaces `text` by its resolved form when it holds a "%" or a DOCTYPE;
// otherwise leaves it unchanged. Conditional sections are settled on the way,
// in document order: an IGNORE section's content (up to its matching "]]>")
// declares and expands nothing. `maxLength` is shown in the trace only:
// the output grows as needed up to the limits above.
void resolveEntities(DtdRun& run, common::SourceText& text, std::size_t maxLength);
// Appends the entity's value (its references expanded) to `out`; the number
// of bytes appended. Unknown names and cycles set errSw.
int insertReplacement(DtdRun& run, const std::string& entityName, std::string& out);
// `p` at "<!ENTITY"; returns the position after the declaration's ">".
char* parseEntityDecl(DtdRun& run, char* p);
// `p` after "%" and its blanks, in a zero-terminated declaration; `folder`
// is that of the declaring file ("" for the working folder).
void processParsedEntity(DtdRun& run, char* p, const std::string& folder);
// A relative system identifier names a file as written, and when there is
// none, relative to `folder`.
void handleSystemEntity(DtdRun& run, char* name, char* p, const std::string& folder);
void handlePublicEntity(DtdRun& run, char* name, char* p, const std::string& folder);

struct IsolatedValue {
  char* value;  // zero-terminated identifier
  char* rest;   // what follows it
};
IsolatedValue isolateValue(DtdRun& run, char* p);

// Settles INCLUDE and IGNORE sections in place; the text keeps its length.
// Meets those left by resolveEntities: all of a text without "%", and those
// of literal entity values.
void processConditionalSections(DtdRun& run, char* text);
// false when the sections are nested too deeply (reported, errSw set).
bool blankConditionalSection(DtdRun& run, char* p, bool ignored);
void reportEntityTable(DtdRun& run);

}  // namespace dtd
