// The xsdload run: command line, parameters file, connection, scan, model,
// repository rows, end of the transaction and summary, in that order.
#pragma once

#include <ctime>
#include <string>

#include "xsd_run.h"

namespace xsd {

// Exit statuses of xsdload. Connect and getKELInfo failures return those
// routines' own non-zero codes as they are.
enum class ExitStatus : int {
  // Committed, or report-only run without errors; also --help, --version.
  Completed = 0,
  // Usage text shown, or an input file could not be opened when loading.
  Usage = 1,
  // The parameters file could not be opened.
  ParamsFileNotOpened = 201,
  // The parameters file (or a command-line user or password) had errors.
  ParamsFileErrors = 200,
  // The parameters file names no schema file.
  NoSchemaFile = 101,
  // getKELInfo returned 0 but reported an error (e.g. unknown message set).
  MessageSetUnreadable = 102,
  // The message name exists already in the message set (or the check failed).
  DuplicateMessage = -10,
  // The main schema file could not be read.
  MainSchemaUnreadable = 100,
  // The first tag of the main schema file is not a schema tag.
  NotASchema = 113,
  // Errors while scanning the schema files, includes and imports.
  ScanErrors = 110,
  // The root element was not found.
  RootNotFound = -1,
  // Errors while building the message model.
  ModelErrors = 111,
  // Errors while writing the repository: the transaction was rolled back.
  RolledBack = 120,
};

// The positional command-line values and the switches seen.
struct CommandLine {
  std::string paramsPath;
  std::string user;
  std::string password;
};

// Applies the switches to rs.parms and collects the positional values
// (each cut to 511 characters). True when the usage text is called for.
bool readCommandLine(common::RunState& rs, int argc, char** argv, CommandLine& cl);

// "%Y-%m-%d-%H.%M.%S" of the given local time.
std::string formatRunTimestamp(std::time_t when);

// Appends the synthetic message type around root element `rootId` to the
// XML Tags Table and returns the xmlId of its complexType row.
int buildMessageType(XsdRun& run, int rootId);

// The whole run; returns the exit status (see ExitStatus).
int runXsdload(XsdRun& run, int argc, char** argv);

}  // namespace xsd
