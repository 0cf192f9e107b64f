/*
 * Checks how a parameters file becomes run settings under the two rule sets, the XSD form and the
 * DTD form. Most tests are tables of cases: runCases expands the marks in a case's text, writes it
 * to a file, reads it into a fresh RunState, and compares the console text, a one-line summary of
 * the settings and errSw. Separate tests cover a file that is not there and credentials given on
 * the command line. The password cases run under both forms, because each form has its own parsing
 * and trace wording.
 */
#include "params_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "captured_console.h"
#include "console/console.h"
#include "run_state.h"
#include "temp_folder.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

namespace {

using common::RunState;

const std::string kData = std::string(MR_TEST_DATA) + "/importcommon";

// Expands "@D@" to the fixture folder and "@<n><c>@" to n copies of c.
std::string expand(std::string s) {
  // The two folder marks must be replaced before the counted ones. The last loop takes whatever
  // stands between two @ signs as a count and a character, and std::stoul would throw on "D" or
  // "CWD".
  for (std::size_t at; (at = s.find("@D@")) != std::string::npos;) s.replace(at, 3, kData);
  for (std::size_t at; (at = s.find("@CWD@")) != std::string::npos;) {
    s.replace(at, 5, std::filesystem::current_path().string());
  }
  for (std::size_t at; (at = s.find('@')) != std::string::npos;) {
    const std::size_t close = s.find('@', at + 1);
    // For "@128k@" the mark is "128k": std::stoul stops at the letter and gives 128, back() gives
    // 'k', and all six characters become 128 k's. Each pass consumes a whole pair, so marks that
    // touch, such as "@504s@@600t@", expand separately.
    const std::string mark = s.substr(at + 1, close - at - 1);
    s.replace(at, close - at + 1, std::string(std::stoul(mark), mark.back()));
  }
  return s;
}

// Each case's file is written over the last in a folder of this binary's own.
std::string writeParms(const std::string& body) {
  // Static, so the folder outlives this call and the returned path stays usable until the program
  // ends. A caller must finish with one file before asking for the next, since both have the same
  // path.
  static const testsupport::TempFolder folder;
  const std::string path = folder.file("parms.txt");
  // Binary mode writes the bytes as given, so the CRLF case reaches the reader with its carriage
  // return, and "wb" also cuts off what a longer earlier case left behind.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(body.data(), 1, body.size(), f);
  std::fclose(f);
  return path;
}

// The settings that differ from their defaults, in a fixed order.
std::string summary(RunState& rs) {
  const common::RunParameters& p = rs.parms;
  // A fresh default object to compare the numbers with, so a changed default needs no change here.
  // Text and switches are compared with empty and false instead, so a setting whose default was
  // neither would show up in every summary.
  const common::RunParameters d;
  std::string s;
  auto text = [&](const char* n, const std::string& v) {
    if (!v.empty()) s += std::string(n) + "=[" + v + "] ";
  };
  auto flag = [&](const char* n, bool v) {
    if (v) s += std::string(n) + " ";
  };
  auto num = [&](const char* n, int v, int def) {
    // A number that was refused and reset can still appear. MAXELEMENT=100 is reset to 4096 and
    // the summary shows maxElement=4096, so the reset value is not the default.
    if (v != def) s += std::string(n) + "=" + std::to_string(v) + " ";
  };
  text("kelDb", p.kelDb);
  text("dbUser", p.dbUser);
  text("dbPassword", p.dbPassword);
  text("tableSchema", p.tableSchema);
  text("messageSet", p.messageSet);
  text("messageName", p.messageName);
  text("rootElement", p.rootElement);
  flag("insertAttrs", p.insertAttrs);
  flag("verbose", p.verbose);
  flag("trace", p.trace);
  flag("reportOnly", p.reportOnly);
  flag("usePrefixes", p.usePrefixes);
  flag("insertXmlns", p.insertXmlns);
  flag("showSchema", p.showSchema);
  flag("showDtdNames", p.showDtdNames);
  flag("ignoreFixAttrs", p.ignoreFixAttrs);
  flag("changeBadNames", p.changeBadNames);
  flag("ignoreBadNames", p.ignoreBadNames);
  flag("readPublic", p.readPublic);
  flag("recursive", p.recursive);
  num("maxElement", p.maxElement, d.maxElement);
  num("maxAttribute", p.maxAttribute, d.maxAttribute);
  num("maxXmlElements", p.maxXmlElements, d.maxXmlElements);
  num("maxEntities", p.maxEntities, d.maxEntities);
  num("retries", p.retries, d.retries);
  for (const auto& f : rs.files) s += "file(" + std::to_string(f.size) + ")=[" + f.path + "] ";
  for (const auto& n : rs.namespacePrefixes) {
    s += std::string("ns=[") + rs.names.at(n.nameSpace) + "|" + rs.names.at(n.prefix) + "] ";
  }
  for (const auto& l : rs.fileLocations) {
    s += std::string("loc=[") + rs.names.at(l.location) + "|" + rs.names.at(l.path) + "] ";
  }
  // Every item ends with a blank, so the last one is dropped to match the expected text. With
  // nothing set there is no blank to drop, and pop_back on an empty string is undefined.
  if (!s.empty()) s.pop_back();
  return s;
}

// One parameters file and all that must follow from reading it. The file, output and settings
// texts pass through expand, so they may hold marks; the note only labels a failure.
struct Case {
  const char* note;
  const char* file;      // parameters file text
  const char* output;    // everything printed
  const char* settings;  // summary() afterwards
  // Expected to be 1 after an unclosed quote, a bad schema name, a value that is too long or an
  // input file that cannot be opened. Unknown keys, blank values, unrecognized switch values and
  // out-of-range numbers print a message but leave it 0.
  int errSw;
};

void runCases(const common::ImporterRules& form, const Case* begin, const Case* end) {
  // Each case gets its own console and RunState, so no setting, message or error carries over to
  // the next.
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->note);
    console::CapturedConsole cap;
    RunState rs(cap.console(), form);
    // The result is 0 even for cases that expect errSw to be 1: it says that the file was read,
    // not that its values were accepted. The temporary path string lives until the call has
    // returned, so c_str() stays valid for it.
    EXPECT_EQ(common::readParametersFile(rs, writeParms(expand(c->file)).c_str()), 0);
    EXPECT_EQ(cap.text(), expand(c->output));
    EXPECT_EQ(summary(rs), expand(c->settings));
    EXPECT_EQ(rs.errSw, c->errSw);
  }
}

