// XSD: one global element per element (a prefixed name's local part when
// the names carry a prefix, its unprefixed elements then declared where they
// are used), one named complexType per type, and attributes for the
// elements that stand for them.
#include <string>
#include <unordered_set>

#include "doc_text.h"
#include "writers.h"

namespace msgshow {

namespace {

// Writes the reachable elements and types as one XSD document. write() first collects the message
// type's direct members and runs checkNames, which also settles the one namespace prefix; both
// decide which elements are global, so they must come before any output. Global elements are
// written next, then the complex types, whose sequences refer to those elements or declare local
// ones in place. The model must have passed checkMessage, since lookups are dereferenced untested.
class XsdWriter {
 public:
  XsdWriter(const MessageModel& model, const Reach& reach, std::string& doc, console::Console& out)
      : model_(model), reach_(reach), doc_(doc), out_(out) {}

  MsgshowStatus write() {
    // checkMessage puts the message type first in reach.types, so front() is that type; an empty
    // Reach is not allowed here.
    const Type* top = reach_.types.front();
    for (const Member& m : top->members) topElements_.insert(m.childId);
    // A refusal returns before the first append, so doc_ is left as it was.
    if (!checkNames()) return MsgshowStatus::NameNotWritable;
    // Holds the types that some reachable element has. The message type is reached without an
    // element, so it is missing here unless the rows lead back to it.
    std::unordered_set<int> usedTypes;
    for (const Element* e : reach_.elements) {
      if (e->complex()) usedTypes.insert(e->typeId);
    }

    appendf(doc_, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    appendf(doc_, "<!-- Message %s of message set %s, written by msgshow.\n", commentText(model_.message).c_str(),
            commentText(model_.messageSet).c_str());
    appendf(doc_,
            "     The repository keeps no datatypes: every simple element and attribute is a\n"
            "     string of at most its maximum length. The message type %s (the root\n"
            "     element and the namespace attributes) is made again by the importer from\n"
            "     ROOTELEMENT and its settings; it is not declared here.\n"
            "     Each member occurs as its member row says: once or optional, single or\n"
            "     unbounded. The rows keep no choices, groups, base types or counted\n"
            "     occurrences, so each type is written as one sequence.",
            commentText(top->name).c_str());
    if (!prefix_.empty()) {
      appendf(doc_,
              "\n     The target namespace is made up: to import the prefixed names back, map\n"
              "     %s to the prefix %s under [NAMESPACEPREFIX].",
              namespaceName().c_str(), prefix_.c_str());
    }
    appendf(doc_, " -->\n");
    appendf(doc_, "<%s:schema xmlns:%s=\"http://www.w3.org/2001/XMLSchema\"", xs(), xs());
    if (!prefix_.empty()) {
      appendf(doc_, " xmlns:%s=\"%s\" targetNamespace=\"%s\"", prefix_.c_str(), namespaceName().c_str(),
              namespaceName().c_str());
    }
    appendf(doc_, ">\n");

    std::unordered_set<std::string> globalNames;
    for (const Element* e : reach_.elements) {
      if (e->attribute() || !isGlobal(*e)) continue;
      // Two global declarations of one name are not valid in a schema, so the first element with a
      // local name is the one declared.
      if (!globalNames.insert(localName(*e)).second) continue;
      // The occurrence text is empty because XSD allows minOccurs and maxOccurs only where an
      // element is used, not on a global declaration.
      writeElement(*e, "name=\"" + localName(*e) + "\"", "", 1);
    }
    std::unordered_set<std::string> typeNames;
    for (const Type* t : reach_.types) {
      if (usedTypes.count(t->id) == 0) continue;  // the message type, unless an element has it
      // Type names must be unique too: of types with the same bare name, the first reached is
      // written.
      if (!typeNames.insert(bareTypeName(*t)).second) continue;
      writeType(*t);
    }
    appendf(doc_, "</%s:schema>\n", xs());
    return MsgshowStatus::Shown;
  }

 private:
  // Returns false so that a caller can print the reason and fail in one statement.
  bool refuse(const std::string& name, const char* what) {
    out_.print("***** %s %s cannot be written in an XSD document: not an XML name of ASCII characters\n", what,
               name.c_str());
    return false;
  }

  // Every name must be an XML name; element names may carry one prefix,
  // the same for all of them.
  bool checkNames() {
    const Type* top = reach_.types.front();
    // The message type's attributes are made again by the importer itself.
    for (const Type* t : reach_.types) {
      if (t == top) continue;
      for (const Member& m : t->members) {
        // Attributes are reached through the member rows instead of reach_.elements, because
        // whether one counts here depends on the type that holds it.
        const Element& e = *model_.findElement(m.childId);
        if (!e.attribute()) continue;
        if (!isNcName(attributeName(e))) return refuse(e.name, "Attribute");
        if (attributeName(e) == "xmlns") {
          out_.print("***** Attribute %s cannot be written in an XSD document: the name is reserved\n",
                     e.name.c_str());
          return false;
        }
      }
    }
    for (const Element* e : reach_.elements) {
      if (e->attribute()) continue;
      // Splits at the first colon: "p:item" gives the prefix "p" and the local name "item".
      const std::size_t colon = e->name.find(':');
      if (colon != std::string::npos) {
        const std::string p = e->name.substr(0, colon);
        if (!isNcName(p) || !isNcName(e->name.substr(colon + 1))) return refuse(e->name, "Element");
        if (!prefix_.empty() && p != prefix_) {
          out_.print("***** Elements with the prefixes %s and %s cannot be written in one XSD document\n",
                     prefix_.c_str(), p.c_str());
          return false;
        }
        // The first prefixed element sets the prefix and later ones must match it. Elements
        // without a prefix are accepted beside them and do not change it.
        prefix_ = p;
      } else if (!isNcName(e->name)) {
        return refuse(e->name, "Element");
      }
    }
    for (const Type* t : reach_.types) {
      if (t != top && !isNcName(bareTypeName(*t))) return refuse(t->name, "Type");
    }
    return true;
  }

  // The schema's own prefix gives way when the message's names already use "xs", since one prefix
  // cannot stand for two namespaces on the same element.
  const char* xs() const { return prefix_ == "xs" ? "xsd" : "xs"; }
  // Derived from the prefix alone, so the comment, the xmlns declaration and targetNamespace
  // agree: "p" gives "urn:msgshow:p".
  std::string namespaceName() const { return "urn:msgshow:" + prefix_; }
  bool prefixed(const Element& e) const { return e.name.find(':') != std::string::npos; }
  std::string localName(const Element& e) const {
    return prefixed(e) ? e.name.substr(e.name.find(':') + 1) : e.name;
  }
  // Without a target namespace every element is global. With one, a global
  // declaration gets the prefix on import, so unprefixed elements are
  // declared where they are used (the root is global either way).
  bool isGlobal(const Element& e) const {
    // The root must be among the message type's direct members, so those are global even without a
    // prefix of their own.
    return prefix_.empty() || prefixed(e) || topElements_.count(e.id) != 0;
  }
  // Named types belong to the target namespace when there is one, so references need its prefix
  // although the declarations carry the bare name.
  std::string typeRef(const Type& t) const {
    return prefix_.empty() ? bareTypeName(t) : prefix_ + ":" + bareTypeName(t);
  }
  // Both attributes default to 1 in XSD, so a mandatory single member adds nothing, while an
  // optional repeating one gives minOccurs="0" maxOccurs="unbounded". The leading space lets the
  // result follow another attribute directly.
  static std::string occurs(const Member& m) {
    std::string s;
    if (!m.mandatory) s += " minOccurs=\"0\"";
    if (m.repeat) s += " maxOccurs=\"unbounded\"";
    return s;
  }
  void indent(int level) { doc_.append(static_cast<std::size_t>(level) * 2, ' '); }

  // A string of at most the element's length.
  void simpleType(long long length, int level) {
    indent(level);
    appendf(doc_, "<%s:simpleType>\n", xs());
    indent(level + 1);
    appendf(doc_, "<%s:restriction base=\"%s:string\">\n", xs(), xs());
    indent(level + 2);
    appendf(doc_, "<%s:maxLength value=\"%lld\"/>\n", xs(), length);
    indent(level + 1);
    appendf(doc_, "</%s:restriction>\n", xs());
    indent(level);
    appendf(doc_, "</%s:simpleType>\n", xs());
  }

  // For simple elements only: checkMessage has confirmed their length ids, while at() throws for
  // an id that is not there.
  long long lengthOf(const Element& e) const { return model_.lengths.at(e.lengthId); }

  // Serves global declarations at level 1 and local ones at level 3. A complex element only names
  // its type; a simple one carries its length limit in an anonymous type inside it.
  void writeElement(const Element& e, const std::string& nameAttr, const std::string& occ, int level) {
    indent(level);
    if (e.complex()) {
      appendf(doc_, "<%s:element %s type=\"%s\"%s/>\n", xs(), nameAttr.c_str(),
              typeRef(*model_.findType(e.typeId)).c_str(), occ.c_str());
      return;
    }
    const long long length = lengthOf(e);
    // maxLength cannot be negative, so such a length is written as an unlimited string. A length
    // of 0 is still written as a limit.
    if (length < 0) {
      appendf(doc_, "<%s:element %s type=\"%s:string\"%s/>\n", xs(), nameAttr.c_str(), xs(), occ.c_str());
      return;
    }
    appendf(doc_, "<%s:element %s%s>\n", xs(), nameAttr.c_str(), occ.c_str());
    simpleType(length, level + 1);
    indent(level);
    appendf(doc_, "</%s:element>\n", xs());
  }

  // Elements and attributes may be mixed in the member rows, but XSD wants attributes after the
  // sequence, so the members are gone through once for each kind.
  void writeType(const Type& t) {
    bool hasElements = false;
    bool hasAttributes = false;
    for (const Member& m : t.members) {
      (model_.findElement(m.childId)->attribute() ? hasAttributes : hasElements) = true;
    }
    indent(1);
    if (!hasElements && !hasAttributes) {
      appendf(doc_, "<%s:complexType name=\"%s\"/>\n", xs(), bareTypeName(t).c_str());
      return;
    }
    appendf(doc_, "<%s:complexType name=\"%s\">\n", xs(), bareTypeName(t).c_str());
    // A type with attributes alone gets no sequence at all.
    if (hasElements) {
      indent(2);
      appendf(doc_, "<%s:sequence>\n", xs());
      for (const Member& m : t.members) {
        const Element& e = *model_.findElement(m.childId);
        if (e.attribute()) continue;
        if (isGlobal(e)) {
          indent(3);
          // A reference uses the name the global declaration has in the target namespace. With
          // prefix "p", both "p:item" and an unprefixed direct member "item" of the message type
          // are referred to as "p:item".
          const std::string ref = prefix_.empty() ? e.name : prefix_ + ":" + localName(e);
          appendf(doc_, "<%s:element ref=\"%s\"%s/>\n", xs(), ref.c_str(), occurs(m).c_str());
        } else {
          // Reached only when there is a prefix and this element lacks it, so e.name is already a
          // local name. The occurrence goes on the declaration, as there is no separate reference.
          writeElement(e, "name=\"" + e.name + "\"", occurs(m), 3);
        }
      }
      indent(2);
      appendf(doc_, "</%s:sequence>\n", xs());
    }
    // One declaration per attribute name: a second one would make the schema invalid.
    std::unordered_set<std::string> attributes;
    for (const Member& m : t.members) {
      const Element& e = *model_.findElement(m.childId);
      // When attribute names repeat, the first member row decides both the length and whether the
      // attribute is required.
      if (!e.attribute() || !attributes.insert(attributeName(e)).second) continue;
      indent(2);
      // Attributes are optional by default in XSD, so only the mandatory case needs text.
      const char* use = m.mandatory ? " use=\"required\"" : "";
      // complex() has to be tested first, because the length id of a complex element is not
      // checked by checkMessage and the lookup could throw.
      if (e.complex() || lengthOf(e) < 0) {
        // An attribute element with a type has no length to keep.
        appendf(doc_, "<%s:attribute name=\"%s\" type=\"%s:string\"%s/>\n", xs(), attributeName(e).c_str(), xs(),
                use);
        continue;
      }
      appendf(doc_, "<%s:attribute name=\"%s\"%s>\n", xs(), attributeName(e).c_str(), use);
      simpleType(lengthOf(e), 3);
      indent(2);
      appendf(doc_, "</%s:attribute>\n", xs());
    }
    indent(1);
    appendf(doc_, "</%s:complexType>\n", xs());
  }

  const MessageModel& model_;
  const Reach& reach_;
  std::string& doc_;
  console::Console& out_;
  // Empty until checkNames meets a prefixed element; if it stays empty, the schema has no target
  // namespace and every element is global.
  std::string prefix_;
  // Ids of the elements directly under the message type, filled at the start of write() and read
  // by isGlobal.
  std::unordered_set<int> topElements_;
};

}  // namespace

MsgshowStatus writeXsd(const MessageModel& model, const Reach& reach, std::string& doc, console::Console& out) {
  // The writer keeps references to all four arguments and gathers state as it runs, so it is made
  // for one document and dropped.
  return XsdWriter(model, reach, doc, out).write();
}

}  // namespace msgshow
