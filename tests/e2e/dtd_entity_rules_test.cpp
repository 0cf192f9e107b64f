// dtdload on parameter entities as modular DTDs write them: relative system
// identifiers found beside the declaring file, a "%" that starts no name,
// and declarations whose identifiers come from references, on every database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

class DtdEntityRulesTest : public E2eTest {
 protected:
  // Writes `files` and run.parms (main.dtd listed), runs dtdload with `args`.
  RunResult import(const std::vector<FileSpec>& files, const std::string& root, const std::string& extra = "",
                   const std::vector<std::string>& args = {}) {
    for (const FileSpec& f : files) repo().writeFile(f.name, f.content);
    repo().writeParams("run.parms", "ROOTELEMENT=" + root + "\n" + extra + "[FILELIST]\nmain.dtd\n");
    std::vector<std::string> all{"run.parms"};
    all.insert(all.end(), args.begin(), args.end());
    return run("dtdload", all);
  }
  Rows members(const std::string& typeName) {
    const std::string p = repo().prefix();
    return query("SELECT RTRIM(E.NAME), M.SEQUENCE_NUM FROM " + p + "TYPE_MEMBER M JOIN " + p +
                 "M_TYPE T ON T.PROJECT = M.PROJECT AND T.ID_VALUE = M.TYPE_ID JOIN " + p +
                 "M_ELEMENT E ON E.PROJECT = M.PROJECT AND E.ID_VALUE = M.CHILD_ID WHERE M.PROJECT = 101 AND "
                 "RTRIM(T.NAME) = '" +
                 typeName + "' ORDER BY M.SEQUENCE_NUM");
  }
  int elementCount() {
    Rows r = query("SELECT COUNT(*) FROM " + repo().prefix() + "M_ELEMENT WHERE PROJECT = 101");
    return r.empty() ? -1 : std::stoi(r[0][0]);
  }
};

// dtd/f.dtd names g.dtd, meaning dtd/g.dtd. An identifier that names a file
// of the working folder still reads that one (h.dtd), and the lines about a
// file name the one read.
TEST_P(DtdEntityRulesTest, RelativeSystemIdentifierIsReadBesideTheDeclaringFile) {
  const std::vector<FileSpec> files = {
      {"main.dtd", "<!ENTITY % f SYSTEM \"dtd/f.dtd\">\n%f;\n<!ELEMENT r (g, h)>\n"},
      {"dtd/f.dtd",
       "<!ENTITY % g SYSTEM \"g.dtd\">\n%g;\n<!ENTITY % h SYSTEM 'h.dtd'>\n%h;\n"
       "<!ENTITY % none SYSTEM \"empty.ent\">\n%none;\n"},
      {"dtd/g.dtd", "<!ENTITY % g.model SYSTEM \"model.ent\">\n<!ELEMENT g %g.model;>\n"},
      {"dtd/model.ent", "(#PCDATA)"},
      {"dtd/empty.ent", ""},
      {"h.dtd", "<!ELEMENT h EMPTY>\n"},
      {"dtd/h.dtd", "<!ELEMENT h (decoy)>\n"},
  };
  RunResult r = import(files, "r", "", {"-t"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "System entity found - file=g.dtd")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "system entity g read from file dtd/g.dtd"));
  EXPECT_TRUE(hasLine(r.out, "system entity g.model read from file dtd/model.ent"));
  EXPECT_TRUE(hasLine(r.out, "File referenced by system entity is zero length dtd/empty.ent"));
  EXPECT_EQ(r.out.find("system entity h read from file"), std::string::npos);
  EXPECT_EQ(members("r_TYPE"), (Rows{{"g", "1"}, {"h", "2"}}));
  EXPECT_EQ(elementCount(), 3);
}

// "&#37;" puts a "%" into the value that is no reference; "%name" without
// its ";" stays an error.
TEST_P(DtdEntityRulesTest, PercentThatStartsNoNameIsACharacter) {
  RunResult r = import({{"main.dtd",
                         "<!ENTITY % audio.attrs \"soundLevel CDATA '100&#37;'\">\n"
                         "<!ELEMENT smil (audio)>\n<!ELEMENT audio EMPTY>\n<!ATTLIST audio %audio.attrs;>\n"}},
                       "smil");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  EXPECT_EQ(members("audio_TYPE"), (Rows{{"soundLevel", "1"}}));

  RunResult unterminated = import(
      {{"main.dtd", "<!ENTITY % m \"(#PCDATA) %more\">\n<!ELEMENT audio %m;>\n"}}, "audio");
  EXPECT_EQ(unterminated.status, 110) << unterminated.out;
  EXPECT_TRUE(hasLine(unterminated.out, "***** Missing termination for entity name %more")) << unterminated.out;
  EXPECT_EQ(elementCount(), 3);  // the first import's
}

// The identifiers of a PUBLIC and of a SYSTEM entity, each given by a
// reference between the declaration's tokens.
TEST_P(DtdEntityRulesTest, DeclarationTakesItsIdentifierFromAReference) {
  const std::vector<FileSpec> files = {
      {"main.dtd",
       "<!ENTITY % parts.fpi \"-//Example//ELEMENTS Parts//EN\">\n"
       "<!ENTITY % parts.sysid \"parts.mod\">\n"
       "<!ENTITY % parts.decl 'PUBLIC \"%parts.fpi;\"\n    \"%parts.sysid;\"'>\n"
       "<!ENTITY % parts %parts.decl; >\n%parts;\n"
       "<!ENTITY % notes.decl 'SYSTEM \"notes.mod\"'>\n<!ENTITY % notes %notes.decl;>\n%notes;\n"
       "<!ELEMENT doc (part, note)>\n"},
      {"parts.mod", "<!ELEMENT part (#PCDATA)>\n"},
      {"notes.mod", "<!ELEMENT note (#PCDATA)>\n"},
  };
  RunResult r = import(files, "doc", "READPUBLIC=Y\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Public entity found - name parts value=-//Example//ELEMENTS Parts//EN parts.mod"))
      << r.out;
  EXPECT_TRUE(hasLine(r.out, "System entity found - file=notes.mod"));
  EXPECT_EQ(members("doc_TYPE"), (Rows{{"part", "1"}, {"note", "2"}}));
}

MR_E2E_ALL_BACKENDS(DtdEntityRulesTest);

}  // namespace
}  // namespace e2e
