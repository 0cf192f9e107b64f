// The duplicate-key registers of one run and their messages.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "repository.h"
#include "statement.h"

namespace repo {

namespace {

void printDuplicate(console::Console& con, KeyKind kind, const char* key) {
  switch (kind) {
    case KeyKind::Element:
      con.print("***** Error - Duplicate element name or key value detected (%s)\n", key);
      break;
    case KeyKind::Length:
      con.print("***** ERROR - Duplicate length name or key value detected (%s)\n", key);
      break;
    case KeyKind::Type:
      con.print("***** ERROR - Duplicate type name or key value detected (%s)\n", key);
      break;
    case KeyKind::TypeMember:
      con.print("***** Error - Duplicate type member key value detected (%s)\n", key);
      break;
    case KeyKind::MemberAttribute:
      con.print("Duplicate member attribute key value detected (%s)\n", key);
      break;
    case KeyKind::Attribute:
      con.print("Duplicate attribute key value detected (%s)\n", key);
      break;
  }
}

}  // namespace

namespace {

// FNV-1a: cheap, and good enough for names.
std::uint32_t hashKey(std::string_view key) {
  std::uint32_t h = 2166136261u;
  for (const char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

constexpr std::uint64_t kNoNumber = ~std::uint64_t{0};
constexpr std::uint64_t kPairTag = std::uint64_t{1} << 63;

// The value of `text` when it is a decimal number as an identifier is
// written (digits, no leading zero, below 2^31), else -1.
std::int64_t identifierValue(std::string_view text) {
  if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return -1;
  std::int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v < (std::int64_t{1} << 31) ? v : -1;
}

// The number that stands for an identifier key ("17") or a pair of them
// ("17:4"), or kNoNumber for any other key. Only the one text of each value
// maps to it, so two keys meet exactly when their texts are equal.
std::uint64_t numberOf(std::string_view key) {
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) {
    const std::int64_t v = identifierValue(key);
    return v < 0 ? kNoNumber : static_cast<std::uint64_t>(v);
  }
  const std::int64_t a = identifierValue(key.substr(0, colon));
  const std::int64_t b = identifierValue(key.substr(colon + 1));
  if (a < 0 || b < 0) return kNoNumber;
  return kPairTag | (static_cast<std::uint64_t>(a) << 31) | static_cast<std::uint64_t>(b);
}

// The first slot to try for a 32-bit hash in an index of `size` slots: the
// hash scaled to the size, so that any size will do and an index is made
// just as large as its keys need.
std::size_t slotOf(std::uint32_t hash, std::size_t size) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * size) >> 32);
}

std::uint32_t hashNumber(std::uint64_t number) {
  return static_cast<std::uint32_t>((number * 0x9E3779B97F4A7C15u) >> 32);
}

// The index size for `count` keys: at most three quarters full; grown by
// doubling, so that adding keys one by one stays cheap.
std::size_t sizeFor(std::size_t count, std::size_t size) {
  if (count * 4 <= size * 3) return size;
  return std::max({std::size_t{64}, size * 2, count * 4 / 3 + 1});
}

// The same for keys that are known in advance: no room beyond them.
std::size_t exactSizeFor(std::size_t count, std::size_t size) {
  if (count * 4 <= size * 3) return size;
  return std::max(std::size_t{64}, count * 4 / 3 + 1);
}

}  // namespace

std::size_t KeyRegister::find(std::string_view key, std::uint32_t hash) const {
  const std::size_t size = slots_.size();
  for (std::size_t i = slotOf(hash, size);; i = i + 1 == size ? 0 : i + 1) {
    const Slot& s = slots_[i];
    if (s.offset == 0) return i;
    const std::size_t at = s.offset - 1;
    if (s.hash == hash && at + key.size() < text_.size() && text_[at + key.size()] == '\0' &&
        std::memcmp(text_.data() + at, key.data(), key.size()) == 0) {
      return i;
    }
  }
}

