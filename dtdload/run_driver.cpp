// The dtdload run driver: the order of the whole run and its exit statuses.
#include "run_driver.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "build.h"
#include "declarations.h"
#include "entities.h"
#include "public_entity_file.h"
#include "source_loader.h"

#ifndef MR_BUILD_DATE
#define MR_BUILD_DATE __DATE__
#endif

namespace dtd {

namespace {

// MESSAGENAME holds at most this many characters.
constexpr std::size_t kInitialEntities = 2049;

int status(ExitStatus s) { return static_cast<int>(s); }

void printTotals(DtdRun& run) {
  auto& con = run.rs.con;
  const DtdTables& t = run.tables;
  con.print("\nTotals\nnumber of elements found in DTD %d\n", t.elementDecls);
  con.print("number of entities found in DTD %d\n", t.entityDecls);
  con.print("number of attributes found in DTD %d\n", t.attlistDecls);
}

// These counts come from the repository context, whereas printTotals shows the declarations
// counted in the DTD, so the two sets can differ.
void printSummary(DtdRun& run) {
  auto& con = run.rs.con;
  const repo::RepositoryCounters& c = run.repo.attempt.counters;
  const char* db = run.rs.parms.kelDb.c_str();
  con.print("%d messages added to KEL database %s\n", c.messages, db);
  con.print("%d elements added to KEL database %s\n", c.elements, db);
  con.print("%d length entries added to KEL database %s\n", c.lengths, db);
  con.print("%d types added to KEL database %s\n", c.types, db);
  con.print("%d type member entries added to KEL database %s\n", c.typeMembers, db);
  con.print("%d member attributes added to KEL database %s\n", c.memberAttributes, db);
  con.print("%d attributes added to KEL database %s\n", c.attributes, db);
  con.print("%d elements reused from existing entries in MessageSet\n", c.elementsReused);
  con.print("%d types reused from existing entries in MessageSet\n", c.typesReused);
}

// The entity table is reported first, while its owned values and the DTD text still exist.
void releaseStorage(DtdRun& run) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) {
    reportEntityTable(run);
    con.print("Freeing entity storage\n");
  }
  run.entities.ownedValues.clear();
  if (trace) con.print("releasing other storage areas\n");
  run.text.release();
  if (trace) con.print("releasing file storage areas\n");
  run.rs.files.clear();
}