// In this form blanks count: one before the equals sign becomes part of the key, and those at the
// end of a value are kept. A closing quote must therefore be the very last character, and "'Set A'
// " is reported as unclosed and stored with its quote and blanks. Either kind of quote may be
// used. Section names are matched exactly apart from case, so "[FILELIST] " is not the file list
// and the line after it is still read as a setting.
TEST(ParametersFile, XsdForm) {
  // Lengths are tested on both sides of the limit: 127 characters are stored and 128 refused. In
  // the long line, "ROOTELEMENT=" takes 12 of the 510 characters read at once, which leaves 498
  // r's for the message; the other 102 form a piece without an equals sign and print nothing. Size
  // limits take leading digits, so 511x counts as 511 and abc as 0, and a huge number becomes
  // 2147483647. RETRY is strict: 3x and 99999999999 are refused and the value before them stays,
  // as "1 2" leaves 7.
  const Case cases[] = {
      // keys and values
      {"key in any case", "kel_db=REPO\nDB_User=u\n", "", "kelDb=[REPO] dbUser=[u]", 0},
      {"leading blanks, comments and CRLF", "  KEL_DB=REPO\r\n;x=1\n#y\n* z\n\n", "", "kelDb=[REPO]", 0},
      {"blanks after = are skipped, trailing blanks stay", "MESSAGESET=  Set A  \n", "",
       "messageSet=[Set A  ]", 0},
      {"last line without a newline", "KEL_DB=REPO", "", "kelDb=[REPO]", 0},
      {"a blank before = is part of the key", "KEL_DB =REPO\n",
       "***** unrecognized parameter KEL_DB , value REPO\n", "", 0},
      {"unknown key", "COLOR=red\n", "***** unrecognized parameter COLOR, value red\n", "", 0},
      {"dtdload keys are unknown", "SHOWDTDNAMES=Y\nREADPUBLIC=Y\n",
       "***** unrecognized parameter SHOWDTDNAMES, value Y\n***** unrecognized parameter READPUBLIC, value Y\n",
       "", 0},
      {"empty value", "MESSAGESET=\nROOTELEMENT=   \n",
       "***** missing or blank value for parameter MESSAGESET\n"
       "***** missing or blank value for parameter ROOTELEMENT\n",
       "", 0},
      {"value beginning above 127 counts as blank", "ROOTELEMENT='\xE9x'\n",
       "***** missing or blank value for parameter ROOTELEMENT\n", "", 0},
      // quotes
      {"single quotes", "MESSAGESET='Set A'\n", "", "messageSet=[Set A]", 0},
      {"double quotes", "MESSAGESET=\"Set A\"\n", "", "messageSet=[Set A]", 0},
      {"missing closing quote stores the rest", "MESSAGESET='Set A\n",
       "***** missing trailing quote for value Set A\n", "messageSet=[Set A]", 1},
      {"trailing blanks after the quote hide it (blanks are kept)", "MESSAGESET='Set A'  \n",
       "***** missing trailing quote for value Set A'  \n", "messageSet=[Set A'  ]", 1},
      {"lone quote", "MESSAGESET='\n",
       "***** missing trailing quote for value \n***** missing or blank value for parameter MESSAGESET\n", "",
       1},
      // text settings
      {"setting given twice", "KEL_DB=A\nKEL_DB=B\n",
       "***** Warning - parameter KEL_DB was specified previously, the new value is used\n", "kelDb=[B]", 0},
      {"schema gets its dot", "SCHEMA=REPO\n", "", "tableSchema=[REPO.]", 0},
      {"schema keeps one dot", "SCHEMA=REPO.\n", "", "tableSchema=[REPO.]", 0},
      {"schema that is not an identifier",
       "SCHEMA=x;drop table M_MESSAGE\nSCHEMA=1abc\nSCHEMA=a b\nSCHEMA=.\n",
       "***** Database schema name parameter (SCHEMA) is not a plain SQL identifier 'x;drop table "
       "M_MESSAGE'\n"
       "***** Database schema name parameter (SCHEMA) is not a plain SQL identifier '1abc'\n"
       "***** Database schema name parameter (SCHEMA) is not a plain SQL identifier 'a b'\n"
       "***** Database schema name parameter (SCHEMA) is not a plain SQL identifier '.'\n",
       "", 1},
      {"longest values are accepted", "KEL_DB=@127k@\n", "", "kelDb=[@127k@]", 0},
      // The "too long" messages end without a newline; the next message follows on the line.
      {"too long values are refused", "KEL_DB=@128k@\nMESSAGENAME=@128k@\nCOLOR=x\n",
       "Database name parameter (KEL_DB) too long '@128k@'"
       "Message name parameter (MessageSet) too long '@128k@'"
       "***** unrecognized parameter COLOR, value x\n",
       "", 1},
      {"long line is read in pieces", "ROOTELEMENT=@600r@\n",
       "Root element name parameter (Root_Element) too long '@498r@'", "", 1},
      // switches and numbers
      {"switch values",
       "VERBOSE=yes\nREPORTONLY=y\nREPORTONLY=No\nREPORTONLY=true\nUSEPREFIXES=Y\nINSERTXMLNS=Y\n"
       "SHOWSCHEMA=Y\nINSERTATTRS=Y\n",
       "Unrecognized value for ReportOnly parameter - true\n",
       "insertAttrs verbose usePrefixes insertXmlns showSchema", 0},
      {"numbers below their minimum", "MAXELEMENT=100\nMAXATTRIBUTE=abc\nMAXXMLELEMENTS=511x\n",
       "***** value for max elements below minimum allowed 100 *****\n reset to 4096\n"
       "***** value for max attributes below minimum allowed 0 *****\n reset to 512\n"
       "***** value for max XML elements is below minimum allowed 511 *****\n reset to 512\n",
       "maxElement=4096 maxAttribute=512 maxXmlElements=512", 0},
      {"numbers", "MAXELEMENT=5000\nMAXXMLELEMENTS=99999999999999\nRETRY=3\n", "",
       "maxElement=5000 maxXmlElements=2147483647 retries=3", 0},
      {"RETRY outside 0 to 100 keeps its value",
       "RETRY=abc\nRETRY=-1\nRETRY=101\nRETRY=99999999999\nRETRY=3x\nRETRY=1.5\nRETRY=7\nRETRY=1 2\n",
       "Unrecognized value for RETRY parameter - abc (a whole number from 0 to 100), 0 is used\n"
       "Unrecognized value for RETRY parameter - -1 (a whole number from 0 to 100), 0 is used\n"
       "Unrecognized value for RETRY parameter - 101 (a whole number from 0 to 100), 0 is used\n"
       "Unrecognized value for RETRY parameter - 99999999999 (a whole number from 0 to 100), 0 is used\n"
       "Unrecognized value for RETRY parameter - 3x (a whole number from 0 to 100), 0 is used\n"
       "Unrecognized value for RETRY parameter - 1.5 (a whole number from 0 to 100), 0 is used\n"
       "Unrecognized value for RETRY parameter - 1 2 (a whole number from 0 to 100), 7 is used\n",
       "retries=7", 0},
      {"RETRY at its ends", "RETRY=100  \nRETRY=0\n", "", "", 0},
      {"RETRY with leading zeros", "RETRY=0100\n", "", "retries=100", 0},
      // sections
      {"file list", "[filelist]\n@D@/one_tag.xsd\n", "", "file(14)=[@D@/one_tag.xsd]", 0},
      {"section name with a trailing blank is unknown", "[FILELIST] \nKEL_DB=X\n", "", "kelDb=[X]", 0},
      {"a setting in the file list is a file name", "[FILELIST]\nKEL_DB=X\n",
       "Unable to open input file KEL_DB=X\n***** the relative path KEL_DB=X was looked for in folder @CWD@\n", "",
       1},
      {"[HEADER] returns to settings", "[FILELIST]\n@D@/one_tag.xsd\n[Header]\nKEL_DB=X\n", "",
       "kelDb=[X] file(14)=[@D@/one_tag.xsd]", 0},
      {"empty and missing files", "[FILELIST]\n@D@/empty.xsd\n@D@/none.xsd\n@D@\n",
       "Zero length file ignored - @D@/empty.xsd\nUnable to open input file @D@/none.xsd\n"
       "Unable to open input file @D@\n",
       "", 1},
      {"namespace prefixes", "[NAMESPACEPREFIX]\nhttp://a/ns  p1\n\"urn:x y\"\t'q 2'\nhttp://only\n", "",
       "ns=[http://a/ns|p1] ns=[urn:x y|q 2] ns=[http://only|]", 0},
      {"file locations", "[FILELOCATION]\nhttp://a/b.xsd local/b.xsd\n\"x.xsd\"y.xsd\n", "",
       "loc=[http://a/b.xsd|local/b.xsd] loc=[x.xsd|y.xsd]", 0},
  };
  runCases(xsd::importerRules(), std::begin(cases), std::end(cases));
}

