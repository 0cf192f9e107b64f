// The xsdload run driver: owns the order of the run and its exit status.
#include "run_driver.h"

#include <algorithm>
#include <cstring>

#include "content_walk.h"
#include "includes.h"
#include "kel_items.h"
#include "model_reports.h"
#include "resolution.h"
#include "source_loader.h"
#include "tag_reports.h"
#include "vocabulary.h"
#include "xml_scanner.h"

namespace xsd {

namespace {

int status(ExitStatus s) { return static_cast<int>(s); }

// Has to run before buildMessageType, which appends rows of its own that would otherwise be
// counted in tagCount.
void printTotals(console::Console& con, const XmlTables& xml) {
  const StartTagCounters& c = xml.counters;
  con.print("total number of XML tags found in Schema files %d\n", xml.tagCount());
  con.print("\nTotals\nelement tags found in schema %d\n", c.element);
  con.print("schema tags %d\n", c.schema);
  con.print("attribute tags found in schema %d\n", c.attribute);
  con.print("attributeGroup tags found in schema %d\n", c.attributeGroup);
  con.print("group tags found in schema %d\n", c.group);
  con.print("complexType tags found in schema %d\n", c.complexType);
  con.print("simpleType tags found in schema %d\n", c.simpleType);
  con.print("complexContent tags found in schema %d\n", c.complexContent);
  con.print("simpleContent tags found in schema %d\n", c.simpleContent);
  con.print("restriction tags found in schema %d\n", c.restriction);
  con.print("extension tags found in schema %d\n\n", c.extension);
}

void printSummary(console::Console& con, const common::RunParameters& p, const repo::RepositoryCounters& n) {
  con.print("items added to tables in repository database %s\n", p.kelDb.c_str());
  con.print("M_MESSAGE        - %d\n", n.messages);
  con.print("M_ELEMENT        - %d\n", n.elements);
  con.print("M_LENGTH         - %d\n", n.lengths);
  con.print("MTYPE            - %d\n", n.types);
  con.print("TYPE_MEMBER      - %d\n", n.typeMembers);
  con.print("MEMBER_ATTRIBUTE - %d\n", n.memberAttributes);
  con.print("M_ATTRIBUTE      - %d\n", n.attributes);
  con.print("\nelements reused from existing entries in MessageSet - %d\n", n.elementsReused);
  con.print("types reused from existing entries in MessageSet    - %d\n", n.typesReused);
}

// Frees what only the walk uses once the model is built: the XML Tags Table
// and the walk's indexes. The rows are written from
// the model and the NameTable alone, and the run's peak memory is then that
// of the model, not of the model and the scan together.
void releaseWalkStorage(XsdRun& run) {
  // Row 0 means "no tag", so the replacement table still has that one row. Assigning a new vector
  // also gives up the old capacity, which clear() would keep. From here on the xmlIds stored in
  // the model no longer lead to a tag.
  run.xml.tags = std::vector<XmlTag>(1);
  SchemaModel& m = run.model;
  m.decls.clear();
  m.typeByName = {};
  m.typeByXmlId = {};
  m.elementByName = {};
  m.walk = WalkState();
}

// Frees the run's tables and file lists; the repository context keeps its
// counters, which the summary has already printed.
void releaseStorage(XsdRun& run) {
  common::RunState& rs = run.rs;
  if (rs.parms.trace) rs.con.print("releasing storage areas\n");
  run.xml = XmlTables();
  run.model = SchemaModel();
  if (rs.parms.trace) rs.con.print("releasing file storage areas\n");
  rs.files.clear();
  // clear() keeps the vector's capacity, so the memory is asked back separately.
  rs.files.shrink_to_fit();
  rs.namespacePrefixes.clear();
  rs.fileLocations.clear();
}

}  // namespace

int buildMessageType(XsdRun& run, int rootId) {
  common::RunState& rs = run.rs;
  console::Console* trace = rs.parms.trace ? &rs.con : nullptr;
  auto name = [&](const std::string& text) { return rs.names.insert(text, trace); };
  auto& tags = run.xml.tags;

  const int c = run.xml.appendTag();
  tags[c].tagName = name("xsd:complexType");
  tags[c].elemType = TagKind::ComplexType;
  tags[c].minOccurs = 1;
  tags[c].maxOccurs = 1;
  tags[c].parent = 1;
  tags[c].name = name(rs.parms.rootElement + rows::kMessageSuffix);

  const int s = run.xml.appendTag();
  tags[s].tagName = name("xsd:sequence");
  tags[s].elemType = TagKind::Sequence;
  tags[s].minOccurs = 1;
  tags[s].maxOccurs = 1;
  tags[s].parent = c;
  tags[c].firstChild = s;
  tags[c].lastChild = s;

  const int e = run.xml.appendTag();
  const XmlTag root = tags[rootId];
  XmlTag& el = tags[e];
  el.tagName = name("xsd:element");
  el.elemType = TagKind::Element;
  el.minOccurs = 1;
  el.maxOccurs = 1;
  el.parent = s;
  el.firstChild = root.firstChild;
  el.lastChild = root.lastChild;
  el.name = root.name;
  el.ref = root.ref;
  el.nameSpace = root.nameSpace;
  el.typeName = root.typeName;
  el.baseName = root.baseName;
  el.datatype = root.datatype;
  el.baseDatatype = root.baseDatatype;
  el.flags = root.flags;
  tags[s].firstChild = e;
  tags[s].lastChild = e;

  // The attributes hang off the sequence's sibling chain: C's last child
  // stays S, and the walk reaches them through S's next siblings.
  int last = s;
  auto appendAttribute = [&](int attrName, int value) {
    const int a = run.xml.appendTag();
    XmlTag& at = tags[a];
    at.tagName = name("xsd:attribute");
    at.elemType = TagKind::Attribute;
    at.datatype = kDatatypeString;
    at.name = attrName;
    at.value = value;
    at.minOccurs = 1;
    at.maxOccurs = 1;
    at.parent = c;
    at.prevSibling = last;
    tags[last].nextSibling = a;
    last = a;
  };
  if (rs.parms.insertXmlns) appendAttribute(name("xmlns"), 0);
  for (const common::NamespacePrefix& np : rs.namespacePrefixes) {
    appendAttribute(name(std::string("xmlns:") + rs.names.at(np.prefix)), np.nameSpace);
  }
  return c;
}

// The import from the context read to the end of the transaction; the
// connection stays open, so a conflict can be retried on it.
common::ImportAttempt importMessage(XsdRun& run) {
  common::RunState& rs = run.rs;
  console::Console& con = rs.con;
  common::RunParameters& parms = rs.parms;
  repo::RepositoryContext& ctx = run.repo;

  const int infoRc = repo::getKELInfo(ctx);
  if (infoRc != 0 || rs.errSw) {
    con.print("Errors accessing KEL database - RC = %d\n", infoRc);
    repo::printMissingSetHint(ctx);
    return {infoRc != 0 ? infoRc : status(ExitStatus::MessageSetUnreadable)};
  }
  if (repo::checkDupMessageName(ctx, parms.messageName.c_str()) == 1) {
    con.print("Duplicate message name found in message set\n");
    return {status(ExitStatus::DuplicateMessage)};
  }

  con.print("reading in the schema files\n");
  char* mainText = nullptr;
  if (common::loadSchemaFiles(rs, &mainText) == common::LoadStatus::CannotOpen) {
    return {status(ExitStatus::Usage)};
  }
  if (mainText == nullptr || rs.errSw) {
    con.print("Unable to read main schema file\n");
    return {status(ExitStatus::MainSchemaUnreadable)};
  }

  con.print("Parsing the main XML schema file\n");
  // At most one tag per "<": reserved at once, the table never holds two
  // copies of itself while it grows (untouched room costs no memory).
  run.xml.tags.reserve(static_cast<std::size_t>(std::count(mainText, mainText + std::strlen(mainText), '<')) + 16);
  // The main text is the last file's (loadSchemaFiles).
  run.xml.scanText = &rs.files.back().text;
  run.xml.scanPath = rs.files.back().path;
  parseXMLfile(run, common::skipToTag(mainText), 0);
  if (run.xml.tagCount() < 1 || run.xml.tags[1].elemType != TagKind::Schema) {
    con.print("Schema element missing from top of first file\n");
    con.print("Program is exiting\n");
    return {status(ExitStatus::NotASchema)};
  }
  if (parms.showSchema) printXmlTagReports(run);
  processIncludes(run);
  if (rs.errSw) {
    if (parms.showSchema) printXmlTagReports(run);
    con.print("Errors found parsing XML schema file\n");
    con.print("Program is exiting\n");
    return {status(ExitStatus::ScanErrors)};
  }
  printTotals(con, run.xml);
  // The tags hold NameTable offsets, never pointers into the texts.
  run.xml.includeTexts.clear();
  run.xml.scanText = nullptr;
  for (common::FileListNode& f : rs.files) f.text.release();

  int result = status(ExitStatus::Completed);
  const int rootId = findRoot(run, parms.rootElement.c_str());
  if (rootId == -1) {
    if (parms.showSchema) printXmlTagReports(run);
    con.print("***** Error - unable to locate root element (%s) *****\n", parms.rootElement.c_str());
    result = status(ExitStatus::RootNotFound);
  } else {
    con.print("root element (%s) found as element %d\n", parms.rootElement.c_str(), rootId);
    const int messageTypeXmlId = buildMessageType(run, rootId);
    if (parms.showSchema) printXmlTagReports(run);
    const int messageType = processComplexType(run, messageTypeXmlId);
    if (parms.showSchema) printModelReports(run);
    if (rs.errSw) {
      con.print("Errors detected processing message\n");
      con.print("Program exiting\n");
      return {status(ExitStatus::ModelErrors)};
    }

    releaseWalkStorage(run);
    createKELitems(run);
    if (parms.showSchema) printModelReports(run);
    if (!rs.errSw && messageType > 0 && messageType <= run.model.typeCount()) {
      buildKELdata(run, run.model.types[messageType].kelId);
    }

    repo::finishTransaction(ctx);
    return {result, true, true};
  }
  return {result, false, true};
}

namespace {

// xsdload's own work inside the import frame.
class XsdSteps : public common::ImportSteps {
 public:
  explicit XsdSteps(XsdRun& run) : run_(run) {}
  common::ImportAttempt importMessage() override { return xsd::importMessage(run_); }
  int startOver() override {
    run_.xml = XmlTables();
    run_.model = SchemaModel();
    return 0;
  }
  void printSummary() override { xsd::printSummary(run_.rs.con, run_.rs.parms, run_.repo.attempt.counters); }
  void releaseStorage() override { xsd::releaseStorage(run_); }

 private:
  XsdRun& run_;
};

}  // namespace

int runXsdload(XsdRun& run, int argc, char** argv) {
  XsdSteps steps(run);
  return common::runImport(steps, run.rs, run.repo, argc, argv);
}

}  // namespace xsd
