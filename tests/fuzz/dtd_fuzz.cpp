// Fuzz target: DTD entity resolution, conditional sections, declaration
// parsing and the content models read from them. The input is the DTD,
// optionally followed by up to three more files after "\n====\n" lines;
// they are written as "1", "2" and "3" for SYSTEM and PUBLIC entities to
// name. An opening "#!" line sets switches: T trace, S table reports, C
// change bad names, I ignore bad names, F ignore fixed attributes, P read
// PUBLIC entities (READPUBLIC), K file "3" is the XML catalog (else none).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "content_items.h"
#include "declarations.h"
#include "dtd_run.h"
#include "entities.h"
#include "fuzz_support.h"
#include "public_entity_file.h"
#include "source_loader.h"
#include "xml_catalog.h"

namespace {

constexpr std::size_t kMaxFiles = 4;
const char* const kFileNames[kMaxFiles] = {"main.dtd", "1", "2", "3"};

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
  if (parts[0].empty()) return 0;  // an empty DTD file is not listed

  fuzz::NullStream out;
  console::Console con(out.get(), false);
  dtd::DtdRun run(con);
  common::RunState& rs = run.rs;
  auto on = [&switches](char c) { return switches.find(c) != std::string::npos; };
  rs.parms.trace = on('T');
  rs.parms.showDtdNames = on('S');
  rs.parms.changeBadNames = on('C');
  rs.parms.ignoreBadNames = on('I');
  rs.parms.ignoreFixAttrs = on('F');
  rs.parms.readPublic = on('P');
  // Never the machine's catalog: what is read depends on the input alone.
  run.catalog = std::make_unique<dtd::XmlCatalog>(con, on('K') ? kFileNames[3] : "");
  // Far below the run's limits, so that expansion bombs are refused quickly
  // and the fuzzer keeps its pace; the refusal path is the same.
  run.entities.maxResolvedLength = 1u << 20;
  run.entities.maxExpansions = 100'000;

  common::FileListNode main;
  main.path = kFileNames[0];
  main.size = static_cast<int>(parts[0].size());
  rs.files.push_back(std::move(main));

  char* loaded = nullptr;
  std::vector<std::size_t> starts;
  if (common::loadDtdFiles(rs, run.text, &loaded, &starts) != common::LoadStatus::Ok || loaded == nullptr ||
      rs.errSw) {
    return 0;
  }
  dtd::recordDeclaringFiles(run, starts);
  const std::size_t length = std::strlen(run.text.data());
  dtd::resolveEntities(run, run.text, 4 * length + 131072);
  dtd::processConditionalSections(run, run.text.data());
  if (run.text.data() != nullptr) dtd::scanDeclarations(run, run.text.data());
  if (rs.parms.showDtdNames) dtd::reportDtdTables(run);
  for (const dtd::DtdElement& e : run.tables.elements) {
    if (e.contentModel != nullptr) dtd::listContentItems(e.contentModel, e.groupMark);
  }
  if (rs.parms.trace) dtd::reportEntityTable(run);
  return 0;
}
