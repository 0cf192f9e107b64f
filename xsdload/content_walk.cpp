// The content model walk: one routine per kind of tag, each adding members
// to the type being filled; complex types are walked once, groups at every use.
#include "content_walk.h"

#include <algorithm>
#include <string>

#include "child_rules.h"
#include "derivation.h"
#include "facets.h"
#include "resolution.h"
#include "schema_model.h"
#include "vocabulary.h"
#include "xsd_run.h"

namespace xsd {

namespace {

// Opens the cycle scope of one type: declarations walked into enclosing
// types may legitimately be walked again into this one. The type's members
// owe nothing to the groups around the element that led to it.
class TypeScope {
 public:
  // Saves the barrier and both occurrence flags, then starts afresh for this type. With active
  // holding group 7 alone, the barrier becomes 1 and type 50 is pushed at index 1. CycleGuard then
  // searches from index 1, so group 7 may be walked again inside type 50, while a derivation that
  // leads back to type 50 is still caught.
  TypeScope(XsdRun& run, int xmlId)
      : walk_(run.model.walk), saved_(walk_.barrier), optional_(walk_.optional), repeated_(walk_.repeated) {
    // Must be read before the push: taken afterwards, the barrier would lie above the type's own
    // entry and hide it from the cycle search.
    walk_.barrier = walk_.active.size();
    walk_.active.push_back(xmlId);
    walk_.optional = false;
    walk_.repeated = false;
  }
  ~TypeScope() {
    // Guards opened while the type was walked are destroyed before this scope, so the last entry
    // is this type's own id again.
    walk_.active.pop_back();
    walk_.barrier = saved_;
    walk_.optional = optional_;
    walk_.repeated = repeated_;
  }
  TypeScope(const TypeScope&) = delete;
  TypeScope& operator=(const TypeScope&) = delete;

 private:
  WalkState& walk_;
  std::size_t saved_;
  bool optional_;
  bool repeated_;
};

// A maxOccurs of -1 counts as repeating, although it is less than 1. So 0 and 1 give false, while
// 2 and -1 give true.
bool repeats(int maxOccurs) { return maxOccurs > 1 || maxOccurs == -1; }

// The particles that a choice chooses between.
int branchCount(XsdRun& run, int choiceId) {
  // Counts direct children only: a nested sequence is one branch however many elements it holds.
  // Annotations and other kinds do not count.
  int n = 0;
  for (int c = run.xml.tagAt(choiceId).firstChild; c != 0; c = run.xml.tagAt(c).nextSibling) {
    const TagKind kind = run.xml.tagAt(c).elemType;
    if (kind == TagKind::Element || kind == TagKind::Group || kind == TagKind::Sequence || kind == TagKind::Choice ||
        kind == TagKind::Any) {
      ++n;
    }
  }
  return n;
}

// The occurrence that a model group or group reference lends the particles
// inside it, for as long as they are walked.
class OccursScope {
 public:
  // The flags are only ever raised here, never cleared, so a group with minOccurs 1 inside an
  // optional one still lends optional to its particles. The values found on entry come back when
  // the scope ends.
  OccursScope(XsdRun& run, int groupId, bool choice)
      : walk_(run.model.walk), optional_(walk_.optional), repeated_(walk_.repeated) {
    const XmlTag& g = run.xml.tagAt(groupId);
    // A choice between two or more branches makes each of them optional, since an instance may use
    // another one. With a single branch there is no alternative, and only minOccurs 0 makes it
    // optional.
    if (g.minOccurs == 0 || (choice && branchCount(run, groupId) > 1)) walk_.optional = true;
    if (repeats(g.maxOccurs)) walk_.repeated = true;
  }
  ~OccursScope() {
    walk_.optional = optional_;
    walk_.repeated = repeated_;
  }
  OccursScope(const OccursScope&) = delete;
  OccursScope& operator=(const OccursScope&) = delete;

