// A parameters file that is not a regular file (a folder, a FIFO) cannot be
// opened: the importers say so and end with 201, without waiting and without
// reading it as an empty file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

class ParamsFileKindsTest : public E2eTest {};

TEST_P(ParamsFileKindsTest, NotARegularFileIsCannotBeOpened) {
  const std::filesystem::path dir(repo().dir());
  std::filesystem::create_directories(dir / "params.d");
  ASSERT_EQ(mkfifo((dir / "params.fifo").c_str(), 0600), 0);
  for (const char* program : {"xsdload", "dtdload"}) {
    for (const char* path : {"params.d", "params.fifo"}) {
      SCOPED_TRACE(std::string(program) + " " + path);
      const RunResult r = run(program, {path}, {}, std::chrono::seconds(30));
      EXPECT_EQ(r.status, 201) << r.out;
      EXPECT_NE(r.out.find(std::string("Processing parameters file ") + path +
                           "\n***** Error opening parameters file *****\n***** Using default parameters *****\n"
                           "Unable to open parameters file " + path + "\n"),
                std::string::npos)
          << r.out;
      EXPECT_LT(r.seconds, 10.0);
    }
  }
}

MR_E2E_BOTH_BACKENDS(ParamsFileKindsTest);

}  // namespace
}  // namespace e2e