// The same text can mean something else here than in the XSD form. Blanks around the key and at
// the end of the value are dropped before quotes are looked for, so a double-quoted value followed
// by blanks still closes properly. Single quotes are ordinary characters and stay in the value.
// Each form also rejects keys of the other: MAX_ELEMENT works here, while MAXELEMENT is
// unrecognized.
TEST(ParametersFile, DtdForm) {
  // A switch value that is not recognized leaves the switch as it was, which is why the six
  // switches set to x still appear as on. Quotes come off before a number is checked: "500" is
  // refused with 2 kept, then "9" is accepted. [NAMESPACEPREFIX] is no section of this form and
  // leads back to settings, so its "urn:x p" line is passed over without a message and KEL_DB is
  // set.
  const Case cases[] = {
      {"blanks before = are allowed", "KEL_DB = REPO\nkel_db\t=REPO2\n",
       "***** Warning - parameter KEL_DB was specified previously, the new value is used\n", "kelDb=[REPO2]",
       0},
      {"trailing blanks are removed", "MESSAGESET=Set A   \n", "", "messageSet=[Set A]", 0},
      {"double quotes are removed", "MESSAGESET=\"Set A\"  \n", "", "messageSet=[Set A]", 0},
      {"single quotes stay", "MESSAGESET='Set A'\n", "", "messageSet=['Set A']", 0},
      {"missing closing double quote", "MESSAGESET=\"Set A\n",
       "***** missing trailing quote for value Set A\n", "messageSet=[Set A]", 1},
      {"quotes of an unknown key are not looked at", "COLOR=\"red\nSHOWSCHEMA=\"Y\"\n",
       "***** unrecognized parameter COLOR, value \"red\n***** unrecognized parameter SHOWSCHEMA, value "
       "\"Y\"\n",
       "", 0},
      {"dtdload switches",
       "SHOWDTDNAMES=Y\nIGNOREFIXATTRS=y\nCHANGEBADNAMES=Y\nIGNOREBADNAMES=Y\nINSERTATTRS=Y\nREADPUBLIC=yes\n"
       "RECURSIVE=y\n"
       "SHOWDTDNAMES=x\nIGNOREFIXATTRS=x\nCHANGEBADNAMES=x\nIGNOREBADNAMES=x\nREADPUBLIC=x\nRECURSIVE=x\n",
       "Unrecognized value for show DTD names parameter - x\n"
       "Unrecognized value for ignoreFixedAttrs parameter - x\n"
       "Unrecognized value for ChangeBadNames parameter - x\n"
       "Unrecognized value for changeBadNames parameter - x\n"
       "Unrecognized value for ReadPublic parameter - x\n"
       "Unrecognized value for Recursive parameter - x\n",
       "insertAttrs showDtdNames ignoreFixAttrs changeBadNames ignoreBadNames readPublic recursive", 0},
      {"READPUBLIC=N turns it off again", "READPUBLIC=Y\nreadpublic = n\n", "", "", 0},
      {"dtdload numbers", "MAX_ELEMENT=5000\nMAX_ATTRIBUTE=1\nMAX_ENTITIES=10\nRETRY=2\n",
       "***** value for max attributes below minimum allowed 1 *****\n reset to 512\n"
       "***** value for max entities is below minimum allowed 10 *****\n reset to 512\n",
       "maxElement=5000 maxAttribute=512 maxEntities=512 retries=2", 0},
      {"RETRY outside 0 to 100", "RETRY=2\nRETRY=\"500\"\nRETRY=\"9\"\n",
       "Unrecognized value for RETRY parameter - 500 (a whole number from 0 to 100), 2 is used\n",
       "retries=9", 0},
      {"xsdload keys are unknown", "USEPREFIXES=Y\nINSERTXMLNS=Y\nSHOWSCHEMA=Y\nMAXELEMENT=5000\n",
       "***** unrecognized parameter USEPREFIXES, value Y\n***** unrecognized parameter INSERTXMLNS, value "
       "Y\n"
       "***** unrecognized parameter SHOWSCHEMA, value Y\n***** unrecognized parameter MAXELEMENT, value "
       "5000\n",
       "", 0},
      {"file list with trailing blanks", "[FileList]  \n@D@/one_element.dtd  \n", "",
       "file(23)=[@D@/one_element.dtd]", 0},
      {"other sections return to the header",
       "[FILELIST]\n@D@/one_element.dtd\n[NAMESPACEPREFIX]\n"
       "urn:x p\nKEL_DB=X\n",
       "", "kelDb=[X] file(23)=[@D@/one_element.dtd]", 0},
  };
  runCases(dtd::importerRules(), std::begin(cases), std::end(cases));
}

