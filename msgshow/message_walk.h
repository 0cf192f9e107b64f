// The walk over one message: the check that its rows make a message, and
// the depth-first tree that every format is written from.
#pragma once

#include <functional>
#include <vector>

#include "console/console.h"
#include "message_model.h"

namespace msgshow {

// How a member appears in the tree.
enum class Use {
  Simple,     // an element with a length
  Expanded,   // a complex element whose type's members follow, deeper by one
  SeenAbove,  // its type's members were given earlier in the tree
  Recursive,  // its type is open above it: the rows lead back into it
};

struct Node {
  int depth = 0;  // 1 for the members of the message type
  const Member* member = nullptr;
  const Element* element = nullptr;
  const Type* type = nullptr;  // complex elements
  long long length = 0;        // simple elements
  Use use = Use::Simple;
};

// Every type reachable from the message's type, the message's own first,
// in the order the tree meets them; and the elements likewise.
struct Reach {
  std::vector<const Type*> types;
  std::vector<const Element*> elements;
  int members = 0;            // member rows of those types
  int attributeElements = 0;  // elements that stand for attributes
};

// Checks that every member's element, every complex element's type and every
// simple element's length is there. Prints the first fault and returns false.
bool checkMessage(const MessageModel& model, console::Console& out, Reach& reach);

// Depth first, each type's members given once; enter is called for every
// member, leave after the members of an Expanded one. The walk keeps its own
// stack, so deep messages do not exhaust the program's. Needs checkMessage.
void walkTree(const MessageModel& model, const std::function<void(const Node&)>& enter,
              const std::function<void(const Node&)>& leave);

}  // namespace msgshow
