// A dtdload run over a captured console, with helpers to run the passes on
// inline DTD text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "dtd_run.h"
#include "entities.h"
#include "declarations.h"

class DtdRunTest : public ::testing::Test {
 protected:
  console::CapturedConsole cap;
  dtd::DtdRun run{cap.console()};

  // Loads `dtd` as the run's text, as the loader would.
  void load(const std::string& dtd) {
    ASSERT_TRUE(run.text.allocate(dtd.size(), 512));
    std::memcpy(run.text.data(), dtd.data(), dtd.size());
  }
  // Entity resolution and conditional sections; the resulting text.
  std::string resolve(const std::string& dtd) {
    load(dtd);
    dtd::resolveEntities(run, run.text, 0);
    dtd::processConditionalSections(run, run.text.data());
    return run.text.data();
  }
  // Both passes and the declaration scan.
  void parse(const std::string& dtd) {
    resolve(dtd);
    dtd::scanDeclarations(run, run.text.data());
  }
  std::string out() { return cap.text(); }
};
