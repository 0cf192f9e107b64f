// JSON: the tree as data, one node per member; a type's members are given
// under its first use and later uses name the type only.
#include <vector>

#include "doc_text.h"
#include "writers.h"

namespace msgshow {

MsgshowStatus writeJson(const MessageModel& model, const Reach& reach, std::string& doc) {
  const Type* top = model.findType(model.messageTypeId);
  appendf(doc, "{\n  \"messageSet\": %s,\n  \"message\": %s,\n  \"type\": %s,\n  \"children\": [",
          jsonString(model.messageSet).c_str(), jsonString(model.message).c_str(), jsonString(top->name).c_str());
  // Whether the list open at each depth has an entry yet.
  std::vector<bool> hasEntry{false};
  auto indent = [&doc](int depth) { doc.append(static_cast<std::size_t>(depth) * 2 + 2, ' '); };
  walkTree(
      model,
      [&](const Node& n) {
        doc += hasEntry.back() ? ",\n" : "\n";
        hasEntry.back() = true;
        indent(n.depth);
        const char* kind = n.element->attribute() ? "attribute" : n.use == Use::Simple ? "simple" : "complex";
        appendf(doc, "{\"name\": %s, \"kind\": \"%s\", \"occurrence\": \"%s\", \"sequence\": %d",
                jsonString(n.element->name).c_str(), kind, occurrenceText(*n.member), n.member->sequence);
        if (n.use == Use::Simple) {
          appendf(doc, ", \"length\": %lld}", n.length);
          return;
        }
        appendf(doc, ", \"type\": %s", jsonString(n.type->name).c_str());
        if (n.use == Use::Expanded) {
          doc += ", \"children\": [";
          hasEntry.push_back(false);
        } else {
          // The members are those given under the type's first use, or
          // under the member above that holds this one.
          appendf(doc, ", \"%s\": true}", n.use == Use::Recursive ? "recursive" : "seeAbove");
        }
      },
      [&](const Node& n) {
        if (hasEntry.back()) {
          doc += "\n";
          indent(n.depth);
        }
        hasEntry.pop_back();
        doc += "]}";
      });
  if (hasEntry.back()) doc += "\n  ";
  appendf(doc,
          "],\n  \"counts\": {\"elements\": %d, \"types\": %d, \"members\": %d, \"attributeElements\": %d}\n}\n",
          static_cast<int>(reach.elements.size()), static_cast<int>(reach.types.size()), reach.members,
          reach.attributeElements);
  return MsgshowStatus::Shown;
}

}  // namespace msgshow
