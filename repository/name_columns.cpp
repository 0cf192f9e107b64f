// The lookups' name columns, found once per attempt by the shared rule.
#include "odbc/name_columns.h"
#include "repository.h"
#include "statement.h"

namespace repo::detail {

void findNameColumns(RepositoryContext& ctx) {
  ctx.attempt.nameColumns = odbc::findNameColumns(ctx.connection.dbc.get(), ctx.prefix());
}

}  // namespace repo::detail
