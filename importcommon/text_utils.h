// Text helpers of the hand-written scanners. All text is 8-bit, compared as
// signed: every non-zero byte whose signed value is at most 32 is a blank,
// so bytes 128 to 255 count as blanks.
#pragma once

namespace common {

bool isBlankClass(char c);  // non-zero and signed value <= 32
bool isWordClass(char c);   // 33 to 127

char* skipBlanks(char* p);   // first end or word-class character at or after p
char* skipToBlank(char* p);  // first end or blank-class character at or after p
const char* skipBlanks(const char* p);
const char* skipToBlank(const char* p);
void upperCase(char* text);
void replaceChar(char* text, char find, char replacement);
int hexDigitValue(char c);
int hexByteValue(const char* p);

}  // namespace common
