// Fuzz target: the parameters file reader, in the xsdload and the dtdload
// form, over the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "fuzz_support.h"
#include "params_file.h"
#include "run_state.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::privateFolder();
  // Files a [FILELIST] line can name: "1" holds one byte, "0" is empty.
  static const bool listedFiles = fuzz::writeFile("1", "x") && fuzz::writeFile("0", "");
  if (!listedFiles) return 0;
  if (!fuzz::writeFile("parms", std::string_view(reinterpret_cast<const char*>(data), size))) return 0;

  for (common::ImporterRules form : {xsd::importerRules(), dtd::importerRules()}) {
    fuzz::NullStream out;
    console::Console con(out.get(), false);
    common::RunState rs(con, form);
    common::readParametersFile(rs, "parms");
  }
  return 0;
}
