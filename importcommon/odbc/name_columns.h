// What a lookup by name compares the name with, per repository table: the
// rule the importers, the set tools, msgshow and the bench all find rows by.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string_view>

namespace odbc {

struct NameColumns {
  // NAME as the lookups compare it: trailing blanks cut.
  static constexpr const char* kTrimmed = "RTRIM(NAME)";
  // MariaDB's indexed generated column holding the same value.
  static constexpr const char* kGenerated = "NAME_RTRIM";
  const char* project = kTrimmed;
  const char* element = kTrimmed;
  const char* type = kTrimmed;
  const char* message = kTrimmed;
};

// RTRIM(NAME) for each table, or on MariaDB the generated column where the
// table in `tablePrefix`'s schema (the prefix ends with "."; empty is the
// connection's database) has one that compares exactly as NAME does.
// Asked quietly: a server that will not tell gets RTRIM(NAME) throughout.
NameColumns findNameColumns(SQLHDBC dbc, std::string_view tablePrefix);

}  // namespace odbc
