// The run timestamp that every program writes into the rows it inserts.
#pragma once

#include <ctime>
#include <string>

namespace common {

// `when` as local time, "%Y-%m-%d-%H.%M.%S" (19 characters).
std::string formatRunTimestamp(std::time_t when);

}  // namespace common
