// The NameTable: every name stored once in one growing byte array and
// referred to by its offset; offset 0 is the empty name.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

namespace console {
class Console;
}

namespace common {

class NameTable {
 public:
  static constexpr int kInitialSize = 65536;
  NameTable();

  // The offset of the name, stored if new; 0 for the empty name.
  // With `trace` set, prints the "==> insertName"/"<== insertName" lines.
  int insert(std::string_view name, console::Console* trace = nullptr);
  // The name stored at an offset (offset 0 reads as "").
  const char* at(int offset) const { return bytes_.data() + offset; }
  // Offset of the end mark (bytes in use).
  int used() const { return end_; }
  std::size_t capacity() const { return bytes_.size(); }

 private:
  std::vector<char> bytes_;
  int end_ = 1;
  std::unordered_map<std::string_view, int> index_;  // views into bytes_ are rebuilt on growth
};

}  // namespace common
