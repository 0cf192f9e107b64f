// Parameter entities: declarations, references, SYSTEM and PUBLIC entities,
// comments, CDATA, the DOCTYPE wrapper, cycles and expansion limits.
#include <unistd.h>

#include <climits>

#include "dtd_fixture.h"
#include "captured_console.h"

namespace {

// Unlike the table of the conditional sections, resolved is the text after the entity pass alone.
struct Case {
  const char* note;
  const char* dtd;
  const char* resolved;
  // The text is searched for anywhere in the output. An empty one is found in any output, so those
  // rows rest on the resolved text and errSw.
  const char* message;  // expected in the output ("" for none)
  int errSw;
};

// Values are expanded where they are referenced, not where they are declared: with x as "%y;,c"
// and y declared after it as "b", %x; gives "b,c". A declaration ends at its first ">", even
// inside quotes, so "a>b" leaves the value a, and the rest stays in the text. Once the text holds
// a "%", comments and the blanks between declarations are dropped, while a text without one passes
// unchanged.
const Case kCases[] = {
    // Plain text passes unchanged, general entities and comments included.
    {"no percent sign", "<!ENTITY g \"v\"><!-- c --><!ELEMENT a EMPTY>", "<!ENTITY g \"v\"><!-- c --><!ELEMENT a EMPTY>",
     "", 0},
    // References.
    {"literal value", "<!ENTITY % x \"a\">\n<!ELEMENT r (%x;)>", "<!ELEMENT r (a)>", "", 0},
    {"first declaration binds", "<!ENTITY % x \"a\"> <!ENTITY % x 'b'> <!ELEMENT r (%x;)>", "<!ELEMENT r (a)>", "", 0},
    {"value refers to one declared later", "<!ENTITY % x \"%y;,c\"> <!ENTITY % y \"b\"> <!ELEMENT r (%x;)>",
     "<!ELEMENT r (b,c)>", "", 0},
    {"references in values of SYSTEM-free names", "<!ENTITY % a.b \"x\"><!ELEMENT r (%a.b;)>", "<!ELEMENT r (x)>", "", 0},
    {"value cut at a \">\"", "<!ENTITY % x \"a>b\"> <!ELEMENT r (%x;)>", "b\"> <!ELEMENT r (a)>",
     "***** unmatched quotes error in entity x value a\n", 0},
    {"character reference in a value", "<!ENTITY % x \"&#65;&amp;\"><!ELEMENT r (%x;)>", "<!ELEMENT r (A&)>", "", 0},
    // Reference errors.
    {"unknown entity", "<!ELEMENT r (%nope;)>", "<!ELEMENT r ()>",
     "***** Error - ENTITY not found for entity name nope\n", 1},
    // A "%" that starts no name is a character, a later ";" or not.
    {"percent and blank with a later semicolon", "<!ATTLIST r w CDATA \"5 % x\" v CDATA 'a;'>",
     "<!ATTLIST r w CDATA \"5 % x\" v CDATA 'a;'>", "", 0},
    {"percent at the end", "<!ELEMENT r (a)> 100%", "<!ELEMENT r (a)> 100%", "", 0},
    {"percent from a character reference", "<!ENTITY % x \"w CDATA '100&#37;'\"><!ATTLIST r %x;>",
     "<!ATTLIST r w CDATA '100%'>", "", 0},
    {"reference without semicolon", "<!ELEMENT r (a)> 100%x", "<!ELEMENT r (a)> 100x",
     "***** Error - Unable to find end of entity name x\n", 0},
    // References between the tokens of a declaration stand for their text.
    {"declaration built from a reference", "<!ENTITY % v '\"a|b\"'><!ENTITY % m %v; ><!ELEMENT r (%m;)>",
     "<!ELEMENT r (a|b)>", "", 0},
    {"value with unterminated reference", "<!ENTITY % x \"a%b\"><!ELEMENT r (%x;)>", "<!ELEMENT r (ab)>",
     "***** Missing termination for entity name %b\n", 1},
    // Declarations.
    {"general entity ignored", "<!ENTITY % x \"a\"><!ENTITY g \"v\"><!ELEMENT r (%x;)>", "<!ELEMENT r (a)>",
     "***** Unparsed entity ignored g \"v\"\n", 0},
    {"empty declaration", "<!ENTITY % x \"a\"><!ENTITY><!ELEMENT r (%x;)>", "<!ELEMENT r (a)>",
     "***** Incomplete entity definition found\n", 1},
    {"percent without name", "<!ENTITY % ><!ELEMENT r (%x;)><!ENTITY % x \"a\">", "<!ELEMENT r ()>",
     "***** Incomplete entity definition found\n", 1},
    {"name without value", "<!ENTITY % x><!ELEMENT r EMPTY><!ENTITY % y \"%x;\">", "<!ELEMENT r EMPTY>",
     "***** Incomplete entity definition found\n", 1},
    // Cycles.
    {"entity refers to itself", "<!ENTITY % x \"a%x;\"><!ELEMENT r (%x;)>", "<!ELEMENT r (a)>",
     "***** Error - entity x refers to itself - not expanded\n", 1},
    {"cycle through another", "<!ENTITY % x \"%y;\"><!ENTITY % y \"b|%x;\"><!ELEMENT r (%x;)>", "<!ELEMENT r (b|)>",
     "***** Error - entity x refers to itself - not expanded\n", 1},
    // Comments, CDATA and the DOCTYPE wrapper.
    {"comments dropped", "<!-- a % --> <!ELEMENT r EMPTY><!-- b --> <!ELEMENT s EMPTY>",
     "<!ELEMENT r EMPTY><!ELEMENT s EMPTY>", "", 0},
    {"unterminated comment", "<!ELEMENT r EMPTY> % <!-- open", "<!ELEMENT r EMPTY> % ",
     "***** ERROR - no end of comment found\n", 1},
    {"CDATA copied unchanged", "<!ELEMENT r EMPTY><![CDATA[ %x; <!ENTITY % y 'z'> ]]>%q;",
     "<!ELEMENT r EMPTY><![CDATA[ %x; <!ENTITY % y 'z'> ]]>", "***** Error - ENTITY not found for entity name q\n", 1},
    {"DOCTYPE wrapper with percent", "junk <!DOCTYPE r [ <!ENTITY % x \"a\"> <!ELEMENT r (%x;)> ]> tail <!ELEMENT t EMPTY>",
     "<!ELEMENT r (a)> ", "found end of DOCTYPE entry\nskipping rest of input\n", 0},
    {"DOCTYPE wrapper without percent", "<!DOCTYPE r [\n<!ELEMENT r EMPTY>\n]>", "<!ELEMENT r EMPTY>\n",
     "found end of DOCTYPE entry\n", 0},
    {"DOCTYPE without bracket", "<!DOCTYPE r SYSTEM \"r.dtd\"> <!ELEMENT r EMPTY>", "",
     "Unable to find begin bracket for <!DOCTYPE\n", 1},
    // PUBLIC entities are never read.
    {"PUBLIC entity", "<!ENTITY % p PUBLIC \"-//X//Y\" \"p.ent\">%p;<!ELEMENT r EMPTY>", "<!ELEMENT r EMPTY>",
     "Public entity found - name p value=-//X//Y p.ent\n***** Error - ENTITY not found for entity name p\n", 1},
};

// Adds nothing to the fixture but gives these tests a suite name of their own. The table below
// uses TEST under another name, as GoogleTest does not allow TEST and TEST_F in one suite.
class EntitiesTest : public DtdRunTest {};

TEST(EntityCases, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    console::CapturedConsole cap;
    dtd::DtdRun run(cap.console());
    const std::string dtd = c.dtd;
    ASSERT_TRUE(run.text.allocate(dtd.size(), 512));
    std::memcpy(run.text.data(), dtd.data(), dtd.size());
    dtd::resolveEntities(run, run.text, 0);
    EXPECT_STREQ(run.text.data(), c.resolved);
    EXPECT_NE(cap.text().find(c.message), std::string::npos) << cap.text();
    // Checked apart from the message, because the two do not always go together: a reference
    // without a semicolon prints an error line but leaves errSw at 0.
    EXPECT_EQ(run.rs.errSw, c.errSw) << cap.text();
  }
}

