// Parameter entity resolution (declarations, references, SYSTEM files,
// comments, CDATA, the DOCTYPE wrapper) and conditional sections.
#include "entities.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "declaration_end.h"
#include "public_entity_file.h"
#include "source_loader.h"
#include "text_origin.h"
#include "text_utils.h"

namespace dtd {

using common::isBlankClass;
using common::skipBlanks;
using common::skipToBlank;
using common::startsWith;

namespace {

// Refuses further expansion once a limit was passed; reports it once.
bool overLimit(DtdRun& run, const std::string& name, std::size_t outSize, std::size_t adding) {
  EntityTable& et = run.entities;
  if (et.limitReported) return true;
  if (outSize + adding > et.maxResolvedLength) {
    run.rs.con.print("***** Error - resolved DTD text exceeds %zu bytes at entity %s - expansion stopped\n",
                     et.maxResolvedLength, name.c_str());
  } else if (et.expansions > et.maxExpansions) {
    run.rs.con.print("***** Error - more than %lld entity references expanded at entity %s - expansion stopped\n",
                     et.maxExpansions, name.c_str());
  } else {
    return false;
  }
  et.limitReported = true;
  run.rs.setError();
  return true;
}

int appendEntityRow(DtdRun& run, char* name, const char* value, std::uint8_t flags) {
  EntityTable& et = run.entities;
  EntityEntry row;
  row.name = et.pool.add(name);
  row.value = value;
  row.flags = flags;
  et.rows.push_back(row);
  const int key = static_cast<int>(et.rows.size()) - 1;
  et.index.emplace(row.name, key);  // keeps an earlier row of the same name
  return key;
}

// Past the "]]>" that matches an ignored section's "<![...[" (whose content
// starts at `p`), counting the sections nested in it; the end of the text
// when there is none. Nothing inside is looked at otherwise.
char* skipIgnoredSection(char* p) {
  long open = 1;
  while (*p != '\0') {
    if (startsWith(p, "<![")) {
      ++open;
      p += 3;
    } else if (startsWith(p, "]]>")) {
      p += 3;
      if (--open == 0) break;
    } else {
      ++p;
    }
  }
  return p;
}

enum class SectionKind { Include, Ignore, Other };

struct SectionStart {
  SectionKind kind = SectionKind::Other;
  std::string keyword;  // as written, its references expanded
  char* next = nullptr;  // where reading the keyword stopped: at the "[" when there is one
};

// `p` at "<![" that does not open CDATA. The keyword is written out or given
// by references to entities declared before this point.
SectionStart readSectionStart(DtdRun& run, char* p, std::size_t outSize) {
  SectionStart s;
  char* q = p + 3;
  // The keyword part runs to the "[", and never past the markup around it.
  while (*q != '\0' && *q != '[' && *q != '<' && *q != '>') {
    if (*q != '%' || !isNameStart(q[1])) {
      s.keyword.push_back(*q++);
      continue;
    }
    std::size_t n = 0;
    while (n < kMaxEntityName && q[1 + n] != '\0' && q[1 + n] != ';' && q[1 + n] != '[') ++n;
    if (q[1 + n] != ';') break;
    const std::string name(q + 1, n);
    std::string expanded;
    insertReplacement(run, name, expanded);
    // Counted against the resolved text like any other expansion.
    if (overLimit(run, name, outSize + s.keyword.size(), expanded.size())) break;
    s.keyword += expanded;
    q += n + 2;
  }
  s.next = q;
  if (*q != '[') return s;
  const char* kw = skipBlanks(s.keyword.c_str());
  if (startsWith(kw, "INCLUDE")) {
    s.kind = SectionKind::Include;
  } else if (startsWith(kw, "IGNORE")) {
    s.kind = SectionKind::Ignore;
  }
  return s;
}

// What the walk of one text carries from one construct to the next.
struct Resolution {
  DtdRun& run;
  char* text;       // the text being resolved
  char* p;          // the next byte to read
  std::string out;  // the resolved text so far
  bool mainText;    // the loaded text, whose positions are noted
  bool inDoctype = false;
  // INCLUDE sections open around the current position; each "]]>" closes one.
  long openSections = 0;
};

// false when the text has neither a "%" nor a DOCTYPE and stays as it is.
bool needsResolving(DtdRun& run, const char* t) {
  const bool hasPercent = std::strchr(t, '%') != nullptr;
  // The DOCTYPE wrapper is removed also from a text without "%": left in
  // place, the declaration scan would pass over the first declaration inside.
  if (!hasPercent && std::strstr(t, "<!DOCTYPE") == nullptr) return false;
  if (run.rs.parms.trace && hasPercent) run.rs.con.print("percent signs found in buffer\n");
  return true;
}

Resolution startResolution(DtdRun& run, char* t) {
  // The loaded text: its declarations find their files by their position.
  EntityTable& et = run.entities;
  Resolution r{run, t, common::skipToTag(t), {}, et.openFiles.empty()};
  if (r.mainText) {
    et.mainText = t;
    et.mainLength = std::strlen(t);
  }
  r.out.reserve(std::min(std::strlen(t) + 1024, et.maxResolvedLength));
  return r;
}

// `p` at "%" and a name start: the entity's value, or the "%" dropped when
// the name has no ";".
void expandReference(Resolution& r) {
  DtdRun& run = r.run;
  char*& p = r.p;
  std::size_t n = 0;
  while (n < kMaxEntityName && p[1 + n] != '\0' && p[1 + n] != ';') ++n;
  std::string name(p + 1, n);
  if (p[1 + n] == ';') {
    if (r.mainText) {
      run.origin.referenceAt = static_cast<std::size_t>(p - r.text);
      run.origin.noteReference(r.out.size(), run.origin.referenceAt);
    }
    p += n + 2;
    insertReplacement(run, name, r.out);
    run.origin.referenceAt = TextOrigin::kNone;
  } else {
    run.rs.con.print("***** Error - Unable to find end of entity name %s\n", name.c_str());
    printDtdPosition(run, p);
    ++p;  // the "%" is dropped; the would-be name is copied as text
  }
}

// `p` at "<!--": false when the comment has no end (reported, errSw set).
bool skipComment(Resolution& r) {
  char* end = std::strstr(r.p + 4, "-->");
  if (end == nullptr) {
    r.run.rs.con.print("***** ERROR - no end of comment found\n");
    printDtdPosition(r.run, r.p);
    r.run.rs.setError();
    return false;
  }
  r.p = skipBlanks(end + 3);
  return true;
}

// `p` at "<![CDATA[": copied as it stands, to its "]]>" or the end.
void copyCdata(Resolution& r) {
  char* end = std::strstr(r.p, "]]>");
  char* stop = end == nullptr ? r.p + std::strlen(r.p) : end + 3;
  r.out.append(r.p, stop);
  r.p = stop;
}

// `p` at "<![" that does not open CDATA.
void enterSection(Resolution& r) {
  const SectionStart section = readSectionStart(r.run, r.p, r.out.size());
  if (section.kind == SectionKind::Other) {
    // Left as it stands, its references expanded: the later in-place
    // pass keeps an unknown keyword and reports a marker without one.
    r.out.append("<![");
    r.out.append(section.keyword);
    r.p = section.next;
    return;
  }
  // A blank in place of the marker keeps the declarations around it apart.
  r.out.push_back(' ');
  if (section.kind == SectionKind::Ignore) {
    r.p = skipIgnoredSection(section.next + 1);
  } else {
    ++r.openSections;
    r.p = section.next + 1;
  }
}

// `p` at the "]]>" of an open INCLUDE section.
void closeSection(Resolution& r) {
  --r.openSections;
  r.out.push_back(' ');
  r.p += 3;
}

// `p` at "<!DOCTYPE": the walk goes on inside its brackets; false when
// there are none (reported, errSw set).
bool enterDoctype(Resolution& r) {
  char* bracket = std::strchr(r.p, '[');
  if (bracket == nullptr) {
    r.run.rs.con.print("Unable to find begin bracket for <!DOCTYPE\n");
    r.run.rs.setError();
    return false;
  }
  r.p = skipBlanks(bracket + 1);
  r.inDoctype = true;
  return true;
}

// Resolves the construct at `p`, or copies one byte; false when the walk
// stops before the end of the text.
bool resolveNext(Resolution& r) {
  DtdRun& run = r.run;
  char* p = r.p;
  if (r.mainText) run.origin.noteCopy(r.out.size(), static_cast<std::size_t>(p - r.text));
  if (*p == '%' && isNameStart(p[1])) {
    expandReference(r);
  } else if (startsWith(p, "<!ENTITY")) {
    r.p = skipBlanks(parseEntityDecl(run, p));
  } else if (startsWith(p, "<!--")) {
    return skipComment(r);
  } else if (startsWith(p, "<![CDATA[")) {
    copyCdata(r);
  } else if (startsWith(p, "<![")) {
    enterSection(r);
  } else if (r.openSections > 0 && startsWith(p, "]]>")) {
    closeSection(r);
  } else if (startsWith(p, "<!DOCTYPE")) {
    return enterDoctype(r);
  } else if (r.inDoctype && startsWith(p, "]>")) {
    run.rs.con.print("found end of DOCTYPE entry\n");
    run.rs.con.print("skipping rest of input\n");
    return false;
  } else {
    r.out.push_back(*r.p++);
  }
  return true;
}

// Replaces `text` by the resolved text, which the walk kept growing.
void finishResolution(Resolution& r, common::SourceText& text) {
  DtdRun& run = r.run;
  auto& con = run.rs.con;
  if (r.mainText) run.entities.mainText = nullptr;

  common::SourceText resolved;
  if (!resolved.allocate(r.out.size(), 32)) {
    con.print("***** Error - unable to allocate storage for the resolved DTD text\n");
    run.rs.setError();
  } else {
    std::memcpy(resolved.data(), r.out.data(), r.out.size());
  }
  text = std::move(resolved);
  if (r.mainText) run.origin.noteResolved();
  if (run.rs.parms.trace) {
    con.print("<== resolveEntities buffer=0x%x, length=%zu\n", common::addr32(text.data()), r.out.size());
  }
}

}  // namespace

void resolveEntities(DtdRun& run, common::SourceText& text, std::size_t maxLength) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  char* t = text.data();
  if (trace) con.print("==> resolveEntities buffer=0x%x, maxlength=%zu\n", common::addr32(t), maxLength);
  if (t == nullptr) return;
  if (!needsResolving(run, t)) {
    if (trace) con.print("<== resolveEntities buffer=0x%x\n", common::addr32(t));
    return;
  }
  Resolution r = startResolution(run, t);
  while (*r.p != '\0' && resolveNext(r)) {
  }
  finishResolution(r, text);
}

