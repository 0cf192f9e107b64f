// Name lookups over the XML Tags Table: prefixes to schema tags, names to
// top-level declarations (first in document order), and the root element.
#include "resolution.h"

#include <cstring>

#include "name_table.h"
#include "xsd_run.h"

namespace xsd {

namespace {

// Drops the lookup indexes when the tables they were built from have grown.
void checkIndex(XsdRun& run) {
  DeclIndex& ix = run.model.decls;
  // Growth is judged by the two table sizes alone, so a tag edited in place goes unnoticed, while
  // a newly appended one causes a rebuild at the next lookup.
  if (ix.tagCount != run.xml.tags.size() || ix.xmlnsCount != run.xml.xmlnsDefs.size()) {
    ix.clear();
    ix.tagCount = run.xml.tags.size();
    ix.xmlnsCount = run.xml.xmlnsDefs.size();
    const auto& defs = run.xml.xmlnsDefs;
    // Row 0 is skipped. Rows are filed per declaring tag in table order, so the first row for a
    // prefix on a tag is the one the search meets first.
    for (std::size_t i = 1; i < defs.size(); ++i) {
      ix.xmlnsByTag[defs[i].xmlId].push_back(static_cast<int>(i));
    }
    // The children of tag 0 are the tops of the loaded documents. When two share a target
    // namespace, the first in sibling order is the one a prefix selects.
    for (int t = run.xml.tagAt(0).firstChild; t != 0; t = run.xml.tagAt(t).nextSibling) {
      ix.topByNamespace.try_emplace(run.xml.tagAt(t).targetNamespace, t);
    }
  }
}

// Builds the name maps of one schema tag on first request and hands back the stored ones
// afterwards. Call checkIndex before it, or the maps may predate tags added since.
const DeclIndex::SchemaDecls& schemaDecls(XsdRun& run, int schemaId) {
  DeclIndex& ix = run.model.decls;
  auto [it, added] = ix.bySchema.try_emplace(schemaId);
  if (added) {
    for (int c = run.xml.tagAt(schemaId).firstChild; c != 0; c = run.xml.tagAt(c).nextSibling) {
      const XmlTag& t = run.xml.tagAt(c);
      std::string name = run.rs.names.at(t.name);
      // try_emplace keeps the first child of each name: document order wins.
      it->second.byKindName.try_emplace(static_cast<char>(t.elemType) + name, c);
      // Types also get a map of their own, so that findTypeIdFromName can prefer them over an
      // earlier element or group of the same name.
      if (t.elemType == TagKind::SimpleType || t.elemType == TagKind::ComplexType) {
        it->second.typeByName.try_emplace(name, c);
      }
      // The move comes last because the two maps above still need the name.
      it->second.byName.try_emplace(std::move(name), c);
    }
  }
  return it->second;
}

// A reference's declaration of `kind`, traced as `routine`; none is an error
// that says it could not locate `what` for the name.
int findRefFromName(XsdRun& run, int name, int xmlId, TagKind kind, const char* routine, const char* what) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  const char* text = run.rs.names.at(name);
  if (trace) con.print("==> %s: xmlId %d namePtr=%d (%s)\n", routine, xmlId, name, text);
  // An unknown prefix already prints an error in this call, so that case yields two messages; a
  // known schema without the declaration yields only the one below.
  const int found = findDeclByName(run, name, xmlId, kind);
  if (found == 0) {
    con.print("*****Error - unable to locate %s %s\n", what, text);
    run.rs.setError();
  }
  if (trace) con.print("<== %s: returned %d for namePtr=%d\n", routine, found, name);
  return found;
}

}  // namespace

