// The parameters file must be a regular file that reads to its end: anything
// else is a file that cannot be opened, never a short or empty one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "captured_console.h"
#include "console/console.h"
#include "params_file.h"
#include "run_state.h"
#include "temp_folder.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

namespace {

using common::RunState;

constexpr const char* kCannotOpen = "***** Error opening parameters file *****\n***** Using default parameters *****\n";

// A stream that hands out `text` and then fails with EIO, as a disk that
// fails part way through the file would.
struct FailingSource {
  std::string text;
  std::size_t at = 0;
};

ssize_t readThenFail(void* cookie, char* buf, std::size_t size) {
  auto* s = static_cast<FailingSource*>(cookie);
  if (s->at >= s->text.size()) {
    errno = EIO;
    return -1;
  }
  const std::size_t n = std::min(size, s->text.size() - s->at);
  std::memcpy(buf, s->text.data() + s->at, n);
  s->at += n;
  return static_cast<ssize_t>(n);
}

TEST(ParametersFileKinds, ReadErrorPartWayIsCannotOpen) {
  for (const common::ImporterRules& form : {xsd::importerRules(), dtd::importerRules()}) {
    console::CapturedConsole cap;
    RunState rs(cap.console(), form);
    FailingSource source{"KEL_DB=REPO\nMESSAGESET=DEMO\n"};
    cookie_io_functions_t io{};
    io.read = &readThenFail;
    std::FILE* f = fopencookie(&source, "r", io);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(common::readParametersStream(rs, f), 3);
    std::fclose(f);
    // The lines before the failure were read; the file is refused all the same.
    EXPECT_EQ(rs.parms.kelDb, "REPO");
    EXPECT_EQ(cap.text(), kCannotOpen);
    EXPECT_EQ(rs.errSw, 0);
  }
}

TEST(ParametersFileKinds, OnlyARegularFileIsRead) {
  const testsupport::TempFolder tmp;
  const std::filesystem::path& dir = tmp.path();
  std::filesystem::create_directories(dir / "folder");
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string regular = (dir / "regular").string();
  std::FILE* w = std::fopen(regular.c_str(), "w");
  ASSERT_NE(w, nullptr);
  std::fputs("KEL_DB=REPO\n", w);
  std::fclose(w);
  const std::string link = (dir / "link").string();
  ASSERT_EQ(symlink(regular.c_str(), link.c_str()), 0);

  struct Case {
    const char* note;
    std::string path;
    int result;
  } const cases[] = {
      {"a folder", (dir / "folder").string(), 3},
      // Opening a FIFO for reading would wait for a writer: refused at once.
      {"a FIFO", fifo, 3},
      {"a regular file", regular, 0},
      {"a link to a regular file", link, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    console::CapturedConsole cap;
    RunState rs(cap.console(), xsd::importerRules());
    EXPECT_EQ(common::readParametersFile(rs, c.path.c_str()), c.result);
    EXPECT_EQ(cap.text(), c.result == 3 ? kCannotOpen : "");
  }
}

}  // namespace