// Each entity refers twice to the one before it, so e40 would stand for 2^40 copies of the 1000
// characters of e0. The length limit has to stop this during expansion, since the full text could
// never be held.
TEST_F(EntitiesTest, DoublingEntitiesAreRefusedNotExpanded) {
  // This is 1048576 bytes, the number the message below repeats. It must be set before resolve,
  // which applies it.
  run.entities.maxResolvedLength = 1 << 20;
  std::string dtd = "<!ENTITY % e0 \"" + std::string(1000, 'x') + "\">";
  for (int i = 1; i <= 40; ++i) {
    dtd += "<!ENTITY % e" + std::to_string(i) + " \"%e" + std::to_string(i - 1) + ";%e" + std::to_string(i - 1) + ";\">";
  }
  dtd += "<!ELEMENT r (%e40;)>";
  const std::string resolved = resolve(dtd);
  EXPECT_LE(resolved.size(), std::size_t{1} << 20);
  // The message names e0 because that is the one entity with text of its own; the others consist
  // of references alone.
  EXPECT_NE(out().find("***** Error - resolved DTD text exceeds 1048576 bytes at entity e0 - expansion stopped\n"),
            std::string::npos);
  EXPECT_EQ(run.rs.errSw, 1);
}

// Here the text never grows, as e0 is empty, so a limit on length would not help: four references
// at each of 40 levels make 4^40 expansions. The count of references is what ends the run.
TEST_F(EntitiesTest, ManyReferencesToEmptyEntitiesAreRefused) {
  run.entities.maxExpansions = 100000;
  std::string dtd = "<!ENTITY % e0 \"\">";
  for (int i = 1; i <= 40; ++i) {
    std::string prev = "%e" + std::to_string(i - 1) + ";";
    dtd += "<!ENTITY % e" + std::to_string(i) + " \"" + prev + prev + prev + prev + "\">";
  }
  dtd += "<!ELEMENT r (a%e40;)>";
  // The text around the reference survives the stop, and the refused expansion adds nothing to it.
  EXPECT_EQ(resolve(dtd), "<!ELEMENT r (a)>");
  // The search ends at "entity e" and so leaves open at which level the count runs out.
  EXPECT_NE(out().find("***** Error - more than 100000 entity references expanded at entity e"), std::string::npos);
  EXPECT_EQ(run.rs.errSw, 1);
}

