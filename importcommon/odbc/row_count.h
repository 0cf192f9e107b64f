// The answer of a searched UPDATE or DELETE that touched no row.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace odbc {

// ODBC 3 answers a searched UPDATE or DELETE that touched no row with
// SQL_NO_DATA; MariaDB's driver answers SQL_SUCCESS with a row count of 0.
// Returns `rc` with that case turned into SQL_NO_DATA.
inline SQLRETURN noRowAsNoData(SQLHSTMT stmt, SQLRETURN rc) {
  SQLLEN rows = -1;
  if (rc == SQL_SUCCESS && SQLRowCount(stmt, &rows) == SQL_SUCCESS && rows == 0) return SQL_NO_DATA;
  return rc;
}

}  // namespace odbc