int insertReplacement(DtdRun& run, const std::string& entityName, std::string& out) {
  auto& con = run.rs.con;
  EntityTable& et = run.entities;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> insertReplacement entityName=%s\n", entityName.c_str());
  ++et.expansions;
  if (overLimit(run, entityName, out.size(), 0)) return 0;

  auto it = et.index.find(entityName);
  if (it == et.index.end()) {
    con.print("***** Error - ENTITY not found for entity name %s\n", entityName.c_str());
    printReferencePosition(run);
    if (et.unreadPublic.erase(entityName) != 0) {
      con.print("***** Entity \"%s\" has a PUBLIC identifier and was not read: set READPUBLIC=Y in the parameters "
                "file to read it\n",
                entityName.c_str());
    }
    run.rs.setError();
    return 0;
  }
  const int key = it->second;
  // Rows are only appended while a declaration is read, never during an
  // expansion, so the reference stays valid through the recursion below.
  EntityEntry& row = et.rows[static_cast<std::size_t>(key)];
  if (row.resolving || row.expanding) {
    con.print("***** Error - entity %s refers to itself - not expanded\n", entityName.c_str());
    run.rs.setError();
    return 0;
  }
  if (et.expandDepth >= et.maxExpandDepth) {
    con.print("***** Error - entities nested more than %d deep at entity %s - expansion stopped\n",
              et.maxExpandDepth, entityName.c_str());
    et.limitReported = true;
    run.rs.setError();
    return 0;
  }
  if (trace) con.print("found entity in table - entKey=%d, valueptr=0x%x\n", key, common::addr32(row.value));

  const std::size_t start = out.size();
  row.expanding = true;
  ++et.expandDepth;
  const char* v = row.value == nullptr ? "" : row.value;
  while (*v != '\0' && !et.limitReported) {
    if (*v != '%' || !isNameStart(v[1])) {
      // A "%" that starts no name is a character of the value ("100%").
      const char* run_end = v + 1;
      while (*run_end != '\0' && !(*run_end == '%' && isNameStart(run_end[1]))) ++run_end;
      const auto len = static_cast<std::size_t>(run_end - v);
      if (overLimit(run, entityName, out.size(), len)) break;
      out.append(v, len);
      v = run_end;
      continue;
    }
    const char* semi = std::strchr(v + 1, ';');
    if (semi == nullptr) {
      con.print("***** Missing termination for entity name %s\n", v);
      run.rs.setError();
      ++v;
      continue;
    }
    const auto n = static_cast<std::size_t>(semi - v - 1);
    if (n > kMaxEntityName) {
      const std::string taken(v + 1, kMaxEntityName);
      con.print("***** Error - Unable to find end of entity name %s\n", taken.c_str());
      ++v;
      continue;
    }
    insertReplacement(run, std::string(v + 1, n), out);
    v = semi + 1;
  }
  --et.expandDepth;
  row.expanding = false;
  const auto written = static_cast<int>(out.size() - start);
  if (trace) con.print("<== insertReplacement entityName=%s length %d\n", entityName.c_str(), written);
  return written;
}

