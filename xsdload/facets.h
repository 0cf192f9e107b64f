// The facets that bound the values of a simple type, gathered along its
// restriction chain, and the longest value they allow.
#pragma once

namespace xsd {

struct XsdRun;

// Bounds found so far, nearest restriction first; -1 where none was found.
struct SimpleFacets {
  int length = -1;          // length or maxLength of the nearest restriction that has one
  int totalDigits = -1;
  int fractionDigits = -1;
  int longestEnumeration = -1;  // of the nearest restriction that enumerates values
  bool listOrUnion = false;     // length facets then count items, not characters
};

// Adds the facets written in restriction `restrictionId` where nearer ones
// have not set them already.
void collectFacets(const XsdRun& run, int restrictionId, SimpleFacets& facets);

// The longest value that the facets allow for the built-in `datatype` at the
// chain's root: the tightest of length, totalDigits (with a sign and a
// decimal point where the datatype has them) and the longest enumeration;
// -1 when none bounds it.
int maxLengthOf(const SimpleFacets& facets, int datatype);

}  // namespace xsd
