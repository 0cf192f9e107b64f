// The lines that follow an error to say where it is and what to set: the
// file and line of a scanner error, the folder of a relative path, the
// setting behind a dtdload error, and a message set that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Imports through a fixture of either kind: one engine or every engine.
template <class Fixture>
class ImportingTest : public Fixture {
 protected:
  // Writes the files, a parameters file with `body` and runs `program` on it.
  RunResult import(const char* program, const std::vector<FileSpec>& files, const std::string& body,
                   const std::vector<std::string>& args = {}) {
    for (const FileSpec& f : files) this->repo().writeFile(f.name, f.content);
    this->repo().writeParams("run.parms", body);
    std::vector<std::string> all{"run.parms"};
    all.insert(all.end(), args.begin(), args.end());
    return this->run(program, all);
  }
};

class HintLinesTest : public ImportingTest<E2eTest> {
 protected:
  int messages() {
    const Rows r = query("SELECT COUNT(*) FROM " + repo().prefix() + "M_MESSAGE");
    return r.empty() ? -1 : std::stoi(r[0][0]);
  }
};

// The line after an error: the line that follows `error` in out, or "".
std::string lineAfter(const std::string& out, const std::string& error) {
  const std::vector<std::string> all = lines(out);
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    if (all[i] == error) return all[i + 1];
  }
  return "";
}

TEST_P(HintLinesTest, MissingMessageSetSaysSoAndNamesSetshow) {
  const std::vector<FileSpec> files = {
      {"note.dtd", "<!ELEMENT note (#PCDATA)>\n"},
      {"note.xsd", "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                   "<xsd:element name=\"note\" type=\"xsd:string\"/>\n</xsd:schema>\n"}};
  for (const char* program : {"xsdload", "dtdload"}) {
    SCOPED_TRACE(program);
    const std::string file = program[0] == 'x' ? "note.xsd" : "note.dtd";
    const RunResult r = import(program, files, "MESSAGESET=NOSUCH\nROOTELEMENT=note\n[FILELIST]\n" + file + "\n");
    EXPECT_EQ(r.status, 102) << r.out;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 2u) << r.out;
    EXPECT_EQ(out[out.size() - 2], "Errors accessing KEL database - RC = 0");
    EXPECT_EQ(out.back(), "***** Message set NOSUCH is not in repository " + repo().dsn() +
                              " (not a database fault); setshow lists its message sets");
  }
  // A set that exists gives no such line.
  const RunResult ok = import("dtdload", files, "ROOTELEMENT=note\n[FILELIST]\nnote.dtd\n", {"-r"});
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_EQ(ok.out.find("setshow"), std::string::npos) << ok.out;
}

MR_E2E_ALL_BACKENDS(HintLinesTest);

class HintLinesSqliteTest : public ImportingTest<SqliteTest> {};

