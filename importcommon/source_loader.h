// Loading and preprocessing of input files, and the comment-aware tag helpers.
#pragma once

#include "run_state.h"

namespace common {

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
LoadStatus loadDtdFiles(RunState& rs, SourceText& buffer, char** text);

void removeComments(RunState& rs, char* text);
// xsdload form: folds control characters, 16-character window, trace lines;
// dtdload form (rs.form == Dtd): copies control characters, 15-character window.
void replaceParams(RunState& rs, char* text);
char* findCommentEnd(char* p);
char* skipToTag(char* p);
char* skipToTagEnd(char* p);

}  // namespace common
