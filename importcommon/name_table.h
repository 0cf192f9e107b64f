// The NameTable: every name stored once in one growing byte array and
// referred to by its offset; offset 0 is the empty name.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace console {
class Console;
}

namespace common {

struct RunState;

class NameTable {
 public:
  static constexpr int kInitialSize = 65536;
  NameTable();

  // The offset of the name, stored if new; 0 for the empty name. A name is
  // taken up to its first 0 byte. With `trace` given, prints the
  // "==> insertName"/"<== insertName" lines.
  int insert(std::string_view name, console::Console* trace = nullptr);
  // The offset of a stored name, or 0 when it is not stored.
  int find(std::string_view name) const;
  // The name stored at an offset (offset 0 reads as "").
  const char* at(int offset) const { return bytes_.data() + offset; }
  // Offset of the end mark (bytes in use).
  int used() const { return end_; }
  std::size_t capacity() const { return bytes_.size(); }

 private:
  std::uint32_t slotOf(std::string_view name) const;
  void growIndex();

  std::vector<char> bytes_;
  int end_ = 1;
  int count_ = 0;
  // Open-addressing index of offsets into bytes_ (0 = free slot); offsets
  // survive the growth of bytes_, so only the index's own growth rehashes.
  std::vector<int> slots_;
};

// insertName of the run: traces when the run's TRACE switch is on.
int insertName(RunState& rs, std::string_view name);

}  // namespace common
