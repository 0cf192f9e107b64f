// The frame both importers run in: banner, command line, run timestamp,
// parameters file, credentials, connection, the attempts of the import with
// their retries, and the end of the run. What sets one importer apart is a
// field of its ImporterRules (the import frame part) or one of its ImportSteps.
#pragma once

#include <cstddef>
#include <string>

#include "repository.h"
#include "run_state.h"

namespace common {

// The statuses the frame itself ends a run with; each importer's status list
// holds the same values.
enum class FrameStatus : int {
  Completed = 0,             // also --help and --version
  Usage = 1,                 // usage text shown
  ParamsFileNotOpened = 201,
  ParamsFileErrors = 200,    // also a refused command-line user or password
  NoSourceFile = 101,
  RolledBack = 120,          // the transaction ended with errors
};

// The positional command-line values.
struct CommandLine {
  std::string paramsPath;
  std::string user;
  std::string password;
};

// How one attempt of the import ended.
struct ImportAttempt {
  int status = 0;
  bool transactionEnded = false;  // committed or rolled back, connection open
  bool releaseStorage = false;    // the run's tables are to be freed
};

// The importer's own work, called by the frame in the order of the run.
class ImportSteps {
 public:
  virtual ~ImportSteps() = default;
  // Makes the run's tables, before the timestamp; a non-zero status ends
  // the run.
  virtual int makeTables() { return 0; }
  // One import from the context read to the end of the transaction; the
  // connection stays open, so a conflict can be retried on it.
  virtual ImportAttempt importMessage() = 0;
  // Before a retry, after the run state went back to its state before the
  // first attempt: the importer's own tables back to theirs. A non-zero
  // status ends the run.
  virtual int startOver() = 0;
  // The rows counted, once the connection is closed.
  virtual void printSummary() = 0;
  virtual void releaseStorage() = 0;
};

// Applies the switches to rs.parms and collects the positional values (each
// cut to 511 characters). True when the usage text is called for.
bool readCommandLine(RunState& rs, int argc, const char* const* argv, CommandLine& cl);

// The whole run; returns the exit status.
int runImport(ImportSteps& steps, RunState& rs, repo::RepositoryContext& ctx, int argc, const char* const* argv);

}  // namespace common
