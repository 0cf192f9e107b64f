// The name rules and escapes of msgshow's writers.
#include "doc_text.h"

#include <gtest/gtest.h>

#include <string>

namespace msgshow {
namespace {

// The second flag is the stricter one: a colon is allowed in an XML name but not in an NCName, so
// "po:order" passes only the first.
TEST(DocText, XmlNames) {
  struct Case {
    const char* note;
    std::string name;
    bool xml;
    bool nc;
  };
  const Case cases[] = {
      {"plain", "order", true, true},
      {"dots, hyphens, digits after the start", "a.b-c9", true, true},
      {"prefixed", "po:order", true, false},
      {"leading digit", "9lives", false, false},
      {"blank", "a b", false, false},
      {"markup characters", "a<b", false, false},
      {"quote", "a\"b", false, false},
      {"ampersand", "a&b", false, false},
      // The importers read bytes above 127 as blanks.
      {"UTF-8 letter", "caf\xC3\xA9", false, false},
      {"empty", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(isXmlName(c.name), c.xml);
    EXPECT_EQ(isNcName(c.name), c.nc);
  }
}

TEST(DocText, JsonStringsStayValidUtf8) {
  struct Case {
    const char* note;
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control characters", std::string("a\nb\x01", 4), "\"a\\u000ab\\u0001\""},
      {"UTF-8 kept", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"a lone byte above 127 as its code point", "a\xE9z", "\"a\\u00e9z\""},
      {"a cut sequence", "a\xE2\x82", "\"a\\u00e2\\u0082\""},
      {"an overlong form", "\xC0\xAF", "\"\\u00c0\\u00af\""},
      {"a surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(jsonString(c.text), c.json);
  }
}

// A blank goes between neighbouring hyphens, so "--" can never appear: "--->" becomes "- - ->".
// Bytes outside plain text turn into one "?" each, which is why the two-byte letter and the line
// feed make three. lineText writes the byte's hex value instead.
TEST(DocText, CommentTextCannotEndTheComment) {
  EXPECT_EQ(commentText("a--b--->"), "a- -b- - ->");
  EXPECT_EQ(commentText("x\xC3\xA9\n"), "x???");
  EXPECT_EQ(lineText("a\tb"), "a\\x09b");
}

}  // namespace
}  // namespace msgshow
