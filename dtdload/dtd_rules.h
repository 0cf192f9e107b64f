// Where dtdload's rules differ from xsdload's in the shared layers; what
// relies on each is said at the field (importer_rules.h).
#pragma once

#include <string>

#include "importer_rules.h"
#include "run_state.h"

namespace dtd {

// The build date with its day padded by a blank, as "Dec  6 2026".
inline std::string bannerDate() {
  std::string d = MR_BUILD_DATE;
  if (d.size() > 4 && d[4] == '0') d[4] = ' ';
  return d;
}

inline common::ImporterRules importerRules() {
  common::ImporterRules r;
  r.settings = common::SettingsColumn::Dtd;
  r.keyEndsAtBlank = true;
  r.trimTrailingBlanks = true;
  r.singleQuotes = false;
  r.unquoteEveryValue = false;
  r.pairSections = false;
  r.evaluateParmValueLabel = "value";
  r.evaluateParmReturnArrow = "==>";
  r.referenceWindow = 15;
  r.blankControlCharacters = false;
  r.traceReplaceParams = false;
  r.traceRepositoryWrites = false;
  r.mainRoutine = "Main";
  r.underscoreHyphens = false;
  r.typeMemberKeysInLayer = true;
  r.parserUpdateStopsAtError = true;
  r.acceptsLocalUuid = true;
  r.uuidErrorLead = "***** Error creating UUID for message - status";
  r.memberAttrCounterName = "member attribute id";
  r.program = "dtdload";
  r.banner = "DTD Import Utility V1.05 (" + bannerDate() + ")";
  r.usageVersionLine = "\ndtdload V1.05\n";
  r.showNamesText = "DTD names";
  r.showNamesFlag = &common::RunParameters::showDtdNames;
  r.noSourceFileMessage = "No DTD file names found in parameters file\n";
  r.maxMessageNameFromRoot = 127;  // MESSAGENAME's column
  r.credentialCheck = common::CredentialCheck::OneLine;
  return r;
}

}  // namespace dtd
