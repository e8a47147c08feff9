/*
 * Builds the message for a refused build, naming the holder's pid only when it is positive.
 */
#include "platform/build_lock.h"

namespace vornel {

std::string BuildLockedText(const std::string& projectFile, long holderPid) {
  return "another build of " + projectFile + " is running" +
         (holderPid > 0 ? " (pid " + std::to_string(holderPid) + ")" : std::string());
}

}  // namespace vornel
