// DTD: one ELEMENT declaration per element with the sequence of its members
// and their indicators, (#PCDATA) for simple elements, and CDATA attributes
// for the elements that stand for them.
#include <string>
#include <unordered_set>

#include "doc_text.h"
#include "writers.h"

namespace msgshow {

namespace {

// '\0' stands for exactly one occurrence, which a DTD shows by having no indicator.
char indicator(const Member& m) {
  if (m.repeat) return m.mandatory ? '+' : '*';
  return m.mandatory ? '\0' : '?';
}

MsgshowStatus refuse(console::Console& out, const std::string& name) {
  out.print("***** Name %s cannot be written in a DTD: not an XML name of ASCII characters\n", name.c_str());
  return MsgshowStatus::NameNotWritable;
}

}  // namespace

// Both checking loops run before the first append, so a refused name leaves doc untouched. The
// first entry of reach.types is taken as the message type, so the list may not be empty.
MsgshowStatus writeDtd(const MessageModel& model, const Reach& reach, std::string& doc, console::Console& out) {
  const Type* top = reach.types.front();
  for (const Element* e : reach.elements) {
    // The message type's attributes are made again by the importer; the
    // attributes of the other types are looked at below.
    if (!e->attribute() && !isXmlName(e->name)) return refuse(out, e->name);
  }
  for (const Type* t : reach.types) {
    if (t == top) continue;
    for (const Member& m : t->members) {
      const Element& e = *model.findElement(m.childId);
      // The mark is taken off before the check because the ATTLIST below writes the name without
      // it; the refusal shows the name as stored.
      if (e.attribute() && !isXmlName(attributeName(e))) return refuse(out, e.name);
    }
  }

  appendf(doc, "<!-- Message %s of message set %s, written by msgshow.\n", commentText(model.message).c_str(),
          commentText(model.messageSet).c_str());
  appendf(doc,
          "     Every member is written in sequence, choices included. The message type\n"
          "     %s is made again by the importer from ROOTELEMENT; it is not declared. -->\n",
          commentText(top->name).c_str());
  std::unordered_set<std::string> declared;
  for (const Element* e : reach.elements) {
    if (e->attribute()) continue;
    // XML allows one declaration per element name, so among elements sharing a name the first in
    // reach order supplies it.
    if (!declared.insert(e->name).second) continue;
    if (!e->complex()) {
      appendf(doc, "<!ELEMENT %s (#PCDATA)>\n", e->name.c_str());
      continue;
    }
    const Type& t = *model.findType(e->typeId);
    // Built without its closing parenthesis, which is added when the declaration is written: a
    // mandatory A followed by an optional, repeating B gives "(A, B*" here and "(A, B*)" in the
    // document. Attribute members stay out of the sequence and are only noted for the ATTLIST.
    std::string content;
    bool hasAttributes = false;
    for (const Member& m : t.members) {
      const Element& c = *model.findElement(m.childId);
      if (c.attribute()) {
        hasAttributes = true;
        continue;
      }
      content += content.empty() ? "(" : ", ";
      content += c.name;
      if (const char ind = indicator(m); ind != '\0') content += ind;
    }
    // A type with attributes alone gets no such note: its ATTLIST keeps it from being read back as
    // a simple element.
    if (content.empty() && !hasAttributes) {
      appendf(doc,
              "<!-- %s has a type without members: read back, an element without content or\n"
              "     attributes is a simple element. -->\n",
              commentText(e->name).c_str());
    }
    appendf(doc, "<!ELEMENT %s %s>\n", e->name.c_str(), content.empty() ? "EMPTY" : (content + ")").c_str());
    if (!hasAttributes) continue;
    appendf(doc, "<!ATTLIST %s", e->name.c_str());
    // Second pass over the same members, now for the attributes alone. Only the mandatory flag
    // counts here; repeat has no counterpart in an attribute declaration.
    for (const Member& m : t.members) {
      const Element& c = *model.findElement(m.childId);
      if (!c.attribute()) continue;
      appendf(doc, "\n  %s CDATA %s", attributeName(c).c_str(), m.mandatory ? "#REQUIRED" : "#IMPLIED");
    }
    appendf(doc, ">\n");
  }
  return MsgshowStatus::Shown;
}

}  // namespace msgshow
