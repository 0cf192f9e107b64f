// The duplicate-key registers of one run and their messages.
#include <string>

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

bool KeyRegister::registerKey(common::RunState& rs, const std::string& key) {
  if (!keys_.insert(key).second) {
    printDuplicate(rs.con, kind_, key.c_str());
    rs.con.flush();
    rs.setError();
    return false;
  }
  return true;
}

std::string typeMemberKey(int typeId, int childId) {
  return std::to_string(typeId) + ":" + std::to_string(childId);
}

}  // namespace repo
