// PUBLIC external entities read with READPUBLIC: what an identifier names,
// the order in which the file is looked for (catalogs, then the system
// identifier beside the declaring file), cycles, and files that cannot be
// read. Every run gets its own catalog, so the machine's catalog never counts.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dtd_fixture.h"
#include "xml_catalog.h"

namespace {

namespace fs = std::filesystem;

// Follows a PUBLIC entity from its identifiers to the file that gets read. The first two tests
// check how an identifier and a catalog's answer turn into a local path, a network address or
// something unusable. The next ones ask for the file directly, with catalogs written for the test,
// and the last ones resolve whole DTD files, where relative identifiers depend on the folder of
// the declaring file. The fixture gives each test a folder of its own and turns reading on, and a
// test sets its catalogs before the first lookup.
TEST(LocalIdentifier, WhatAnIdentifierNames) {
  using dtd::IdentifierKind;
  struct Case {
    const char* identifier;
    IdentifierKind kind;
    const char* path;
  };
  // Escapes are decoded in file: identifiers but not in plain paths, so "../a%20b.mod" names a
  // file with a percent sign. A file: identifier needs an absolute path and no host other than
  // localhost. An escaped zero byte is refused, since it would cut the path short. The path stays
  // empty unless the kind is LocalPath.
  const Case cases[] = {
      {"mods/a.mod", IdentifierKind::LocalPath, "mods/a.mod"},
      {"../a b.mod", IdentifierKind::LocalPath, "../a b.mod"},
      {"../a%20b.mod", IdentifierKind::LocalPath, "../a%20b.mod"},
      {"/usr/share/x.dtd", IdentifierKind::LocalPath, "/usr/share/x.dtd"},
      {"file:///usr/share/a%20b.dtd", IdentifierKind::LocalPath, "/usr/share/a b.dtd"},
      {"FILE://localhost/x.dtd", IdentifierKind::LocalPath, "/x.dtd"},
      {"file:/x.dtd#part", IdentifierKind::LocalPath, "/x.dtd"},
      {"file:x.dtd", IdentifierKind::Other, ""},
      {"file:///a%00b.dtd", IdentifierKind::Other, ""},
      {"file://elsewhere/x.dtd", IdentifierKind::Other, ""},
      {"http://www.example.org/x.dtd", IdentifierKind::Network, ""},
      {"HTTPS://www.example.org/x.dtd", IdentifierKind::Network, ""},
      {"ftp://ftp.example.org/x.dtd", IdentifierKind::Network, ""},
      {"urn:example:x", IdentifierKind::Other, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    const dtd::LocalIdentifier r = dtd::localIdentifier(c.identifier);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.path, c.path);
  }
}

TEST(CatalogAnswer, IsAUriReferenceWithEscapes) {
  using dtd::IdentifierKind;
  struct Case {
    const char* answer;
    IdentifierKind kind;
    const char* path;
  };
  // Unlike a system identifier, an answer is decoded even when it is a plain path. Decoding
  // happens once, so "100%25" becomes "100%", and "%C3%A9" becomes the two bytes of one UTF-8
  // letter. A malformed escape such as "%zz" or a cut off "%2" makes the whole answer unusable.
  const Case cases[] = {
      {"my%20dir/mods/my%20lines.mod", IdentifierKind::LocalPath, "my dir/mods/my lines.mod"},
      {"/a/100%25/%C3%A9.mod", IdentifierKind::LocalPath, "/a/100%/\xC3\xA9.mod"},
      {"/a/b.mod#part", IdentifierKind::LocalPath, "/a/b.mod"},
      {"file://localhost/my%20dir/a.mod", IdentifierKind::LocalPath, "/my dir/a.mod"},
      {"a%00b.mod", IdentifierKind::Other, ""},
      {"a%zzb.mod", IdentifierKind::Other, ""},
      {"a.mod%2", IdentifierKind::Other, ""},
      {"http://www.example.org/a%20b.mod", IdentifierKind::Network, ""},
      {"urn:example:x", IdentifierKind::Other, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const dtd::LocalIdentifier r = dtd::catalogAnswer(c.answer);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.path, c.path);
  }
}

// A private folder of files for each test, removed afterwards.
class PublicEntitiesTest : public DtdRunTest {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "dtdload-public-XXXXXX").string();
    // mkdtemp writes the final name into tmpl, so dir_ can be set only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    run.rs.parms.readPublic = true;
  }
  void TearDown() override {
    run.catalog.reset();
    fs::remove_all(dir_);
  }
  // Creates the folders on the way to the file, so a name may contain slashes, and returns the
  // full path for use in lists and expected values.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // A catalog with `entries` (catalog elements) in the private folder.
  std::string writeCatalog(const std::string& name, const std::string& entries) {
    return write(name, "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n" +
                           entries + "</catalog>\n");
  }
  // Has to be called before the first lookup, so that the list given here answers instead of the
  // machine's catalog.
  void useCatalogs(std::optional<std::string> files) {
    run.catalog = std::make_unique<dtd::XmlCatalog>(run.rs.con, std::move(files));
  }
  fs::path dir_;
};

