// Finding a PUBLIC entity's file: catalogs first, then its system identifier.
#include "public_entity_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "xml_catalog.h"

namespace dtd {

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// The local file an identifier or a catalog answer names, when it exists.
std::string existingLocalFile(const std::string& identifier, const std::string& folder) {
  if (identifier.empty()) return "";
  const LocalIdentifier local = localIdentifier(identifier);
  if (local.kind != IdentifierKind::LocalPath) return "";
  std::string path = local.path;
  if (!folder.empty() && !path.empty() && path[0] != '/') path = (std::filesystem::path(folder) / path).string();
  return exists(path) ? path : "";
}

}  // namespace

void recordDeclaringFiles(DtdRun& run, const std::vector<std::size_t>& starts) {
  std::vector<MainTextFile>& files = run.entities.mainFiles;
  files.clear();
  for (std::size_t i = 0; i < starts.size() && i < run.rs.files.size(); ++i) {
    files.push_back({starts[i], run.rs.files[i].path});
  }
}

std::string declaringFolder(const DtdRun& run, const char* declaration) {
  const EntityTable& et = run.entities;
  if (!et.openFiles.empty()) return std::filesystem::path(et.openFiles.back().path).parent_path().string();
  // std::less: a total order also for a position outside the loaded text.
  const std::less<const char*> before;
  if (et.mainText == nullptr || et.mainFiles.empty() || before(declaration, et.mainText) ||
      !before(declaration, et.mainText + et.mainLength)) {
    return "";
  }
  const auto offset = static_cast<std::size_t>(declaration - et.mainText);
  auto file = std::upper_bound(et.mainFiles.begin(), et.mainFiles.end(), offset,
                               [](std::size_t at, const MainTextFile& f) { return at < f.start; });
  if (file == et.mainFiles.begin()) return "";
  return std::filesystem::path(std::prev(file)->path).parent_path().string();
}

std::string findPublicEntityFile(DtdRun& run, const std::string& publicId, const std::string& systemId,
                                 const std::string& folder) {
  if (run.catalog == nullptr) run.catalog = XmlCatalog::fromEnvironment(run.rs.con);
  // Catalog answers are absolute, or relative to the working folder like
  // the catalog names they came from.
  if (std::string path = existingLocalFile(run.catalog->resolvePublic(publicId), ""); !path.empty()) return path;
  if (std::string path = existingLocalFile(run.catalog->resolveSystem(systemId), ""); !path.empty()) return path;
  return existingLocalFile(systemId, folder);
}

}  // namespace dtd
