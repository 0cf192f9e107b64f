// A large modular DTD, adapted as a user would: its PUBLIC external
// entities become SYSTEM ones and the run starts in the DTD's folder.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "dtd_fixture.h"

namespace {

namespace fs = std::filesystem;

class DocbookTest : public DtdRunTest {
 protected:
  void SetUp() override {
#ifndef MR_DOCBOOK_DIR
    GTEST_SKIP() << "docbook-xml is not installed";
#else
    dir_ = fs::temp_directory_path() / ("dtdload-docbook-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    const fs::path from = MR_DOCBOOK_DIR;
    const std::regex publicId(R"re(PUBLIC\s+"[^"]*"\s+"([^"]*)")re");
    for (const auto& e : fs::recursive_directory_iterator(from)) {
      if (!e.is_regular_file()) continue;
      // Lexically: the package links some modules elsewhere, and the copy
      // must land in the temporary folder, never at the link's target.
      const fs::path to = dir_ / e.path().lexically_relative(from);
      fs::create_directories(to.parent_path());
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::ofstream(to, std::ios::binary) << std::regex_replace(text.str(), publicId, "SYSTEM \"$1\"");
    }
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
#endif
  }
  void TearDown() override {
    if (saved_[0] != 0) {
      EXPECT_EQ(chdir(saved_), 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  fs::path dir_;
  char saved_[PATH_MAX] = {};
};

TEST_F(DocbookTest, ParsesIntoCompleteTables) {
  std::ifstream in("docbookx.dtd", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  parse(text.str());
  dtd::reportDtdTables(run);
  const auto& t = run.tables;
  EXPECT_GT(t.elements.size(), 350u);
  EXPECT_GT(t.attributes.size(), 5000u);
  for (const char* name : {"book", "chapter", "para", "table", "entry", "indexterm"}) {
    SCOPED_TRACE(name);
    EXPECT_GE(dtd::findDtdElement(run, name), 0);
  }
  // Entity declarations of IGNORE sections bind first (entities are
  // resolved before sections are settled), so some content models keep
  // the SGML exclusions: the tables are complete all the same.
  const std::string report = out();
  EXPECT_EQ(report.find("ENTITY not found"), std::string::npos) << report.substr(0, 4000);
  EXPECT_EQ(report.find("unbalanced"), std::string::npos);
  EXPECT_NE(report.find("\nElements Table\n0000 000000 000000 0x"), std::string::npos);
  const auto last = std::to_string(t.attributes.size() - 1);
  EXPECT_NE(report.find("\n" + std::string(4 - std::min<std::size_t>(4, last.size()), '0') + last + " 000000"),
            std::string::npos);
}

}  // namespace