TEST_F(PublicEntitiesTest, CatalogByPublicIdThenBySystemIdThenTheSystemIdBesideTheFile) {
  const std::string byPublic = write("cat/by-public.mod", "");
  const std::string bySystem = write("cat/by-system.mod", "");
  const std::string byBlank = write("cat/by blank.mod", "");
  const std::string beside = write("dtd/beside.mod", "");
  const std::string folder = (dir_ / "dtd").string();
  // The relative uri values count from the catalog's own folder, which is why "cat/by-public.mod"
  // leads to the file written above.
  const std::string catalog = writeCatalog(
      "catalog.xml",
      "<public publicId=\"-//P//Listed\" uri=\"cat/by-public.mod\"/>\n"
      "<public publicId=\"-//P//Gone\" uri=\"cat/missing.mod\"/>\n"
      "<public publicId=\"-//P//Folder\" uri=\"cat\"/>\n"
      "<public publicId=\"-//P//Blank\" uri=\"cat/by%20blank.mod\"/>\n"
      "<public publicId=\"-//P//Remote\" uri=\"http://127.0.0.1:9/remote.mod\"/>\n"
      "<system systemId=\"http://example.org/listed.mod\" uri=\"file://" + bySystem + "\"/>\n");
  useCatalogs(catalog);
  struct Case {
    const char* publicId;
    const char* systemId;
    std::string expected;
  };
  // The first row is listed under both identifiers, and the public one wins. A catalog answer that
  // is missing, a folder or a network address is passed over, and the system identifier beside the
  // declaring file is tried. An absolute system identifier ignores that folder. When nothing is
  // left, the result is empty.
  const Case cases[] = {
      {"-//P//Listed", "http://example.org/listed.mod", byPublic},
      {"-//P//Unlisted", "http://example.org/listed.mod", bySystem},
      {"-//P//Gone", "beside.mod", folder + "/beside.mod"},
      {"-//P//Folder", "beside.mod", folder + "/beside.mod"},
      {"-//P//Blank", "beside.mod", byBlank},
      {"-//P//Remote", "beside.mod", folder + "/beside.mod"},
      {"-//P//Unlisted", beside.c_str(), beside},
      {"-//P//Unlisted", "http://example.org/unlisted.mod", ""},
      {"-//P//Unlisted", "missing.mod", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.publicId) + " " + c.systemId);
    EXPECT_EQ(dtd::findPublicEntityFile(run, c.publicId, c.systemId, folder), c.expected);
  }
  // Finding no file prints nothing here; reporting it is left to the code that resolves the
  // reference.
  EXPECT_EQ(out(), "");
}

TEST_F(PublicEntitiesTest, CatalogListTakesEachFileInTurn) {
  const std::string first = writeCatalog("one.xml", "<public publicId=\"-//P//A\" uri=\"a.mod\"/>\n");
  const std::string second = writeCatalog("two.xml", "<public publicId=\"-//P//B\" uri=\"b.mod\"/>\n");
  const std::string a = write("a.mod", "");
  const std::string b = write("b.mod", "");
  // Entries are separated by blanks or tabs and may be paths or file: identifiers. The missing
  // catalog in the middle must not keep the one after it from being asked. No x.mod is written, so
  // the answers can come from the catalogs alone.
  useCatalogs("  " + first + "\t" + (dir_ / "none.xml").string() + "  file://" + second + " ");
  EXPECT_EQ(dtd::findPublicEntityFile(run, "-//P//A", "x.mod", ""), a);
  EXPECT_EQ(dtd::findPublicEntityFile(run, "-//P//B", "x.mod", ""), b);
}

TEST_F(PublicEntitiesTest, UnreadableCatalogsAreWarningsOnTheConsole) {
  // The text breaks off inside a tag, so this catalog exists but cannot be parsed. The other two
  // in the list fail for different reasons: one is missing, one is not local.
  const std::string broken = write("broken.xml", "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\"><public");
  const std::string missing = (dir_ / "missing.xml").string();
  useCatalogs(broken + " " + missing + " http://example.org/catalog.xml");
  EXPECT_EQ(dtd::findPublicEntityFile(run, "-//P//A", "a.mod", ""), "");
  const std::string text = out();
  // libxml2's own messages come through the console, naming the file.
  EXPECT_NE(text.find("***** Warning - XML catalog: " + broken + ": "), std::string::npos) << text;
  EXPECT_NE(text.find("***** Warning - XML catalog " + missing + " cannot be read\n"), std::string::npos) << text;
  EXPECT_NE(text.find("***** Warning - XML catalog http://example.org/catalog.xml is not a local file, not read\n"),
            std::string::npos)
      << text;
  // A catalog that cannot be used is a warning and does not make the run fail.
  EXPECT_EQ(run.rs.errSw, 0);
}

