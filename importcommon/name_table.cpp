// The NameTable: a byte array of names with a hash index over it.
#include "name_table.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "run_state.h"

namespace common {

namespace {

std::uint32_t hashName(std::string_view name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

std::string_view cutAtNul(std::string_view name) {
  const auto nul = name.find('\0');
  return nul == std::string_view::npos ? name : name.substr(0, nul);
}

}  // namespace

// The index size must stay a power of two, because slotOf masks the hash instead of dividing.
NameTable::NameTable() : bytes_(kInitialSize, '\0'), slots_(4096, 0) {}

// Returns the slot holding the name, or the free slot where insert may put it. The name must be
// non-empty and without a 0 byte; the probe ends because insert keeps free slots.
std::uint32_t NameTable::slotOf(std::string_view name) const {
  const std::uint32_t mask = static_cast<std::uint32_t>(slots_.size() - 1);
  std::uint32_t i = hashName(name) & mask;
  while (slots_[i] != 0) {
    const char* stored = bytes_.data() + slots_[i];
    // The second test rejects longer stored names: looking for "ab" matches the first two bytes of
    // "abc", but the next byte is 'c', not 0.
    if (std::strncmp(stored, name.data(), name.size()) == 0 && stored[name.size()] == '\0') break;
    i = (i + 1) & mask;
  }
  return i;
}

void NameTable::growIndex() {
  std::vector<int> old(slots_.size() * 2, 0);
  old.swap(slots_);
  const std::uint32_t mask = static_cast<std::uint32_t>(slots_.size() - 1);
  for (int off : old) {
    if (off == 0) continue;
    // Stored names are distinct, so a free slot is enough and no names are compared.
    std::uint32_t i = hashName(at(off)) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = off;
  }
}

int NameTable::find(std::string_view name) const {
  name = cutAtNul(name);
  if (name.empty()) return 0;
  return slots_[slotOf(name)];
}

int NameTable::insert(std::string_view name, console::Console* trace) {
  name = cutAtNul(name);
  if (trace != nullptr) trace->print("==> insertName %s\n", std::string(name).c_str());
  int result = 0;
  if (!name.empty()) {
    std::uint32_t slot = slotOf(name);
    result = slots_[slot];
    if (result == 0) {
      // Room for the name, its 0 byte and the end mark after it.
      const std::size_t needed = static_cast<std::size_t>(end_) + name.size() + 2;
      if (needed > bytes_.size()) {
        std::size_t size = bytes_.size();
        while (size < needed) size *= 2;
        // This may move the array, so pointers obtained from at() become invalid while offsets
        // stay good.
        bytes_.resize(size, '\0');
      }
      result = end_;
      std::memcpy(bytes_.data() + end_, name.data(), name.size());
      // The 0 byte is not written, since unused bytes are already 0. With end_ 1, "abc" fills 1 to
      // 3 and end_ becomes 5.
      end_ += static_cast<int>(name.size()) + 1;
      // Fill the slot before growIndex, which rehashes only what the index holds.
      slots_[slot] = result;
      // Keep the index at most half full.
      if (++count_ * 2 > static_cast<int>(slots_.size())) growIndex();
    }
  }
  if (trace != nullptr) trace->print("<== insertName returned %d\n", result);
  return result;
}

int insertName(RunState& rs, std::string_view name) {
  return rs.names.insert(name, rs.parms.trace ? &rs.con : nullptr);
}

}  // namespace common
