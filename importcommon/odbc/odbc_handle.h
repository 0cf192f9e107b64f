// One owned ODBC handle, shared by the importers' repository layer and the
// two tools; freeing it is the only thing it decides.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace odbc {

// Frees its handle (result ignored) when reset or destroyed. Whether a call
// on it failed is for the caller's reporter to judge, never for this class.
class OdbcHandle {
 public:
  explicit OdbcHandle(SQLSMALLINT type) : type_(type) {}
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& o) noexcept : type_(o.type_), handle_(std::exchange(o.handle_, nullptr)) {}
  OdbcHandle& operator=(OdbcHandle&& o) noexcept {
    if (this != &o) {
      reset();
      type_ = o.type_;
      handle_ = std::exchange(o.handle_, nullptr);
    }
    return *this;
  }
  ~OdbcHandle() { reset(); }

  SQLHANDLE get() const { return handle_; }
  // Forgets the handle without freeing it: for statements that a successful
  // disconnect has freed with their connection.
  void forget() { handle_ = SQL_NULL_HANDLE; }
  SQLHANDLE* out() { return &handle_; }
  void reset() {
    if (handle_ == SQL_NULL_HANDLE) return;
    // psqlODBC leaks a statement's prepared plan when a statement whose
    // execution failed is freed without being closed first.
    if (type_ == SQL_HANDLE_STMT) SQLFreeStmt(handle_, SQL_CLOSE);
    SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
  }

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

}  // namespace odbc
