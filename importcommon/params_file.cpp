// The parameters file reader: header settings, the file list, and the
// namespace-prefix and file-location lists of xsdload.
#include "params_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "console/password_mask.h"
#include "source_loader.h"
#include "text_utils.h"

namespace common {

namespace {

using console::kPasswordMask;
// Pieces of a longer line are handled as lines of their own.
constexpr int kLinePiece = 510;
// Room kept below INT_MAX for the loader's zero tail.
constexpr long kLargestFile = INT_MAX - 1024;

// Picks the wording in printTooLong; Schema also marks the one text value that applyTextSetting
// checks as an identifier and ends with a dot.
enum class TextKey { KelDb, DbUser, DbPw, Schema, MessageSet, MessageName, RootElement };

// One text key: `key` must equal the upper-cased key exactly, `field` lets applyTextSetting write
// whichever member the row names, and `longest` counts bytes without the terminator.
struct TextSetting {
  const char* key;
  TextKey id;
  std::string RunParameters::*field;
  std::size_t longest;
};

// These rows have no xsd or dtd column, so both importers take every one of them. The 63 of
// DB_USER and DB_PW is repeated in applyCommandLineCredential and has to change with it.
constexpr TextSetting kTextSettings[] = {
    {"KEL_DB", TextKey::KelDb, &RunParameters::kelDb, 127},
    {"DB_USER", TextKey::DbUser, &RunParameters::dbUser, 63},
    {"DB_PW", TextKey::DbPw, &RunParameters::dbPassword, 63},
    {"SCHEMA", TextKey::Schema, &RunParameters::tableSchema, 63},
    {"MESSAGESET", TextKey::MessageSet, &RunParameters::messageSet, 127},
    {"MESSAGENAME", TextKey::MessageName, &RunParameters::messageName, 127},
    {"ROOTELEMENT", TextKey::RootElement, &RunParameters::rootElement, 255},
};

// These messages end without a newline: the next message continues the line.
void printTooLong(RunState& rs, TextKey id, const char* value) {
  switch (id) {
    case TextKey::KelDb:
      rs.con.print("Database name parameter (KEL_DB) too long '%s'", value);
      break;
    case TextKey::DbUser:
      rs.con.print("Database user parameter (DB_USER) too long '%s'", value);
      break;
    case TextKey::DbPw:
      // `value` is left out here on purpose: callers hand over the real password, and the mask is
      // printed in its place.
      rs.con.print("Database password parameter (DB_PW) too long '%s'", kPasswordMask);
      break;
    case TextKey::Schema:
      rs.con.print("Database schema name parameter (SCHEMA) too long '%s'", value);
      break;
    case TextKey::MessageSet:
      rs.con.print("Message set name parameter (MessageSet) too long '%s'", value);
      break;
    case TextKey::MessageName:
      rs.con.print("Message name parameter (MessageSet) too long '%s'", value);
      break;
    case TextKey::RootElement:
      rs.con.print("Root element name parameter (Root_Element) too long '%s'", value);
      break;
  }
}

// Serves only to choose the message in printBadSwitch; the value itself goes through the row's
// field pointer.
enum class SwitchKey {
  InsertAttrs,
  UsePrefixes,
  InsertXmlns,
  Verbose,
  ShowSchema,
  Trace,
  ReportOnly,
  ShowDtdNames,
  IgnoreFixAttrs,
  ChangeBadNames,
  IgnoreBadNames,
  ReadPublic,
  Recursive,
  Occurs,
  Lengths,
};

// One Y/N key. `xsd` and `dtd` are read through takes(), so a key whose column is false counts as
// unknown to that importer.
struct SwitchSetting {
  const char* key;
  SwitchKey id;
  bool RunParameters::*field;
  bool xsd;  // a key of the xsdload form
  bool dtd;  // a key of the dtdload form
};

// A new switch needs its row here and a case in printBadSwitch; isKnownKey and evaluateKnownKey
// find it by walking the table.
constexpr SwitchSetting kSwitchSettings[] = {
    {"INSERTATTRS", SwitchKey::InsertAttrs, &RunParameters::insertAttrs, true, true},
    {"USEPREFIXES", SwitchKey::UsePrefixes, &RunParameters::usePrefixes, true, false},
    {"INSERTXMLNS", SwitchKey::InsertXmlns, &RunParameters::insertXmlns, true, false},
    {"VERBOSE", SwitchKey::Verbose, &RunParameters::verbose, true, true},
    {"SHOWSCHEMA", SwitchKey::ShowSchema, &RunParameters::showSchema, true, false},
    {"TRACE", SwitchKey::Trace, &RunParameters::trace, true, true},
    {"REPORTONLY", SwitchKey::ReportOnly, &RunParameters::reportOnly, true, true},
    {"SHOWDTDNAMES", SwitchKey::ShowDtdNames, &RunParameters::showDtdNames, false, true},
    {"IGNOREFIXATTRS", SwitchKey::IgnoreFixAttrs, &RunParameters::ignoreFixAttrs, false, true},
    {"CHANGEBADNAMES", SwitchKey::ChangeBadNames, &RunParameters::changeBadNames, false, true},
    {"IGNOREBADNAMES", SwitchKey::IgnoreBadNames, &RunParameters::ignoreBadNames, false, true},
    {"READPUBLIC", SwitchKey::ReadPublic, &RunParameters::readPublic, false, true},
    {"RECURSIVE", SwitchKey::Recursive, &RunParameters::recursive, false, true},
    {"OCCURS", SwitchKey::Occurs, &RunParameters::occurs, true, false},
    {"LENGTHS", SwitchKey::Lengths, &RunParameters::lengths, true, false},
};

// Reports only: the switch keeps the value it had, and the run is not marked as failed.
void printBadSwitch(RunState& rs, SwitchKey id, const char* value) {
  switch (id) {
    case SwitchKey::InsertAttrs:
      rs.con.print("Unrecognized value for InsertAttrs parameter - %s\n", value);
      break;
    case SwitchKey::UsePrefixes:
      rs.con.print("Unrecognized value for UsePrefixs parameter - %s\n", value);
      break;
    case SwitchKey::InsertXmlns:
      rs.con.print("Unrecognized value for InsertXmlns parameter - %s\n", value);
      break;
    case SwitchKey::Verbose:
      rs.con.print("Unrecognized value for verbose parameter - %s\n", value);
      break;
    case SwitchKey::ShowSchema:
      rs.con.print("Unrecognized value for showSchema parameter - %s\n", value);
      break;
    case SwitchKey::Trace:
      rs.con.print("Unrecognized value for trace parameter - %s\n", value);
      break;
    case SwitchKey::ReportOnly:
      rs.con.print("Unrecognized value for ReportOnly parameter - %s\n", value);
      break;
    case SwitchKey::ShowDtdNames:
      rs.con.print("Unrecognized value for show DTD names parameter - %s\n", value);
      break;
    case SwitchKey::IgnoreFixAttrs:
      rs.con.print("Unrecognized value for ignoreFixedAttrs parameter - %s\n", value);
      break;
    case SwitchKey::ChangeBadNames:
      rs.con.print("Unrecognized value for ChangeBadNames parameter - %s\n", value);
      break;
    // The lower-case "change" is the text users know for this key.
    case SwitchKey::IgnoreBadNames:
      rs.con.print("Unrecognized value for changeBadNames parameter - %s\n", value);
      break;
    case SwitchKey::ReadPublic:
      rs.con.print("Unrecognized value for ReadPublic parameter - %s\n", value);
      break;
    case SwitchKey::Recursive:
      rs.con.print("Unrecognized value for Recursive parameter - %s\n", value);
      break;
    case SwitchKey::Occurs:
      rs.con.print("Unrecognized value for Occurs parameter - %s\n", value);
      break;
    case SwitchKey::Lengths:
      rs.con.print("Unrecognized value for Lengths parameter - %s\n", value);
      break;
  }
}

// Two spellings of a key can share one id, as MAXELEMENT and MAX_ELEMENT do, and so share one
// message.
enum class NumberKey { Elements, Attributes, XmlElements, Entities, Retries };

// One numeric key. `minimum` is enforced in evaluateKnownKey by raising a smaller value to it,
// except for RETRY, which leaves for applyRetries before that test.
struct NumberSetting {
  const char* key;
  NumberKey id;
  int RunParameters::*field;
  int minimum;
  bool xsd;
  bool dtd;
};

// The xsdload and dtdload forms spell the same limits differently, so two rows may point at one
// field. The columns keep them apart: MAX_ELEMENT in an xsdload file is an unrecognized parameter.
constexpr NumberSetting kNumberSettings[] = {
    {"MAXELEMENT", NumberKey::Elements, &RunParameters::maxElement, 4096, true, false},
    {"MAXATTRIBUTE", NumberKey::Attributes, &RunParameters::maxAttribute, 512, true, false},
    {"MAXXMLELEMENTS", NumberKey::XmlElements, &RunParameters::maxXmlElements, 512, true, false},
    {"MAX_ELEMENT", NumberKey::Elements, &RunParameters::maxElement, 4096, false, true},
    {"MAX_ATTRIBUTE", NumberKey::Attributes, &RunParameters::maxAttribute, 512, false, true},
    {"MAX_ENTITIES", NumberKey::Entities, &RunParameters::maxEntities, 512, false, true},
    {"RETRY", NumberKey::Retries, &RunParameters::retries, 0, true, true},
};

// `value` is the number that was read, not the minimum; the caller prints the " reset to" line
// after it.
void printBelowMinimum(RunState& rs, NumberKey id, int value) {
  switch (id) {
    case NumberKey::Elements:
      rs.con.print("***** value for max elements below minimum allowed %d *****\n", value);
      break;
    case NumberKey::Attributes:
      rs.con.print("***** value for max attributes below minimum allowed %d *****\n", value);
      break;
    case NumberKey::XmlElements:
      rs.con.print("***** value for max XML elements is below minimum allowed %d *****\n", value);
      break;
    case NumberKey::Entities:
      rs.con.print("***** value for max entities is below minimum allowed %d *****\n", value);
      break;
    case NumberKey::Retries:  // judged by its range instead, in applyRetries
      break;
  }
}

// The cast makes the answer the same whether plain char is signed or not. Bytes above 127 turn
// negative, so 0xC3 becomes -61 and counts as below a blank.
bool isSigned8Below(char c, int limit) { return static_cast<signed char>(c) < limit; }

// Leading decimal digits only; no digits gives 0. Saturates instead of overflowing.
int leadingNumber(const char* p) {
  // Wider than int so that one more digit on top of INT_MAX still fits before it is cut back.
  // "4096abc" gives 4096, "-5" gives 0 and "99999999999" gives 2147483647.
  long long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > INT_MAX) n = INT_MAX;
  }
  return static_cast<int>(n);
}

