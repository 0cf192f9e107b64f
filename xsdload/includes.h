// Includes and imports: the files named by include and import tags are read,
// scanned into the XML Tags Table and joined to the tree.
#pragma once

#include <string>

namespace xsd {

struct XsdRun;

// Visits every row of the XML Tags Table in order, rows added on the way
// included, and reads, preprocesses and scans the file of each include and
// import tag (after the [FILELOCATION] map; paths are relative to the working
// directory). Stops when errSw is set. A missing file only prints; a file
// already being included or imported further up the same chain is skipped
// with a warning; a text that cannot be allocated sets errSw. The main
// schema is taken to be the last file of the run's file list.
void processIncludes(XsdRun& run);
// Moves the declarations scanned under include tag `includeId` into its place
// among its siblings.
void insertIncludeEntries(XsdRun& run, int includeId);
// Puts the declarations scanned under redefine tag `redefineId` (its children
// after `lastRedefinition`, the last redefinition written in the tag; 0 when
// there is none) and the redefinitions in its place. Each redefined
// declaration keeps its content under a hidden name, to which the
// redefinition's references to itself lead; a redefinition of a name that
// `path` does not declare prints an error and sets errSw.
void insertRedefineEntries(XsdRun& run, int redefineId, int lastRedefinition, const std::string& path);
// Checks the imported file's top-level row `schemaId` (errSw when it is not a
// schema tag) and gives it the import tag's namespace when it has no target
// namespace.
void insertImportEntries(XsdRun& run, int schemaId, int importId);

}  // namespace xsd
