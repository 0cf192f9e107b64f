// The fixed-width reports of the Elements, Attributes, Types and Type
// Entries tables, one line per row in index order.
#include "model_reports.h"

#include "xsd_run.h"

namespace xsd {

// Prints the model tables to the run's console so that they can be read against each other. Loops
// start at 1, so the leading number is the index by which other tables refer to the row. First and
// last in the Types report are row numbers of the Type Entries report, where next and prev
// continue the chain. An empty table prints its headings alone.
void printElementsTable(XsdRun& run) {
  auto& con = run.rs.con;
  con.print("\nElements Table\n");
  con.print("elem typ type kelId  kelLen kelTyp Min   Max   flag name \n");
  con.flush();
  const auto& rows = run.model.elements;
  for (int i = 1; i <= run.model.elementCount(); ++i) {
    const ElementEntry& e = rows[static_cast<std::size_t>(i)];
    // Numbers are padded with zeros and never cut: index 7 prints as 0007, while 12345 takes five
    // places and shifts the rest of the line.
    con.print("%4.4d %3.3d %4.4d %6.6d %6.6d %6.6d %5.5d %5.5d 0x%2.2x %s\n", i, e.datatype, e.type, e.kelId,
              e.kelLen, e.kelTyp, e.minOccurs, e.maxOccurs, e.flag, run.rs.names.at(e.name));
    con.flush();
  }
}

void printAttributesTable(XsdRun& run) {
  auto& con = run.rs.con;
  con.print("\nAttributes Table\n");
  con.print("attr kelId  kelLen Typ flag name\n");
  con.flush();
  const auto& rows = run.model.attributes;
  for (int i = 1; i <= run.model.attributeCount(); ++i) {
    const AttributeEntry& a = rows[static_cast<std::size_t>(i)];
    con.print("%4.4d %6.6d %6.6d %3.3d 0x%2.2x %s\n", i, a.kelId, a.kelLen, a.datatype, a.flag,
              run.rs.names.at(a.name));
    con.flush();
  }
}

void printTypesTable(XsdRun& run) {
  auto& con = run.rs.con;
  con.print("\nTypes Table\n");
  con.print("type kelId   elements      attrs    flag name\n");
  con.print("            first last  first last\n");
  con.flush();
  const auto& rows = run.model.types;
  for (int i = 1; i <= run.model.typeCount(); ++i) {
    const TypeEntry& t = rows[static_cast<std::size_t>(i)];
    con.print("%4.4d %6.6d %5.5d %5.5d %5.5d %5.5d 0x%2.2x %s\n", i, t.kelId, t.firstElem, t.lastElem,
              t.firstAttr, t.lastAttr, t.flag, run.rs.names.at(t.name));
    con.flush();
  }
}

void printTypeEntriesTable(XsdRun& run) {
  auto& con = run.rs.con;
  con.print("\nType Entries Table\n");
  con.print("      type  elem  attr  next  prev  flags\n");
  con.flush();
  const auto& rows = run.model.typeEntries;
  for (int i = 1; i <= run.model.typeEntryCount(); ++i) {
    const TypeEntryEntry& e = rows[static_cast<std::size_t>(i)];
    // Entries have no name of their own; elem or attr gives the row to look up in the other
    // reports.
    con.print("%5.5d %5.5d %5.5d %5.5d %5.5d %5.5d 0x%2.2x\n", i, e.type, e.elem, e.attr, e.next, e.prev,
              e.flags);
    con.flush();
  }
}

void printModelReports(XsdRun& run) {
  printElementsTable(run);
  printAttributesTable(run);
  printTypesTable(run);
  printTypeEntriesTable(run);
}

}  // namespace xsd
