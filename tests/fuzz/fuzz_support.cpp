// Private folder, file cutting and the null output stream of the fuzz targets.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {
namespace {

// Both newlines belong to the separator, so the part before a cut loses its last newline, and a
// "====" line at the very start of the input cuts nothing.
constexpr std::string_view kSeparator = "\n====\n";

// Owns the folder for the life of the process; its destructor runs at exit.
class Folder {
 public:
  Folder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string templ = (base / "mr-fuzz.XXXXXX").string();
    // mkdtemp fills in the X's inside templ itself, so chdir and path_ must use templ after this
    // call.
    if (mkdtemp(templ.data()) == nullptr || chdir(templ.c_str()) != 0) {
      std::perror("fuzz: private folder");
      std::abort();
    }
    path_ = templ;
  }
  ~Folder() {
    // The error_code overload reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& privateFolder() {
  static const Folder folder;
  return folder.path();
}

bool writeFile(const std::string& name, std::string_view bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test, so the file is closed even after a short write, and a failed
  // final flush also counts as failure.
  return std::fclose(f) == 0 && ok;
}

std::vector<std::string_view> splitFiles(std::string_view input, std::size_t maxFiles) {
  std::vector<std::string_view> parts;
  // The + 1 reserves a place for the remainder pushed below: with maxFiles 4 there are at most
  // three cuts. The result has at least one part, which may be empty, and the parts are views into
  // the caller's bytes.
  while (parts.size() + 1 < maxFiles) {
    const std::size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kSeparator.size());
  }
  parts.push_back(input);
  return parts;
}

std::string takeSwitchLine(std::string_view& input) {
  if (input.substr(0, 2) != "#!") return {};
  const std::size_t end = input.find('\n');
  // For "#!TS\nabc", end and len are 4, the letters are "TS" and "abc" remains. Without a newline
  // the whole input is the switch line and nothing remains.
  const std::size_t len = end == std::string_view::npos ? input.size() : end;
  std::string letters(input.substr(2, len - 2));
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return letters;
}

NullStream::NullStream() : f_(std::fopen("/dev/null", "w")) {
  if (f_ == nullptr) {
    std::perror("fuzz: /dev/null");
    std::abort();
  }
}

NullStream::~NullStream() { std::fclose(f_); }

}  // namespace fuzz

namespace {

// libFuzzer flags whose value is a path or a path prefix.
constexpr std::string_view kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                           "-merge_control_file=", "-features_dir=", "-mutation_graph_file="};

std::string absolute(const std::string& cwd, std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  return cwd + "/" + std::string(path);
}

std::string rewriteArgument(const std::string& cwd, std::string_view arg, bool& hasArtifactPrefix) {
  // An argument without a leading dash is taken as an input file or folder.
  if (arg.empty() || arg.front() != '-') return absolute(cwd, arg);
  for (std::string_view flag : kPathFlags) {
    if (arg.substr(0, flag.size()) == flag) {
      if (flag == kPathFlags[0]) hasArtifactPrefix = true;
      return std::string(flag) + absolute(cwd, arg.substr(flag.size()));
    }
  }
  return std::string(arg);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Kept for the life of the process: libFuzzer keeps pointers into them.
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  // Filling args again would move its strings and break the pointers already handed out.
  if (!ec && args.empty()) {
    bool hasArtifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
      std::string_view arg((*argv)[i]);
      args.push_back(i == 0 ? std::string(arg) : rewriteArgument(cwd, arg, hasArtifactPrefix));
    }
    if (!hasArtifactPrefix) args.push_back("-artifact_prefix=" + cwd + "/");
    // Pointers are taken only once args is complete, because a growing vector moves its strings.
    for (std::string& a : args) pointers.push_back(a.data());
    // argv ends with a null pointer that argc does not count.
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
  }
  fuzz::privateFolder();
  return 0;
}
