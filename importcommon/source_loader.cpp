// Loading of the input files and their preprocessing in place: comments cut
// out, predefined references replaced, control characters folded.
#include "source_loader.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "text_utils.h"

namespace common {

namespace {

// Test seam: the loader's allocations fail when the run's countdown reaches 0.
bool allocateText(RunState& rs, SourceText& text, std::size_t length, std::size_t tail) {
  if (rs.buffersUntilFailure >= 0 && rs.buffersUntilFailure-- == 0) return false;
  return text.allocate(length, tail);
}

bool isControl(char c) { return c >= 1 && c <= 31; }

int traceLength(const char* text) { return static_cast<int>(std::strlen(text)); }

// Moves noted line starts along an in-place pass: a start that the read
// position has reached begins where the write position now stands.
class LineShift {
 public:
  LineShift(std::vector<std::size_t>* starts, const char* text) : starts_(starts), text_(text) {}
  void at(const char* r, const char* w) {
    if (starts_ == nullptr) return;
    const auto read = static_cast<std::size_t>(r - text_);
    const auto write = static_cast<std::size_t>(w - text_);
    while (next_ < starts_->size() && (*starts_)[next_] <= read) (*starts_)[next_++] = write;
  }
  // Starts beyond the end (after a cut) all land on the end.
  void finish(const char* w) {
    if (starts_ == nullptr) return;
    while (next_ < starts_->size()) (*starts_)[next_++] = static_cast<std::size_t>(w - text_);
  }

