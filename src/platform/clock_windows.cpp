/*
 * Converts t to local time via localtime_s, true when it returns zero.
 */
#include "platform/clock.h"

namespace vornel {

bool LocalTime(std::time_t t, std::tm& local) { return ::localtime_s(&local, &t) == 0; }

}  // namespace vornel
