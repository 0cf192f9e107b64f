// Content models to member lists, with the occurrence of every use.
#include "content_items.h"

#include "text_utils.h"

namespace dtd {

namespace {

// The three occurrence marks a name or a closed group can carry; a zero mark never matches.
bool isIndicator(char c) { return c == '?' || c == '*' || c == '+'; }

// Marks only clear mandatory or set repeat, never the reverse, so an item's own mark and those of
// its enclosing groups add up in any order: "+" inside a "?" group ends optional and repeating,
// the same as "*".
void applyMark(ContentItem& item, char mark) {
  if (mark == '?' || mark == '*') item.mandatory = false;
  if (mark == '*' || mark == '+') item.repeat = true;
}

}  // namespace

std::vector<ContentItem> listContentItems(const char* model, char groupMark) {
  struct Group {
    std::size_t first;  // first item of the group
    int members = 0;
    bool choice = false;
  };
  std::vector<ContentItem> items;
  // The bottom group stands for the outermost parentheses, which the caller has already cut away,
  // so a bare "a,b" still has a group to count in.
  std::vector<Group> groups{{0}};
  std::string text;
  char mark = 0;

  auto endItem = [&]() {
    const auto b = text.find_first_not_of(' ');
    if (b != std::string::npos) {
      const auto e = text.find_last_not_of(' ');
      ContentItem item;
      item.name = text.substr(b, e - b + 1);
      applyMark(item, mark);
      items.push_back(item);
      ++groups.back().members;
    }
    text.clear();
    mark = 0;
  };
  // Reaches every item added since the group opened, nested ones included. "(a|b)+,c" makes a and
  // b optional and repeating, while c stays mandatory.
  auto closeGroup = [&](char groupIndicator) {
    const Group g = groups.back();
    groups.pop_back();
    for (std::size_t i = g.first; i < items.size(); ++i) {
      // A lone member of a choice has no alternative and stays mandatory.
      if (g.choice && g.members > 1) items[i].mandatory = false;
      applyMark(items[i], groupIndicator);
    }
    // A nested group counts as one member of its parent, however many names it holds.
    if (!groups.empty() && g.members > 0) ++groups.back().members;
  };

  for (const char* p = model; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '(') {
      endItem();
      groups.push_back({items.size()});
    } else if (c == ')') {
      endItem();
      if (groups.size() == 1) continue;  // a stray ")" of an unbalanced model
      char g = 0;
      if (isIndicator(p[1])) g = *++p;
      closeGroup(g);
    } else if (c == ',' || c == '|') {
      endItem();
      if (c == '|') groups.back().choice = true;
    } else if (isIndicator(c)) {
      mark = c;
      text.push_back(' ');
    } else {
      text.push_back(common::isBlankClass(c) ? ' ' : c);
    }
  }
  // The last name has no separator behind it to end it.
  endItem();
  while (groups.size() > 1) closeGroup(0);
  closeGroup(groupMark);
  return items;
}

}  // namespace dtd
