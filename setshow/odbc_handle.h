// One owned ODBC handle of setshow; freeing it is the only thing it decides.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace show {

// Frees its handle (result ignored) when reset or destroyed. Whether a call
// on it failed is for the reporter to judge, never for this class.
class OdbcHandle {
 public:
  explicit OdbcHandle(SQLSMALLINT type) : type_(type) {}
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  ~OdbcHandle() { reset(); }

  SQLHANDLE get() const { return handle_; }
  SQLHANDLE* out() { return &handle_; }
  void reset() {
    // NOTE: psqlodbc leaks a statement's prepared plan when a statement whose
    // execution failed is freed without being closed first.
    if (handle_ != SQL_NULL_HANDLE && type_ == SQL_HANDLE_STMT) SQLFreeStmt(handle_, SQL_CLOSE);
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
  }

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

}  // namespace show
