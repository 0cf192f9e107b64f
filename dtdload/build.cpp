// buildMessage and ProcessChildren: types, elements, lengths, attribute
// elements, type members and member attributes, reusing what exists.
#include "build.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

#include "declarations.h"
#include "text_utils.h"

namespace dtd {

int findNextAttr(DtdRun& run, const char* elementName, int lastItem) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> findNextAttr elementName=%s, lastItem=%d\n", elementName, lastItem);
  int found = -1;
  auto it = run.tables.attributesOf.find(elementName);
  if (it != run.tables.attributesOf.end()) {
    // The rows of one element are kept in table order.
    auto next = std::upper_bound(it->second.begin(), it->second.end(), lastItem);
    if (next != it->second.end()) found = *next;
  }
  if (trace) con.print("<== findNextAttr returned attrKey=%d\n", found);
  return found;
}

int findFirstAttr(DtdRun& run, const char* elementName) { return findNextAttr(run, elementName, -1); }

namespace {

// After a kind clash that storing attributes without a prefix caused.
void printInsertAttrsHint(DtdRun& run, const char* name) {
  run.rs.con.print("***** \"%s\" is the name of an element and of an attribute: with -o (INSERTATTRS=Y) attributes "
                   "are stored as \"(XML.attr)%s\"\n",
                   name, name);
}

}  // namespace

void reuseElement(DtdRun& run, int e, int firstAttr) {
  DtdElement& el = run.tables.elements[static_cast<std::size_t>(e)];
  auto built = run.tables.builtElements.find(el.name);
  if (built != run.tables.builtElements.end()) {
    const DtdElement& other = run.tables.elements[static_cast<std::size_t>(built->second)];
    el.kelId = other.kelId;
    el.typeOrLengthId = other.typeOrLengthId;
    el.hasId = true;
    el.reused |= kReused;
    return;
  }
  const bool simple = (el.flags & kLeaf) != 0 && firstAttr == -1;
  int id = 0;
  int typeOrLength = 0;
  const int clashesBefore = run.repo.attempt.kindClashes;
  repo::findElementByName(run.repo, el.name, &id, &typeOrLength, simple ? 1 : 0);
  if (run.repo.attempt.kindClashes != clashesBefore && !run.rs.parms.insertAttrs &&
      run.tables.builtAttributes.count(el.name) != 0) {
    printInsertAttrsHint(run, el.name);
  }
  if (id != 0) {
    el.kelId = id;
    el.typeOrLengthId = typeOrLength;
    el.hasId = true;
    el.reused |= kReused;
    run.tables.builtElements.emplace(el.name, e);
    if (run.rs.parms.verbose) run.rs.con.print("Element %s id %d found in database, reused\n", el.name, id);
  }
}

namespace {

// The name an attribute's element is stored under.
std::string attributeRepositoryName(const DtdRun& run, const DtdAttribute& at) {
  return run.rs.parms.insertAttrs ? std::string(rows::kAttributeMark) + at.attributeName : std::string(at.attributeName);
}

}  // namespace

void reuseAttribute(DtdRun& run, int a) {
  DtdAttribute& at = run.tables.attributes[static_cast<std::size_t>(a)];
  auto built = run.tables.builtAttributes.find(at.attributeName);
  if (built != run.tables.builtAttributes.end()) {
    const DtdAttribute& other = run.tables.attributes[static_cast<std::size_t>(built->second)];
    at.kelId = other.kelId;
    at.lengthId = other.lengthId;
    at.reused |= kReused;
    return;
  }
  int id = 0;
  int lengthId = 0;
  // Looked up by the name it is stored under: with the prefix it never finds
  // an ordinary element of the bare name, and finds its own of an earlier import.
  const int clashesBefore = run.repo.attempt.kindClashes;
  repo::findElementByName(run.repo, attributeRepositoryName(run, at).c_str(), &id, &lengthId, 1);
  if (run.repo.attempt.kindClashes != clashesBefore && !run.rs.parms.insertAttrs) printInsertAttrsHint(run, at.attributeName);
  if (id != 0) {
    at.kelId = id;
    at.lengthId = lengthId;
    at.reused |= kReused;
    run.tables.builtAttributes.emplace(at.attributeName, a);
    if (run.rs.parms.verbose) run.rs.con.print("Attribute %s id %d found in database, reused\n", at.attributeName, id);
  }
}