namespace {

// Sets `out` to `decl` with each parameter-entity reference between its
// tokens replaced by the entity's value; quoted literals are copied as they
// stand. false when there was no reference, `out` then being unused.
bool expandDeclarationReferences(DtdRun& run, const char* decl, std::string& out) {
  bool expanded = false;
  char quote = 0;
  const char* p = decl;
  while (*p != '\0') {
    if (quote != 0) {
      if (*p == quote) quote = 0;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    } else if (*p == '%' && isNameStart(p[1])) {
      std::size_t n = 1;
      while (n < kMaxEntityName && p[1 + n] != '\0' && p[1 + n] != ';' && !isBlankClass(p[1 + n]) &&
             p[1 + n] != '"' && p[1 + n] != '\'' && p[1 + n] != '%') {
        ++n;
      }
      // Without its ";" the text stays, for the literal value to report.
      if (p[1 + n] == ';') {
        if (!expanded) out.assign(decl, p);
        expanded = true;
        insertReplacement(run, std::string(p + 1, n), out);
        p += n + 2;
        continue;
      }
    }
    if (expanded) out.push_back(*p);
    ++p;
  }
  return expanded;
}

}  // namespace

char* parseEntityDecl(DtdRun& run, char* p) {
  ++run.tables.entityDecls;
  char* decl = skipBlanks(p + 8);
  const bool parameter = *decl == '%';
  const DeclarationEnd found = findDeclarationEnd(decl);
  // An unclosed declaration is read up to the next one, from a copy, since
  // the next one's "<" cannot be overwritten.
  std::string cut;
  char* next = found.end;
  if (found.unclosed) {
    const std::string name = declarationName(parameter ? decl + 1 : decl, false);
    run.rs.con.print("***** Error - Missing > for entity definition %s\n", name.c_str());
    printDtdPosition(run, p);
    run.rs.setError();
    cut.assign(decl, found.end);
    decl = cut.data();
  } else if (*found.end == '>') {
    *found.end = '\0';
    next = found.end + 1;
  }
  if (parameter) {
    // Taken before the declaration is cut into its parts: a relative
    // identifier is relative to the declaring file.
    const std::string folder = declaringFolder(run, p);
    processParsedEntity(run, skipBlanks(decl + 1), folder);
  } else if (*decl == '\0') {
    run.rs.con.print("***** Incomplete entity definition found\n");
    printDtdPosition(run, p);
    run.rs.setError();
  } else {
    run.rs.con.print("***** Unparsed entity ignored %s\n", decl);
  }
  return next;
}