// The name of 1100 characters is too long to be looked up, so the "%" is dropped and the name and
// its semicolon stay as plain text. The message shows the first 1023 characters; the line end
// right behind them in the search proves the cut.
TEST_F(EntitiesTest, OverlongNameInAValueIsRefused) {
  const std::string longName(1100, 'n');
  EXPECT_EQ(resolve("<!ENTITY % x \"a%" + longName + ";b\"><!ELEMENT r (%x;)>"), "<!ELEMENT r (a" + longName + ";b)>");
  EXPECT_NE(out().find("***** Error - Unable to find end of entity name " + std::string(1023, 'n') + "\n"),
            std::string::npos);
}

// Two declarations make two rows, and the reference to x adds none. The search texts stop right
// after the second "0x", so the digits that follow are left open, and " x" before "0001" shows
// that a row ends with the entity's name.
TEST_F(EntitiesTest, EntityTableReportShowsOwnershipAndNames) {
  resolve("<!ENTITY % x \"a\"><!ENTITY % y \"b\">%x;");
  dtd::reportEntityTable(run);
  const std::string text = out();
  ASSERT_EQ(run.entities.rows.size(), 2u);
  EXPECT_NE(text.find("\nEntity Table\n0000 0x0 0x"), std::string::npos);
  EXPECT_NE(text.find(" x\n0001 0x0 0x"), std::string::npos);
}

// SYSTEM files are opened by name relative to the working directory.
class SystemEntitiesTest : public DtdRunTest {
 protected:
  // The working directory belongs to the whole process, so it is saved here and put back in
  // TearDown; otherwise later tests would start in the wrong folder. A fatal failure in SetUp
  // keeps the test body from running.
  void SetUp() override {
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(MR_TEST_DATA "/dtdload/entities"), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(saved_), 0); }

 private:
  char saved_[PATH_MAX] = {};
};

