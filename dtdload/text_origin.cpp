// File and line of a position of the DTD text.
#include "text_origin.h"

#include <algorithm>
#include <functional>

#include "dtd_run.h"

namespace dtd {

// Needs a zero-terminated text. Offsets are stored in ascending order, which the binary search in
// lineOf relies on.
void TextOrigin::noteLoaded(const char* text) {
  newlines_.clear();
  runs_.clear();
  resolved_ = false;
  referenceAt = kNone;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') newlines_.push_back(static_cast<std::size_t>(p - text));
  }
}

void TextOrigin::noteCopy(std::size_t out, std::size_t src) {
  if (!runs_.empty()) {
    const Run& last = runs_.back();
    // The copy simply continues the last run: after {0, 0}, a call with (10, 10) adds nothing.
    if (!last.fromReference && last.src + (out - last.out) == src) return;
  }
  runs_.push_back({out, src, false});
}

void TextOrigin::noteReference(std::size_t out, std::size_t src) { runs_.push_back({out, src, true}); }

std::size_t TextOrigin::loadedOffset(std::size_t offset) const {
  if (!resolved_) return offset;
  // Takes the last run starting at or before offset, so after an empty replacement the copy at the
  // same out wins. With the copy run {15, 13}, offset 17 came from 13 + 2 = 15.
  auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                [](std::size_t at, const Run& r) { return at < r.out; });
  if (after == runs_.begin()) return kNone;
  const Run& r = *std::prev(after);
  return r.fromReference ? r.src : r.src + (offset - r.out);
}

int TextOrigin::lineOf(std::size_t fileStart, std::size_t at) const {
  const auto before = [this](std::size_t offset) {
    return std::lower_bound(newlines_.begin(), newlines_.end(), offset) - newlines_.begin();
  };
  return 1 + static_cast<int>(before(at) - before(fileStart));
}

namespace {

void printLoadedPosition(DtdRun& run, std::size_t at) {
  const std::vector<MainTextFile>& files = run.entities.mainFiles;
  if (at == TextOrigin::kNone) return;
  auto file = std::upper_bound(files.begin(), files.end(), at,
                               [](std::size_t offset, const MainTextFile& f) { return offset < f.start; });
  if (file == files.begin()) return;
  --file;
  run.rs.con.print("***** in file %s line %d\n", file->path.c_str(), run.origin.lineOf(file->start, at));
}

}  // namespace

void printDtdPosition(DtdRun& run, const char* p) {
  const char* base = run.text.data();
  // std::less: a total order also for a position in another buffer.
  const std::less<const char*> before;
  if (base == nullptr || before(p, base) || !before(p, base + run.text.capacity())) return;
  printLoadedPosition(run, run.origin.loadedOffset(static_cast<std::size_t>(p - base)));
}

// referenceAt is already an offset in the loaded text, so it skips loadedOffset.
void printReferencePosition(DtdRun& run) { printLoadedPosition(run, run.origin.referenceAt); }

}  // namespace dtd
