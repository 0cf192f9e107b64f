// The content model walk: depth first from one complexType through its
// elements, attributes, groups and types into the schema model tables.
#pragma once

#include <cstddef>
#include <vector>

namespace xsd {

struct XsdRun;

// Walks a complexType once and returns its Types Table row (found or new).
// Returns 0 (after an error and errSw) when another complexType already
// holds the same name; that declaration's members are then not walked.
int processComplexType(XsdRun& run, int xmlId);
void processEntry(XsdRun& run, int child, int typeId);
void processSequence(XsdRun& run, int seqId, int typeId);
void processChoice(XsdRun& run, int choiceId, int typeId);
void processAll(XsdRun& run, int allId, int typeId);
// Walks a group definition, or the definition a group ref names, at every use.
void processGroup(XsdRun& run, int xmlId, int typeId);
void processElement(XsdRun& run, int xmlId, int typeId);
void insertAttr(XsdRun& run, int xmlId, int typeId);
void processAttrGroup(XsdRun& run, int xmlId, int typeId);
// Both only print their warnings.
void processAny(XsdRun& run, int xmlId, int typeId);
void processAnyAttribute(XsdRun& run, int xmlId, int typeId);

// Recursion of the walk deeper than this ends in an error instead of
// exhausting the stack on hostile schemas.
constexpr int kMaxWalkDepth = 2000;

// Tags that one walk may visit. Each group reference walks the group again,
// so groups that each reference the next more than once multiply their
// members; this bound, far above what a real schema needs, stops them long
// before they exhaust memory.
constexpr int kMaxWalkSteps = 2'000'000;

// Counts one tag visited by the walk. False beyond kMaxWalkSteps; the first
// such visit prints the error and sets errSw.
bool countWalkStep(XsdRun& run, int xmlId);

// One level of walk recursion. ok() is false beyond kMaxWalkDepth; the first
// such level prints the error and sets errSw.
class DepthGuard {
 public:
  DepthGuard(XsdRun& run, int xmlId);
  ~DepthGuard();
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  XsdRun& run_;
  bool ok_;
};

// Marks a group, attributeGroup or base complexType as being walked into the
// current type, or a simpleType as followed in the current base chain. ok()
// is false, after an error naming the cycle and errSw, when the declaration
// is already being walked there.
class CycleGuard {
 public:
  enum class Chain { Content, SimpleType };
  CycleGuard(XsdRun& run, int declId, int refId, Chain chain = Chain::Content);
  ~CycleGuard();
  CycleGuard(const CycleGuard&) = delete;
  CycleGuard& operator=(const CycleGuard&) = delete;
  bool ok() const { return ok_; }

 private:
  std::vector<int>& stack_;
  bool ok_;
};

}  // namespace xsd
