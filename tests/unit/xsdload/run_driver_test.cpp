// The run driver's own work: command line, usage, early statuses, the
// synthetic message type and the run timestamp.
#include "run_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "captured_console.h"
#include "xsd_rules.h"

namespace {

using xsd::ExitStatus;

// Drives the command line parser and the whole import run in-process, and checks exit statuses,
// console text and the tag rows of the synthetic message type. Args turns a list of words into
// argc and argv for these calls. The ReadCommandLine tests inspect CommandLine and the switches in
// RunState. The ParamsRun tests write a parameters file to a temporary folder and go through
// runXsdload from start to end. The MessageType tests fill tag rows by hand and call
// buildMessageType directly, so they need no schema file and no scan.
struct Args {
  std::vector<std::string> words;
  std::vector<char*> ptrs;
  explicit Args(std::vector<std::string> w) : words(std::move(w)) {
    // The pointers are taken after the move into words and through a reference, so they lead into
    // the stored strings. They stay valid only while this object lives and words is not resized; a
    // copied Args would still point into the strings of its source.
    for (auto& s : words) ptrs.push_back(s.data());
  }
  int argc() { return static_cast<int>(ptrs.size()); }
  // The array has no closing null pointer, so argc is its only bound.
  char** argv() { return ptrs.data(); }
};

// The return value tells whether usage is wanted. A positional question mark is still stored as
// the path, so the path alone does not show that a run was requested.
TEST(ReadCommandLine, PositionalValuesSwitchesAndUsage) {
  struct Case {
    const char* note;
    std::vector<std::string> args;
    bool usage;
    const char* path;
    const char* user;
    const char* password;
    bool reportOnly, verbose, trace, showSchema;
  };
  // The mixed-case row shows that only the first letter counts: -Verbose contains an r, yet
  // reportOnly stays false. In the account row the fourth positional word, extra, is dropped
  // without turning the result into a usage request.
  const Case cases[] = {
      {"no argument", {"xsdload"}, true, "", "", "", false, false, false, false},
      {"question mark", {"xsdload", "?"}, true, "?", "", "", false, false, false, false},
      {"slash question mark", {"xsdload", "/?"}, true, "/?", "", "", false, false, false, false},
      // -? is a switch, so the path stays empty.
      {"dash question mark", {"xsdload", "-?"}, true, "", "", "", false, false, false, false},
      {"path only", {"xsdload", "run.params"}, false, "run.params", "", "", false, false, false, false},
      {"-r before the path", {"xsdload", "-r", "p"}, false, "p", "", "", true, false, false, false},
      {"-r after the path", {"xsdload", "p", "-r"}, false, "p", "", "", true, false, false, false},
      {"user and password", {"xsdload", "p", "bob", "pw", "extra"}, false, "p", "bob", "pw", false, false,
       false, false},
      {"switch letters are case-blind, rest ignored", {"xsdload", "-Verbose", "-TD", "-d", "p"}, false, "p", "",
       "", false, true, true, true},
      {"unknown switch ignored", {"xsdload", "-x", "p"}, false, "p", "", "", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    console::CapturedConsole out;
    // The switches are stored in the run state, so each case gets a new one; with a shared state,
    // -r from one row would still be set in the next.
    common::RunState rs(out.console(), xsd::importerRules());
    common::CommandLine cl;
    Args a(c.args);
    EXPECT_EQ(common::readCommandLine(rs, a.argc(), a.argv(), cl), c.usage);
    EXPECT_EQ(cl.paramsPath, c.path);
    EXPECT_EQ(cl.user, c.user);
    EXPECT_EQ(cl.password, c.password);
    EXPECT_EQ(rs.parms.reportOnly, c.reportOnly);
    EXPECT_EQ(rs.parms.verbose, c.verbose);
    EXPECT_EQ(rs.parms.trace, c.trace);
    EXPECT_EQ(rs.parms.showSchema, c.showSchema);
  }
}

// Both calls share one run state. The second therefore starts with insertAttrs already true, and
// the false at the end can only come from -i being applied after -o.
TEST(ReadCommandLine, InsertAttrsSwitchesLastOneWins) {
  console::CapturedConsole out;
  common::RunState rs(out.console(), xsd::importerRules());
  common::CommandLine cl;
  Args a({"xsdload", "-o", "p"});
  common::readCommandLine(rs, a.argc(), a.argv(), cl);
  EXPECT_TRUE(rs.parms.insertAttrs);
  Args b({"xsdload", "-o", "-i", "p"});
  common::readCommandLine(rs, b.argc(), b.argv(), cl);
  EXPECT_FALSE(rs.parms.insertAttrs);
}

TEST(ReadCommandLine, LongPositionalValuesAreCutTo511) {
  console::CapturedConsole out;
  common::RunState rs(out.console(), xsd::importerRules());
  common::CommandLine cl;
  // 600 characters are 89 more than are kept, so a path that came through whole would fail the
  // size check.
  Args a({"xsdload", std::string(600, 'p')});
  common::readCommandLine(rs, a.argc(), a.argv(), cl);
  EXPECT_EQ(cl.paramsPath.size(), 511u);
}

// Everything after the banner and the timestamp line.
std::string afterHeader(const std::string& text) {
  std::size_t pos = text.find('\n');
  // The second search starts behind the first line end. For "B\nT\nrest" the positions are 1 and
  // 3, and "rest" is returned. If there is no second line end, find gives npos, npos + 1 wraps to
  // 0 and the whole text comes back, so a comparison fails with the full output on show.
  pos = text.find('\n', pos + 1);
  return text.substr(pos + 1);
}

TEST(RunXsdload, BannerTimestampAndUsage) {
  console::CapturedConsole out;
  xsd::XsdRun run(out.console());
  Args a({"xsdload"});
  EXPECT_EQ(xsd::runXsdload(run, a.argc(), a.argv()), static_cast<int>(ExitStatus::Usage));
  const std::string text = out.text();
  // The first two lines vary from build to build and run to run, so they are matched by pattern.
  // The dot does not match a line end, which keeps the bracketed part on the banner line.
  EXPECT_TRUE(std::regex_search(text, std::regex("^XML schema Import Utility V1.00 for TAVU \\(.+\\)\n"
                                                 "Execution date and time "
                                                 "\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\n")))
      << text;
  // With the variable header cut off, the rest is compared exactly, blank lines included; a
  // changed usage text has to be changed here too.
  EXPECT_EQ(afterHeader(text),
            "\nxsdload V1.01\n"
            "\nCommand usage is:\n\n"
            "  xsdload parameters-file-name {DB_Userid {DB_Password}} {-r} {-v} {-t} {-d}\n\n"
            "The DB Userid and Password are optional.  They can\n"
            "also be specified in the parameters file.  If they are\n"
            "specified on the command line, they will override any values\n"
            "found in the parameters file.  The -r (report only) switch\n"
            "will produce the report but not change the repository database.\n"
            "The -v (verbose), -t (trace) and -d (show schema names) parameters\n"
            "are primarily for debugging purposes.\n"
            "The -o and -i switches turn INSERTATTRS (insert attributes)\n"
            "on and off.\n");
}

// A parameters file in a temporary folder naming one real schema file.
class ParamsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    schema_ = (dir_ / "one.xsd").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a run opens it.
    std::ofstream(schema_) << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"/>\n";
  }