namespace {

struct ChildUse {
  int row;
  bool mandatory;
  bool repeat;
};

bool isPassedOver(const std::string& item) { return item[0] == '#' || item == "EMPTY" || item == "ANY"; }

// The identifier of an element met below itself: drawn when first needed, so
// that a DTD without recursion draws its identifiers as it always has.
int reserveElementId(DtdRun& run, DtdElement& el) {
  if (!el.reservedId) el.reservedId = repo::reserveElementId(run.repo);
  return *el.reservedId;
}

// createElement, under the identifier reserved for the element when it has one.
int createComplexElement(DtdRun& run, DtdElement& el, int type) {
  if (!el.reservedId) return repo::createElement(run.repo, el.name, type, 0);
  return repo::createElementWithId(run.repo, *el.reservedId, el.name, type, 0);
}

// A child's identifier for its member row: the one reserved for it while it
// is still being built above, else its own.
int memberId(const DtdElement& child) { return child.reservedId ? *child.reservedId : child.kelId; }

// E's type, element and language names, then its members (attributes first,
// then children), each step only while errSw is clear.
void writeComplexElement(DtdRun& run, int e, const std::vector<int>& attrs, const std::vector<ChildUse>& children) {
  auto& rs = run.rs;
  DtdTables& t = run.tables;
  auto row = [&t](int i) -> DtdElement& { return t.elements[static_cast<std::size_t>(i)]; };
  const char* name = row(e).name;
  if (rs.errSw != 0) return;
  // Every member takes the next position: a type that SEQUENCE_NUM cannot
  // number is refused before any of it is written.
  const auto named = std::count_if(children.begin(), children.end(),
                                   [&](const ChildUse& c) { return !row(c.row).ignoredForName; });
  if (!repo::sequenceNumberFits(run.repo, static_cast<int>(attrs.size()) + static_cast<int>(named), name)) return;
  const int type = repo::createType(run.repo, name);
  if (rs.errSw != 0) return;
  const int id = createComplexElement(run, row(e), type);
  row(e).kelId = id;
  row(e).typeOrLengthId = type;
  row(e).hasId = true;
  t.builtElements.emplace(name, e);
  if (rs.errSw == 0) repo::insertLanguageNames(run.repo, id, name);

  int seq = 1;
  for (int a : attrs) {
    if (rs.errSw != 0) break;
    const DtdAttribute& at = t.attributes[static_cast<std::size_t>(a)];
    repo::createTypeMember(run.repo, type, at.kelId, static_cast<std::int16_t>(seq++), 0, 0, name, at.attributeName);
    repo::createMemberAttr(run.repo, run.repo.attempt.nextMbrAttr, type, at.kelId);
  }
  for (const ChildUse& c : children) {
    if (rs.errSw != 0) break;
    const DtdElement& child = row(c.row);
    if (child.ignoredForName) continue;
    repo::createTypeMember(run.repo, type, memberId(child), static_cast<std::int16_t>(seq++), c.mandatory ? 1 : 0,
                           c.repeat ? 1 : 0, name, child.name);
    if ((child.flags & kLeaf) != 0) repo::createMemberAttr(run.repo, run.repo.attempt.nextMbrAttr, type, child.kelId);
  }
}

// false when E sits deeper than the walk allows (reported, errSw set).
bool withinDepth(DtdRun& run, int e) {
  auto& con = run.rs.con;
  auto& rs = run.rs;
  const auto& parms = rs.parms;
  DtdTables& t = run.tables;
  auto row = [&t](int i) -> DtdElement& { return t.elements[static_cast<std::size_t>(i)]; };

  if (parms.recursive && run.depth > kMaxRecursiveDepth) {
    rs.setError();
    con.print("***** Error - elements nested more than %d deep at element %s\n", kMaxRecursiveDepth, row(e).name);
    return false;
  }
  if (!parms.recursive && run.depth > kMaxDepth) {
    rs.setError();
    con.print("***** Error - Maximum element depth exceeded (%d)\n", run.depth);
    con.print(" check for loop in DTD structure\n");
    con.print("current element names for each level are:\n");
    for (int d = 0; d < run.depth; ++d) con.print(" %s\n", run.levelNames[static_cast<std::size_t>(d)].c_str());
    con.print("***** If an element may contain itself (here \"%s\"), set RECURSIVE=Y in the parameters file\n",
              row(e).name);
    return false;
  }
  return true;
}

// Renames E when its name has colons or periods and the parameters ask for
// it; false when they ask to pass over such an element instead.
bool acceptElementName(DtdRun& run, int e) {
  auto& con = run.rs.con;
  const auto& parms = run.rs.parms;
  DtdElement& el = run.tables.elements[static_cast<std::size_t>(e)];
  char* name = el.name;
  if (parms.changeBadNames && hasBadNameChars(name)) {
    con.print("transforming name from %s ", name);
    transformBadName(name);
    con.print("to %s\n", name);
  }
  if (parms.ignoreBadNames && hasBadNameChars(name)) {
    con.print("<== ProcessChildren - Element name %s has colons or periods - ignoring the element\n", name);
    el.ignoredForName = true;
    return false;
  }
  return true;
}

// true when E's rows exist already, in this run or in the repository.
bool reuseExistingElement(DtdRun& run, int e, int firstAttr) {
  reuseElement(run, e, firstAttr);
  const DtdElement& el = run.tables.elements[static_cast<std::size_t>(e)];
  if (!el.hasId) return false;
  if (run.rs.parms.trace) run.rs.con.print("<== ProcessChildren: reusing var %d kelId %d\n", e, el.kelId);
  return true;
}

// A leaf without attributes: its length and a string element of it.
void writeSimpleElement(DtdRun& run, int e) {
  auto& rs = run.rs;
  DtdTables& t = run.tables;
  auto row = [&t](int i) -> DtdElement& { return t.elements[static_cast<std::size_t>(i)]; };
  const char* name = row(e).name;

  if (rs.errSw != 0) return;
  const int length = repo::createLength(run.repo, name);
  const int id = repo::createElement(run.repo, name, repo::kStringTypeId, length);
  row(e).typeOrLengthId = length;
  row(e).kelId = id;
  row(e).hasId = true;
  t.builtElements.emplace(name, e);
  repo::insertLanguageNames(run.repo, id, name);
}

// The attributes of element `name` that become its members, in table order:
// each reused or written as a string element; a second attribute of the same
// element row is reported and left out.
std::vector<int> buildAttributes(DtdRun& run, const char* name, int firstAttr) {
  auto& con = run.rs.con;
  auto& rs = run.rs;
  DtdTables& t = run.tables;

  std::vector<int> attrs;
  std::unordered_set<int> attrIds;
  for (int a = firstAttr; a != -1; a = findNextAttr(run, name, a)) {
    reuseAttribute(run, a);
    DtdAttribute& at = t.attributes[static_cast<std::size_t>(a)];
    if (at.kelId == 0) {
      if (rs.errSw != 0) continue;
      const std::string repoName = attributeRepositoryName(run, at);
      at.lengthId = repo::createLength(run.repo, repoName.c_str());
      at.kelId = repo::createElement(run.repo, repoName.c_str(), repo::kStringTypeId, at.lengthId);
      t.builtAttributes.emplace(at.attributeName, a);
      repo::insertLanguageNames(run.repo, at.kelId, at.attributeName);
      attrs.push_back(a);
      attrIds.insert(at.kelId);
    } else if (!attrIds.insert(at.kelId).second) {
      con.print("duplicate attribute %s id %d for element %s ignored\n", at.attributeName, at.kelId, name);
    } else {
      attrs.push_back(a);
    }
  }
  return attrs;
}

// The children of E's content model that become its members, in model
// order, each built below E first; one met below itself (RECURSIVE) is not
// walked again and gets a reserved identifier instead.
std::vector<ChildUse> buildChildren(DtdRun& run, int e) {
  auto& con = run.rs.con;
  auto& rs = run.rs;
  const auto& parms = rs.parms;
  DtdTables& t = run.tables;
  auto row = [&t](int i) -> DtdElement& { return t.elements[static_cast<std::size_t>(i)]; };

  std::vector<ChildUse> children;
  if ((row(e).flags & kLeaf) == 0) {
    std::unordered_set<int> listed;
    row(e).onPath = true;
    for (const ContentItem& item : listContentItems(row(e).contentModel, row(e).groupMark)) {
      if (rs.errSw != 0) break;
      if (isPassedOver(item.name)) continue;
      const int c = findDtdElement(run, item.name.c_str());
      if (c == -1) {
        con.print("***** ERROR - could not locate element for %s\n", item.name.c_str());
        rs.setError();
        continue;
      }
      if (!listed.insert(c).second) {
        con.print("Element %s used more than once in type definition\n", row(c).name);
        continue;
      }
      children.push_back({c, item.mandatory, item.repeat});
      if (parms.recursive && row(c).onPath) {
        // Met below itself: not walked again, its member refers to its row.
        const int id = reserveElementId(run, row(c));
        if (parms.trace) con.print("element %s contains itself, member refers to id %d\n", row(c).name, id);
        continue;
      }
      if (parms.trace) {
        con.print("working on compound item varnum %d maxItems %d\n", c, static_cast<int>(children.size()) - 1);
      }
      ProcessChildren(run, c);
    }
    row(e).onPath = false;
  }
  return children;
}

// Everything of ProcessChildren between entering a level and leaving it.
void processLevel(DtdRun& run, int e) {
  if (!withinDepth(run, e) || !acceptElementName(run, e)) return;
  const DtdElement& el = run.tables.elements[static_cast<std::size_t>(e)];
  const char* name = el.name;
  const int firstAttr = findFirstAttr(run, name);
  if (reuseExistingElement(run, e, firstAttr)) return;
  if ((el.flags & kLeaf) != 0 && firstAttr == -1) {
    writeSimpleElement(run, e);
    return;
  }
  const std::vector<int> attrs = buildAttributes(run, name, firstAttr);
  const std::vector<ChildUse> children = buildChildren(run, e);
  writeComplexElement(run, e, attrs, children);
  // Also after an error below E: the line shows errSw.
  if (run.rs.parms.trace) {
    run.rs.con.print("<== ProcessChildren: Finished processing var %d %s errSw %d\n", e, name, run.rs.errSw);
  }
}

}  // namespace