 private:
  WalkState& walk_;
  bool optional_;
  bool repeated_;
};

// Records on the member just appended what the schema says of its use.
void markLastMember(XsdRun& run, bool mandatory, bool repeat) {
  // Takes the last row of the table, so it has to run straight after createTypeEntryEntry. Once a
  // nested type has been walked, the last row may belong to that type.
  TypeEntryEntry& member = run.model.typeEntries.back();
  member.mandatory = mandatory;
  member.repeat = repeat;
}

// The length a simple use asks of its row: the facets' bound, or the
// default where there is none or it is larger.
int lengthOfUse(int bound) { return bound < 0 || bound > kDefaultMaxLength ? kDefaultMaxLength : bound; }

// A shared row holds the longest value any of its uses allows.
void widenMaxLength(int& maxLength, int bound) { maxLength = std::max(maxLength, lengthOfUse(bound)); }

}  // namespace

// The depth is raised even when the limit is passed, and the destructor always lowers it, so the
// count stays balanced. Level 2000 is still accepted and level 2001 is refused. The guard does not
// stop anything itself: the caller has to test ok().
DepthGuard::DepthGuard(XsdRun& run, int xmlId) : run_(run), ok_(++run.model.walk.depth <= kMaxWalkDepth) {
  // The flag keeps the message to one, though many siblings may reach the same depth.
  if (!ok_ && !run.model.walk.depthReported) {
    run.model.walk.depthReported = true;
    run.rs.con.print("*****Error - schema nesting deeper than %d levels at XMLid=%d\n", kMaxWalkDepth, xmlId);
    run.rs.setError();
  }
}

DepthGuard::~DepthGuard() { --run_.model.walk.depth; }

// The counter stops at the limit, so it cannot overflow: the first 2,000,000 visits return true
// and every later one returns false. The steps are never given back, unlike the depth, because
// they measure the total work and not the nesting.
bool countWalkStep(XsdRun& run, int xmlId) {
  WalkState& walk = run.model.walk;
  if (walk.steps < kMaxWalkSteps) {
    ++walk.steps;
    return true;
  }
  if (!walk.stepsReported) {
    walk.stepsReported = true;
    run.rs.con.print("*****Error - content model walk passed %d tags at XMLid=%d: groups referenced too many times "
                     "- walk stopped\n",
                     kMaxWalkSteps, xmlId);
    run.rs.setError();
  }
  return false;
}

CycleGuard::CycleGuard(XsdRun& run, int declId, int refId, Chain chain)
    : stack_(chain == Chain::Content ? run.model.walk.active : run.model.walk.simpleChain), ok_(true) {
  // TypeScope moves the barrier for the content stack only. A simpleType chain is therefore
  // searched from its beginning.
  const std::size_t floor = chain == Chain::Content ? run.model.walk.barrier : 0;
  const auto hit = std::find(stack_.begin() + static_cast<std::ptrdiff_t>(floor), stack_.end(), declId);
  if (hit == stack_.end()) {
    // Only a declaration not yet on the searched part of the stack is pushed, and ok_ stays true
    // to tell the destructor to remove it.
    stack_.push_back(declId);
    return;
  }
  ok_ = false;
  // The text begins at the earlier entry of the same declaration, leaving out what merely led
  // there. With C, A and B on the stack and A met again, it reads "A -> B -> A".
  std::string cycle;
  for (auto it = hit; it != stack_.end(); ++it) {
    cycle += run.rs.names.at(run.xml.tagAt(*it).name);
    cycle += " -> ";
  }
  cycle += run.rs.names.at(run.xml.tagAt(declId).name);
  run.rs.con.print("*****Error - %s %s refers to itself: %s (XMLid=%d)\n", kindWord(run.xml.tagAt(declId).elemType),
                   run.rs.names.at(run.xml.tagAt(declId).name), cycle.c_str(), refId);
  run.rs.setError();
}

// A guard that found a cycle pushed nothing. Popping here regardless would remove the entry of an
// enclosing guard that is still active.
CycleGuard::~CycleGuard() {
  if (ok_) stack_.pop_back();
}

// Looks for an existing row first and returns it without walking the members again. For a new
// type, the row is created and tied to the tag before the members are walked, which is what lets a
// type contain elements of its own type.
int processComplexType(XsdRun& run, int xmlId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processComplexType: XMLtypeId=%d\n", xmlId);
  int typeId = findTypeByXmlId(run, xmlId);
  DepthGuard depth(run, xmlId);
  if (typeId == 0 && depth.ok()) {
    // An anonymous type is given a generated name, stored on its tag, because the row is created
    // by name.
    if (run.xml.tagAt(xmlId).name == 0) {
      const int name = createNameForType(run, xmlId);
      run.xml.tagAt(xmlId).name = name;
      // A schema's declaration index holds its children's names.
      const int parent = run.xml.tagAt(xmlId).parent;
      if (run.xml.tagAt(parent).elemType == TagKind::Schema) run.model.decls.bySchema.erase(parent);
    }
    const int name = run.xml.tagAt(xmlId).name;
    // A result of 0 means that the name is already held. The row found under that name supplies
    // the XMLid of the first declaration for the message.
    typeId = createTypeEntry(run, name);
    if (typeId == 0) {
      const int first = run.model.typeByName.at(name);
      con.print("*****Error - complexType %s declared twice: XMLid=%d and XMLid=%d\n", run.rs.names.at(name),
                run.model.types[static_cast<std::size_t>(first)].xmlId, xmlId);
      run.rs.setError();
    } else {
      // These two links must be in place before the loop below. An element inside this type that
      // names the type again then finds its row and does not start a second walk.
      run.model.setTypeXmlId(typeId, xmlId);
      run.xml.tagAt(xmlId).typeId = typeId;
      // The walk below can add rows to this same table, so the reference is used only before it
      // begins.
      TypeEntry& t = run.model.types[static_cast<std::size_t>(typeId)];
      if ((t.flag & kTypeWalked) == 0) {
        t.flag |= kTypeWalked;
        TypeScope scope(run, xmlId);
        // The children go through processEntry, which checks for errors and guards the depth for
        // each of them, so after an error the remaining children are passed over.
        for (int c = run.xml.tagAt(xmlId).firstChild; c != 0; c = run.xml.tagAt(c).nextSibling) {
          processEntry(run, c, typeId);
        }
      }
    }
  }
  if (trace) con.print("<== processComplexType for XMLtypeId=%d returned %d\n", xmlId, typeId);
  return typeId;
}

void processEntry(XsdRun& run, int child, int typeId) {
  if (run.rs.errSw) return;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  const TagKind kind = run.xml.tagAt(child).elemType;
  if (trace) con.print("==> processEntry: child=%d, typeId=%d elemType=%d\n", child, typeId, kindNumber(kind));
  DepthGuard depth(run, child);
  // The child stands in for the parent too, as the warning for complexType children does not print
  // a parent.
  if (depth.ok()) walkChild(run, ChildrenOf::ComplexType, child, child, typeId);
  if (trace) con.print("<== processEntry: typeId=%d\n", typeId);
}

void processSequence(XsdRun& run, int seqId, int typeId) {
  if (run.rs.errSw) return;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processSequence: seqId=%d, typeId=%d\n", seqId, typeId);
  DepthGuard depth(run, seqId);
  // Has to be alive while the children are walked, since elementBody reads the flags it sets.
  // Leaving the function restores them for the next sibling.
  OccursScope occurs(run, seqId, false);
  if (depth.ok()) walkChildren(run, ChildrenOf::Sequence, seqId, typeId);
  if (trace) con.print("<== processSequence: seqId=%d, typeId=%d\n", seqId, typeId);
}

void processChoice(XsdRun& run, int choiceId, int typeId) {
  if (run.rs.errSw) return;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processChoice: choiceId=%d, typeId=%d\n", choiceId, typeId);
  DepthGuard depth(run, choiceId);
  // Passing true lets the number of branches make the members optional, even where the choice
  // itself has minOccurs 1.
  OccursScope occurs(run, choiceId, true);
  if (depth.ok()) walkChildren(run, ChildrenOf::Choice, choiceId, typeId);
  if (trace) con.print("<== processChoice: choiceId=%d, typeId=%d\n", choiceId, typeId);
}

void processAll(XsdRun& run, int allId, int typeId) {
  if (run.rs.errSw) return;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processAll: allId=%d, typeId=%d\n", allId, typeId);
  DepthGuard depth(run, allId);
  // An all lends only its own occurrence: its members are not alternatives, so their number does
  // not matter.
  OccursScope occurs(run, allId, false);
  if (depth.ok()) walkChildren(run, ChildrenOf::All, allId, typeId);
  if (trace) con.print("<== processAll: allId=%d, typeId=%d\n", allId, typeId);
}

void processGroup(XsdRun& run, int xmlId, int typeId) {
  if (run.rs.errSw) return;
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processGroup: XMLid=%d, typeId=%d\n", xmlId, typeId);
  DepthGuard depth(run, xmlId);
  int defId = xmlId;
  // Without a ref, defId stays the tag itself and its own children are walked. The lookup is left
  // out when the depth limit is passed.
  if (depth.ok() && run.xml.tagAt(xmlId).ref != 0) {
    defId = findGroupByRef(run, xmlId, run.xml.tagAt(xmlId).ref);
    if (defId == 0) {
      con.print("*****Error - unable to find reference for XMLid=%d\n", xmlId);
      run.rs.setError();
    }
  }
  if (depth.ok() && defId != 0) {
    // The guard is keyed by the definition, not the reference, so different references to the same
    // group are recognised as one cycle. Two references side by side are no cycle: the first guard
    // has popped its entry before the second is built.
    CycleGuard cycle(run, defId, xmlId);
    // The reference's occurrence is the group's.
    OccursScope occurs(run, xmlId, false);
    if (cycle.ok()) walkChildren(run, ChildrenOf::Group, defId, typeId, xmlId);
  }
  if (trace) con.print("<== processGroup: XMLid=%d\n", xmlId);
}

namespace {

// processElement after its entry line; returns the Elements Table row (0 when none).
int elementBody(XsdRun& run, int xmlId, int typeId) {
  auto& con = run.rs.con;
  // From here on declId supplies the name and type, and xmlId supplies the occurrence. They are
  // the same tag unless the element is a ref.
  int declId = xmlId;
  const int ref = run.xml.tagAt(xmlId).ref;
  if (ref != 0) {
    declId = findElementRefFromName(run, ref, xmlId);
    if (declId == 0) {
      con.print("*****Error - unresolved reference in id=%d %s\n", xmlId, run.rs.names.at(ref));
      run.rs.setError();
      return 0;
    }
  }
  const XmlTag& decl = run.xml.tagAt(declId);
  int datatype = decl.datatype;
  // A declaration with neither a type nor any child accepts any content, as XML Schema prescribes
  // for an element without a type.
  if (datatype == 0 && decl.typeName == 0 && decl.firstChild == 0) datatype = kAnyTypeDatatype;
  if (decl.name == 0) {
    con.print("*****Error - Element %d has no name\n", xmlId);
    run.rs.setError();
    return 0;
  }
  const int elemId = createElementEntry(run, declId);
  // The row is looked up by index at each use. Walking the element's type can add elements to the
  // table, and a reference held across that could be left dangling.
  auto row = [&run, elemId]() -> ElementEntry& {
    return run.model.elements[static_cast<std::size_t>(elemId)];
  };
  row().minOccurs = run.xml.tagAt(xmlId).minOccurs;
  row().maxOccurs = run.xml.tagAt(xmlId).maxOccurs;
  createTypeEntryEntry(run, typeId, kElementMember, elemId);
  const WalkState& walk = run.model.walk;
  // The member is mandatory only if the element and all the groups around it within this type
  // require it. An element with minOccurs 1 in a sequence with minOccurs 0 is therefore not
  // mandatory, and one with maxOccurs 1 in a repeating group does repeat. This must happen before
  // the type is walked, because the walk replaces the last member.
  markLastMember(run, row().minOccurs >= 1 && !walk.optional, repeats(row().maxOccurs) || walk.repeated);
  if (datatype != 0) {
    row().datatype = static_cast<std::uint8_t>(datatype);
    widenMaxLength(row().maxLength, kNoMaxLength);
    return elemId;
  }
  const int declName = run.xml.tagAt(declId).name;
  const int typeName = run.xml.tagAt(declId).typeName;
  // The type is resolved from the declaration, not from the reference that led to it.
  const int typeDecl = typeName != 0 ? findTypeIdFromName(run, declId, typeName) : findAnonType(run, declId);
  if (typeDecl == 0) {
    con.print("*****Error - Element %s id %d has no type definition\n", run.rs.names.at(declName), xmlId);
    run.rs.setError();
    // The member was appended before the type was looked up, so the row is returned despite the
    // error, without a type.
    return elemId;
  }
  const TagKind kind = run.xml.tagAt(typeDecl).elemType;
  if (kind == TagKind::SimpleType) {
    SimpleFacets facets;
    const int simple = processSimpleType(run, typeDecl, &facets);
    row().datatype = static_cast<std::uint8_t>(simple);
    // The length only grows: if the row holds 10 and this use allows 25, it becomes 25, and a
    // later use of 10 leaves it there, given a default of at least 25.
    widenMaxLength(row().maxLength, maxLengthOf(facets, simple));
    if (simple == 0) {
      con.print("*****Error - no base type for SimpleType %d\n", typeDecl);
      run.rs.setError();
    }
  } else if (kind == TagKind::ComplexType) {
    // The tag already carries its row id while its type is still being walked. For a recursive
    // type this ends the recursion here, with the element pointing at the unfinished row.
    int complexId = run.xml.tagAt(typeDecl).typeId;
    if (complexId == 0) complexId = processComplexType(run, typeDecl);
    row().type = complexId;
  } else {
    con.print("*****Error - unrecognized element type %d for element %s id %d\n", kindNumber(kind),
              run.rs.names.at(declName), xmlId);
    run.rs.setError();
  }
  return elemId;
}

}  // namespace

void processElement(XsdRun& run, int xmlId, int typeId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  const int ref = run.xml.tagAt(xmlId).ref;
  if (trace)
    con.print("==> processElement: xmlId=%d, typeId=%d refPtr=%d %s\n", xmlId, typeId, ref, run.rs.names.at(ref));
  // Tested after the entry trace, so a call cut short by an earlier error shows an entry line and
  // no exit line.
  if (run.rs.errSw) return;
  DepthGuard depth(run, xmlId);
  // Id 0 stands for no element. The exit trace still reads the row at that id, so the elements
  // table must have a row 0.
  const int elemId = depth.ok() ? elementBody(run, xmlId, typeId) : 0;
  if (trace) {
    con.print("<== processElement returned elemId=%d %s for xmlId=%d, typeId=%d\n", elemId,
              run.rs.names.at(run.model.elements[static_cast<std::size_t>(elemId)].name), xmlId, typeId);
  }
}

namespace {

// insertAttr after its entry line; returns the declaration used.
int attrBody(XsdRun& run, int xmlId, int typeId) {
  auto& con = run.rs.con;
  int declId = xmlId;
  const int ref = run.xml.tagAt(xmlId).ref;
  // Read from the tag at the point of use: for a ref, the required flag on the global declaration
  // has no effect.
  const bool required = (run.xml.tagAt(xmlId).flags & flag::kUseRequired) != 0;
  // Tried before the ordinary lookup. A nonzero name makes the attribute a plain string member
  // without needing a declaration in the schema.
  if (const int xmlName = ref != 0 ? xmlNamespaceAttribute(run, ref, xmlId) : 0; xmlName != 0) {
    createTypeEntryEntry(run, typeId, kAttributeMember, createAttrEntry(run, xmlName, kDatatypeString));
    markLastMember(run, required, false);
    return xmlId;
  }
  if (ref != 0) {
    const int found = findAttrRefFromName(run, ref, xmlId);
    if (found == 0) {
      con.print("*****Error - unresolved reference in id=%d %s\n", xmlId, run.rs.names.at(ref));
      run.rs.setError();
      // A named tag with a broken ref adds nothing; a bare ref is reported below.
      if (run.xml.tagAt(xmlId).name != 0) return xmlId;
    } else {
      declId = found;
    }
  }
  const int name = run.xml.tagAt(declId).name;
  if (name == 0) {
    con.print("*****Error - Attribute %d has no name\n", xmlId);
    run.rs.setError();
    return declId;
  }
  int datatype = run.xml.tagAt(declId).datatype;
  int bound = kNoMaxLength;
  if (datatype == 0) {
    const int typeName = run.xml.tagAt(declId).typeName;
    // The same rule as for elements, but with the any simple type, since an attribute cannot hold
    // child elements.
    if (typeName == 0 && run.xml.tagAt(declId).firstChild == 0) {
      datatype = kAnySimpleTypeDatatype;
    } else {
      const int typeDecl =
          typeName != 0 ? findTypeIdFromName(run, declId, typeName) : findAnonType(run, declId);
      // Leaves before any row is created, so an attribute whose type is not found adds no member,
      // unlike an element in the same position.
      if (typeDecl == 0) {
        con.print("*****Error - attribute %s has no type definition\n", run.rs.names.at(name));
        run.rs.setError();
        return declId;
      }
      SimpleFacets facets;
      datatype = processSimpleType(run, typeDecl, &facets);
      bound = maxLengthOf(facets, datatype);
      // A missing base type is reported, but the attribute is still entered below with datatype 0.
      if (datatype == 0) {
        con.print("*****Error - no base type for attribute %s\n", run.rs.names.at(name));
        run.rs.setError();
      }
    }
  }
  const int attrId = createAttrEntry(run, name, datatype);
  // The bound is still kNoMaxLength here unless a simpleType was processed above and its facets
  // gave another.
  run.model.attributes[static_cast<std::size_t>(attrId)].maxLength = lengthOfUse(bound);
  createTypeEntryEntry(run, typeId, kAttributeMember, attrId);
  markLastMember(run, required, false);
  return declId;
}

}  // namespace

void insertAttr(XsdRun& run, int xmlId, int typeId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  const XmlTag& tag = run.xml.tagAt(xmlId);
  if (trace)
    con.print("==> insertAttr: xmlId=%d (%s), typeId=%d\n", xmlId, run.rs.names.at(tag.ref != 0 ? tag.ref : tag.name),
              typeId);
  // There is no test of the error switch before this call, so attributes met after an error are
  // still examined and can report errors of their own.
  const int declId = attrBody(run, xmlId, typeId);
  if (trace) con.print("<== insertAttr: refId=%d, typeId=%d\n", declId, typeId);
}

void processAttrGroup(XsdRun& run, int xmlId, int typeId) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) con.print("==> processAttrGroup: xmlId=%d, typeId=%d\n", xmlId, typeId);
  DepthGuard depth(run, xmlId);
  int defId = xmlId;
  const int ref = run.xml.tagAt(xmlId).ref;
  if (depth.ok() && ref != 0) {
    defId = findAttrGroupFromName(run, ref, xmlId);
    if (defId == 0) {
      con.print("*****Error - unresolved reference in id=%d %s\n", xmlId, run.rs.names.at(ref));
      run.rs.setError();
    }
  }
  if (depth.ok() && defId != 0) {
    // Shares the content stack with groups and types. The entries are tag ids, so an
    // attributeGroup and a group of the same name are not confused. No occurrence scope is opened,
    // as attributes take their required mark from their own tag.
    CycleGuard cycle(run, defId, xmlId);
    if (cycle.ok()) walkChildren(run, ChildrenOf::AttributeGroup, defId, typeId, xmlId);
  }
  if (trace) con.print("<== processAttrGroup: xmlId=%d\n", xmlId);
}

void processAny(XsdRun& run, int xmlId, int typeId) {
  // Adds no member and leaves the error switch alone, so the walk goes on with the next particle.
  run.rs.con.print("*****Warning: Any tag ignored id %d typeId %d\n", xmlId, typeId);
}

void processAnyAttribute(XsdRun& run, int xmlId, int typeId) {
  // A warning only: the type is loaded without any trace of the wildcard in its members.
  run.rs.con.print("*****Warning: anyAttribute tag found for tagId=%d, typeId=%d\n", xmlId, typeId);
  run.rs.con.print("***** anyAttribute tag has been ignored\n");
}

}  // namespace xsd
