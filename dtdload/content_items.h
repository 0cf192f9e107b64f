// The elements named in a content model, in order of appearance.
#pragma once

#include <string>
#include <vector>

namespace dtd {

// One element named in a content model, with the occurrence of that use:
// no indicator mandatory, "?" optional, "*" optional and repeating, "+"
// mandatory and repeating; the indicators of the enclosing groups apply as
// well, and an alternative of a choice is not mandatory.
struct ContentItem {
  std::string name;
  bool mandatory = true;
  bool repeat = false;
};
// The items of a content model in order of appearance. `groupMark` is the
// indicator that followed the outermost ")".
std::vector<ContentItem> listContentItems(const char* contentModel, char groupMark);

}  // namespace dtd
