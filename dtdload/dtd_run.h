// Everything one dtdload run owns: settings, error switch, tables, handles.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dtd_tables.h"
#include "repository.h"
#include "run_state.h"
#include "source_text.h"
#include "dtd_rules.h"
#include "text_origin.h"
#include "xml_catalog.h"

namespace dtd {

struct DtdRun {
  explicit DtdRun(console::Console& c) : rs(c, importerRules()), repo(rs) {}

  common::RunState rs;
  DtdTables tables;
  EntityTable entities;
  common::SourceText text;  // the loaded, then the resolved DTD text
  TextOrigin origin;        // where the bytes of `text` came from
  repo::RepositoryContext repo;
  // The XML catalogs, made at the first PUBLIC entity read (READPUBLIC);
  // tests give their own.
  std::unique_ptr<XmlCatalog> catalog;

  // Rows the Elements and Attributes Tables are made with; both grow.
  std::size_t initialRows = 8193;

  // Walk state of the build: depth and the element name at each level.
  int depth = 0;
  std::vector<std::string> levelNames;
};

}  // namespace dtd
