// The msgshow round trip of messages that xsdload imported with OCCURS=Y
// and LENGTHS=Y: the schema written back carries the member indicators and
// the lengths, so the second import writes the same rows.
#include <gtest/gtest.h>

#include <string>

#include "msgshow_round_trip.h"

namespace e2e {
namespace {

constexpr const char* kBoth = "OCCURS=Y\nLENGTHS=Y\n";

class MsgshowOccursLengthsTest : public MsgshowRoundTripTest {
 protected:
  // What the first import holds, so that the round trip tests something:
  // whether members are mandatory, repeated, and lengths below 254.
  void expectKeptValues(bool mandatoryMembers, bool repeatedMembers, bool shortLengths) {
    bool mandatory = false;
    bool repeated = false;
    bool shortLength = false;
    for (const Row& r : setRows(Repository::kMessageSet)) {
      if (r[0] == "TYPE_MEMBER") {
        mandatory = mandatory || r[4] == "1";
        repeated = repeated || r[5] == "1";
      }
      if (r[0] == "M_LENGTH") shortLength = shortLength || std::stoi(r[2]) < 254;
    }
    EXPECT_EQ(mandatory, mandatoryMembers);
    EXPECT_EQ(repeated, repeatedMembers);
    EXPECT_EQ(shortLength, shortLengths);
  }

  void fixtureRoundTrip(const std::string& area, const std::string& file, const std::string& root,
                        bool repeatedMembers, bool shortLengths) {
    const std::string settings = "ROOTELEMENT=" + root + "\nINSERTATTRS=Y\n" + kBoth;
    RunResult r = importInto("xsdload", "DEMO", settings, dataFile(area, file));
    ASSERT_EQ(r.status, 0) << r.out;
    expectKeptValues(true, repeatedMembers, shortLengths);
    writeAndValidate(root, "xsd", "check.xsd");
    roundTrip("xsdload", "xsd", root, settings);
  }
};

TEST_P(MsgshowOccursLengthsTest, DemoSchema) {
  for (const char* f : {"order.xsd", "order-items.xsd", "common.xsd"}) {
    repo().writeFile(f, readText(dataFile("demo", f)));
  }
  // Before the demo's [NAMESPACEPREFIX] section.
  const std::string settings = kBoth + demoSettings();
  RunResult r = importInto("xsdload", "DEMO", settings, "order.xsd");
  ASSERT_EQ(r.status, 0) << r.out;
  expectKeptValues(true, true, false);
  writeAndValidate("PurchaseOrder", "xsd", "check.xsd");
  roundTrip("xsdload", "xsd", "PurchaseOrder", settings);
}

// The rows keep no choice and no count: the choice of either and or comes
// back as two optional members, upToFive's 5 as unbounded, which import to
// the same rows.
TEST_P(MsgshowOccursLengthsTest, Particles) {
  fixtureRoundTrip("xsdload", "particles.xsd", "particles", true, false);
  const std::string doc = readText(repo().dir() + "/back.xsd");
  EXPECT_NE(doc.find("The rows keep no choices, groups, base types or counted\n"
                     "     occurrences, so each type is written as one sequence."),
            std::string::npos)
      << doc;
  EXPECT_TRUE(hasLine(doc, "      <xs:element ref=\"either\" minOccurs=\"0\"/>")) << doc;
  EXPECT_TRUE(hasLine(doc, "      <xs:element ref=\"or\" minOccurs=\"0\"/>")) << doc;
  EXPECT_TRUE(hasLine(doc, "      <xs:element ref=\"upToFive\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>")) << doc;
  for (const char* folded : {"<xs:choice", "<xs:group", "<xs:all", "<xs:extension"}) {
    EXPECT_EQ(doc.find(folded), std::string::npos) << folded;
  }
}

TEST_P(MsgshowOccursLengthsTest, Facets) { fixtureRoundTrip("xsdload", "facets.xsd", "facets", false, true); }
TEST_P(MsgshowOccursLengthsTest, SharedAnonymousTypesAndAttributes) {
  fixtureRoundTrip("msgshow", "shapes.xsd", "order", true, false);
}

MR_E2E_ALL_BACKENDS(MsgshowOccursLengthsTest);

}  // namespace
}  // namespace e2e
