// The repository access layer of the importers: one connection, one
// transaction, one statement handle; inserts, lookups and the message rows.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "odbc/name_columns.h"
#include "odbc/odbc_handle.h"
#include "console/password_mask.h"
#include "odbc/row_conventions.h"
#include "run_state.h"

namespace repo {

constexpr int kStringTypeId = rows::kStringTypeId;
// Declared size of every bound character parameter; longer values are refused.
constexpr std::size_t kMaxParamChars = 254;
// SEQUENCE_NUM is 16 bits wide: the largest member position of a type.
constexpr int kMaxSequenceNum = 32767;
// The mask printed wherever a message shows the password.
using console::kPasswordMask;

// Which duplicate message a register prints.
enum class KeyKind { Element, Length, Type, TypeMember, MemberAttribute, Attribute };

// Keys written once per run; a duplicate prints the register's message.
// Every key is kept, however many there are. Most keys are identifiers in
// decimal ("1042") or pairs of them ("1042:1077"): those are kept as one
// 64-bit number each in an open-addressing set, which holds the hundreds of
// thousands of a large import in a few megabytes. Any other key (a name) sits
// in one text area with an open-addressing index over it. So registering a
// key allocates nothing per key, and a name that is the decimal text of an
// identifier meets that identifier.
class KeyRegister {
 public:
  explicit KeyRegister(KeyKind kind) : kind_(kind) {}

  // true when added; false (after the message and errSw) for a duplicate.
  bool registerKey(common::RunState& rs, std::string_view key);
  bool contains(std::string_view key) const;
  // Adds a key that is not there yet.
  void add(std::string_view key);
  // Makes room for `names` more names of `textBytes` bytes in all and
  // `numbers` more identifier keys, so that the run registers them without
  // growing; the register still grows past that.
  void reserve(std::size_t names, std::size_t textBytes, std::size_t numbers);
  KeyKind kind() const { return kind_; }

 private:
  struct Slot {
    std::uint32_t offset = 0;  // 1 + the key's offset in text_; 0 = empty
    std::uint32_t hash = 0;
  };
  // The slot holding `key`, or the empty slot where it belongs.
  std::size_t find(std::string_view key, std::uint32_t hash) const;
  std::size_t findNumber(std::uint64_t number) const;
  // Adds `key` unless it is there; false when it was.
  bool insert(std::string_view key);
  // Moves every key into an index of `size` slots.
  void rehash(std::size_t size);
  void rehashNumbers(std::size_t size);

