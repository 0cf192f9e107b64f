// Statement text, parameter binding and the execute-and-close step shared by
// every routine that writes or reads through the run's statement handle.
#include "statement.h"

#include <cstdarg>
#include <cstdio>

namespace repo::detail {

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  }
  va_end(args);
  return out;
}

bool bindText(RepositoryContext& ctx, SQLUSMALLINT number, TextParam& p, const char* operation,
              const char* routine) {
  if (p.value.size() > kMaxParamChars) {
    ctx.rs.con.print("***** Error - value longer than %d characters not sent to the database (%s) in routine %s\n",
                     static_cast<int>(kMaxParamChars), p.value.c_str(), routine);
    ctx.rs.setError();
    return false;
  }
  const SQLRETURN rc = SQLBindParameter(ctx.stmt.get(), number,
                                        SQL_PARAM_INPUT,                           // input only
                                        SQL_C_CHAR,                                // C type
                                        SQL_CHAR,                                  // SQL type
                                        kMaxParamChars,                            // column size
                                        0,                                         // decimal digits
                                        p.value.data(),                            // value
                                        static_cast<SQLLEN>(p.value.size() + 1),   // buffer length
                                        &p.indicator);                             // SQL_NTS
  reportStmtError(ctx, rc, operation, routine);
  return true;
}

void bindInt(RepositoryContext& ctx, SQLUSMALLINT number, SQLINTEGER& value, const char* operation,
             const char* routine) {
  const SQLRETURN rc = SQLBindParameter(ctx.stmt.get(), number,
                                        SQL_PARAM_INPUT,  // input only
                                        SQL_C_SLONG,      // C type
                                        SQL_INTEGER,      // SQL type
                                        0,                // column size
                                        0,                // decimal digits
                                        &value,           // value
                                        sizeof value,     // buffer length (4)
                                        nullptr);         // never NULL
  reportStmtError(ctx, rc, operation, routine);
}

void bindShort(RepositoryContext& ctx, SQLUSMALLINT number, SQLSMALLINT& value, const char* operation,
               const char* routine) {
  const SQLRETURN rc = SQLBindParameter(ctx.stmt.get(), number,
                                        SQL_PARAM_INPUT,  // input only
                                        SQL_C_SSHORT,     // C type
                                        SQL_SMALLINT,     // SQL type
                                        0,                // column size
                                        0,                // decimal digits
                                        &value,           // value
                                        sizeof value,     // buffer length (2)
                                        nullptr);         // never NULL
  reportStmtError(ctx, rc, operation, routine);
}

void prepare(RepositoryContext& ctx, std::string& text, const char* operation, const char* routine) {
  const SQLRETURN rc = SQLPrepare(ctx.stmt.get(), sqlText(text), SQL_NTS);
  reportStmtError(ctx, rc, operation, routine);
}

SQLRETURN executeAndClose(RepositoryContext& ctx, bool allBound, const char* execOperation,
                          const char* closeOperation, const char* routine) {
  if (allBound && !ctx.rs.parms.reportOnly) {
    const SQLRETURN rc = SQLExecute(ctx.stmt.get());
    reportStmtError(ctx, rc, execOperation, routine);
  }
  const SQLRETURN closeRc = closeStatement(ctx, closeOperation, routine);
  return allBound ? closeRc : SQL_ERROR;
}

SQLRETURN closeStatement(RepositoryContext& ctx, const char* operation, const char* routine) {
  const SQLRETURN rc = SQLFreeStmt(ctx.stmt.get(), SQL_CLOSE);
  reportStmtError(ctx, rc, operation, routine);
  return rc;
}

}  // namespace repo::detail
