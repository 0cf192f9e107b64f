// Command-line reading of setpurge: usage, positions, refusals, set by key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "purge_args.h"
#include "captured_console.h"

namespace {

using purge::ArgsOutcome;
using purge::PurgeArgs;

// Pins down how setpurge reads its command line, where a misread word could remove the wrong
// message set. parse() runs readCommandLine on a captured console and returns outcome, arguments
// and output as one Parsed; the first three tests use it to cover the usage text, accepted
// positions and refusals. The last test calls classifyMessageSet directly, which decides whether
// the first word is a set's name or its numeric key.
struct Parsed {
  ArgsOutcome outcome;
  PurgeArgs args;
  std::string out;
};

Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "setpurge");
  std::vector<const char*> argv;
  // The pointers stay good only while words is left alone, so the program name has to be inserted
  // before this loop.
  for (const auto& w : words) argv.push_back(w.c_str());
  console::CapturedConsole cap(false);
  Parsed p;
  p.outcome = purge::readCommandLine(cap.console(), static_cast<int>(argv.size()), argv.data(), p.args);
  p.out = cap.text();
  return p;
}

const std::string kUsage =
    "\nsetpurge V1.00\n\nCommand usage is:\n\n"
    "  setpurge MessageSetName KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}\n\n";

TEST(PurgeArgs, UsageWhenAskedWithoutDataSourceOrWithASwitch) {
  // A switch gives the usage text even as the last word: "--dry-run" stands where the schema name
  // would be, yet it is neither taken as a schema nor ignored, so no purge starts.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"DEMO"},
      {"DEMO", ""},
      {"-r", "DEMO", "dsn", "user", "pw"},  // no switch letters: -r is not "report only"
      {"DEMO", "dsn", "user", "pw", "--dry-run"},
      {"?", "dsn", "user", "pw"},
      {"-?", "DEMO", "dsn", "user", "pw"},
      {"/?", "DEMO", "dsn", "user", "pw"},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c);
    // Only the first word and the count go into the label, and c[0] may be read only when the case
    // has words.
    SCOPED_TRACE(c.empty() ? std::string("no arguments") : c[0] + " ... (" + std::to_string(c.size()) + ")");
    EXPECT_EQ(p.outcome, ArgsOutcome::Usage);
    EXPECT_EQ(p.out, kUsage);
  }
}

TEST(PurgeArgs, PositionsAndTablePrefix) {
  struct Case {
    const char* note;
    std::vector<std::string> words;
    // Held as a std::string because one case builds a 511-character name in place; a plain pointer
    // into that temporary would dangle once the table is built.
    std::string set;
    const char* dsn;
    const char* user;
    const char* password;
    const char* prefix;
  };
  // The prefix ends in exactly one point whether or not the caller typed it: "ABC" and "ABC." both
  // give "ABC.". An empty schema word equals a missing one and gives no prefix at all, not a lone
  // point.
  const Case cases[] = {
      {"no schema", {"DEMO", "dsn", "u", "pw"}, "DEMO", "dsn", "u", "pw", ""},
      {"schema gets a point", {"DEMO", "dsn", "u", "pw", "ABC"}, "DEMO", "dsn", "u", "pw", "ABC."},
      {"point kept", {"DEMO", "dsn", "u", "pw", "ABC."}, "DEMO", "dsn", "u", "pw", "ABC."},
      {"empty schema", {"DEMO", "dsn", "u", "pw", ""}, "DEMO", "dsn", "u", "pw", ""},
      {"extras ignored", {"S 1", "dsn", "u", "pw", "s_2", "extra;stuff"}, "S 1", "dsn", "u", "pw", "s_2."},
      {"no user or password", {"DEMO", "dsn"}, "DEMO", "dsn", "", "", ""},
      {"no password", {"DEMO", "dsn", "u"}, "DEMO", "dsn", "u", "", ""},
      {"511 characters are fine", {std::string(511, 'n'), "dsn", "u", "pw"}, std::string(511, 'n'), "dsn", "u", "pw", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Parsed p = parse(c.words);
    // Stops the test on the first case that does not run, since the argument fields are worth
    // comparing only after a successful read.
    ASSERT_EQ(p.outcome, ArgsOutcome::Run) << p.out;
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.args.messageSet, c.set);
    EXPECT_EQ(p.args.dsn, c.dsn);
    EXPECT_EQ(p.args.user, c.user);
    EXPECT_EQ(p.args.password, c.password);
    EXPECT_EQ(p.args.tablePrefix, c.prefix);
  }
}

