// Where xsdload's rules differ from dtdload's in the shared layers; what
// relies on each is said at the field (importer_rules.h).
#pragma once

#include <string>

#include "importer_rules.h"
#include "run_state.h"

namespace xsd {

inline common::ImporterRules importerRules() {
  common::ImporterRules r;
  r.settings = common::SettingsColumn::Xsd;
  r.keyEndsAtBlank = false;
  r.trimTrailingBlanks = false;
  r.singleQuotes = true;
  r.unquoteEveryValue = true;
  r.pairSections = true;
  r.evaluateParmValueLabel = "valueptr";
  r.evaluateParmReturnArrow = "<==";
  r.referenceWindow = 16;
  r.blankControlCharacters = true;
  r.traceReplaceParams = true;
  r.traceRepositoryWrites = true;
  r.mainRoutine = "main";
  r.underscoreHyphens = true;
  r.typeMemberKeysInLayer = false;  // kel_items registers them as it generates
  r.parserUpdateStopsAtError = false;
  r.acceptsLocalUuid = false;
  r.uuidErrorLead = "*****Error creating UUID for message status";
  r.memberAttrCounterName = "attribute id";
  r.program = "xsdload";
  r.banner = std::string("XML schema Import Utility V1.00 for TAVU (") + MR_BUILD_DATE + ")";
  r.usageVersionLine = "\nxsdload V1.01\n";
  r.showNamesText = "schema names";
  r.showNamesFlag = &common::RunParameters::showSchema;
  r.noSourceFileMessage = "No schema file names found in parameters file\n";
  r.maxMessageNameFromRoot = 0;
  r.credentialCheck = common::CredentialCheck::LikeParametersFile;
  return r;
}

}  // namespace xsd
