// Finding an element or a type of the message set by name, so that an import
// reuses what earlier imports wrote.
#include <string>

#include "repository.h"
#include "statement.h"

namespace repo {

using detail::format;
using detail::TextParam;

void findElementByName(RepositoryContext& ctx, const char* name, int* elementId, int* typeOrLengthId,
                       int hasLength) {
  common::RunState& rs = ctx.rs;
  const char* routine = "findElementByName";
  TextParam elementName(name);
  const std::string& sql = detail::runText(ctx, detail::RunText::FindElement, [&] {
    return format(
      "SELECT ID_VALUE, TYPE_ID, MAX_LENGTH_ID FROM %sM_ELEMENT WHERE PROJECT = %d AND RTRIM(NAME) = ?",
      ctx.prefix().c_str(), ctx.projectKey);
  });
  // Prepared once per run and executed for every name; a failed prepare is
  // what a failed direct execution was, and is reported as one.
  if (detail::prepare(ctx, sql, "SQLExecDirect", routine) == SQL_SUCCESS &&
      detail::bindText(ctx, 1, elementName, "SQLBindParameter1", routine)) {
    SQLRETURN rc = SQLExecute(ctx.activeStmt());
    reportStmtError(ctx, rc, "SQLExecDirect", routine);
    if (rc == SQL_SUCCESS) {
      rc = SQLFetch(ctx.activeStmt());
      if (rc == SQL_NO_DATA) {
        // Not in the set: expected, not an error.
        *elementId = 0;
        *typeOrLengthId = 0;
      } else if (rc != SQL_SUCCESS) {
        reportStmtError(ctx, rc, "SQLFetch", routine);
      } else {
        SQLINTEGER id = 0;
        SQLINTEGER typeId = 0;
        SQLINTEGER maxLengthId = 0;
        SQLLEN ind = 0;
        rc = SQLGetData(ctx.activeStmt(), 1, SQL_C_SLONG, &id, sizeof id, &ind);
        reportStmtError(ctx, rc, "SQLGetData1", routine);
        rc = SQLGetData(ctx.activeStmt(), 2, SQL_C_SLONG, &typeId, sizeof typeId, &ind);
        reportStmtError(ctx, rc, "SQLGetData2", routine);
        rc = SQLGetData(ctx.activeStmt(), 3, SQL_C_SLONG, &maxLengthId, sizeof maxLengthId, &ind);
        reportStmtError(ctx, rc, "SQLGetData3", routine);
        *elementId = id;
        if (maxLengthId == 0) {
          *typeOrLengthId = typeId;
          ++ctx.counters.typesReused;
          if (hasLength == 1) {
            rs.con.print("***** Error - Element %s already exists in message set and is a different type\n", name);
            rs.setError();
          }
        } else {
          *typeOrLengthId = maxLengthId;
          ++ctx.counters.elementsReused;
          if (hasLength == 0) {
            rs.con.print("***** Error - Element %s already exists in message set and is a different type\n", name);
            rs.setError();
          }
        }
      }
    }
  }
  detail::closeStatement(ctx, "SQLFreeStmt", routine);
}

void findTypeByName(RepositoryContext& ctx, const char* name, int* typeId) {
  const char* routine = "findTypeByName";
  TextParam rowName(componentRowName(ctx, name, "_TYPE"));
  const std::string& sql = detail::runText(ctx, detail::RunText::FindType, [&] {
    return format("SELECT ID_VALUE FROM %sM_TYPE WHERE PROJECT = %d AND RTRIM(NAME) = ?",
                           ctx.prefix().c_str(), ctx.projectKey);
  });
  // Prepared once per run and executed for every name; a failed prepare is
  // what a failed direct execution was, and is reported as one.
  if (detail::prepare(ctx, sql, "SQLExecDirect", routine) == SQL_SUCCESS &&
      detail::bindText(ctx, 1, rowName, "SQLBindParameter1", routine)) {
    SQLRETURN rc = SQLExecute(ctx.activeStmt());
    reportStmtError(ctx, rc, "SQLExecDirect", routine);
    if (rc == SQL_SUCCESS) {
      rc = SQLFetch(ctx.activeStmt());
      if (rc == SQL_NO_DATA) {
        // Not in the set: expected, not an error.
        *typeId = 0;
      } else if (rc != SQL_SUCCESS) {
        reportStmtError(ctx, rc, "SQLFetch", routine);
      } else {
        SQLINTEGER id = 0;
        SQLLEN ind = 0;
        rc = SQLGetData(ctx.activeStmt(), 1, SQL_C_SLONG, &id, sizeof id, &ind);
        reportStmtError(ctx, rc, "SQLGetData1", routine);
        *typeId = id;
      }
    }
  }
  detail::closeStatement(ctx, "SQLFreeStmt", routine);
}

}  // namespace repo