void processParsedEntity(DtdRun& run, char* p, const std::string& folder) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processParsedEntity ptr=%s\n", p);
  char* name = p;
  char* nameEnd = skipToBlank(p);
  char* value = nameEnd;
  if (*nameEnd != '\0') {
    *nameEnd = '\0';
    value = skipBlanks(nameEnd + 1);
  }
  // A declaration may take its identifiers or its value from references
  // (<!ENTITY % svg %svg.decl;>): they stand for their text.
  std::string expanded;
  if (expandDeclarationReferences(run, value, expanded)) value = skipBlanks(expanded.data());
  // A name or value missing before the declaration's end is never taken
  // from the text that follows the declaration.
  if (*name == '\0' || *value == '\0') {
    con.print("***** Incomplete entity definition found\n");
    printDtdPosition(run, name);
    run.rs.setError();
    return;
  }

  if ((startsWith(value, "SYSTEM") || startsWith(value, "PUBLIC")) && isBlankClass(value[6])) {
    if (value[0] == 'S') {
      handleSystemEntity(run, name, value + 7, folder);
    } else {
      handlePublicEntity(run, name, value + 7, folder);
    }
  } else {
    if (*value == '"' || *value == '\'') {
      const char quote = *value++;
      char* close = std::strchr(value, quote);
      if (close != nullptr) {
        *close = '\0';
      } else {
        con.print("***** unmatched quotes error in entity %s value %s\n", name, value);
        printDtdPosition(run, name);
      }
    }
    common::replaceParams(run.rs, name);
    common::replaceParams(run.rs, value);
    appendEntityRow(run, name, run.entities.pool.add(value), 0);
  }
  if (trace) {
    reportEntityTable(run);
    con.print("<== processParsedEntity key=%d ptr=%s\n", static_cast<int>(run.entities.rows.size()) - 1, name);
  }
}

