// Includes and imports: files named by schemaLocation (or mapped by
// [FILELOCATION]) are scanned into the XML Tags Table and spliced into it.
#include "includes.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "name_table.h"
#include "source_loader.h"
#include "vocabulary.h"
#include "xml_scanner.h"
#include "xsd_run.h"

namespace xsd {
namespace {

constexpr std::size_t kTextTail = 32;
constexpr int kLocationUsed = 0x01;

// A file whose rows were scanned into the table, and the file whose include
// or import tag brought it in; rows of one file are consecutive.
struct ScannedFile {
  int key;         // identity of the file's canonical path
  int includedBy;  // index of the including file; -1 for the main schema
  int firstRow;
};

class FileChains {
 public:
  int keyOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    std::string text = ec ? path : canonical.string();
    return keys_.try_emplace(text, static_cast<int>(keys_.size())).first->second;
  }
  void add(int key, int includedBy, int firstRow) { files_.push_back({key, includedBy, firstRow}); }
  // The file whose scan produced a row.
  int fileOfRow(int row) const {
    auto it = std::upper_bound(files_.begin(), files_.end(), row,
                               [](int r, const ScannedFile& f) { return r < f.firstRow; });
    return it == files_.begin() ? -1 : static_cast<int>(it - files_.begin()) - 1;
  }
  // True when the file is `file` itself or one of the files that brought it in.
  bool inChain(int file, int key) const {
    for (int f = file; f >= 0; f = files_[static_cast<std::size_t>(f)].includedBy) {
      if (files_[static_cast<std::size_t>(f)].key == key) return true;
    }
    return false;
  }

 private:
  std::unordered_map<std::string, int> keys_;
  std::vector<ScannedFile> files_;
};

// Opens a regular file for binary reading; null otherwise.
std::FILE* openRegularFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return nullptr;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

bool allocateText(XsdRun& run, common::SourceText& text, long size) {
  if (size < 0 || size > INT_MAX - static_cast<long>(kTextTail)) return false;
  const std::size_t length = static_cast<std::size_t>(size);
  if (run.xml.allocateText != nullptr) return run.xml.allocateText(text, length, kTextTail);
  return text.allocate(length, kTextTail);
}

// Puts the sibling chain first..last where tag `placeId` stands among its
// siblings, under its parent.
void spliceInPlaceOf(XmlTables& xml, int placeId, int first, int last) {
  const int parent = xml.tagAt(placeId).parent;
  for (int c = first; c != 0; c = xml.tagAt(c).nextSibling) {
    xml.tagAt(c).parent = parent;
    if (c == last) break;
  }
  const int next = xml.tagAt(placeId).nextSibling;
  const int prev = xml.tagAt(placeId).prevSibling;
  xml.tagAt(last).nextSibling = next;
  if (next != 0) {
    xml.tagAt(next).prevSibling = last;
  } else {
    xml.tagAt(parent).lastChild = last;
  }
  xml.tagAt(first).prevSibling = prev;
  if (prev != 0) {
    xml.tagAt(prev).nextSibling = first;
  } else {
    xml.tagAt(parent).firstChild = first;
  }
}

// The declarations among first..last that a redefinition may replace, by
// kind and name: simple and complex types share one kind, as a type of one
// name may be redefined as the other. The first declaration of a name wins.
class RedefinableDecls {
 public:
  RedefinableDecls(const XmlTables& xml, int first, int last) {
    for (int c = first; c != 0; c = xml.tagAt(c).nextSibling) {
      const XmlTag& t = xml.tagAt(c);
      if (t.name != 0) byKindName_.try_emplace(key(t), c);
      if (c == last) break;
    }
  }
  // The declaration that `redefinition` replaces; 0 when there is none.
  int find(const XmlTag& redefinition) const {
    const TagKind kind = redefinition.elemType;
    if (redefinition.name == 0 || (kind != TagKind::SimpleType && kind != TagKind::ComplexType &&
                                   kind != TagKind::Group && kind != TagKind::AttributeGroup)) {
      return 0;
    }
    auto it = byKindName_.find(key(redefinition));
    return it == byKindName_.end() ? 0 : it->second;
  }

