// The limits of the numbers a run hands out: identifiers (32 bits) and the
// member positions of a type (SEQUENCE_NUM, 16 bits). Past them a value
// would wrap, so the run stops with an error instead.
#include <limits>

#include "repository.h"
#include "statement.h"

namespace repo {

namespace detail {

// Tells whether a row may use `value`. The limit itself is refused although it fits 32 bits:
// 2147483646 is the last identifier that can be used, because a counter standing at 2147483647 no
// longer shows whether that number was taken.
bool idLeft(RepositoryContext& ctx, std::int32_t value, IdCounter which) {
  constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max();
  const std::string& stored = ctx.attempt.unusableCounters[static_cast<std::size_t>(which)];
  if (value < kLast && stored.empty()) return true;
  // One bit per counter, so that its message appears once in an attempt however many rows are
  // refused. A counter with index 2 has the mask 4.
  const unsigned bit = 1u << static_cast<unsigned>(which);
  const char* set = ctx.rs.parms.messageSet.c_str();
  if ((ctx.attempt.exhaustedCounters & bit) == 0 && !stored.empty()) {
    // Setting the bit here also keeps the second block from printing "no identifier left" for the
    // same counter.
    ctx.attempt.exhaustedCounters |= bit;
    switch (which) {
      case IdCounter::NextId:
        ctx.rs.con.print("***** Error - NEXT_ID of message set %s is %s, outside the range 0 to %d\n", set,
                         stored.c_str(), kLast);
        break;
      case IdCounter::AttrId:
        ctx.rs.con.print("***** Error - ATTR_ID of M_ATTRIBUTE in message set %s is %s, outside the range 0 to %d\n",
                         set, stored.c_str(), kLast);
        break;
      case IdCounter::MemberAttrId:
        ctx.rs.con.print(
            "***** Error - ATTR_ID of M_MEMBER_ATTRIBUTE in message set %s is %s, outside the range 0 to %d\n", set,
            stored.c_str(), kLast);
        break;
    }
  }
  if ((ctx.attempt.exhaustedCounters & bit) == 0) {
    ctx.attempt.exhaustedCounters |= bit;
    switch (which) {
      case IdCounter::NextId:
        ctx.rs.con.print("***** Error - no identifier left: NEXT_ID of message set %s has reached %d\n", set, kLast);
        break;
      case IdCounter::AttrId:
        ctx.rs.con.print("***** Error - no identifier left: ATTR_ID of M_ATTRIBUTE in message set %s has reached %d\n",
                         set, kLast);
        break;
      case IdCounter::MemberAttrId:
        ctx.rs.con.print(
            "***** Error - no identifier left: ATTR_ID of M_MEMBER_ATTRIBUTE in message set %s has reached %d\n", set,
            kLast);
        break;
    }
  }
  // Outside both blocks, so a refusal whose message was printed earlier still sets the error.
  ctx.rs.setError();
  return false;
}

}  // namespace detail

// Takes an int so that the check can come before the number is narrowed to the 16 bits
// createTypeMember accepts: 32768 would become -32768 and pass.
bool sequenceNumberFits(RepositoryContext& ctx, int seqNum, const char* typeName) {
  if (seqNum <= kMaxSequenceNum) return true;
  ctx.rs.con.print("***** Error - type %s has more than %d members\n", typeName, kMaxSequenceNum);
  ctx.rs.setError();
  return false;
}

}  // namespace repo
