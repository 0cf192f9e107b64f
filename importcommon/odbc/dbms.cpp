// The engine of a connection and MariaDB's isolation level.
#include "odbc/dbms.h"

#include <cstring>

namespace odbc {

bool isMariadb(SQLHDBC dbc) {
  char dbms[64] = {};
  SQLSMALLINT length = 0;
  if (SQLGetInfo(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &length) != SQL_SUCCESS) return false;
  return std::strstr(dbms, "MariaDB") != nullptr || std::strstr(dbms, "MySQL") != nullptr;
}

// NOTE: MariaDB's InnoDB at its default REPEATABLE READ locks every row that
// a statement reads to find its own: a lock or a delete by set key scanning
// a table would wait for work on other sets, and reads come from a snapshot
// that may predate a lock. READ COMMITTED locks the rows found only and
// reads what was committed. Other engines keep their own default.
SQLRETURN readCommittedOnMariadb(SQLHDBC dbc) {
  if (!isMariadb(dbc)) return SQL_SUCCESS;
  return SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED),
                           SQL_IS_UINTEGER);
}

}  // namespace odbc
