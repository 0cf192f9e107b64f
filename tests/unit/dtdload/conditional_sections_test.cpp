// INCLUDE and IGNORE sections: settled in document order as entities are
// resolved, and in place in a text without references.
#include "dtd_fixture.h"
#include "captured_console.h"

namespace {

// The expected texts are written with counts of blanks because a section settled in place keeps
// the length of its text. The marker "<![INCLUDE[" has 11 characters and "]]>" has 3, hence B(11)
// and B(3).
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

struct Case {
  const char* note;
  const char* dtd;
  // A std::string, unlike its neighbours, because the rows build it by joining B(n) with literals.
  std::string settled;
  int errSw;
  const char* message;  // a line the run prints; with none, no "*****" line at all
};

// Declared ahead of the rows that give a keyword through an entity.
#define ON_OFF "<!ENTITY % on \"INCLUDE\"><!ENTITY % off 'IGNORE'>"

// Two rules of length apply. In place, "a<![IGNORE[b]]>c" gives a, 14 blanks (10 + 1 + 3) and c.
// When the entity pass settles the sections, the start and end of an included one leave a blank
// each and an ignored one leaves a single blank for its whole extent, so sections of a and b, the
// second ignored, give " a  ".
const Case kCases[] = {
    // Texts without "%": settled in place. B(n) stands for n blanks.
    {"include keeps its content", "<![INCLUDE[<!ELEMENT a EMPTY>]]>", B(11) + "<!ELEMENT a EMPTY>" + B(3), 0, ""},
    {"ignore becomes blanks", "<![IGNORE[<!ELEMENT a EMPTY>]]>x", B(31) + "x", 0, ""},
    {"blanks before the keyword", "<![ INCLUDE [a]]>", B(13) + "a" + B(3), 0, ""},
    {"nested in include", "<![INCLUDE[a<![IGNORE[b]]>c<![INCLUDE[d]]>]]>", B(11) + "a" + B(14) + "c" + B(11) + "d" + B(6),
     0, ""},
    {"nested in ignore ends at its own end", "<![IGNORE[a<![INCLUDE[b]]>c]]>d", B(30) + "d", 0, ""},
    {"CDATA inside include", "<![INCLUDE[<![CDATA[x]]>y]]>", B(11) + "<![CDATA[x]]>y" + B(3), 0, ""},
    {"CDATA left alone", "<![CDATA[<![IGNORE[x]]>", "<![CDATA[<![IGNORE[x]]>", 0, ""},
    {"unknown keyword left alone", "<![TEMP[x]]>", "<![TEMP[x]]>", 0, ""},
    {"unterminated include runs to the end", "<![INCLUDE[x", B(11) + "x", 0, ""},
    {"marker at the end", "<!ELEMENT a EMPTY><![  ", "<!ELEMENT a EMPTY><![  ", 1, "unmatched entry found in DTD"},
    // With "%": settled as the entity pass meets them; each marker leaves one blank.
    {"keyword through an entity", ON_OFF "<![%on;[a]]><![%off;[b]]>", " a  ", 0, ""},
    {"blanks around a keyword reference", ON_OFF "<![ %on; [a]]>", " a ", 0, ""},
    {"nested includes", ON_OFF "<![%on;[<![%on;[a]]>b]]>c", "  a b c", 0, ""},
    {"both branches declare one name: the included one binds",
     ON_OFF "<![%off;[<!ENTITY % m 'b'>]]><![%on;[<!ENTITY % m 'c'>]]>%m;", "   c", 0, ""},
    {"an ignored section declares nothing", "<![IGNORE[<!ENTITY % x \"a\">]]>%x;", " ", 1,
     "***** Error - ENTITY not found for entity name x"},
    {"an ignored section expands nothing", "<![IGNORE[%nothere; <!ENTITY % v \"(%a|b)\">]]>x", " x", 0, ""},
    {"nested in ignore, with references", "<![IGNORE[<![%nothere;[<!ENTITY % x 'no'>]]><!ENTITY % x 'no'>]]>"
     "<!ENTITY % x 'yes'>%x;", " yes", 0, ""},
    {"unterminated ignore runs to the end", ON_OFF "<![%off;[<!ELEMENT a EMPTY>", " ", 0, ""},
    {"a keyword of an undeclared entity", "<![%none;[a]]>", "<![[a]]>", 1,
     "***** Error - ENTITY not found for entity name none"},
    {"an end outside any section is text", ON_OFF "%on;]]>", "INCLUDE]]>", 0, ""},
    {"unknown keyword keeps its references expanded", ON_OFF "<![TEMP[%on;]]>", "<![TEMP[INCLUDE]]>", 0, ""},
    {"a section's end does not end a DOCTYPE",
     "<!DOCTYPE d [" ON_OFF "<![%on;[<!ELEMENT a EMPTY>]]><!ELEMENT b EMPTY>]>",
     " <!ELEMENT a EMPTY> <!ELEMENT b EMPTY>", 0, "found end of DOCTYPE entry"},
};

#undef ON_OFF

TEST(ConditionalSections, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    // Each row gets its own console and run, so errSw and the declared entities of one row cannot
    // reach the next.
    console::CapturedConsole cap;
    dtd::DtdRun run(cap.console());
    const std::string dtd = c.dtd;
    ASSERT_TRUE(run.text.allocate(dtd.size(), 512));
    // The copy leaves out the terminating zero byte, yet the text is read as a C string below, so
    // the buffer has to supply it.
    std::memcpy(run.text.data(), dtd.data(), dtd.size());
    // Entities come first, since a keyword such as %on; means nothing until it is resolved. The
    // second pass then settles sections in texts without "%".
    dtd::resolveEntities(run, run.text, 0);
    dtd::processConditionalSections(run, run.text.data());
    EXPECT_EQ(std::string(run.text.data()), c.settled);
    EXPECT_EQ(run.rs.errSw, c.errSw) << cap.text();
    if (*c.message != '\0') {
      // The added line end pins the end of the message but not its start, so a row may give just
      // the tail of a line.
      EXPECT_NE(cap.text().find(std::string(c.message) + "\n"), std::string::npos) << cap.text();
    } else {
      EXPECT_EQ(cap.text().find("*****"), std::string::npos) << cap.text();
    }
  }
}

// The text has no "%", so the section pass can run directly on it. Comparing the whole output also
// shows that the refusal is printed once, not once for each of the 100000 openings.
TEST(ConditionalSections, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  console::CapturedConsole cap;
  dtd::DtdRun run(cap.console());
  std::string dtd;
  for (int i = 0; i < 100000; ++i) dtd += "<![INCLUDE[";
  ASSERT_TRUE(run.text.allocate(dtd.size(), 512));
  std::memcpy(run.text.data(), dtd.data(), dtd.size());
  dtd::processConditionalSections(run, run.text.data());
  EXPECT_EQ(run.rs.errSw, 1);
  EXPECT_EQ(cap.text(), "***** Error - conditional sections nested more than 1000 deep\n");
}

}  // namespace
