// Where a markup declaration ends, and whether the next one came first.
#pragma once

#include <string>

namespace dtd {

struct DeclarationEnd {
  char* end;      // the ">" closing the declaration, the "<" met before it, or the text's end
  bool unclosed;  // a "<" outside a quoted literal came before any ">"
};

// `p` after the declaration's keyword. The first ">" ends the declaration,
// inside a quoted literal too, as it always has; a "<" outside a quoted
// literal before it belongs to the next declaration, which an unclosed one
// would otherwise swallow.
DeclarationEnd findDeclarationEnd(char* p);

// The declaration's name for messages: its first word after blanks, ending
// also at "(" when `atParen`.
std::string declarationName(const char* p, bool atParen);

// A character that can start a name: a parameter-entity reference is "%"
// followed by one; any other "%" is an ordinary character.
bool isNameStart(char c);

}  // namespace dtd