std::size_t KeyRegister::findNumber(std::uint64_t number) const {
  const std::size_t size = numbers_.size();
  for (std::size_t i = slotOf(hashNumber(number), size);; i = i + 1 == size ? 0 : i + 1) {
    if (numbers_[i] == kNoNumber || numbers_[i] == number) return i;
  }
}

void KeyRegister::reserve(std::size_t names, std::size_t textBytes, std::size_t numbers) {
  if (names > 0) {
    text_.reserve(text_.size() + textBytes + names);
    const std::size_t size = exactSizeFor(count_ + names, slots_.size());
    if (size != slots_.size()) rehash(size);
  }
  if (numbers > 0) {
    const std::size_t size = exactSizeFor(numberCount_ + numbers, numbers_.size());
    if (size != numbers_.size()) rehashNumbers(size);
  }
}

void KeyRegister::rehash(std::size_t size) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(size, Slot{});
  for (const Slot& s : old) {
    if (s.offset == 0) continue;
    std::size_t i = slotOf(s.hash, size);
    while (slots_[i].offset != 0) i = i + 1 == size ? 0 : i + 1;
    slots_[i] = s;
  }
}

void KeyRegister::rehashNumbers(std::size_t size) {
  std::vector<std::uint64_t> old = std::move(numbers_);
  numbers_.assign(size, kNoNumber);
  for (const std::uint64_t n : old) {
    if (n == kNoNumber) continue;
    std::size_t i = slotOf(hashNumber(n), size);
    while (numbers_[i] != kNoNumber) i = i + 1 == size ? 0 : i + 1;
    numbers_[i] = n;
  }
}

bool KeyRegister::contains(std::string_view key) const {
  const std::uint64_t number = numberOf(key);
  if (number != kNoNumber) return !numbers_.empty() && numbers_[findNumber(number)] != kNoNumber;
  return !slots_.empty() && slots_[find(key, hashKey(key))].offset != 0;
}

bool KeyRegister::insert(std::string_view key) {
  const std::uint64_t number = numberOf(key);
  if (number != kNoNumber) {
    const std::size_t size = sizeFor(numberCount_ + 1, numbers_.size());
    if (size != numbers_.size()) rehashNumbers(size);
    const std::size_t i = findNumber(number);
    if (numbers_[i] != kNoNumber) return false;
    numbers_[i] = number;
    ++numberCount_;
    return true;
  }
  const std::size_t size = sizeFor(count_ + 1, slots_.size());
  if (size != slots_.size()) rehash(size);
  const std::uint32_t hash = hashKey(key);
  const std::size_t i = find(key, hash);
  if (slots_[i].offset != 0) return false;
  slots_[i] = Slot{static_cast<std::uint32_t>(text_.size() + 1), hash};
  text_.insert(text_.end(), key.begin(), key.end());
  text_.push_back('\0');
  ++count_;
  return true;
}

void KeyRegister::add(std::string_view key) { insert(key); }

bool KeyRegister::registerKey(common::RunState& rs, std::string_view key) {
  if (insert(key)) return true;
  printDuplicate(rs.con, kind_, std::string(key).c_str());
  rs.con.flush();
  rs.setError();
  return false;
}

void reserveKeys(RepositoryContext& ctx, std::size_t types, std::size_t typeBytes, std::size_t elements,
                 std::size_t elementBytes, std::size_t lengths, std::size_t members) {
  // Each component registers its name and its identifier.
  ctx.attempt.typeKeys.reserve(types, typeBytes, types);
  ctx.attempt.lengthKeys.reserve(lengths, elementBytes, lengths);
  ctx.attempt.elementKeys.reserve(elements, elementBytes, elements);
  // Two language names per element, three attributes of the message.
  ctx.attempt.attrKeys.reserve(0, 0, 2 * elements + 3);
  ctx.attempt.memberAttrKeys.reserve(0, 0, members);
  ctx.attempt.typeMemberKeys.reserve(0, 0, members);
  detail::reserveKnown(ctx, types, typeBytes, elements, elementBytes);
}

std::string typeMemberKey(int typeId, int childId) {
  return std::to_string(typeId) + ":" + std::to_string(childId);
}

}  // namespace repo
