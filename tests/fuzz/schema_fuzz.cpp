// Fuzz target: schema loading, preprocessing, scanning and includes. The
// input is the main schema, optionally followed by up to three more files
// after "\n====\n" lines; they are written as "1", "2" and "3" and can be
// named by schemaLocation, directly or as "m1" to "m3" through the
// [FILELOCATION] map. An opening "#!" line sets switches: T trace,
// S schema reports, P prefixes, W walk the message model from the first
// element named in the main schema.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "content_walk.h"
#include "fuzz_support.h"
#include "includes.h"
#include "model_reports.h"
#include "resolution.h"
#include "run_driver.h"
#include "source_loader.h"
#include "tag_reports.h"
#include "xml_scanner.h"
#include "xsd_run.h"

namespace {

constexpr std::size_t kMaxFiles = 4;
const char* const kFileNames[kMaxFiles] = {"main.xsd", "1", "2", "3"};

// The name of the first element tag with a name, as the root to walk from.
std::string firstElementName(const xsd::XsdRun& run) {
  for (const xsd::XmlTag& t : run.xml.tags) {
    if (t.elemType == xsd::TagKind::Element && t.name != 0) return run.rs.names.at(t.name);
  }
  return {};
}

void walkModel(xsd::XsdRun& run) {
  const std::string root = firstElementName(run);
  if (root.empty()) return;
  const int rootId = xsd::findRoot(run, root.c_str());
  if (rootId <= 0 || run.rs.errSw) return;
  const int messageType = xsd::buildMessageType(run, rootId);
  xsd::processComplexType(run, messageType);
  if (run.rs.parms.showSchema) xsd::printModelReports(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::privateFolder();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string switches = fuzz::takeSwitchLine(input);
  const std::vector<std::string_view> parts = fuzz::splitFiles(input, kMaxFiles);
  for (std::size_t i = 0; i < kMaxFiles; ++i) {
    std::remove(kFileNames[i]);
    if (i < parts.size() && !fuzz::writeFile(kFileNames[i], parts[i])) return 0;
  }
  if (parts[0].empty()) return 0;  // an empty main schema is refused before loading

  fuzz::NullStream out;
  console::Console con(out.get(), false);
  xsd::XsdRun run(con);
  common::RunState& rs = run.rs;
  rs.parms.trace = switches.find('T') != std::string::npos;
  rs.parms.showSchema = switches.find('S') != std::string::npos;
  rs.parms.usePrefixes = switches.find('P') != std::string::npos;

  common::FileListNode main;
  main.path = kFileNames[0];
  main.size = static_cast<int>(parts[0].size());
  rs.files.push_back(std::move(main));
  for (const char* m : {"m1", "m2", "m3"}) {
    rs.fileLocations.push_back({common::insertName(rs, m), common::insertName(rs, m + 1), 0});
  }

  char* mainText = nullptr;
  if (common::loadSchemaFiles(rs, &mainText) != common::LoadStatus::Ok || mainText == nullptr || rs.errSw) return 0;
  xsd::parseXMLfile(run, common::skipToTag(mainText), 0);
  if (run.xml.tagCount() < 1 || run.xml.tags[1].elemType != xsd::TagKind::Schema) return 0;
  if (rs.parms.showSchema) xsd::printXmlTagReports(run);
  xsd::processIncludes(run);
  if (rs.parms.showSchema) xsd::printXmlTagReports(run);
  if (rs.errSw == 0 && switches.find('W') != std::string::npos) walkModel(run);
  return 0;
}
