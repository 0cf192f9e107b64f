// What the parameters file means as the README and the manual pages say it:
// listed files are read from the current folder, a listed file that cannot
// be opened ends the run with 200, each importer strips its own quotes, and
// the message row is MESSAGENAME with "_MSG".
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace e2e {
namespace {

class ParamsFileMeaningTest : public E2eTest {
 protected:
  Rows messages() {
    return query("SELECT RTRIM(NAME) FROM " + repo().prefix() + "M_MESSAGE WHERE PROJECT = 101 ORDER BY NAME");
  }
};

TEST_P(ParamsFileMeaningTest, ListedFilesAreReadFromTheCurrentFolder) {
  // Each file exists only in one place: the run's folder or the parameters
  // file's own folder (sub/).
  repo().writeFile("order.xsd",
                   "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                   "<xsd:element name=\"order\" type=\"xsd:string\"/>\n</xsd:schema>\n");
  repo().writeFile("note.dtd", "<!ELEMENT note (#PCDATA)>\n");
  repo().writeFile("sub/beside.xsd", "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"/>\n");
  repo().writeFile("sub/beside.dtd", "<!ELEMENT beside EMPTY>\n");
  struct Case {
    const char* program;
    const char* body;
    int status;
    const char* line;
  };
  const Case cases[] = {
      {"xsdload", "ROOTELEMENT=order\n[FILELIST]\norder.xsd\n", 0, "Created message order_MSG "},
      {"dtdload", "ROOTELEMENT=note\n[FILELIST]\nnote.dtd\n", 0, "Created message note_MSG "},
      // Beside the parameters file but not in the current folder: not found.
      {"xsdload", "ROOTELEMENT=x\n[FILELIST]\nbeside.xsd\n", 200, "Unable to open input file beside.xsd"},
      {"dtdload", "ROOTELEMENT=beside\n[FILELIST]\nbeside.dtd\n", 200, "Unable to open input file beside.dtd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.body);
    repo().writeParams("sub/run.params", c.body);
    const RunResult r = run(c.program, {"sub/run.params"});
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_TRUE(hasLine(r.out, c.line)) << r.out;
  }
  EXPECT_EQ(messages(), (Rows{{"note_MSG"}, {"order_MSG"}}));
}

TEST_P(ParamsFileMeaningTest, EachImporterStripsItsOwnQuotes) {
  repo().writeFile("order.xsd",
                   "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                   "<xsd:element name=\"order\" type=\"xsd:string\"/>\n</xsd:schema>\n");
  repo().writeFile("note.dtd", "<!ELEMENT note (#PCDATA)>\n");
  struct Case {
    const char* program;
    const char* body;
    int status;
    const char* line;  // "" for none
  };
  const Case cases[] = {
      // xsdload: double or single quotes around any value
      {"xsdload", "ROOTELEMENT=\"order\"\nMESSAGENAME='Single'\n[FILELIST]\norder.xsd\n", 0, ""},
      {"xsdload", "ROOTELEMENT=order\nMESSAGENAME=\"Double\"\n[FILELIST]\norder.xsd\n", 0, ""},
      // dtdload: double quotes only; single quotes stay part of the value
      {"dtdload", "ROOTELEMENT=note\nMESSAGENAME=\"Dtd\"\n[FILELIST]\nnote.dtd\n", 0, ""},
      {"dtdload", "ROOTELEMENT='note'\n[FILELIST]\nnote.dtd\n", -1,
       "***** Error - unable to locate root element ('note') *****"},
      // an unclosed quote is an error of the parameters file
      {"dtdload", "ROOTELEMENT=\"note\n[FILELIST]\nnote.dtd\n", 200, "errors were found in the parameters file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.body);
    repo().writeParams("run.params", c.body);
    const RunResult r = run(c.program, {"run.params"});
    EXPECT_EQ(r.status, c.status) << r.out;
    if (*c.line != '\0') {
      EXPECT_TRUE(hasLine(r.out, c.line)) << r.out;
    }
  }
  EXPECT_EQ(messages(), (Rows{{"Double_MSG"}, {"Dtd_MSG"}, {"Single_MSG"}}));
}

MR_E2E_ALL_BACKENDS(ParamsFileMeaningTest);

}  // namespace
}  // namespace e2e