  // The file name is fixed, so a second call within one test replaces the earlier parameters file.
  std::string writeParams(const std::string& body) {
    const std::string path = (dir_ / "run.params").string();
    std::ofstream(path) << body;
    return path;
  }
  // Each call starts with a new XsdRun but prints to the fixture's console. The run state is gone
  // on return, so a test that inspects it afterwards has to build its own XsdRun.
  int run(std::vector<std::string> args) {
    xsd::XsdRun r(out_.console());
    Args a(std::move(args));
    return xsd::runXsdload(r, a.argc(), a.argv());
  }

  testsupport::TempFolder tmp_;
  std::filesystem::path dir_;
  std::string schema_;
  console::CapturedConsole out_;
};

TEST_F(ParamsRun, MissingParametersFileEndsWith201) {
  const std::string path = (dir_ / "absent.params").string();
  EXPECT_EQ(run({"xsdload", path}), 201);
  EXPECT_NE(out_.text().find("Unable to open parameters file " + path + "\n"), std::string::npos);
}

TEST_F(ParamsRun, ErrorsInParametersFileEndWith200) {
  // The opening quote is never closed, which is the error in this file. The file list names an
  // existing schema, so the status 200 does not come from a missing one.
  const std::string p = writeParams("MESSAGESET='Set A\n[FILELIST]\n" + schema_ + "\n");
  EXPECT_EQ(run({"xsdload", p}), 200);
  EXPECT_NE(out_.text().find("errors were found in the parameters file\nutility is ending\n"), std::string::npos);
}

TEST_F(ParamsRun, NoSchemaFileEndsWith101) {
  // The section header is there but no name follows it; this is a status of its own, 101, and not
  // the 200 of a faulty parameters file.
  const std::string p = writeParams("KEL_DB=NONE\n[FILELIST]\n");
  EXPECT_EQ(run({"xsdload", p}), 101);
  EXPECT_NE(out_.text().find("No schema file names found in parameters file\n"), std::string::npos);
}

