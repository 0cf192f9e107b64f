// The UUID of each imported message, from libuuid, in its 36-character
// lower-case text form.
#include <uuid/uuid.h>

#include "repository.h"

namespace repo {

UuidResult generateUuid() {
  uuid_t id;
  uuid_generate(id);
  char text[37] = {};
  uuid_unparse_lower(id, text);
  return UuidResult{0, text};
}

}  // namespace repo