TEST(ParametersFile, MissingFileReportsAndReturns3) {
  for (const common::ImporterRules& form : {xsd::importerRules(), dtd::importerRules()}) {
    console::CapturedConsole cap;
    RunState rs(cap.console(), form);
    // A file that cannot be opened is told only by the result 3 and the message. errSw stays 0, so
    // a caller that looks at errSw alone would miss it.
    EXPECT_EQ(common::readParametersFile(rs, (kData + "/no_such_parms.txt").c_str()), 3);
    EXPECT_EQ(cap.text(),
              "***** Error opening parameters file *****\n***** Using default parameters *****\n");
    EXPECT_EQ(rs.errSw, 0);
  }
}

// The password never appears, whatever message would show it.
TEST(ParametersFile, PasswordIsMasked) {
  // Tracing obeys the file itself: it starts once TRACE=Y has been evaluated, so that call shows
  // only its return, and TRACE=N shows only its entry. For the long lines, "DB_PW=" and 504 s's
  // fill 510 characters exactly, so "se=cret" would start a piece of its own. The second line goes
  // on for 608 more characters, so dropping a single further piece would leave 90 t's and
  // "KEL_DB=X" to be read. COLOR shows that reading resumes on the next line.
  const Case xsd[] = {
      {"trace lines", "TRACE=Y\nDB_PW=secret\nTRACE=N\n",
       "<== evaluateParm returned 1\n"
       "==> evaluateParm name=DB_PW, valueptr=********\n<== evaluateParm returned 1\n"
       "==> evaluateParm name=TRACE, valueptr=N\n",
       "dbPassword=[secret]", 0},
      {"missing quote", "DB_PW='secret\n", "***** missing trailing quote for value ********\n",
       "dbPassword=[secret]", 1},
      {"too long", "DB_PW=@64s@\n", "Database password parameter (DB_PW) too long '********'", "", 1},
      {"key with a blank", "DB_PW =secret\n", "***** unrecognized parameter DB_PW , value ********\n", "", 0},
      {"given twice", "db_pw=a\nDB_PW=b\n",
       "***** Warning - parameter DB_PW was specified previously, the new value is used\n", "dbPassword=[b]",
       0},
      // A line is read in pieces of 510 characters; the rest of a password must
      // not become a line of its own that prints or sets something.
      {"rest of a long password line", "DB_PW=@504s@se=cret\nDB_PW=@504s@@600t@KEL_DB=X\nCOLOR=red\n",
       "Database password parameter (DB_PW) too long '********'"
       "Database password parameter (DB_PW) too long '********'"
       "***** unrecognized parameter COLOR, value red\n",
       "", 1},
      {"long line of another key is still read in pieces", "ROOTELEMENT=@498r@se=cret\n",
       "Root element name parameter (Root_Element) too long '@498r@'"
       "***** unrecognized parameter SE, value cret\n",
       "", 1},
  };
  // The local array does not hide the namespace xsd here, because a name before :: is looked up
  // only among namespaces, types and templates.
  runCases(xsd::importerRules(), std::begin(xsd), std::end(xsd));
  // "db_pw x=" is 8 characters, so 502 s's fill the piece of 510. This form still takes that key
  // as DB_PW, as the message shows, so the rest of the line has to be dropped for it as well.
  const Case dtd[] = {
      {"trace lines", "TRACE=Y\nDB_PW = \"secret\"\n",
       "==> evaluateParm returned 1\n"
       "==> evaluateParm name=DB_PW, value=********\n==> evaluateParm returned 1\n",
       "dbPassword=[secret] trace", 0},
      {"missing quote", "DB_PW=\"secret\n", "***** missing trailing quote for value ********\n",
       "dbPassword=[secret]", 1},
      {"rest of a long password line", "db_pw x=@502s@se=cret\n",
       "Database password parameter (DB_PW) too long '********'", "", 1},
  };
  runCases(dtd::importerRules(), std::begin(dtd), std::end(dtd));
}

