// Command-line reading of setcreate and the rules for a new set's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "create_args.h"
#include "captured_console.h"

namespace {

using create::ArgsOutcome;

// Checks how setcreate turns its argument words into a CreateArgs, and which names a new message
// set may carry. Argument cases go through parse(), which runs readCommandLine on a captured
// console and hands back outcome, arguments and printed text together, so a test can compare all
// three. Name cases call checkSetName directly, as its verdict is a bool plus a message. Messages
// are compared whole, so a changed word or a lost newline fails here.
struct Parsed {
  ArgsOutcome outcome;
  create::CreateArgs args;
  std::string out;
};

Parsed parse(std::vector<std::string> words) {
  // The program name takes position 0, so a case's own words start at argv[1].
  words.insert(words.begin(), "setcreate");
  std::vector<const char*> argv;
  // argv points into the strings of words, so words must not change after this loop. No null
  // pointer ends argv; the reader has to stop at the count it is given.
  for (const auto& w : words) argv.push_back(w.c_str());
  console::CapturedConsole cap(false);
  Parsed p;
  p.outcome = create::readCommandLine(cap.console(), static_cast<int>(argv.size()), argv.data(), p.args);
  p.out = cap.text();
  return p;
}

TEST(CreateArgs, UsageWhenAskedOrWithoutDataSource) {
  const std::string usage =
      "\nsetcreate V1.00\n\nCommand usage is:\n\n"
      "  setcreate MessageSetName KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}\n\n";
  // An empty data source counts as a missing one, so {"ORDERS", ""} ends like {"ORDERS"}. The last
  // three cases have enough words to run, but a switch or question mark in front wins over the
  // positions.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"ORDERS"}, {"ORDERS", ""}, {"-v", "ORDERS", "-x"}, {"?", "dsn"}, {"-?", "ORDERS", "dsn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size()) + " arguments");
    Parsed p = parse(c);
    EXPECT_EQ(p.outcome, ArgsOutcome::Usage);
    EXPECT_EQ(p.out, usage);
  }
}

TEST(CreateArgs, UserPasswordAndSchemaAreOptional) {
  struct Case {
    const char* note;
    std::vector<std::string> words;
    const char* user;
    const char* password;
    const char* prefix;
  };
  // The schema "repo" comes back as the prefix "repo.", with the point already added; without a
  // schema the prefix stays empty. A sixth word is dropped without a message.
  const Case cases[] = {
      {"name and data source only", {"ORDERS", "dsn"}, "", "", ""},
      {"user only", {"ORDERS", "dsn", "u"}, "u", "", ""},
      {"all five, extras ignored", {"ORDERS", "dsn", "u", "pw", "repo", "extra"}, "u", "pw", "repo."},
      // An empty name reaches the name rules, which say what is wrong with it.
      {"empty name", {"", "dsn"}, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Parsed p = parse(c.words);
    ASSERT_EQ(p.outcome, ArgsOutcome::Run) << p.out;
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.args.dsn, "dsn");
    EXPECT_EQ(p.args.user, c.user);
    EXPECT_EQ(p.args.password, c.password);
    EXPECT_EQ(p.args.tablePrefix, c.prefix);
  }
  EXPECT_EQ(parse({"S", "dsn", "u", "pw", "x;y"}).out, "***** Schema_name x;y is not a plain SQL identifier\n");
}

TEST(CreateArgs, SetNameRules) {
  struct Case {
    const char* note;
    std::string name;
    std::string message;  // "" when the name is taken
  };
  // Positions in the messages count bytes from 1: the e-acute of the UTF-8 case is two bytes, and
  // the first, 0xC3, is reported as character 4, code 195. For names that start with digits the
  // limit is the number read: "99x" gives 99 and is taken, "100 orders" gives 100 and is refused.
  const Case cases[] = {
      // Accepted
      {"letters", "ORDERS", ""},
      {"inner blanks and punctuation", "Order set #2 (draft)", ""},
      {"small number", "42", ""},
      {"number with a letter", "99x", ""},
      {"quote inside", "Bob's", ""},
      {"127 characters", std::string(127, 'N'), ""},
      // Refused
      {"empty", "", "***** Message set name is empty\n"},
      {"128 characters", std::string(128, 'N'),
       "***** Message set name " + std::string(128, 'N') + " is longer than 127 characters\n"},
      {"tab", "A\tB", "***** Message set name: character 2 (code 9) is not a printable ASCII character\n"},
      {"newline at the end", "AB\n", "***** Message set name: character 3 (code 10) is not a printable ASCII character\n"},
      {"delete", "A\x7f", "***** Message set name: character 2 (code 127) is not a printable ASCII character\n"},
      {"UTF-8 letter", "Caf\xc3\xa9", "***** Message set name: character 4 (code 195) is not a printable ASCII character\n"},
      {"trailing blank", "ORDERS ", "***** Message set name 'ORDERS ' begins or ends with a blank\n"},
      {"leading blank", " ORDERS", "***** Message set name ' ORDERS' begins or ends with a blank\n"},
      {"blank only", " ", "***** Message set name ' ' begins or ends with a blank\n"},
      {"double quote", "\"Q\"",
       "***** Message set name \"Q\" begins with a quote, which the importers strip from MESSAGESET\n"},
      {"single quote", "'Q",
       "***** Message set name 'Q begins with a quote, which the importers strip from MESSAGESET\n"},
      {"question mark second", "A?",
       "***** Message set name A? has ? as its first or second character, which asks setpurge for its usage\n"},
      {"read as key", "100 orders",
       "***** Message set name 100 orders begins with a number above 99, which setpurge takes for a message set "
       "key\n"},
      {"read as a key too large", "99999",
       "***** Message set name 99999 begins with a number above 99, which setpurge takes for a message set key\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    console::CapturedConsole cap(false);
    // The expected message also decides the expected verdict: an empty one means the name must be
    // accepted, and then nothing may be printed either.
    EXPECT_EQ(create::checkSetName(cap.console(), c.name), c.message.empty());
    EXPECT_EQ(cap.text(), c.message);
  }
}

}  // namespace
