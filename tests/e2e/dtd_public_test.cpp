// dtdload with READPUBLIC: modular DTDs whose modules are PUBLIC external
// entities, found beside the declaring file or through the XML catalog that
// XML_CATALOG_FILES names, and never fetched from the network.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Sets (or unsets) an environment variable for the programs run while it
// lives; the earlier value comes back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A loopback port that takes connections without answering: a URL on it
// shows whether the program tried to fetch anything.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ADD_FAILURE() << "cannot listen on loopback: errno " << errno;
      return;
    }
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Connections made so far (the kernel completes them without accept).
  int connections() {
    int n = 0;
    for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ++n) ::close(c);
    return n;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

const char* const kPublicSwitch = "READPUBLIC=Y\n";

// Runs dtdload on dtd/main.dtd (with `files` written first) for root
// element `root`, with the `extra` header lines.
class DtdPublicAccess {
 protected:
  static RunResult import(RepositoryAccess& t, const std::vector<FileSpec>& files, const std::string& root,
                          const std::string& extra) {
    for (const FileSpec& f : files) t.repo().writeFile(f.name, f.content);
    t.repo().writeParams("run.parms", "ROOTELEMENT=" + root + "\n" + extra + "[FILELIST]\ndtd/main.dtd\n");
    return t.run("dtdload", {"run.parms"});
  }
  static Rows members(RepositoryAccess& t, const std::string& typeName) {
    const std::string p = t.repo().prefix();
    return t.query("SELECT RTRIM(E.NAME), M.SEQUENCE_NUM FROM " + p + "TYPE_MEMBER M JOIN " + p +
                   "M_TYPE T ON T.PROJECT = M.PROJECT AND T.ID_VALUE = M.TYPE_ID JOIN " + p +
                   "M_ELEMENT E ON E.PROJECT = M.PROJECT AND E.ID_VALUE = M.CHILD_ID WHERE M.PROJECT = 101 AND "
                   "RTRIM(T.NAME) = '" +
                   typeName + "' ORDER BY M.SEQUENCE_NUM");
  }
  static int elementCount(RepositoryAccess& t) {
    Rows r = t.query("SELECT COUNT(*) FROM " + t.repo().prefix() + "M_ELEMENT WHERE PROJECT = 101");
    return r.empty() ? -1 : std::stoi(r[0][0]);
  }
};

// The driver in a folder of its own, its modules in a folder below it, and
// one module declaring an entity set beside itself: every system
// identifier is relative to the file that declares it, not to the run's
// working folder.
const std::vector<FileSpec> kModularDtd = {
    {"dtd/main.dtd",
     "<!-- orders, in modules -->\n"
     "<!ENTITY % order.lines PUBLIC \"-//Example//ELEMENTS Order Lines//EN\" \"mods/lines.mod\">\n"
     "<!ENTITY % order.party PUBLIC '-//Example//ELEMENTS Order Party//EN'\n  'mods/party.mod'>\n"
     "%order.lines;\n%order.party;\n"
     "<!ELEMENT order (customer, line+)>\n"},
    {"dtd/mods/lines.mod",
     "<!ENTITY % order.qty PUBLIC \"-//Example//ENTITIES Quantities//EN\" \"qty.ent\">\n%order.qty;\n"
     "<!ELEMENT line (product, qty)>\n<!ELEMENT product (#PCDATA)>\n<!ELEMENT qty %qty.model;>\n"},
    {"dtd/mods/qty.ent", "<!ENTITY % qty.model \"(#PCDATA)\">\n"},
    {"dtd/mods/party.mod", "<!ELEMENT customer (name)>\n<!ELEMENT name (#PCDATA)>\n"},
};

class DtdPublicTest : public E2eTest, protected DtdPublicAccess {};

TEST_P(DtdPublicTest, ModularDtdImportsOnlyWhenPublicEntitiesAreRead) {
  // No catalog at all: the machine's own must not find these files.
  ScopedEnv noCatalog("XML_CATALOG_FILES", "");
  RunResult without = import(*this, kModularDtd, "order", "");
  EXPECT_EQ(without.status, 110) << without.out;
  EXPECT_TRUE(hasLine(without.out,
                      "Public entity found - name order.lines value=-//Example//ELEMENTS Order Lines//EN mods/lines.mod"))
      << without.out;
  EXPECT_TRUE(hasLine(without.out, "***** Error - ENTITY not found for entity name order.lines"));
  EXPECT_TRUE(hasLine(without.out, "***** Error - ENTITY not found for entity name order.party"));
  EXPECT_TRUE(hasLine(without.out, "***** No KEL entries were generated"));
  EXPECT_EQ(elementCount(*this), 0);

  RunResult with = import(*this, kModularDtd, "order", kPublicSwitch);
  ASSERT_EQ(with.status, 0) << with.out;
  EXPECT_NE(with.out.find("Public entity found - name order.lines value=-//Example//ELEMENTS Order Lines//EN "
                          "mods/lines.mod\n"
                          "Public entity found - name order.qty value=-//Example//ENTITIES Quantities//EN qty.ent\n"
                          "Public entity found - name order.party value=-//Example//ELEMENTS Order Party//EN "
                          "mods/party.mod\n"),
            std::string::npos)
      << with.out;
  EXPECT_EQ(with.out.find("ENTITY not found"), std::string::npos);
  EXPECT_TRUE(hasLine(with.out, "number of entities found in DTD 4"));
  EXPECT_EQ(members(*this, "order_TYPE"), (Rows{{"customer", "1"}, {"line", "2"}}));
  EXPECT_EQ(members(*this, "line_TYPE"), (Rows{{"product", "1"}, {"qty", "2"}}));
  EXPECT_EQ(members(*this, "customer_TYPE"), (Rows{{"name", "1"}}));
}

