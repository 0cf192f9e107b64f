// Which engine a connection reaches, and the session setting that follows
// from it on MariaDB; shared by the importers and the set tools.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace odbc {

// True when the server names itself MariaDB (or MySQL) in SQL_DBMS_NAME.
bool isMariadb(SQLHDBC dbc);
// True when the driver names its engine SQLite, which runs in the process.
bool isSqlite(SQLHDBC dbc);

// On MariaDB sets READ COMMITTED and returns the call's code; elsewhere
// SQL_SUCCESS with nothing done. The caller reports the code.
SQLRETURN readCommittedOnMariadb(SQLHDBC dbc);

}  // namespace odbc