  KeyKind kind_;
  std::vector<char> text_;   // the names, each followed by a zero byte
  std::vector<Slot> slots_;  // at most three quarters full
  std::size_t count_ = 0;
  std::vector<std::uint64_t> numbers_;  // the same; kNoNumber marks a free slot
  std::size_t numberCount_ = 0;
};

struct RepositoryContext;
// Sizes the run's key registers for what it is about to write, at most:
// `types` type rows whose names have `typeBytes` bytes in all, `elements`
// element rows with `elementBytes`, `lengths` of them with a length, and
// `members` type members.
void reserveKeys(RepositoryContext& ctx, std::size_t types, std::size_t typeBytes, std::size_t elements,
                 std::size_t elementBytes, std::size_t lengths, std::size_t members);

// Key of one type member: the two identifiers with a separator between them,
// so that (12, 3) and (1, 23) stay distinct.
std::string typeMemberKey(int typeId, int childId);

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

using odbc::OdbcHandle;

// The few ODBC calls that tests replace to script failures a real driver
// will not produce on demand. The real API unless a test says otherwise.
struct OdbcApi {
  SQLRETURN (*getDiagField)(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record,
                            SQLSMALLINT field, SQLPOINTER info, SQLSMALLINT bufferLength,
                            SQLSMALLINT* stringLength) = &SQLGetDiagField;
  SQLRETURN (*getDiagRec)(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                          SQLINTEGER* nativeError, SQLCHAR* text, SQLSMALLINT bufferLength,
                          SQLSMALLINT* textLength) = &SQLGetDiagRec;
  SQLRETURN (*connect)(SQLHDBC dbc, SQLCHAR* dsn, SQLSMALLINT dsnLength, SQLCHAR* user,
                       SQLSMALLINT userLength, SQLCHAR* password,
                       SQLSMALLINT passwordLength) = &SQLConnect;
};

// A statement prepared once per run on a handle of its own, with the buffers
// that its markers stay bound to: a value is copied in before each execute,
// and the marker is bound only the first time (binding again costs the
// SQLite driver more than the insert itself).
struct PreparedStatement {
  struct Param {
    char kind = 0;  // 0 not bound yet; 'i' 32-bit, 's' 16-bit, 't' character
    SQLINTEGER intValue = 0;
    SQLSMALLINT shortValue = 0;
    SQLLEN indicator = SQL_NTS;
    char text[kMaxParamChars + 1] = {};
  };
  OdbcHandle handle{SQL_HANDLE_STMT};
  std::array<Param, 8> params;  // no statement of the layer has more markers
};

// Rows of one insert statement that wait to be sent together, as one
// statement of many rows: their values in marker order, row after row.
struct WaitingRows {
  std::string rowText;   // the statement of one row
  std::string tuple;     // its VALUES list, "(?, ?, ...)"
  int markers = 0;       // per row
  int most = 1;          // rows of a statement
  int rows = 0;          // waiting
  // The console's hold mark at the first of them: the messages from there
  // on wait with them.
  std::uint64_t heldFrom = 0;
  // What a failure is reported under when it cannot be replayed.
  const char* routine = "";
  const char* execOperation = "SQLExecute";
  // Room for the rows waiting, up to the most a statement takes; it moves
  // only while it grows, before the statement of that size is bound to it.
  std::vector<PreparedStatement::Param> values;
  // The statements of that many rows, prepared once and bound to `values`.
  std::unordered_map<int, std::unique_ptr<OdbcHandle>> bySize;
};

// One new UUID: status 0 with its 36-character lower-case text, or a
// non-zero status.
struct UuidResult {
  int status = 0;
  std::string text;
};
UuidResult generateUuid();

// What survives a retried attempt: the connection with its API seam and
// fault hooks, and what the driver set before the context read.
struct RepositoryConnection {
  OdbcApi api;
  UuidResult (*makeUuid)() = &generateUuid;
  // Destroyed after the statements (RepositoryContext frees them first).
  OdbcHandle env{SQL_HANDLE_ENV};
  OdbcHandle dbc{SQL_HANDLE_DBC};
  bool connected = false;
  // Set by the drivers from SCHEMA; the layer reads rs.parms.tableSchema,
  // which is the same text.
  std::string tablePrefix;
  std::string timestamp;  // run timestamp, "%Y-%m-%d-%H.%M.%S"
  // Rows of one table sent in one insert statement; 1 sends each row by
  // itself (report-only runs, and the replay of an attempt whose rows were
  // refused).
  int rowsPerStatement = 1;
  // The UUID the replayed attempt gave its message, for the replay.
  std::string replayUuid;
};

// The statements of the connection and the buffers bound to them; freed
// before the connection closes and at each retry.
struct StatementCache {
  OdbcHandle stmt{SQL_HANDLE_STMT};
  // Statements prepared once and executed again, by statement text.
  std::unordered_map<std::string, std::unique_ptr<PreparedStatement>> prepared;
  // A statement whose prepare failed, kept until its binds and execute have
  // been tried and reported, as they were on the run's own handle.
  std::unique_ptr<PreparedStatement> failedPrepare;
  // Rows not sent yet, by their one-row statement text, and in the order
  // their tables were first written (the order they are sent in).
  std::unordered_map<std::string, std::unique_ptr<WaitingRows>> waiting;
  std::vector<WaitingRows*> waitingOrder;
  int waitingRows = 0;
  // The row being bound, when it is to wait; null otherwise.
  WaitingRows* row = nullptr;
  // Texts of the row being written (row names, language names), their
  // buffers kept from row to row so that writing a row allocates nothing.
  std::string rowText;
  std::string rowText2;
  // The indicator of texts bound on the run's own handle: SQL_NTS, read by
  // the driver at execution.
  SQLLEN ntsIndicator = SQL_NTS;
  // The statement in progress; null means `stmt`, with the caller's buffers
  // bound directly.
  PreparedStatement* current = nullptr;
  // Statement texts formatted once per run (detail::runText), valid while the
  // prefix, timestamp and project key they were made with stay the same.
  std::vector<std::string> runTexts;
  std::string runTextsPrefix;
  std::string runTextsTimestamp;
  std::int16_t runTextsProjectKey = 0;