 private:
  static long long key(const XmlTag& t) {
    const TagKind kind = t.elemType == TagKind::SimpleType ? TagKind::ComplexType : t.elemType;
    return static_cast<long long>(t.name) * 256 + kindNumber(kind);
  }
  std::unordered_map<long long, int> byKindName_;
};

// Points the references of redefinition `id` to its own name at `hidden`:
// the base of a type's restriction or extension, the ref of a group or
// attributeGroup inside a group or attributeGroup of that name.
void renameSelfReferences(XsdRun& run, int id, TagKind kind, int name, int hidden) {
  std::vector<int> pending{id};
  const std::string_view own = run.rs.names.at(name);
  while (!pending.empty()) {
    const int t = pending.back();
    pending.pop_back();
    XmlTag& row = run.xml.tagAt(t);
    const bool typeBase = (kind == TagKind::SimpleType || kind == TagKind::ComplexType) &&
                          (row.elemType == TagKind::Restriction || row.elemType == TagKind::Extension);
    if (typeBase && row.baseName == name) row.baseName = hidden;
    if ((kind == TagKind::Group || kind == TagKind::AttributeGroup) && row.elemType == kind && row.ref != 0 &&
        afterFirstColon(run.rs.names.at(row.ref)) == own) {
      row.ref = hidden;
    }
    for (int c = row.firstChild; c != 0; c = run.xml.tagAt(c).nextSibling) {
      pending.push_back(c);
    }
  }
}

struct IncludeContext {
  XsdRun& run;
  FileChains chains;
  std::unordered_map<int, std::size_t> locationIndex;  // location offset -> first [FILELOCATION] entry
};

void processOne(IncludeContext& ctx, int tagId) {
  XsdRun& run = ctx.run;
  common::RunState& rs = run.rs;
  const XmlTag tagRow = run.xml.tagAt(tagId);
  const bool isImport = tagRow.elemType == TagKind::Import;
  const bool isRedefine = tagRow.elemType == TagKind::Redefine;
  // Copied: the NameTable may grow while the file is scanned.
  const std::string location = rs.names.at(tagRow.schemaLocation);
  if (rs.parms.trace) rs.con.print("==> Include/Import found - schemaLocation %s\n", location.c_str());

  common::FileLocation* entry = nullptr;
  if (auto it = ctx.locationIndex.find(tagRow.schemaLocation); it != ctx.locationIndex.end()) {
    entry = &rs.fileLocations[it->second];
  }
  if (entry != nullptr && (entry->flags & kLocationUsed) != 0 && isImport) {
    rs.con.print("file %s has already been processed\n", location.c_str());
    return;
  }

  std::string path = location;
  if (path.rfind("//file:", 0) == 0) path.erase(0, 7);
  std::FILE* f = openRegularFile(path);
  if (f == nullptr && entry != nullptr) {
    entry->flags |= kLocationUsed;
    path = rs.names.at(entry->path);
    f = openRegularFile(path);
  }
  if (f == nullptr) {
    rs.con.print("Unable to open input import/include file %s\n", path.c_str());
    common::printRelativePathFolder(rs, path.c_str());
    return;
  }

  const int key = ctx.chains.keyOf(path);
  const int includingFile = ctx.chains.fileOfRow(tagId);
  if (ctx.chains.inChain(includingFile, key)) {
    std::fclose(f);
    rs.con.print("***** Warning - file %s is already being included or imported further up, not read again\n",
                 path.c_str());
    return;
  }

  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::rewind(f);
  common::SourceText& text = run.xml.includeTexts.emplace_back();
  if (!allocateText(run, text, size)) {
    std::fclose(f);
    run.xml.includeTexts.pop_back();
    rs.con.print("Unable to allocate storage for file buffer for file %s\n", path.c_str());
    rs.setError();
    return;
  }
  const std::size_t bytesRead = std::fread(text.data(), 1, static_cast<std::size_t>(size), f);
  std::fclose(f);
  if (rs.parms.trace) rs.con.print("==> %d bytes read from file %s\n", static_cast<int>(bytesRead), path.c_str());

  text.noteLines();
  common::removeComments(rs, text.data(), &text.lineStarts());
  common::replaceParams(rs, text.data(), &text.lineStarts());

  ctx.chains.add(key, includingFile, run.xml.tagCount() + 1);
  run.xml.scanText = &text;
  run.xml.scanPath = path;
  if (isImport) {
    const int lastTopBefore = run.xml.tags[0].lastChild;
    parseXMLfile(run, text.data(), 0);
    // A file that yields no top-level row (only an annotation, say) must not
    // hand an earlier file's schema tag over as the imported one; row 0 is
    // then reported as not being a schema tag.
    const int lastTop = run.xml.tags[0].lastChild;
    insertImportEntries(run, lastTop == lastTopBefore ? 0 : lastTop, tagId);
  } else if (isRedefine) {
    // The file's rows follow the redefinitions among the tag's children.
    const int lastRedefinition = run.xml.tagAt(tagId).lastChild;
    parseXMLfile(run, text.data(), tagId);
    const XmlTag& redefine = run.xml.tagAt(tagId);
    const int firstOfFile =
        lastRedefinition == 0 ? redefine.firstChild : run.xml.tagAt(lastRedefinition).nextSibling;
    if (firstOfFile == 0) {
      rs.con.print("***** Warning - didn't find any XML tags in file %s\n", path.c_str());
    } else {
      insertRedefineEntries(run, tagId, lastRedefinition, path);
    }
  } else {
    parseXMLfile(run, text.data(), tagId);
    if (run.xml.tagAt(tagId).firstChild == 0) {
      rs.con.print("***** Warning - didn't find any XML tags in file %s\n", path.c_str());
    } else {
      insertIncludeEntries(run, tagId);
    }
  }
}

}  // namespace

