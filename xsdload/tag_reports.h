// The XML tag reports printed under SHOWSCHEMA: Schema prefix table, xmlns
// definitions and XML Tags Table.
#pragma once

namespace xsd {

struct XsdRun;

// Prints the three reports in that order, one line per row from row 1.
void printXmlTagReports(XsdRun& run);
void printSchemaPrefixTable(XsdRun& run);
void printXmlnsDefinitions(XsdRun& run);
// Flushes the output after every row.
void printXmlTagsTable(XsdRun& run);

}  // namespace xsd
