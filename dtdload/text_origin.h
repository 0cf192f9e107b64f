// Where each byte of the DTD text came from, so that an error can name the
// file and line: the loaded text directly, the resolved text through the
// runs that entity resolution copied from the loaded one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dtd_tables.h"

namespace dtd {

class TextOrigin {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The loaded text, before resolution; forgets an earlier resolution.
  void noteLoaded(const char* text);
  // While the resolved text is written from the loaded one: `out` bytes
  // are written and the loaded text is read at `src`.
  void noteCopy(std::size_t out, std::size_t src);
  // The replacement of the reference at `src` is written from `out` on;
  // its bytes all come from that reference.
  void noteReference(std::size_t out, std::size_t src);
  // The resolved text has replaced the loaded one.
  void noteResolved() { resolved_ = true; }

  // The offset in the loaded text that `offset` of the current text came
  // from (the same offset before resolution).
  std::size_t loadedOffset(std::size_t offset) const;
  // Line (from 1) of loaded offset `at`, counted from `fileStart`.
  int lineOf(std::size_t fileStart, std::size_t at) const;

  // The reference being expanded at the top level, kNone outside one.
  std::size_t referenceAt = kNone;

 private:
  struct Run {
    std::size_t out;
    std::size_t src;
    bool fromReference;
  };
  std::vector<std::size_t> newlines_;  // offsets of "\n" in the loaded text
  std::vector<Run> runs_;
  bool resolved_ = false;
};

struct DtdRun;

// After an error at `p` in the current DTD text: "***** in file F line N".
// Nothing when `p` lies elsewhere (an entity file's text, say).
void printDtdPosition(DtdRun& run, const char* p);
// After an error in the expansion of a reference of the loaded text: the
// file and line of that reference. Nothing outside one.
void printReferencePosition(DtdRun& run);

}  // namespace dtd