// The tables are made at their first capacity; false when that failed.
bool makeTables(DtdRun& run) {
  // reserve sets capacity only, so the tables start empty. A count beyond the container's maximum
  // size throws length_error and a lack of memory bad_alloc; both become false, which DtdSteps
  // reports as TablesNotMade.
  try {
    run.tables.elements.reserve(run.initialRows);
    run.tables.attributes.reserve(run.initialRows);
    run.entities.rows.reserve(kInitialEntities);
  } catch (const std::length_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The import from the context read to the end of the transaction; the
// connection stays open, so a conflict can be retried on it.
common::ImportAttempt importMessage(DtdRun& run) {
  auto& rs = run.rs;
  auto& con = rs.con;
  auto& parms = rs.parms;

  const int infoRc = repo::getKELInfo(run.repo);
  // Either sign of failure ends the attempt. A non-zero infoRc is passed on as the status; 0 with
  // errSw set becomes ContextUnreadable (102), so that the failure does not end as Ok.
  if (infoRc != 0 || rs.errSw != 0) {
    con.print("Errors accessing KEL database - RC = %d\n", infoRc);
    repo::printMissingSetHint(run.repo);
    return {infoRc != 0 ? infoRc : status(ExitStatus::ContextUnreadable)};
  }
  // Checked before any DTD file is read, so a duplicate name costs no load or parse.
  if (repo::checkDupMessageName(run.repo, parms.messageName.c_str()) == 1) {
    con.print("Duplicate message name found in message set\n");
    return {status(ExitStatus::DuplicateMessage)};
  }

  con.print("reading in the DTD files\n");
  char* loaded = nullptr;
  std::vector<std::size_t> fileStarts;
  if (common::loadDtdFiles(rs, run.text, &loaded, &fileStarts) == common::LoadStatus::CannotOpen) {
    return {status(ExitStatus::Usage)};
  }
  // declaringFolder and the error positions search the list filled here, so it must be in place
  // before entities are resolved and declarations scanned.
  recordDeclaringFiles(run, fileStarts);
  if (loaded == nullptr || rs.errSw != 0) {
    con.print("Unable to read DTD files\n");
    return {status(ExitStatus::DtdUnreadable)};
  }

  con.print("processing and resolving entities, INCLUDE/IGNORE\n");
  // Must see the text before resolveEntities changes it: the newline offsets recorded here count
  // in the loaded text, and resolved positions are mapped back to them.
  run.origin.noteLoaded(run.text.data());
  const std::size_t length = std::strlen(run.text.data());
  // The last argument is a figure for the trace: 100,000 loaded bytes give 4 * 100,000 + 131,072 =
  // 531,072.
  resolveEntities(run, run.text, 4 * length + 131072);
  // The buffer is asked for again because resolution may have replaced the text; the pointer in
  // loaded is not used past this point. This pass keeps the text's length, so recorded origins
  // still fit.
  processConditionalSections(run, run.text.data());

  con.print("Parsing the DTD\n");
  if (run.text.data() != nullptr) scanDeclarations(run, run.text.data());
  printTotals(run);
  if (parms.showDtdNames) reportDtdTables(run);

  int result = status(ExitStatus::Ok);
  // The root is looked up before errSw is tested, so a DTD with errors and no such root ends with
  // RootNotFound, not DtdErrors. Index 0 is a valid root; only -1 means not found.
  const int root = findDtdElement(run, parms.rootElement.c_str());
  if (root == -1) {
    con.print("***** Error - unable to locate root element (%s) *****\n", parms.rootElement.c_str());
    result = status(ExitStatus::RootNotFound);
  } else if (rs.errSw != 0) {
    con.print("***** Errors detected during parsing of DTD - run terminated\n");
    con.print("***** No KEL entries were generated\n");
    result = status(ExitStatus::DtdErrors);
  } else {
    con.print("root element (%s) found as element %d\n", parms.rootElement.c_str(), root);
    buildMessage(run, root);
    repo::finishTransaction(run.repo);
    // The status is still Ok here even if the build set errSw; RolledBack is a value of the frame.
    // The second member is true only on this path, where buildMessage has run.
    return {result, true, true};
  }
  return {result, false, true};
}

// dtdload's own work inside the import frame.
class DtdSteps : public common::ImportSteps {
 public:
  // A catalog given by the caller outlives the attempts; one the run made
  // at a PUBLIC entity is made again by the next attempt.
  explicit DtdSteps(DtdRun& run) : run_(run), catalogGiven_(run.catalog != nullptr) {}
  int makeTables() override {
    // The qualifier is needed: inside the class, plain makeTables names this member, which takes
    // no argument.
    if (dtd::makeTables(run_)) return 0;
    run_.rs.con.print("Error allocating storage for attributes or entities table\n");
    return status(ExitStatus::TablesNotMade);
  }
  common::ImportAttempt importMessage() override { return dtd::importMessage(run_); }
  // Clears what the previous attempt left, then reserves again, since the fresh tables have lost
  // their capacity. The origin needs no reset because noteLoaded clears it, and rs.files stays
  // because recordDeclaringFiles pairs the new offsets with it.
  int startOver() override {
    run_.tables = DtdTables();
    run_.entities = EntityTable();
    run_.text.release();
    if (!catalogGiven_) run_.catalog.reset();
    run_.depth = 0;
    run_.levelNames.clear();
    return makeTables();
  }
  void printSummary() override { dtd::printSummary(run_); }
  void releaseStorage() override {
    if (run_.rs.parms.showDtdNames) reportDtdTables(run_);
    dtd::releaseStorage(run_);
  }

 private:
  DtdRun& run_;
  // Fixed at construction, because findPublicEntityFile may set run.catalog later and a given
  // catalog could then not be told from the run's own.
  const bool catalogGiven_;
};

}  // namespace

int runDtdload(DtdRun& run, int argc, const char* const* argv) {
  DtdSteps steps(run);
  return common::runImport(steps, run.rs, run.repo, argc, argv);
}

}  // namespace dtd
