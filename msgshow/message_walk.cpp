// The check of a message's rows and the tree walk over them.
#include "message_walk.h"

#include <unordered_set>

namespace msgshow {

// Checks that a message's rows hang together, then walks them as a tree. checkMessage starts at
// the message type and follows members to elements and elements to types, filling Reach with what
// it meets and stopping at the first id it cannot find. walkTree goes over the same rows depth
// first and hands a Node to the callbacks. It dereferences lookups without testing them, so it may
// run only on a model that checkMessage has accepted.
bool checkMessage(const MessageModel& model, console::Console& out, Reach& reach) {
  const Type* top = model.findType(model.messageTypeId);
  if (top == nullptr) {
    out.print("***** Message %s has type %d, which the message set does not hold\n", model.message.c_str(),
              model.messageTypeId);
    return false;
  }
  std::unordered_set<int> seenTypes{top->id};
  std::unordered_set<int> seenElements;
  // Breadth first over the types; each is looked at once, so cycles end.
  reach.types.push_back(top);
  // The loop runs by index because line after line of members may append to reach.types while it
  // is being read, which would invalidate an iterator.
  for (std::size_t i = 0; i < reach.types.size(); ++i) {
    const Type& t = *reach.types[i];
    // Counts member rows, so an element used by two members adds two here but one to
    // reach.elements.
    reach.members += static_cast<int>(t.members.size());
    for (const Member& m : t.members) {
      const Element* e = model.findElement(m.childId);
      if (e == nullptr) {
        out.print("***** Member %d of type %s names element %d, which the message set does not hold\n", m.sequence,
                  t.name.c_str(), m.childId);
        return false;
      }
      if (!seenElements.insert(e->id).second) continue;
      reach.elements.push_back(e);
      if (e->attribute()) ++reach.attributeElements;
      if (!e->complex()) {
        if (model.lengths.count(e->lengthId) == 0) {
          out.print("***** Element %s has length %d, which the message set does not hold\n", e->name.c_str(),
                    e->lengthId);
          return false;
        }
        continue;
      }
      const Type* child = model.findType(e->typeId);
      if (child == nullptr) {
        out.print("***** Element %s has type %d, which the message set does not hold\n", e->name.c_str(),
                  e->typeId);
        return false;
      }
      if (seenTypes.insert(child->id).second) reach.types.push_back(child);
    }
  }
  return true;
}

void walkTree(const MessageModel& model, const std::function<void(const Node&)>& enter,
              const std::function<void(const Node&)>& leave) {
  struct Frame {
    const Type* type;
    std::size_t next;
    Node opened;  // the member whose type this is; depth 0 for the message
  };
  std::unordered_set<int> expanded;
  std::unordered_set<int> onPath;
  std::vector<Frame> stack;
  const Type* top = model.findType(model.messageTypeId);
  expanded.insert(top->id);
  onPath.insert(top->id);
  stack.push_back({top, 0, Node{}});
  while (!stack.empty()) {
    // This reference dies when the stack grows, so the push below is the last step of a pass and
    // f.next is advanced before it.
    Frame& f = stack.back();
    if (f.next == f.type->members.size()) {
      onPath.erase(f.type->id);
      // Copied out because pop_back destroys the frame that holds it.
      const Node opened = f.opened;
      stack.pop_back();
      if (opened.depth > 0) leave(opened);
      continue;
    }
    Node n;
    // With only the message's frame on the stack this gives 1, the depth of the message type's own
    // members.
    n.depth = static_cast<int>(stack.size());
    n.member = &f.type->members[f.next++];
    n.element = model.findElement(n.member->childId);
    if (!n.element->complex()) {
      n.length = model.lengths.at(n.element->lengthId);
      enter(n);
      continue;
    }
    n.type = model.findType(n.element->typeId);
    // An open type is in both sets, so onPath must be asked first. If A has members x and y of
    // type B, and B has z of type A, then x is Expanded, z Recursive and y SeenAbove.
    if (onPath.count(n.type->id) != 0) {
      n.use = Use::Recursive;
    } else if (expanded.count(n.type->id) != 0) {
      n.use = Use::SeenAbove;
    } else {
      n.use = Use::Expanded;
    }
    enter(n);
    if (n.use == Use::Expanded) {
      expanded.insert(n.type->id);
      onPath.insert(n.type->id);
      stack.push_back({n.type, 0, n});
    }
  }
}

}  // namespace msgshow
