// The name rules of the message and element attributes, the stored form of
// type and length names, and the type-member key.
#include <gtest/gtest.h>

#include "captured_console.h"
#include "console/console.h"
#include "repository.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

namespace {

// Checks the pure naming functions of the repository layer, with no database connection. A table
// of inputs runs through makeCobolName, makeCName and makeCopyBookName side by side, since the
// three treat the same character differently. The other tests cover componentRowName, whose result
// depends on the importer's rules, and typeMemberKey, which must tell pairs of identifiers apart.
struct NameCase {
  const char* note;
  const char* input;
  const char* cobol;
  const char* c;
  const char* copyBook;
};

TEST(NameRules, CobolCAndCopyBookNames) {
  // In "my-Elem:x7" the colon becomes C in both languages, the hyphen stays in COBOL but becomes
  // an underscore in C, and the copy book name drops both. A COBOL name must start with a letter,
  // so another first character is replaced by C, not preceded by it: "9lives" gives CLIVES.
  const NameCase cases[] = {
      // Ordinary names.
      {"message row name", "INVOICE_MSG", "INVOICE-MSG", "INVOICE_MSG", "INVOICEM.CPY"},
      {"dot and underscore", "ship_to.addr742", "SHIP-TOPADDR742", "ship_toPaddr742", "SHIPTOAD.CPY"},
      {"colon and hyphen, case kept in C", "my-Elem:x7", "MY-ELEMCX7", "my_ElemCx7", "MYELEMX7.CPY"},
      // First character rule of COBOL names.
      {"leading underscore becomes C", "_abc", "CABC", "_abc", "ABC.CPY"},
      {"leading digit becomes C", "9lives", "CLIVES", "9lives", "9LIVES.CPY"},
      {"leading colon already C", ":a", "CA", "Ca", "A.CPY"},
      // Cuts.
      {"COBOL keeps 24 characters", "abcdefghijklmnopqrstuvwxyz1234", "ABCDEFGHIJKLMNOPQRSTUVWX",
       "abcdefghijklmnopqrstuvwxyz1234", "ABCDEFGH.CPY"},
      {"copy book skips punctuation", "--_MSG", "C--MSG", "___MSG", "MSG.CPY"},
      {"bytes above 127 are not letters", "\xe9t\xe9_MSG", "CT\xe9-MSG", "\xe9t\xe9_MSG", "TMSG.CPY"},
      {"empty", "", "", "", ".CPY"},
  };
  for (const NameCase& k : cases) {
    SCOPED_TRACE(k.note);
    EXPECT_EQ(repo::makeCobolName(k.input), k.cobol);
    EXPECT_EQ(repo::makeCName(k.input), k.c);
    EXPECT_EQ(repo::makeCopyBookName(k.input), k.copyBook);
    // Eight characters at most plus the four of .CPY.
    EXPECT_LE(repo::makeCopyBookName(k.input).size(), 12u);
  }
}

TEST(NameRules, TypeAndLengthRowNamesFollowTheImporterForm) {
  console::CapturedConsole cap;
  common::RunState rs(cap.console(), xsd::importerRules());
  repo::RepositoryContext ctx(rs);
  EXPECT_EQ(repo::componentRowName(ctx, "A-B-c", "_TYPE"), "A_B_c_TYPE");
  EXPECT_EQ(repo::componentRowName(ctx, "len-1", "_LEN"), "len_1_LEN");
  // The context refers to the run state, so changing the rules after its construction takes effect
  // at the next call.
  rs.rules = dtd::importerRules();
  EXPECT_EQ(repo::componentRowName(ctx, "A-B-c", "_TYPE"), "A-B-c_TYPE");
}

TEST(NameRules, TypeMemberKeysOfDifferentPairsNeverCollide) {
  // Joined without a separator, both pairs would read 123, and a valid type member would be taken
  // for a duplicate.
  EXPECT_NE(repo::typeMemberKey(12, 3), repo::typeMemberKey(1, 23));
  EXPECT_EQ(repo::typeMemberKey(12, 3), repo::typeMemberKey(12, 3));
}

}  // namespace
