// Finding an element or a type of the message set by name, so that an import
// reuses what earlier imports wrote and what it has written itself.
#include <string>
#include <string_view>

#include "repository.h"
#include "statement.h"

namespace repo {

using detail::format;

namespace {

// The name as RTRIM(NAME) leaves it: trailing blanks cut.
std::string trimmedName(std::string_view name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

// One element found by name: fills the places, counts the reuse, and
// reports an element of the other kind.
void takeFoundElement(RepositoryContext& ctx, const char* name, int id, int typeId, int maxLengthId, int* elementId,
                      int* typeOrLengthId, int hasLength) {
  common::RunState& rs = ctx.rs;
  *elementId = id;
  if (maxLengthId == 0) {
    *typeOrLengthId = typeId;
    ++ctx.attempt.counters.typesReused;
    if (hasLength == 1) {
      rs.con.print("***** Error - Element %s already exists in message set and is a different type\n", name);
      ++ctx.attempt.kindClashes;
      rs.setError();
    }
  } else {
    *typeOrLengthId = maxLengthId;
    ++ctx.attempt.counters.elementsReused;
    if (hasLength == 0) {
      rs.con.print("***** Error - Element %s already exists in message set and is a different type\n", name);
      ++ctx.attempt.kindClashes;
      rs.setError();
    }
  }
}

// What a report-only run would have written under `name`, or null.
const AttemptState::UnwrittenElement* findUnwrittenElement(const RepositoryContext& ctx, const char* name) {
  if (!ctx.rs.parms.reportOnly) return nullptr;
  auto it = ctx.attempt.unwrittenElements.find(name);
  return it == ctx.attempt.unwrittenElements.end() ? nullptr : &it->second;
}

// What the run's prepared lookup of one name came to.
enum class Fetch { Row, NoRow, Failed };

// Executes `sql` for `name` and fetches: Row leaves the row to be read,
// NoRow is a name not in the set (no error). The caller closes the statement.
Fetch fetchByName(RepositoryContext& ctx, const std::string& sql, std::string_view name, const char* routine) {
  // Prepared once per run and executed for every name; a failed prepare is
  // what a failed direct execution was, and is reported as one.
  if (detail::prepare(ctx, sql, "SQLExecDirect", routine) != SQL_SUCCESS ||
      !detail::bindText(ctx, 1, name, "SQLBindParameter1", routine)) {
    return Fetch::Failed;
  }
  SQLRETURN rc = SQLExecute(ctx.statements.active());
  reportStmtError(ctx, rc, "SQLExecDirect", routine);
  if (rc != SQL_SUCCESS) return Fetch::Failed;
  rc = SQLFetch(ctx.statements.active());
  if (rc == SQL_NO_DATA) return Fetch::NoRow;
  if (rc != SQL_SUCCESS) {
    reportStmtError(ctx, rc, "SQLFetch", routine);
    return Fetch::Failed;
  }
  return Fetch::Row;
}

// One integer column of the fetched row; a failure is reported as `operation`.
SQLINTEGER intColumn(RepositoryContext& ctx, SQLUSMALLINT column, const char* operation, const char* routine) {
  SQLINTEGER value = 0;
  SQLLEN ind = 0;
  const SQLRETURN rc = SQLGetData(ctx.statements.active(), column, SQL_C_SLONG, &value, sizeof value, &ind);
  reportStmtError(ctx, rc, operation, routine);
  return value;
}

}  // namespace

namespace detail {

void noteUnwrittenElement(RepositoryContext& ctx, std::string_view name, int id, int typeId, int lengthId) {
  if (ctx.rs.parms.reportOnly) ctx.attempt.unwrittenElements.try_emplace(trimmedName(name), AttemptState::UnwrittenElement{id, typeId, lengthId});
}

void noteUnwrittenType(RepositoryContext& ctx, std::string_view rowName, int id) {
  if (ctx.rs.parms.reportOnly) ctx.attempt.unwrittenTypes.try_emplace(trimmedName(rowName), id);
}

}  // namespace detail

void findElementByName(RepositoryContext& ctx, const char* name, int* elementId, int* typeOrLengthId,
                       int hasLength) {
  const char* routine = "findElementByName";
  const AttemptState::KnownRow* known = nullptr;
  switch (detail::findKnown(ctx, true, name, routine, &known)) {
    case detail::Known::Found:
      takeFoundElement(ctx, name, known->id, known->typeId, known->lengthId, elementId, typeOrLengthId, hasLength);
      return;
    case detail::Known::Absent:
      *elementId = 0;
      *typeOrLengthId = 0;
      return;
    case detail::Known::Failed:
      return;
    case detail::Known::Ask:
      break;
  }
  const std::string& sql = detail::runText(ctx, detail::RunText::FindElement, [&] {
    return format(
      "SELECT ID_VALUE, TYPE_ID, MAX_LENGTH_ID FROM %sM_ELEMENT WHERE PROJECT = %d AND %s = ?",
      ctx.prefix().c_str(), ctx.attempt.projectKey, ctx.attempt.nameColumns.element);
  });
  switch (fetchByName(ctx, sql, name, routine)) {
    case Fetch::NoRow:
      // Not in the set: expected, not an error.
      *elementId = 0;
      *typeOrLengthId = 0;
      if (const auto* u = findUnwrittenElement(ctx, name)) {
        takeFoundElement(ctx, name, u->id, u->typeId, u->lengthId, elementId, typeOrLengthId, hasLength);
      }
      break;
    case Fetch::Row: {
      const SQLINTEGER id = intColumn(ctx, 1, "SQLGetData1", routine);
      const SQLINTEGER typeId = intColumn(ctx, 2, "SQLGetData2", routine);
      const SQLINTEGER maxLengthId = intColumn(ctx, 3, "SQLGetData3", routine);
      takeFoundElement(ctx, name, id, typeId, maxLengthId, elementId, typeOrLengthId, hasLength);
      break;
    }
    case Fetch::Failed:
      break;
  }
  detail::closeStatement(ctx, "SQLFreeStmt", routine);
}

void findTypeByName(RepositoryContext& ctx, const char* name, int* typeId) {
  const char* routine = "findTypeByName";
  std::string& rowName = ctx.statements.rowText;
  componentRowNameInto(ctx, name, rows::kTypeSuffix, rowName);
  const AttemptState::KnownRow* known = nullptr;
  switch (detail::findKnown(ctx, false, rowName, routine, &known)) {
    case detail::Known::Found:
      *typeId = known->id;
      return;
    case detail::Known::Absent:
      *typeId = 0;
      return;
    case detail::Known::Failed:
      return;
    case detail::Known::Ask:
      break;
  }
  const std::string& sql = detail::runText(ctx, detail::RunText::FindType, [&] {
    return format("SELECT ID_VALUE FROM %sM_TYPE WHERE PROJECT = %d AND %s = ?", ctx.prefix().c_str(),
                  ctx.attempt.projectKey, ctx.attempt.nameColumns.type);
  });
  switch (fetchByName(ctx, sql, rowName, routine)) {
    case Fetch::NoRow:
      // Not in the set: expected, not an error.
      *typeId = 0;
      if (ctx.rs.parms.reportOnly) {
        auto it = ctx.attempt.unwrittenTypes.find(rowName);
        if (it != ctx.attempt.unwrittenTypes.end()) *typeId = it->second;
      }
      break;
    case Fetch::Row:
      *typeId = intColumn(ctx, 1, "SQLGetData1", routine);
      break;
    case Fetch::Failed:
      break;
  }
  detail::closeStatement(ctx, "SQLFreeStmt", routine);
}

}  // namespace repo