// The file's text is resolved like the main text, and what it declares stays known afterwards:
// %items; is used in the main text but declared only in module.ent. That also makes the second
// row, next to mod.
TEST_F(SystemEntitiesTest, FileIsResolvedWithItsOwnDeclarations) {
  const std::string resolved =
      resolve("<!ENTITY % mod SYSTEM \"module.ent\">%mod;<!ELEMENT r (%items;)>");
  EXPECT_EQ(resolved, "<!ELEMENT part (#PCDATA)>\n<!ELEMENT r (part, note)>");
  EXPECT_NE(out().find("System entity found - file=module.ent\n"), std::string::npos);
  EXPECT_EQ(run.rs.errSw, 0) << out();
  ASSERT_EQ(run.entities.rows.size(), 2u);
  // Row 0 is mod, the first one declared. The mask tests this one bit and lets others be set.
  EXPECT_EQ(run.entities.rows[0].flags & dtd::kOwnsValue, dtd::kOwnsValue);
}

// Three outcomes in one run. The empty file gives no text, the NDATA entity is skipped at its
// declaration, and the missing file leaves m without a value, so its reference is reported as not
// found.
TEST_F(SystemEntitiesTest, EmptyMissingAndNdataFiles) {
  const std::string resolved = resolve(
      "<!ENTITY % e SYSTEM 'empty.ent'><!ENTITY % m SYSTEM \"missing.ent\">"
      "<!ENTITY % n SYSTEM \"pic.gif\" NDATA gif>%e;<!ELEMENT r EMPTY>%m;");
  EXPECT_EQ(resolved, "<!ELEMENT r EMPTY>");
  const std::string text = out();
  EXPECT_NE(text.find("File referenced by system entity is zero length empty.ent\n"), std::string::npos);
  EXPECT_NE(text.find("System entity found - file=missing.ent\n"), std::string::npos);
  EXPECT_NE(text.find("***** Error - ENTITY not found for entity name m\n"), std::string::npos);
  EXPECT_NE(text.find("Skipped non-parsed system entity pic.gif\n"), std::string::npos);
  EXPECT_EQ(run.rs.errSw, 1);
}

// Without quotes the identifier ends at the blank, so empty.ent is opened and "junk" is passed
// over without a trace in the text. It also shows that an empty file alone does not set errSw.
TEST_F(SystemEntitiesTest, UnquotedIdentifierRunsToTheNextBlank) {
  EXPECT_EQ(resolve("<!ENTITY % e SYSTEM empty.ent junk>%e;<!ELEMENT r EMPTY>"), "<!ELEMENT r EMPTY>");
  EXPECT_NE(out().find("zero length empty.ent\n"), std::string::npos);
  EXPECT_EQ(run.rs.errSw, 0);
}

// A line end separates the keyword from the identifier as a blank would. The line end after the
// part element comes from the file and is kept.
TEST_F(SystemEntitiesTest, LineEndAfterTheKeyword) {
  EXPECT_EQ(resolve("<!ENTITY % e SYSTEM\n  \"module.ent\">%e;"), "<!ELEMENT part (#PCDATA)>\n");
  EXPECT_EQ(run.rs.errSw, 0) << out();
}

// The entity again is declared in the file, not in the text given here, so the cycle runs through
// two names and both are reported. The element s appears once, which shows that the repeated
// reading adds no second copy, and the main text goes on after the reference.
TEST_F(SystemEntitiesTest, FileThatIncludesItselfIsACycle) {
  const std::string resolved = resolve("<!ENTITY % self SYSTEM \"self.ent\">%self;<!ELEMENT r EMPTY>");
  EXPECT_EQ(resolved, "<!ELEMENT s EMPTY><!ELEMENT r EMPTY>");
  const std::string text = out();
  EXPECT_NE(text.find("***** Error - entity again refers to itself - not expanded\n"), std::string::npos) << text;
  EXPECT_NE(text.find("***** Error - entity self refers to itself - not expanded\n"), std::string::npos) << text;
  EXPECT_EQ(run.rs.errSw, 1);
}

}  // namespace
