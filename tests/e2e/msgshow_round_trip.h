// The msgshow round trip for end-to-end tests: a message imported into DEMO,
// written back out by msgshow, imported again into a second set RT, and
// every row of the two sets compared by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {

// A file that cannot be opened reads as an empty string and raises no failure, so callers see
// empty text. Binary mode keeps line ends as they are stored.
inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
inline std::string dataFile(const std::string& area, const std::string& name) {
  return std::string(MR_TEST_DATA) + "/" + area + "/" + name;
}

// Status of a python3 check of `path` in the repository's folder.
inline int pythonCheck(const Repository& r, const std::string& code, const std::string& path) {
  const std::string script = r.writeFile("check.py", "import sys\n" + code + "\n");
  // Standard output and errors both land in check.out, which each call overwrites;
  // writeAndValidate prints it when the check fails.
  const std::string cmd = std::string(MR_E2E_PYTHON) + " " + script + " '" + r.dir() + "/" + path + "' >" +
                          r.dir() + "/check.out 2>&1";
  // Zero only when the script ran to its end: an exception from the validator makes python3 exit
  // with another status.
  return std::system(cmd.c_str());
}
inline constexpr const char* kValidateXsd = "import xmlschema\nxmlschema.XMLSchema(sys.argv[1])";
inline constexpr const char* kLoadDtd = "from lxml import etree\netree.DTD(sys.argv[1])";
inline constexpr const char* kParseJson = "import json\njson.load(open(sys.argv[1], encoding='utf-8'))";

// A test imports into DEMO first, with importInto or importDemo, then calls roundTrip, which
// exports, creates RT, imports there and compares setRows of both sets. The helpers share one
// repository folder, so the exported file and the parameters files stay there for the test to
// read.
class MsgshowRoundTripTest : public E2eTest {
 protected:
  std::string p() { return repo().prefix(); }

  // The order on the command line is switches, set, message, then the repository's own arguments.
  // front is a copy, so the caller's list stays as it was.
  std::vector<std::string> args(std::vector<std::string> front, const std::string& set, const std::string& message) {
    front.push_back(set);
    front.push_back(message);
    for (const std::string& a : repo().toolArgs()) front.push_back(a);
    return front;
  }
  RunResult show(const std::vector<std::string>& switches, const std::string& message,
                 const std::string& set = Repository::kMessageSet) {
    return run("msgshow", args(switches, set, message));
  }
  // Writes `format` into dir()/file and checks it with the validator.
  void writeAndValidate(const std::string& message, const std::string& format, const std::string& file,
                        const std::string& set = Repository::kMessageSet) {
    RunResult r = show({"-f", format, "-o", file}, message, set);
    ASSERT_EQ(r.status, 0) << r.err;
    // Any format other than xsd and dtd is checked as JSON.
    const char* code = format == "xsd" ? kValidateXsd : format == "dtd" ? kLoadDtd : kParseJson;
    EXPECT_EQ(pythonCheck(repo(), code, file), 0) << format << ": " << readText(repo().dir() + "/check.out");
  }