QName splitQName(std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return {std::string(), std::string(name)};
  // "a:b:c" splits into "a" and "b:c". ":x" gives an empty prefix and is then looked up like the
  // unprefixed "x".
  return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

int findSchemaForPrefix(XsdRun& run, int xmlId, std::string_view prefix) {
  // Without a prefix the nearest enclosing schema tag is taken, starting with the tag itself. The
  // type from buildMessageType has tag 1 as parent, so its unprefixed names resolve in the main
  // schema.
  if (prefix.empty()) {
    for (int t = xmlId; t != 0; t = run.xml.tagAt(t).parent) {
      if (run.xml.tagAt(t).elemType == TagKind::Schema) return t;
    }
    return 0;
  }
  checkIndex(run);
  const auto& byTag = run.model.decls.xmlnsByTag;
  // -1 means no declaration met yet. A declaration whose namespace offset is 0 still counts as
  // found and ends the climb.
  int nameSpace = -1;
  // Climbing from the reference outwards lets an inner declaration of a prefix hide an outer one.
  for (int t = xmlId; t != 0 && nameSpace < 0; t = run.xml.tagAt(t).parent) {
    auto it = byTag.find(t);
    if (it == byTag.end()) continue;
    for (int row : it->second) {
      const XmlnsDef& d = run.xml.xmlnsDefs[static_cast<std::size_t>(row)];
      if (d.prefix != 0 && prefix == run.rs.names.at(d.prefix)) {
        nameSpace = d.nameSpace;
        break;
      }
    }
  }
  if (nameSpace < 0 && prefix == "xml") {
    // Bound by definition, with or without a declaration.
    nameSpace = run.rs.names.find(kXmlNamespace);
    if (nameSpace == 0) return 0;  // no loaded schema can have it as target
  }
  if (nameSpace < 0) return 0;
  const auto& tops = run.model.decls.topByNamespace;
  // A prefix that is declared but whose namespace no loaded schema targets gives 0, the same
  // result as an undeclared prefix.
  auto it = tops.find(nameSpace);
  return it == tops.end() ? 0 : it->second;
}

int findDeclByName(XsdRun& run, int name, int xmlId, TagKind kind) {
  const char* full = run.rs.names.at(name);
  const QName q = splitQName(full);
  const int schemaId = findSchemaForPrefix(run, xmlId, q.prefix);
  if (schemaId == 0) {
    run.rs.con.print("*****Error - could not find schema element for prefix %s id %d %s\n", q.prefix.c_str(),
                     xmlId, full);
    run.rs.setError();
    return 0;
  }
  // Needed although findSchemaForPrefix checks too: for an empty prefix that function returns
  // before its own check.
  checkIndex(run);
  const auto& decls = schemaDecls(run, schemaId);
  // The key must be composed as in schemaDecls, the kind as one character followed by the local
  // name, so an element and a group both called "a" stay apart.
  auto it = decls.byKindName.find(static_cast<char>(kind) + q.local);
  return it == decls.byKindName.end() ? 0 : it->second;
}

int xmlNamespaceAttribute(XsdRun& run, int name, int xmlId) {
  const QName q = splitQName(run.rs.names.at(name));
  // A loaded schema for the namespace takes precedence: the result is then 0 and the reference
  // goes through the normal lookup.
  if (q.prefix != "xml" || findSchemaForPrefix(run, xmlId, q.prefix) != 0) return 0;
  for (const char* defined : {"lang", "space", "base", "id"}) {
    // "xml:lang" returns the offset of "lang"; "xml:other" falls through to 0.
    if (q.local == defined) return common::insertName(run.rs, q.local);
  }
  return 0;
}

int findElementRefFromName(XsdRun& run, int name, int xmlId) {
  return findRefFromName(run, name, xmlId, TagKind::Element, "findElementRefFromName", "element for name");
}

int findAttrRefFromName(XsdRun& run, int name, int xmlId) {
  return findRefFromName(run, name, xmlId, TagKind::Attribute, "findAttrRefFromName", "attribute for");
}

int findAttrGroupFromName(XsdRun& run, int name, int xmlId) {
  return findRefFromName(run, name, xmlId, TagKind::AttributeGroup, "findAttrGroupFromName", "attribute group for");
}

// Takes xmlId before name, as findTypeIdFromName does, while the other reference lookups take name
// first. Both are int, so swapped arguments compile without complaint.
int findGroupByRef(XsdRun& run, int xmlId, int name) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  const char* text = run.rs.names.at(name);
  if (trace) con.print("==> findGroupByRef: xmlId=%d name %s\n", xmlId, text);
  const int found = findDeclByName(run, name, xmlId, TagKind::Group);
  if (found == 0) {
    con.print("*****Error - Could not find group reference for %s\n", text);
    run.rs.setError();
  }
  if (trace) con.print("<== findGroupByRef returned id=%d\n", found);
  return found;
}

