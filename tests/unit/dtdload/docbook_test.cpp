// A large modular DTD read as it is published: its modules and entity sets
// are PUBLIC external entities whose system identifiers are relative to the
// declaring file. No catalog is used, so the machine's catalog cannot
// change what is read, and the run starts in another folder than the DTD's.
#include <algorithm>
#include <cstring>
#include <memory>

#include "dtd_fixture.h"

namespace {

class DocbookTest : public DtdRunTest {
 protected:
  void SetUp() override {
#ifndef MR_DOCBOOK_DIR
    GTEST_SKIP() << "docbook-xml is not installed";
#endif
  }
};

TEST_F(DocbookTest, ParsesIntoCompleteTables) {
#ifdef MR_DOCBOOK_DIR
  run.rs.parms.readPublic = true;
  run.catalog = std::make_unique<dtd::XmlCatalog>(run.rs.con, "");
  resolveFiles({MR_DOCBOOK_DIR "/docbookx.dtd"});
  dtd::processConditionalSections(run, run.text.data());
  dtd::scanDeclarations(run, run.text.data());
  dtd::reportDtdTables(run);
  const auto& t = run.tables;
  EXPECT_GT(t.elements.size(), 350u);
  EXPECT_GT(t.attributes.size(), 5000u);
  for (const char* name : {"book", "chapter", "para", "table", "entry", "indexterm"}) {
    SCOPED_TRACE(name);
    EXPECT_GE(dtd::findDtdElement(run, name), 0);
  }
  // The SGML branches are ignored sections: none of their declarations
  // binds, so no content model keeps an SGML exclusion or inclusion.
  for (const dtd::DtdElement& e : t.elements) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(std::strstr(e.contentModel, "-("), nullptr);
    EXPECT_EQ(std::strstr(e.contentModel, "+("), nullptr);
  }
  const std::string report = out();
  EXPECT_EQ(report.find("ENTITY not found"), std::string::npos) << report.substr(0, 4000);
  EXPECT_EQ(report.find("unbalanced"), std::string::npos);
  EXPECT_NE(report.find("\nElements Table\n0000 000000 000000 0x"), std::string::npos);
  const auto last = std::to_string(t.attributes.size() - 1);
  EXPECT_NE(report.find("\n" + std::string(4 - std::min<std::size_t>(4, last.size()), '0') + last + " 000000"),
            std::string::npos);
  EXPECT_NE(report.find("Public entity found - name dbpool value=-//OASIS//ELEMENTS DocBook Information Pool V4.5//EN "
                        "dbpoolx.mod\n"),
            std::string::npos);
#endif
}

}  // namespace
