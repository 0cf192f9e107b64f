// Diagnostic reports of the schema model tables (switch SHOWSCHEMA).
#pragma once

namespace xsd {

struct XsdRun;

void printElementsTable(XsdRun& run);
void printAttributesTable(XsdRun& run);
void printTypesTable(XsdRun& run);
void printTypeEntriesTable(XsdRun& run);
// The four reports above, in that order.
void printModelReports(XsdRun& run);

}  // namespace xsd
