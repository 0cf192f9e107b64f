// The fixed-width reports of the XML Tags Table and the namespace tables.
#include "tag_reports.h"

#include <string>

#include "xsd_run.h"

namespace xsd {

// Prints the namespace tables and the XML Tags Table as fixed-width text on the run's console. The
// tables are only read, so the reports show whatever rows the attribute reading has added by then.
// Names are held as numbers and become text through the run's NameTable. Row 0 is skipped
// throughout, and a table with no further rows prints just its headings.
void printSchemaPrefixTable(XsdRun& run) {
  console::Console& con = run.rs.con;
  const common::NameTable& names = run.rs.names;
  con.print("\nSchema prefix table\n");
  con.print("### Schema Prefix   Target Namespace\n");
  for (std::size_t i = 1; i < run.xml.schemaPrefixes.size(); ++i) {
    const SchemaPrefix& s = run.xml.schemaPrefixes[i];
    con.print("%3.3d %5.5d  %-8.8s %s\n", static_cast<int>(i), s.xmlId, names.at(s.prefix), names.at(s.nameSpace));
  }
}

void printXmlnsDefinitions(XsdRun& run) {
  console::Console& con = run.rs.con;
  const common::NameTable& names = run.rs.names;
  con.print("\nxmlns definitions\n");
  con.print("### xmlId Prefix     Target Namespace\n");
  for (std::size_t i = 1; i < run.xml.xmlnsDefs.size(); ++i) {
    const XmlnsDef& d = run.xml.xmlnsDefs[i];
    // Precision zero-pads numbers and cuts text: row 7 with xmlId 42 starts "007 00042", and a
    // prefix stops at 10 characters.
    con.print("%3.3d %5.5d %-10.10s %s\n", static_cast<int>(i), d.xmlId, names.at(d.prefix), names.at(d.nameSpace));
  }
}

void printXmlTagsTable(XsdRun& run) {
  console::Console& con = run.rs.con;
  const common::NameTable& names = run.rs.names;
  con.print("\nXML Tags Table\n");
  con.print("          Children  Siblings  Types\n");
  con.print("     Par  1st  last Next Prev Ele Dt Min  Max  Name   Type   Target Flag Tag\n");
  for (std::size_t i = 1; i < run.xml.tags.size(); ++i) {
    const XmlTag& t = run.xml.tags[i];
    std::string tagText;
    if (t.tagPrefix != 0) {
      tagText = names.at(t.tagPrefix);
      tagText += ':';
    }
    tagText += names.at(t.tagName);
    con.print(
        "%4.4d %4.4d %4.4d %4.4d %4.4d %4.4d %3.3d %2.2d %4.4d %4.4d %6.6d %6.6d %6.6d %6.6d %6.6d 0x%2.2x %-18.18s %s "
        "%s\n",
        static_cast<int>(i), t.parent, t.firstChild, t.lastChild, t.nextSibling, t.prevSibling, kindNumber(t.elemType),
        t.datatype, t.minOccurs, t.maxOccurs, t.name, t.ref, t.baseName, t.typeName, t.targetNamespace, t.flags,
        tagText.c_str(), names.at(t.name), names.at(t.typeName));
    con.flush();
  }
}

void printXmlTagReports(XsdRun& run) {
  printSchemaPrefixTable(run);
  printXmlnsDefinitions(run);
  printXmlTagsTable(run);
}

}  // namespace xsd
