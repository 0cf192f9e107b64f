// Repository item generation: the model tables become repository rows, with
// the rows that the message set already holds reused by name.
#include "kel_items.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace xsd {

namespace {

// MAX_LENGTH of a new length row: 254 unless LENGTHS asks for the facets'.
int lengthOf(const XsdRun& run, int maxLength) {
  // With LENGTHS on, 10 gives 10 and 300 gives 300: the default is a fallback, not an upper limit.
  // A negative maxLength means that no facet bounds the value and gives 254; 0 is a real bound and
  // is kept.
  return run.rs.parms.lengths && maxLength >= 0 ? maxLength : kDefaultMaxLength;
}

struct Indicators {
  std::int16_t mandatory;
  std::int16_t repeat;
};

// MANDATORY_IND and REPEAT_ITEM_IND of a member: 0 and 0 unless OCCURS asks
// for the schema's.
Indicators indicatorsOf(const XsdRun& run, const TypeEntryEntry& member) {
  if (!run.rs.parms.occurs) return {0, 0};
  // A mandatory member that does not repeat gives 1 and 0.
  return {static_cast<std::int16_t>(member.mandatory ? 1 : 0), static_cast<std::int16_t>(member.repeat ? 1 : 0)};
}

// Looks the type up by name and takes over its id. When id stays 0 the row is left untouched,
// which tells createTypes to create it.
void findExistingType(XsdRun& run, int index) {
  TypeEntry& t = run.model.types[index];
  int id = 0;
  repo::findTypeByName(run.repo, run.rs.names.at(t.name), &id);
  if (id != 0) {
    t.kelId = id;
    t.flag |= kReused;
    if (run.rs.parms.verbose) {
      run.rs.con.print("Type %s kelId %d found in database, reused\n", run.rs.names.at(t.name), id);
    }
  }
}

void findExistingElement(XsdRun& run, int index) {
  ElementEntry& e = run.model.elements[index];
  int id = 0;
  int second = 0;
  // The last argument is 1 for an element with a datatype and 0 for one with a type. Attributes
  // pass 1 as well, since they are stored as string elements.
  repo::findElementByName(run.repo, run.rs.names.at(e.name), &id, &second, e.datatype != 0 ? 1 : 0);
  if (id != 0) {
    e.kelId = id;
    // The length row comes with the reused element. createElements then skips the element, so
    // LENGTHS has no influence on it.
    e.kelLen = second;
    e.flag |= kReused;
    if (run.rs.parms.verbose) {
      run.rs.con.print("Element %s id %d found in database, reused\n", run.rs.names.at(e.name), id);
    }
  }
}

// `firstWithId` maps an attribute name to the first earlier row that has a
// repository id, which is the row a scan from the top would meet first.
void findExistingAttr(XsdRun& run, int index, const std::string& elementName,
                      const std::unordered_map<int, int>& firstWithId) {
  AttributeEntry& a = run.model.attributes[index];
  // An earlier attribute of the same name settles the matter without a repository lookup. The flag
  // is set here even if that earlier row was created in this very run, so kReused does not prove
  // that the repository held the element beforehand.
  auto earlier = firstWithId.find(a.name);
  if (earlier != firstWithId.end()) {
    const AttributeEntry& e = run.model.attributes[earlier->second];
    a.kelId = e.kelId;
    a.kelLen = e.kelLen;
    a.flag |= kReused;
    return;
  }
  int id = 0;
  int second = 0;
  // Searches for the name as it would be stored, with the mark in front when insertAttrs is on,
  // and not for the bare attribute name.
  repo::findElementByName(run.repo, elementName.c_str(), &id, &second, 1);
  if (id != 0) {
    a.kelId = id;
    a.kelLen = second;
    a.flag |= kReused;
    if (run.rs.parms.verbose) {
      run.rs.con.print("Attribute %s id %d found in database, reused\n", run.rs.names.at(a.name), id);
    }
  }
}

// Must run before createElements, which reads the kelId of a type when it creates an element of
// that type. Model rows count from 1, as index 0 means none in the chains.
void createTypes(XsdRun& run) {
  for (int i = 1; i <= run.model.typeCount(); ++i) {
    if (run.rs.errSw) return;
    findExistingType(run, i);
    TypeEntry& t = run.model.types[i];
    if (t.kelId == 0) t.kelId = repo::createType(run.repo, run.rs.names.at(t.name));
  }
}

void createElements(XsdRun& run) {
  for (int i = 1; i <= run.model.elementCount(); ++i) {
    if (run.rs.errSw) return;
    findExistingElement(run, i);
    ElementEntry& e = run.model.elements[i];
    // A reused element gets no new length row and no new language names.
    if (e.kelId != 0) continue;
    const char* name = run.rs.names.at(e.name);
    if (e.datatype != 0) {
      // The length row comes first because the element row refers to it by id.
      e.kelLen = repo::createLength(run.repo, name, lengthOf(run, e.maxLength));
      e.kelId = repo::createElement(run.repo, name, repo::kStringTypeId, e.kelLen);
    } else {
      // e.type is an index into the model's types; the repository needs the id that createTypes
      // stored there.
      e.kelTyp = run.model.types[e.type].kelId;
      e.kelId = repo::createElement(run.repo, name, e.kelTyp, 0);
    }
    repo::insertLanguageNames(run.repo, e.kelId, name);
  }
}

void createAttributes(XsdRun& run) {
  std::unordered_map<int, int> firstWithId;
  firstWithId.reserve(static_cast<std::size_t>(run.model.attributeCount()));
  // Attributes of one name share one element: its length row fits them all.
  std::unordered_map<int, int> longestByName;
  // A separate pass is needed because the shared length row is written at the first attribute of a
  // name, before the later ones are reached. With bounds of 5 and 12 for one name, the row gets
  // 12.
  if (run.rs.parms.lengths) {
    for (int i = 1; i <= run.model.attributeCount(); ++i) {
      const AttributeEntry& a = run.model.attributes[i];
      int& longest = longestByName.try_emplace(a.name, kNoMaxLength).first->second;
      longest = std::max(longest, a.maxLength);
    }
  }
  std::string elementName;  // its buffer kept from row to row
  for (int i = 1; i <= run.model.attributeCount(); ++i) {
    if (run.rs.errSw) return;
    const char* attrName = run.rs.names.at(run.model.attributes[i].name);
    elementName.assign(run.rs.parms.insertAttrs ? rows::kAttributeMark : "").append(attrName);
    findExistingAttr(run, i, elementName, firstWithId);
    AttributeEntry& a = run.model.attributes[i];
    if (a.kelId == 0) {
      // The map is filled only when LENGTHS is on, and then for every attribute name; without that
      // test, at() would throw.
      const int maxLength = run.rs.parms.lengths ? longestByName.at(a.name) : kNoMaxLength;
      a.kelLen = repo::createLength(run.repo, elementName.c_str(), lengthOf(run, maxLength));
      a.kelId = repo::createElement(run.repo, elementName.c_str(), repo::kStringTypeId, a.kelLen);
      // The language names take the plain attribute name, even where the element's own name
      // carries the mark.
      repo::insertLanguageNames(run.repo, a.kelId, attrName);
    }
    // emplace keeps the first row entered for a name. A row whose id is still 0 stays out, so
    // later attributes never copy an empty id.
    if (a.kelId != 0) firstWithId.emplace(a.name, i);
  }
}

// Links each type to its attributes and then its elements. It needs the ids from all three earlier
// steps, since both the member keys and the member rows are built from them.
void createMembers(XsdRun& run) {
  SchemaModel& m = run.model;
  console::Console& con = run.rs.con;
  for (int t = 1; t <= m.typeCount(); ++t) {
    if (run.rs.errSw) return;
    const TypeEntry& type = m.types[t];
    const char* typeName = run.rs.names.at(type.name);
    // One count runs through both chains: two attributes and three elements are numbered 1, 2 and
    // 3, 4, 5.
    int seq = 1;
    // A type with more members than SEQUENCE_NUM can number stops at the first
    // member beyond: the error is printed once and nothing further is written.
    bool fits = true;
    for (int k = type.firstAttr; k != 0 && !run.rs.errSw; k = m.typeEntries[k].next, ++seq) {
      const AttributeEntry& a = m.attributes[m.typeEntries[k].attr];
      const char* attrName = run.rs.names.at(a.name);
      // The key is made of repository ids, not names or model rows, so two entries that share one
      // repository element count as the same member.
      if (findOrAddMemberKey(run, repo::typeMemberKey(type.kelId, a.kelId)) == 1) {
        con.print("*****Warning - attribute/element name appears more than once in type\n");
        con.print(" Later occurences of %s will be ignored\n", attrName);
        // The loop step still runs, so a skipped duplicate uses up its number: a, a, b gives
        // members 1 and 3.
        continue;
      }
      // Has to precede the cast to 16 bits below. A false result also keeps the element loop from
      // starting.
      fits = repo::sequenceNumberFits(run.repo, seq, typeName);
      if (!fits) break;
      const Indicators ind = indicatorsOf(run, m.typeEntries[k]);
      repo::createTypeMember(run.repo, type.kelId, a.kelId, static_cast<std::int16_t>(seq), ind.mandatory,
                             ind.repeat, typeName, attrName);
      repo::createMemberAttr(run.repo, run.repo.attempt.nextMbrAttr, type.kelId, a.kelId);
    }
    // Unlike the attribute chain, the element chain is followed to its end.
    for (int k = type.firstElem; k != 0 && fits; k = m.typeEntries[k].next, ++seq) {
      const ElementEntry& e = m.elements[m.typeEntries[k].elem];
      const char* elemName = run.rs.names.at(e.name);
      // Uses the same register as the attributes, so an element whose id was already linked as an
      // attribute of this type is dropped too.
      if (findOrAddMemberKey(run, repo::typeMemberKey(type.kelId, e.kelId)) == 1) {
        con.print("*****Warning - element name appears more than once in type\n");
        con.print(" Later occurences of %s will be ignored\n", elemName);
        continue;
      }
      fits = repo::sequenceNumberFits(run.repo, seq, typeName);
      if (!fits) break;
      const Indicators ind = indicatorsOf(run, m.typeEntries[k]);
      repo::createTypeMember(run.repo, type.kelId, e.kelId, static_cast<std::int16_t>(seq), ind.mandatory,
                             ind.repeat, typeName, elemName);
      if (e.kelTyp == 0) repo::createMemberAttr(run.repo, run.repo.attempt.nextMbrAttr, type.kelId, e.kelId);
    }
  }
}

}  // namespace

