// The tree: one line per member, indented by depth, and a line of counts.
#include <algorithm>

#include "doc_text.h"
#include "writers.h"

namespace msgshow {

// Writes the message as indented text: a heading, one line per member from walkTree, and a closing
// line of counts. The counts come from Reach, while the depth is gathered during the walk, so the
// last line has to be written after it. Leaving a type prints nothing, as the indentation alone
// shows the nesting.
MsgshowStatus writeTree(const MessageModel& model, const Reach& reach, std::string& doc) {
  const Type* top = model.findType(model.messageTypeId);
  appendf(doc, "Message %s of message set %s, type %s\n", lineText(model.message).c_str(),
          lineText(model.messageSet).c_str(), lineText(top->name).c_str());
  int depth = 0;
  walkTree(
      model,
      [&](const Node& n) {
        // The greatest depth seen; it stays 0 for a message type without members.
        depth = std::max(depth, n.depth);
        doc.append(static_cast<std::size_t>(n.depth) * 2, ' ');
        appendf(doc, "%s %s ", lineText(n.element->name).c_str(), occurrenceText(*n.member));
        // Simple members have no type, so the pointer is tested before the name is read.
        const std::string type = n.type != nullptr ? lineText(n.type->name) : std::string();
        switch (n.use) {
          case Use::Simple:
            appendf(doc, "simple(%lld)\n", n.length);
            break;
          case Use::Expanded:
            appendf(doc, "%s\n", type.c_str());
            break;
          case Use::SeenAbove:
            appendf(doc, "(see %s above)\n", type.c_str());
            break;
          case Use::Recursive:
            appendf(doc, "(recursive: %s)\n", type.c_str());
            break;
        }
      },
      [](const Node&) {});
  appendf(doc, "%d elements, %d types, %d members, %d attribute elements, depth %d\n",
          static_cast<int>(reach.elements.size()), static_cast<int>(reach.types.size()), reach.members,
          reach.attributeElements, depth);
  return MsgshowStatus::Shown;
}

}  // namespace msgshow
