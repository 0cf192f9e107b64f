// The COBOL name, C name and copy book name of a message or element name, and
// the stored form of type and length names.
#include <string>
#include <string_view>

#include "repository.h"

namespace repo {

namespace {

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Replaces characters one for one after cutting to 24, so the result is never longer than 24:
// "2nd_msg:x" becomes "2ND-MSGCX", then "CND-MSGCX".
void cobolNameInto(std::string_view name, std::string& out) {
  out.assign(name.substr(0, 24));
  for (char& c : out) {
    c = upper(c);
    if (c == '_') c = '-';
    else if (c == ':') c = 'C';
    else if (c == '.') c = 'P';
  }
  // Overwrites the first character instead of putting a letter before it, so "1A" and "2A" both
  // give "CA"; an empty name stays empty.
  if (!out.empty() && !isUpperLetter(out[0])) out[0] = 'C';
}

// Keeps case and full length, and leaves a leading digit alone: "1.a-b" becomes "1Pa_b".
void cNameInto(std::string_view name, std::string& out) {
  out.assign(name);
  for (char& c : out) {
    if (c == '-') c = '_';
    else if (c == ':') c = 'C';
    else if (c == '.') c = 'P';
  }
}

void copyBookNameInto(std::string_view rowName, std::string& out) {
  // rowName must not view out's own buffer, which is emptied before rowName is read.
  out.clear();
  for (char raw : rowName) {
    // Counts only kept characters, so "Ord_Item-2024" gives "ORDITEM2.CPY".
    if (out.size() == 8) break;
    const char c = upper(raw);
    if (isUpperLetter(c) || (c >= '0' && c <= '9')) out += c;
  }
  out += ".CPY";
}

void componentRowNameInto(const RepositoryContext& ctx, std::string_view name, const char* suffix, std::string& out) {
  out.assign(name);
  if (ctx.rs.rules.underscoreHyphens) {
    for (char& c : out) {
      if (c == '-') c = '_';
    }
  }
  // Added after the replacement, so a hyphen in the suffix stays.
  out += suffix;
}

std::string makeCobolName(const std::string& name) {
  std::string out;
  cobolNameInto(name, out);
  return out;
}

std::string makeCName(const std::string& name) {
  std::string out;
  cNameInto(name, out);
  return out;
}

std::string makeCopyBookName(const std::string& rowName) {
  std::string out;
  copyBookNameInto(rowName, out);
  return out;
}

std::string componentRowName(const RepositoryContext& ctx, const std::string& name, const char* suffix) {
  std::string out;
  componentRowNameInto(ctx, name, suffix, out);
  return out;
}

}  // namespace repo