 private:
  std::vector<std::size_t>* starts_;
  const char* text_;
  std::size_t next_ = 0;
};

// Writes the character a reference stands for; returns the read position after it.
// `name` is upper-cased and ends where the ";" was.
const char* applyReference(RunState& rs, const char* amp, const char* name, const char* semicolon, char** w) {
  if (startsWith(name, "AMP")) {
    *(*w)++ = '&';
    return amp + 5;
  }
  if (std::strcmp(name, "LT") == 0) {
    *(*w)++ = '<';
    return amp + 4;
  }
  if (std::strcmp(name, "GT") == 0) {
    *(*w)++ = '>';
    return amp + 4;
  }
  if (startsWith(name, "APOS")) {
    *(*w)++ = '\'';
    return amp + 6;
  }
  if (startsWith(name, "QUOT")) {
    *(*w)++ = '"';
    return amp + 6;
  }
  if (startsWith(name, "#X")) {
    *(*w)++ = static_cast<char>(hexByteValue(name + 2));
    return semicolon + 1;
  }
  if (name[0] == '#') {
    unsigned value = 0;
    for (const char* d = name + 1; *d >= '0' && *d <= '9'; ++d)
      value = value * 10 + static_cast<unsigned>(*d - '0');
    *(*w)++ = static_cast<char>(value & 0xffu);
    return semicolon + 1;
  }
  rs.con.print("Unrecognized parameter substitution %s\n", name);
  *(*w)++ = '&';
  return amp + 1;
}

}  // namespace

const char* findCommentEnd(const char* p) {
  while (*p != '\0' && !startsWith(p, "-->")) ++p;
  return p;
}

const char* skipToTagEnd(const char* p) {
  while (*p != '\0' && *p != '>') ++p;
  return p;
}

const char* skipToTag(const char* p) {
  while (*p != '\0' && *p != '<') ++p;
  while (startsWith(p, "<!--")) {
    p = findCommentEnd(p + 4);
    while (*p != '\0' && *p != '<') ++p;
  }
  return p;
}

char* findCommentEnd(char* p) { return const_cast<char*>(findCommentEnd(static_cast<const char*>(p))); }
char* skipToTag(char* p) { return const_cast<char*>(skipToTag(static_cast<const char*>(p))); }
char* skipToTagEnd(char* p) { return const_cast<char*>(skipToTagEnd(static_cast<const char*>(p))); }

void removeComments(RunState& rs, char* text) { removeComments(rs, text, nullptr); }

void removeComments(RunState& rs, char* text, std::vector<std::size_t>* lineStarts) {
  if (rs.parms.trace) {
    rs.con.print("==> removeComments buffer=0x%x length=%d\n", addr32(text), traceLength(text));
  }
  const char* r = text;
  char* w = text;
  LineShift lines(lineStarts, text);
  while (*r != '\0' && rs.errSw == 0) {
    lines.at(r, w);
    if (startsWith(r, "<!--")) {
      const char* end = findCommentEnd(r + 4);
      if (*end == '\0') {
        rs.con.print("***** Error - missing ending delimiter on comment\n");
        rs.setError();
        break;
      }
      r = end + 3;
      continue;
    }
    assert(w <= r);
    *w++ = *r++;
  }
  lines.at(r, w);
  lines.finish(w);
  *w = '\0';
  if (rs.parms.trace) rs.con.print("<== removeComments length=%d\n", static_cast<int>(w - text));
}

void replaceParams(RunState& rs, char* text) { replaceParams(rs, text, nullptr); }

void replaceParams(RunState& rs, char* text, std::vector<std::size_t>* lineStarts) {
  const ImporterRules& rules = rs.rules;
  // The ";" is looked for among this many characters after the "&".
  const int window = rules.referenceWindow;
  const std::size_t length = std::strlen(text);
  if (rules.traceReplaceParams && rs.parms.trace) {
    rs.con.print("==> replaceParams buffer=0x%x length=%d\n", addr32(text), static_cast<int>(length));
  }
  const char* r = text;
  const char* const end = text + length;
  char* w = text;
  LineShift lines(lineStarts, text);
  while (r < end) {
    lines.at(r, w);
    assert(w <= r);
    if (*r == '&') {
      char name[17] = {};
      int n = 1;
      // Counted and stopped at the end, so a reference at the end reads nothing past it.
      while (n <= window && r[n] != '\0' && r[n] != ';') {
        name[n - 1] = r[n];
        ++n;
      }
      if (n > window || r[n] != ';') {
        rs.con.print("Escape character without termination found %s\n", name);
        rs.setError();
        *w++ = *r++;
        continue;
      }
      upperCase(name);
      r = applyReference(rs, r, name, r + n, &w);
    } else if (rules.blankControlCharacters && isControl(*r)) {
      *w++ = ' ';
      ++r;
      while (r < end && isControl(*r)) ++r;
    } else {
      *w++ = *r++;
    }
  }
  lines.at(r, w);
  lines.finish(w);
  *w = '\0';
  if (rules.traceReplaceParams && rs.parms.trace) rs.con.print("<== replaceParams length=%d\n", static_cast<int>(w - text));
}

void printRelativePathFolder(RunState& rs, const char* path) {
  if (path[0] == '/') return;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  if (ec) return;
  rs.con.print("***** the relative path %s was looked for in folder %s\n", path, folder.c_str());
}

LoadStatus readFileIntoBuffer(RunState& rs, const FileListNode& node, char* into, std::size_t* read) {
  std::FILE* f = std::fopen(node.path.c_str(), "rb");
  if (f == nullptr) {
    rs.con.print("Unable to open input file %s\n", node.path.c_str());
    printRelativePathFolder(rs, node.path.c_str());
    return LoadStatus::CannotOpen;
  }
  // At most the size measured with the parameters file: the buffer was made
  // for it, whatever the file has become since.
  *read = std::fread(into, 1, static_cast<std::size_t>(node.size), f);
  std::fclose(f);
  rs.con.print("\n%d bytes read from data file %s\n", node.size, node.path.c_str());
  return LoadStatus::Ok;
}

LoadStatus loadSchemaFiles(RunState& rs, char** mainText) {
  *mainText = nullptr;
  for (FileListNode& node : rs.files) {
    if (rs.errSw != 0) break;
    if (!allocateText(rs, node.text, static_cast<std::size_t>(node.size), kTailZeroBytes)) {
      rs.setError();
      rs.con.print("Unable to allocate storage for file buffer for file %s\n", node.path.c_str());
      *mainText = nullptr;
      break;
    }
    std::size_t read = 0;
    if (readFileIntoBuffer(rs, node, node.text.data(), &read) != LoadStatus::Ok)
      return LoadStatus::CannotOpen;
    assert(node.text.tailIsZero());
    rs.con.print("processing and resolving entities\n");
    node.text.noteLines();
    removeComments(rs, node.text.data(), &node.text.lineStarts());
    replaceParams(rs, node.text.data(), &node.text.lineStarts());
    *mainText = node.text.data();
  }
  return LoadStatus::Ok;
}

LoadStatus loadDtdFiles(RunState& rs, SourceText& buffer, char** text, std::vector<std::size_t>* starts) {
  *text = nullptr;
  if (starts != nullptr) starts->clear();
  std::size_t total = 0;
  for (const FileListNode& node : rs.files) total += static_cast<std::size_t>(node.size);
  if (!allocateText(rs, buffer, total, kDtdTailZeroBytes)) {
    rs.con.print("Unable to allocate storage for file buffer\n");
    rs.setError();
    return LoadStatus::Ok;
  }
  std::size_t at = 0;
  for (const FileListNode& node : rs.files) {
    std::size_t read = 0;
    if (starts != nullptr) starts->push_back(at);
    if (readFileIntoBuffer(rs, node, buffer.data() + at, &read) != LoadStatus::Ok)
      return LoadStatus::CannotOpen;
    // The next file follows the bytes actually read, so a file that shrank
    // since the parameters file leaves no zero gap inside the text.
    at += read;
  }
  assert(buffer.tailIsZero());
  *text = buffer.data();
  return LoadStatus::Ok;
}

}  // namespace common
