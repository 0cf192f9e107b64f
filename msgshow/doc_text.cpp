// Text helpers of the document writers.
#include "doc_text.h"

#include <cstdarg>
#include <cstdio>

namespace msgshow {

namespace {

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Length of the UTF-8 sequence at s[i], 0 when there is none.
std::size_t utf8Length(const std::string& s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
  // Bytes from 0xF5 up pass the 0xE0 test above and would count as three-byte leads; no UTF-8
  // sequence begins with them.
  if (b >= 0xF5) n = 0;
  // A sequence cut off by the end of the string is refused here, which also keeps the reads below
  // inside the string.
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  // Overlong forms, surrogates and values past U+10FFFF.
  if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90)) {
    return 0;
  }
  return n;
}

}  // namespace

// Formats twice, first to measure and then to write, which needs a second argument list because
// the first pass uses up its own. No argument may point into doc, since the resize can move its
// buffer. An empty result or a formatting error leaves doc as it was.
void appendf(std::string& doc, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (n > 0) {
    const std::size_t at = doc.size();
    // One byte more than the text, for the terminator vsnprintf writes, cut off again below: with
    // 10 bytes in doc and n = 5, the size goes to 16 and then 15.
    doc.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(doc.data() + at, static_cast<std::size_t>(n) + 1, fmt, again);
    doc.resize(at + static_cast<std::size_t>(n));
  }
  va_end(again);
}

bool isXmlName(const std::string& name) {
  if (name.empty() || !isNameStart(name[0])) return false;
  for (char c : name) {
    if (!isNameChar(c)) return false;
  }
  return true;
}

bool isNcName(const std::string& name) { return isXmlName(name) && name.find(':') == std::string::npos; }

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      appendf(out, "\\u%04x", b);
      ++i;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (std::size_t n = utf8Length(text, i); n != 0) {
      out.append(text, i, n);
      i += n;
    } else {
      appendf(out, "\\u%04x", b);
      ++i;
    }
  }
  return out + "\"";
}

// A newline comes out as \x0a; bytes from 0x80 up pass through unchanged.
std::string lineText(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      appendf(out, "\\x%02x", b);
    } else {
      out += c;
    }
  }
  return out;
}

std::string commentText(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    char shown = b >= 0x20 && b < 0x7F ? c : '?';
    // Compares with the output, not the input, so runs of any length are split: "---" becomes "- -
    // -". A single "-" may still end the result, so the caller must not put "-->" directly after
    // it.
    if (shown == '-' && !out.empty() && out.back() == '-') out += ' ';
    out += shown;
  }
  return out;
}

}  // namespace msgshow
