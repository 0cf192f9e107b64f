// What every program prints in a password's place; the password never is.
#pragma once

namespace console {

inline constexpr const char* kPasswordMask = "********";

}  // namespace console
