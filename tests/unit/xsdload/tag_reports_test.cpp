// The XML tag reports: exact layout of the three tables.
#include "tag_reports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "vocabulary.h"
#include "xml_scanner.h"
#include "xsd_run.h"
#include "captured_console.h"

namespace {

// Prints the tag reports of a run into a captured console and compares the whole text, so a
// changed blank, column width or heading fails. One test prints a run into which nothing was
// scanned and expects the headings below and nothing else. The other scans a small schema, adds
// one row by hand and expects filled tables. Both need the console to be empty before the reports
// are printed, because the comparison covers everything the run has written.
constexpr const char* kHeaders =
    "\nSchema prefix table\n"
    "### Schema Prefix   Target Namespace\n"
    "\nxmlns definitions\n"
    "### xmlId Prefix     Target Namespace\n"
    "\nXML Tags Table\n"
    "          Children  Siblings  Types\n"
    "     Par  1st  last Next Prev Ele Dt Min  Max  Name   Type   Target Flag Tag\n";

TEST(XmlTagReports, EmptyTablesPrintTitlesAndHeadersOnly) {
  console::CapturedConsole out;
  xsd::XsdRun run(out.console());
  xsd::printXmlTagReports(run);
  EXPECT_EQ(out.text(), kHeaders);
}

TEST(XmlTagReports, RowsOfAScannedSchema) {
  console::CapturedConsole out;
  xsd::XsdRun run(out.console());
  const std::string schema =
      "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns=\"urn:d\" xmlns:tns=\"urn:t\" "
      "targetNamespace=\"urn:t\"><xsd:element name=\"a\" type=\"tns:T\" maxOccurs=\"unbounded\"/>"
      "<complexType name=\"T\" mixed=\"yes\"><xsd:complexContent><xsd:extension base=\"xsd:string\"/>"
      "</xsd:complexContent></complexType></xsd:schema>";
  // make_unique zero-fills the array, so the extra byte ends the text although memcpy copies only
  // the characters.
  auto text = std::make_unique<char[]>(schema.size() + 1);
  std::memcpy(text.get(), schema.data(), schema.size());
  xsd::parseXMLfile(run, text.get(), 0);
  ASSERT_EQ(out.text(), "");

  // A row as the run driver adds it: the whole tag text as its name, no prefix.
  const int synthetic = run.xml.appendTag();
  // appendTag links nothing and leaves the occurrence counts at 0. The last report line therefore
  // shows 0000 for Min and Max, where scanned rows show 0001.
  run.xml.tags[static_cast<std::size_t>(synthetic)].tagName = run.rs.names.insert("xsd:complexType");
  run.xml.tags[static_cast<std::size_t>(synthetic)].elemType = xsd::TagKind::ComplexType;
  // Only the child's side is set: row 1 still reports row 3 as its last child, and row 6 has no
  // previous sibling.
  run.xml.tags[static_cast<std::size_t>(synthetic)].parent = 1;

  // Each stored name takes its length plus a terminating zero, so xsd starts at 1 + 6 + 1 = 8 and
  // the next name at 8 + 3 + 1 = 12.
  xsd::printXmlTagReports(run);
  // Name offsets follow the order in which the names were first stored:
  // schema 1, xsd 8, the XMLSchema namespace 12, urn:d 45, urn:t 51, tns 57,
  // element 61, a 69, tns:T 71, complexType 77, T 89.
  EXPECT_EQ(out.text(),
            "\nSchema prefix table\n"
            "### Schema Prefix   Target Namespace\n"
            "001 00001  xsd      http://www.w3.org/2001/XMLSchema\n"
            "002 00001  tns      urn:t\n"
            "\nxmlns definitions\n"
            "### xmlId Prefix     Target Namespace\n"
            "001 00001 xsd        http://www.w3.org/2001/XMLSchema\n"
            "002 00001            urn:d\n"
            "003 00001 tns        urn:t\n"
            "\nXML Tags Table\n"
            "          Children  Siblings  Types\n"
            "     Par  1st  last Next Prev Ele Dt Min  Max  Name   Type   Target Flag Tag\n"
            "0001 0000 0002 0003 0000 0000 028 00 0001 0001 000000 000000 000000 000000 000051 0x00 xsd:schema"
            "          \n"
            "0002 0001 0000 0000 0003 0000 001 00 0001 -0001 000069 000000 000000 000071 000000 0x00 xsd:element"
            "        a tns:T\n"
            "0003 0001 0004 0004 0000 0002 006 00 0001 0001 000089 000000 000000 000000 000000 0x01 complexType"
            "        T \n"
            "0004 0003 0005 0005 0000 0000 008 00 0001 0001 000000 000000 000000 000000 000000 0x00 "
            "xsd:complexContent  \n"
            "0005 0004 0000 0000 0000 0000 017 00 0001 0001 000000 000000 000000 000000 000000 0x00 xsd:extension  "
            "     \n"
            "0006 0001 0000 0000 0000 0000 006 00 0000 0000 000000 000000 000000 000000 000000 0x00 "
            "xsd:complexType     \n");
}

}  // namespace