  SQLHSTMT active() const { return current != nullptr ? current->handle.get() : stmt.get(); }
  // Frees every statement handle.
  void free();
  // Forgets every statement handle, after a disconnect freed them.
  void forget();
};

// What one attempt reads and writes: a retry replaces it whole
// (`attempt = {}`), so a field added here starts every attempt afresh.
struct AttemptState {
  // What each name lookup compares the name with (detail::findNameColumns).
  odbc::NameColumns nameColumns;
  // The SQLSTATE of a transaction conflict (a certification failure or a
  // deadlock) when one was the attempt's first error; empty otherwise.
  std::string conflictState;
  // getKELInfo found no PROJECT row of MESSAGESET's name.
  bool messageSetMissing = false;
  // Names found as an element of the other kind (simple or not) so far.
  int kindClashes = 0;
  // A statement of waiting rows failed: the attempt sends nothing more, its
  // messages from the first waiting row on are taken back, and it is run
  // again sending each row by itself (replayRowByRow), which reports the
  // failing row as it always was.
  bool waitingRowsFailed = false;
  // A database error was reported: a later failure of waiting rows is
  // reported as it comes too, as each row's failure was after it.
  bool databaseErrorReported = false;
  // The message's UUID, for a replay to write the same one.
  std::string messageUuid;

  std::int16_t projectKey = 0;
  std::int32_t nextElementId = 0;
  std::int32_t nextAttrId = 0;
  std::int32_t nextMbrAttr = 0;
  RepositoryCounters counters;
  // The identifier counters found with no identifier left, one bit each
  // (detail::IdCounter), so each is reported once.
  unsigned exhaustedCounters = 0;
  // The counters whose stored value lay outside 0..2147483647, as stored
  // (by detail::IdCounter; empty when in range). Such a counter is left at
  // 2,147,483,647 and refused, like an exhausted one, where it is used.
  std::array<std::string, 3> unusableCounters;

  // A report-only run writes nothing, so its lookups cannot find in the
  // database what the run has created, as a writing run's lookups do: they
  // look here. The rows the run would have written, keyed by the name as the
  // lookups compare it (trailing blanks cut, as RTRIM cuts them); filled in
  // report-only runs only.
  struct UnwrittenElement {
    int id = 0;
    int typeId = 0;
    int lengthId = 0;
  };
  std::unordered_map<std::string, UnwrittenElement> unwrittenElements;
  std::unordered_map<std::string, int> unwrittenTypes;  // by the type's row name

