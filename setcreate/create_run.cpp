// setcreate's run: lock the repository row, check name and key, write the
// set, commit; any error or refusal rolls everything back.
#include "create_run.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "clock/run_timestamp.h"
#include "odbc/name_columns.h"
#include "odbc/short_value.h"

namespace create {

namespace {

// Statement texts hold a prefix of at most 511 characters.
constexpr std::size_t kSqlSize = 1400;

SQLRETURN execDirect(CreateRun& run, char* sql) {
  return SQLExecDirect(run.stmt.get(), reinterpret_cast<SQLCHAR*>(sql), static_cast<SQLINTEGER>(std::strlen(sql)));
}

// Binds the set name as the statement's one marker; the name lives in the
// run context, so the binding outlives nothing it points to.
SQLRETURN bindSetName(CreateRun& run, SQLLEN& indicator) {
  indicator = SQL_NTS;
  return SQLBindParameter(run.stmt.get(), 1, SQL_PARAM_INPUT,
                          SQL_C_CHAR,                // value type
                          SQL_CHAR,                  // parameter type
                          254,                       // column size
                          0,                         // decimal digits
                          run.args.messageSet.data(),   // the name, NUL-terminated
                          0,                         // buffer length (input only)
                          &indicator);               // SQL_NTS
}

// Closes the statement and drops its bindings, whose indicator dies with
// the caller's frame.
void closeStatement(CreateRun& run, const char* routine) {
  SQLRETURN rc = SQLFreeStmt(run.stmt.get(), SQL_CLOSE);
  reportStmtError(run, rc, "SQLFreeStmt", routine);
  SQLFreeStmt(run.stmt.get(), SQL_RESET_PARAMS);
}

}  // namespace

CreateStatus getNextProjectKey(CreateRun& run) {
  const char* prefix = run.args.tablePrefix.c_str();
  char sql[kSqlSize];
  // Writing the row first takes its write lock on every engine: a second run
  // waits here until this one ends, so two runs never read the same key nor
  // miss each other's name. The column written is not the key, whose range
  // check would refuse a wide key before the SELECT below could say so.
  std::snprintf(sql, sizeof sql,
                "UPDATE %sREPOSITORY SET REPOSITORY_LEVEL = REPOSITORY_LEVEL WHERE REPOSITORY_LEVEL = 512", prefix);
  SQLRETURN rc = execDirect(run, sql);
  // No row is for the SELECT below to say.
  if (rc != SQL_NO_DATA) reportStmtError(run, rc, "SQLExecDirect", "getNextProjectKey");
  closeStatement(run, "getNextProjectKey");
  if (run.errSw != 0) return CreateStatus::WriteFailed;

  std::snprintf(sql, sizeof sql, "SELECT NEXT_PROJECT_KEY FROM %sREPOSITORY WHERE REPOSITORY_LEVEL = 512", prefix);
  rc = execDirect(run, sql);
  reportStmtError(run, rc, "SQLExecDirect2", "getNextProjectKey");
  CreateStatus status = CreateStatus::WriteFailed;
  if (rc == SQL_SUCCESS) {
    rc = SQLFetch(run.stmt.get());
    if (rc == SQL_NO_DATA) {
      run.out.print("***** %sREPOSITORY holds no row of level 512; nothing was written\n", prefix);
      status = CreateStatus::KeyRefused;
    } else {
      reportStmtError(run, rc, "SQLFetch", "getNextProjectKey");
    }
  }
  if (rc == SQL_SUCCESS) {
    char keyText[odbc::kShortTextSize] = {};
    SQLLEN keyInd = 0;
    rc = SQLGetData(run.stmt.get(), 1, SQL_C_CHAR, keyText, sizeof keyText, &keyInd);
    reportStmtError(run, rc, "SQLGetData1", "getNextProjectKey");
    const odbc::ShortValue key = odbc::shortValue(keyText, keyInd, sizeof keyText);
    if (rc != SQL_SUCCESS) {
      status = CreateStatus::WriteFailed;
    } else if (!key.fits()) {
      // Narrowed, it would be another set's key.
      run.out.print("***** NEXT_PROJECT_KEY %s of %sREPOSITORY is not a key of the 16-bit range (-32768 to 32767); "
                    "nothing was written\n",
                    key.text.c_str(), prefix);
      status = CreateStatus::KeyRefused;
    } else if (key.value == 32767) {
      run.out.print("***** NEXT_PROJECT_KEY 32767 of %sREPOSITORY is the last 16-bit key and could not advance; "
                    "nothing was written\n",
                    prefix);
      status = CreateStatus::KeyRefused;
    } else {
      run.projectKey = static_cast<std::int16_t>(key.value);
      run.out.print("Next message set key %d read from %sREPOSITORY table\n", run.projectKey, prefix);
      status = CreateStatus::Created;
    }
  }
  closeStatement(run, "getNextProjectKey");
  return run.errSw != 0 ? CreateStatus::WriteFailed : status;
}

CreateStatus findExistingSet(CreateRun& run) {
  const char* prefix = run.args.tablePrefix.c_str();
  char sql[kSqlSize];
  // The comparison the importers and setpurge find a set by, so that they
  // can never take the new set for an old one.
  const odbc::NameColumns names = odbc::findNameColumns(run.dbc.get(), run.args.tablePrefix);
  std::snprintf(sql, sizeof sql, "SELECT PROJECT_KEY FROM %sPROJECT AS S WHERE %s = ?", prefix, names.project);
  SQLLEN nameInd = SQL_NTS;
  SQLRETURN rc = bindSetName(run, nameInd);
  reportStmtError(run, rc, "SQLBindParameter1", "findExistingSet");
  if (rc == SQL_SUCCESS) {
    rc = execDirect(run, sql);
    reportStmtError(run, rc, "SQLExecDirect", "findExistingSet");
  }
  CreateStatus status = CreateStatus::Created;
  if (rc == SQL_SUCCESS) {
    rc = SQLFetch(run.stmt.get());
    if (rc != SQL_NO_DATA) reportStmtError(run, rc, "SQLFetch", "findExistingSet");
    if (rc == SQL_SUCCESS) {
      char keyText[odbc::kShortTextSize] = {};
      SQLLEN keyInd = 0;
      rc = SQLGetData(run.stmt.get(), 1, SQL_C_CHAR, keyText, sizeof keyText, &keyInd);
      reportStmtError(run, rc, "SQLGetData1", "findExistingSet");
      run.out.print("***** Message set %s exists already (key %s); nothing was written\n", run.args.messageSet.c_str(),
                    odbc::shortValue(keyText, keyInd, sizeof keyText).text.c_str());
      status = CreateStatus::NameExists;
    }
  }
  closeStatement(run, "findExistingSet");
  if (run.errSw != 0) return CreateStatus::WriteFailed;
  if (status != CreateStatus::Created) return status;

  // A key given to a set by hand, past NEXT_PROJECT_KEY's back.
  std::snprintf(sql, sizeof sql, "SELECT NAME FROM %sPROJECT AS S WHERE S.PROJECT_KEY = %d", prefix, run.projectKey);
  rc = execDirect(run, sql);
  reportStmtError(run, rc, "SQLExecDirect2", "findExistingSet");
  if (rc == SQL_SUCCESS) {
    rc = SQLFetch(run.stmt.get());
    if (rc != SQL_NO_DATA) reportStmtError(run, rc, "SQLFetch2", "findExistingSet");
    if (rc == SQL_SUCCESS) {
      char name[511] = {};
      SQLLEN nameLength = 0;
      rc = SQLGetData(run.stmt.get(), 1, SQL_C_CHAR, name, sizeof name, &nameLength);
      reportStmtError(run, rc, "SQLGetData2", "findExistingSet");
      run.out.print("***** Key %d, the NEXT_PROJECT_KEY of %sREPOSITORY, is held by message set %s; "
                    "nothing was written\n",
                    run.projectKey, prefix, name);
      status = CreateStatus::KeyRefused;
    }
  }
  closeStatement(run, "findExistingSet");
  return run.errSw != 0 ? CreateStatus::WriteFailed : status;
}

CreateStatus createProject(CreateRun& run) {
  const char* prefix = run.args.tablePrefix.c_str();
  const int key = run.projectKey;
  const char* ts = run.timestamp.c_str();
  char sql[kSqlSize];
  std::snprintf(sql, sizeof sql, "INSERT INTO %sPROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (%d, 1000, ?)", prefix,
                key);
  SQLLEN nameInd = SQL_NTS;
  SQLRETURN rc = bindSetName(run, nameInd);
  reportStmtError(run, rc, "SQLBindParameter1", "createProject");
  if (rc == SQL_SUCCESS) {
    rc = execDirect(run, sql);
    reportStmtError(run, rc, "SQLExecDirect", "createProject");
  }
  closeStatement(run, "createProject");
  if (run.errSw != 0) return CreateStatus::WriteFailed;

  // The attribute every import sets to "XML", as the seed writes it for DEMO.
  std::snprintf(sql, sizeof sql,
                "INSERT INTO %sM_ATTRIBUTE (PROJECT, ATTR_ID, COMPONENT_ID, COMPONENT_CLASS, ATTR_NAME, ATTR_TYPE, "
                "ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, PLUGIN_ATTR_KEY, ATTR_VALUE, "
                "ATTR_LVALUE, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS) "
                "VALUES (%d, 1, %d, 101, 'Parser', 'string', 'Run Time', 0, 0, 254, 3, 1, 'NONE', '-', "
                "'%s', '%s', %d, %d, 0)",
                prefix, key, key, ts, ts, key, key);
  rc = execDirect(run, sql);
  reportStmtError(run, rc, "SQLExecDirect2", "createProject");
  closeStatement(run, "createProject");
  if (run.errSw != 0) return CreateStatus::WriteFailed;

  std::snprintf(sql, sizeof sql, "UPDATE %sREPOSITORY SET NEXT_PROJECT_KEY = %d WHERE REPOSITORY_LEVEL = 512", prefix,
                key + 1);
  rc = execDirect(run, sql);
  reportStmtError(run, rc, "SQLExecDirect3", "createProject");
  closeStatement(run, "createProject");
  return run.errSw != 0 ? CreateStatus::WriteFailed : CreateStatus::Created;
}

int runSetcreate(CreateRun& run, int argc, const char* const* argv) {
  run.out.print("TAVU Message Set creation utility V1.0\n");
  const ArgsOutcome outcome = readCommandLine(run.out, argc, argv, run.args);
  if (outcome == ArgsOutcome::Help || outcome == ArgsOutcome::Version) return static_cast<int>(CreateStatus::Created);
  if (outcome != ArgsOutcome::Run) return static_cast<int>(CreateStatus::Usage);
  if (!checkSetName(run.out, run.args.messageSet)) return static_cast<int>(CreateStatus::NameRefused);

  run.timestamp = common::formatRunTimestamp(std::time(nullptr));

  const int connectRc = odbc::connectToKEL(run, {"Connection successful", false, true}, run.args.dsn.c_str(),
                                           run.args.user.c_str(), run.args.password.c_str());
  if (connectRc != 0) {
    run.out.print("Unable to connect to KEL database %s - exiting program\n", run.args.dsn.c_str());
    return connectRc;
  }

  CreateStatus status = CreateStatus::WriteFailed;
  // With autocommit still on, each statement would be committed alone.
  if (run.errSw == 0) {
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, run.dbc.get(), run.stmt.out());
    reportStmtError(run, rc, "SQLAllocHandle", "main");
  }
  if (run.errSw == 0) {
    run.out.print("Creating message set %s in %sPROJECT table\n", run.args.messageSet.c_str(),
                  run.args.tablePrefix.c_str());
    status = getNextProjectKey(run);
    if (status == CreateStatus::Created) status = findExistingSet(run);
    if (status == CreateStatus::Created) status = createProject(run);
  }

  if (status == CreateStatus::Created) {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, run.dbc.get(), SQL_COMMIT);
    reportConnError(run, rc, "SQLEndTran(Commit)", "main");
    if (rc == SQL_SUCCESS) {
      run.out.print("Message set %s created with key %d nextElementId 1000\n", run.args.messageSet.c_str(),
                    run.projectKey);
    } else {
      status = CreateStatus::WriteFailed;
    }
  } else {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, run.dbc.get(), SQL_ROLLBACK);
    reportConnError(run, rc, "SQLEndTran(RollBack)", "main");
  }
  if (status == CreateStatus::WriteFailed) {
    run.out.print("***** Errors were detected updating the KEL database\n");
    run.out.print("***** Database changes have been rolled back\n");
  }
  odbc::closeConnection(run);
  return static_cast<int>(status);
}

}  // namespace create
