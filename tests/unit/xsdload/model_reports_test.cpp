// The model table reports: exact headers and row formats.
#include "model_reports.h"

#include "model_fixture.h"

namespace {

class ModelReports : public modeltest::ModelTest {};

// The whole output is compared, so this test fixes the order of the four tables and every space in
// their headers.
TEST_F(ModelReports, EmptyTablesPrintTitlesAndHeadersOnly) {
  xsd::printModelReports(run);
  EXPECT_EQ(out.text(),
            "\nElements Table\n"
            "elem typ type kelId  kelLen kelTyp Min   Max   flag name \n"
            "\nAttributes Table\n"
            "attr kelId  kelLen Typ flag name\n"
            "\nTypes Table\n"
            "type kelId   elements      attrs    flag name\n"
            "            first last  first last\n"
            "\nType Entries Table\n"
            "      type  elem  attr  next  prev  flags\n");
}

TEST_F(ModelReports, RowsShowRepositoryFieldsFlagsAndNames) {
  // Rows as generation leaves them: repository ids filled, reuse flags set.
  auto& m = run.model;
  m.types.push_back({7, 123456, name("Order_ANON"), 1, 1, 2, 2, 0x06});
  // The fields are not in column order: 23, next to last here, is printed second as 023. The
  // maximum of -1 prints as -00001, its sign in front of five digits.
  m.elements.push_back({4001, 4002, 0, 0, -1, name("p:line"), 0, 23, 0x04});
  m.attributes.push_back({99, 7, name("code"), 1, 0x04});
  // These two entries carry the links of the type row above: entry 1 is its first and last
  // element, entry 2 its first and last attribute. The member kind appears in the flags column as
  // 0x02 or 0x04.
  m.typeEntries.push_back({1, 0, 1, 0, 0, xsd::kElementMember});
  m.typeEntries.push_back({0, 1, 1, 0, 0, xsd::kAttributeMember});
  xsd::printElementsTable(run);
  xsd::printAttributesTable(run);
  xsd::printTypesTable(run);
  xsd::printTypeEntriesTable(run);
  const std::string printed = out.text();
  for (const char* line : {
           "0001 023 0000 004001 004002 000000 00000 -00001 0x04 p:line\n",
           "0001 000099 000007 001 0x04 code\n",
           "0001 123456 00001 00001 00002 00002 0x06 Order_ANON\n",
           "00001 00001 00001 00000 00000 00000 0x02\n",
           "00002 00001 00000 00001 00000 00000 0x04\n",
       }) {
    EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
  }
}

}  // namespace
