// The engine of a connection and MariaDB's isolation level.
#include "odbc/dbms.h"

#include <cstring>
#include <initializer_list>

namespace odbc {

namespace {

// Whether SQL_DBMS_NAME holds any of `names`.
bool dbmsNamed(SQLHDBC dbc, std::initializer_list<const char*> names) {
  char dbms[64] = {};
  SQLSMALLINT length = 0;
  if (SQLGetInfo(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &length) != SQL_SUCCESS) return false;
  for (const char* name : names) {
    if (std::strstr(dbms, name) != nullptr) return true;
  }
  return false;
}

}  // namespace

bool isMariadb(SQLHDBC dbc) { return dbmsNamed(dbc, {"MariaDB", "MySQL"}); }

bool isSqlite(SQLHDBC dbc) { return dbmsNamed(dbc, {"SQLite"}); }

// NOTE: MariaDB's InnoDB at its default REPEATABLE READ keeps the locks of
// every row, and of the gaps between rows, that a locking statement reads on
// its way to its own rows, and plain reads come from a snapshot that may
// predate a lock. READ COMMITTED keeps the locks of the rows found only and
// reads what was committed. A statement still waits for a row that another
// transaction holds whenever it has to read it, so the tables the importers
// fill are indexed by set. Other engines keep their own default.
SQLRETURN readCommittedOnMariadb(SQLHDBC dbc) {
  if (!isMariadb(dbc)) return SQL_SUCCESS;
  return SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED),
                           SQL_IS_UINTEGER);
}

}  // namespace odbc