TEST_F(HintLinesSqliteTest, ScannerErrorsNameTheFileAndLine) {
  struct Case {
    const char* note;
    const char* program;
    std::vector<FileSpec> files;
    std::string body;
    std::string error;
    std::string where;
  };
  const std::string xsdHead = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";
  const Case cases[] = {
      // A comment over two lines and a folded tab stand before the error.
      {"xsdload main file",
       "xsdload",
       {{"order.xsd", xsdHead + "<!-- one\ntwo -->\n<xsd:element name=\"order\">\n\t<xsd:complexType>\n"
                                "<xsd:sequence>\n</xsd:complexType>\n</xsd:element>\n</xsd:schema>\n"}},
       "ROOTELEMENT=order\n[FILELIST]\norder.xsd\n",
       "*****Error - mismatched begin tag and end tag (complexType,complexType) for sequence",
       "***** in file order.xsd line 7"},
      {"xsdload included file",
       "xsdload",
       {{"main.xsd", xsdHead + "<xsd:include schemaLocation=\"part.xsd\"/>\n</xsd:schema>\n"},
        {"part.xsd", xsdHead + "<xsd:element name=\"a\"/>\n\n<xsd:elemnt name=\"b\"/>\n</xsd:schema>\n"}},
       "ROOTELEMENT=a\n[FILELIST]\nmain.xsd\n",
       "*****Error - Unrecognized XML tag name found in schema - xsd:elemnt name=\"b\"/> </xsd:schema> ",
       "***** in file part.xsd line 4"},
      // The second file of the list, after the first.
      {"dtdload second file",
       "dtdload",
       {{"one.dtd", "<!ELEMENT r (a)>\n<!ELEMENT a (#PCDATA)>\n"},
        {"two.dtd", "\n<!ELEMENT b (#PCDATA)>\n<!ELEMENT c ((a, b)>\n"}},
       "ROOTELEMENT=r\n[FILELIST]\none.dtd\ntwo.dtd\n",
       "***** Error - unbalanced parentheses found in ELEMENT",
       "***** in file two.dtd line 3"},
      // After an entity expanded earlier in the text, which the resolved
      // text holds in place of the reference.
      {"dtdload after an expansion",
       "dtdload",
       {{"main.dtd", "<!ENTITY % model \"(a,\n b)\">\n<!ELEMENT r %model;>\n<!ELEMENT a (#PCDATA)>\n"
                     "<!ATTLIST a"}},
       "ROOTELEMENT=r\n[FILELIST]\nmain.dtd\n",
       "***** Error - Missing > for attribute definition  a",
       "***** in file main.dtd line 5"},
      {"dtdload reference to an undeclared entity",
       "dtdload",
       {{"main.dtd", "<!ELEMENT r (#PCDATA)>\n\n%nowhere;\n"}},
       "ROOTELEMENT=r\n[FILELIST]\nmain.dtd\n",
       "***** Error - ENTITY not found for entity name nowhere",
       "***** in file main.dtd line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const RunResult r = import(c.program, c.files, c.body);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_EQ(lineAfter(r.out, c.error), c.where) << r.out;
  }
}

TEST_F(HintLinesSqliteTest, UnopenedRelativePathNamesTheFolder) {
  const std::string folder = fs::canonical(repo().dir()).string();
  for (const char* program : {"xsdload", "dtdload"}) {
    SCOPED_TRACE(program);
    const RunResult r = import(program, {}, "ROOTELEMENT=r\n[FILELIST]\nsub/missing.txt\n");
    EXPECT_EQ(r.status, 200) << r.out;
    EXPECT_EQ(lineAfter(r.out, "Unable to open input file sub/missing.txt"),
              "***** the relative path sub/missing.txt was looked for in folder " + folder)
        << r.out;
  }
  // An absolute path says all there is to say.
  const std::string absolute = folder + "/missing.txt";
  const RunResult r = import("dtdload", {}, "ROOTELEMENT=r\n[FILELIST]\n" + absolute + "\n");
  EXPECT_EQ(lineAfter(r.out, "Unable to open input file " + absolute), "errors were found in the parameters file")
      << r.out;
}

TEST_F(HintLinesSqliteTest, DtdloadErrorsNameTheSettingThatAvoidsThem) {
  const std::string publicDtd =
      "<!ENTITY % mod PUBLIC \"-//Example//ENTITIES Module//EN\" \"mod.ent\">\n%mod;\n<!ELEMENT r (#PCDATA)>\n";
  const std::vector<FileSpec> files = {{"main.dtd", publicDtd}, {"mod.ent", "<!ELEMENT unused (#PCDATA)>\n"}};
  const std::string body = "ROOTELEMENT=r\n[FILELIST]\nmain.dtd\n";

  RunResult r = import("dtdload", files, body);
  EXPECT_NE(r.status, 0) << r.out;
  const std::vector<std::string> out = lines(r.out);
  const auto at = std::find(out.begin(), out.end(), "***** Error - ENTITY not found for entity name mod");
  ASSERT_NE(at, out.end()) << r.out;
  ASSERT_GE(out.end() - at, 3);
  EXPECT_EQ(at[1], "***** in file main.dtd line 2");
  EXPECT_EQ(at[2], "***** Entity \"mod\" has a PUBLIC identifier and was not read: set READPUBLIC=Y in the "
                   "parameters file to read it");
  r = import("dtdload", files, "READPUBLIC=Y\n" + body, {"-r"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("READPUBLIC"), std::string::npos) << r.out;

  // An attribute named as an element of another kind, written before it;
  // -o stores the attribute apart.
  const std::vector<FileSpec> clash = {{"main.dtd",
                                        "<!ELEMENT r (type, b)>\n<!ELEMENT type (a)>\n<!ELEMENT a (#PCDATA)>\n"
                                        "<!ELEMENT b (#PCDATA)>\n<!ATTLIST b type CDATA #IMPLIED>\n"}};
  r = import("dtdload", clash, body);
  EXPECT_EQ(lineAfter(r.out, "***** Error - Element type already exists in message set and is a different type"),
            "***** \"type\" is the name of an element and of an attribute: with -o (INSERTATTRS=Y) attributes are "
            "stored as \"(XML.attr)type\"")
      << r.out;
  r = import("dtdload", clash, body, {"-o"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("different type"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace e2e