// Both the limit that applyRetries tests and the number its message shows.
constexpr int kMostRetries = 100;

// RETRY takes a whole number from 0 to kMostRetries only: read leniently,
// "abc" would mean 0 and a huge value a practically endless loop on a
// conflict that repeats. Blanks after the digits are allowed.
void applyRetries(RunState& rs, const char* value) {
  long n = 0;
  const char* p = value;
  // Stopping once n has passed the limit keeps a long row of digits from overflowing: "1000000"
  // stops at 1000 with digits left over, and is refused below.
  for (; *p >= '0' && *p <= '9' && n <= kMostRetries; ++p) n = n * 10 + (*p - '0');
  while (*p == ' ' || *p == '\t') ++p;
  // An empty value or one starting with a letter leaves p at value, "5x" leaves p on the x, and
  // "101" fails the range test.
  if (p == value || *p != '\0' || n > kMostRetries) {
    rs.con.print("Unrecognized value for RETRY parameter - %s (a whole number from 0 to %d), %d is used\n", value,
                 kMostRetries, rs.parms.retries);
    // The earlier number stays, be it the default or that of a previous RETRY line, and no error
    // is set.
    return;
  }
  rs.parms.retries = static_cast<int>(n);
}

// The SCHEMA value goes into the text of every statement, so only a plain
// SQL identifier (with an optional trailing ".") is taken.
bool isPlainIdentifier(std::string_view v) {
  // Only one dot comes off, so "repo." passes as "repo", while "repo.." and "a.b" fail on the dot
  // that is left and "." fails as empty.
  if (!v.empty() && v.back() == '.') v.remove_suffix(1);
  if (v.empty() || (v[0] >= '0' && v[0] <= '9')) return false;
  for (char c : v) {
    // Plain ASCII ranges, so the locale has no say; quotes, blanks, semicolons and accented
    // letters are all refused.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A key meant as the password, blanks around it or not; its value is never shown.
bool isPasswordKey(const char* key) {
  // Looser than the exact match of the tables: " DB_PW " is no known key, yet processParm must
  // still mask its value when it reports the parameter as unrecognized. "DB_PWX" does not match.
  // The key must already be in upper case.
  key = skipBlanks(key);
  if (std::strncmp(key, "DB_PW", 5) != 0) return false;
  return *skipBlanks(key + 5) == '\0';
}

// True when a header line sets the password, its key read as processParm reads it.
bool setsPassword(const ImporterRules& rules, const char* line) {
  // Works on a copy of the key, because the caller still needs the line whole: processParm, which
  // cuts it at the '=', runs on it afterwards.
  const char* eq = std::strchr(line, '=');
  if (eq == nullptr) return false;
  std::string key(line, eq);
  if (rules.keyEndsAtBlank) key.resize(static_cast<std::size_t>(skipToBlank(key.c_str()) - key.c_str()));
  upperCase(key.data());
  return isPasswordKey(key.c_str());
}

bool isUsableFile(const char* path) {
  // Only regular files: a directory has no text and opening a FIFO would block.
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted.
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Returns 1 even for a refused value: it means that the key was recognized, and 0 would make
// processParm call the parameter unrecognized. Refusal is signalled through setError, and the
// field then keeps its earlier content.
int applyTextSetting(RunState& rs, const TextSetting& s, const char* value) {
  const std::size_t len = std::strlen(value);
  // A value of exactly `longest` bytes is accepted: 63 for DB_USER pass, 64 do not.
  if (len > s.longest) {
    printTooLong(rs, s.id, value);
    rs.setError();
    return 1;
  }
  if (s.id == TextKey::Schema && !isPlainIdentifier(value)) {
    rs.con.print("***** Database schema name parameter (SCHEMA) is not a plain SQL identifier '%s'\n", value);
    rs.setError();
    return 1;
  }
  std::string& field = rs.parms.*s.field;
  // Warns only when the earlier content starts with a visible ASCII character, so an empty or
  // blank default stays silent. The key alone is printed, which keeps a repeated DB_PW out of the
  // output.
  if (!field.empty() && !isSigned8Below(field[0], 33)) {
    rs.con.print("***** Warning - parameter %s was specified previously, the new value is used\n", s.key);
  }
  field = value;
  // "repo" is stored as "repo.", ready to stand before a table name. back() has a character to
  // look at because isPlainIdentifier refused an empty value. The dot comes after the length test,
  // so the field can hold 64 characters.
  if (s.id == TextKey::Schema && field.back() != '.') field += '.';
  return 1;
}

// Whether the importer of `rules` takes setting `s` (its column of the table).
template <typename Setting>
bool takes(const ImporterRules& rules, const Setting& s) {
  // A template because SwitchSetting and NumberSetting are separate types that both carry the two
  // columns.
  return rules.settings == SettingsColumn::Xsd ? s.xsd : s.dtd;
}

// Has to recognize the same keys as evaluateKnownKey. evaluateParm asks here first, so that an
// unknown key does not also draw a complaint about its quotes.
bool isKnownKey(const ImporterRules& rules, const char* key) {
  for (const TextSetting& s : kTextSettings) {
    if (std::strcmp(key, s.key) == 0) return true;
  }
  for (const SwitchSetting& s : kSwitchSettings) {
    if (takes(rules, s) && std::strcmp(key, s.key) == 0) return true;
  }
  for (const NumberSetting& s : kNumberSettings) {
    if (takes(rules, s) && std::strcmp(key, s.key) == 0) return true;
  }
  return false;
}

// Returns 1 when a table holds the key, whatever became of the value, and 0 when none does. The
// key must be in upper case already.
int evaluateKnownKey(RunState& rs, const char* key, const char* value) {
  for (const TextSetting& s : kTextSettings) {
    if (std::strcmp(key, s.key) == 0) return applyTextSetting(rs, s, value);
  }
  for (const SwitchSetting& s : kSwitchSettings) {
    if (takes(rs.rules, s) && std::strcmp(key, s.key) == 0) {
      // Only the first letter decides, in either case: "Y", "yes" and "Yonder" all switch on.
      const char first =
          value[0] >= 'a' && value[0] <= 'z' ? static_cast<char>(value[0] - 'a' + 'A') : value[0];
      if (first == 'Y') {
        rs.parms.*s.field = true;
      } else if (first == 'N') {
        rs.parms.*s.field = false;
      } else {
        printBadSwitch(rs, s.id, value);
      }
      return 1;
    }
  }
  for (const NumberSetting& s : kNumberSettings) {
    if (takes(rs.rules, s) && std::strcmp(key, s.key) == 0) {
      // Has to come before leadingNumber, which would quietly turn "abc" into 0 and "5x" into 5.
      if (s.id == NumberKey::Retries) {
        applyRetries(rs, value);
        return 1;
      }
      const int n = leadingNumber(value);
      // Text without leading digits arrives here as 0. MAXELEMENT=100 is stored, reported as below
      // the minimum and then replaced by 4096, and the run goes on without an error.
      rs.parms.*s.field = n;
      if (n < s.minimum) {
        printBelowMinimum(rs, s.id, n);
        rs.parms.*s.field = s.minimum;
        rs.con.print(" reset to %d\n", s.minimum);
      }
      return 1;
    }
  }
  return 0;
}

// Removes trailing characters below blank or above 127 (trailing blanks stay),
// or with trimTrailingBlanks every trailing blank-class character.
void trimLineEnd(RunState& rs, char* line) {
  std::size_t n = std::strlen(line);
  // The limit is exclusive: 33 takes the blank (32) away too, 32 leaves it. Either way the "\r\n"
  // of a line goes.
  const int limit = rs.rules.trimTrailingBlanks ? ' ' + 1 : ' ';
  while (n > 0 && isSigned8Below(line[n - 1], limit)) line[--n] = '\0';
}

// One [NAMESPACEPREFIX] or [FILELOCATION] value, from p; returns where it ends.
const char* pairValue(const char* p, std::string& out) {
  if (*p == '"' || *p == '\'') {
    // Either quote character works here, whatever rules.singleQuotes says; only the same character
    // closes the value, so "it's" in double quotes stays whole.
    const char quote = *p++;
    const char* end = std::strchr(p, quote);
    // Without a closing quote the value runs to the end of the line, and the returned pointer then
    // stands on the terminator, which splitPairLine reads as no second value.
    if (end == nullptr) end = p + std::strlen(p);
    out.assign(p, end);
    return *end == quote ? end + 1 : end;
  }
  const char* end = skipToBlank(p);
  out.assign(p, end);
  return end;
}

}  // namespace

// Works in place: the result points into the caller's buffer, which must be writable and outlive
// it. A value without an opening quote comes back unchanged.
char* stripQuotes(RunState& rs, char* value, bool secret) {
  const bool single = rs.rules.singleQuotes && value[0] == '\'';
  if (value[0] != '"' && !single) return value;
  const char quote = value[0];
  char* rest = value + 1;
  const std::size_t n = std::strlen(rest);
  // A lone quote has n == 0 and is reported as unclosed. After that report the text behind the
  // opening quote is still returned and used, so "abc without its end quote gives abc, with the
  // error set.
  if (n > 0 && rest[n - 1] == quote) {
    rest[n - 1] = '\0';
  } else {
    rs.con.print("***** missing trailing quote for value %s\n", secret ? kPasswordMask : rest);
    rs.setError();
  }
  return rest;
}

int evaluateParm(RunState& rs, const char* key, const char* value) {
  const ImporterRules& rules = rs.rules;
  const bool secret = std::strcmp(key, "DB_PW") == 0;
  if (rs.parms.trace) {
    rs.con.print("==> evaluateParm name=%s, %s=%s\n", key, rules.evaluateParmValueLabel,
                 secret ? kPasswordMask : value);
  }
  int result = 0;
  // With this rule processParm has already taken the quotes off; stripping again would eat quotes
  // that belong to the value.
  if (rules.unquoteEveryValue) {
    result = evaluateKnownKey(rs, key, value);
  } else if (isKnownKey(rules, key)) {
    // The quotes come off only when a setting is applied.
    std::string copy = value;
    // stripQuotes writes into its buffer and `value` is const, hence the copy. It lives until the
    // setting has been stored.
    result = evaluateKnownKey(rs, key, stripQuotes(rs, copy.data(), secret));
  }
  // The switch is read afresh because this very call may have changed it: TRACE=Y prints this line
  // without the one above, TRACE=N the one above without this.
  if (rs.parms.trace) rs.con.print("%s evaluateParm returned %d\n", rules.evaluateParmReturnArrow, result);
  return result;
}

// Returns the section that the following lines belong to: 0 header, 1 file list, 2 namespace
// prefixes, 3 file locations. A line with '=' is a setting and gives 0. `line` is changed in
// place.
int processParm(RunState& rs, char* line) {
  const ImporterRules& rules = rs.rules;
  // The first '=' divides the line, so a value may hold more of them: KEL_DB=a=b gives the value
  // "a=b".
  char* eq = std::strchr(line, '=');
  if (eq != nullptr) {
    *eq = '\0';
    char* key = line;
    // Lets "VERBOSE = Y" match; without the cut the key would be "VERBOSE " with its blank, which
    // no table row equals.
    if (rules.keyEndsAtBlank) *skipToBlank(key) = '\0';
    upperCase(key);
    const bool secret = isPasswordKey(key);
    char* value = skipBlanks(eq + 1);
    // Comes before the blank test, so that a value of just two quotes is reported as missing under
    // this rule.
    if (rules.unquoteEveryValue) value = stripQuotes(rs, value, secret);
    if (value[0] == '\0' || isSigned8Below(value[0], 0)) {
      rs.con.print("***** missing or blank value for parameter %s\n", key);
    } else if (evaluateParm(rs, key, value) == 0) {
      rs.con.print("***** unrecognized parameter %s, value %s\n", key, secret ? kPasswordMask : value);
    }
    return 0;
  }
  // Section names match in any case, but the whole line must be the name.
  upperCase(line);
  if (std::strcmp(line, "[FILELIST]") == 0) return 1;
  // An importer without pair sections gets 0 for these names, so it reads the lines that follow as
  // header lines.
  if (rules.pairSections && std::strcmp(line, "[NAMESPACEPREFIX]") == 0) return 2;
  if (rules.pairSections && std::strcmp(line, "[FILELOCATION]") == 0) return 3;
  return 0;  // [HEADER] and any other line
}

// Returns the size of the file added, or 0 when it was not added. A file that cannot be opened or
// measured marks the run as failed; an empty one is only mentioned.
int addFileToList(RunState& rs, const char* path) {
  std::FILE* f = isUsableFile(path) ? std::fopen(path, "rb") : nullptr;
  if (f == nullptr) {
    rs.con.print("Unable to open input file %s\n", path);
    printRelativePathFolder(rs, path);
    rs.setError();
    return 0;
  }
  // Starting at -1 sends a failed seek down the same path as a failed ftell, which also gives -1.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  if (size < 0 || size > kLargestFile) {
    rs.con.print("***** Input file too large or unreadable - %s\n", path);
    rs.setError();
    return 0;
  }
  if (size == 0) {
    rs.con.print("Zero length file ignored - %s\n", path);
    return 0;
  }
  FileListNode node;
  // The range test above makes this narrowing to int lossless.
  node.size = static_cast<int>(size);
  node.path = path;
  // Files keep the order of the list, and a path listed twice is added and counted twice.
  rs.files.push_back(std::move(node));
  rs.totalFileSize += size;
  return static_cast<int>(size);
}

// Splits on blanks outside quotes: 'my ns' p1 gives "my ns" and "p1". A third value on the line is
// ignored.
void splitPairLine(const char* line, std::string& first, std::string& second) {
  // Needed for the early return: a line with one value must not leave the caller's old text in
  // `second`.
  second.clear();
  const char* p = pairValue(line, first);
  if (*p == '\0') return;
  pairValue(skipBlanks(p), second);
}

namespace {

// The parameters file, when it is a regular file that opens for reading. It
// is opened without waiting, because opening a FIFO for reading would block
// until a writer came, and judged on what was opened, not on its name.
std::FILE* openRegularFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::FILE* f = nullptr;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) f = ::fdopen(fd, "r");
  // Covers both a file that is not regular and a failed fdopen, since in either case the
  // descriptor still belongs to this function. After a successful fdopen, fclose on the stream
  // closes it.
  if (f == nullptr) ::close(fd);
  return f;
}