TEST(PurgeArgs, RefusedArguments) {
  struct Case {
    const char* note;
    std::vector<std::string> words;
    const char* message;
  };
  // One character over the longest accepted argument, which has 511.
  const std::string longText(512, 'x');
  // A message about length names the argument but not its value, which keeps a long password off
  // the console. A refused schema is quoted as typed; one closing point is allowed, but not two,
  // nor a point inside or alone.
  const Case cases[] = {
      {"long password, not shown", {"DEMO", "dsn", "u", longText}, "***** DB_Password is longer than 511 characters\n"},
      {"long set name", {longText, "dsn", "u", "pw"}, "***** MessageSetName is longer than 511 characters\n"},
      {"long schema", {"DEMO", "dsn", "u", "pw", longText}, "***** Schema_name is longer than 511 characters\n"},
      // The schema name lands in every statement text.
      {"statement text in schema", {"DEMO", "dsn", "u", "pw", "x;DROP"},
       "***** Schema_name x;DROP is not a plain SQL identifier\n"},
      {"two parts", {"DEMO", "dsn", "u", "pw", "a.b"}, "***** Schema_name a.b is not a plain SQL identifier\n"},
      {"two points", {"DEMO", "dsn", "u", "pw", "ABC.."}, "***** Schema_name ABC.. is not a plain SQL identifier\n"},
      {"leading digit", {"DEMO", "dsn", "u", "pw", "1abc"}, "***** Schema_name 1abc is not a plain SQL identifier\n"},
      {"point alone", {"DEMO", "dsn", "u", "pw", "."}, "***** Schema_name . is not a plain SQL identifier\n"},
      {"quoted", {"DEMO", "dsn", "u", "pw", "\"abc\""},
       "***** Schema_name \"abc\" is not a plain SQL identifier\n"},
      // Wrapping 65636 to 16 bits would purge set 100.
      {"key beyond 16 bits", {"65636", "dsn", "u", "pw"},
       "***** Message set key 65636 is out of range (largest key 32767)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Parsed p = parse(c.words);
    EXPECT_EQ(p.outcome, ArgsOutcome::Refused);
    EXPECT_EQ(p.out, c.message);
  }
}

TEST(PurgeArgs, MessageSetGivenByNameOrKey) {
  struct Case {
    const char* text;
    purge::SetGivenAs as;
    int key;
  };
  // Digits are read as decimal up to the first other character, leading zeros included: "0150" is
  // key 150, while "007" is 7, below 100, and so a name. 32767 is the largest 16-bit key, so 32768
  // is a bad key, and the long row of nines must end the same way instead of overflowing.
  const Case cases[] = {
      {"DEMO", purge::SetGivenAs::Name, 0},
      {"", purge::SetGivenAs::Name, 0},
      {"42", purge::SetGivenAs::Name, 0},
      {"99", purge::SetGivenAs::Name, 0},  // keys of 99 and below are names
      {"007", purge::SetGivenAs::Name, 0},
      {"100", purge::SetGivenAs::Key, 100},
      {"150", purge::SetGivenAs::Key, 150},
      {"100abc", purge::SetGivenAs::Key, 100},  // leading digits only
      {"0150", purge::SetGivenAs::Key, 150},
      {"32767", purge::SetGivenAs::Key, 32767},
      {"32768", purge::SetGivenAs::BadKey, 0},
      {"99999999999999999999999", purge::SetGivenAs::BadKey, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at 0 so that the Name and BadKey cases can check that no key comes back.
    std::int16_t key = 0;
    EXPECT_EQ(purge::classifyMessageSet(c.text, key), c.as);
    EXPECT_EQ(key, c.key);
  }
}

}  // namespace