MR_E2E_BOTH_BACKENDS(DtdPublicTest);

class DtdPublicSqliteTest : public SqliteTest, protected DtdPublicAccess {
 protected:
  // A driver whose module has a network URL as its system identifier.
  std::vector<FileSpec> networkDtd(const std::string& url) {
    return {{"dtd/main.dtd", "<!ENTITY % lines PUBLIC \"-//Example//ELEMENTS Order Lines//EN\"\n  \"" + url +
                                 "\">\n%lines;\n<!ELEMENT order (line+)>\n"}};
  }
};

TEST_F(DtdPublicSqliteTest, NetworkSystemIdIsReadThroughTheCatalog) {
  Listener server;
  // The example catalog of the test data maps the public identifier to its
  // local copy.
  ScopedEnv catalog("XML_CATALOG_FILES", std::string(MR_TEST_DATA) + "/dtdload/public/catalog.xml");
  RunResult r = import(*this, networkDtd(server.url("/dtd/lines.mod")), "order", kPublicSwitch);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(members(*this, "order_TYPE"), (Rows{{"line", "1"}}));
  EXPECT_EQ(members(*this, "line_TYPE"), (Rows{{"number", "1"}, {"product", "2"}, {"qty", "3"}}));
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(DtdPublicSqliteTest, NetworkSystemIdWithoutCatalogEntryIsAMissingFile) {
  Listener server;
  // The catalog lists other identifiers, and further catalogs on the
  // network, which are not fetched either.
  repo().writeFile("other-catalog.xml",
                   "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
                   "  <public publicId=\"-//Example//ELEMENTS Something Else//EN\" uri=\"else.mod\"/>\n"
                   "  <nextCatalog catalog=\"" +
                       server.url("/catalog.xml") + "\"/>\n</catalog>\n");
  ScopedEnv catalog("XML_CATALOG_FILES", "other-catalog.xml");
  const std::string url = server.url("/dtd/lines.mod");
  RunResult r = import(*this, networkDtd(url), "order", kPublicSwitch);
  EXPECT_EQ(r.status, 110) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Public entity found - name lines value=-//Example//ELEMENTS Order Lines//EN " + url));
  EXPECT_TRUE(hasLine(r.out, "***** Error - ENTITY not found for entity name lines"));
  EXPECT_NE(r.out.find("***** Warning - XML catalog: " + server.url("/catalog.xml") + ": "), std::string::npos)
      << r.out;
  EXPECT_EQ(server.connections(), 0);
  EXPECT_EQ(elementCount(*this), 0);

  // A SYSTEM entity naming a missing file ends the same way.
  RunResult system = import(
      *this, {{"dtd/main.dtd", "<!ENTITY % lines SYSTEM \"dtd/lines.mod\">\n%lines;\n<!ELEMENT order (line+)>\n"}},
      "order", kPublicSwitch);
  EXPECT_EQ(system.status, r.status) << system.out;
  EXPECT_TRUE(hasLine(system.out, "***** Error - ENTITY not found for entity name lines"));
}

TEST_F(DtdPublicSqliteTest, ModuleIncludingItselfIsACycle) {
  ScopedEnv noCatalog("XML_CATALOG_FILES", "");
  RunResult r = import(
      *this,
      {{"dtd/main.dtd", "<!ENTITY % self PUBLIC \"-//Example//ELEMENTS Self//EN\" \"self.mod\">\n%self;\n"
                        "<!ELEMENT r (s)>\n"},
       {"dtd/self.mod", "<!ENTITY % self.again PUBLIC \"-//Example//ELEMENTS Self//EN\" \"self.mod\">\n"
                        "%self.again;\n<!ELEMENT s EMPTY>\n"}},
      "r", kPublicSwitch);
  EXPECT_EQ(r.status, 110) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Error - entity self.again refers to itself - not expanded")) << r.out;
  EXPECT_EQ(elementCount(*this), 0);
}

// A file: URI for an absolute path, escaped as a URI must be.
std::string fileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~", c)) {
      uri.push_back(ch);
    } else {
      uri += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return uri;
}