void ProcessChildren(DtdRun& run, int e) {
  const DtdElement& el = run.tables.elements[static_cast<std::size_t>(e)];
  if (run.rs.parms.trace) {
    run.rs.con.print("==> ProcessChildren: var %d %s errSw %d depth %d\n", e, el.name, run.rs.errSw, run.depth);
  }
  if (run.rs.errSw != 0) return;
  ++run.depth;
  run.levelNames.resize(static_cast<std::size_t>(run.depth));
  run.levelNames.back() = el.name;
  processLevel(run, e);
  --run.depth;
}

namespace {

// Sizes the key registers and maps of the build from the declarations read,
// so that writing the rows does not grow them.
void reserveForBuild(DtdRun& run) {
  DtdTables& t = run.tables;
  std::size_t elementBytes = 0;
  for (const DtdElement& e : t.elements) elementBytes += std::strlen(e.name);
  std::size_t attributeBytes = 0;
  // "(XML.attr)" and the name, at most.
  for (const DtdAttribute& a : t.attributes) attributeBytes += 10 + std::strlen(a.attributeName);
  const std::size_t elements = t.elements.size() + 1;  // and the message's type
  repo::reserveKeys(run.repo, elements, elementBytes + 4 + run.rs.parms.messageName.size(),
                    elements + t.attributes.size(), elementBytes + attributeBytes, elements + t.attributes.size(),
                    elements + 2 * t.attributes.size());
  t.builtElements.reserve(t.elements.size());
  t.builtAttributes.reserve(t.attributes.size());
}

}  // namespace

void buildMessage(DtdRun& run, int root) {
  reserveForBuild(run);
  ProcessChildren(run, root);
  auto& rs = run.rs;
  const std::string messageName = rs.parms.messageName + rows::kMessageSuffix;
  const DtdElement& r = run.tables.elements[static_cast<std::size_t>(root)];
  if (rs.errSw != 0) return;
  const int type = repo::createType(run.repo, messageName.c_str());
  if (rs.errSw == 0) repo::createMessage(run.repo, messageName.c_str(), type);
  if (rs.errSw == 0 && !r.ignoredForName) {
    repo::createTypeMember(run.repo, type, r.kelId, 1, 1, 0, messageName.c_str(), r.name);
  }
  if (rs.errSw == 0) repo::updateNextElementId(run.repo);
  if (rs.errSw == 0) repo::updateParserType(run.repo);
}

}  // namespace dtd
