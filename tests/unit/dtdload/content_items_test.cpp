// Content models to member lists: order of appearance, and the mandatory
// and repeat values of each use.
#include <gtest/gtest.h>

#include <string>

#include "content_items.h"

namespace {

// Renders items as "name:MR" with M mandatory and R repeat as 0 or 1.
std::string render(const std::vector<dtd::ContentItem>& items) {
  std::string s;
  for (const auto& i : items) {
    if (!s.empty()) s += ' ';
    s += i.name + ':' + (i.mandatory ? '1' : '0') + (i.repeat ? '1' : '0');
  }
  return s;
}

struct Case {
  const char* note;
  const char* model;  // as stored: inside the outermost parentheses
  char groupMark;
  const char* items;
};

const Case kCases[] = {
    {"sequence with every indicator", "a, b?, c*, d+", 0, "a:10 b:00 c:01 d:11"},
    {"single child", "a", 0, "a:10"},
    {"outer group repeats", "a, b", '+', "a:11 b:11"},
    {"outer group optional and repeating", "a", '*', "a:01"},
    {"choice alternatives are optional", "a | b", 0, "a:00 b:00"},
    {"mixed content", "#PCDATA | em | strong", '*', "#PCDATA:01 em:01 strong:01"},
    {"nested groups flatten in order", "head, (p | list)*, (foot, sig?)?", 0, "head:10 p:01 list:01 foot:00 sig:00"},
    {"group of one is not a choice", "(a), b", 0, "a:10 b:10"},
    {"choice of groups", "(a, b) | c", 0, "a:00 b:00 c:00"},
    {"blanks and line ends", " a ,\n\tb ", 0, "a:10 b:10"},
    {"keywords are listed for the caller to pass over", "EMPTY", 0, "EMPTY:10"},
    // A blank inside an item is kept, so the item names no element.
    {"missing separator", "a b, c", 0, "a b:10 c:10"},
    {"unbalanced model", "a, (b", 0, "a:10 b:10"},
    {"stray parenthesis", "a), b", 0, "a:10 b:10"},
};

TEST(ContentItems, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(render(dtd::listContentItems(c.model, c.groupMark)), c.items);
  }
}

TEST(ContentItems, DeepNestingNeedsNoRecursion) {
  const std::string model = std::string(200000, '(') + "a" + std::string(200000, ')');
  EXPECT_EQ(render(dtd::listContentItems(model.c_str(), 0)), "a:10");
}

}  // namespace
