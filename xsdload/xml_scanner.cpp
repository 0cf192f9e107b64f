// The recursive tag scanner: start tags become linked XML Tags Table rows,
// annotations are skipped whole, end tags are checked against their start.
#include "xml_scanner.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "name_table.h"
#include "source_loader.h"
#include "text_utils.h"
#include "vocabulary.h"
#include "xsd_run.h"

namespace xsd {
namespace {

constexpr std::size_t kMaxTagNameChars = 1023;

bool tracing(const XsdRun& run) { return run.rs.parms.trace; }

// A start tag's name: word-class characters up to ">", "/" or "<".
std::string_view tagNameAt(const char* p) {
  const char* e = p;
  while (common::isWordClass(*e) && *e != '>' && *e != '/' && *e != '<' &&
         static_cast<std::size_t>(e - p) < kMaxTagNameChars) {
    ++e;
  }
  return {p, static_cast<std::size_t>(e - p)};
}

// An end tag's name from just after "</" and its blanks: up to ">", a blank
// or the end of the text.
std::string_view endTagNameAt(const char* p) {
  const char* e = p;
  while (*e != '\0' && *e != '>' && !common::isBlankClass(*e)) ++e;
  return {p, static_cast<std::size_t>(e - p)};
}

// Moves past the next ">", staying on the end of the text if there is none.
char* pastTagEnd(char* p) {
  p = common::skipToTagEnd(p);
  return *p == '>' ? p + 1 : p;
}

int len(std::string_view s) { return static_cast<int>(s.size()); }

void printMismatch(XsdRun& run, int parentName, std::string_view endName, int lastTag) {
  run.rs.con.print("*****Error - mismatched begin tag and end tag (%s,%.*s) for %s\n", run.rs.names.at(parentName),
                   len(endName), endName.data(), run.rs.names.at(lastTag));
  printScanPosition(run, endName.data());
  run.rs.setError();
}

void printMissingTermination(XsdRun& run, std::string_view endName) {
  run.rs.con.print("*****Error - missing termination character for %.*s\n", len(endName), endName.data());
  printScanPosition(run, endName.data());
  run.rs.setError();
}

// The end tag of an element without child tags, at "</". Returns the next
// tag after it, or the end of the text.
[[gnu::noinline]] char* closeChildlessElement(XsdRun& run, char* p, int parentName, int lastTag) {
  // The prefix is dropped within the end tag's name only, never beyond it.
  std::string_view raw = endTagNameAt(common::skipBlanks(p + 2));
  std::string_view name = afterFirstColon(raw);
  char* stop = const_cast<char*>(raw.data() + raw.size());
  if (*stop == '\0') {
    printMissingTermination(run, name);
    return stop;
  }
  if (name != run.rs.names.at(lastTag)) printMismatch(run, parentName, name, lastTag);
  ++stop;
  return *stop == '\0' ? stop : common::skipToTag(stop);
}

// The end tag that closes a level, at "</". Returns the next tag after it
// when it matches, the end of the text when the name runs into it; after a
// mismatch the position stays on the end tag, so that each enclosing level
// reports it against its own name too.
[[gnu::noinline]] char* closeLevel(XsdRun& run, char* p, int parentName, int lastTag) {
  std::string_view raw = endTagNameAt(common::skipBlanks(p + 2));
  char* stop = const_cast<char*>(raw.data() + raw.size());
  if (*stop == '\0') {
    printMissingTermination(run, raw);
    return stop;
  }
  std::string_view name = afterFirstColon(raw);
  if (name == run.rs.names.at(parentName)) return common::skipToTag(stop);
  printMismatch(run, parentName, name, lastTag);
  return p;
}

[[gnu::noinline]] void printTooDeep(XsdRun& run, const char* p) {
  run.rs.con.print("*****Error - XML tags nested more than %d levels deep at %.32s\n", kMaxNestingDepth, p);
  printScanPosition(run, p);
  run.rs.setError();
}

// Links a new row as the last child of its parent.
void linkAsLastChild(XmlTables& xml, int id, int parent) {
  assert(parent >= 0 && parent < id);
  XmlTag& row = xml.tagAt(id);
  XmlTag& par = xml.tagAt(parent);
  row.parent = parent;
  if (par.firstChild == 0) {
    par.firstChild = id;
  } else {
    xml.tagAt(par.lastChild).nextSibling = id;
    row.prevSibling = par.lastChild;
  }
  par.lastChild = id;
}

}  // namespace

void printScanPosition(XsdRun& run, const char* p) {
  const common::SourceText* text = run.xml.scanText;
  const int line = text == nullptr ? 0 : text->lineOf(p);
  if (line > 0) run.rs.con.print("***** in file %s line %d\n", run.xml.scanPath.c_str(), line);
}

void parseXMLfile(XsdRun& run, char* text, int parent) {
  assert(text != nullptr);
  if (tracing(run)) run.rs.con.print("==> parseXMLfile\n");
  char* p = common::skipToTag(text);
  if (*p == '\0') {
    run.rs.con.print("*****Error - no beginning bracket (\"<\") found in file\n");
    printScanPosition(run, p);
    run.rs.setError();
  } else {
    while (common::startsWith(p, "<?xml")) p = common::skipToTag(processQuest(run, p));
  }
  processLevel(run, p, parent, 0, true);
  if (tracing(run)) run.rs.con.print("<== parseXMLfile, errSw=%d\n", run.rs.errSw);
}

char* processQuest(XsdRun& run, char* p) {
  if (tracing(run)) run.rs.con.print("==> processQuest: ptr=0x%8.8x\n", common::addr32(p));
  // The caller has matched "<?xml", so the five characters are there.
  char* q = common::skipToTagEnd(p + 5);
  if (*q == '>') q = common::skipBlanks(q + 1);
  if (tracing(run)) run.rs.con.print("<== processQuest: ptr=0x%8.8x\n", common::addr32(q));
  return q;
}

char* processLevel(XsdRun& run, char* p, int parent, int parentName, bool topLevel, int depth) {
  if (depth > kMaxNestingDepth) {
    printTooDeep(run, p);
    return p;
  }
  common::RunState& rs = run.rs;
  if (tracing(run)) {
    rs.con.print("==> processLevel: topLevel=%d parent=%d %s ptr=0x%8.8x %.32s\n", topLevel ? 1 : 0, parent,
                 rs.names.at(parentName), common::addr32(p), p);
  }

  int lastTag = 0;  // tagName of the row created last, as of this level's latest start tag
  // p[1] may be read whenever p[0] is not the end: the terminating zero follows.
  while (*p != '\0' && p[1] != '/' && rs.errSw == 0) {
    const int rowsBefore = run.xml.tagCount();
    char* q = processItem(run, p, parent);
    const int current = run.xml.tagCount();
    lastTag = run.xml.tags.back().tagName;

    if (*q == '/') {
      p = common::skipToTag(pastTagEnd(q));
      continue;
    }
    p = common::skipToTag(pastTagEnd(q));
    if (*p == '\0') {
      // An element left open at the end of the text gets its own level, which
      // reports the end of file against the element's name; an annotation
      // left open does not, and the enclosing level reports it.
      if (current > rowsBefore) p = processLevel(run, p, current, lastTag, false, depth + 1);
      break;
    }
    if (p[1] != '/') {
      p = processLevel(run, p, current, lastTag, false, depth + 1);
      continue;
    }
    p = closeChildlessElement(run, p, parentName, lastTag);
    if (*p == '\0') break;
  }

  if (*p == '\0') {
    if (!topLevel) {
      rs.con.print("*****Error - End of file found before end of element %s\n", rs.names.at(parentName));
      printScanPosition(run, p);
      rs.setError();
    }
  } else if (p[1] == '/') {
    p = closeLevel(run, p, parentName, lastTag);
  }

  if (tracing(run)) {
    rs.con.print("<== processLevel: topLevel=%d parent=%d %s ptr=0x%8.8x %.32s\n", topLevel ? 1 : 0, parent,
                 rs.names.at(parentName), common::addr32(p), p);
  }
  return p;
}

char* processItem(XsdRun& run, char* p, int parent) {
  common::RunState& rs = run.rs;
  if (tracing(run)) rs.con.print("==>  processItem parent=%d ptr=0x%8.8x %.32s\n", parent, common::addr32(p), p);

  char* nameStart = common::skipBlanks(p + 1);
  std::string_view name = tagNameAt(nameStart);
  std::string_view prefix;
  std::string_view local = name;
  const bool hasPrefix = name.find(':') != std::string_view::npos;
  if (hasPrefix) {
    prefix = name.substr(0, name.find(':'));
    local = name.substr(name.find(':') + 1);
  }
  const TagKind type = tagTypeOf(run, name);

  char* result;
  if (type == TagKind::Annotation || type == TagKind::AppInfo || type == TagKind::Documentation) {
    result = findDocEnd(run, nameStart);
  } else {
    const int id = run.xml.appendTag();
    XmlTag& row = run.xml.tagAt(id);
    row.elemType = type;
    row.tagName = common::insertName(run.rs, local);
    if (hasPrefix) row.tagPrefix = common::insertName(run.rs, prefix);
    row.minOccurs = 1;
    row.maxOccurs = 1;
    if (type == TagKind::None) {
      rs.con.print("*****Error - Unrecognized XML tag name found in schema - %.64s\n", nameStart);
      printScanPosition(run, nameStart);
      rs.setError();
    }
    linkAsLastChild(run.xml, id, parent);

    // Prefixed attributes wait for the whole tag: a prefix may be declared
    // after the attribute that uses it.
    std::vector<PendingAttribute> prefixed;
    result = common::skipBlanks(nameStart + name.size());
    while (*result != '\0' && *result != '/' && *result != '>' && rs.errSw == 0) {
      result = common::skipBlanks(parseAttribute(run, result, &prefixed));
    }
    for (const PendingAttribute& a : prefixed) {
      if (rs.errSw != 0) break;
      processAttribute(run, a.name, a.value);
    }
  }

  if (tracing(run)) {
    rs.con.print("<==  processItem %.*s parent=%d ptr=0x%8.8x %.32s\n", len(local), local.data(), parent,
                 common::addr32(result), result);
  }
  return result;
}

char* findDocEnd(XsdRun& run, char* p) {
  if (tracing(run)) run.rs.con.print("==>  findDocEnd ptr=0x%8.8x %.32s\n", common::addr32(p), p);

  char* q = p;
  while (*q != '\0' && *q != '>' && !(q[0] == '/' && q[1] == '>') && static_cast<unsigned char>(*q) <= 127) ++q;

  if (*q == '>') {
    // The end tag is matched on the name as written, prefix included.
    std::string_view name = tagNameAt(p);
    while (*q != '\0' && !(*q == '/' && common::startsWith(q + 1, name))) {
      q = common::skipToTag(q);
      if (*q == '<') q = common::skipBlanks(q + 1);
    }
  }

  if (*q == '/') {
    // Turn the character before the closing ">" into "/", so that the
    // caller passes over the whole annotation as over an empty element.
    q = common::skipToTagEnd(q) - 1;
    *q = '/';
  }

  if (tracing(run)) run.rs.con.print("<==  findDocEnd returned ptr=0x%8.8x %.32s\n", common::addr32(q), q);
  return q;
}

}  // namespace xsd
