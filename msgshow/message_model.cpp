// Small helpers over the rows of a message.
#include "message_model.h"

#include <cstring>
#include <string_view>

namespace msgshow {

const char* occurrenceText(const Member& m) {
  if (m.repeat) return m.mandatory ? "1..n" : "0..n";
  return m.mandatory ? "1" : "0..1";
}

std::string attributeName(const Element& e) {
  return e.attribute() ? e.name.substr(std::strlen(kAttributeMark)) : e.name;
}

std::string bareTypeName(const Type& t) {
  const std::string_view suffix(rows::kTypeSuffix);
  const std::size_t kSuffix = suffix.size();
  // The strict comparison keeps a name that is nothing but the suffix whole, so cutting never
  // yields an empty name: "ORDER_TYPE" gives "ORDER", while "_TYPE" stays as it is.
  if (t.name.size() > kSuffix && t.name.compare(t.name.size() - kSuffix, kSuffix, suffix) == 0) {
    return t.name.substr(0, t.name.size() - kSuffix);
  }
  return t.name;
}

}  // namespace msgshow
