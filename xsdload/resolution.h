// Reference resolution: turns ref, type and base names into xmlIds of the
// declaring tags through prefixes and schema tags; finds the root element.
#pragma once

#include <string>
#include <string_view>

#include "xml_tag.h"

namespace xsd {

struct XsdRun;

struct QName {
  std::string prefix;  // before the first colon; empty without one
  std::string local;   // after the first colon; the whole name without one
};
QName splitQName(std::string_view name);

// The namespace that the prefix xml is bound to by definition.
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// The schema tag that a prefix selects for the referencing tag; 0 if none.
// The prefix xml selects the schema of kXmlNamespace also undeclared.
int findSchemaForPrefix(XsdRun& run, int xmlId, std::string_view prefix);
// First top-level declaration of `kind` named `name` in the selected schema;
// 0 if none (prints and sets errSw only when no schema was selected).
int findDeclByName(XsdRun& run, int name, int xmlId, TagKind kind);

// The four wrappers print their own message and set errSw when nothing is found.
int findElementRefFromName(XsdRun& run, int name, int xmlId);
int findAttrRefFromName(XsdRun& run, int name, int xmlId);
int findAttrGroupFromName(XsdRun& run, int name, int xmlId);
int findGroupByRef(XsdRun& run, int xmlId, int name);

// For a reference to an attribute that the xml namespace defines (xml:lang,
// xml:space, xml:base, xml:id) when no loaded schema declares that
// namespace: the pooled local name, to be taken as a string attribute.
// 0 otherwise, when the reference is resolved as any other.
int xmlNamespaceAttribute(XsdRun& run, int name, int xmlId);

// First top-level simpleType or complexType named `name`, else the first
// top-level tag of any kind of that name; 0 after a message and errSw.
int findTypeIdFromName(XsdRun& run, int xmlId, int name);
// First simpleType or complexType child of a declaration; 0 if none.
int findAnonType(XsdRun& run, int xmlId);
// xmlId of the first element tag (global or local) named rootName; -1 if
// none. A name not pooled at all prints a message and sets errSw.
int findRoot(XsdRun& run, const char* rootName);

}  // namespace xsd
