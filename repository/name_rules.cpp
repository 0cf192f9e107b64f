// The COBOL name, C name and copy book name of a message or element name, and
// the stored form of type and length names.
#include <string>

#include "repository.h"

namespace repo {

namespace {

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string makeCobolName(const std::string& name) {
  std::string out = name.substr(0, 24);
  for (char& c : out) {
    c = upper(c);
    if (c == '_') c = '-';
    else if (c == ':') c = 'C';
    else if (c == '.') c = 'P';
  }
  if (!out.empty() && !isUpperLetter(out[0])) out[0] = 'C';
  return out;
}

std::string makeCName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c == '-') c = '_';
    else if (c == ':') c = 'C';
    else if (c == '.') c = 'P';
  }
  return out;
}

std::string makeCopyBookName(const std::string& rowName) {
  std::string out;
  for (char raw : rowName) {
    if (out.size() == 8) break;
    const char c = upper(raw);
    if (isUpperLetter(c) || (c >= '0' && c <= '9')) out += c;
  }
  return out + ".CPY";
}

std::string componentRowName(const RepositoryContext& ctx, const std::string& name, const char* suffix) {
  std::string out = name;
  if (!ctx.isDtd()) {
    for (char& c : out) {
      if (c == '-') c = '_';
    }
  }
  return out + suffix;
}

}  // namespace repo
