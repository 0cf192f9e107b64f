// Text helpers shared by both importers' scanners.
#include "text_utils.h"

#include <cstdint>

namespace common {

const char* skipBlanks(const char* p) {
  while (isBlankClass(*p)) ++p;
  return p;
}

const char* skipToBlank(const char* p) {
  while (isWordClass(*p)) ++p;
  return p;
}

char* skipBlanks(char* p) {
  while (isBlankClass(*p)) ++p;
  return p;
}

char* skipToBlank(char* p) {
  while (isWordClass(*p)) ++p;
  return p;
}

void upperCase(char* text) {
  for (; *text != '\0'; ++text) {
    if (hasClass(*text, kClassLower)) *text = static_cast<char>(*text - 'a' + 'A');
  }
}

void replaceChar(char* text, char find, char replacement) {
  for (; *text != '\0'; ++text) {
    if (*text == find) *text = replacement;
  }
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int hexByteValue(const char* p) {
  // The second byte is read only when the first is not the end.
  if (*p == '\0' || !isWordClass(p[1])) return hexDigitValue(*p);
  return hexDigitValue(p[0]) * 16 + hexDigitValue(p[1]);
}

bool startsWith(const char* p, std::string_view prefix) {
  for (char c : prefix) {
    if (*p != c) return false;
    ++p;
  }
  return true;
}

unsigned addr32(const void* p) {
  // Trace lines show only the low 32 bits of an address.
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) & 0xffffffffu);
}

}  // namespace common
