// XML catalog lookups through libxml2, and what an identifier names locally.
#include "xml_catalog.h"

#include <libxml/catalog.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace dtd {

namespace {

const xmlChar* xml(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::string lowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

// The URI scheme of `s` in lower case, "" when it has none.
std::string schemeOf(const std::string& s) {
  std::size_t i = 0;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (s.empty() || !alpha(s[0])) return "";
  while (i < s.size() && (alpha(s[i]) || (s[i] >= '0' && s[i] <= '9') || s[i] == '+' || s[i] == '-' || s[i] == '.')) {
    ++i;
  }
  if (i >= s.size() || s[i] != ':') return "";
  return lowerCase(std::string_view(s).substr(0, i));
}

std::vector<std::string> splitBlanks(const char* s) {
  std::vector<std::string> parts;
  std::string cur;
  for (; *s != '\0'; ++s) {
    if (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.push_back(*s);
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

// While it lives, libxml2's messages (a catalog file it cannot parse, for
// one) reach the run's console as warnings instead of standard error. The
// handlers are libxml2's per-thread settings; the previous ones come back.
class MessagesToConsole {
 public:
  explicit MessagesToConsole(console::Console& con)
      : con_(con),
        oldStructured_(xmlStructuredError),
        oldStructuredContext_(xmlStructuredErrorContext),
        oldGeneric_(xmlGenericError),
        oldGenericContext_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(this, &structured);
    xmlSetGenericErrorFunc(this, &generic);
  }
  ~MessagesToConsole() {
    if (!pending_.empty()) warn(pending_);
    xmlSetStructuredErrorFunc(oldStructuredContext_, oldStructured_);
    xmlSetGenericErrorFunc(oldGenericContext_, oldGeneric_);
  }
  MessagesToConsole(const MessagesToConsole&) = delete;
  MessagesToConsole& operator=(const MessagesToConsole&) = delete;

 private:
  void warn(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (!text.empty()) con_.print("***** Warning - XML catalog: %s\n", text.c_str());
  }
  static void structured(void* self, xmlErrorPtr e) {
    if (e == nullptr || e->message == nullptr) return;
    std::string text = e->message;
    if (e->file != nullptr) text = std::string(e->file) + ": " + text;
    static_cast<MessagesToConsole*>(self)->warn(std::move(text));
  }
  // Generic messages arrive in pieces; a line is printed when it is complete.
  [[gnu::format(printf, 2, 3)]] static void generic(void* self, const char* format, ...) {
    auto* me = static_cast<MessagesToConsole*>(self);
    char piece[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(piece, sizeof piece, format, ap);
    va_end(ap);
    me->pending_ += piece;
    for (std::size_t nl = me->pending_.find('\n'); nl != std::string::npos; nl = me->pending_.find('\n')) {
      me->warn(me->pending_.substr(0, nl));
      me->pending_.erase(0, nl + 1);
    }
  }

  console::Console& con_;
  xmlStructuredErrorFunc oldStructured_;
  void* oldStructuredContext_;
  xmlGenericErrorFunc oldGeneric_;
  void* oldGenericContext_;
  std::string pending_;
};

// libxml2 would fetch a catalog that another catalog names by a network URL.
// While a run's catalogs are in use, such a name opens as an unreadable
// input instead (libxml2 goes on to its own handlers when an open fails).
int isNetworkName(const char* name) { return name != nullptr && localIdentifier(name).kind == IdentifierKind::Network; }
void* openNothing(const char*) {
  static const char kUnreadable = 0;  // only its address is used: never read, never written
  return const_cast<char*>(&kUnreadable);
}
int readNothing(void*, char*, int) { return -1; }
int closeNothing(void*) { return 0; }

}  // namespace

LocalIdentifier localIdentifier(const std::string& identifier) {
  LocalIdentifier r;
  const std::string scheme = schemeOf(identifier);
  if (scheme.empty()) {
    r.kind = IdentifierKind::LocalPath;
    r.path = identifier;
  } else if (scheme == "http" || scheme == "https" || scheme == "ftp") {
    r.kind = IdentifierKind::Network;
  } else if (scheme == "file") {
    std::unique_ptr<xmlURI, void (*)(xmlURIPtr)> uri(xmlParseURI(identifier.c_str()), xmlFreeURI);
    if (uri != nullptr && uri->path != nullptr && uri->path[0] != '\0' &&
        (uri->server == nullptr || uri->server[0] == '\0' || lowerCase(uri->server) == "localhost")) {
      r.kind = IdentifierKind::LocalPath;
      r.path = uri->path;  // escapes already undone by the parser
    }
  }
  return r;
}

std::unique_ptr<XmlCatalog> XmlCatalog::fromEnvironment(console::Console& con) {
  const char* env = std::getenv("XML_CATALOG_FILES");
  return std::make_unique<XmlCatalog>(con, env == nullptr ? std::nullopt : std::optional<std::string>(env));
}

XmlCatalog::~XmlCatalog() {
  for (_xmlCatalog* catalog : catalogs_) xmlFreeCatalog(catalog);
  // libxml2 keeps every catalog file it parsed in a cache of its own, keyed
  // by name; emptying it lets the next run (tests make many in one process,
  // one after the other) read the catalogs as they are then.
  if (loaded_) {
    xmlCatalogCleanup();
    xmlPopInputCallbacks();
  }
}

bool XmlCatalog::load() {
  if (loaded_) return !catalogs_.empty();
  loaded_ = true;
  xmlInitParser();  // idempotent; registers libxml2's own input handlers first
  xmlRegisterInputCallbacks(isNetworkName, openNothing, readNothing, closeNothing);
  const bool named = catalogFiles_.has_value();
  const std::vector<std::string> names = named ? splitBlanks(catalogFiles_->c_str()) : std::vector<std::string>{kSystemCatalog};
  MessagesToConsole messages(con_);
  for (const std::string& name : names) {
    const LocalIdentifier local = localIdentifier(name);
    if (local.kind != IdentifierKind::LocalPath) {
      con_.print("***** Warning - XML catalog %s is not a local file, not read\n", name.c_str());
      continue;
    }
    if (_xmlCatalog* catalog = xmlLoadACatalog(local.path.c_str()); catalog != nullptr) {
      catalogs_.push_back(catalog);
    } else if (named) {
      // A machine without a system catalog is no problem worth a message.
      con_.print("***** Warning - XML catalog %s cannot be read\n", name.c_str());
    }
  }
  return !catalogs_.empty();
}

std::string XmlCatalog::resolve(const std::string& id, bool isPublic) {
  if (!load()) return "";
  MessagesToConsole messages(con_);
  // The catalogs in their order; the first that lists the identifier answers.
  for (_xmlCatalog* catalog : catalogs_) {
    std::unique_ptr<xmlChar, void (*)(void*)> answer(
        isPublic ? xmlACatalogResolvePublic(catalog, xml(id)) : xmlACatalogResolveSystem(catalog, xml(id)), xmlFree);
    if (answer != nullptr) return reinterpret_cast<const char*>(answer.get());
  }
  return "";
}

}  // namespace dtd
