// The driver's messages after a database error line: one safe line per
// diagnostic record, passwords masked, and the hint after IM002.
#include "odbc/diag_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "captured_console.h"
#include "console/console.h"

namespace {

// The mask has a fixed length, so it does not show how long the value was. A plain value ends at
// the first semicolon, so "PWD=s3;cret" keeps "cret". A value in braces runs to the closing brace,
// semicolons included, or to the end of the text if there is none. Runs of control characters
// become one blank, and at the end of the message they vanish.
TEST(DiagMessageLine, OneLineWithoutPasswords) {
  struct Case {
    const char* note;
    std::string message;
    const char* line;
  };
  const Case cases[] = {
      {"plain", "[unixODBC][Driver Manager]Data source name not found",
       "[unixODBC][Driver Manager]Data source name not found"},
      // line breaks and other control characters must not start a new line
      {"server message over lines", "FATAL:  password authentication failed\nfor user \"u\"\r\n",
       "FATAL:  password authentication failed for user \"u\""},
      {"tab and escape", "a\tb\x1b" "c\x7f", "a b c"},
      // a connection string echoed by a driver
      {"PWD at the end", "DSN=REPO;UID=u;PWD=secret", "DSN=REPO;UID=u;PWD=********"},
      {"PWD before more keys", "DSN=REPO;PWD=s3;cret;UID=u", "DSN=REPO;PWD=********;cret;UID=u"},
      {"braced value with ;", "DSN=R;Password={a;b}c;UID=u", "DSN=R;Password=********c;UID=u"},
      {"braced value unclosed", "PWD={abc", "PWD=********"},
      {"any case, blank before =", "pwd =x; passwd=y", "pwd =********; passwd=********"},
      {"empty value", "PWD=;UID=u", "PWD=********;UID=u"},
      // words that only contain a password keyword are left alone
      {"longer key", "NOPWD=x;PWDX=y", "NOPWD=x;PWDX=y"},
      {"keyword without =", "password authentication failed", "password authentication failed"},
      {"line break inside the value", "PWD=a\nb;UID=u", "PWD=********;UID=u"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(odbc::diagMessageLine(c.message), c.line);
  }
}

// Records a scripted driver manager hands out, one message each.
std::vector<std::string> gRecords;

// Has the parameters of SQLGetDiagRec so that it can be passed in its place. A plain function
// pointer cannot carry data, so the records come from the global gRecords, which each case has to
// fill first.
SQLRETURN scriptedDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                          SQLCHAR* text, SQLSMALLINT bufferLength, SQLSMALLINT* textLength) {
  // Record numbers start at 1, and SQL_NO_DATA behind the last one tells the caller to stop.
  if (record < 1 || static_cast<std::size_t>(record) > gRecords.size()) return SQL_NO_DATA;
  const std::string& m = gRecords[static_cast<std::size_t>(record - 1)];
  // Six bytes are the five characters of the state and their terminator.
  std::memcpy(state, "HY000", 6);
  *native = 7;
  *textLength = static_cast<SQLSMALLINT>(m.size());
  // Copies what fits and leaves room for the terminator, while the length reported above is that
  // of the whole message. That length and SQL_SUCCESS_WITH_INFO tell the caller that the text was
  // cut and how much room it needs.
  const std::size_t n = std::min(m.size(), static_cast<std::size_t>(bufferLength - 1));
  std::memcpy(text, m.data(), n);
  text[n] = '\0';
  return n < m.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Fails for every record number, so a caller that stopped only at SQL_NO_DATA would never finish.
SQLRETURN failingDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*, SQLSMALLINT,
                         SQLSMALLINT*) {
  return SQL_ERROR;
}

// The long message has 5 + 1500 + 4 = 1509 characters, more than the 512 of
// SQL_MAX_MESSAGE_LENGTH. The longest has 32767 and would need 32768 bytes with its terminator,
// one more than a signed 16-bit length can express, so 32766 characters are printed. Records with
// nothing left after cleaning give no line.
TEST(PrintDiagMessages, EveryRecordOnALineOfItsOwn) {
  const std::string longMessage = "long " + std::string(1500, 'x') + " end";
  struct Case {
    const char* note;
    std::vector<std::string> records;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"no record", {}, ""},
      {"two records", {"first\nhalf", "second PWD=p"}, "***** first half\n***** second PWD=********\n"},
      {"a record without text", {"", "\n", "third"}, "***** third\n"},
      // longer than the first buffer: read again in full
      {"longer than SQL_MAX_MESSAGE_LENGTH", {longMessage}, "***** " + longMessage + "\n"},
      // the buffer's length is 16 bits wide: the text is cut there, not lost
      {"as long as a 16-bit length allows", {std::string(32767, 'y')}, "***** " + std::string(32766, 'y') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    gRecords = c.records;
    console::CapturedConsole cap(false);
    odbc::printDiagMessages(cap.console(), &scriptedDiagRec, SQL_HANDLE_DBC, nullptr);
    EXPECT_EQ(cap.text(), c.printed);
  }
  console::CapturedConsole cap(false);
  odbc::printDiagMessages(cap.console(), &failingDiagRec, SQL_HANDLE_DBC, nullptr);
  EXPECT_EQ(cap.text(), "");
}

// The flag alone selects the wording; the test sets no environment variable. The second name holds
// a line feed, which must come out as a blank so that the hint stays on one line.
TEST(DataSourceHint, SaysWhetherOdbciniIsSet) {
  console::CapturedConsole set(false);
  odbc::printDataSourceHint(set.console(), "REPO", true);
  EXPECT_EQ(set.text(), "***** Data source REPO was not found in the file ODBCINI names nor in the system's odbc.ini\n");
  console::CapturedConsole unset(false);
  odbc::printDataSourceHint(unset.console(), "RE\nPO", false);
  EXPECT_EQ(unset.text(),
            "***** Data source RE PO was not found; ODBCINI is not set, so only ~/.odbc.ini and the system's "
            "odbc.ini were read (export ODBCINI=FOLDER/odbc.ini for a data source that new-repo.sh wrote)\n");
}

}  // namespace