TEST_F(ParamsRun, OverlongCommandLineAccountEndsWith200WithoutShowingThePassword) {
  const std::string p = writeParams("KEL_DB=NONE\n[FILELIST]\n" + schema_ + "\n");
  // 64 characters are already over the limit for a user name. The value is printed back in full
  // here, unlike the password below.
  const std::string longUser(64, 'u');
  EXPECT_EQ(run({"xsdload", p, longUser, "pw"}), 200);
  EXPECT_NE(out_.text().find("Database user parameter (DB_USER) too long '" + longUser + "'"), std::string::npos);

  // A second console keeps the output of the first run out of the searches below.
  console::CapturedConsole out2;
  const std::string secret = "S3cret" + std::string(60, 'x');
  xsd::XsdRun r(out2.console());
  Args a({"xsdload", p, "bob", secret});
  EXPECT_EQ(xsd::runXsdload(r, a.argc(), a.argv()), 200);
  const std::string text = out2.text();
  EXPECT_NE(text.find("Database password parameter (DB_PW) too long '********'"), std::string::npos) << text;
  // The whole output is searched, not just the error line. Looking for the first six characters
  // also catches a password that was printed in shortened form.
  EXPECT_EQ(text.find("S3cret"), std::string::npos);
}

TEST_F(ParamsRun, FileSettingsOverrideSwitchesAndTheCommandLineOverridesTheAccount) {
  // The test relies on the machine having no data source of this name. The user in the file
  // differs from the one on the command line, so the connect message shows which of them won.
  const std::string p =
      writeParams("KEL_DB=NOSUCHDSN\nDB_USER=fileuser\nTRACE=N\n[FILELIST]\n" + schema_ + "\n");
  // The run is built here and not through the helper because its trace switch is read after the
  // run has ended.
  xsd::XsdRun r(out_.console());
  Args a({"xsdload", "-t", p, "cliuser"});
  // The unknown data source ends the run with the connect call's code.
  EXPECT_EQ(xsd::runXsdload(r, a.argc(), a.argv()), -1);
  EXPECT_FALSE(r.rs.parms.trace) << "TRACE=N in the file turns -t off";
  const std::string text = out_.text();
  // No password was given in either place, and the message shows the same eight asterisks, so it
  // does not reveal whether one was set.
  EXPECT_NE(text.find("Connecting to database NOSUCHDSN using cliuser pw ********\n"), std::string::npos) << text;
}

// The scanned shape the synthetic type is built over: row 1 the schema tag,
// row 2 the root element with one child, row 3.
class MessageType : public ::testing::Test {
 protected:
  MessageType() : run_(out_.console()) {
    run_.rs.parms.rootElement = "order";
    auto& t = run_.xml.tags;
    run_.xml.appendTag();
    t[1].elemType = xsd::TagKind::Schema;
    // Row 2 is linked before it exists. This holds because appendTag hands out consecutive numbers
    // and the next call makes the root element.
    t[1].firstChild = t[1].lastChild = 2;
    root_ = run_.xml.appendTag();
    // The reference to the row is used up before the next appendTag, which may move the rows when
    // the table grows.
    fillRoot(t[root_]);
    const int child = run_.xml.appendTag();
    t[child].parent = root_;
    t[child].elemType = xsd::TagKind::ComplexType;
    t[root_].firstChild = t[root_].lastChild = child;
  }
  void fillRoot(xsd::XmlTag& r) {
    r.elemType = xsd::TagKind::Element;
    r.parent = 1;
    r.name = run_.rs.names.insert("order");
    r.typeName = run_.rs.names.insert("OrderType");
    // The numbers 7, 8, 9, 3 and 4 all differ, so a value copied into the wrong field shows up in
    // the comparison with the root.
    r.ref = 7;
    r.nameSpace = 8;
    r.baseName = 9;
    r.datatype = 3;
    r.baseDatatype = 4;
    r.flags = 0x05;
    // Neither 0 nor -1 equals the 1 expected on the synthetic element, so occurrences copied from
    // the root would be noticed.
    r.minOccurs = 0;
    r.maxOccurs = -1;
  }
  std::string name(int offset) { return run_.rs.names.at(offset); }

  // Must stay above run_: members are constructed in this order, and run_ is built from this
  // console.
  console::CapturedConsole out_;
  xsd::XsdRun run_;
  int root_ = 0;
};