void processIncludes(XsdRun& run) {
  common::RunState& rs = run.rs;
  if (rs.parms.trace) rs.con.print("==> processIncludes\n");

  IncludeContext ctx{run, {}, {}};
  for (std::size_t i = 0; i < rs.fileLocations.size(); ++i) {
    ctx.locationIndex.try_emplace(rs.fileLocations[i].location, i);  // the first entry wins
  }
  ctx.chains.add(rs.files.empty() ? -1 : ctx.chains.keyOf(rs.files.back().path), -1, 1);

  // The row count is read anew each time: rows of the files scanned here are
  // visited too, so nested includes are handled in the same pass.
  for (int r = 1; r <= run.xml.tagCount() && rs.errSw == 0; ++r) {
    const TagKind t = run.xml.tagAt(r).elemType;
    if (t == TagKind::Include || t == TagKind::Import || t == TagKind::Redefine) processOne(ctx, r);
  }

  if (rs.parms.trace) rs.con.print("<== processIncludes errSw=%d\n", rs.errSw);
}

void insertIncludeEntries(XsdRun& run, int includeId) {
  XmlTables& xml = run.xml;
  const int firstXml = xml.tagAt(includeId).firstChild;
  if (run.rs.parms.trace) {
    run.rs.con.print("==> insertIncludeEntries includeId=%d, firstXML=%d, elemType=%d\n", includeId, firstXml,
                     kindNumber(xml.tagAt(firstXml).elemType));
  }

  int first = 0;
  int last = 0;
  if (xml.tagAt(firstXml).elemType == TagKind::Schema) {
    // Only the first top-level tag's declarations move; the included schema
    // tag itself stays behind, unreachable, with its own attributes.
    first = xml.tagAt(firstXml).firstChild;
    last = xml.tagAt(firstXml).lastChild;
  } else {
    first = firstXml;
    last = xml.tagAt(includeId).lastChild;
  }

  if (first != 0) spliceInPlaceOf(xml, includeId, first, last);

  if (run.rs.parms.trace) run.rs.con.print("<== insertIncludeEntries\n");
}

