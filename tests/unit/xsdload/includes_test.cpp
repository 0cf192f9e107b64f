// Includes and imports: placement of included declarations, imports at the
// top level, [FILELOCATION], cycles, missing files and allocation failure.
#include "includes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "xml_scanner.h"
#include "xsd_run.h"
#include "captured_console.h"

namespace {

namespace fs = std::filesystem;

// Include paths are relative to the working directory, so every test runs in
// the fixture folder.
class Includes : public ::testing::Test {
 protected:
  // The old folder is saved before the change, because the working directory belongs to the whole
  // process and other tests in the same program would inherit it.
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(fs::path(MR_TEST_DATA) / "xsdscan");
  }
  // Runs after a failed assertion too, so a failing test still gives the folder back.
  void TearDown() override { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// One load with its own tables and captured output. File locations, the trace switch and a
// replaced allocator must be set before run or runFile, because the whole pass happens inside that
// call.
struct Session {
  // Scans a main schema text and processes its includes and imports.
  void run(const std::string& mainText) {
    // The array is zero-filled and one byte longer than the text, so the copied text ends in a
    // zero byte. It is a member and thus outlives the call.
    main = std::make_unique<char[]>(mainText.size() + 1);
    std::memcpy(main.get(), mainText.data(), mainText.size());
    xsd::parseXMLfile(xr, main.get(), 0);
    // A failed assertion leaves only this helper: the includes are not processed, but the calling
    // test goes on with its own checks.
    ASSERT_EQ(xr.rs.errSw, 0) << out.text();
    xsd::processIncludes(xr);
  }
  // The same for a main schema file, recorded as the run's file.
  void runFile(const std::string& path) {
    // Binary mode hands the scanner the file's bytes unchanged on every platform.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Recorded before the scan, so that an include or import leading back to the main file can be
    // recognized.
    xr.rs.files.emplace_back().path = path;
    run(text.str());
  }
  // Adds an entry saying that a schemaLocation is to be read from a local path. Both strings go
  // into the name pool and the entry keeps their offsets. The reference stays valid meanwhile,
  // since the inserts grow the pool and not the list of locations.
  void mapLocation(const char* location, const char* path) {
    common::FileLocation& f = xr.rs.fileLocations.emplace_back();
    f.location = xr.rs.names.insert(location);
    f.path = xr.rs.names.insert(path);
  }

  // The children of a row as "tag[name]", checking every link on the way:
  // parent, both sibling directions and the last child.
  std::string children(int id) {
    std::string s;
    // Zero means no row, so the first child must have 0 as its previous sibling.
    int prev = 0;
    const xsd::XmlTag& row = xr.xml.tags[static_cast<std::size_t>(id)];
    for (int c = row.firstChild; c != 0; c = xr.xml.tags[static_cast<std::size_t>(c)].nextSibling) {
      const xsd::XmlTag& t = xr.xml.tags[static_cast<std::size_t>(c)];
      EXPECT_EQ(t.parent, id) << "row " << c;
      EXPECT_EQ(t.prevSibling, prev) << "row " << c;
      prev = c;
      if (!s.empty()) s += ' ';
      s += xr.rs.names.at(t.tagName);
      if (t.name != 0) s += std::string("[") + xr.rs.names.at(t.name) + "]";
    }
    // Here prev is the last child visited, or 0 for a row without children, whose lastChild must
    // then be 0 as well.
    EXPECT_EQ(row.lastChild, prev) << "row " << id;
    return s;
  }
  std::string name(int offset) { return xr.rs.names.at(offset); }
  const xsd::XmlTag& row(int id) { return xr.xml.tags[static_cast<std::size_t>(id)]; }

  // Must stay above xr, whose initializer uses it: members are initialized in the order of their
  // declaration.
  console::CapturedConsole out;
  xsd::XsdRun xr{out.console()};
  std::unique_ptr<char[]> main;
};

// The schema tag becomes row 1, so children(1) lists the declarations of the main schema and
// children(0) the top-level rows.
std::string schemaWith(const std::string& content) {
  return "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">" + content + "</xsd:schema>";
}
std::string include(const char* location) {
  return std::string("<xsd:include schemaLocation=\"") + location + "\"/>";
}
std::string element(const char* name) { return std::string("<xsd:element name=\"") + name + "\"/>"; }

// The line after a relative path that could not be opened.
std::string lookedIn(const std::string& path) {
  // The folder is read at the time of the call, so this must be called from inside a test, after
  // SetUp has changed it.
  return "***** the relative path " + path + " was looked for in folder " + fs::current_path().string() + "\n";
}

// The declarations of an included file take the place of the include tag in the sibling chain: a,
// include, b becomes a, inc1, inc2, b.
TEST_F(Includes, PlacementAmongSiblings) {
  struct Case {
    const char* note;
    std::string content;
    const char* children;
    // Compared with the complete output, so an empty string demands that nothing is printed.
    std::string output;
    // A file that cannot be opened is only reported and leaves 0. A file that opens but fails to
    // scan sets 1.
    int errSw;
  };
  const Case cases[] = {
      {"only child", include("two_elements.xsd"), "element[inc1] element[inc2]", "", 0},
      {"between two elements", element("a") + include("two_elements.xsd") + element("b"),
       "element[a] element[inc1] element[inc2] element[b]", "", 0},
      {"first child", include("two_elements.xsd") + element("b"), "element[inc1] element[inc2] element[b]", "", 0},
      {"last child", element("a") + include("two_elements.xsd"), "element[a] element[inc1] element[inc2]", "", 0},
      {"included twice side by side", include("two_elements.xsd") + include("two_elements.xsd"),
       "element[inc1] element[inc2] element[inc1] element[inc2]", "", 0},
      {"file of top-level elements without a schema tag", element("a") + include("no_schema_tag.xsd") + element("b"),
       "element[a] element[bare1] element[bare2] element[b]", "", 0},
      {"include inside an included file", element("a") + include("nested_outer.xsd"),
       "element[a] element[outer1] element[inner] element[outer2]", "", 0},
      {"//file: is removed from the location", include("//file:two_elements.xsd"), "element[inc1] element[inc2]",
       "", 0},
      // The include tag stays where nothing could be moved.
      {"schema without declarations", element("a") + include("empty_schema.xsd"), "element[a] include", "", 0},
      {"missing file", include("missing.xsd") + element("b"), "include element[b]",
       "Unable to open input import/include file missing.xsd\n" + lookedIn("missing.xsd"), 0},
      {"a folder is not a file", include("."), "include",
       "Unable to open input import/include file .\n" + lookedIn("."), 0},
      // The position line names the included file, at its end.
      {"file without tags", include("no_tags.xsd"), "include",
       "*****Error - no beginning bracket (\"<\") found in file\n"
       "***** in file no_tags.xsd line 1\n"
       "***** Warning - didn't find any XML tags in file no_tags.xsd\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Session s;
    s.run(schemaWith(c.content));
    EXPECT_EQ(s.children(1), c.children);
    EXPECT_EQ(s.out.text(), c.output);
    EXPECT_EQ(s.xr.rs.errSw, c.errSw);
  }
}

TEST_F(Includes, NestedIncludeIsReadAfterTheRowsOfTheOuterFile) {
  Session s;
  // Three levels take part: nested_outer.xsd replaces the first tag, and the include between its
  // two elements is replaced in turn by inner.
  s.run(schemaWith(include("nested_outer.xsd") + element("last")));
  EXPECT_EQ(s.children(1), "element[outer1] element[inner] element[outer2] element[last]");
  int outer2 = 0;
  int inner = 0;
  for (int i = 1; i <= s.xr.xml.tagCount(); ++i) {
    if (s.name(s.xr.xml.tags[static_cast<std::size_t>(i)].name) == "outer2") outer2 = i;
    if (s.name(s.xr.xml.tags[static_cast<std::size_t>(i)].name) == "inner") inner = i;
  }
  // Rows are appended as files are read, so inner has a higher row number than outer2 although it
  // stands before it. Document order must be taken from the sibling links, never from row numbers.
  EXPECT_GT(inner, outer2);
}

// An imported schema is not spliced in like an included one. It becomes a further top-level row
// beside the main schema.
TEST_F(Includes, Imports) {
  struct Case {
    const char* note;
    const char* location;
    const char* topLevel;         // tags at the top level of the tree
    const char* importedTns;      // target namespace of the imported schema
    const char* output;
    int errSw;
  };
  const Case cases[] = {
      {"takes the import's namespace", "import_no_tns.xsd", "schema schema", "urn:imp", "", 0},
      {"keeps its own namespace", "import_own_tns.xsd", "schema schema", "urn:own", "", 0},
      {"must start with a schema tag", "no_schema_tag.xsd", "schema element[bare1] element[bare2]", "",
       "*****Error - Import file does not start with schema element\n", 1},
      {"schema without declarations", "empty_schema.xsd", "schema schema", "",
       "*****Warning - Imported file has no entries except scheam\n", 0},
      // No row at all: the main schema must not be taken for the imported one.
      {"file holding only an annotation", "only_annotation.xsd", "schema", "",
       "*****Error - Import file does not start with schema element\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Session s;
    s.run(schemaWith(std::string("<xsd:import namespace=\"urn:imp\" schemaLocation=\"") + c.location + "\"/>" +
                   element("m")));
    EXPECT_EQ(s.children(0), c.topLevel);
    // The import tag keeps its place in every case, whether the import succeeded or not.
    EXPECT_EQ(s.children(1), "import element[m]");
    // The namespace given on the import tag belongs to the imported schema and must not end up on
    // the main one.
    EXPECT_EQ(s.name(s.xr.xml.tags[1].targetNamespace), "");
    const int last = s.xr.xml.tags[0].lastChild;
    // If nothing was added, the last top-level row is the main schema itself, which has been
    // checked already.
    if (last != 1) {
      EXPECT_EQ(s.name(s.xr.xml.tags[static_cast<std::size_t>(last)].targetNamespace), c.importedTns);
    }
    EXPECT_EQ(s.out.text(), c.output);
    EXPECT_EQ(s.xr.rs.errSw, c.errSw);
  }
}

TEST_F(Includes, FileLocationMap) {
  Session s;
  s.mapLocation("http://example.com/remote.xsd", "import_no_tns.xsd");
  s.mapLocation("http://example.com/inc.xsd", "two_elements.xsd");
  s.mapLocation("two_elements.xsd", "import_own_tns.xsd");  // a location that opens directly
  const std::string imp = "<xsd:import namespace=\"urn:r\" schemaLocation=\"http://example.com/remote.xsd\"/>";
  // Two imports of one mapped location, two includes of another, and one include whose file exists
  // under its own name.
  s.run(schemaWith(imp + imp + include("http://example.com/inc.xsd") + include("http://example.com/inc.xsd") +
                 include("two_elements.xsd")));
  // A second import of a mapped location is skipped; a second include is read again.
  EXPECT_EQ(s.out.text(), "file http://example.com/remote.xsd has already been processed\n");
  // Each of the three includes contributes inc1 and inc2, while both import tags stay.
  EXPECT_EQ(s.children(1),
            "import import element[inc1] element[inc2] element[inc1] element[inc2] element[inc1] element[inc2]");
  // Two import tags, but one imported schema, since the second import was skipped.
  EXPECT_EQ(s.children(0), "schema schema");
  // The flag is set on an entry once its path has been used. The third entry keeps 0 because
  // two_elements.xsd opened directly and the map was not needed.
  EXPECT_EQ(s.xr.rs.fileLocations[0].flags, 1);
  EXPECT_EQ(s.xr.rs.fileLocations[1].flags, 1);
  EXPECT_EQ(s.xr.rs.fileLocations[2].flags, 0);
  EXPECT_EQ(s.xr.rs.errSw, 0);
}

TEST_F(Includes, MissingMappedFileNamesTheMappedPath) {
  Session s;
  s.mapLocation("http://example.com/gone.xsd", "gone.xsd");
  s.run(schemaWith(include("http://example.com/gone.xsd")));
  // Both lines name the path from the map and not the location written in the schema.
  EXPECT_EQ(s.out.text(), "Unable to open input import/include file gone.xsd\n" + lookedIn("gone.xsd"));
  EXPECT_EQ(s.xr.rs.errSw, 0);
}

TEST_F(Includes, CyclesAreReadOnce) {
  Session s;
  // self_include.xsd includes itself.
  s.run(schemaWith(include("self_include.xsd")));
  EXPECT_EQ(s.out.text(),
            "***** Warning - file self_include.xsd is already being included or imported further up, not read "
            "again\n");
  // The inner include tag remains because nothing replaced it. Only a file that is still being
  // processed counts as a cycle; the same file included twice side by side is read twice.
  EXPECT_EQ(s.children(1), "include element[self]");
  EXPECT_EQ(s.xr.rs.errSw, 0);
}

TEST_F(Includes, CycleBackToTheMainFile) {
  Session s;
  // cycle_a.xsd (the main file) includes cycle_b.xsd, which imports ./cycle_a.xsd.
  s.runFile("cycle_a.xsd");
  // The main file was recorded as cycle_a.xsd and is still recognized as ./cycle_a.xsd, so paths
  // are not matched by their spelling. The message prints the path as the import gives it.
  EXPECT_EQ(s.out.text(),
            "***** Warning - file ./cycle_a.xsd is already being included or imported further up, not read "
            "again\n");
  // The include of cycle_b.xsd has been replaced by that file's import tag and element b, followed
  // by the main file's own a.
  EXPECT_EQ(s.children(1), "import element[b] element[a]");
  EXPECT_EQ(s.children(0), "schema");
  EXPECT_EQ(s.xr.rs.errSw, 0);
}

TEST_F(Includes, BufferThatCannotBeAllocatedStopsThePass) {
  Session s;
  // Stands in for the allocator and fails at once. The main text is not affected, because run
  // supplies its own buffer.
  s.xr.xml.allocateText = [](common::SourceText&, std::size_t, std::size_t) { return false; };
  s.run(schemaWith(include("two_elements.xsd") + include("nested_inner.xsd")));
  EXPECT_EQ(s.out.text(), "Unable to allocate storage for file buffer for file two_elements.xsd\n");
  EXPECT_EQ(s.xr.rs.errSw, 1);
  EXPECT_EQ(s.children(1), "include include");
  // The schema and its two include tags. The second file was not tried either, or its failure
  // would have been printed too.
  EXPECT_EQ(s.xr.xml.tagCount(), 3);
}

TEST_F(Includes, ScanErrorInAnIncludedFileStopsThePass) {
  Session s;
  s.run(schemaWith(include("unrecognized_tag.xsd") + include("two_elements.xsd")));
  EXPECT_EQ(s.xr.rs.errSw, 1);
  EXPECT_NE(s.out.text().find("*****Error - Unrecognized XML tag name found in schema - xsd:Element name=\"bad\"/>"),
            std::string::npos);
  // The second include would have brought in inc1, so its absence from every row shows that the
  // pass stopped at the first file.
  for (int i = 1; i <= s.xr.xml.tagCount(); ++i) {
    EXPECT_NE(s.name(s.xr.xml.tags[static_cast<std::size_t>(i)].name), "inc1");
  }
}

TEST_F(Includes, TraceLines) {
  Session s;
  // Set before run, so that the start line of the pass is caught as well.
  s.xr.rs.parms.trace = true;
  s.run(schemaWith(include("two_elements.xsd") + "<xsd:import namespace=\"urn:imp\" schemaLocation=\"import_no_tns.xsd\"/>"));
  std::string trace;
  std::istringstream lines(s.out.text());
  // Tracing prints other lines too, and this keeps those on the pass, the files read and the
  // insertions. The arrow part accepts both the entry and the exit form, and the closing .* is
  // needed because regex_match must cover the whole line.
  const std::regex wanted("(==> processIncludes|<== processIncludes|==> Include|==> [0-9]+ bytes|[=<]=[=>] insert[IA]).*");
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, wanted)) trace += line + "\n";
  }
  // Sizes are taken from the files, so that editing a fixture does not break the expected text.
  const auto twoSize = fs::file_size("two_elements.xsd");
  const auto importSize = fs::file_size("import_no_tns.xsd");
  // Rows 1 to 3 are the main schema, the include and the import. The included file then fills rows
  // 4 to 6, hence firstXML=4, and the imported schema starts at row 7, hence schemaId=7.
  EXPECT_EQ(trace, "==> processIncludes\n"
                   "==> Include/Import found - schemaLocation two_elements.xsd\n"
                   "==> " + std::to_string(twoSize) + " bytes read from file two_elements.xsd\n"
                   "==> insertIncludeEntries includeId=2, firstXML=4, elemType=28\n"
                   "<== insertIncludeEntries\n"
                   "==> Include/Import found - schemaLocation import_no_tns.xsd\n"
                   "==> " + std::to_string(importSize) + " bytes read from file import_no_tns.xsd\n"
                   "==> insertImportEntries importId=3, schemaId=7, elemType=28\n"
                   "<== insertImportEntries\n"
                   "<== processIncludes errSw=0\n");
}

}  // namespace
