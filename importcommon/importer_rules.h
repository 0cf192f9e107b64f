// Where the two importers differ in the layers they share: each importer's
// run builds one (xsd_rules.h, dtd_rules.h) and the shared code reads the
// named rule, never which importer runs. Every field says who relies on it.
#pragma once

#include <cstddef>
#include <string>

namespace common {

struct RunParameters;

// How a command-line user or password longer than DB_USER / DB_PW hold is
// refused. The two wordings differ by history, not by need: each importer
// keeps the one its users know, and its run-driver tests fix it. Merging
// them changes a message of one importer.
enum class CredentialCheck {
  // Each value on its own, in the parameters file's "too long" words
  // (DB_USER / DB_PW, the password masked), then a blank line (xsdload).
  LikeParametersFile,
  // One line naming both values (dtdload).
  OneLine,
};

// Which column of the parameters file's settings tables an importer reads.
enum class SettingsColumn { Xsd, Dtd };

struct ImporterRules {
  // --- The parameters file (params_file.cpp) ---
  // Which switch and number settings the importer knows.
  SettingsColumn settings = SettingsColumn::Xsd;
  // A key ends at its first blank, so blanks before "=" are allowed
  // (processParm, and the password test of an over-long line).
  bool keyEndsAtBlank = false;
  // Trailing blanks are cut from each line too, not only the characters
  // below blank and above 127 (trimLineEnd).
  bool trimTrailingBlanks = false;
  // A value may be quoted with ' as well as " (stripQuotes).
  bool singleQuotes = true;
  // Quotes are removed from every value as the line is read; otherwise only
  // when a known setting is applied (processParm, evaluateParm).
  bool unquoteEveryValue = true;
  // The [NAMESPACEPREFIX] and [FILELOCATION] sections are read.
  bool pairSections = true;
  // evaluateParm's trace lines: the value's label and the closing arrow.
  const char* evaluateParmValueLabel = "valueptr";
  const char* evaluateParmReturnArrow = "<==";

  // --- The loaded text (source_loader.cpp) ---
  // How many characters after "&" replaceParams looks for the ";".
  int referenceWindow = 16;
  // replaceParams turns each run of control characters into one blank.
  bool blankControlCharacters = true;
  // replaceParams prints its trace lines.
  bool traceReplaceParams = true;

  // --- The repository layer (repository/) ---
  // The inserts and message rows print their trace lines.
  bool traceRepositoryWrites = true;
  // The routine named in the error lines of the closing disconnect and of a
  // retry's rollback (connection.cpp).
  const char* mainRoutine = "main";
  // Type and length row names have "-" turned into "_" (componentRowNameInto).
  bool underscoreHyphens = true;
  // createTypeMember registers the member's key itself and writes nothing
  // once the run has an error; otherwise the caller keeps the register.
  bool typeMemberKeysInLayer = false;
  // updateParserType leaves the Parser row alone once the run has an error.
  bool parserUpdateStopsAtError = false;
  // A UUID unique on this computer only (status 1824) is accepted, and the
  // lead of the line for a UUID that could not be made (messageUuid).
  bool acceptsLocalUuid = false;
  const char* uuidErrorLead = "*****Error creating UUID for message status";
  // The verbose line before the member attribute counter is read names it
  // so (getKELInfo).
  const char* memberAttrCounterName = "attribute id";

  // --- The import frame (frame/import_frame.cpp) ---
  // The program named in the usage text when argv[0] is missing.
  const char* program = "";
  // The first line of the run, build date included (no newline).
  std::string banner;
  // The usage text's first line: "\n<program> V<version>\n".
  const char* usageVersionLine = "";
  // What -d shows, as the usage text names it ("schema names", "DTD names").
  const char* showNamesText = "";
  // The flag that -d sets: the importer's diagnostic reports read it.
  bool RunParameters::*showNamesFlag = nullptr;
  // Printed when the parameters file names no source file.
  const char* noSourceFileMessage = "";
  // dtdload stores MESSAGENAME in a 127-character column and refuses a root
  // name longer than that as the message name; 0 takes the root name as it is.
  std::size_t maxMessageNameFromRoot = 0;
  CredentialCheck credentialCheck = CredentialCheck::LikeParametersFile;
};

}  // namespace common