// Tests and registers in one step: the first call with a key returns 0 and every later one returns
// 1 while the register holds it. It must therefore be called just once for each member.
int findOrAddMemberKey(XsdRun& run, const std::string& key) {
  repo::KeyRegister& reg = run.repo.attempt.typeMemberKeys;
  if (reg.contains(key)) return 1;
  reg.add(key);
  return 0;
}

void createKELitems(XsdRun& run) {
  const bool trace = run.rs.parms.trace;
  if (trace) run.rs.con.print("==> createKELitems\n");
  const SchemaModel& m = run.model;
  std::size_t typeBytes = 0;
  std::size_t elementBytes = 0;
  // Counted as if each attribute needed a length row of its own; reuse and shared names can only
  // lower that. Three attributes and four elements, three of them with a datatype, give 6.
  std::size_t lengths = static_cast<std::size_t>(m.attributeCount());
  for (int i = 1; i <= m.typeCount(); ++i) typeBytes += std::strlen(run.rs.names.at(m.types[i].name));
  for (int i = 1; i <= m.elementCount(); ++i) {
    elementBytes += std::strlen(run.rs.names.at(m.elements[i].name));
    if (m.elements[i].datatype != 0) ++lengths;
  }
  // "(XML.attr)" and the name, at most.
  for (int i = 1; i <= m.attributeCount(); ++i) elementBytes += 10 + std::strlen(run.rs.names.at(m.attributes[i].name));
  repo::reserveKeys(run.repo, static_cast<std::size_t>(m.typeCount()), typeBytes,
                    static_cast<std::size_t>(m.elementCount() + m.attributeCount()), elementBytes, lengths,
                    static_cast<std::size_t>(m.typeEntryCount()));
  // The order is fixed by the ids each step takes from the ones before. No test of errSw is needed
  // in between, as each step checks it before handling a row.
  createTypes(run);
  createElements(run);
  createAttributes(run);
  createMembers(run);
  if (trace) run.rs.con.print("<== createKELitems errSw=%d\n", run.rs.errSw);
}

void buildKELdata(XsdRun& run, int msgType) {
  const bool trace = run.rs.parms.trace;
  if (trace) run.rs.con.print("==> buildKELdata: msgType=%d\n", msgType);
  const std::string rowName = run.rs.parms.messageName + rows::kMessageSuffix;
  // The repository knows the message by messageName with the suffix added, not by the bare
  // parameter.
  const int msgId = repo::createMessage(run.repo, rowName.c_str(), msgType);
  // Each update runs only if everything before it succeeded, so a failed createMessage leaves both
  // undone. The closing trace line is printed either way.
  if (!run.rs.errSw) repo::updateNextElementId(run.repo);
  if (!run.rs.errSw) repo::updateParserType(run.repo);
  if (trace) run.rs.con.print("<== buildKELdata: msgId=%d\n", msgId);
}

}  // namespace xsd