// Shared by a failed open and a failed read. The 3 travels up as the reader's result; setError is
// not called here.
int cannotOpen(RunState& rs) {
  rs.con.print("***** Error opening parameters file *****\n");
  rs.con.print("***** Using default parameters *****\n");
  return 3;
}

}  // namespace

// Gives 0 when the file was read to its end and 3 otherwise. It owns the stream;
// readParametersStream leaves it open.
int readParametersFile(RunState& rs, const char* path) {
  std::FILE* f = openRegularFile(path);
  if (f == nullptr) return cannotOpen(rs);
  const int result = readParametersStream(rs, f);
  std::fclose(f);
  return result;
}

int readParametersStream(RunState& rs, std::FILE* f) {
  char buf[kLinePiece + 1];
  // Starting in the header section lets a file begin with settings without a [HEADER] line.
  int section = 0;
  // The further pieces of an over-long password line are skipped: read as
  // lines of their own they would print parts of the password.
  bool restOfPassword = false;
  while (std::fgets(buf, sizeof buf, f) != nullptr) {
    // Must be taken before trimLineEnd shortens the buffer. A line of 1200 characters arrives as
    // 510, 510 and the rest, so this is true, true, false.
    const bool continues = std::strlen(buf) == kLinePiece && buf[kLinePiece - 1] != '\n';
    if (restOfPassword) {
      // The last piece is skipped as well: it clears the flag, and the next fgets starts on a
      // fresh line.
      restOfPassword = continues;
      continue;
    }
    trimLineEnd(rs, buf);
    char* line = skipBlanks(buf);
    // Holds in every section, so a path or prefix cannot begin with one of these marks.
    if (line[0] == '\0' || line[0] == ';' || line[0] == '#' || line[0] == '*') continue;
    if (section == 0 || line[0] == '[') {
      // Must run before processParm, which overwrites the '=' that setsPassword looks for.
      restOfPassword = continues && setsPassword(rs.rules, line);
      section = processParm(rs, line);
    } else if (section == 1) {
      // The rest of the line is the path as it stands, blanks and quotes included. The result is
      // not needed, as the problems have been reported by then.
      addFileToList(rs, line);
    } else if (rs.rules.pairSections) {
      std::string first;
      std::string second;
      splitPairLine(line, first, second);
      // The pair lists hold the numbers insertName returns, not the text; a missing second value
      // is entered as an empty name.
      const int a = insertName(rs, first);
      const int b = insertName(rs, second);
      if (section == 2) {
        rs.namespacePrefixes.push_back({a, b});
      } else {
        rs.fileLocations.push_back({a, b, 0});
      }
    }
  }
  // A file that fails part way is not taken as a shorter one.
  if (std::ferror(f) != 0) return cannotOpen(rs);
  return 0;
}

bool applyCommandLineCredential(RunState& rs, bool isPassword, const std::string& value) {
  // An empty value means there is nothing to apply, so what the field already holds stays and the
  // call counts as a success.
  if (value.empty()) return true;
  // The same limit as the DB_USER and DB_PW rows of kTextSettings. Unlike a line in the file, a
  // value taken here replaces an earlier one without a warning.
  if (value.size() > 63) {
    printTooLong(rs, isPassword ? TextKey::DbPw : TextKey::DbUser, value.c_str());
    rs.setError();
    return false;
  }
  (isPassword ? rs.parms.dbPassword : rs.parms.dbUser) = value;
  return true;
}

}  // namespace common
