// Every prefix of a DTD that uses each construct runs through all passes
// and the reports, in a buffer of exactly its length plus the zero tail:
// under the sanitizers this shows that no scanner reads past the text.
#include "content_items.h"
#include "declarations.h"
#include "dtd_fixture.h"
#include "captured_console.h"

namespace {

struct Sample {
  const char* dtd;
  std::size_t elements;
  std::size_t attributes;
};

const Sample kSamples[] = {
    {"<?xml version=\"1.0\"?><!-- c % -->\n"
     "<!ENTITY % m \"a | b\"><!ENTITY % k 'INCLUDE'><!ENTITY g \"v\">\n"
     "<!ENTITY % p PUBLIC \"-//X//Y\" \"p.ent\"><!ENTITY % s SYSTEM \"x.gif\" NDATA gif>\n"
     "<!ELEMENT r ((%m;)*, c?)+>\n"
     "<!ATTLIST r id ID #REQUIRED t (x|y) \"x\" f CDATA #FIXED 'v' n NOTATION (gif) #IMPLIED>\n"
     "<![%k;[ <!ELEMENT a (#PCDATA)> ]]><![IGNORE[ <!ELEMENT z EMPTY> ]]>\n"
     "<![CDATA[ ]]> <!NOTATION gif SYSTEM \"v\"> <!ELEMENT b EMPTY><!ELEMENT c ANY>\n",
     4, 4},
    {"<!DOCTYPE r [\n<!ENTITY % m \"a\"><!ELEMENT r (%m;)>\n<!ATTLIST r id ID #IMPLIED>\n<!ELEMENT a EMPTY>\n]>\n", 2,
     1},
    {"<!DOCTYPE r [ <!ELEMENT r (a)> <!ATTLIST r x CDATA \"1\"> <!ELEMENT a EMPTY> ]>", 2, 1},
};

TEST(TruncatedInput, EveryPrefixIsHandled) {
  for (const Sample& sample : kSamples) {
    const std::string dtd = sample.dtd;
    for (std::size_t n = 0; n <= dtd.size(); ++n) {
      SCOPED_TRACE(dtd.substr(0, n));
      console::CapturedConsole cap;
      dtd::DtdRun run(cap.console());
      run.rs.parms.trace = true;
      ASSERT_TRUE(run.text.allocate(n, 512));
      std::memcpy(run.text.data(), dtd.data(), n);
      dtd::resolveEntities(run, run.text, 0);
      dtd::processConditionalSections(run, run.text.data());
      dtd::scanDeclarations(run, run.text.data());
      for (const auto& e : run.tables.elements) (void)dtd::listContentItems(e.contentModel, e.groupMark);
      dtd::reportDtdTables(run);
      dtd::reportEntityTable(run);
      if (n == dtd.size()) {
        EXPECT_EQ(run.tables.elements.size(), sample.elements) << cap.text();
        EXPECT_EQ(run.tables.attributes.size(), sample.attributes);
      }
    }
  }
}

}  // namespace
