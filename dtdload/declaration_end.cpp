// The end of a markup declaration and the name it is reported by.
#include "declaration_end.h"

#include "text_utils.h"

namespace dtd {

DeclarationEnd findDeclarationEnd(char* p) {
  char quote = 0;
  for (; *p != '\0' && *p != '>'; ++p) {
    if (quote != 0) {
      // Only the character that opened a literal closes it: in "it's <b" the apostrophe changes
      // nothing, and the "<" still belongs to the literal.
      if (*p == quote) quote = 0;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    } else if (*p == '<') {
      return {p, true};
    }
  }
  return {p, false};
}

std::string declarationName(const char* p, bool atParen) {
  p = common::skipBlanks(p);
  const char* end = p;
  while (*end != '\0' && !common::isBlankClass(*end) && *end != '<' && *end != '>' && !(atParen && *end == '(')) {
    ++end;
  }
  return std::string(p, end);
}

bool isNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Where char is signed, a byte such as 0xC3 would be negative without the cast and fail the test
  // against 0x80.
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

}  // namespace dtd
