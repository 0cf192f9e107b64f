// The schema vocabulary xsdload recognises: tag kinds by name, built-in
// datatype numbers, the start-tag counters, and a tag's attributes read into
// the fields of its XML Tags Table row.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "xml_tag.h"

namespace xsd {

struct XsdRun;

// The built-in datatypes that later code names; the full list is in
// vocabulary.cpp (1 string ... 55 anySimpleType). An element declared without
// any type is given anyType, an attribute anySimpleType.
inline constexpr std::uint8_t kDatatypeString = 1;
inline constexpr std::uint8_t kAnyTypeDatatype = 54;
inline constexpr std::uint8_t kAnySimpleTypeDatatype = 55;

// Bits of XmlTag::flags: use shares them with mixed, fixed, abstract and
// nillable.
namespace flag {
inline constexpr std::uint8_t kUseRequired = 0x01;
inline constexpr std::uint8_t kUseOptional = 0x02;
inline constexpr std::uint8_t kUseProhibited = 0x04;
inline constexpr std::uint8_t kUseDefault = 0x08;
inline constexpr std::uint8_t kUseFixed = 0x10;
inline constexpr std::uint8_t kMixed = 0x01;
inline constexpr std::uint8_t kFixed = 0x02;
inline constexpr std::uint8_t kAbstract = 0x04;
inline constexpr std::uint8_t kNillable = 0x08;
}  // namespace flag

// Bits of XmlTag::derivation.
namespace derivation {
inline constexpr std::uint8_t kProcessStrict = 0x01;
inline constexpr std::uint8_t kProcessLax = 0x02;
inline constexpr std::uint8_t kProcessSkip = 0x04;
inline constexpr std::uint8_t kBlockExtensions = 0x08;
inline constexpr std::uint8_t kBlockRestrictions = 0x10;
inline constexpr std::uint8_t kFinalExtensions = 0x20;
inline constexpr std::uint8_t kFinalRestrictions = 0x40;
}  // namespace derivation

// Bits of XmlTag::formFlags.
namespace form {
inline constexpr std::uint8_t kElementQualified = 0x01;
inline constexpr std::uint8_t kElementUnqualified = 0x02;
inline constexpr std::uint8_t kAttributeQualified = 0x04;
inline constexpr std::uint8_t kAttributeUnqualified = 0x08;
inline constexpr std::uint8_t kQualified = 0x10;
inline constexpr std::uint8_t kUnqualified = 0x20;
}  // namespace form

// The local part of a name: what follows its first colon; the whole name
// without one.
std::string_view afterFirstColon(std::string_view name);
// Kind of a tag name (any prefix is dropped); None if unknown. Pure lookup.
TagKind findTagType(std::string_view name);
// As findTagType, and counts the start tag in run.xml.counters.
TagKind tagTypeOf(XsdRun& run, std::string_view name);
// The word for a declaration's kind in error lines; "declaration" for kinds
// other than simpleType, complexType, group and attributeGroup.
const char* kindWord(TagKind kind);
// Built-in datatype number of a type name (prefix dropped, first 1023
// characters only); 0 when the type is not built-in.
std::uint8_t datatypeOf(std::string_view name);

// An attribute read but not applied yet: views into the schema text.
struct PendingAttribute {
  std::string_view name;
  std::string_view value;
};

// Reads one attribute of a start tag, starting at its name, and applies it to
// the current (last) row of the XML Tags Table. With `prefixed` given, an
// attribute with a prefix other than xmlns is appended there instead, to be
// applied once the tag's own namespace declarations are known. Returns the
// position after it; on a syntax error prints the message, sets errSw and
// returns where it stopped. Never reads past the text's terminating zero and
// leaves the text unchanged.
char* parseAttribute(XsdRun& run, char* p, std::vector<PendingAttribute>* prefixed = nullptr);
// Applies one attribute to the current row and the namespace tables. An
// unknown attribute without a prefix or a bad form value sets errSw; bad
// use, processContents, block and final values only print. An attribute
// whose prefix is bound to a namespace other than the tag's own or the XML
// Schema namespace is foreign and ignored, whatever its local name, as is an
// unknown attribute with a prefix.
void processAttribute(XsdRun& run, std::string_view name, std::string_view value);
// Appends a Schema prefix table row; returns its number.
int addSchemaPrefix(XsdRun& run, int nameSpace, int prefix, int xmlId);

}  // namespace xsd
