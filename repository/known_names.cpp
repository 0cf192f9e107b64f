// The set's element and type names held by the run, so that a name lookup
// costs no round trip: one read per table, then every row the run writes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "repository.h"
#include "statement.h"

namespace repo::detail {

namespace {

using KnownNames = AttemptState::KnownNames;
using KnownRow = AttemptState::KnownRow;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name with trailing blanks cut, as RTRIM cuts them.
std::string_view trimmedOf(std::string_view name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// False for a name a collation might match with another one than case and
// trailing blanks tell: anything outside printable ASCII.
bool keyable(std::string_view trimmed) {
  for (const char ch : trimmed) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7e) return false;
  }
  return !trimmed.empty();
}

std::uint32_t hashOf(std::string_view trimmed) {
  std::uint32_t h = 2166136261u;
  for (const char c : trimmed) h = (h ^ static_cast<unsigned char>(lower(c))) * 16777619u;
  return h;
}

std::string_view nameOf(const KnownNames& known, const KnownRow& row) {
  return std::string_view(known.text.data() + row.nameOffset, row.nameLength);
}

bool sameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The slot of the key of `trimmed`, or the free slot where it belongs.
std::size_t slotOf(const KnownNames& known, std::string_view trimmed, std::uint32_t hash) {
  const std::size_t mask = known.slots.size() - 1;
  std::size_t i = hash & mask;
  while (known.slots[i].rows != 0 && (known.slots[i].hash != hash || !sameKey(nameOf(known, known.slots[i]), trimmed))) {
    i = (i + 1) & mask;
  }
  return i;
}

void rehash(KnownNames& known, std::size_t size) {
  std::vector<KnownRow> old(size);
  old.swap(known.slots);
  for (const KnownRow& row : old) {
    if (row.rows == 0) continue;
    std::size_t i = row.hash & (size - 1);
    while (known.slots[i].rows != 0) i = (i + 1) & (size - 1);
    known.slots[i] = row;
  }
}

void reserveRows(KnownNames& known, std::size_t rows, std::size_t textBytes) {
  // Room for a few thousand rows from the start: a run writes many.
  std::size_t size = known.slots.empty() ? 4096 : known.slots.size();
  while (size < 2 * (known.count + rows)) size *= 2;
  if (size != known.slots.size()) rehash(known, size);
  if (known.text.capacity() < known.text.size() + textBytes + 1) {
    known.text.reserve(std::max(2 * known.text.capacity(), known.text.size() + textBytes + 64 * 1024));
  }
}

void add(KnownNames& known, std::string_view trimmed, int id, int typeId, int lengthId) {
  reserveRows(known, 1, trimmed.size());
  const std::uint32_t hash = hashOf(trimmed);
  KnownRow& row = known.slots[slotOf(known, trimmed, hash)];
  if (row.rows != 0) {
    ++row.rows;
    return;
  }
  row = {1, id, typeId, lengthId, static_cast<std::uint32_t>(known.text.size()),
         static_cast<std::uint32_t>(trimmed.size()), hash};
  known.text.insert(known.text.end(), trimmed.begin(), trimmed.end());
  ++known.count;
}

void forget(KnownNames& known) {
  known.state = KnownNames::State::Off;
  known.slots = {};
  known.text = {};
  known.count = 0;
}

// Reads the set's rows of the table on a handle of its own. Off, quietly,
// where the handle cannot be had or a name cannot be held; a statement that
// fails is reported as the lookup's.
void readSet(RepositoryContext& ctx, KnownNames& known, bool elements, const char* routine) {
  known.state = KnownNames::State::Off;
  known.prefix = ctx.prefix();
  known.projectKey = ctx.attempt.projectKey;
  // Hidden switch: every lookup asks the database, as a run did before.
  if (std::getenv("MR_LOOKUPS_PER_NAME") != nullptr) return;
  // The read must find the rows the run wrote before it, as it always did.
  if (!sendWaiting(ctx)) return;
  OdbcHandle stmt{SQL_HANDLE_STMT};
  if (SQLAllocHandle(SQL_HANDLE_STMT, ctx.connection.dbc.get(), stmt.out()) != SQL_SUCCESS) return;
  std::string sql = elements ? format("SELECT ID_VALUE, TYPE_ID, MAX_LENGTH_ID, NAME FROM %sM_ELEMENT WHERE PROJECT = %d",
                                      ctx.prefix().c_str(), ctx.attempt.projectKey)
                             : format("SELECT ID_VALUE, 0, 0, NAME FROM %sM_TYPE WHERE PROJECT = %d",
                                      ctx.prefix().c_str(), ctx.attempt.projectKey);
  SQLRETURN rc = SQLExecDirect(stmt.get(), sqlText(sql), SQL_NTS);
  if (rc != SQL_SUCCESS) {
    reportDbError(ctx, rc, SQL_HANDLE_STMT, stmt.get(), "SQLExecDirect", routine);
    return;
  }
  SQLINTEGER values[3] = {};
  SQLLEN valueInd[3] = {};
  char name[kMaxParamChars + 2] = {};
  SQLLEN nameInd = 0;
  bool usable = true;
  for (SQLUSMALLINT c = 0; c < 3; ++c) {
    usable = usable && SQLBindCol(stmt.get(), c + 1, SQL_C_SLONG, &values[c], sizeof values[c], &valueInd[c]) == SQL_SUCCESS;
  }
  usable = usable && SQLBindCol(stmt.get(), 4, SQL_C_CHAR, name, sizeof name, &nameInd) == SQL_SUCCESS;
  while (usable) {
    for (SQLINTEGER& v : values) v = 0;
    rc = SQLFetch(stmt.get());
    if (rc == SQL_NO_DATA) break;
    if (rc != SQL_SUCCESS) {
      // A name too long to hold comes back with a warning: not usable.
      if (rc != SQL_SUCCESS_WITH_INFO) reportDbError(ctx, rc, SQL_HANDLE_STMT, stmt.get(), "SQLFetch", routine);
      usable = false;
      break;
    }
    for (int c = 0; c < 3; ++c) {
      if (valueInd[c] == SQL_NULL_DATA) values[c] = 0;
    }
    // A NULL name is found by no lookup.
    if (nameInd == SQL_NULL_DATA) continue;
    const std::string_view trimmed = trimmedOf(name);
    if (trimmed.empty()) continue;
    if (!keyable(trimmed)) {
      usable = false;
      break;
    }
    add(known, trimmed, values[0], values[1], values[2]);
  }
  SQLFreeStmt(stmt.get(), SQL_CLOSE);
  if (usable) {
    reserveRows(known, 0, 0);
    known.state = KnownNames::State::Read;
  } else {
    forget(known);
  }
}

}  // namespace

