// The dtdload run: command line, parameters file, repository context,
// DTD passes, build, commit or rollback, totals.
#pragma once

#include "dtd_run.h"
#include "frame/import_frame.h"

namespace dtd {

// Exit statuses of a run. A failed connection returns connectToKEL's result
// and an unreadable message set getKELInfo's non-zero result instead.
enum class ExitStatus : int {
  Ok = 0,                 // committed, or a report-only run without errors; also --help, --version
  Usage = 1,              // usage shown; also a DTD file that cannot be opened
  RootNotFound = -1,      // ROOTELEMENT names no ELEMENT declaration
  TablesNotMade = -2,     // the attributes or entities table could not be made
  DuplicateMessage = -10, // the message set holds the message already
  DtdUnreadable = 100,    // the DTD files could not be read into one text
  NoDtdFiles = 101,       // the parameters file names no readable DTD file
  ContextUnreadable = 102,  // getKELInfo returned 0 but set errSw
  DtdErrors = 110,        // the DTD had errors; nothing was built
  RolledBack = 120,       // errors during the build; the changes were rolled back
  ParametersErrors = 200, // the parameters file contained errors
  ParametersOpen = 201,   // the parameters file cannot be opened
};

// The frame ends runs with these values.
static_assert(static_cast<int>(ExitStatus::Usage) == static_cast<int>(common::FrameStatus::Usage));
static_assert(static_cast<int>(ExitStatus::ParametersOpen) == static_cast<int>(common::FrameStatus::ParamsFileNotOpened));
static_assert(static_cast<int>(ExitStatus::ParametersErrors) == static_cast<int>(common::FrameStatus::ParamsFileErrors));
static_assert(static_cast<int>(ExitStatus::NoDtdFiles) == static_cast<int>(common::FrameStatus::NoSourceFile));
static_assert(static_cast<int>(ExitStatus::RolledBack) == static_cast<int>(common::FrameStatus::RolledBack));

// Runs one import; returns the process exit status.
int runDtdload(DtdRun& run, int argc, const char* const* argv);

}  // namespace dtd