IsolatedValue isolateValue(DtdRun& run, char* p) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> isolateValue value=%s\n", p);
  p = skipBlanks(p);
  IsolatedValue r{p, p};
  if (*p == '"' || *p == '\'') {
    const char quote = *p++;
    r.value = p;
    char* close = std::strchr(p, quote);
    if (close == nullptr) {
      r.rest = p + std::strlen(p);
    } else {
      *close = '\0';
      r.rest = close + 1;
    }
  } else {
    // Unquoted: runs to the next blank or the end of the declaration.
    char* end = skipToBlank(p);
    r.rest = end;
    if (*end != '\0') {
      *end = '\0';
      r.rest = end + 1;
    }
  }
  if (trace) con.print("<== isolateValue retValue=%s\n", r.value);
  return r;
}

namespace {

bool isNdata(const char* rest) {
  rest = skipBlanks(rest);
  return std::strlen(rest) > 6 && startsWith(rest, "NDATA") && isBlankClass(rest[5]);
}

// The file itself, however the path names it: a file that includes itself
// through another spelling of its path is still known.
std::string fileIdentity(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  return ec ? path : canonical.string();
}

bool isRegularFile(const std::string& path) {
  // A FIFO would block the open, a folder has no text: both are files that
  // cannot be opened.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Records entity `name` with the resolved text of the file at `path`, the
// same for SYSTEM and PUBLIC entities. A file that cannot be opened records
// nothing and prints nothing: a later reference fails as an unknown entity.
void readEntityFile(DtdRun& run, char* name, const std::string& path) {
  auto& con = run.rs.con;
  EntityTable& et = run.entities;
  const bool trace = run.rs.parms.trace;
  const std::string identity = fileIdentity(path);
  // A file that is being resolved already (it declares itself, directly
  // or through others) would be read without end.
  if (std::any_of(et.openFiles.begin(), et.openFiles.end(),
                  [&identity](const OpenEntityFile& f) { return f.identity == identity; })) {
    con.print("***** Error - entity %s refers to itself - not expanded\n", name);
    run.rs.setError();
    return;
  }
  if (!isRegularFile(path)) return;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::rewind(f);
  if (size == 0) {
    con.print("File referenced by system entity is zero length %s\n", path.c_str());
    common::replaceParams(run.rs, name);
    appendEntityRow(run, name, et.pool.add(""), 0);
  } else if (size > 0) {
    common::SourceText buf;
    const auto len = static_cast<std::size_t>(size);
    if (!buf.allocate(len, 16) || std::fread(buf.data(), 1, len, f) != len) {
      con.print("***** Error - unable to read system entity file %s\n", path.c_str());
      run.rs.setError();
    } else {
      common::replaceParams(run.rs, name);
      const int key = appendEntityRow(run, name, nullptr, kOwnsValue);
      et.rows[static_cast<std::size_t>(key)].resolving = true;
      et.openFiles.push_back({path, identity});
      resolveEntities(run, buf, 2 * len + 131072);
      et.openFiles.pop_back();
      common::SourceText& owned = et.ownedValues.emplace_back(std::move(buf));
      EntityEntry& row = et.rows[static_cast<std::size_t>(key)];
      row.resolving = false;
      row.value = owned.data() == nullptr ? et.pool.add("") : owned.data();
      if (trace) {
        con.print("buffer returned from resolveEntities was 0x%x\n", common::addr32(row.value));
        con.print("processed entity %d name %s value %s\n", key, row.name, row.value);
      }
      et.totalSysEntityLength += static_cast<long long>(std::strlen(row.value));
      if (trace) con.print("totalSysEntityLength now %lld\n", et.totalSysEntityLength);
    }
  }
  std::fclose(f);
}

// The file a SYSTEM identifier names: as written when a regular file is
// there, else relative to the folder of the declaring file.
std::string systemEntityFile(const std::string& identifier, const std::string& folder) {
  if (isRegularFile(identifier) || folder.empty() || identifier.empty() || identifier[0] == '/') return identifier;
  std::string beside = (std::filesystem::path(folder) / identifier).string();
  return isRegularFile(beside) ? beside : identifier;
}

}  // namespace

void handleSystemEntity(DtdRun& run, char* name, char* p, const std::string& folder) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> handleSystemEntity name=%s\n", name);
  const IsolatedValue file = isolateValue(run, p);
  if (isNdata(file.rest)) {
    con.print("Skipped non-parsed system entity %s\n", file.value);
  } else {
    con.print("System entity found - file=%s\n", file.value);
    const std::string path = systemEntityFile(file.value, folder);
    if (trace && path != file.value) con.print("system entity %s read from file %s\n", name, path.c_str());
    readEntityFile(run, name, path);
  }
  if (trace) {
    con.print("<== handleSystemEntity name=%s totalSysEntityLength %lld\n", name, run.entities.totalSysEntityLength);
  }
}

