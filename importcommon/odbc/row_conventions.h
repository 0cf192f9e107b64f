// How the repository's rows are named and classed, as every program that
// writes or reads them spells it.
#pragma once

namespace rows {

// Row names: a message, a type and a length are the name with a suffix.
inline constexpr const char* kMessageSuffix = "_MSG";
inline constexpr const char* kTypeSuffix = "_TYPE";
inline constexpr const char* kLengthSuffix = "_LEN";
// What an XML attribute's element name begins with under INSERTATTRS.
inline constexpr const char* kAttributeMark = "(XML.attr)";

// COMPONENT_CLASS, CHILD_CLASS and PARENT_CLASS values.
inline constexpr int kMessageClass = 102;
inline constexpr int kElementClass = 103;
inline constexpr int kTypeClass = 104;

// Built-in repository type of every simple element and attribute element.
inline constexpr int kStringTypeId = 50105;

}  // namespace rows