  // The set's M_ELEMENT and M_TYPE rows as the name lookups would find them,
  // so that a lookup sends no statement: read once, at the first lookup of
  // the table in a writing run (the set lock keeps them stable from there
  // on), and joined by each row the run writes. Keyed by the name trimmed and
  // in lower case, so that a collation blind to case cannot find a row the
  // key misses; a key of two rows, or a name the database may compare in
  // another way, is left to the statement (detail::findKnown).
  struct KnownRow {
    int rows = 0;  // rows under the key
    int id = 0;
    int typeId = 0;
    int lengthId = 0;
    std::uint32_t nameOffset = 0;  // the one row's name in `text`, trailing blanks cut
    std::uint32_t nameLength = 0;
    std::uint32_t hash = 0;
  };
  struct KnownNames {
    enum class State { Unread, Read, Off };
    State state = State::Unread;
    // Read under this prefix and set; any other one asks the database.
    std::string prefix;
    std::int16_t projectKey = 0;
    // Open addressing, at most half full; rows == 0 marks a free slot. Sized
    // ahead (reserveKeys), so that a row written allocates nothing.
    std::vector<KnownRow> slots;
    std::size_t count = 0;
    std::vector<char> text;
  };
  KnownNames knownElements;
  KnownNames knownTypes;

  KeyRegister elementKeys{KeyKind::Element};
  KeyRegister lengthKeys{KeyKind::Length};
  KeyRegister typeKeys{KeyKind::Type};
  KeyRegister typeMemberKeys{KeyKind::TypeMember};
  KeyRegister memberAttrKeys{KeyKind::MemberAttribute};
  KeyRegister attrKeys{KeyKind::Attribute};
};

struct RepositoryContext {
  explicit RepositoryContext(common::RunState& r) : rs(r) {}
  RepositoryContext(const RepositoryContext&) = delete;
  RepositoryContext& operator=(const RepositoryContext&) = delete;
  // Frees the handles of a run that did not reach endTransaction; never
  // rolls back, and a failing disconnect on this path goes unreported.
  ~RepositoryContext() { release(); }
  // What the destructor does, for callers that must drop the connection
  // earlier; harmless after endTransaction.
  void release();
  // Frees the statements and replaces the attempt: a retried import then
  // starts from the same state as its first attempt, on the same connection.
  void startOver();

  common::RunState& rs;
  RepositoryConnection connection;
  StatementCache statements;
  AttemptState attempt;

  const std::string& prefix() const { return rs.parms.tableSchema; }
};

// Judges one ODBC return code: anything but SQL_SUCCESS prints the error line
// (SQLSTATE of the first diagnostic record), the driver's message of every
// record on "*****" lines, and sets errSw.
void reportDbError(RepositoryContext& ctx, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                   const char* operation, const char* routine);
void reportEnvError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine);
void reportConnError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine);
void reportStmtError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine);

// 0 when connected; -1 when the handles cannot be allocated; else the
// connect call's return code. Autocommit is off: one transaction per run.
int connectToKEL(RepositoryContext& ctx, const char* dsn, const char* user, const char* password);
// Reads the message set's key and the three identifier counters. 0 when read;
// else the failing allocation's or last close's code. Failures also set errSw.
int getKELInfo(RepositoryContext& ctx);
// When getKELInfo found no such message set: one line saying so, and that
// setshow lists the sets. The drivers print it as their run's last line.
void printMissingSetHint(RepositoryContext& ctx);
// 1 when the message must not be added (it exists, or the check failed).
int checkDupMessageName(RepositoryContext& ctx, const char* messageName);
// Commits (errSw clear, not report-only) or rolls back with its two message
// lines; the connection stays open.
void finishTransaction(RepositoryContext& ctx);
// Frees the statements, disconnects and frees the handles. The disconnect
// is reported in the rules' main routine.
void closeConnection(RepositoryContext& ctx);
// finishTransaction, then closeConnection.
void endTransaction(RepositoryContext& ctx);
// After an attempt that failed on a transaction conflict, with fewer than
// `retryLimit` retries done: rolls back, prints the retry line and starts
// the context over (startOver), returning true. False, touching nothing,
// for any other end of an attempt, or when the rollback fails (reported).
bool retryAfterConflict(RepositoryContext& ctx, int retriesDone, int retryLimit);
// Sends the rows that still wait (a failure leaves the attempt to
// replayRowByRow) and writes the messages held for them.
void sendWaitingRows(RepositoryContext& ctx);
// After an attempt whose waiting rows failed: rolls back, lets the console
// leave out what the attempt showed before (its section), and starts the
// context over sending each row by itself, returning true. False, touching
// nothing, for any other end of an attempt.
bool replayRowByRow(RepositoryContext& ctx);
// The rows per statement that MR_ROWS_PER_STATEMENT asks for (1 to 1000),
// or the default of the connection's engine: 100 in process (SQLite), where
// a longer statement gains nothing, and 1000 on a server, where each
// statement costs a round trip.
int rowsPerStatementSetting(SQLHDBC dbc);
// The routine name follows the rules; the argument is not used.
inline void endTransaction(RepositoryContext& ctx, const char* /*mainName*/) { endTransaction(ctx); }

