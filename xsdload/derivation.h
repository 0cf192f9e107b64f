// Type derivation and simple types: complexContent restriction and
// extension, simpleContent, and the reduction of a simpleType to a datatype.
#pragma once

namespace xsd {

struct XsdRun;
struct SimpleFacets;

void processComplexContent(XsdRun& run, int contentId, int typeId);
// A restriction copies the base's members; what it writes itself is not read.
void processComplexRestriction(XsdRun& run, int restrictId, int baseId, int typeId);
// Base elements, own elements, base attributes, own attributes, in that order.
void processComplexExtension(XsdRun& run, int extendId, int baseId, int typeId);
void addBaseElementsToType(XsdRun& run, int typeId, int baseId);
void addBaseAttributesToType(XsdRun& run, int typeId, int baseId);
void processSimpleContent(XsdRun& run, int contentId, int typeId);
// Both add the attributes written inside and return the tag's baseDatatype
// (0 when errSw is set on entry).
int processSimpleRestriction(XsdRun& run, int restrictId, int typeId);
int processSimpleExtension(XsdRun& run, int extendId, int typeId);
// The built-in datatype at the root of a chain of simple types; 0 on error.
// With `facets` given, the facets met along the chain are added to it.
int processSimpleType(XsdRun& run, int xmlTypeId, SimpleFacets* facets = nullptr);

}  // namespace xsd
