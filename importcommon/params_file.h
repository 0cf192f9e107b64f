// The parameters file of the importers (both forms, chosen by RunState::form).
#pragma once

#include "run_state.h"

namespace common {

// 0 when read to its end; 3 when it cannot be opened (after its two messages).
int readParametersFile(RunState& rs, const char* path);
// One header line (or a "[" line): the section that follows (0 header,
// 1 [FILELIST], 2 [NAMESPACEPREFIX], 3 [FILELOCATION]).
int processParm(RunState& rs, char* line);
// 1 when the key is known.
int evaluateParm(RunState& rs, const char* key, const char* value);
// Adds one [FILELIST] file; its size, 0 when not added.
int addFileToList(RunState& rs, const char* path);

}  // namespace common
