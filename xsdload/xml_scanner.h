// The recursive scanner that turns a preprocessed schema text into rows of
// the XML Tags Table, linked into a tree, with their attributes read.
#pragma once

#include <cstdint>

namespace xsd {

struct XsdRun;

// Deepest nesting of tags scanned; deeper input is refused with an error so
// that the recursion cannot exhaust the stack.
inline constexpr int kMaxNestingDepth = 10000;

// After a scanner error at `p`: a line with the file and the line number
// it came from (xml.scanText, xml.scanPath); nothing when `p` is elsewhere.
void printScanPosition(XsdRun& run, const char* p);

// Scans a zero-terminated text, appending one row per start tag; its
// top-level tags become children of `parent` (0 for the main file). Errors
// print their message and set errSw. The text is changed where annotations
// are skipped and must not be scanned again.
void parseXMLfile(XsdRun& run, char* text, int parent);

// One nesting level, from a start tag; returns the position after the end
// tag that closes the level (the end of the text at the top level).
// `parentName` is the NameTable offset of the parent's tag name; `depth` is
// 1 at the top level.
char* processLevel(XsdRun& run, char* p, int parent, int parentName, bool topLevel, int depth = 1);
// One start tag at "<": a new row (or an annotation skipped); returns the
// position of the "/" or ">" ending the start tag, or the end of the text.
char* processItem(XsdRun& run, char* p, int parent);
// Skips an XML declaration at "<?xml"; returns the position after it.
char* processQuest(XsdRun& run, char* p);
// From an annotation, appInfo or documentation tag name: the position of a
// "/" written just before the ">" of the element's end, or where the scan
// stopped.
char* findDocEnd(XsdRun& run, char* p);

}  // namespace xsd
