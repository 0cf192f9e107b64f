// The children that each walker of the content model takes, and the warning
// it gives for the others: one table per walker and one dispatcher, shared by
// the content walk and the derivation code.
#pragma once

namespace xsd {

struct XsdRun;

// The walkers whose children are dispatched here, named for what holds the
// children.
enum class ChildrenOf {
  ComplexType,     // processEntry
  Sequence,        // processSequence
  Choice,          // processChoice
  All,             // processAll
  Group,           // processGroup
  AttributeGroup,  // processAttrGroup
  BaseElements,    // addBaseElementsToType
  BaseAttributes,  // addBaseAttributesToType
  SimpleContent,   // processSimpleContent
};

// Hands one child to the routine that its kind calls for in `walker`,
// passes annotations and the kinds that the walker skips over in silence,
// and prints the walker's warning for any other kind; `parentId` is the tag
// that the warning names. Does nothing once the walk's budget is spent.
void walkChild(XsdRun& run, ChildrenOf walker, int parentId, int child, int typeId);
// walkChild for every child of `parentId` in sibling order; the model group
// walkers stop at the first child met after an error.
void walkChildren(XsdRun& run, ChildrenOf walker, int parentId, int typeId, int reportId);
inline void walkChildren(XsdRun& run, ChildrenOf walker, int parentId, int typeId) {
  walkChildren(run, walker, parentId, typeId, parentId);
}

}  // namespace xsd
