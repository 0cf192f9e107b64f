// Facets of simple types: gathered restriction by restriction, nearest first,
// and reduced to the longest value a simple element or attribute can hold.
#include "facets.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "vocabulary.h"
#include "xsd_run.h"

namespace xsd {

namespace {

constexpr int kDecimalDatatype = 9;
constexpr int kFirstUnsignedDatatype = 48;  // unsignedByte, unsignedInt, unsignedLong, unsignedShort
constexpr int kLastUnsignedDatatype = 51;
// Far above any length row; keeps the sums below from overflowing.
constexpr long long kFacetCap = 1'000'000;

// A facet's whole-number value, blanks around it allowed; -1 when it is not one.
int facetNumber(std::string_view v) {
  const std::size_t b = v.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return -1;
  v = v.substr(b, v.find_last_not_of(" \t\r\n") - b + 1);
  long long n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return -1;
    n = std::min<long long>(n * 10 + (c - '0'), kFacetCap);
  }
  return static_cast<int>(n);
}

}  // namespace

void collectFacets(const XsdRun& run, int restrictionId, SimpleFacets& facets) {
  const XmlTables& xml = run.xml;
  int length = -1;
  int totalDigits = -1;
  int fractionDigits = -1;
  int longest = -1;
  for (int c = xml.tagAt(restrictionId).firstChild; c != 0;
       c = xml.tagAt(c).nextSibling) {
    const XmlTag& t = xml.tagAt(c);
    const char* value = run.rs.names.at(t.value);
    switch (t.elemType) {
      case TagKind::Length:
      case TagKind::MaxLength:
        if (length < 0) length = facetNumber(value);
        break;
      case TagKind::TotalDigits:
        totalDigits = facetNumber(value);
        break;
      case TagKind::FractionDigits:
        fractionDigits = facetNumber(value);
        break;
      case TagKind::Enumeration:
        longest = std::max(longest, static_cast<int>(std::strlen(value)));
        break;
      default:
        break;
    }
  }
  if (facets.length < 0) facets.length = length;
  if (facets.totalDigits < 0) facets.totalDigits = totalDigits;
  if (facets.fractionDigits < 0) facets.fractionDigits = fractionDigits;
  if (facets.longestEnumeration < 0) facets.longestEnumeration = longest;
}

int maxLengthOf(const SimpleFacets& facets, int datatype) {
  int bound = -1;
  auto narrow = [&bound](int b) {
    if (b >= 0 && (bound < 0 || b < bound)) bound = b;
  };
  if (!facets.listOrUnion) narrow(facets.length);
  if (facets.totalDigits >= 0) {
    int n = facets.totalDigits;
    if (datatype < kFirstUnsignedDatatype || datatype > kLastUnsignedDatatype) ++n;  // the sign
    if (datatype == kDecimalDatatype && facets.fractionDigits != 0) ++n;          // the decimal point
    narrow(n);
  }
  narrow(facets.longestEnumeration);
  return bound;
}

}  // namespace xsd
