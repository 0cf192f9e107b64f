// XML catalog lookups through libxml2, and what an identifier names locally.
#include "xml_catalog.h"

#include <libxml/catalog.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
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

// `s` with its %XX escapes undone; nullopt for a broken escape or one that
// stands for a zero byte, which no path can hold.
std::optional<std::string> percentDecoded(std::string_view s) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      r.push_back(s[i]);
      continue;
    }
    const int hi = i + 2 < s.size() ? hex(s[i + 1]) : -1;
    const int lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    r.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return r;
}

// A URI reference without its query and fragment.
std::string_view withoutQuery(std::string_view s) { return s.substr(0, s.find_first_of("?#")); }

// The path of a file: URI naming this machine (file:///p, file://localhost/p
// or file:/p), escapes undone; nullopt for another host or no path.
std::optional<std::string> fileUriPath(std::string_view uri) {
  std::string_view rest = withoutQuery(uri.substr(uri.find(':') + 1));
  if (rest.substr(0, 2) == "//") {
    const std::size_t slash = rest.find('/', 2);
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(2, slash - 2);
    if (!host.empty() && lowerCase(host) != "localhost") return std::nullopt;
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  return percentDecoded(rest);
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
  // The messages of this thread's run, while it has them.
  static MessagesToConsole* current() {
    return xmlGenericError == &generic ? static_cast<MessagesToConsole*>(xmlGenericErrorContext) : nullptr;
  }
  // A catalog that another names but that is not a regular file: one line,
  // and nothing of what libxml2 says about the empty input it gets instead.
  void notReadable(const char* uri, const std::string& path) {
    con_.print("***** Warning - XML catalog %s cannot be read\n", path.c_str());
    quiet_ = uri;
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
    auto* me = static_cast<MessagesToConsole*>(self);
    if (e->file != nullptr && !me->quiet_.empty() && me->quiet_ == e->file) return;
    std::string text = e->message;
    if (e->file != nullptr) text = std::string(e->file) + ": " + text;
    me->warn(std::move(text));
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
  std::string quiet_;  // the catalog last found unreadable
};

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The local file that libxml2's own file handler would open for `name` when
// it is there but not a regular file (a FIFO would block the open for ever,
// a folder has no text); "" otherwise. Like that handler, it tries the name
// as written (a file: prefix dropped), then with its escapes undone.
std::string specialFileOf(const char* name) {
  const std::string_view n(name);
  std::string_view raw = n;
  if (lowerCase(n.substr(0, 17)) == "file://localhost/") {
    raw = n.substr(16);
  } else if (lowerCase(n.substr(0, 8)) == "file:///") {
    raw = n.substr(7);
  } else if (lowerCase(n.substr(0, 6)) == "file:/") {
    raw = n.substr(5);
  }
  std::string path(raw);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const std::optional<std::string> decoded = percentDecoded(raw);
    if (!decoded || ::stat(decoded->c_str(), &st) != 0) return "";
    path = *decoded;
  }
  return S_ISREG(st.st_mode) ? "" : path;
}

// libxml2 would fetch a catalog that another catalog names by a network URL,
// and would hang on one that names a FIFO or the standard input. While a
// run's catalogs are in use, such a name opens as an unreadable input
// instead (libxml2 goes on to its own handlers when an open fails).
int isUnreadableName(const char* name) {
  if (name == nullptr) return 0;
  // "-" would be the standard input.
  return std::string_view(name) == "-" || localIdentifier(name).kind == IdentifierKind::Network ||
         !specialFileOf(name).empty();
}
void* openNothing(const char* name) {
  if (const std::string path = specialFileOf(name); !path.empty()) {
    if (MessagesToConsole* messages = MessagesToConsole::current(); messages != nullptr) {
      messages->notReadable(name, path);
    }
  }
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
    if (std::optional<std::string> path = fileUriPath(identifier)) {
      r.kind = IdentifierKind::LocalPath;
      r.path = std::move(*path);
    }
  }
  return r;
}

LocalIdentifier catalogAnswer(const std::string& answer) {
  if (!schemeOf(answer).empty()) return localIdentifier(answer);
  // libxml2 builds an answer from the catalog's folder as a URI, escapes
  // and all.
  LocalIdentifier r;
  if (std::optional<std::string> path = percentDecoded(withoutQuery(answer)); path && !path->empty()) {
    r.kind = IdentifierKind::LocalPath;
    r.path = std::move(*path);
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
  xmlRegisterInputCallbacks(isUnreadableName, openNothing, readNothing, closeNothing);
  const bool named = catalogFiles_.has_value();
  const std::vector<std::string> names = named ? splitBlanks(catalogFiles_->c_str()) : std::vector<std::string>{kSystemCatalog};
  MessagesToConsole messages(con_);
  for (const std::string& name : names) {
    const LocalIdentifier local = localIdentifier(name);
    if (local.kind != IdentifierKind::LocalPath) {
      con_.print("***** Warning - XML catalog %s is not a local file, not read\n", name.c_str());
      continue;
    }
    // libxml2 opens a catalog without asking what it is: a FIFO would block
    // the run for ever. "-" would be its standard input.
    const std::string path = local.path == "-" ? "./-" : local.path;
    _xmlCatalog* catalog = isRegularFile(path) ? xmlLoadACatalog(path.c_str()) : nullptr;
    if (catalog != nullptr) {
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
