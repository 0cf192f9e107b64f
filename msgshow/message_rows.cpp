// Reads one message's rows: the set by name, the message by either spelling
// of its name, then each table of the set with one query.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "msgshow_run.h"
#include "odbc/name_columns.h"
#include "odbc/short_value.h"

namespace msgshow {

namespace {

// Names are read with the 511-byte buffer of the other programs.
constexpr std::size_t kNameSize = 511;

// One SELECT on the run's statement handle, its character parameters bound
// from `params` (which outlive the execution), each row handed to onRow.
class RowReader {
 public:
  RowReader(MsgshowRun& run, const char* routine) : run_(run), routine_(routine) {}

  // False after a reported error.
  bool select(const std::string& sql, const std::vector<std::string>& params, const std::function<void()>& onRow) {
    SQLHANDLE stmt = run_.stmt.get();
    SQLRETURN rc = SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                              static_cast<SQLINTEGER>(sql.size()));
    odbc::reportStmtError(run_, stmt, rc, "SQLPrepare", routine_);
    std::vector<SQLLEN> lengths(params.size(), SQL_NTS);
    for (std::size_t i = 0; i < params.size() && run_.errSw == 0; ++i) {
      rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                            SQL_C_CHAR,                                             // value type
                            SQL_CHAR,                                               // parameter type
                            254,                                                    // column size
                            0,                                                      // decimal digits
                            const_cast<char*>(params[i].c_str()),                   // value
                            static_cast<SQLLEN>(params[i].size() + 1),              // buffer length
                            &lengths[i]);                                           // SQL_NTS
      odbc::reportStmtError(run_, stmt, rc, "SQLBindParameter", routine_);
    }
    if (run_.errSw == 0) {
      rc = SQLExecute(stmt);
      odbc::reportStmtError(run_, stmt, rc, "SQLExecute", routine_);
    }
    while (run_.errSw == 0) {
      rc = SQLFetch(stmt);
      if (rc == SQL_NO_DATA) break;
      odbc::reportStmtError(run_, stmt, rc, "SQLFetch", routine_);
      if (rc != SQL_SUCCESS) break;
      onRow();
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    return run_.errSw == 0;
  }

  // A 32-bit column; NULL reads as 0.
  int integer(SQLUSMALLINT column) {
    SQLINTEGER value = 0;
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(run_.stmt.get(), column, SQL_C_SLONG, &value, 0, &ind);
    odbc::reportStmtError(run_, run_.stmt.get(), rc, "SQLGetData", routine_);
    return ind == SQL_NULL_DATA ? 0 : static_cast<int>(value);
  }

  // A character column with trailing blanks cut; NULL reads as "".
  std::string text(SQLUSMALLINT column) {
    char buffer[kNameSize] = {};
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(run_.stmt.get(), column, SQL_C_CHAR, buffer, sizeof buffer, &ind);
    // A longer value arrives cut to 510 bytes, as the other programs read it.
    if (rc != SQL_SUCCESS_WITH_INFO) odbc::reportStmtError(run_, run_.stmt.get(), rc, "SQLGetData", routine_);
    std::string s = ind == SQL_NULL_DATA ? std::string() : std::string(buffer);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // The column as text, for values whose width is checked (the set key).
  odbc::ShortValue wide(SQLUSMALLINT column) {
    char buffer[odbc::kShortTextSize] = {};
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(run_.stmt.get(), column, SQL_C_CHAR, buffer, sizeof buffer, &ind);
    odbc::reportStmtError(run_, run_.stmt.get(), rc, "SQLGetData", routine_);
    return odbc::shortValue(buffer, ind, sizeof buffer);
  }

 private:
  MsgshowRun& run_;
  const char* routine_;
};

}  // namespace

MsgshowStatus readMessage(MsgshowRun& run, MessageModel& model) {
  const std::string& prefix = run.args.tool.tablePrefix;
  const std::string& setName = run.args.tool.messageSet;
  model.messageSet = setName;

  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, run.dbc.get(), run.stmt.out());
  odbc::reportStmtError(run, run.stmt.get(), rc, "SQLAllocHandle", "readMessage");
  if (run.errSw != 0) return MsgshowStatus::DatabaseError;

