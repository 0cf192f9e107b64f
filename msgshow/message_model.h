// The rows of one message set that make up its messages, read set-wide (one
// query per table) and kept by identifier.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "odbc/row_conventions.h"

namespace msgshow {

// An element whose name begins with this stands for an attribute.
inline constexpr const char* kAttributeMark = rows::kAttributeMark;

struct Member {
  int childId = 0;
  int sequence = 0;
  bool mandatory = false;
  bool repeat = false;
};

struct Type {
  int id = 0;
  std::string name;              // IDENTIFIER as stored, trailing blanks cut
  std::vector<Member> members;   // by SEQUENCE_NUM
};

struct Element {
  int id = 0;
  std::string name;
  int typeId = 0;
  int lengthId = 0;  // 0: complex, its members are those of typeId
  bool complex() const { return lengthId == 0; }
  bool attribute() const { return name.rfind(kAttributeMark, 0) == 0; }
};

struct MessageModel {
  std::string messageSet;
  std::string message;  // IDENTIFIER of the M_MESSAGE row
  int messageTypeId = 0;
  std::unordered_map<int, Type> types;
  std::unordered_map<int, Element> elements;
  std::unordered_map<int, long long> lengths;  // MAX_LENGTH by ID_VALUE

  const Type* findType(int id) const {
    auto it = types.find(id);
    return it == types.end() ? nullptr : &it->second;
  }
  const Element* findElement(int id) const {
    auto it = elements.find(id);
    return it == elements.end() ? nullptr : &it->second;
  }
};

// The occurrence as the tree shows it: "1", "0..1", "0..n" or "1..n".
const char* occurrenceText(const Member& m);

// The name with the attribute mark taken off.
std::string attributeName(const Element& e);

// The type's name without the "_TYPE" that the importers append.
std::string bareTypeName(const Type& t);

}  // namespace msgshow