TEST_F(MessageType, WithoutNamespaceAttributesTheTypeHoldsOnlyTheSequence) {
  const int c = xsd::buildMessageType(run_, root_);
  const auto& t = run_.xml.tags;
  ASSERT_EQ(c, 4);
  // Three rows are added to the three of the fixture: 4 the type, 5 its sequence, 6 the element
  // within it.
  ASSERT_EQ(run_.xml.tagCount(), 6);
  const int s = 5, e = 6;
  EXPECT_EQ(name(t[c].tagName), "xsd:complexType");
  EXPECT_EQ(t[c].tagPrefix, 0);
  EXPECT_EQ(t[c].elemType, xsd::TagKind::ComplexType);
  EXPECT_EQ(t[c].parent, 1);
  EXPECT_EQ(name(t[c].name), "order_MSG");
  EXPECT_EQ(t[c].firstChild, s);
  EXPECT_EQ(t[c].lastChild, s);
  EXPECT_EQ(t[1].lastChild, 2) << "the schema tag does not adopt the message type";

  EXPECT_EQ(name(t[s].tagName), "xsd:sequence");
  EXPECT_EQ(t[s].elemType, xsd::TagKind::Sequence);
  EXPECT_EQ(t[s].parent, c);
  EXPECT_EQ(t[s].firstChild, e);
  EXPECT_EQ(t[s].lastChild, e);
  EXPECT_EQ(t[s].nextSibling, 0);

  const xsd::XmlTag& r = t[root_];
  EXPECT_EQ(name(t[e].tagName), "xsd:element");
  EXPECT_EQ(t[e].elemType, xsd::TagKind::Element);
  EXPECT_EQ(t[e].parent, s);
  EXPECT_EQ(t[e].minOccurs, 1);
  EXPECT_EQ(t[e].maxOccurs, 1);
  // The new element shares the root's child, row 3, instead of copying it. Going down from either
  // element reaches row 3, but going up from row 3 leads to the root only.
  EXPECT_EQ(t[e].firstChild, r.firstChild);
  EXPECT_EQ(t[e].lastChild, r.lastChild);
  EXPECT_EQ(t[e].name, r.name);
  EXPECT_EQ(t[e].ref, r.ref);
  EXPECT_EQ(t[e].nameSpace, r.nameSpace);
  EXPECT_EQ(t[e].typeName, r.typeName);
  EXPECT_EQ(t[e].baseName, r.baseName);
  EXPECT_EQ(t[e].datatype, r.datatype);
  EXPECT_EQ(t[e].baseDatatype, r.baseDatatype);
  EXPECT_EQ(t[e].flags, r.flags);
  EXPECT_EQ(t[r.firstChild].parent, root_) << "the root's children keep their parent";
}

TEST_F(MessageType, NamespaceAttributesFollowTheSequenceInFileOrder) {
  run_.rs.parms.insertXmlns = true;
  auto& names = run_.rs.names;
  // Each pair holds the namespace first and the prefix second; swapped, the names and values
  // expected below would change places.
  run_.rs.namespacePrefixes.push_back({names.insert("urn:a"), names.insert("a")});
  run_.rs.namespacePrefixes.push_back({names.insert("urn:b"), names.insert("b")});
  const int c = xsd::buildMessageType(run_, root_);
  const auto& t = run_.xml.tags;
  EXPECT_EQ(t[c].lastChild, c + 1) << "the attributes are reached through the sequence's siblings";

  struct Expected {
    const char* name;
    const char* value;
  };
  const Expected chain[] = {{"xmlns", ""}, {"xmlns:a", "urn:a"}, {"xmlns:b", "urn:b"}};
  // The walk starts at the sequence, so the first attribute must name the sequence as its previous
  // sibling.
  int prev = c + 1;
  int at = t[prev].nextSibling;
  for (const Expected& x : chain) {
    SCOPED_TRACE(x.name);
    // Stops the test at a chain that is too short, before row 0 would be read as an attribute.
    ASSERT_NE(at, 0);
    EXPECT_EQ(name(t[at].tagName), "xsd:attribute");
    EXPECT_EQ(t[at].elemType, xsd::TagKind::Attribute);
    EXPECT_EQ(t[at].datatype, 1);
    EXPECT_EQ(name(t[at].name), x.name);
    EXPECT_EQ(name(t[at].value), x.value);
    EXPECT_EQ(t[at].parent, c);
    EXPECT_EQ(t[at].prevSibling, prev);
    EXPECT_EQ(t[at].minOccurs, 1);
    EXPECT_EQ(t[at].maxOccurs, 1);
    prev = at;
    at = t[at].nextSibling;
  }
  // After the three expected attributes the chain must end, so an extra one fails here.
  EXPECT_EQ(at, 0);
}

}  // namespace
