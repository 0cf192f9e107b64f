// The repository access layer of the importers: one connection, one
// transaction, one statement handle; inserts, lookups and the message rows.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <unordered_set>

#include "run_state.h"

namespace repo {

// Built-in repository type of every simple element and attribute element.
constexpr int kStringTypeId = 50105;

// Keys written once per run; a duplicate prints the register's message.
class KeyRegister {
 public:
  // true when added; false (after the message and errSw) for a duplicate.
  bool registerKey(common::RunState& rs, const std::string& key, const char* duplicateFormat);
  bool contains(const std::string& key) const { return keys_.count(key) != 0; }
  void add(const std::string& key) { keys_.insert(key); }

 private:
  std::unordered_set<std::string> keys_;
};

struct RepositoryCounters {
  int messages = 0;
  int elements = 0;
  int lengths = 0;
  int types = 0;
  int typeMembers = 0;
  int memberAttributes = 0;
  int attributes = 0;
  int elementsReused = 0;
  int typesReused = 0;
};

// Owns one ODBC handle; frees it (result ignored) when destroyed.
class OdbcHandle {
 public:
  OdbcHandle() = default;
  explicit OdbcHandle(SQLSMALLINT type) : type_(type) {}
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& o) noexcept : type_(o.type_), h_(o.h_) { o.h_ = SQL_NULL_HANDLE; }
  OdbcHandle& operator=(OdbcHandle&& o) noexcept;
  ~OdbcHandle() { reset(); }

  SQLHANDLE get() const { return h_; }
  SQLHANDLE* out() { return &h_; }
  SQLSMALLINT type() const { return type_; }
  void setType(SQLSMALLINT t) { type_ = t; }
  // Frees the handle now (result ignored).
  void reset();

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE h_ = SQL_NULL_HANDLE;
};

struct RepositoryContext {
  explicit RepositoryContext(common::RunState& r) : rs(r) {}
  ~RepositoryContext();

  common::RunState& rs;
  // Destroyed in reverse order: statement, connection, environment.
  OdbcHandle env{SQL_HANDLE_ENV};
  OdbcHandle dbc{SQL_HANDLE_DBC};
  OdbcHandle stmt{SQL_HANDLE_STMT};
  bool connected = false;

  std::string tablePrefix;  // SCHEMA setting ("" or "NAME.")
  std::string timestamp;    // run timestamp, "%Y-%m-%d-%H.%M.%S"
  std::int16_t projectKey = 0;
  std::int32_t nextElementId = 0;
  std::int32_t nextAttrId = 0;
  std::int32_t nextMbrAttr = 0;
  RepositoryCounters counters;

  KeyRegister elementKeys;
  KeyRegister lengthKeys;
  KeyRegister typeKeys;
  KeyRegister typeMemberKeys;
  KeyRegister memberAttrKeys;
  KeyRegister attrKeys;
};

// Judges one ODBC return code: anything but SQL_SUCCESS prints the error line
// (SQLSTATE of the first diagnostic record) and sets errSw.
void reportDbError(common::RunState& rs, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                   const char* operation, const char* routine);
void reportEnvError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine);
void reportConnError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine);
void reportStmtError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine);

// 0 when connected; -1 when the handles cannot be allocated; else the
// connect call's return code.
int connectToKEL(RepositoryContext& ctx, const char* dsn, const char* user, const char* password);
int getKELInfo(RepositoryContext& ctx);
// 1 when the message must not be added (it exists, or the check failed).
int checkDupMessageName(RepositoryContext& ctx, const char* messageName);
// Commits or rolls back, prints the rollback lines, closes the connection.
// `mainName` is the routine name of the disconnect report ("main"/"Main").
void endTransaction(RepositoryContext& ctx, const char* mainName);

int createType(RepositoryContext& ctx, const char* name);
int createLength(RepositoryContext& ctx, const char* name);
int createElement(RepositoryContext& ctx, const char* name, int typeId, int lengthId);
void createTypeMember(RepositoryContext& ctx, int typeId, int childId, std::int16_t seqNum,
                      std::int16_t mandatory, std::int16_t repeat, const char* typeName,
                      const char* memberName);
void createMemberAttr(RepositoryContext& ctx, int attrId, int typeId, int childId);

int createMessage(RepositoryContext& ctx, const char* rowName, int typeId);
void insertMessageAttributes(RepositoryContext& ctx, int messageId, const char* rowName);
void insertLanguageNames(RepositoryContext& ctx, int elementId, const char* elementName);
void updateNextElementId(RepositoryContext& ctx);
void updateParserType(RepositoryContext& ctx);

void findElementByName(RepositoryContext& ctx, const char* name, int* elementId, int* typeOrLengthId,
                       int hasLength);
void findTypeByName(RepositoryContext& ctx, const char* name, int* typeId);

std::string makeCobolName(const std::string& name);
std::string makeCName(const std::string& name);
std::string makeCopyBookName(const std::string& rowName);

}  // namespace repo
