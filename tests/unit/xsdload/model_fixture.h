// Test fixture for the schema model: scans small schema texts into a fresh
// run, walks the message type of a root element and reads the tables back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "content_walk.h"
#include "resolution.h"
#include "xml_scanner.h"
#include "xsd_run.h"
#include "captured_console.h"

namespace modeltest {

inline std::string readFixture(const char* name) {
  std::ifstream in(std::string(MR_TEST_DATA) + "/xsdmodel/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One run with its captured output; usable inside a test for a second run.
struct ModelRun {
  console::CapturedConsole out;
  xsd::XsdRun run{out.console()};

  // Scans one schema file's text; its schema tag becomes a top-level row,
  // as the main schema and every imported schema do.
  void scan(std::string_view text) {
    std::vector<char> buf(text.begin(), text.end());
    buf.resize(buf.size() + 32, '\0');
    xsd::parseXMLfile(run, buf.data(), 0);
    ASSERT_EQ(run.rs.errSw, 0) << out.text();
  }
  void scanFixture(const char* name) {
    const std::string text = readFixture(name);
    ASSERT_FALSE(text.empty()) << name;
    scan(text);
  }
  void addPrefix(const char* nameSpace, const char* prefix) {
    run.rs.namespacePrefixes.push_back({name(nameSpace), name(prefix)});
  }
  // Finds the root, wraps it in a message type as the run does (a complexType
  // "<root>_MSG" whose sequence holds a copy of the root element) and walks
  // it; returns the Types Table row of the message type.
  int walk(const char* root) {
    const int rootId = xsd::findRoot(run, root);
    EXPECT_GT(rootId, 0) << root;
    if (rootId <= 0) return 0;
    auto& tags = run.xml.tags;
    const int c = run.xml.appendTag();
    const int s = run.xml.appendTag();
    const int e = run.xml.appendTag();
    const xsd::XmlTag r = tags[static_cast<std::size_t>(rootId)];
    auto at = [&tags](int i) -> xsd::XmlTag& { return tags[static_cast<std::size_t>(i)]; };
    at(c).elemType = xsd::TagKind::ComplexType;
    at(c).parent = 1;
    at(c).name = name((std::string(root) + "_MSG").c_str());
    at(c).firstChild = at(c).lastChild = s;
    at(s).elemType = xsd::TagKind::Sequence;
    at(s).parent = c;
    at(s).firstChild = at(s).lastChild = e;
    at(e) = r;
    at(e).parent = s;
    at(e).nextSibling = at(e).prevSibling = 0;
    at(c).minOccurs = at(c).maxOccurs = at(s).minOccurs = at(s).maxOccurs = at(e).minOccurs =
        at(e).maxOccurs = 1;
    return xsd::processComplexType(run, c);
  }

  int name(const char* text) { return run.rs.names.insert(text); }
  xsd::XmlTag& tag(int xmlId) { return run.xml.tags[static_cast<std::size_t>(xmlId)]; }
  std::string text(int offset) { return run.rs.names.at(offset); }
  // The first tag (in table order) of a kind with a name.
  int tagNamed(xsd::TagKind kind, const char* tagName) {
    for (int i = 1; i <= run.xml.tagCount(); ++i) {
      const auto& t = run.xml.tags[static_cast<std::size_t>(i)];
      if (t.elemType == kind && text(t.name) == tagName) return i;
    }
    ADD_FAILURE() << "no tag " << tagName;
    return 0;
  }
  int typeNamed(const char* typeName) {
    for (int i = 1; i <= run.model.typeCount(); ++i) {
      if (text(run.model.types[static_cast<std::size_t>(i)].name) == typeName) return i;
    }
    ADD_FAILURE() << "no type " << typeName;
    return 0;
  }
  const xsd::ElementEntry& element(const char* elementName) {
    for (int i = 1; i <= run.model.elementCount(); ++i) {
      if (text(run.model.elements[static_cast<std::size_t>(i)].name) == elementName) {
        return run.model.elements[static_cast<std::size_t>(i)];
      }
    }
    ADD_FAILURE() << "no element " << elementName;
    return run.model.elements[0];
  }
  // Member names of a type's element chain, followed from firstElem.
  std::vector<std::string> elementMembers(int typeId) {
    std::vector<std::string> names;
    const auto& m = run.model;
    for (int e = m.types[static_cast<std::size_t>(typeId)].firstElem; e != 0;
         e = m.typeEntries[static_cast<std::size_t>(e)].next) {
      names.push_back(
          text(m.elements[static_cast<std::size_t>(m.typeEntries[static_cast<std::size_t>(e)].elem)].name));
    }
    return names;
  }
  std::vector<std::string> attributeMembers(int typeId) {
    std::vector<std::string> names;
    const auto& m = run.model;
    for (int e = m.types[static_cast<std::size_t>(typeId)].firstAttr; e != 0;
         e = m.typeEntries[static_cast<std::size_t>(e)].next) {
      names.push_back(
          text(m.attributes[static_cast<std::size_t>(m.typeEntries[static_cast<std::size_t>(e)].attr)].name));
    }
    return names;
  }
  // Lines of the output that begin with "*****".
  std::vector<std::string> messages() {
    std::vector<std::string> lines;
    std::istringstream in(out.text());
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("*****", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

class ModelTest : public ::testing::Test, public ModelRun {};

// A schema text with the usual namespace declarations around `body`.
inline std::string schema(std::string_view body, std::string_view schemaAttrs = "") {
  std::string s = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
  if (!schemaAttrs.empty()) {
    s += ' ';
    s += schemaAttrs;
  }
  s += ">\n";
  s += body;
  s += "\n</xsd:schema>\n";
  return s;
}

}  // namespace modeltest
