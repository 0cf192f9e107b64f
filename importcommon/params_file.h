// The parameters file of the importers (both forms, chosen by RunState::form).
#pragma once

#include <cstdio>
#include <string>

#include "run_state.h"

namespace common {

// 0 when read to its end; 3 when it cannot be opened (after its two messages):
// also when it is not a regular file (a folder, a FIFO, a device) or a read
// fails part way. Problems in its lines print their message; the errors
// among them set errSw.
int readParametersFile(RunState& rs, const char* path);
// The reading half of readParametersFile, over a file opened by the caller
// (which closes it); 3 after the two messages when a read fails.
int readParametersStream(RunState& rs, std::FILE* f);
// One header line (or a "[" line): the section that follows (0 header,
// 1 [FILELIST], 2 [NAMESPACEPREFIX], 3 [FILELOCATION]). Changes the line.
int processParm(RunState& rs, char* line);
// Applies one setting; `key` is upper case. 1 when the key is known.
int evaluateParm(RunState& rs, const char* key, const char* value);
// The value without its surrounding quotes (single ones too with the rules'
// singleQuotes), changed in place. A missing
// closing quote prints its message (the value masked when `secret`) and sets errSw.
char* stripQuotes(RunState& rs, char* value, bool secret = false);
// Adds one [FILELIST] file; its size, 0 when not added.
int addFileToList(RunState& rs, const char* path);
// Splits a [NAMESPACEPREFIX] or [FILELOCATION] line into its two values.
void splitPairLine(const char* line, std::string& first, std::string& second);

// Applies a user or password given on the command line over DB_USER/DB_PW.
// An empty value changes nothing. A value longer than 63 characters prints the
// setting's "too long" message (the password masked), sets errSw and returns false.
bool applyCommandLineCredential(RunState& rs, bool isPassword, const std::string& value);

}  // namespace common