void handlePublicEntity(DtdRun& run, char* name, char* p, const std::string& folder) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> handlePublicEntity name=%s\n", name);
  const IsolatedValue pub = isolateValue(run, p);
  if (*pub.value != '\0') {
    const IsolatedValue sys = isolateValue(run, pub.rest);
    if (*sys.value == '\0') {
      // Nothing to find the file by.
    } else if (isNdata(sys.rest)) {
      if (run.rs.parms.readPublic) con.print("Skipped non-parsed system entity %s\n", sys.value);
    } else {
      con.print("Public entity found - name %s value=%s %s\n", name, pub.value, sys.value);
      if (!run.rs.parms.readPublic) run.entities.unreadPublic.insert(name);
      if (run.rs.parms.readPublic) {
        const std::string file = findPublicEntityFile(run, pub.value, sys.value, folder);
        if (file.empty()) {
          if (trace) con.print("no local file found for public entity %s\n", name);
        } else {
          if (trace) con.print("public entity %s read from file %s\n", name, file.c_str());
          readEntityFile(run, name, file);
        }
      }
    }
  }
  if (trace) {
    con.print("<== handlePublicEntity name=%s totalSysEntityLength %lld\n", name,
              run.entities.totalSysEntityLength);
  }
}

namespace {

// Deeper nesting than this is refused rather than recursed into.
constexpr int kMaxSectionDepth = 1000;

// false when the nesting was refused; the walk then stops.
bool blankSection(DtdRun& run, char* p, bool ignored, int depth) {
  if (depth > kMaxSectionDepth) {
    run.rs.con.print("***** Error - conditional sections nested more than %d deep\n", kMaxSectionDepth);
    run.rs.setError();
    return false;
  }
  char* q = p;
  for (int i = 0; i < 3 && *q != '\0'; ++i) *q++ = ' ';
  while (*q != '\0' && *q != '[') *q++ = ' ';
  if (*q == '[') *q++ = ' ';

  // Sections nested in an ignored one are only counted, so that the ignored
  // content ends at its own "]]>".
  long nestedIgnored = 0;
  while (*q != '\0' && (nestedIgnored > 0 || !startsWith(q, "]]>"))) {
    if (ignored) {
      if (startsWith(q, "<![")) {
        ++nestedIgnored;
      } else if (startsWith(q, "]]>")) {
        --nestedIgnored;
        *q++ = ' ';
        *q++ = ' ';
      }
      *q++ = ' ';
      continue;
    }
    if (startsWith(q, "<![")) {
      char* kw = skipBlanks(q + 3);
      if (startsWith(kw, "CDATA")) {
        // Step past the CDATA's first "]" so that its "]]>" does not end this section.
        char* end = std::strstr(kw, "]]>");
        if (end == nullptr) {
          q = kw + std::strlen(kw);
          break;
        }
        q = end + 1;
      } else if (startsWith(kw, "INCLUDE") || startsWith(kw, "IGNORE")) {
        if (!blankSection(run, q, kw[1] == 'G', depth + 1)) return false;
      }
    }
    ++q;
  }
  if (startsWith(q, "]]>")) {
    q[0] = q[1] = q[2] = ' ';
  }
  return true;
}

}  // namespace

