// The write path's cost per row: once its statements are prepared and its
// registers sized, writing a row allocates nothing from the C++ heap, and the
// number of prepared statements does not grow with the rows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "test_repository.h"

namespace {

// Counts the C++ heap allocations of this test binary while switched on. The
// drivers and the driver manager are C and allocate with malloc, so only the
// layer's own allocations are seen.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* countedAllocation(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return countedAllocation(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using RowCostTest = repotest::BackendTest;

// Allocations while `body` runs.
template <class Body>
long allocationsDuring(Body&& body) {
  allocations = 0;
  counting = true;
  body();
  counting = false;
  return allocations.load();
}

// The rows of one element of a schema walk, as the importers write them: the
// lookups, a type, a length, the element with its two language names, a type
// member and its member attribute.
struct ElementRows {
  std::string typeName, elementName, memberName;
};

void writeElement(repo::RepositoryContext& ctx, const ElementRows& e) {
  int found = 0;
  int second = 0;
  repo::findTypeByName(ctx, e.typeName.c_str(), &found);
  const int type = repo::createType(ctx, e.typeName.c_str());
  repo::findElementByName(ctx, e.elementName.c_str(), &found, &second, 1);
  const int length = repo::createLength(ctx, e.elementName.c_str());
  const int element = repo::createElement(ctx, e.elementName.c_str(), repo::kStringTypeId, length);
  repo::insertLanguageNames(ctx, element, e.elementName.c_str());
  repo::createTypeMember(ctx, type, element, 1, 1, 0, e.typeName.c_str(), e.memberName.c_str());
  repo::createMemberAttr(ctx, ctx.attempt.nextMbrAttr, type, element);
}

std::vector<ElementRows> elementsNamed(const std::string& stem, int count) {
  std::vector<ElementRows> out;
  for (int i = 0; i < count; ++i) {
    // Longer than any short-string buffer, with hyphens for the name rules.
    const std::string n = stem + "-a-rather-long-element-name-" + std::to_string(i);
    out.push_back({n + "-type", n, n + "-member"});
  }
  return out;
}

TEST_P(RowCostTest, WritingRowsAllocatesNothingAndPreparesNothingNew) {
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "plain");
    rs.parms.verbose = verbose;
    if (!ctx.connection.connected) open();
    const std::vector<ElementRows> warmUp = elementsNamed(verbose ? "vw" : "w", 2);
    const std::vector<ElementRows> measured = elementsNamed(verbose ? "vm" : "m", 200);
    for (const ElementRows& e : warmUp) writeElement(ctx, e);
    const std::size_t prepared = ctx.statements.prepared.size();
    // Registers are sized from what the run has read before it writes.
    for (repo::KeyRegister* r : {&ctx.attempt.elementKeys, &ctx.attempt.lengthKeys, &ctx.attempt.typeKeys, &ctx.attempt.memberAttrKeys,
                                 &ctx.attempt.attrKeys, &ctx.attempt.typeMemberKeys}) {
      r->reserve(measured.size(), 64 * measured.size(), 2 * measured.size());
    }

    const long count = allocationsDuring([&] {
      for (const ElementRows& e : measured) writeElement(ctx, e);
    });
    EXPECT_EQ(count, 0) << "C++ heap allocations for " << measured.size() << " elements' rows";
    EXPECT_EQ(ctx.statements.prepared.size(), prepared) << "a statement text prepared for a row";
    EXPECT_EQ(rs.errSw, 0) << out();
  }
  // Every language name reached the database with its owner.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM M_ATTRIBUTE A JOIN M_ELEMENT E ON E.PROJECT = A.PROJECT AND "
                 "E.ID_VALUE = A.COMPONENT_ID WHERE A.COMPONENT_CLASS = 103 AND A.ATTR_VALUE LIKE '%' || "
                 "CAST(E.ID_VALUE AS VARCHAR(12))"),
            (repotest::Rows{{"808"}}));
}

MR_REPO_BOTH_BACKENDS(RowCostTest);

}  // namespace
