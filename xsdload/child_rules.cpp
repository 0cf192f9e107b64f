// Child handling of the content model walk as data: for each walker, the
// routine of every kind of child it takes, the kinds it skips and its warning.
#include "child_rules.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "content_walk.h"
#include "derivation.h"
#include "resolution.h"
#include "xsd_run.h"

namespace xsd {

namespace {

using ChildWalker = void (*)(XsdRun& run, int xmlId, int typeId);
using ChildWarning = void (*)(XsdRun& run, int parentId, int child, int typeId, TagKind kind);

// Tag kinds below this are structural; facets (100 on) are never taken.
constexpr int kStructuralKinds = 33;

// One walker's table. Both arrays are indexed by the numeric value of TagKind, and a null walker
// means that the kind is not taken. A kind that is neither taken nor skipped ends in `warn`, so
// every table has to supply one: walkChild calls it without a null check.
struct ChildRules {
  std::array<ChildWalker, kStructuralKinds> walkers{};
  std::array<bool, kStructuralKinds> skipped{};
  ChildWarning warn = nullptr;
  bool stopOnError = false;
};

constexpr ChildRules rules(std::initializer_list<std::pair<TagKind, ChildWalker>> taken,
                           std::initializer_list<TagKind> skipped, ChildWarning warn, bool stopOnError) {
  // Runs during constant evaluation for the tables below, so a kind numbered 33 or more in either
  // list is an index outside the arrays and stops the build instead of writing out of bounds.
  ChildRules r;
  for (const auto& [kind, walker] : taken) r.walkers[static_cast<std::size_t>(kind)] = walker;
  // Annotation kinds are skipped in every table, so the callers list only the kinds that are
  // particular to their walker.
  for (TagKind kind : {TagKind::Annotation, TagKind::AppInfo, TagKind::Documentation}) {
    r.skipped[static_cast<std::size_t>(kind)] = true;
  }
  for (TagKind kind : skipped) r.skipped[static_cast<std::size_t>(kind)] = true;
  r.warn = warn;
  r.stopOnError = stopOnError;
  return r;
}

// These two wrappers give the simple content routines the exact signature that the table's
// function pointer requires.
void simpleExtension(XsdRun& run, int xmlId, int typeId) { processSimpleExtension(run, xmlId, typeId); }
void simpleRestriction(XsdRun& run, int xmlId, int typeId) { processSimpleRestriction(run, xmlId, typeId); }

// The warnings: each names what its walker has room for.
void warnComplexType(XsdRun& run, int, int child, int typeId, TagKind kind) {
  // The parent is left out because processEntry passes the child itself as the parent, so printing
  // both would repeat one id.
  run.rs.con.print("*****Warning: child %d typeId %d elemType %d ignored\n", child, typeId, kindNumber(kind));
}
void warnSequence(XsdRun& run, int parentId, int child, int, TagKind kind) {
  run.rs.con.print("*****Warning: Unrecognized type in Sequence id %d child %d elemType=%d\n", parentId, child,
                   kindNumber(kind));
}
void warnChoice(XsdRun& run, int parentId, int child, int, TagKind kind) {
  run.rs.con.print("*****Warning: Unrecognized type in choice id %d child %d elemType=%d\n", parentId, child,
                   kindNumber(kind));
}
void warnAll(XsdRun& run, int parentId, int child, int, TagKind kind) {
  run.rs.con.print("*****Warning: Unrecognized type in all tag id %d child %d elemType=%d\n", parentId, child,
                   kindNumber(kind));
}
void warnGroup(XsdRun& run, int parentId, int child, int typeId, TagKind kind) {
  run.rs.con.print("*****Warning: invalid tag in groupId %d child %d typeId %d elemType %d ignored\n", parentId, child,
                   typeId, kindNumber(kind));
}
void warnAttributeGroup(XsdRun& run, int parentId, int child, int, TagKind kind) {
  run.rs.con.print("*****Warning: Unrecognized type in attributeGroup id %d child %d elemType=%d\n", parentId, child,
                   kindNumber(kind));
}
void warnBaseElements(XsdRun& run, int parentId, int child, int typeId, TagKind kind) {
  run.rs.con.print("*****Warning: baseId %d child %d typeId %d elemType %d ignored in addBaseElementsToType\n",
                   parentId, child, typeId, kindNumber(kind));
}
void warnBaseAttributes(XsdRun& run, int parentId, int child, int typeId, TagKind kind) {
  run.rs.con.print("*****Warning: baseId %d child %d typeId %d elemType %d ignored in addBaseAttributesToType\n",
                   parentId, child, typeId, kindNumber(kind));
}
void warnSimpleContent(XsdRun& run, int parentId, int child, int, TagKind kind) {
  run.rs.con.print("*****Warning: Unrecognized type in simpleType id %d child %d elemType=%d\n", parentId, child,
                   kindNumber(kind));
}

// An all is walked like a sequence wherever a complex type's content model
// may stand: directly in the complexType, in a derivation, in a group.
constexpr ChildRules kComplexType = rules({{TagKind::Attribute, insertAttr},
                                           {TagKind::AttributeGroup, processAttrGroup},
                                           {TagKind::Group, processGroup},
                                           {TagKind::SimpleContent, processSimpleContent},
                                           {TagKind::ComplexContent, processComplexContent},
                                           {TagKind::Sequence, processSequence},
                                           {TagKind::Choice, processChoice},
                                           {TagKind::All, processAll},
                                           {TagKind::Any, processAny},
                                           {TagKind::AnyAttribute, processAnyAttribute}},
                                          {}, warnComplexType, false);
// A choice is walked like a sequence: every alternative is a member.
constexpr ChildRules particles(ChildWarning warn) {
  // Sequence and choice differ only in the warning passed in. An all is not among the particles,
  // so one nested in a sequence or choice gets that warning and its elements are not walked.
  return rules({{TagKind::Element, processElement},
                {TagKind::Group, processGroup},
                {TagKind::Sequence, processSequence},
                {TagKind::Choice, processChoice},
                {TagKind::Any, processAny}},
               {}, warn, true);
}
constexpr ChildRules kSequenceRules = particles(warnSequence);
constexpr ChildRules kChoiceRules = particles(warnChoice);
// Only elements are taken here: a group, sequence, choice or any directly inside an all is
// reported and adds nothing.
constexpr ChildRules kAllRules = rules({{TagKind::Element, processElement}}, {}, warnAll, true);
// An element placed directly in a group is warned about. It has to stand inside the group's
// sequence, choice or all to become a member.
constexpr ChildRules kGroupRules = rules({{TagKind::Group, processGroup},
                                          {TagKind::Sequence, processSequence},
                                          {TagKind::Choice, processChoice},
                                          {TagKind::All, processAll}},
                                         {}, warnGroup, true);
// The walk of an attributeGroup does not stop on errors, so one pass can report several broken
// attributes of the same group.
constexpr ChildRules kAttributeGroupRules = rules({{TagKind::Attribute, insertAttr},
                                                   {TagKind::AttributeGroup, processAttrGroup},
                                                   {TagKind::AnyAttribute, processAnyAttribute}},
                                                  {}, warnAttributeGroup, false);
// The attribute kinds skipped here are the three that kBaseAttributes takes. A base type's
// attributes therefore cause no warning while its elements are being added. A kind moved between
// the two tables has to change in both.
constexpr ChildRules kBaseElements =
    rules({{TagKind::Group, processGroup},
           {TagKind::SimpleContent, processSimpleContent},
           {TagKind::ComplexContent, processComplexContent},
           {TagKind::Sequence, processSequence},
           {TagKind::Choice, processChoice},
           {TagKind::All, processAll},
           {TagKind::Any, processAny}},
          {TagKind::Attribute, TagKind::AttributeGroup, TagKind::AnyAttribute}, warnBaseElements, false);
constexpr ChildRules kBaseAttributes =
    rules({{TagKind::Attribute, insertAttr},
           {TagKind::AttributeGroup, processAttrGroup},
           {TagKind::AnyAttribute, processAnyAttribute}},
          {TagKind::Group, TagKind::Sequence, TagKind::Choice, TagKind::All, TagKind::Any}, warnBaseAttributes, false);
constexpr ChildRules kSimpleContentRules = rules(
    {{TagKind::Extension, simpleExtension}, {TagKind::Restriction, simpleRestriction}}, {}, warnSimpleContent, false);

// Returns a reference to a table with static lifetime, so callers may keep it. The switch has no
// default, which lets a compiler warn when a new ChildrenOf value has no case; the return after it
// only serves values outside the enumeration.
const ChildRules& rulesOf(ChildrenOf walker) {
  switch (walker) {
    case ChildrenOf::ComplexType:
      return kComplexType;
    case ChildrenOf::Sequence:
      return kSequenceRules;
    case ChildrenOf::Choice:
      return kChoiceRules;
    case ChildrenOf::All:
      return kAllRules;
    case ChildrenOf::Group:
      return kGroupRules;
    case ChildrenOf::AttributeGroup:
      return kAttributeGroupRules;
    case ChildrenOf::BaseElements:
      return kBaseElements;
    case ChildrenOf::BaseAttributes:
      return kBaseAttributes;
    case ChildrenOf::SimpleContent:
      return kSimpleContentRules;
  }
  return kComplexType;
}

}  // namespace

void walkChild(XsdRun& run, ChildrenOf walker, int parentId, int child, int typeId) {
  // Counted before the kind is looked at, so annotations, skipped kinds and warned kinds use up
  // the budget as well as the tags that are walked.
  if (!countWalkStep(run, child)) return;
  const ChildRules& r = rulesOf(walker);
  const TagKind kind = run.xml.tagAt(child).elemType;
  // This test must come before any indexing: a facet numbered 100 would read past the 33 entries
  // of both arrays. Such kinds fall through to the warning.
  if (kindNumber(kind) < kStructuralKinds) {
    // The walker is looked up before the skip flag, so a kind listed as both taken and skipped
    // would be walked.
    if (ChildWalker w = r.walkers[static_cast<std::size_t>(kind)]; w != nullptr) {
      w(run, child, typeId);
      return;
    }
    if (r.skipped[static_cast<std::size_t>(kind)]) return;
  }
  r.warn(run, parentId, child, typeId, kind);
}

// `parentId` is the tag whose children are walked and `reportId` the one that warnings name. They
// differ for references: if group ref 40 names definition 12, the children of 12 are walked and
// the warnings say 40.
void walkChildren(XsdRun& run, ChildrenOf walker, int parentId, int typeId, int reportId) {
  const bool stopOnError = rulesOf(walker).stopOnError;
  // Id 0 ends the sibling list. The error switch is read again before each child, so with
  // stopOnError an error raised inside one child keeps the next from being visited, and one
  // already set on entry means that no child is walked.
  for (int c = run.xml.tagAt(parentId).firstChild; c != 0 && !(stopOnError && run.rs.errSw);
       c = run.xml.tagAt(c).nextSibling) {
    walkChild(run, walker, reportId, c, typeId);
  }
}

}  // namespace xsd