  // Params for a set other than DEMO.
  std::string paramsFor(const std::string& set, const std::string& body) {
    std::string s = repo().connectionSettings();
    // 15 is the length of "MESSAGESET=DEMO", so for RT the line becomes "MESSAGESET=RT". The text
    // must be present: otherwise find gives npos and replace throws.
    s.replace(s.find("MESSAGESET=DEMO"), 15, "MESSAGESET=" + set);
    return s + body;
  }
  void createSet(const std::string& set) {
    std::vector<std::string> a{set};
    for (const std::string& x : repo().toolArgs()) a.push_back(x);
    RunResult r = run("setcreate", a);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  int keyOf(const std::string& set) {
    Rows r = query("SELECT PROJECT_KEY FROM " + p() + "PROJECT WHERE NAME = '" + set + "'");
    // An unknown set gives -1, which setRows then uses as the project number in its queries.
    return r.empty() ? -1 : std::stoi(r[0][0]);
  }

  // Every row of a set that an import writes, by name: identifiers, the
  // identifier digits of the language names, timestamps and UUIDs aside.
  Rows setRows(const std::string& set) {
    const std::string k = std::to_string(keyOf(set));
    // Opens the join condition of the queries below, so their main table must have the alias X.
    const std::string on = " ON X.PROJECT = " + k + " AND ";
    Rows all;
    auto add = [&all](const std::string& table, Rows rows) {
      for (Row& r : rows) {
        // The table name goes first and shifts the columns by one: in a TYPE_MEMBER row,
        // MANDATORY_IND is r[4] and REPEAT_ITEM_IND is r[5].
        r.insert(r.begin(), table);
        all.push_back(r);
      }
    };
    // Outer joins keep an element whose type or length has no row in the set, with NULL for the
    // name. The comparison with 50105 still tells that type identifier from others without a row.
    add("M_ELEMENT", query("SELECT RTRIM(E.NAME), RTRIM(T.NAME), E.TYPE_ID = 50105, RTRIM(L.NAME) FROM " + p() +
                           "M_ELEMENT E LEFT JOIN " + p() + "M_TYPE T ON T.PROJECT = E.PROJECT AND T.ID_VALUE = "
                           "E.TYPE_ID LEFT JOIN " + p() + "M_LENGTH L ON L.PROJECT = E.PROJECT AND L.ID_VALUE = "
                           "E.MAX_LENGTH_ID WHERE E.PROJECT = " + k));
    add("M_TYPE", query("SELECT RTRIM(NAME), RTRIM(IDENTIFIER) FROM " + p() + "M_TYPE WHERE PROJECT = " + k));
    add("M_LENGTH", query("SELECT RTRIM(NAME), MAX_LENGTH FROM " + p() + "M_LENGTH WHERE PROJECT = " + k));
    add("M_MESSAGE", query("SELECT RTRIM(M.NAME), RTRIM(T.NAME) FROM " + p() + "M_MESSAGE M JOIN " + p() +
                           "M_TYPE T ON T.PROJECT = M.PROJECT AND T.ID_VALUE = M.TYPE_ID WHERE M.PROJECT = " + k));
    // SEQUENCE_NUM is part of the row, so members in another order count as a difference.
    add("TYPE_MEMBER", query("SELECT RTRIM(T.NAME), RTRIM(E.NAME), X.SEQUENCE_NUM, X.MANDATORY_IND, "
                             "X.REPEAT_ITEM_IND, RTRIM(X.CONTEXT_TAG_HINT) FROM " + p() + "TYPE_MEMBER X JOIN " +
                             p() + "M_TYPE T" + on + "T.PROJECT = X.PROJECT AND T.ID_VALUE = X.TYPE_ID JOIN " + p() +
                             "M_ELEMENT E ON E.PROJECT = X.PROJECT AND E.ID_VALUE = X.CHILD_ID"));
    add("M_MEMBER_ATTRIBUTE",
        query("SELECT RTRIM(T.NAME), RTRIM(E.NAME), RTRIM(X.ATTR_NAME), RTRIM(X.ATTR_VALUE), X.ATTR_FLAGS FROM " +
              p() + "M_MEMBER_ATTRIBUTE X JOIN " + p() + "M_TYPE T" + on +
              "T.PROJECT = X.PROJECT AND T.ID_VALUE = X.PARENT_ID JOIN " + p() +
              "M_ELEMENT E ON E.PROJECT = X.PROJECT AND E.ID_VALUE = X.CHILD_ID"));
    // COMPONENT_ID is resolved by class: 103 against M_ELEMENT here, 102 against M_MESSAGE below.
    // Rows of other classes are not compared.
    Rows attrs = query("SELECT RTRIM(E.NAME), RTRIM(X.ATTR_NAME), RTRIM(X.ATTR_GROUP), RTRIM(X.ATTR_VALUE) FROM " +
                       p() + "M_ATTRIBUTE X JOIN " + p() + "M_ELEMENT E" + on +
                       "E.PROJECT = X.PROJECT AND E.ID_VALUE = X.COMPONENT_ID AND X.COMPONENT_CLASS = 103");
    Rows messageAttrs = query("SELECT RTRIM(M.NAME), RTRIM(X.ATTR_NAME), RTRIM(X.ATTR_GROUP), RTRIM(X.ATTR_VALUE) "
                              "FROM " + p() + "M_ATTRIBUTE X JOIN " + p() + "M_MESSAGE M" + on +
                              "M.PROJECT = X.PROJECT AND M.ID_VALUE = X.COMPONENT_ID AND X.COMPONENT_CLASS = 102");
    attrs.insert(attrs.end(), messageAttrs.begin(), messageAttrs.end());
    for (Row& r : attrs) {
      // The table name is not in front yet, so r[1] is the attribute name and r[3] its value.
      // UUIDs differ between imports and become one marker; a malformed one keeps its text and
      // stays visible in the comparison.
      if (r[1] == "uuid") r[3] = matches(r[3], kUuidPattern) ? "<UUID>" : "bad uuid " + r[3];
      // Language names end in the element's identifier.
      if (r[1] == "COBOL Language Name" || r[1] == "C Language Name") {
        while (!r[3].empty() && r[3].back() >= '0' && r[3].back() <= '9') r[3].pop_back();
      }
    }
    add("M_ATTRIBUTE", attrs);
    // The queries give no order, so sorting makes two sets comparable. Duplicates stay and must
    // match in number.
    std::sort(all.begin(), all.end());
    return all;
  }

  // Imports `file` of dir() by `importer` into set `set` with `settings`.
  RunResult importInto(const std::string& importer, const std::string& set, const std::string& settings,
                       const std::string& file) {
    // The file list follows the settings directly, so they must end with a line break.
    repo().writeFile(set + ".params", paramsFor(set, settings + "[FILELIST]\n" + file + "\n"));
    return run(importer, {set + ".params"});
  }

  // Writes the message in `format` to dir()/back.FORMAT and imports that
  // into a new set RT with the same settings (or `backSettings`).
  void writeAndImportBack(const std::string& importer, const std::string& format, const std::string& message,
                          const std::string& settings, const std::string& backSettings = "") {
    RunResult w = show({"-f", format, "-o", "back." + format}, message);
    ASSERT_EQ(w.status, 0) << w.err;
    createSet("RT");
    RunResult r = importInto(importer, "RT", backSettings.empty() ? settings : backSettings, "back." + format);
    // Shows at most the last 4000 characters; the size test keeps the unsigned subtraction from
    // wrapping on shorter output.
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  }
  // The round trip, and the two sets' rows compared.
  void roundTrip(const std::string& importer, const std::string& format, const std::string& message,
                 const std::string& settings, const std::string& backSettings = "") {
    // A failed ASSERT leaves only the helper it stands in; this stops the comparison as well.
    ASSERT_NO_FATAL_FAILURE(writeAndImportBack(importer, format, message, settings, backSettings));
    const Rows first = setRows(Repository::kMessageSet);
    // Two empty sets would compare equal, so the first must hold more than ten rows.
    ASSERT_GT(first.size(), 10u);
    EXPECT_EQ(setRows("RT"), first);
  }

  std::string demoSettings() {
    std::string body;
    for (const std::string& line : lines(readText(dataFile("demo", "demo.params")))) {
      // paramsFor supplies the message set and importInto the file list, so the demo's own lines
      // for these are dropped. rfind with position 0 matches only at the start of the line.
      if (line.rfind("KEL_DB=", 0) != 0 && line.rfind("MESSAGESET=", 0) != 0 && line != "[FILELIST]" &&
          line != "order.xsd") {
        body += line + "\n";
      }
    }
    return body;
  }
  void importDemo() {
    for (const char* f : {"order.xsd", "order-items.xsd", "common.xsd"}) {
      repo().writeFile(f, readText(dataFile("demo", f)));
    }
    // Only order.xsd is listed for import; the other two schemas just lie beside it in the folder.
    RunResult r = importInto("xsdload", "DEMO", demoSettings(), "order.xsd");
    ASSERT_EQ(r.status, 0) << r.out;
  }
};

}  // namespace e2e
