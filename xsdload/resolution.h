// Reference resolution: turns ref, type and base names into xmlIds of the
// declaring tags through prefixes and schema tags; finds the root element.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xsd {

struct XsdRun;

// Tag type numbers (XmlTag::elemType) that the model code dispatches on.
namespace kinds {
constexpr int kElement = 1;
constexpr int kAttribute = 2;
constexpr int kAttributeGroup = 3;
constexpr int kGroup = 4;
constexpr int kSimpleType = 5;
constexpr int kComplexType = 6;
constexpr int kSimpleContent = 7;
constexpr int kComplexContent = 8;
constexpr int kSequence = 9;
constexpr int kChoice = 10;
constexpr int kAll = 11;
constexpr int kAny = 12;
constexpr int kAnnotation = 13;
constexpr int kAppInfo = 14;
constexpr int kDocumentation = 15;
constexpr int kAnyAttribute = 16;
constexpr int kExtension = 17;
constexpr int kList = 23;
constexpr int kRestriction = 27;
constexpr int kSchema = 28;
constexpr int kUnion = 31;
}  // namespace kinds

// Built-in datatypes given to declarations without any type.
constexpr int kAnyTypeDatatype = 54;
constexpr int kAnySimpleTypeDatatype = 55;

// XmlTag::formFlags bits.
constexpr std::uint8_t kElementFormQualified = 0x01;
constexpr std::uint8_t kFormQualified = 0x10;
constexpr std::uint8_t kFormUnqualified = 0x20;

// insertName with the run's trace setting.
int poolName(XsdRun& run, std::string_view name);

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
int findDeclByName(XsdRun& run, int name, int xmlId, int kind);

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
