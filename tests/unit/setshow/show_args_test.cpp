// Command-line reading of setshow: usage, positions and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show_args.h"
#include "captured_console.h"

namespace {

using show::ArgsOutcome;

// Checks how setshow reads its command line, which has no message set name: the data source is the
// first word. parse() runs readCommandLine on a captured console and bundles outcome, arguments
// and output in a Parsed. The tests cover the usage text, the accepted positions with the schema
// prefix, the refusals, and leaving out user and password.
struct Parsed {
  ArgsOutcome outcome;
  show::ShowArgs args;
  std::string out;
};

Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "setshow");
  std::vector<const char*> argv;
  // These pointers lead into words, which must outlive the call below and stay unchanged until
  // then.
  for (const auto& w : words) argv.push_back(w.c_str());
  console::CapturedConsole cap(false);
  Parsed p;
  p.outcome = show::readCommandLine(cap.console(), static_cast<int>(argv.size()), argv.data(), p.args);
  p.out = cap.text();
  return p;
}

TEST(ShowArgs, UsageWhenAskedWithoutDataSourceOrWithASwitch) {
  const std::string usage =
      "\nsetshow V1.00\n\nCommand usage is:\n\n"
      "  setshow KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}\n\n";
  // A first word that merely begins with a question mark asks for usage, so "?dsn" is not tried as
  // a data source. An empty first word counts as none.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"-v", "dsn", "user", "pw"},
      {"dsn", "user", "pw", "--dry-run"},
      {"-?", "dsn", "user", "pw"},
      {"?dsn", "user", "pw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.empty() ? std::string("no arguments") : c[0] + " ... (" + std::to_string(c.size()) + ")");
    Parsed p = parse(c);
    EXPECT_EQ(p.outcome, ArgsOutcome::Usage);
    EXPECT_EQ(p.out, usage);
  }
}

TEST(ShowArgs, PositionsPrefixAndRefusals) {
  struct Case {
    const char* note;
    std::vector<std::string> words;
    ArgsOutcome outcome;
    const char* prefix;
    const char* message;
  };
  const Case cases[] = {
      {"no schema", {"dsn", "u", "pw"}, ArgsOutcome::Run, "", ""},
      {"schema gets a point", {"dsn", "u", "pw", "ABC", "more"}, ArgsOutcome::Run, "ABC.", ""},
      {"point kept", {"dsn", "u", "pw", "ABC."}, ArgsOutcome::Run, "ABC.", ""},
      {"long user", {"dsn", std::string(512, 'u'), "pw"}, ArgsOutcome::Refused, "",
       "***** DB_Userid is longer than 511 characters\n"},
      {"statement text in schema", {"dsn", "u", "pw", "s WHERE 1=1"}, ArgsOutcome::Refused, "",
       "***** Schema_name s WHERE 1=1 is not a plain SQL identifier\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Parsed p = parse(c.words);
    EXPECT_EQ(p.outcome, c.outcome);
    EXPECT_EQ(p.out, c.message);
    // After a refusal only outcome and message count; the prefix in those rows is a filler that is
    // not compared.
    if (c.outcome != ArgsOutcome::Run) continue;
    EXPECT_EQ(p.args.dsn, "dsn");
    EXPECT_EQ(p.args.user, "u");
    EXPECT_EQ(p.args.password, "pw");
    EXPECT_EQ(p.args.tablePrefix, c.prefix);
  }
}

TEST(ShowArgs, UserAndPasswordAreOptional) {
  // The first element spells out its type because the list's element type is deduced from it; the
  // bare braces then convert to it. An empty password word gives the same result as a missing one.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"dsn"}, {"dsn", "u"}, {"dsn", "u", ""}}) {
    Parsed p = parse(words);
    ASSERT_EQ(p.outcome, ArgsOutcome::Run) << p.out;
    EXPECT_EQ(p.args.dsn, "dsn");
    EXPECT_EQ(p.args.password, "");
  }
}

}  // namespace