bool blankConditionalSection(DtdRun& run, char* p, bool ignored) { return blankSection(run, p, ignored, 1); }

void processConditionalSections(DtdRun& run, char* text) {
  if (text == nullptr) return;
  const std::size_t length = std::strlen(text);
  std::size_t i = 0;
  while (i < length) {
    char* p = text + i;
    if (!startsWith(p, "<![")) {
      ++i;
      continue;
    }
    char* kw = skipBlanks(p + 3);
    if (*kw == '\0') {
      run.rs.con.print("unmatched entry found in DTD\n");
      run.rs.setError();
      return;
    }
    if (startsWith(kw, "CDATA")) {
      char* end = std::strstr(p + 8, "]]>");
      i = end == nullptr ? length : static_cast<std::size_t>(end - text) + 3;
    } else if (startsWith(kw, "INCLUDE")) {
      if (!blankConditionalSection(run, p, false)) return;
      i += 3;
    } else if (startsWith(kw, "IGNORE")) {
      if (!blankConditionalSection(run, p, true)) return;
      i += 3;
    } else {
      i += 3;
    }
  }
}

void reportEntityTable(DtdRun& run) {
  auto& con = run.rs.con;
  con.print("\nEntity Table\n");
  int key = 0;
  for (const EntityEntry& row : run.entities.rows) {
    con.print("%4.4d 0x%x 0x%x %s\n", key++, static_cast<unsigned>(row.flags & kOwnsValue),
              common::addr32(row.value), row.name);
  }
}

}  // namespace dtd
