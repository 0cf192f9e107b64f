// Run state shared by both importers: the console, the error switch, the
// settings of the parameters file and the lists it builds. One per run.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "importer_rules.h"
#include "name_table.h"
#include "source_text.h"

namespace common {

struct RunParameters {
  // Text settings; empty until set.
  std::string kelDb;        // KEL_DB, at most 127
  std::string dbUser;       // DB_USER, at most 63
  std::string dbPassword;   // DB_PW, at most 63; never printed
  std::string tableSchema;  // SCHEMA, at most 63, stored with a trailing "."
  std::string messageSet;   // MESSAGESET, at most 127
  std::string messageName;  // MESSAGENAME, at most 127
  std::string rootElement;  // ROOTELEMENT, at most 255

  // Switches of both importers.
  bool insertAttrs = false;
  bool verbose = false;
  bool trace = false;
  bool reportOnly = false;
  // xsdload only.
  bool usePrefixes = false;
  bool insertXmlns = false;
  bool showSchema = false;
  bool occurs = false;   // OCCURS: member indicators follow the schema's occurrences
  bool lengths = false;  // LENGTHS: length rows hold the facets' maximum length
  // dtdload only.
  bool showDtdNames = false;
  bool ignoreFixAttrs = false;
  bool changeBadNames = false;
  bool ignoreBadNames = false;
  bool readPublic = false;  // READPUBLIC: read PUBLIC external entities
  bool recursive = false;   // RECURSIVE: an element may contain itself

  // Recorded, not used for capacities.
  int maxElement = 8192;
  int maxAttribute = 8192;
  int maxXmlElements = 2048;
  int maxEntities = 2048;
  // RETRY: how many times an import that failed on a transaction conflict
  // is rolled back and run again from the context read.
  int retries = 0;
};

// One file of [FILELIST], in file order.
struct FileListNode {
  int size = 0;      // length in bytes, measured when the line was read
  SourceText text;   // xsdload: the file's text once loaded
  std::string path;  // the line as read
};

// One [NAMESPACEPREFIX] entry (xsdload): NameTable offsets.
struct NamespacePrefix {
  int nameSpace = 0;
  int prefix = 0;
};

// One [FILELOCATION] entry (xsdload): NameTable offsets.
struct FileLocation {
  int location = 0;
  int path = 0;
  int flags = 0;  // 0x01 once used
};

struct RunState {
  RunState(console::Console& c, const ImporterRules& r) : con(c), rules(r) {}

  console::Console& con;
  // Where the importer differs from the other in the shared layers.
  ImporterRules rules;
  int errSw = 0;
  RunParameters parms;
  // The parameters file's lists, in file order; no entry means no file accepted.
  std::vector<FileListNode> files;
  long long totalFileSize = 0;  // sum of the accepted files' sizes
  std::vector<NamespacePrefix> namespacePrefixes;
  std::vector<FileLocation> fileLocations;
  NameTable names;

  // Test hook: counts down at each text buffer allocation of the loader;
  // the allocation that finds it at 0 fails. -1 never fails.
  int buffersUntilFailure = -1;

  void setError() { errSw = 1; }

  // Every field but the console and the rules back to `before`'s values, for
  // an import that runs again from the context read.
  void startOver(const RunState& before) {
    errSw = before.errSw;
    parms = before.parms;
    files = before.files;
    totalFileSize = before.totalFileSize;
    namespacePrefixes = before.namespacePrefixes;
    fileLocations = before.fileLocations;
    names = before.names;
    buffersUntilFailure = before.buffersUntilFailure;
  }
};

}  // namespace common
