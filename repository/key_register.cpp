// The duplicate-key registers of one run and their messages.
#include <cstring>
#include <string>
#include <string_view>

#include "repository.h"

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

// FNV-1a: cheap, and good enough for names and decimal numbers.
std::uint32_t hashKey(std::string_view key) {
  std::uint32_t h = 2166136261u;
  for (const char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

std::size_t KeyRegister::find(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.offset == 0) return i;
    if (s.hash == hash && s.length == key.size() &&
        std::memcmp(text_.data() + (s.offset - 1), key.data(), key.size()) == 0) {
      return i;
    }
  }
}

void KeyRegister::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.offset == 0) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].offset != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

bool KeyRegister::contains(std::string_view key) const {
  if (slots_.empty()) return false;
  return slots_[find(key, hashKey(key))].offset != 0;
}

void KeyRegister::insertAt(std::size_t i, std::string_view key, std::uint32_t hash) {
  slots_[i] = Slot{static_cast<std::uint32_t>(text_.size() + 1), hash, static_cast<std::uint32_t>(key.size())};
  text_.insert(text_.end(), key.begin(), key.end());
  text_.push_back('\0');
  ++count_;
}

void KeyRegister::add(std::string_view key) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const std::uint32_t hash = hashKey(key);
  const std::size_t i = find(key, hash);
  if (slots_[i].offset == 0) insertAt(i, key, hash);
}

bool KeyRegister::registerKey(common::RunState& rs, std::string_view key) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const std::uint32_t hash = hashKey(key);
  const std::size_t i = find(key, hash);
  if (slots_[i].offset != 0) {
    printDuplicate(rs.con, kind_, std::string(key).c_str());
    rs.con.flush();
    rs.setError();
    return false;
  }
  insertAt(i, key, hash);
  return true;
}

std::string typeMemberKey(int typeId, int childId) {
  return std::to_string(typeId) + ":" + std::to_string(childId);
}

}  // namespace repo
