// Loading and preprocessing of input files, and the comment-aware tag helpers.
#pragma once

#include <cstddef>
#include <vector>

#include "run_state.h"

namespace common {

// Zero bytes after every loaded text; the DTD importer's combined buffer has more.
constexpr std::size_t kTailZeroBytes = 32;
constexpr std::size_t kDtdTailZeroBytes = 512;

enum class LoadStatus {
  Ok,
  CannotOpen,  // "Unable to open input file %s" printed; the run ends with status 1
};

// xsdload: loads and preprocesses every file of rs.files into its own text.
// `mainText` receives the text of the last file processed, or null when a
// buffer could not be allocated (errSw set).
LoadStatus loadSchemaFiles(RunState& rs, char** mainText);
// dtdload: loads every file into one buffer (sum of sizes + 512 zero bytes).
// `text` receives its start, or null when it could not be allocated.
// `starts`, when given, receives the offset of each file in the buffer.
LoadStatus loadDtdFiles(RunState& rs, SourceText& buffer, char** text, std::vector<std::size_t>* starts = nullptr);
// Reads at most node.size bytes of the file at `into` and prints the
// "bytes read" line; `*read` receives the count. CannotOpen after its message.
// After a file could not be opened: for a relative path, the folder it was
// looked for in (the working folder), so the user sees where it was sought.
void printRelativePathFolder(RunState& rs, const char* path);
LoadStatus readFileIntoBuffer(RunState& rs, const FileListNode& node, char* into, std::size_t* read);

// Cuts out "<!-- -->" comments in place; an unclosed one cuts the text where
// it begins and sets errSw. Does nothing (but cut) once errSw is set.
void removeComments(RunState& rs, char* text);
// The same, moving `lineStarts` along (SourceText::lineStarts).
void removeComments(RunState& rs, char* text, std::vector<std::size_t>* lineStarts);
// The reference window, the folding of control characters and the trace
// lines follow rs.rules.
void replaceParams(RunState& rs, char* text);
void replaceParams(RunState& rs, char* text, std::vector<std::size_t>* lineStarts);
// These stop at the text's end (its first 0 byte) and never read past it.
char* findCommentEnd(char* p);
char* skipToTag(char* p);
char* skipToTagEnd(char* p);
const char* findCommentEnd(const char* p);
const char* skipToTag(const char* p);
const char* skipToTagEnd(const char* p);

}  // namespace common
