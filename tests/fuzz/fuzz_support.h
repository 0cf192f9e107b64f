// Helpers shared by the fuzz targets: a private working folder, input files
// cut from one fuzz input, a console that discards its output, and the
// optional switch line that turns on the run switches.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Creates a private temporary folder once per process, makes it the working
// directory (the importers open input files relative to it) and removes it
// at exit. Later calls only return its path. LLVMFuzzerInitialize calls it
// after making the paths of the command line absolute.
const std::string& privateFolder();

// Writes `bytes` to `name` in the working directory; false on failure.
bool writeFile(const std::string& name, std::string_view bytes);

// Cuts an input into files at each "\n====\n" line; at most `maxFiles`
// parts, the last one keeping any further separators.
std::vector<std::string_view> splitFiles(std::string_view input, std::size_t maxFiles);

// An input may open with a switch line "#!<letters>\n"; the letters are
// returned and the line is removed from `input`. Without one, "".
std::string takeSwitchLine(std::string_view& input);

// A FILE* on /dev/null, closed when this goes away: printing still formats
// every argument, so a bad string reaches the sanitizers, but nothing piles up.
class NullStream {
 public:
  NullStream();
  ~NullStream();
  NullStream(const NullStream&) = delete;
  NullStream& operator=(const NullStream&) = delete;
  std::FILE* get() const { return f_; }

 private:
  std::FILE* f_;
};

}  // namespace fuzz

// libFuzzer's start-up hook: makes every
// relative path of the command line absolute (folders, inputs, and the
// path-valued flags, with an explicit artifact prefix added) and then
// enters the private folder, so crash inputs still land where the fuzzer
// was started.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
