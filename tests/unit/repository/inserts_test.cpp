// The component inserts: rows written, identifiers, counters, key registers
// and their messages, report-only runs and refused values.
#include <gtest/gtest.h>

#include <string>

#include "test_repository.h"
#include "dtd_rules.h"

namespace {

using repotest::Rows;

using InsertTest = repotest::BackendTest;

// Types, lengths and elements draw from one shared counter, here 1000, 1001 and 1002, which leaves
// 1003 as the next. Member attributes have a counter of their own.
TEST_P(InsertTest, EveryComponentRowHasItsColumnValues) {
  open();
  const int type = repo::createType(ctx, "Order-Line");
  // Under these rules a hyphen becomes an underscore and a suffix is added: "qty-text" is stored
  // as "qty_text_LEN", and "Order-Line" as "Order_Line_TYPE". The message of createTypeMember
  // prints the type name as it was passed.
  const int length = repo::createLength(ctx, "qty-text");
  const int element = repo::createElement(ctx, "qty", repo::kStringTypeId, length);
  // The numbers after the two identifiers are the sequence number, the mandatory flag and the
  // repeat flag. The row below shows them in that order as 3, 1, 0.
  repo::createTypeMember(ctx, type, element, 3, 1, 0, "Order-Line", "qty");
  // The identifier is passed in by the caller, yet the call moves nextMbrAttr on, from 1 to 2.
  repo::createMemberAttr(ctx, ctx.attempt.nextMbrAttr, type, element);
  EXPECT_EQ(rs.errSw, 0) << out();
  EXPECT_EQ((std::vector<int>{type, length, element}), (std::vector<int>{1000, 1001, 1002}));
  EXPECT_EQ(ctx.attempt.nextElementId, 1003);
  EXPECT_EQ(ctx.attempt.nextMbrAttr, 2);

  const char* stamp = repotest::kStamp;
  EXPECT_EQ(rows("SELECT * FROM M_TYPE"),
            (Rows{{"101", "1000", "Order_Line_TYPE", "3", "0", "0", "Order_Line_TYPE", stamp, stamp, "101", "101",
                   "0", "0"}}));
  EXPECT_EQ(rows("SELECT * FROM M_LENGTH"),
            (Rows{{"101", "1001", "qty_text_LEN", "254", "qty_text_LEN", stamp, stamp, "101", "101", "0", "0"}}));
  EXPECT_EQ(rows("SELECT * FROM M_ELEMENT"),
            (Rows{{"101", "1002", "qty", "50105", "1001", "-", "qty", stamp, stamp, "101", "101", "0", "0"}}));
  EXPECT_EQ(rows("SELECT * FROM TYPE_MEMBER"),
            (Rows{{"101", "1000", "1002", "103", "3", "1", "0", "qtyCxTg", stamp, stamp, "101", "101", "0", "0"}}));
  EXPECT_EQ(rows("SELECT * FROM M_MEMBER_ATTRIBUTE"),
            (Rows{{"101", "1", "1000", "104", "1002", "103", "Padding Character", "string", "Custom Wire Format",
                   "1073741824", "0", "8", "4", "7", "SPACE", "-", stamp, stamp, "101", "101", "0"}}));
  // createMemberAttr adds no line here; it prints only in a verbose or trace run.
  EXPECT_EQ(out(),
            "Created type Order_Line_TYPE\n"
            "Created Length qty_text_LEN\n"
            "Created Element qty\n"
            "Inserted qty into type Order-Line\n");
  const repo::RepositoryCounters& n = ctx.attempt.counters;
  EXPECT_EQ((std::vector<int>{n.types, n.lengths, n.elements, n.typeMembers, n.memberAttributes}),
            (std::vector<int>{1, 1, 1, 1, 1}));
}

// Trace lines enclose the verbose line of each insert, except that createMemberAttr has no closing
// line. The number after # is the running count of that kind of row, not an identifier.
TEST_P(InsertTest, VerboseAndTraceLines) {
  rs.parms.verbose = true;
  rs.parms.trace = true;
  open();
  const int type = repo::createType(ctx, "T");
  const int length = repo::createLength(ctx, "L");
  const int element = repo::createElement(ctx, "E", repo::kStringTypeId, length);
  repo::createTypeMember(ctx, type, element, 1, 0, 1, "T", "E");
  repo::createMemberAttr(ctx, 9, type, element);
  EXPECT_EQ(out(),
            "==> createType T\n"
            "Created type T_TYPE id 1000 type # 1\n"
            "<== createType T kelId 1000\n"
            "==> createLength L\n"
            "Created Length L_LEN id 1001 length # 1\n"
            "<== createLength L kelId 1001\n"
            "==> createElement E type 50105 lengthId 1001\n"
            "Created Element E id 1002 type id 50105 length id 1001 element # 1\n"
            "<== createElement E kelId 1002\n"
            "==> createTypeMember for T typeId 1000 childId 1002 seqNum 1\n"
            "Inserted E id 1002 into type T typeId 1000 seqNum 1 mandatory 0 repeat 1 element # 1\n"
            "<== createTypeMember typeId 1000 childId 1002 seqNum 1\n"
            "==> createMemberAttr attrId 9 childId 1002 parentType 1000\n"
            "Created m_member_attribute entry for attrId 9 parentType 1000 childId 1002 element # 1\n");
  // dtdload keeps its hyphens and prints no trace lines.
  rs.rules = dtd::importerRules();
  mark();
  // Trace is still switched on, so the missing ==> line comes from the rule set. Identifier 1003
  // follows the three drawn above.
  repo::createType(ctx, "A-B");
  EXPECT_EQ(out(), "Created type A-B_TYPE id 1003 type # 2\n");
}

// A reserved identifier (0 among them) is written later without moving the
// counter, and the identifiers drawn in between stay distinct.
TEST_P(InsertTest, ReservedElementIdentifierIsWrittenLater) {
  open();
  // Starting at 0 makes the reserved identifier 0, which must not be taken for "none". The type
  // then draws 1, writing the reserved element leaves the counter at 2, and element F draws 2.
  ctx.attempt.nextElementId = 0;
  const std::int32_t reserved = repo::reserveElementId(ctx);
  const int type = repo::createType(ctx, "T");
  EXPECT_EQ(repo::createElementWithId(ctx, reserved, "E", type, 0), 0);
  EXPECT_EQ(ctx.attempt.nextElementId, 2);
  EXPECT_EQ(repo::createElement(ctx, "F", type, 0), 2);
  EXPECT_EQ(rs.errSw, 0) << out();
  EXPECT_EQ(rows("SELECT ID_VALUE, NAME, TYPE_ID FROM M_ELEMENT ORDER BY ID_VALUE"),
            (Rows{{"0", "E", "1"}, {"2", "F", "1"}}));
  EXPECT_EQ(ctx.attempt.counters.elements, 2);
}

// The seeded row already holds key 101/1000, so the insert is refused by the table. The identifier
// is returned all the same and not given out again: the length that follows gets 1001.
TEST_P(InsertTest, FailedInsertStillConsumesItsIdentifier) {
  seed("INSERT INTO M_TYPE (PROJECT, ID_VALUE, NAME) VALUES (101, 1000, 'OLD_TYPE')");
  open();
  EXPECT_EQ(repo::createType(ctx, "T"), 1000);
  EXPECT_EQ(rs.errSw, 1);
  // rfind with position 0 can match only at the start, so the error line must be the first thing
  // printed.
  EXPECT_EQ(out().rfind("*****Database error -1 during SQLExecute in routine createType SQLSTATE ", 0), 0u)
      << out();
  // Only a failed close suppresses the line; a failed execute is seen
  // through the error line and errSw.
  EXPECT_NE(out().find("\nCreated type T_TYPE\n"), std::string::npos);
  EXPECT_EQ(repo::createLength(ctx, "L"), 1001);
  // The counter counts the inserts issued, not the rows stored.
  EXPECT_EQ(ctx.attempt.counters.types, 1);
  EXPECT_EQ(rows("SELECT NAME FROM M_TYPE"), (Rows{{"OLD_TYPE"}}));
}

struct DupCase {
  const char* note;
  const char* expected;
};

// A register holds names and identifiers together. The two types and two lengths take 1000 to
// 1003, so element E gets 1004, and an element named "1004" then collides with E's identifier.
TEST_P(InsertTest, DuplicateKeysAreReportedButStillWritten) {
  open();
  repo::createType(ctx, "T");
  repo::createType(ctx, "T");
  repo::createLength(ctx, "L");
  repo::createLength(ctx, "L");
  repo::createElement(ctx, "E", 0, 0);
  // An element named after an identifier already registered.
  repo::createElement(ctx, "1004", 0, 0);
  // The register only reports. The second T has its own identifier, 1001, so the table accepts it
  // and both rows are stored.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM M_TYPE"), (Rows{{"2"}}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM M_ELEMENT"), (Rows{{"2"}}));
  repo::createMemberAttr(ctx, 5, 1000, 1004);
  repo::createMemberAttr(ctx, 5, 1000, 1004);
  // The driver's own message of the refusal follows the error line; its
  // wording is the driver's.
  const std::string printed = out();
  const std::string errorLine =
      "*****Database error -1 during SQLExecute in routine createMemberAttr SQLSTATE " +
      std::string(duplicateKeyState()) + "\n";
  // Everything up to and including the error line is compared exactly. Of the driver's message
  // only the leading "***** " is checked.
  const std::size_t end = printed.find(errorLine);
  ASSERT_NE(end, std::string::npos) << printed;
  EXPECT_EQ(printed.substr(end + errorLine.size(), 6), "***** ") << printed;
  EXPECT_EQ(printed.substr(0, end + errorLine.size()),
            "Created type T_TYPE\n"
            "***** ERROR - Duplicate type name or key value detected (T)\n"
            "Created type T_TYPE\n"
            "Created Length L_LEN\n"
            "***** ERROR - Duplicate length name or key value detected (L)\n"
            "Created Length L_LEN\n"
            "Created Element E\n"
            "***** Error - Duplicate element name or key value detected (1004)\n"
            "Created Element 1004\n"
            "Duplicate member attribute key value detected (5)\n" +
                errorLine);
  EXPECT_EQ(rs.errSw, 1);
  // The duplicate member attribute is still issued; the table's key refuses
  // it. The PostgreSQL data source rolls the whole transaction back on an
  // error (Protocol=7.4-1), as the importers do at the end of such a run.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM M_MEMBER_ATTRIBUTE"), (Rows{{onSqlite() ? "1" : "0"}}));
  // Both calls are counted, although the table refused the second.
  EXPECT_EQ(ctx.attempt.counters.memberAttributes, 2);
}

// The key joins the two identifiers with a colon. Without it, 12 with 3 and 1 with 23 would both
// read "123" and the second pair would be refused wrongly.
TEST_P(InsertTest, DtdTypeMembersRefuseOnlyARepeatedPair) {
  rs.rules = dtd::importerRules();
  open();
  repo::createTypeMember(ctx, 12, 3, 1, 1, 0, "P", "a");
  repo::createTypeMember(ctx, 1, 23, 1, 1, 0, "Q", "b");
  EXPECT_EQ(rs.errSw, 0) << out();
  repo::createTypeMember(ctx, 12, 3, 2, 1, 0, "P", "a");
  EXPECT_EQ(out(),
            "Inserted a into type P\n"
            "Inserted b into type Q\n"
            "***** Error - Duplicate type member key value detected (12:3)\n");
  EXPECT_EQ(rs.errSw, 1);
  // A pair refused by the register is neither written nor counted, unlike a duplicate type or
  // element, which is still written.
  EXPECT_EQ(ctx.attempt.counters.typeMembers, 2);
  EXPECT_EQ(rows("SELECT TYPE_ID, CHILD_ID FROM TYPE_MEMBER ORDER BY TYPE_ID"), (Rows{{"1", "23"}, {"12", "3"}}));
  // Once the run has an error, dtdload writes no further member.
  mark();
  repo::createTypeMember(ctx, 7, 8, 1, 1, 0, "R", "c");
  EXPECT_EQ(out(), "");
  EXPECT_EQ(ctx.attempt.counters.typeMembers, 2);
}

// Under these rules createTypeMember does not look at the register, so the same pair goes in
// twice, with sequence numbers 1 and 2, and raises no error.
TEST_P(InsertTest, XsdTypeMembersLeaveTheRegisterToTheGenerator) {
  open();
  repo::createTypeMember(ctx, 12, 3, 1, 1, 0, "P", "a");
  repo::createTypeMember(ctx, 12, 3, 2, 1, 0, "P", "a");
  EXPECT_EQ(rs.errSw, 0);
  // The key is not entered either. Code that wants repeated pairs caught under these rules has to
  // register them itself.
  EXPECT_FALSE(ctx.attempt.typeMemberKeys.contains(repo::typeMemberKey(12, 3)));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM TYPE_MEMBER"), (Rows{{"2"}}));
}

// Identifiers and counters move as in a real run; otherwise the printed text and the identifiers
// passed on to later inserts would differ.
TEST_P(InsertTest, ReportOnlyPrintsTheSameAndWritesNothing) {
  rs.parms.reportOnly = true;
  open();
  const int type = repo::createType(ctx, "T");
  const int length = repo::createLength(ctx, "L");
  const int element = repo::createElement(ctx, "E", repo::kStringTypeId, length);
  repo::createTypeMember(ctx, type, element, 1, 0, 0, "T", "E");
  repo::createMemberAttr(ctx, ctx.attempt.nextMbrAttr, type, element);
  EXPECT_EQ(out(),
            "Created type T_TYPE\n"
            "Created Length L_LEN\n"
            "Created Element E\n"
            "Inserted E into type T\n");
  EXPECT_EQ(element, 1002);
  EXPECT_EQ(ctx.attempt.nextMbrAttr, 2);
  EXPECT_EQ(rs.errSw, 0);
  for (const char* table : {"M_TYPE", "M_LENGTH", "M_ELEMENT", "TYPE_MEMBER", "M_MEMBER_ATTRIBUTE"}) {
    SCOPED_TRACE(table);
    // rows() also sees what the run has written but not committed, so a zero means that no insert
    // took place, not merely that none was committed.
    EXPECT_EQ(rows(std::string("SELECT COUNT(*) FROM ") + table), (Rows{{"0"}}));
  }
}

// The limit is 254 characters inclusive: 254 is stored, 255 is refused. A refused insert still
// uses up its identifier.
TEST_P(InsertTest, OverlongNamesAreRefusedNotTruncated) {
  open();
  const std::string fits(254, 'f');
  const std::string tooLong(255, 'x');
  EXPECT_EQ(repo::createElement(ctx, fits.c_str(), 0, 0), 1000);
  EXPECT_EQ(rs.errSw, 0);
  mark();
  EXPECT_EQ(repo::createElement(ctx, tooLong.c_str(), 0, 0), 1001);
  // The line comes twice because an element's name goes into two columns of its row, and each
  // value is checked on its own.
  EXPECT_EQ(out(), "***** Error - value longer than 254 characters not sent to the database (" + tooLong +
                       ") in routine createElement\n"
                       "***** Error - value longer than 254 characters not sent to the database (" + tooLong +
                       ") in routine createElement\n");
  EXPECT_EQ(rs.errSw, 1);
  // The suffix counts: 250 characters and "_TYPE" do not fit.
  mark();
  // 250 characters plus the 5 of "_TYPE" make 255, one over the limit. The message shows the name
  // with its suffix, the value that would have been sent.
  repo::createType(ctx, std::string(250, 't').c_str());
  EXPECT_NE(out().find("not sent to the database (" + std::string(250, 't') + "_TYPE) in routine createType"),
            std::string::npos);
  // A single row of length 254 proves the refusal: had the longer name been cut to fit, there
  // would be a second one.
  EXPECT_EQ(rows("SELECT LENGTH(NAME) FROM M_ELEMENT"), (Rows{{"254"}}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM M_TYPE"), (Rows{{"0"}}));
  // Three identifiers were drawn from 1000 on, two of them for rows that were refused.
  EXPECT_EQ(ctx.attempt.nextElementId, 1003);
}

MR_REPO_BOTH_BACKENDS(InsertTest);

}  // namespace