std::string catalogText(const std::string& entries) {
  return "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n" + entries +
         "</catalog>\n";
}

TEST_F(DtdPublicSqliteTest, CatalogAnswersAreUrisAndOnlyRegularFilesAnswer) {
  // The catalog sits in a folder with a blank in its name, so libxml2
  // escapes every answer it builds from that folder. Beside the driver are
  // decoys with the system identifiers' names.
  repo().writeFile("my cat/catalog.xml",
                   catalogText("<public publicId=\"-//T//Plain\" uri=\"mods/plain.mod\"/>\n"
                               "<public publicId=\"-//T//Blank\" uri=\"mods/my%20lines.mod\"/>\n"
                               "<public publicId=\"-//T//Folder\" uri=\"mods/folder.mod\"/>\n"
                               "<system systemId=\"folder.mod\" uri=\"mods/by-system.mod\"/>\n"
                               "<public publicId=\"-//T//Fifo\" uri=\"mods/fifo.mod\"/>\n"));
  repo().writeFile("my cat/mods/plain.mod", "<!ELEMENT plain EMPTY>\n");
  repo().writeFile("my cat/mods/my lines.mod", "<!ELEMENT lines EMPTY>\n");
  repo().writeFile("my cat/mods/by-system.mod", "<!ELEMENT bysystem EMPTY>\n");
  const std::filesystem::path mods = std::filesystem::path(repo().dir()) / "my cat" / "mods";
  std::filesystem::create_directory(mods / "folder.mod");
  ASSERT_EQ(::mkfifo((mods / "fifo.mod").c_str(), 0600), 0);
  ScopedEnv catalog("XML_CATALOG_FILES", fileUri(repo().dir() + "/my cat/catalog.xml"));
  RunResult r = import(*this,
                       {{"dtd/main.dtd",
                         "<!ENTITY % plain PUBLIC \"-//T//Plain\" \"plain.mod\">\n%plain;\n"
                         "<!ENTITY % lines PUBLIC \"-//T//Blank\" \"lines.mod\">\n%lines;\n"
                         "<!ENTITY % folder PUBLIC \"-//T//Folder\" \"folder.mod\">\n%folder;\n"
                         "<!ENTITY % fifo PUBLIC \"-//T//Fifo\" \"fifo.mod\">\n%fifo;\n"
                         "<!ELEMENT r (plain, lines, bysystem, beside)>\n"},
                        {"dtd/plain.mod", "<!ELEMENT decoy EMPTY>\n"},
                        {"dtd/fifo.mod", "<!ELEMENT beside EMPTY>\n"}},
                       "r", kPublicSwitch);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("ENTITY not found"), std::string::npos) << r.out;
  EXPECT_EQ(members(*this, "r_TYPE"), (Rows{{"plain", "1"}, {"lines", "2"}, {"bysystem", "3"}, {"beside", "4"}}));
  EXPECT_EQ(query("SELECT RTRIM(NAME) FROM " + repo().prefix() + "M_ELEMENT WHERE PROJECT = 101 AND NAME = 'decoy'"),
            Rows{});
}

TEST_F(DtdPublicSqliteTest, CatalogThatIsNoRegularFileIsNotRead) {
  // FIFOs named as catalogs, by the variable and by a nextCatalog entry:
  // each would block the run for ever once opened. A folder is no catalog
  // either. The catalogs after them still answer.
  for (const char* fifo : {"fifo.xml", "next-fifo.xml"}) {
    ASSERT_EQ(::mkfifo((std::filesystem::path(repo().dir()) / fifo).c_str(), 0600), 0);
  }
  std::filesystem::create_directory(std::filesystem::path(repo().dir()) / "folder.xml");
  repo().writeFile("next.xml", catalogText("<nextCatalog catalog=\"next-fifo.xml\"/>\n"
                                           "<nextCatalog catalog=\"real.xml\"/>\n"));
  repo().writeFile("real.xml", catalogText("<public publicId=\"-//T//M\" uri=\"m.mod\"/>\n"));
  ScopedEnv catalog("XML_CATALOG_FILES", "fifo.xml folder.xml next.xml");
  RunResult r = run("dtdload", {repo().writeParams("run.parms", "ROOTELEMENT=r\nREADPUBLIC=Y\n[FILELIST]\nmain.dtd\n")},
                    {{"main.dtd", "<!ENTITY % m PUBLIC \"-//T//M\" \"nowhere.mod\">\n%m;\n<!ELEMENT r (m)>\n"},
                     {"m.mod", "<!ELEMENT m EMPTY>\n"}},
                    std::chrono::seconds(60));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Warning - XML catalog fifo.xml cannot be read")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Warning - XML catalog folder.xml cannot be read")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "***** Warning - XML catalog next-fifo.xml cannot be read")) << r.out;
  EXPECT_EQ(members(*this, "r_TYPE"), (Rows{{"m", "1"}}));
}

}  // namespace
}  // namespace e2e
