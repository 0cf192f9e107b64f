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
using ChildWarning = void (*)(XsdRun& run, int parentId, int child, int typeId, int kind);

// Tag kinds below this are structural; facets (100 on) are never taken.
constexpr int kStructuralKinds = 33;

// Sorts a kind into one of three outcomes: a routine takes it, it is passed over in silence, or it
// draws the warning. Both arrays are indexed by the tag's elemType, so a kind listed in a table
// has to lie below kStructuralKinds.
struct ChildRules {
  std::array<ChildWalker, kStructuralKinds> walkers{};
  std::array<bool, kStructuralKinds> skipped{};
  // walkChild calls this without a null test, so a usable table has to be built through rules()
  // with a real warning routine.
  ChildWarning warn = nullptr;
  // Read by walkChildren between siblings; walkChild itself does not look at it.
  bool stopOnError = false;
};

// The tables below are constexpr variables, so this runs at compile time. A listed kind outside
// the arrays therefore stops the build instead of writing past their end at run time.
constexpr ChildRules rules(std::initializer_list<std::pair<int, ChildWalker>> taken, std::initializer_list<int> skipped,
                           ChildWarning warn, bool stopOnError) {
  ChildRules r;
  // Kinds not listed keep their null walker. If a kind were listed twice, the later routine would
  // win.
  for (const auto& [kind, walker] : taken) r.walkers[static_cast<std::size_t>(kind)] = walker;
  // Documentation tags may stand in any schema construct, so they are skipped in each table
  // without the callers listing them.
  for (int kind : {kinds::kAnnotation, kinds::kAppInfo, kinds::kDocumentation}) {
    r.skipped[static_cast<std::size_t>(kind)] = true;
  }
  for (int kind : skipped) r.skipped[static_cast<std::size_t>(kind)] = true;
  r.warn = warn;
  r.stopOnError = stopOnError;
  return r;
}

// processSimpleExtension returns a datatype, which does not fit the void ChildWalker signature.
// The wrapper drops the value; the attributes added to typeId are the effect that stays.
void simpleExtension(XsdRun& run, int xmlId, int typeId) { processSimpleExtension(run, xmlId, typeId); }
void simpleRestriction(XsdRun& run, int xmlId, int typeId) { processSimpleRestriction(run, xmlId, typeId); }

// The warnings: each names what its walker has room for.
void warnComplexType(XsdRun& run, int, int child, int typeId, int kind) {
  // The parent id is not printed, since processEntry passes the child itself as the parent.
  run.rs.con.print("*****Warning: child %d typeId %d elemType %d ignored\n", child, typeId, kind);
}
void warnSequence(XsdRun& run, int parentId, int child, int, int kind) {
  run.rs.con.print("*****Warning: Unrecognized type in Sequence id %d child %d elemType=%d\n", parentId, child, kind);
}
void warnChoice(XsdRun& run, int parentId, int child, int, int kind) {
  run.rs.con.print("*****Warning: Unrecognized type in choice id %d child %d elemType=%d\n", parentId, child, kind);
}
void warnAll(XsdRun& run, int parentId, int child, int, int kind) {
  run.rs.con.print("*****Warning: Unrecognized type in all tag id %d child %d elemType=%d\n", parentId, child, kind);
}
// parentId is the tag processGroup was called with, not the definition. If tag 40 refers to a
// group defined at tag 12, the message names 40.
void warnGroup(XsdRun& run, int parentId, int child, int typeId, int kind) {
  run.rs.con.print("*****Warning: invalid tag in groupId %d child %d typeId %d elemType %d ignored\n", parentId, child,
                   typeId, kind);
}
void warnAttributeGroup(XsdRun& run, int parentId, int child, int, int kind) {
  run.rs.con.print("*****Warning: Unrecognized type in attributeGroup id %d child %d elemType=%d\n", parentId, child,
                   kind);
}
// For an extension's own content baseId is the extension tag, because processComplexExtension
// sends that through the same walker.
void warnBaseElements(XsdRun& run, int parentId, int child, int typeId, int kind) {
  run.rs.con.print("*****Warning: baseId %d child %d typeId %d elemType %d ignored in addBaseElementsToType\n",
                   parentId, child, typeId, kind);
}
void warnBaseAttributes(XsdRun& run, int parentId, int child, int typeId, int kind) {
  run.rs.con.print("*****Warning: baseId %d child %d typeId %d elemType %d ignored in addBaseAttributesToType\n",
                   parentId, child, typeId, kind);
}
void warnSimpleContent(XsdRun& run, int parentId, int child, int, int kind) {
  run.rs.con.print("*****Warning: Unrecognized type in simpleType id %d child %d elemType=%d\n", parentId, child, kind);
}

using namespace kinds;

