// Helpers shared by the layer's routines: statement text, bound parameters,
// and the execute-and-close step of an insert. Internal to the layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "console/console.h"
#include "repository.h"

namespace repo::detail {

// printf into a string; the format is checked at each call site.
std::string format(const char* fmt, ...) MR_PRINTF_FORMAT(1, 2);

// One bound character parameter: the text and its indicator stay here, in
// the caller's frame, until the statement has been executed and closed.
struct TextParam {
  explicit TextParam(std::string v) : value(std::move(v)) {}
  TextParam(const TextParam&) = delete;
  TextParam& operator=(const TextParam&) = delete;
  std::string value;
  SQLLEN indicator = SQL_NTS;
};

// Binds a character parameter (SQL_C_CHAR as SQL_CHAR, size 254). A value
// longer than 254 characters is refused, not sent truncated: the message
// names it, errSw is set, and false comes back (nothing bound).
bool bindText(RepositoryContext& ctx, SQLUSMALLINT number, TextParam& p, const char* operation,
              const char* routine);
// The same for a text the caller keeps, followed by a zero byte, until the
// statement has been executed and closed: a prepared statement copies it into
// its own buffer, so the rows written again and again allocate nothing.
bool bindText(RepositoryContext& ctx, SQLUSMALLINT number, std::string_view text, const char* operation,
              const char* routine);
// Binds a 32-bit integer (SQL_C_SLONG as SQL_INTEGER).
void bindInt(RepositoryContext& ctx, SQLUSMALLINT number, SQLINTEGER& value, const char* operation,
             const char* routine);
// Binds a 16-bit integer (SQL_C_SSHORT as SQL_SMALLINT).
void bindShort(RepositoryContext& ctx, SQLUSMALLINT number, SQLSMALLINT& value, const char* operation,
               const char* routine);

// The statements that a run issues again and again. Their texts depend only
// on the table prefix, the project key and the timestamp, so each is
// formatted once per run.
enum class RunText {
  Type,
  Length,
  LengthSized,
  Element,
  TypeMember,
  MemberAttr,
  FindElement,
  FindType,
  AttrUuid,
  AttrCopyBook,
  AttrMessageCobol,
  AttrElementCobol,
  AttrElementC,
  Count
};

// The text of `which`: made by `make` the first time, and again only when
// the prefix, timestamp or project key has changed since.
template <class Make>
const std::string& runText(RepositoryContext& ctx, RunText which, Make&& make) {
  if (ctx.statements.runTexts.empty() || ctx.statements.runTextsProjectKey != ctx.attempt.projectKey || ctx.statements.runTextsPrefix != ctx.prefix() ||
      ctx.statements.runTextsTimestamp != ctx.connection.timestamp) {
    ctx.statements.runTexts.assign(static_cast<std::size_t>(RunText::Count), std::string());
    ctx.statements.runTextsProjectKey = ctx.attempt.projectKey;
    ctx.statements.runTextsPrefix = ctx.prefix();
    ctx.statements.runTextsTimestamp = ctx.connection.timestamp;
  }
  std::string& text = ctx.statements.runTexts[static_cast<std::size_t>(which)];
  if (text.empty()) text = make();
  return text;
}

// Makes `text` the statement in progress: prepared on a handle of its own
// the first time (the result reported under `operation`), taken as it is
// every later time. The binds, execute and close that follow run on it.
// Returns the prepare's code (SQL_SUCCESS when it was prepared before).
SQLRETURN prepare(RepositoryContext& ctx, const std::string& text, const char* operation, const char* routine);

// prepare() for one row of an insert that may wait for others of its
// statement, to be sent with them as one statement (when the connection
// sends more than one row per statement and the run writes): the binds copy
// the row's values aside, and executeAndClose counts the row as written.
// Every other statement sends the waiting rows first (sendWaiting).
SQLRETURN prepareRow(RepositoryContext& ctx, const std::string& text, const char* operation, const char* routine);

// Sends every waiting row, table by table; false when a statement failed
// (the attempt then sends nothing more: AttemptState::waitingRowsFailed).
bool sendWaiting(RepositoryContext& ctx);
// Counts the row bound since prepareRow as waiting, and sends its table's
// rows once a statement's worth wait.
void addWaitingRow(RepositoryContext& ctx, WaitingRows& rows, const char* execOperation);

// Executes (unless report-only, or `allBound` is false: a value was refused
// or the row has no identifier) and closes the statement, reporting both;
// returns the close's code, or -1 when `allBound` is false so that no
// "Created" line claims a row that was never sent.
// With noRowIsNoData an execution that reached no row counts as SQL_NO_DATA
// even where the driver returns SQL_SUCCESS for it (MariaDB's does).
// `executeRc`, when given, receives the execute's code (SQL_ERROR when
// nothing was executed).
SQLRETURN executeAndClose(RepositoryContext& ctx, bool allBound, const char* execOperation,
                          const char* closeOperation, const char* routine, bool noRowIsNoData = false,
                          SQLRETURN* executeRc = nullptr);

// Report-only runs send no UPDATE, so they look for the rows it would
// update instead: `probe` is a SELECT of those rows, run on the run's own
// handle. None found, or a failing probe, is reported under `execOperation`
// as the writing run reports its UPDATE, so both runs end alike. Does
// nothing in a writing run.
void probeUpdatedRows(RepositoryContext& ctx, std::string probe, const char* execOperation,
                      const char* closeOperation, const char* routine);

// Closes the statement in progress (SQL_CLOSE: its cursor, not the prepared
// statement) and reports the result.
SQLRETURN closeStatement(RepositoryContext& ctx, const char* operation, const char* routine);

// The three identifier counters of a run (RepositoryContext).
enum class IdCounter { NextId, AttrId, MemberAttrId };

// True when `value` of counter `which` may be handed out: it must lie below
// 2,147,483,647 so that the counter can move on without leaving 32 bits.
// Otherwise prints the counter's message (once per run), sets errSw and
// returns false; the caller then leaves its row unwritten.
bool idLeft(RepositoryContext& ctx, std::int32_t value, IdCounter which);

// The identifier after `value`; 2,147,483,647 has none and is kept, for
// idLeft to refuse.
inline std::int32_t nextAfter(std::int32_t value) {
  return value < std::numeric_limits<std::int32_t>::max() ? value + 1 : value;
}

// Report-only runs: notes a row the run would have written, for the lookups.
void noteUnwrittenElement(RepositoryContext& ctx, std::string_view name, int id, int typeId, int lengthId);
void noteUnwrittenType(RepositoryContext& ctx, std::string_view rowName, int id);

// What the run knows of a name without asking the database.
enum class Known { Ask, Absent, Found, Failed };
// Answers a lookup of `name` in M_ELEMENT (`elements`) or M_TYPE from what
// the set held at the first lookup and what the run wrote since; reads the
// set the first time. Ask means the statement must answer; a read that
// fails is reported under `routine` as the lookup's own statement would be,
// and comes back as Failed.
Known findKnown(RepositoryContext& ctx, bool elements, std::string_view name, const char* routine,
                const AttemptState::KnownRow** row);
// A row the run has written, for the lookups after it.
void noteKnown(RepositoryContext& ctx, bool elements, std::string_view name, int id, int typeId, int lengthId);
// Makes room for the rows a run is about to write (reserveKeys).
void reserveKnown(RepositoryContext& ctx, std::size_t types, std::size_t typeBytes, std::size_t elements,
                  std::size_t elementBytes);

// Sets ctx.attempt.nameColumns for the connected database and the table prefix.
void findNameColumns(RepositoryContext& ctx);

// The decimal text of `value` in `buf`, as a view of it.
inline std::string_view decimal(int value, char (&buf)[16]) {
  const int n = std::snprintf(buf, sizeof buf, "%d", value);
  return std::string_view(buf, static_cast<std::size_t>(n));
}

// typeMemberKey() in `buf`, as a view of it.
inline std::string_view typeMemberKeyInto(int typeId, int childId, char (&buf)[32]) {
  const int n = std::snprintf(buf, sizeof buf, "%d:%d", typeId, childId);
  return std::string_view(buf, static_cast<std::size_t>(n));
}

inline SQLCHAR* sqlText(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

}  // namespace repo::detail
