// The driver's own words after a database error line: one "*****" line per
// diagnostic record, and the hint after a data source that was not found.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>

#include "console/console.h"

namespace odbc {

using GetDiagRecFn = SQLRETURN (*)(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                                   SQLINTEGER* nativeError, SQLCHAR* text, SQLSMALLINT bufferLength,
                                   SQLSMALLINT* textLength);

// A driver message made fit for one console line: every control character
// (line breaks included) becomes a blank, trailing blanks go, and the value of
// any password keyword (PWD=, PASSWORD=, as a connection string writes them)
// becomes "********".
std::string diagMessageLine(std::string_view message);

// Prints "***** <message>" for every diagnostic record `handle` holds, in
// record order; prints nothing for a record without text, or when there is
// none or it cannot be read.
void printDiagMessages(console::Console& out, GetDiagRecFn getDiagRec, SQLSMALLINT handleType, SQLHANDLE handle);

using GetDiagFieldFn = SQLRETURN (*)(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record,
                                     SQLSMALLINT field, SQLPOINTER info, SQLSMALLINT bufferLength,
                                     SQLSMALLINT* stringLength);

// Whether record 1 of `handle` carries `state` (IM002 after a data source
// that was not found); false when it cannot be read.
bool hasSqlState(GetDiagFieldFn getDiagField, SQLSMALLINT handleType, SQLHANDLE handle, const char* state);

// Prints the line that names the data source looked for and says whether
// ODBCINI was set.
void printDataSourceHint(console::Console& out, const char* dsn, bool odbciniSet);

// Whether the ODBCINI variable is set. The driver manager reads it; the
// programs look at it only to say so in the hint above.
bool odbciniIsSet();

}  // namespace odbc