  // The set: the lowest key of that name.
  std::vector<odbc::ShortValue> keys;
  {
    RowReader r(run, "findMessageSet");
    const odbc::NameColumns names = odbc::findNameColumns(run.dbc.get(), prefix);
    if (!r.select("SELECT PROJECT_KEY FROM " + prefix + "PROJECT WHERE " + names.project + "=? ORDER BY PROJECT_KEY",
                  {setName}, [&] { keys.push_back(r.wide(1)); })) {
      return MsgshowStatus::DatabaseError;
    }
  }
  if (keys.empty()) {
    run.out.print("***** Message set %s not found in database %s\n", setName.c_str(), run.args.tool.dsn.c_str());
    return MsgshowStatus::SetNotFound;
  }
  if (!keys.front().fits()) {
    // Narrowed, it would name another set's rows.
    run.out.print("***** Message set %s has key %s, outside 16 bits: its rows are not read\n", setName.c_str(),
                  keys.front().text.c_str());
    return MsgshowStatus::BadRows;
  }
  const std::string key = std::to_string(keys.front().value);
  const std::string where = " WHERE PROJECT=" + key;

  // The message, by the name given to the importer or by its stored name.
  const std::string& given = run.args.messageName;
  struct Found {
    std::string identifier;
    int typeId;
  };
  std::vector<Found> found;
  {
    RowReader r(run, "findMessage");
    if (!r.select("SELECT RTRIM(IDENTIFIER), TYPE_ID FROM " + prefix + "M_MESSAGE" + where +
                      " AND (RTRIM(IDENTIFIER)=? OR RTRIM(IDENTIFIER)=?) ORDER BY ID_VALUE",
                  {given + "_MSG", given}, [&] {
                    Found f;
                    f.identifier = r.text(1);
                    f.typeId = r.integer(2);
                    found.push_back(f);
                  })) {
      return MsgshowStatus::DatabaseError;
    }
  }
  auto pick = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.identifier == given + "_MSG"; });
  if (pick == found.end()) pick = found.begin();
  if (pick == found.end()) {
    run.out.print("***** Message %s not found in message set %s\n", given.c_str(), setName.c_str());
    return MsgshowStatus::MessageNotFound;
  }
  model.message = pick->identifier;
  model.messageTypeId = pick->typeId;

  RowReader types(run, "readTypes");
  bool ok = types.select("SELECT ID_VALUE, RTRIM(IDENTIFIER) FROM " + prefix + "M_TYPE" + where, {}, [&] {
    Type t;
    t.id = types.integer(1);
    t.name = types.text(2);
    model.types.emplace(t.id, std::move(t));
  });
  RowReader elements(run, "readElements");
  ok = ok && elements.select("SELECT ID_VALUE, RTRIM(IDENTIFIER), TYPE_ID, MAX_LENGTH_ID FROM " + prefix +
                                 "M_ELEMENT" + where,
                             {}, [&] {
                               Element e;
                               e.id = elements.integer(1);
                               e.name = elements.text(2);
                               e.typeId = elements.integer(3);
                               e.lengthId = elements.integer(4);
                               model.elements.emplace(e.id, std::move(e));
                             });
  RowReader lengths(run, "readLengths");
  ok = ok && lengths.select("SELECT ID_VALUE, MAX_LENGTH FROM " + prefix + "M_LENGTH" + where, {}, [&] {
    const int id = lengths.integer(1);
    model.lengths[id] = lengths.integer(2);
  });
  RowReader members(run, "readMembers");
  ok = ok && members.select("SELECT TYPE_ID, CHILD_ID, SEQUENCE_NUM, MANDATORY_IND, REPEAT_ITEM_IND FROM " + prefix +
                                "TYPE_MEMBER" + where,
                            {}, [&] {
                              const int typeId = members.integer(1);
                              Member m;
                              m.childId = members.integer(2);
                              m.sequence = members.integer(3);
                              m.mandatory = members.integer(4) != 0;
                              m.repeat = members.integer(5) != 0;
                              // Members of a type the set does not hold belong to no message.
                              auto it = model.types.find(typeId);
                              if (it != model.types.end()) it->second.members.push_back(m);
                            });
  if (!ok) return MsgshowStatus::DatabaseError;
  for (auto& [id, t] : model.types) {
    std::stable_sort(t.members.begin(), t.members.end(),
                     [](const Member& a, const Member& b) { return a.sequence < b.sequence; });
  }
  return MsgshowStatus::Shown;
}

}  // namespace msgshow
