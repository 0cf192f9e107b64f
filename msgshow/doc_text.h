// Text helpers of the document writers: formatted appending, the XML name
// rules the writers hold names to, and escaping for each format.
#pragma once

#include <string>

#include "console/console.h"

namespace msgshow {

void appendf(std::string& doc, const char* fmt, ...) MR_PRINTF_FORMAT(2, 3);

// An XML name of ASCII characters (colons allowed). Bytes above 127 are
// refused: the importers read them as blanks, so they would not come back.
bool isXmlName(const std::string& name);
// The same without colons.
bool isNcName(const std::string& name);

// The name as a JSON string, quotes included; bytes that are not UTF-8
// are written as the code points of the same value.
std::string jsonString(const std::string& text);

// The name for one line of the tree: control characters as \xNN.
std::string lineText(const std::string& text);

// Text that may stand inside an XML comment: ASCII only, no "--".
std::string commentText(const std::string& text);

}  // namespace msgshow
