// A dtdload run over a captured console, with helpers to run the passes on
// inline DTD text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "captured_console.h"
#include "console/console.h"
#include "dtd_run.h"
#include "entities.h"
#include "declarations.h"
#include "public_entity_file.h"
#include "source_loader.h"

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
  // Loads the DTD files at `paths` as the run driver does (each file known
  // as the declaring file of its text) and resolves their entities.
  std::string resolveFiles(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
      common::FileListNode node;
      node.path = p;
      node.size = static_cast<int>(std::filesystem::file_size(p));
      run.rs.files.push_back(std::move(node));
    }
    char* loaded = nullptr;
    std::vector<std::size_t> starts;
    EXPECT_EQ(common::loadDtdFiles(run.rs, run.text, &loaded, &starts), common::LoadStatus::Ok);
    dtd::recordDeclaringFiles(run, starts);
    dtd::resolveEntities(run, run.text, 0);
    return run.text.data() == nullptr ? "" : run.text.data();
  }
  std::string out() { return cap.text(); }
};