int findTypeIdFromName(XsdRun& run, int xmlId, int name) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  const char* full = run.rs.names.at(name);
  if (trace) con.print("==> findTypeIdFromName: xmlId=%d typePtr=%d (%s)\n", xmlId, name, full);
  const QName q = splitQName(full);
  const int schemaId = findSchemaForPrefix(run, xmlId, q.prefix);
  int found = 0;
  if (schemaId == 0) {
    con.print("*****Error - no schema element found for type id %d %s\n", xmlId, full);
    run.rs.setError();
  } else {
    checkIndex(run);
    // Types are a symbol space of their own: an element or group of the
    // same name does not hide them. A name declared only as something else
    // is still found, for the caller to refuse by its kind.
    const auto& decls = schemaDecls(run, schemaId);
    if (auto type = decls.typeByName.find(q.local); type != decls.typeByName.end()) {
      found = type->second;
    } else if (auto any = decls.byName.find(q.local); any != decls.byName.end()) {
      found = any->second;
    }
  }
  // Also reached when no schema was selected, so that failure prints both messages.
  if (found == 0) {
    con.print("*****Error - unable to locate type name %s\n", full);
    run.rs.setError();
  }
  if (trace) con.print("<== findTypeIdFromName: returned %d for typePtr=%d\n", found, name);
  return found;
}

int findAnonType(XsdRun& run, int xmlId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> findAnonType: root=%d\n", xmlId);
  int found = 0;
  // Looks at direct children only; a type nested inside a deeper element is not taken. Finding
  // none is no error here.
  for (int c = run.xml.tagAt(xmlId).firstChild; c != 0; c = run.xml.tagAt(c).nextSibling) {
    const TagKind kind = run.xml.tagAt(c).elemType;
    if (kind == TagKind::ComplexType || kind == TagKind::SimpleType) {
      found = c;
      break;
    }
  }
  if (trace) con.print("<== findAnonType returned %d\n", found);
  return found;
}

int findRoot(XsdRun& run, const char* rootName) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> findRoot - rootName %s\n", rootName);
  // Look the name up without pooling it: walk the stored names in order.
  const auto& names = run.rs.names;
  int offset = 0;
  if (rootName[0] != '\0') {
    // Names lie end to end from offset 1, each closed by a zero byte: after "ab" at 1 the next
    // begins at 4.
    for (int at = 1; at < names.used(); at += static_cast<int>(std::strlen(names.at(at))) + 1) {
      if (std::strcmp(names.at(at), rootName) == 0) {
        offset = at;
        break;
      }
    }
  }
  // The caller tests for -1. A name that is pooled but belongs to no element, say only to a
  // complexType, returns it without a message or errSw from here.
  int found = -1;
  if (offset == 0) {
    con.print("*****rootName not found in name table %s\n", rootName);
    run.rs.setError();
  } else {
    const auto& tags = run.xml.tags;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      // Table order decides, not depth: a local element placed earlier wins over a later global
      // one.
      if (tags[i].elemType == TagKind::Element && tags[i].name == offset) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  if (trace) con.print("<== findRoot - index %d\n", found);
  return found;
}

}  // namespace xsd
