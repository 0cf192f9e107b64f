// The schema vocabulary xsdload recognises: tag type numbers, built-in
// datatype numbers, the start-tag counters, and a tag's attributes read into
// the fields of its XML Tags Table row.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace xsd {

struct XsdRun;

// Tag type numbers (XmlTag::elemType); 0 is an unrecognised tag. Below 100
// structural tags, from 100 on facets. There is no 30 and no 110.
namespace tag {
inline constexpr std::uint8_t kElement = 1;
inline constexpr std::uint8_t kAttribute = 2;
inline constexpr std::uint8_t kAttributeGroup = 3;
inline constexpr std::uint8_t kGroup = 4;
inline constexpr std::uint8_t kSimpleType = 5;
inline constexpr std::uint8_t kComplexType = 6;
inline constexpr std::uint8_t kSimpleContent = 7;
inline constexpr std::uint8_t kComplexContent = 8;
inline constexpr std::uint8_t kSequence = 9;
inline constexpr std::uint8_t kChoice = 10;
inline constexpr std::uint8_t kAll = 11;
inline constexpr std::uint8_t kAny = 12;
inline constexpr std::uint8_t kAnnotation = 13;
inline constexpr std::uint8_t kAppInfo = 14;
inline constexpr std::uint8_t kDocumentation = 15;
inline constexpr std::uint8_t kAnyAttribute = 16;
inline constexpr std::uint8_t kExtension = 17;
inline constexpr std::uint8_t kField = 18;
inline constexpr std::uint8_t kImport = 19;
inline constexpr std::uint8_t kInclude = 20;
inline constexpr std::uint8_t kKey = 21;
inline constexpr std::uint8_t kKeyref = 22;
inline constexpr std::uint8_t kList = 23;
inline constexpr std::uint8_t kNotation = 24;
inline constexpr std::uint8_t kPattern = 25;
inline constexpr std::uint8_t kRedefine = 26;
inline constexpr std::uint8_t kRestriction = 27;
inline constexpr std::uint8_t kSchema = 28;
inline constexpr std::uint8_t kSelector = 29;
inline constexpr std::uint8_t kUnion = 31;
inline constexpr std::uint8_t kUnique = 32;
inline constexpr std::uint8_t kDuration = 100;
inline constexpr std::uint8_t kEncoding = 101;
inline constexpr std::uint8_t kEnumeration = 102;
inline constexpr std::uint8_t kLength = 103;
inline constexpr std::uint8_t kMaxExclusive = 104;
inline constexpr std::uint8_t kMaxInclusive = 105;
inline constexpr std::uint8_t kMaxLength = 106;
inline constexpr std::uint8_t kMinExclusive = 107;
inline constexpr std::uint8_t kMinInclusive = 108;
inline constexpr std::uint8_t kMinLength = 109;
inline constexpr std::uint8_t kPeriod = 111;
inline constexpr std::uint8_t kPrecision = 112;
inline constexpr std::uint8_t kScale = 113;
inline constexpr std::uint8_t kWhiteSpace = 114;
inline constexpr std::uint8_t kTotalDigits = 115;
inline constexpr std::uint8_t kFractionDigits = 116;
}  // namespace tag

// The built-in datatype that most later code names; the full list is in
// vocabulary.cpp (1 string ... 55 anySimpleType).
inline constexpr std::uint8_t kDatatypeString = 1;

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

// Tag type of a tag name (any prefix is dropped); 0 if unknown. Pure lookup.
std::uint8_t findTagType(std::string_view name);
// As findTagType, and counts the start tag in run.xml.counters.
std::uint8_t tagTypeOf(XsdRun& run, std::string_view name);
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

// Stores a name in the run's NameTable (with its trace lines under TRACE).
int storeName(XsdRun& run, std::string_view name);

}  // namespace xsd