TEST_F(PublicEntitiesTest, SystemIdsAreRelativeToTheDeclaringFile) {
  // Two DTD files in two folders, each with a module of the same name, and
  // a module that declares one of its own beside it.
  useCatalogs("");
  const std::string one = write("one/main.dtd", "<!ENTITY % m PUBLIC \"-//P//One\" \"m.mod\">%m;\n");
  const std::string two = write("two/main.dtd", "<!ENTITY % n PUBLIC '-//P//Two' 'm.mod'>%n;\n");
  // The identifier of inner counts from the folder of m.mod, not from the working directory, and
  // so leads to one/sub/inner.mod.
  write("one/m.mod", "<!ENTITY % inner PUBLIC \"-//P//Inner\" \"sub/inner.mod\">%inner;<!ELEMENT one EMPTY>");
  write("one/sub/inner.mod", "<!ELEMENT inner EMPTY>");
  write("two/m.mod", "<!ELEMENT two EMPTY>");
  // The text of inner comes first, as it is referenced ahead of the element in m.mod. Both line
  // ends are those of the main files.
  EXPECT_EQ(resolveFiles({one, two}), "<!ELEMENT inner EMPTY><!ELEMENT one EMPTY>\n<!ELEMENT two EMPTY>\n");
  EXPECT_EQ(run.rs.errSw, 0) << out();
  EXPECT_NE(out().find("Public entity found - name inner value=-//P//Inner sub/inner.mod\n"), std::string::npos);
  // Rows for m, inner and n. The first owns its value, the text read from one/m.mod.
  ASSERT_EQ(run.entities.rows.size(), 3u);
  EXPECT_EQ(run.entities.rows[0].flags & dtd::kOwnsValue, dtd::kOwnsValue);
}

TEST_F(PublicEntitiesTest, ModuleThatIncludesItselfIsACycle) {
  useCatalogs("");
  // Another spelling of its own path each time: still the same file.
  const std::string main = write("d/main.dtd", "<!ENTITY % self PUBLIC \"-//P//Self\" \"self.mod\">%self;");
  // When self is expanded, this file declares again with a path that leads back to it. A
  // comparison of the identifiers would miss that; the file itself has to be recognised. The
  // element s appears once in the result, so again added nothing.
  write("d/self.mod", "<!ENTITY % again PUBLIC \"-//P//Self\" \"../d/self.mod\">%again;<!ELEMENT s EMPTY>");
  EXPECT_EQ(resolveFiles({main}), "<!ELEMENT s EMPTY>");
  const std::string text = out();
  EXPECT_NE(text.find("***** Error - entity again refers to itself - not expanded\n"), std::string::npos) << text;
  EXPECT_EQ(run.rs.errSw, 1);
}

TEST_F(PublicEntitiesTest, EmptyFolderFifoAndNdata) {
  useCatalogs("");
  write("d/empty.mod", "");
  fs::create_directories(dir_ / "d" / "folder.mod");
  // Opening a FIFO for reading waits for a writer, and there is none here. The lookup therefore
  // has to reject it by its type before opening it, or the test would hang.
  ASSERT_EQ(mkfifo((dir_ / "d" / "fifo.mod").c_str(), 0600), 0);
  const std::string main = write("d/main.dtd",
                                 "<!ENTITY % e PUBLIC \"-//P//E\" \"empty.mod\">"
                                 "<!ENTITY % f PUBLIC \"-//P//F\" \"folder.mod\">"
                                 "<!ENTITY % q PUBLIC \"-//P//Q\" \"fifo.mod\">"
                                 "<!ENTITY % n PUBLIC \"-//P//N\" \"pic.gif\" NDATA gif>"
                                 "%e;<!ELEMENT r EMPTY>%f;%q;");
  // The empty module expands to nothing. The folder and the FIFO count as not found, and their
  // references are dropped with a message each.
  EXPECT_EQ(resolveFiles({main}), "<!ELEMENT r EMPTY>");
  const std::string text = out();
  EXPECT_NE(text.find("File referenced by system entity is zero length " + (dir_ / "d" / "empty.mod").string() + "\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("***** Error - ENTITY not found for entity name f\n"), std::string::npos);
  EXPECT_NE(text.find("***** Error - ENTITY not found for entity name q\n"), std::string::npos);
  EXPECT_NE(text.find("Skipped non-parsed system entity pic.gif\n"), std::string::npos);
}

TEST_F(PublicEntitiesTest, SwitchOffLeavesThemUnread) {
  // Undoes the setting from SetUp. The module exists and could be found, so the switch alone is
  // what keeps it from being read.
  run.rs.parms.readPublic = false;
  useCatalogs("");
  write("d/m.mod", "<!ELEMENT m EMPTY>");
  const std::string main = write("d/main.dtd", "<!ENTITY % m PUBLIC \"-//P//M\" \"m.mod\">%m;");
  EXPECT_EQ(resolveFiles({main}), "");
  // The declaration is still reported with both identifiers, and the reference then fails as for
  // an unknown entity.
  EXPECT_NE(out().find("Public entity found - name m value=-//P//M m.mod\n***** Error - ENTITY not found for entity "
                       "name m\n"),
            std::string::npos)
      << out();
}

}  // namespace
