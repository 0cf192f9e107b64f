// Where xsdload's rules differ from dtdload's in the shared layers; what
// relies on each is said at the field (importer_rules.h).
#pragma once

#include "importer_rules.h"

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
  return r;
}

}  // namespace xsd
