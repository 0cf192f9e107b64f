// INCLUDE and IGNORE sections, settled in place after entity resolution.
#include "dtd_fixture.h"

namespace {

std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

struct Case {
  const char* note;
  const char* dtd;
  std::string settled;
  int errSw;
};

const Case kCases[] = {
    // B(n) stands for n blanks.
    {"include keeps its content", "<![INCLUDE[<!ELEMENT a EMPTY>]]>", B(11) + "<!ELEMENT a EMPTY>" + B(3), 0},
    {"ignore becomes blanks", "<![IGNORE[<!ELEMENT a EMPTY>]]>x", B(31) + "x", 0},
    {"blanks before the keyword", "<![ INCLUDE [a]]>", B(13) + "a" + B(3), 0},
    {"nested in include", "<![INCLUDE[a<![IGNORE[b]]>c<![INCLUDE[d]]>]]>", B(11) + "a" + B(14) + "c" + B(11) + "d" + B(6),
     0},
    {"nested in ignore ends at the first end", "<![IGNORE[a<![INCLUDE[b]]>c]]>", B(26) + "c]]>", 0},
    {"CDATA inside include", "<![INCLUDE[<![CDATA[x]]>y]]>", B(11) + "<![CDATA[x]]>y" + B(3), 0},
    {"CDATA left alone", "<![CDATA[<![IGNORE[x]]>", "<![CDATA[<![IGNORE[x]]>", 0},
    {"unknown keyword left alone", "<![TEMP[x]]>", "<![TEMP[x]]>", 0},
    {"unterminated include runs to the end", "<![INCLUDE[x", B(11) + "x", 0},
    {"marker at the end", "<!ELEMENT a EMPTY><![  ", "<!ELEMENT a EMPTY><![  ", 1},
    // Keywords given through parameter entities are resolved first.
    {"keyword through an entity", "<!ENTITY % on \"INCLUDE\"><!ENTITY % off 'IGNORE'><![%on;[a]]><![%off;[b]]>",
     B(11) + "a" + B(17), 0},
    // Declarations inside an ignored section are still recorded.
    {"entity declared in an ignored section", "<![IGNORE[<!ENTITY % x \"a\">]]>%x;", B(13) + "a", 0},
};

TEST(ConditionalSections, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    console::CapturedConsole cap;
    dtd::DtdRun run(cap.console());
    const std::string dtd = c.dtd;
    ASSERT_TRUE(run.text.allocate(dtd.size(), 512));
    std::memcpy(run.text.data(), dtd.data(), dtd.size());
    dtd::resolveEntities(run, run.text, 0);
    dtd::processConditionalSections(run, run.text.data());
    EXPECT_EQ(std::string(run.text.data()), c.settled);
    EXPECT_EQ(run.rs.errSw, c.errSw) << cap.text();
    if (c.errSw != 0) {
      EXPECT_NE(cap.text().find("unmatched entry found in DTD\n"), std::string::npos);
    }
  }
}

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
