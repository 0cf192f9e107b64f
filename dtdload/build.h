// Turns the content models reachable from the root element into the rows
// of one new message.
#pragma once

#include "content_items.h"
#include "dtd_run.h"

namespace dtd {

constexpr int kMaxDepth = 50;

void buildMessage(DtdRun& run, int root);
void ProcessChildren(DtdRun& run, int e);
int findNextAttr(DtdRun& run, const char* elementName, int lastItem);
int findFirstAttr(DtdRun& run, const char* elementName);
void reuseElement(DtdRun& run, int e, int firstAttr);
void reuseAttribute(DtdRun& run, int a);

}  // namespace dtd
