#include "platform/build_lock.h"

namespace vornel {

std::string BuildLockedText(const std::string& projectFile, long holderPid) {
  return "another build of " + projectFile + " is running" +
         (holderPid > 0 ? " (pid " + std::to_string(holderPid) + ")" : std::string());
}

std::string BuildLockPath(const std::string& projectFile) { return projectFile + ".lock"; }

}  // namespace vornel
