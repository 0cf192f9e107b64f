// Reading every diagnostic record's message, making it one safe line, and the
// hint after IM002.
#include "odbc/diag_messages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/password_mask.h"

namespace odbc {
namespace {

// More records than any driver leaves after one call; a guard against a
// driver manager that never answers SQL_NO_DATA.
constexpr SQLSMALLINT kMaxRecords = 64;

bool isKeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool isPasswordKey(std::string_view key) {
  return equalsNoCase(key, "PWD") || equalsNoCase(key, "PASSWORD") || equalsNoCase(key, "PASSWD");
}

// Replaces the value after "KEY=" for each password keyword. The value ends
// at ';' (or at the closing brace of a braced value), as in a connection
// string, or at the end of the message.
std::string maskPasswords(const std::string& s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (!isKeyChar(s[i]) || (i > 0 && isKeyChar(s[i - 1]))) {
      out += s[i++];
      continue;
    }
    std::size_t keyEnd = i;
    while (keyEnd < s.size() && isKeyChar(s[keyEnd])) ++keyEnd;
    std::size_t eq = keyEnd;
    while (eq < s.size() && s[eq] == ' ') ++eq;
    if (eq >= s.size() || s[eq] != '=' || !isPasswordKey(std::string_view(s).substr(i, keyEnd - i))) {
      out.append(s, i, keyEnd - i);
      i = keyEnd;
      continue;
    }
    out.append(s, i, eq + 1 - i);
    std::size_t v = eq + 1;
    if (v < s.size() && s[v] == '{') {
      const std::size_t close = s.find('}', v);
      v = close == std::string::npos ? s.size() : close + 1;
    } else {
      const std::size_t semi = s.find(';', v);
      v = semi == std::string::npos ? s.size() : semi;
    }
    out += console::kPasswordMask;
    i = v;
  }
  return out;
}

}  // namespace

std::string diagMessageLine(std::string_view message) {
  std::string s(message);
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return maskPasswords(s);
}

void printDiagMessages(console::Console& out, GetDiagRecFn getDiagRec, SQLSMALLINT handleType, SQLHANDLE handle) {
  std::vector<SQLCHAR> text(SQL_MAX_MESSAGE_LENGTH + 1);
  for (SQLSMALLINT record = 1; record <= kMaxRecords; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc = getDiagRec(handleType, handle, record, state, &native, text.data(),
                              static_cast<SQLSMALLINT>(text.size()), &length);
    // A longer message than the buffer: read the record again in full.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= 0 && static_cast<std::size_t>(length) >= text.size()) {
      // The buffer length is a 16-bit value: a longer text is cut there.
      text.resize(std::min<std::size_t>(static_cast<std::size_t>(length) + 1, 32767));
      rc = getDiagRec(handleType, handle, record, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()),
                      &length);
    }
    if (!SQL_SUCCEEDED(rc)) return;
    const std::size_t n = std::min(text.size() - 1, static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)));
    text[text.size() - 1] = '\0';
    const std::string_view message(reinterpret_cast<const char*>(text.data()),
                                   strnlen(reinterpret_cast<const char*>(text.data()), n));
    const std::string line = diagMessageLine(message);
    // A record without text (or only blanks) would print an empty line.
    if (!line.empty()) out.print("***** %s\n", line.c_str());
  }
}

bool hasSqlState(GetDiagFieldFn getDiagField, SQLSMALLINT handleType, SQLHANDLE handle, const char* state) {
  char found[15] = {};
  SQLSMALLINT length = 0;
  if (getDiagField(handleType, handle, 1, SQL_DIAG_SQLSTATE, found, sizeof found, &length) != SQL_SUCCESS) {
    return false;
  }
  found[sizeof found - 1] = '\0';
  return std::strcmp(found, state) == 0;
}

void printDataSourceHint(console::Console& out, const char* dsn, bool odbciniSet) {
  const std::string name = diagMessageLine(dsn);
  if (odbciniSet) {
    out.print("***** Data source %s was not found in the file ODBCINI names nor in the system's odbc.ini\n",
              name.c_str());
  } else {
    out.print("***** Data source %s was not found; ODBCINI is not set, so only ~/.odbc.ini and the system's odbc.ini "
              "were read (export ODBCINI=FOLDER/odbc.ini for a data source that new-repo.sh wrote)\n",
              name.c_str());
  }
}

bool odbciniIsSet() {
  const char* v = std::getenv("ODBCINI");
  return v != nullptr && *v != '\0';
}

}  // namespace odbc
