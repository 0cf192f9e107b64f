// Where the text of a PUBLIC external entity is found on this machine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dtd_run.h"

namespace dtd {

// Records the DTD files of the list as the files of the loaded text, each
// from its offset in `starts` (as the loader gives them).
void recordDeclaringFiles(DtdRun& run, const std::vector<std::size_t>& starts);

// The folder of the file whose text holds `declaration` (an entity file being
// resolved, or a DTD file of the list); "" for the working folder.
std::string declaringFolder(const DtdRun& run, const char* declaration);

// The file to read for a PUBLIC entity: the catalogs' answer for the public
// identifier, then their answer for the system identifier, then the system
// identifier itself as a path relative to `folder`; the first of them that
// names a local regular file (a folder or a FIFO passes the search on). ""
// when none does: a network URL is never fetched, so without a local file it
// is a file that cannot be opened.
std::string findPublicEntityFile(DtdRun& run, const std::string& publicId, const std::string& systemId,
                                 const std::string& folder);

}  // namespace dtd
