// Where dtdload's rules differ from xsdload's in the shared layers; what
// relies on each is said at the field (importer_rules.h).
#pragma once

#include "importer_rules.h"

namespace dtd {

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
  return r;
}

}  // namespace dtd