Known findKnown(RepositoryContext& ctx, bool elements, std::string_view name, const char* routine,
                const KnownRow** row) {
  // Without the set lock (a report-only run takes none) another run may
  // write the set between two lookups.
  if (ctx.rs.parms.reportOnly) return Known::Ask;
  KnownNames& known = elements ? ctx.attempt.knownElements : ctx.attempt.knownTypes;
  if (known.state == KnownNames::State::Unread) {
    const int errSwBefore = ctx.rs.errSw;
    readSet(ctx, known, elements, routine);
    if (ctx.rs.errSw != errSwBefore) return Known::Failed;
  }
  if (known.state != KnownNames::State::Read || known.prefix != ctx.prefix() ||
      known.projectKey != ctx.attempt.projectKey) {
    return Known::Ask;
  }
  // A name with trailing blanks compares as the database's type says.
  const std::string_view trimmed = trimmedOf(name);
  if (!keyable(trimmed) || trimmed.size() != name.size()) return Known::Ask;
  const KnownRow& found = known.slots[slotOf(known, trimmed, hashOf(trimmed))];
  if (found.rows == 0) return Known::Absent;
  if (found.rows != 1 || nameOf(known, found) != trimmed) return Known::Ask;
  *row = &found;
  return Known::Found;
}

void noteKnown(RepositoryContext& ctx, bool elements, std::string_view name, int id, int typeId, int lengthId) {
  KnownNames& known = elements ? ctx.attempt.knownElements : ctx.attempt.knownTypes;
  if (known.state != KnownNames::State::Read) return;
  if (known.prefix != ctx.prefix() || known.projectKey != ctx.attempt.projectKey) return;
  const std::string_view trimmed = trimmedOf(name);
  if (trimmed.empty()) return;
  if (keyable(trimmed)) {
    add(known, trimmed, id, typeId, lengthId);
  } else {
    // A name the key cannot stand for: from here on the database answers.
    forget(known);
  }
}

void reserveKnown(RepositoryContext& ctx, std::size_t types, std::size_t typeBytes, std::size_t elements,
                  std::size_t elementBytes) {
  reserveRows(ctx.attempt.knownTypes, types, typeBytes);
  reserveRows(ctx.attempt.knownElements, elements, elementBytes);
}

}  // namespace repo::detail
