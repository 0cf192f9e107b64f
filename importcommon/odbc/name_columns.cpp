// What the name lookups compare a name with. MariaDB indexes no expression:
// its repository tables carry a generated column holding RTRIM(NAME) with an
// index on it, and servers before 11.8 use that index only when a query names
// the column. Written as RTRIM(NAME), every lookup of an import would read all
// the set's rows, and an import would take time growing with the square of
// its size.
#include "name_columns.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "dbms.h"
#include "odbc_handle.h"

namespace odbc {

namespace {

// "rtrim(`NAME`)" as the server shows the definition, in any case and
// spacing: the column then holds exactly what RTRIM(NAME) gives.
bool isTrimmedName(std::string expression) {
  std::erase_if(expression, [](unsigned char c) { return c == '`' || std::isspace(c) != 0; });
  std::transform(expression.begin(), expression.end(), expression.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return expression == "rtrim(name)";
}

}  // namespace

NameColumns findNameColumns(SQLHDBC dbc, std::string_view tablePrefix) {
  if (!isMariadb(dbc)) return {};
  // A server that will not tell leaves the lookups as written, which give
  // the same rows, only slower.
  OdbcHandle stmt{SQL_HANDLE_STMT};
  if (SQLAllocHandle(SQL_HANDLE_STMT, dbc, stmt.out()) != SQL_SUCCESS) return {};
  std::string schema(tablePrefix);
  if (!schema.empty()) schema.pop_back();  // the prefix ends with "."
  // The column compares as NAME does only when it also has NAME's character
  // set, collation and length: a NAME made binary beside a case-blind column
  // would let "demo" find "DEMO".
  std::string sql =
      "SELECT G.TABLE_NAME, G.GENERATION_EXPRESSION FROM information_schema.COLUMNS G "
      "JOIN information_schema.COLUMNS N ON N.TABLE_SCHEMA = G.TABLE_SCHEMA AND N.TABLE_NAME = G.TABLE_NAME "
      "AND N.COLUMN_NAME = 'NAME' "
      "WHERE G.TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND G.COLUMN_NAME = 'NAME_RTRIM' "
      "AND G.TABLE_NAME IN ('PROJECT', 'M_ELEMENT', 'M_TYPE', 'M_MESSAGE') "
      "AND G.CHARACTER_SET_NAME <=> N.CHARACTER_SET_NAME AND G.COLLATION_NAME <=> N.COLLATION_NAME "
      "AND G.CHARACTER_MAXIMUM_LENGTH <=> N.CHARACTER_MAXIMUM_LENGTH";
  SQLLEN schemaLength = static_cast<SQLLEN>(schema.size());
  if (!SQL_SUCCEEDED(SQLBindParameter(stmt.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 64, 0,
                                      schema.data(), schemaLength, &schemaLength)) ||
      !SQL_SUCCEEDED(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
    return {};
  }
  char table[130] = {};
  char expression[512] = {};
  SQLLEN tableInd = 0;
  SQLLEN expressionInd = 0;
  SQLBindCol(stmt.get(), 1, SQL_C_CHAR, table, sizeof table, &tableInd);
  SQLBindCol(stmt.get(), 2, SQL_C_CHAR, expression, sizeof expression, &expressionInd);
  NameColumns found;
  while (SQL_SUCCEEDED(SQLFetch(stmt.get()))) {
    if (tableInd == SQL_NULL_DATA || expressionInd == SQL_NULL_DATA || !isTrimmedName(expression)) continue;
    const std::string_view name(table);
    const char** column = name == "PROJECT"     ? &found.project
                          : name == "M_ELEMENT" ? &found.element
                          : name == "M_TYPE"    ? &found.type
                          : name == "M_MESSAGE" ? &found.message
                                                : nullptr;
    if (column != nullptr) *column = NameColumns::kGenerated;
  }
  return found;
}

}  // namespace odbc
