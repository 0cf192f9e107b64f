// Turns the content models reachable from the root element into the rows
// of one new message.
#pragma once

#include "content_items.h"
#include "dtd_run.h"

namespace dtd {

constexpr int kMaxDepth = 50;
// With RECURSIVE the walk is bounded by the DTD's own elements; this only
// keeps a chain of distinct nested elements from exhausting the stack.
constexpr int kMaxRecursiveDepth = 2000;

void buildMessage(DtdRun& run, int root);
void ProcessChildren(DtdRun& run, int e);
int findNextAttr(DtdRun& run, const char* elementName, int lastItem);
int findFirstAttr(DtdRun& run, const char* elementName);
void reuseElement(DtdRun& run, int e, int firstAttr);
void reuseAttribute(DtdRun& run, int a);

}  // namespace dtd
