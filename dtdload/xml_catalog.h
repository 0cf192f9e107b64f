// The XML catalogs that map the public and system identifiers of external
// entities to local files. The only place that talks to libxml2.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

struct _xmlCatalog;  // libxml2's catalog

namespace dtd {

// The catalog files of one run, read at its first lookup; nothing of them is
// kept in process-wide state of ours.
class XmlCatalog {
 public:
  // `catalogFiles`: paths or file: URIs separated by blanks (none when
  // empty); without a value, the system catalog.
  XmlCatalog(console::Console& con, std::optional<std::string> catalogFiles)
      : con_(con), catalogFiles_(std::move(catalogFiles)) {}
  // The catalogs that XML_CATALOG_FILES names, else the system catalog.
  static std::unique_ptr<XmlCatalog> fromEnvironment(console::Console& con);
  ~XmlCatalog();
  XmlCatalog(const XmlCatalog&) = delete;
  XmlCatalog& operator=(const XmlCatalog&) = delete;

  // The catalogs' answer, as they give it (a URI: see catalogAnswer); ""
  // when the identifier is not listed.
  std::string resolvePublic(const std::string& publicId) { return resolve(publicId, true); }
  std::string resolveSystem(const std::string& systemId) { return resolve(systemId, false); }

 private:
  bool load();
  std::string resolve(const std::string& id, bool isPublic);

  console::Console& con_;
  std::optional<std::string> catalogFiles_;
  bool loaded_ = false;
  std::vector<_xmlCatalog*> catalogs_;  // owned
};

// The catalog used when XML_CATALOG_FILES is not set.
inline constexpr const char* kSystemCatalog = "/etc/xml/catalog";

enum class IdentifierKind {
  LocalPath,  // a path, or a file: URI on this machine
  Network,    // http:, https: or ftp: - never fetched
  Other,      // any other URI scheme, or a file: URI naming another host
};

struct LocalIdentifier {
  IdentifierKind kind = IdentifierKind::Other;
  std::string path;  // for LocalPath: the path to open
};

// What an identifier names: a file: URI becomes its path (escapes undone);
// anything without a scheme is a path as written.
LocalIdentifier localIdentifier(const std::string& identifier);
// What a catalog's answer names. An answer is a URI: without a scheme too it
// is a reference with escapes (%20 for a blank), undone in the path.
LocalIdentifier catalogAnswer(const std::string& answer);

}  // namespace dtd
