// Everything one xsdload run owns: settings, error switch, tables, handles.
#pragma once

#include "repository.h"
#include "run_state.h"
#include "schema_model.h"
#include "xsd_rules.h"
#include "xml_tag.h"

namespace xsd {

struct XsdRun {
  explicit XsdRun(console::Console& c) : rs(c, importerRules()), repo(rs) {}

  common::RunState rs;
  XmlTables xml;
  SchemaModel model;
  repo::RepositoryContext repo;
};

}  // namespace xsd
