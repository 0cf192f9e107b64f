// Runs a fuzz target once over each kept input, without libFuzzer: the seed
// corpus and the regression inputs of the target (or the files and folders
// given as arguments). A fault shows as a sanitizer report and a non-zero exit.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Absolute paths: the targets change the working directory.
void collect(const std::filesystem::path& given, std::vector<std::filesystem::path>& files) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(given, ec);
  if (std::filesystem::is_directory(p, ec)) {
    for (const auto& e : std::filesystem::directory_iterator(p, ec)) {
      if (e.is_regular_file(ec)) files.push_back(e.path());
    }
  } else if (std::filesystem::is_regular_file(p, ec)) {
    files.push_back(p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) collect(argv[i], files);
  } else {
    collect(MR_FUZZ_CORPUS, files);
    collect(MR_FUZZ_REGRESSIONS, files);
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", f.c_str());
      return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replaying %s\n", f.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::fprintf(stderr, "%zu inputs replayed\n", files.size());
  return files.empty() ? 1 : 0;
}
