// The parameters file in its dtdload form: keys end at a blank, only double
// quotes are removed, the DTD switches and limits, two sections only.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "dtd_fixture.h"
#include "params_file.h"

namespace {

// Writes a parameters file to a temporary path, reads it into the run and checks the values, the
// file list and the messages. Keys are accepted in either case and with blanks around them, and a
// key after the second section line still takes effect. Problems such as an unknown key or a limit
// that is too low are printed but leave errSw at 0.
class ParamsFormTest : public DtdRunTest {};

TEST_F(ParamsFormTest, KeysQuotesSwitchesAndSections) {
  // mkstemp replaces the six X in place, so this has to be a writable array.
  char path[] = "/tmp/dtdload-parms-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string dtdFile = MR_TEST_DATA "/dtdload/entities/module.ent";
  std::ofstream(path) << "  kel_db = REPO   \n"
                         "MESSAGESET='Set A'\n"
                         "ROOTELEMENT=\"root\"\n"
                         "SHOWDTDNAMES=Y\nIGNOREFIXATTRS=y\nCHANGEBADNAMES=N\nIGNOREBADNAMES=yes\nINSERTATTRS=Y\n"
                         "USEPREFIXES=Y\n"
                         "MAX_ENTITIES=10\n"
                         "[FILELIST]\n"
                      << "  " << dtdFile << "   \n"
                      << "[NAMESPACEPREFIX]\n"
                         "REPORTONLY=Y\n";
  EXPECT_EQ(common::readParametersFile(run.rs, path), 0);
  // Removed before the checks, as the assertion below can leave the test early.
  std::remove(path);
  const auto& p = run.rs.parms;
  EXPECT_EQ(p.kelDb, "REPO");
  // Single quotes are part of the value; the double quotes of ROOTELEMENT are not.
  EXPECT_EQ(p.messageSet, "'Set A'");
  EXPECT_EQ(p.rootElement, "root");
  EXPECT_TRUE(p.showDtdNames);
  EXPECT_TRUE(p.ignoreFixAttrs);
  EXPECT_FALSE(p.changeBadNames);
  EXPECT_TRUE(p.ignoreBadNames);
  EXPECT_TRUE(p.insertAttrs);
  // Any other "[" line returns to the header section.
  EXPECT_TRUE(p.reportOnly);
  ASSERT_EQ(run.rs.files.size(), 1u);
  EXPECT_EQ(run.rs.files[0].path, dtdFile);
  EXPECT_GT(run.rs.files[0].size, 0);
  const std::string text = out();
  EXPECT_NE(text.find("***** unrecognized parameter USEPREFIXES, value Y\n"), std::string::npos) << text;
  // The value 10 itself is refused, and 512 takes its place.
  EXPECT_NE(text.find("***** value for max entities is below minimum allowed 10 *****\n reset to 512\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(run.rs.errSw, 0) << text;
}

}  // namespace
