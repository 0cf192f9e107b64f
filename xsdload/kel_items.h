// Writes the message model into the repository: types, elements, attribute
// elements, type members and member attributes, then the message row.
#pragma once

#include <string>

#include "xsd_run.h"

namespace xsd {

// The four passes over the model tables; stops at the first errSw test that
// finds an error. Duplicate members are warned about and skipped.
void createKELitems(XsdRun& run);
// 1 when the type-member key was seen before in this run; else 0, after
// recording it.
int findOrAddMemberKey(XsdRun& run, const std::string& key);
// The message row "<messageName>_MSG" over type `msgType`, then NEXT_ID and
// the parser type while errSw stays clear.
void buildKELdata(XsdRun& run, int msgType);

}  // namespace xsd