// Each returns the identifier it consumed, whether or not the row was written.
int createType(RepositoryContext& ctx, const char* name);
// MAX_LENGTH is maxLength; the statement for any other value than the
// default 254 binds it.
int createLength(RepositoryContext& ctx, const char* name, int maxLength = 254);
int createElement(RepositoryContext& ctx, const char* name, int typeId, int lengthId);
// Takes the next element identifier for an element written later with
// createElementWithId (a DTD element met below itself); every identifier,
// 0 among them, is a real one.
std::int32_t reserveElementId(RepositoryContext& ctx);
// createElement under an identifier taken by reserveElementId; the counter
// stays where it is.
int createElementWithId(RepositoryContext& ctx, std::int32_t reservedId, const char* name, int typeId,
                        int lengthId);
// With typeMemberKeysInLayer, registers typeMemberKey() first and writes
// nothing once errSw is set.
void createTypeMember(RepositoryContext& ctx, int typeId, int childId, std::int16_t seqNum,
                      std::int16_t mandatory, std::int16_t repeat, const char* typeName,
                      const char* memberName);
// Advances nextMbrAttr.
void createMemberAttr(RepositoryContext& ctx, int attrId, int typeId, int childId);
// True when `seqNum` fits SEQUENCE_NUM; otherwise prints that the type has
// more than 32767 members, sets errSw and returns false.
bool sequenceNumberFits(RepositoryContext& ctx, int seqNum, const char* typeName);

// Writes the message row and its three attributes; returns the message id.
int createMessage(RepositoryContext& ctx, const char* rowName, int typeId);
void insertMessageAttributes(RepositoryContext& ctx, int messageId, const char* rowName);
void insertLanguageNames(RepositoryContext& ctx, int elementId, const char* elementName);
// Prints its line also in report-only runs.
void updateNextElementId(RepositoryContext& ctx);
// No Parser row in the set: the update's SQL_NO_DATA is reported as an error.
void updateParserType(RepositoryContext& ctx);

// The caller zeroes the places; they stay 0 when nothing is found. In a
// report-only run they also find what the run would have written.
void findElementByName(RepositoryContext& ctx, const char* name, int* elementId, int* typeOrLengthId,
                       int hasLength);
void findTypeByName(RepositoryContext& ctx, const char* name, int* typeId);

std::string makeCobolName(const std::string& name);
std::string makeCName(const std::string& name);
std::string makeCopyBookName(const std::string& rowName);
// The type or length name as stored: "-" becomes "_" with underscoreHyphens.
std::string componentRowName(const RepositoryContext& ctx, const std::string& name, const char* suffix);
// The same rules writing into `out`, whose buffer is reused from row to row.
void cobolNameInto(std::string_view name, std::string& out);
void cNameInto(std::string_view name, std::string& out);
void copyBookNameInto(std::string_view rowName, std::string& out);
void componentRowNameInto(const RepositoryContext& ctx, std::string_view name, const char* suffix, std::string& out);

}  // namespace repo
