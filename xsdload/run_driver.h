// The xsdload run: command line, parameters file, connection, scan, model,
// repository rows, end of the transaction and summary, in that order.
#pragma once

#include "frame/import_frame.h"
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

// The frame ends runs with these values.
static_assert(static_cast<int>(ExitStatus::Usage) == static_cast<int>(common::FrameStatus::Usage));
static_assert(static_cast<int>(ExitStatus::ParamsFileNotOpened) ==
              static_cast<int>(common::FrameStatus::ParamsFileNotOpened));
static_assert(static_cast<int>(ExitStatus::ParamsFileErrors) == static_cast<int>(common::FrameStatus::ParamsFileErrors));
static_assert(static_cast<int>(ExitStatus::NoSchemaFile) == static_cast<int>(common::FrameStatus::NoSourceFile));
static_assert(static_cast<int>(ExitStatus::RolledBack) == static_cast<int>(common::FrameStatus::RolledBack));

// Appends the synthetic message type around root element `rootId` to the
// XML Tags Table and returns the xmlId of its complexType row.
int buildMessageType(XsdRun& run, int rootId);

// The whole run; returns the exit status (see ExitStatus).
int runXsdload(XsdRun& run, int argc, char** argv);

}  // namespace xsd
