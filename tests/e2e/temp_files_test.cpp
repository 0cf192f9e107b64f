// The programs leave nothing in the temporary folder. psqlODBC writes a
// communication log into /tmp for every connection when its driver
// registration asks for one (Debian's does): CommLog=0 in a data source
// stops the log of the connection, but the driver takes its process-wide
// defaults from the registration and still writes a line at disconnect. The
// project's data sources name the driver by its file and carry CommLog=0,
// so without such a registration nothing is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// psqlODBC's log folder is /tmp whatever TMPDIR says.
std::vector<fs::path> tempFolders() {
  std::vector<fs::path> v{"/tmp"};
  const char* t = std::getenv("TMPDIR");
  if (t != nullptr && *t != '\0' && fs::path(t) != "/tmp") v.emplace_back(t);
  return v;
}

// Entries of the temporary folders that appeared since `before` and name
// one of `pids` (other tests run beside this one and make folders there).
std::vector<std::string> newEntriesOf(const std::set<std::string>& before, const std::vector<pid_t>& pids) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& dir : tempFolders()) {
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string path = e.path().string();
      if (before.count(path) != 0) continue;
      const std::string n = e.path().filename().string();
      bool ours = n.rfind("psqlodbc_", 0) == 0 || n.rfind("mylog_", 0) == 0;
      for (pid_t pid : pids) ours = ours || n.find(std::to_string(pid)) != std::string::npos;
      if (ours) found.push_back(path);
    }
  }
  return found;
}

std::set<std::string> entries() {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& dir : tempFolders()) {
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().string());
  }
  return names;
}

TEST_F(PostgresTest, NoProgramLeavesAFileInTheTemporaryFolder) {
  repo().writeFile("in.xsd",
                   "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
                   "<xsd:element name=\"order\" type=\"xsd:string\"/>\n</xsd:schema>\n");
  repo().writeFile("in.dtd", "<!ELEMENT invoice (#PCDATA)>\n");

  // Every program through the harness's data source, which is written as
  // the project writes them.
  const std::set<std::string> start = entries();
  std::vector<pid_t> pids;
  struct Case {
    const char* program;
    std::vector<std::string> args;
  };
  std::vector<std::string> purge = repo().toolArgs();
  purge.insert(purge.begin(), "DEMO");
  const std::vector<Case> cases = {
      {"xsdload", {repo().writeParams("xsd.params", "ROOTELEMENT=order\n[FILELIST]\nin.xsd\n")}},
      {"dtdload", {repo().writeParams("dtd.params", "ROOTELEMENT=invoice\n[FILELIST]\nin.dtd\n")}},
      {"setshow", repo().toolArgs()},
      {"setpurge", purge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Process p = repo().start(c.program, c.args);
    pids.push_back(p.pid);
    RunResult r = repo().wait(p);
    EXPECT_EQ(r.status, 0) << r.out;
  }
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "PROJECT"), (Rows{{"0"}}));
  EXPECT_EQ(newEntriesOf(start, pids), std::vector<std::string>{});

  // The check can fail: a registration with the log on, as Debian's, and a
  // data source without the options leave a log behind.
  const auto pg = pgSettings();
  ASSERT_TRUE(pg.has_value());
  repo().addDriverRegistration("[PostgreSQL ANSI]\nDriver=" + driverPath(Backend::Postgres) + "\nCommLog=1\n");
  repo().addDataSourceSettings("\n[mr_logged]\nDriver=PostgreSQL ANSI\nServername=" + pg->host + "\nPort=" + pg->port +
                               "\nDatabase=" + pg->database + "\n");
  const std::set<std::string> before = entries();
  Process logged = repo().start("setshow", {"mr_logged", repo().user(), repo().password(), repo().schema()});
  const pid_t loggedPid = logged.pid;
  EXPECT_EQ(repo().wait(logged).status, 0);
  const std::vector<std::string> made = newEntriesOf(before, {loggedPid});
  EXPECT_FALSE(made.empty()) << "the driver wrote no log; the check above proves nothing";
  for (const auto& f : made) {
    std::error_code ec;
    fs::remove(f, ec);
  }
}

}  // namespace
}  // namespace e2e
