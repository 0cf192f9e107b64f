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

// Only a regular file (or a link to one) is a candidate: a folder or a FIFO
// passes the search on to the next.
bool isRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The local file that `local` names, when it is one.
std::string existingLocalFile(const LocalIdentifier& local, const std::string& folder) {
  if (local.kind != IdentifierKind::LocalPath) return "";
  std::string path = local.path;
  if (!folder.empty() && !path.empty() && path[0] != '/') path = (std::filesystem::path(folder) / path).string();
  return isRegularFile(path) ? path : "";
}

std::string answeredFile(const std::string& answer) {
  return answer.empty() ? "" : existingLocalFile(catalogAnswer(answer), "");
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
  if (std::string path = answeredFile(run.catalog->resolvePublic(publicId)); !path.empty()) return path;
  if (std::string path = answeredFile(run.catalog->resolveSystem(systemId)); !path.empty()) return path;
  return systemId.empty() ? "" : existingLocalFile(localIdentifier(systemId), folder);
}

}  // namespace dtd
