// Small helpers over the rows of a message.
#include "message_model.h"

#include <cstring>

namespace msgshow {

const char* occurrenceText(const Member& m) {
  if (m.repeat) return m.mandatory ? "1..n" : "0..n";
  return m.mandatory ? "1" : "0..1";
}

std::string attributeName(const Element& e) {
  return e.attribute() ? e.name.substr(std::strlen(kAttributeMark)) : e.name;
}

std::string bareTypeName(const Type& t) {
  static constexpr std::size_t kSuffix = 5;  // "_TYPE"
  if (t.name.size() > kSuffix && t.name.compare(t.name.size() - kSuffix, kSuffix, "_TYPE") == 0) {
    return t.name.substr(0, t.name.size() - kSuffix);
  }
  return t.name;
}

}  // namespace msgshow