void insertRedefineEntries(XsdRun& run, int redefineId, int lastRedefinition, const std::string& path) {
  XmlTables& xml = run.xml;
  common::RunState& rs = run.rs;
  const int firstXml = lastRedefinition == 0 ? xml.tagAt(redefineId).firstChild : xml.tagAt(lastRedefinition).nextSibling;
  if (rs.parms.trace) {
    rs.con.print("==> insertRedefineEntries redefineId=%d, firstXML=%d, elemType=%d\n", redefineId, firstXml,
                 kindNumber(xml.tagAt(firstXml).elemType));
  }
  // Part the file's rows from the redefinitions.
  int first = firstXml;
  int last = xml.tagAt(redefineId).lastChild;
  if (xml.tagAt(firstXml).elemType == TagKind::Schema) {
    first = xml.tagAt(firstXml).firstChild;
    last = xml.tagAt(firstXml).lastChild;
  }
  const int firstRedefinition = lastRedefinition == 0 ? 0 : xml.tagAt(redefineId).firstChild;
  if (lastRedefinition != 0) xml.tagAt(lastRedefinition).nextSibling = 0;

  const RedefinableDecls originals(xml, first, last);
  for (int d = firstRedefinition; d != 0; d = xml.tagAt(d).nextSibling) {
    const int original = originals.find(xml.tagAt(d));
    if (original == 0) {
      rs.con.print("*****Error - redefined %s %s not found in %s\n", kindWord(xml.tagAt(d).elemType), rs.names.at(xml.tagAt(d).name),
                   path.c_str());
      rs.setError();
      continue;
    }
    // The original keeps its content under a name no schema can write;
    // the redefinition's references to itself are turned to it.
    const int hidden = common::insertName(run.rs, std::string(rs.names.at(xml.tagAt(d).name)) + " (redefined)");
    renameSelfReferences(run, d, xml.tagAt(d).elemType, xml.tagAt(d).name, hidden);
    xml.tagAt(original).name = hidden;
  }

  // The included declarations, then the redefinitions, stand where the tag stood.
  if (first != 0 && firstRedefinition != 0) {
    xml.tagAt(last).nextSibling = firstRedefinition;
    xml.tagAt(firstRedefinition).prevSibling = last;
    last = lastRedefinition;
  } else if (first == 0) {
    first = firstRedefinition;
    last = lastRedefinition;
  }
  if (first != 0) spliceInPlaceOf(xml, redefineId, first, last);
  run.model.decls.clear();

  if (rs.parms.trace) rs.con.print("<== insertRedefineEntries\n");
}

void insertImportEntries(XsdRun& run, int schemaId, int importId) {
  common::RunState& rs = run.rs;
  XmlTag& schema = run.xml.tagAt(schemaId);
  if (rs.parms.trace) {
    rs.con.print("==> insertImportEntries importId=%d, schemaId=%d, elemType=%d\n", importId, schemaId,
                 kindNumber(schema.elemType));
  }
  if (schema.elemType != TagKind::Schema) {
    rs.con.print("*****Error - Import file does not start with schema element\n");
    rs.setError();
  } else if (schema.firstChild == 0) {
    rs.con.print("*****Warning - Imported file has no entries except scheam\n");
  } else if (schema.targetNamespace == 0) {
    schema.targetNamespace = run.xml.tagAt(importId).nameSpace;
  }
  if (rs.parms.trace) rs.con.print("<== insertImportEntries\n");
}

}  // namespace xsd