// The second argument selects the password when true and the user when false.
TEST(ParametersFile, CommandLineCredentials) {
  console::CapturedConsole cap;
  RunState rs(cap.console(), xsd::importerRules());
  rs.parms.dbUser = "fileUser";
  // An empty credential counts as success and keeps the value from the parameters file.
  EXPECT_TRUE(common::applyCommandLineCredential(rs, false, ""));
  EXPECT_EQ(rs.parms.dbUser, "fileUser");
  // 63 characters is the longest value accepted. It replaces the file's user without the warning
  // that a repeated key in the file would print.
  EXPECT_TRUE(common::applyCommandLineCredential(rs, false, std::string(63, 'u')));
  EXPECT_TRUE(common::applyCommandLineCredential(rs, true, "pw"));
  EXPECT_EQ(rs.parms.dbUser, std::string(63, 'u'));
  EXPECT_EQ(rs.parms.dbPassword, "pw");
  EXPECT_EQ(cap.text(), "");
  EXPECT_EQ(rs.errSw, 0);

  // One character over the limit is refused, and the values accepted before stay in force. The
  // caller learns of it from the false result and from errSw. The refused user is shown in full,
  // the password only as asterisks.
  EXPECT_FALSE(common::applyCommandLineCredential(rs, false, std::string(64, 'v')));
  EXPECT_FALSE(common::applyCommandLineCredential(rs, true, std::string(64, 'p')));
  EXPECT_EQ(cap.text(), "Database user parameter (DB_USER) too long '" + std::string(64, 'v') +
                            "'Database password parameter (DB_PW) too long '********'");
  EXPECT_EQ(rs.parms.dbUser, std::string(63, 'u'));
  EXPECT_EQ(rs.parms.dbPassword, "pw");
  EXPECT_EQ(rs.errSw, 1);
}

}  // namespace
