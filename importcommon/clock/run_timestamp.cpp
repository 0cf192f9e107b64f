// The run timestamp, formatted the one way every program stores it.
#include "clock/run_timestamp.h"

namespace common {

std::string formatRunTimestamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[32] = {};
  std::strftime(buf, sizeof buf, "%Y-%m-%d-%H.%M.%S", &local);
  return buf;
}

}  // namespace common
