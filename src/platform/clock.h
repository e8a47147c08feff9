#pragma once

#include <ctime>

namespace vornel {

// The local time of t; false when the system cannot tell it.
[[nodiscard]] bool LocalTime(std::time_t t, std::tm& local);

}  // namespace vornel