// An all is walked like a sequence wherever a complex type's content model
// may stand: directly in the complexType, in a derivation, in a group.
constexpr ChildRules kComplexType = rules({{kAttribute, insertAttr},
                                           {kAttributeGroup, processAttrGroup},
                                           {kGroup, processGroup},
                                           {kSimpleContent, processSimpleContent},
                                           {kComplexContent, processComplexContent},
                                           {kSequence, processSequence},
                                           {kChoice, processChoice},
                                           {kAll, processAll},
                                           {kAny, processAny},
                                           {kAnyAttribute, processAnyAttribute}},
                                          {}, warnComplexType, false);
// A choice is walked like a sequence: every alternative is a member.
constexpr ChildRules particles(ChildWarning warn) {
  // An all is not in this list, so an all nested in a sequence or choice draws the warning.
  // kGroupRules does take one.
  return rules({{kElement, processElement},
                {kGroup, processGroup},
                {kSequence, processSequence},
                {kChoice, processChoice},
                {kAny, processAny}},
               {}, warn, true);
}
constexpr ChildRules kSequenceRules = particles(warnSequence);
constexpr ChildRules kChoiceRules = particles(warnChoice);
// Elements are the one kind taken; a group or sequence inside an all ends in warnAll.
constexpr ChildRules kAllRules = rules({{kElement, processElement}}, {}, warnAll, true);
constexpr ChildRules kGroupRules =
    rules({{kGroup, processGroup}, {kSequence, processSequence}, {kChoice, processChoice}, {kAll, processAll}}, {},
          warnGroup, true);
// With stopOnError false the walk goes on after an error, and insertAttr does not test errSw, so
// one pass can report several bad attributes.
constexpr ChildRules kAttributeGroupRules =
    rules({{kAttribute, insertAttr}, {kAttributeGroup, processAttrGroup}, {kAnyAttribute, processAnyAttribute}}, {},
          warnAttributeGroup, false);
// A base is walked twice, once with this table and once with kBaseAttributes. The attribute kinds
// are skipped here because the other pass takes them; unlisted, they would draw a warning.
constexpr ChildRules kBaseElements = rules({{kGroup, processGroup},
                                            {kSimpleContent, processSimpleContent},
                                            {kComplexContent, processComplexContent},
                                            {kSequence, processSequence},
                                            {kChoice, processChoice},
                                            {kAll, processAll},
                                            {kAny, processAny}},
                                           {kAttribute, kAttributeGroup, kAnyAttribute}, warnBaseElements, false);
// The counterpart of kBaseElements: model group kinds are passed over because the element pass
// handles them. A new particle kind needs an entry in both tables.
constexpr ChildRules kBaseAttributes =
    rules({{kAttribute, insertAttr}, {kAttributeGroup, processAttrGroup}, {kAnyAttribute, processAnyAttribute}},
          {kGroup, kSequence, kChoice, kAll, kAny}, warnBaseAttributes, false);
constexpr ChildRules kSimpleContentRules =
    rules({{kExtension, simpleExtension}, {kRestriction, simpleRestriction}}, {}, warnSimpleContent, false);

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
  // Reached only for a value outside the enumeration. Leaving out a default case lets compilers
  // warn when a new enumerator has no table.
  return kComplexType;
}

const XmlTag& tagAt(const XsdRun& run, int xmlId) { return run.xml.tags[static_cast<std::size_t>(xmlId)]; }

}  // namespace

void walkChild(XsdRun& run, ChildrenOf walker, int parentId, int child, int typeId) {
  // Counting comes first, so skipped and warned children use up budget too, and a spent budget
  // also silences the warnings. A group of 5 children referenced 3 times costs 15 steps, plus 3
  // for the references.
  if (!countWalkStep(run, child)) return;
  const ChildRules& r = rulesOf(walker);
  const int kind = tagAt(run, child).elemType;
  // Larger kinds would index past both arrays; they go straight to the warning.
  if (kind < kStructuralKinds) {
    if (ChildWalker w = r.walkers[static_cast<std::size_t>(kind)]; w != nullptr) {
      w(run, child, typeId);
      return;
    }
    // Tested after the walkers, so a kind that is both taken and skipped would be taken.
    if (r.skipped[static_cast<std::size_t>(kind)]) return;
  }
  // A warning leaves errSw alone, so an unexpected child does not end the walk.
  r.warn(run, parentId, child, typeId, kind);
}

// Children are read from parentId while warnings name reportId. The two differ when a reference is
// walked: the children belong to the definition, the message to the place that refers to it.
void walkChildren(XsdRun& run, ChildrenOf walker, int parentId, int typeId, int reportId) {
  const bool stopOnError = rulesOf(walker).stopOnError;
  // errSw is tested before each child, the first included. Without stopOnError the loop runs to
  // the last sibling, and the routines that test errSw return at once.
  for (int c = tagAt(run, parentId).firstChild; c != 0 && !(stopOnError && run.rs.errSw);
       c = tagAt(run, c).nextSibling) {
    walkChild(run, walker, reportId, c, typeId);
  }
}

}  // namespace xsd
